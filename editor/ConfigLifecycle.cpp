// The main window's life: what it sets up, its first activation, the hint
// line, the question before closing and what it keeps when it closes.
#include "editor/Config.h"

#include <QMovie>
#include <QPixmap>
#include <QStatusTipEvent>

#include "core/About.h"
#include "core/Logo.h"
#include "core/Tools.h"
#include "editor/ConfigLinks.h"
#include "platform/graphics/Graphics.h"
#include "platform/system/Logging.h"
#include "platform/system/Registry.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Help.h"

namespace {

// One step of the close: whatever it raises, the next one still runs.
template <class Fn>
void Isolated(Fn&& fn) noexcept {
    try {
        std::forward<Fn>(fn)();
    } catch (...) {
        LogCurrentException(lcEditor, QStringLiteral("Ein Schritt beim Schließen ist fehlgeschlagen"));
    }
}

}  // namespace

void TQxForm::FormCreate() {
    LoadProgramSettings();
    ZoomImageCheck->setChecked(DefaultZoomImage);
    KeepProportionsCheck->setChecked(DefaultKeepProportions);
    ShowCommentCheck->setChecked(DefaultShowComment);
    CenterImageCheck->setChecked(DefaultCenterImage);
    ShowImageCheck->setChecked(DefaultShowImage);

    LumivexOpenDialog.Title = QStringLiteral("Lumivex laden");
    LumivexOpenDialog.DefaultExt = QStringLiteral("lvx");
    LumivexOpenDialog.Filter = QStringLiteral("Lumivex-Dateien (*.lvx)|*.lvx|Alle Dateien|*.*");
    LumivexOpenDialog.FileMustExist = true;
    SaveDialog1.Title = QStringLiteral("Lumivex speichern");
    SaveDialog1.DefaultExt = QStringLiteral("lvx");
    SaveDialog1.Filter = LumivexOpenDialog.Filter;
    PictureOpenDialog.Title = QStringLiteral("Bilder hinzufügen");
    PictureOpenDialog.AllowMultiSelect = true;
    PictureOpenDialog.FileMustExist = true;
    PictureOpenDialog.Filter = PictureDialogFilter();
    // The program folder is a system folder here: the dialogs start where
    // the user keeps pictures.
    const QString start = DefaultStartFolder();
    LumivexOpenDialog.InitialDir = start;
    PictureOpenDialog.InitialDir = start;
    SaveDialog1.InitialDir = start;

    // A control's hint shows in the status bar too, not only as its tool tip.
    for (QWidget* w : findChildren<QWidget*>())
        if (w->statusTip().isEmpty()) w->setStatusTip(w->toolTip());

    FShow = std::make_unique<TLumivex>();
    UpdatePictureControls();
    SetShowFileName(UntitledShowFileName);
    FUntitled = true;
    PicListBoxClick();
    // The help pages: the start-up installs the help window for them.

    auto* movie = new QMovie(QStringLiteral(":/editor/logo.gif"), QByteArray(), LogoAnimate);
    LogoAnimate->setMovie(movie);
    UpdateLogoAnimation();

    FStartFileName.clear();
    DropDummy.Register(this);
    DropFileTarget.Register(PicListBox);
    DropFileTarget1.Register(PreviewImagePanel);
    FDraggingOut = false;
    FPipetteCursor = QCursor(QPixmap(QStringLiteral(":/editor/pipette.svg")).scaled(32, 32), 2, 29);
}

// Follows AnimateLogo and can be called repeatedly: a running movie is not started again, and a
// stopped one goes back to frame 0, so that the label shows its first picture.
void TQxForm::UpdateLogoAnimation() {
    QMovie* movie = LogoAnimate->movie();
    if (!movie) return;
    if (AnimateLogo) {
        if (movie->state() != QMovie::Running) movie->start();
    } else {
        movie->stop();
        movie->jumpToFrame(0);
    }
}

void TQxForm::FormActivate() {
    if (FActivated) return;
    FActivated = true;
    if (!FStartFileName.isEmpty()) {
        const QString start = FStartFileName;
        FStartFileName.clear();
        OpenShowFile(start);
    }
    FHints = true;
    {
        auto about = MakeForm<TAboutForm>();
        auto logo = MakeForm<TLogoForm>();
        const std::unique_ptr<TBitmap> picture = PictureToBitmap(about->AboutImage->Picture());
        logo->ShowLogo(*picture);
    }
    // The logo had the focus; the window takes it back for the list.
    activateWindow();
    ConfigLinks::ShowTipOfTheDay(*this, false);
    FActivationDone = true;
}

void TQxForm::DisplayHint(const QString& Hint) { StatusBar1->showMessage(Hint); }

// StatusTip events end here even while FHints is still false, so no hint reaches the status bar
// before the first activation has got past opening the start file.
bool TQxForm::event(QEvent* event) {
    if (event->type() == QEvent::StatusTip) {
        if (FHints) DisplayHint(static_cast<QStatusTipEvent*>(event)->tip());
        return true;
    }
    return TForm::event(event);
}

void TQxForm::FormCloseQuery(bool& CanClose) {
    CanClose = true;
    if (ConfirmExit)
        CanClose = MessageDlg(QStringLiteral("Wollen Sie wirklich beenden?"), mtConfirmation, mbYes | mbNo) == mrYes;
}

void TQxForm::FormClose(TCloseAction&) { SaveProgramSettings(); }

void TQxForm::LoadProgramSettings() {
    {
        TRegistry reg;
        if (reg.OpenKey(SettingsKey, true)) {
            const auto show = reg.ReadInteger(QStringLiteral("ShowTips"));
            // A missing ShowTips value counts as on; a stored 0 is off and any other number is on.
            DidYouKnow.ShowTip = show ? *show != 0 : true;
            DidYouKnow.StartTipNr = reg.ReadInteger(QStringLiteral("TipNr")).value_or(0);
            reg.CloseKey();
        }
    }
    LoadSettings();
}

void TQxForm::SaveProgramSettings() {
    // Each file is replaced once, whole: a close cut short leaves the old
    // values or all the new ones, never a mixture.
    Isolated([this] {
        TRegistry reg;
        if (!reg.OpenKey(SettingsKey, true)) return;
        reg.WriteInteger(QStringLiteral("ShowTips"), DidYouKnow.ShowTip ? 1 : 0);
        reg.WriteInteger(QStringLiteral("TipNr"), DidYouKnow.StartTipNr);
        SaveSettings(reg);
        reg.CloseKey();
    });
    Isolated([] { RegisterFileTypes(); });
    Isolated([] { SavePlayerSettings(PlayerSettingsPathForWriting()); });
}

void TQxForm::FormDestroy() {
    DropDummy.Unregister();
    DropFileTarget.Unregister();
    DropFileTarget1.Unregister();
    Help::Quit();
}
