// Every form of both programs as a user sees it, on each of its pages: no
// control sticks out of its parent, no caption is cut at the form's font,
// and controls lie over one another only where the form was designed so.
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QSet>
#include <QStackedWidget>
#include <QStringList>
#include <QTabWidget>
#include <QTemporaryDir>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "core/About.h"
#include "core/CommentsBox.h"
#include "core/FormChecks.h"
#include "core/Logo.h"
#include "core/Setup.h"
#include "core/Show.h"
#include "core/Speed.h"
#include "core/Tools.h"
#include "editor/Config.h"
#include "editor/DYKForm.h"
#include "editor/Options.h"
#include "editor/Preview.h"
#include "editor/WinBackgroundUnit.h"
#include "editor/ZelOptions.h"
#include "platform/print/PrinterSetup.h"
#include "platform/print/QtPrinter.h"
#include "player/PlayerAbout.h"
#include "printing/IAmPrinting.h"
#include "printing/TamoPrintFormUnit.h"
#include "publish/CDAssistentTestList.h"
#include "publish/CDAssistentUnit.h"
#include "publish/CreateDirDlgUnit.h"
#include "publish/HTMLExitUnit.h"
#include "publish/HTMLNavigationLinksDlg.h"
#include "publish/HtmlAssistentForm.h"
#include "publish/JPEGCompressionDlgForm.h"
#include "publish/SmallEditorForm.h"
#include "publish/ThumbNailSizeUnit.h"

namespace {

// What the forms are made over.
struct Owners {
    QTemporaryDir Dir;
    TMyHTMLPreset Preset;
    QString FirstPage;
    TTestPictureList Pictures;
    TCreateDirDlg CreateDir;
    TQtPrinter Printer;
    std::unique_ptr<TShowForm> Show = MakeForm<TShowForm>();
};

struct FormCase {
    const char* Name;
    std::function<std::unique_ptr<TForm>(Owners&)> Make;
    // Controls laid over one another on purpose, as OverlappingControls names them.
    QStringList DesignedOverlaps;
};

template <class F>
std::function<std::unique_ptr<TForm>(Owners&)> Plain() {
    return [](Owners&) -> std::unique_ptr<TForm> { return MakeForm<F>(); };
}

// The page switchers a user turns, without the one inside each tab widget.
QList<QWidget*> PageSwitchers(QWidget& form) {
    QList<QWidget*> out;
    for (QWidget* w : form.findChildren<QWidget*>())
        if (qobject_cast<QTabWidget*>(w) ||
            (qobject_cast<QStackedWidget*>(w) && !qobject_cast<QTabWidget*>(w->parent())))
            out << w;
    return out;
}
int PageCount(QWidget* s) {
    if (auto* t = qobject_cast<QTabWidget*>(s)) return t->count();
    return static_cast<QStackedWidget*>(s)->count();
}
QWidget* Page(QWidget* s, int i) {
    if (auto* t = qobject_cast<QTabWidget*>(s)) return t->widget(i);
    return static_cast<QStackedWidget*>(s)->widget(i);
}
void TurnTo(QWidget* s, int i) {
    if (auto* t = qobject_cast<QTabWidget*>(s))
        t->setCurrentIndex(i);
    else
        static_cast<QStackedWidget*>(s)->setCurrentIndex(i);
}

// Runs check on the form as shown, then on every page of every switcher,
// with the pages around that switcher turned to show it.
void ForEveryPage(QWidget& form, const std::function<void(const std::string&)>& check) {
    check("shown");
    const QList<QWidget*> switchers = PageSwitchers(form);
    for (QWidget* s : switchers) {
        for (QWidget* outer : switchers)
            for (int i = 0; outer != s && i < PageCount(outer); ++i)
                if (Page(outer, i)->isAncestorOf(s)) TurnTo(outer, i);
        for (int i = 0; i < PageCount(s); ++i) {
            TurnTo(s, i);
            QApplication::processEvents();
            check(s->objectName().toStdString() + " page " + std::to_string(i));
        }
    }
}

QStringList Split(const std::string& list) {
    return list.empty() ? QStringList() : QString::fromStdString(list).split(QStringLiteral("; "));
}

}  // namespace

TEST(FormLayout, EveryFormOnEveryPageShowsWhatItHoldsWhole) {
    InitPictureLoading();
    ResetSettings();
    LogoPause = 1;
    const FormCase cases[] = {
        {"AboutForm", Plain<TAboutForm>(), {}},
        {"CDAssistentDlg",
         [](Owners& o) -> std::unique_ptr<TForm> { return MakeForm<TCDAssistentDlg>(o.Pictures, o.CreateDir); },
         {}},
        {"CommentsBoxForm",
         [](Owners& o) -> std::unique_ptr<TForm> { return MakeForm<TCommentsBoxForm>(*o.Show); },
         {}},
        {"CreateDirDlg", Plain<TCreateDirDlg>(), {}},
        {"DidYouKnowForm", Plain<TDidYouKnowForm>(), {}},
        {"EditorForm",
         [](Owners&) -> std::unique_ptr<TForm> {
             auto editor = MakeForm<TEditorForm>();
             editor->SetBorder(true, 400, 260);
             return editor;
         },
         {}},
        {"HTMLAssistent",
         [](Owners&) -> std::unique_ptr<TForm> {
             return MakeForm<THTMLAssistent>(std::vector<TWebAlbumLine>{}, QStringLiteral("Unbenannt.lvx"));
         },
         {}},
        {"HTMLExitDlg",
         [](Owners& o) -> std::unique_ptr<TForm> { return MakeForm<THTMLExitDlg>(o.Preset, o.FirstPage); },
         {}},
        {"HTMLFormatNavigationLinks",
         [](Owners& o) -> std::unique_ptr<TForm> {
             return MakeForm<THTMLFormatNavigationLinks>(o.Preset, THTMLFormatNavigationLinks::TComboEditor());
         },
         {}},
        {"JPEGCompressPrefsForm",
         Plain<TJPEGCompressPrefsForm>(),
         {"JPEGImagePanelCaption/JPEGImage"}},  // caption under the picture
        {"LogoForm", Plain<TLogoForm>(), {}},
        {"OptionsDlg", Plain<TOptionsDlg>(), {}},
        // The outlined titles reach into each other's margins; the text's box
        // touches the link below it.
        {"PlayerAboutForm", Plain<TPlayerAboutForm>(), {"BorderLabel1/BorderLabel2", "Label2/URL2"}},
        {"PreviewForm",
         [](Owners& o) -> std::unique_ptr<TForm> {
             // Shown only with a picture, sized to it.
             auto view = MakeForm<TPreviewForm>();
             QImage picture(200, 100, QImage::Format_RGB32);
             picture.fill(Qt::blue);
             const QString path = o.Dir.filePath(QStringLiteral("bild.bmp"));
             EXPECT_TRUE(picture.save(path, "BMP"));
             LoadPictureIntoImage(path, QString(), *view->Image1);
             view->PictureLoaded();
             return view;
         },
         {}},
        {"PrinterSetupForm",
         [](Owners& o) -> std::unique_ptr<TForm> { return MakeForm<TPrinterSetupForm>(o.Printer); },
         {}},
        {"PrintingForm", Plain<TPrintingForm>(), {}},
        {"QxForm",
         [](Owners&) -> std::unique_ptr<TForm> {
             auto main = MakeForm<TQxForm>();
             main->DidYouKnow.ShowTip = false;
             return main;
         },
         {}},
        {"ShowForm", Plain<TShowForm>(), {"FilenameLabel/MessageLabel"}},  // one cell, one of them has text
        {"SpeedChgForm", Plain<TSpeedChgForm>(), {}},
        // The bevels draw the lines from a check box to those it governs.
        {"TamoPrintForm",
         Plain<TTamoPrintForm>(),
         {"StretchCheck/Bevel1", "KeepProportionsCheck/Bevel4", "Bevel1/Bevel2", "Bevel1/Bevel3", "Bevel4/Bevel5"}},
        {"ThumbNailSizeDlg",
         [](Owners& o) -> std::unique_ptr<TForm> { return MakeForm<TThumbNailSizeDlg>(o.Preset); },
         {}},
        {"WinBackgroundSetupDlg",
         [](Owners&) -> std::unique_ptr<TForm> { return MakeForm<TWinBackgroundSetupDlg>(TWallpaperSetupContext()); },
         {"SaveChangeLine1/SaveChangeLine2"}},  // one bent line
        {"ZelOptionsDlg", Plain<TZelOptionsDlg>(), {}},
    };
    MessageRecorder boxes;
    Owners owners;
    QSet<QString> tested;
    for (const FormCase& c : cases) {
        SCOPED_TRACE(c.Name);
        std::unique_ptr<TForm> form = c.Make(owners);
        tested << form->objectName();
        form->Show();
        QApplication::processEvents();
        QSet<QString> seen;
        ForEveryPage(*form, [&](const std::string& where) {
            EXPECT_EQ(ControlsOutsideTheirParent(*form), "") << where;
            EXPECT_EQ(CutCaptions(*form), "") << where;
            QStringList unexpected;
            for (const QString& overlap : Split(OverlappingControls(*form))) {
                seen << overlap;
                if (!c.DesignedOverlaps.contains(overlap)) unexpected << overlap;
            }
            EXPECT_EQ(unexpected.join(QStringLiteral("; ")).toStdString(), "") << where;
        });
        // A listed overlap that no page shows is listed wrongly.
        for (const QString& designed : c.DesignedOverlaps)
            EXPECT_TRUE(seen.contains(designed)) << designed.toStdString();
        form->Hide();
    }
    // Every form description has its row.
    const QDir forms(FixturePath(QStringLiteral("../../resources/forms")));
    for (const QString& ui : forms.entryList({QStringLiteral("*.ui")}))
        EXPECT_TRUE(tested.contains(QFileInfo(ui).completeBaseName())) << ui.toStdString();
}
