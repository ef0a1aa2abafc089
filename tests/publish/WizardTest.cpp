// The web-album wizard: its pages bound to the settings, the interlocks,
// the colour edits, presets, the dialogs it opens and the run it is the
// view of.
#include <QDir>
#include <QFileInfo>
#include <QListWidget>
#include <QPainter>
#include <QSlider>
#include <QStandardPaths>
#include <QStatusBar>
#include <QTest>

#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <memory>
#include <vector>

#include <sys/resource.h>

#include "ModalSupport.h"
#include "TestSupport.h"
#include "core/FormChecks.h"
#include "core/QyFile.h"
#include "core/Setup.h"
#include "core/Tools.h"
#include "platform/graphics/Graphics.h"
#include "platform/graphics/JPEG.h"
#include "platform/ui/ComboEdit.h"
#include "platform/ui/FolderDialog.h"
#include "platform/ui/Help.h"
#include "platform/ui/OpenDialog.h"
#include "platform/ui/ProgressBar.h"
#include "platform/ui/StdDialogs.h"
#include "publish/HTMLExitUnit.h"
#include "publish/HTMLNavigationLinksDlg.h"
#include "publish/HtmlAssistentForm.h"
#include "publish/JPEGCompressionDlgForm.h"
#include "publish/SmallEditorForm.h"
#include "publish/ThumbNailSizeUnit.h"

namespace {

inline void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }

// Compared with the recorded message box word for word, so a change to the wording in the wizard
// has to be repeated here.
const QString BadColour = QStringLiteral(
    "Ungültige Eingabe!!! Eine Farbe muss folgendes Format haben: #RRGGBB, wobei für RR (Rot), GG (Grün), BB "
    "(Blau) Rot-Grün-Blau-Werte in Hexadezimaldarstellung steht. z.B. #FF00FF (Magenta)");

// Reads the colour from the control's palette and not from painted pixels, so a check holds
// without waiting for a repaint.
QColor Shown(const QWidget* control, QPalette::ColorRole role) { return control->palette().color(role); }

// Keeps the row order, so comparing the result with a fixed list checks the sorting as well as the
// contents.
QStringList Items(const QListWidget* list) {
    QStringList items;
    for (int i = 0; i < list->count(); ++i) items << list->item(i)->text();
    return items;
}

// The frame of the wizard tests. A test installs its dialog answers, calls Open, clicks the real
// controls and then compares the controls with the wizard's Preset. Message boxes end up in
// `messages`, where their number and wording can be checked, and files go into a temporary folder
// of the test's own.
class Wizard : public ::testing::Test {
protected:
    void SetUp() override {
        InitPictureLoading();
        ResetSettings();
        Help::ResetForTesting();
    }
    // The dialog answers are static and outlive the test, while the lambdas installed by the tests
    // capture local variables by reference. Clearing them here keeps a later test from calling
    // into a stack frame that is gone. The wizard is null if a test stopped before Open, hence the
    // check before hiding it.
    void TearDown() override {
        TOpenDialog::SetAnswerForTesting({});
        TFolderDialog::SetAnswerForTesting({});
        StdDialogs::SetColorAnswerForTesting({});
        if (wizard) wizard->hide();
        wizard.reset();
    }

    // A wizard over n lines; `before` changes the settings made by
    // FormCreate before the activation fills the pages.
    THTMLAssistent& Open(int n = 2, const std::function<void(TMyHTMLPreset&)>& before = {}) {
        std::vector<TWebAlbumLine> lines;
        for (int i = 0; i < n; ++i) {
            TWebAlbumLine line;
            line.Checked = true;
            // With `pictures` empty the lines get made-up names, bild0.jpg, bild1.jpg and so on,
            // for which no file is written; that is enough for tests that don't start a run. If
            // `pictures` is set but shorter than n, value(i) yields an empty name for the rest
            // instead of failing.
            line.Picture.FileName = pictures.isEmpty() ? QStringLiteral("bild%1.jpg").arg(i) : pictures.value(i);
            lines.push_back(line);
        }
        // A second Open in one test destroys the earlier wizard at this assignment, after the new
        // one has been built. A reference returned by the earlier call must not be used after
        // that.
        wizard = MakeForm<THTMLAssistent>(std::move(lines), dir.filePath("show.lvx"));
        if (before) before(*wizard->Preset);
        wizard->Show();
        return *wizard;
    }
    // The wizard active, so that the focus moves as a user moves it.
    void Activate() {
        wizard->activateWindow();
        // A fatal assertion leaves only this helper, not the test that called it. The test carries
        // on with an inactive window, and its later focus checks then fail as well.
        ASSERT_TRUE(QTest::qWaitForWindowActive(wizard.get()));
    }
    // Asks whether the tab is offered at all, not whether it is the one in front, so it can be
    // used whatever page the wizard stands on.
    bool TabShown(const char* name) const {
        QTabWidget* tabs = wizard->HTMLPageControl;
        return tabs->isTabVisible(tabs->indexOf(FindTabSheet(*tabs, QString::fromLatin1(name))));
    }
    // Sends key events instead of calling setText, so that whatever the edit does to typed
    // characters happens here too: "red" typed into a colour edit arrives as "RED". Selecting
    // everything and pressing Delete first removes the old text, which the new one would otherwise
    // be added to.
    void Type(QLineEdit* edit, const QString& text) {
        edit->setFocus(Qt::TabFocusReason);
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Delete);
        QTest::keyClicks(edit, text);
    }
    // Writes a real JPEG of 40 by 30 pixels in one colour and returns its full path, for tests
    // whose run has to read the pictures. Painting is ended with Release before the bitmap is
    // handed to the encoder.
    QString Jpeg(const QString& name) {
        TBitmap bmp;
        bmp.SetPixelFormat(pf24bit);
        bmp.SetSize(40, 30);
        bmp.Canvas().Painter().fillRect(0, 0, 40, 30, QColor(200, 120, 40));
        bmp.Canvas().Release();
        TJPEGImage jpeg;
        jpeg.Assign(bmp);
        jpeg.SaveToFile(dir.filePath(name));
        return dir.filePath(name);
    }

    QTemporaryDir dir;
    MessageRecorder messages;
    QStringList pictures;
    // Declared last, so it would be destroyed before the folder and the message recorder even
    // without the reset in TearDown.
    std::unique_ptr<THTMLAssistent> wizard;
};

}  // namespace

// The rule is that index page and picture pages are never both off. Starting with both on, the
// first click leaves the index alone; the second takes the index away and so brings the picture
// pages back; the third does the same the other way round. After each click the check, the setting
// and the tab have to agree.
TEST_F(Wizard, OneKindOfPageStaysChosenAndTheOtherKindsTabIsHidden) {
    THTMLAssistent& w = Open();
    ASSERT_TRUE(TabShown("TabIndexPage") && TabShown("PicturePage"));
    w.PicturePageCheck->click();
    EXPECT_FALSE(w.Preset->MakePicturePages);
    EXPECT_FALSE(TabShown("PicturePage"));
    EXPECT_TRUE(TabShown("TabIndexPage"));

    w.TabIndexCheck->click();  // the last one chosen: picture pages come back
    EXPECT_TRUE(w.PicturePageCheck->isChecked());
    EXPECT_FALSE(w.Preset->MakeIndexPage);
    EXPECT_TRUE(w.Preset->MakePicturePages);
    EXPECT_FALSE(TabShown("TabIndexPage"));
    EXPECT_TRUE(TabShown("PicturePage"));

    w.PicturePageCheck->click();
    EXPECT_TRUE(w.TabIndexCheck->isChecked());
    EXPECT_TRUE(w.Preset->MakeIndexPage);
    EXPECT_FALSE(w.Preset->MakePicturePages);
    EXPECT_TRUE(TabShown("TabIndexPage"));
    EXPECT_FALSE(TabShown("PicturePage"));
}

// The same kind of interlock as between the two page kinds: switching off the last remaining
// content of a cell switches the other one on. The button for the thumbnail options follows the
// thumbnails, since it has nothing to set without them.
TEST_F(Wizard, AnIndexCellShowsAThumbnailOrANameOrBoth) {
    THTMLAssistent& w = Open();
    w.ShowThumbNailsCheck->click();
    EXPECT_TRUE(w.ShowPicNamesCheck->isChecked());
    EXPECT_FALSE(w.Preset->ShowThumbNails);
    EXPECT_TRUE(w.Preset->ShowPicNames);
    EXPECT_FALSE(w.ThumbNailOptionsBtn->isEnabled());
    w.ShowPicNamesCheck->click();
    EXPECT_TRUE(w.ShowThumbNailsCheck->isChecked());
    EXPECT_TRUE(w.Preset->ShowThumbNails);
    EXPECT_FALSE(w.Preset->ShowPicNames);
    EXPECT_TRUE(w.ThumbNailOptionsBtn->isEnabled());
}

TEST_F(Wizard, WithoutPicturePagesTheShadowSnapsBackToTheConversion) {
    THTMLAssistent& w = Open();
    w.GotoPage("ConvertTabSheet");
    w.GenerateShadowCheck->click();
    EXPECT_TRUE(w.Preset->GenerateShadow);
    // Conversion and shadow are alternatives: with the shadow chosen the extension list is locked
    // and the shadow width opened, and going back to the conversion reverses both.
    EXPECT_FALSE(w.CopyExtListBox->isEnabled());
    EXPECT_TRUE(w.ShadowWidthEdit->isEnabled());

    // The user turns picture pages off: the shadow choice goes with them.
    w.PicturePageCheck->click();
    EXPECT_FALSE(w.GenerateShadowCheck->isEnabled());
    EXPECT_TRUE(w.ConvertCheck->isChecked());
    EXPECT_FALSE(w.Preset->GenerateShadow);
    EXPECT_TRUE(w.CopyExtListBox->isEnabled());
    EXPECT_FALSE(w.ShadowWidthEdit->isEnabled());
    // However it gets chosen, it does not stay.
    w.GenerateShadowCheck->setChecked(true);
    // The check is disabled by now and click() does nothing on a disabled button, so the test uses
    // setChecked to get past that. The wizard has to undo the choice itself, not merely rely on
    // the control being locked.
    EXPECT_TRUE(w.ConvertCheck->isChecked());
    EXPECT_FALSE(w.Preset->GenerateShadow);

    // The conversion's label chooses the conversion.
    w.PicturePageCheck->click();
    // This click counts only because the line before turned the picture pages on again, which
    // enables the shadow check.
    w.GenerateShadowCheck->click();
    ASSERT_TRUE(w.Preset->GenerateShadow);
    QTest::mouseClick(w.ConvertLabel, Qt::LeftButton);
    EXPECT_TRUE(w.ConvertCheck->isChecked());
    // Asks the window for its focus widget, not the application, so the check doesn't depend on
    // the wizard being the active window.
    EXPECT_EQ(w.focusWidget(), w.ConvertCheck);
    EXPECT_FALSE(w.Preset->GenerateShadow);
    EXPECT_TRUE(w.AddConvertExit->isEnabled());
}

TEST_F(Wizard, ExtensionsMoveBetweenSortedListsAndAreStoredAtOnce) {
    THTMLAssistent& w = Open();
    w.GotoPage("ConvertTabSheet");
    ASSERT_EQ(Items(w.ConvertExtListBox), (QStringList{"BMP", "EMF", "ICO", "PCX", "PNG", "TGA", "WMF"}));
    // PNG is selected before BMP on purpose of order: the target list must still come out as BMP,
    // JPEG, JPG, PNG. Taking element 0 of the search is allowed because the assertion above has
    // shown that both entries exist.
    for (const char* ext : {"PNG", "BMP"}) w.ConvertExtListBox->findItems(ext, Qt::MatchExactly)[0]->setSelected(true);
    w.AddCopyExt->click();
    EXPECT_EQ(Items(w.CopyExtListBox), (QStringList{"BMP", "JPEG", "JPG", "PNG"}));
    // The stored form ends each extension with a semicolon, the last one included, and an empty
    // list is stored as an empty text without one.
    EXPECT_EQ(w.Preset->CopyExts, "BMP;JPEG;JPG;PNG;");
    EXPECT_EQ(w.Preset->ConvertExts, "EMF;ICO;PCX;TGA;WMF;");
    w.CopyExtListBox->findItems("JPG", Qt::MatchExactly)[0]->setSelected(true);
    w.AddConvertExit->click();
    EXPECT_EQ(w.Preset->ConvertExts, "EMF;ICO;JPG;PCX;TGA;WMF;");
    // The two buttons for all extensions move entries that nobody selected, and the result is
    // sorted again.
    w.AddAllConvertExtBtn->click();
    EXPECT_EQ(w.CopyExtListBox->count(), 0);
    EXPECT_EQ(w.Preset->ConvertExts, "BMP;EMF;ICO;JPEG;JPG;PCX;PNG;TGA;WMF;");
    w.DelAllConvertExtBtn->click();
    EXPECT_EQ(w.Preset->ConvertExts, "");
    EXPECT_EQ(w.Preset->CopyExts, "BMP;EMF;ICO;JPEG;JPG;PCX;PNG;TGA;WMF;");
}

TEST_F(Wizard, AColourEditTakesRRGGBBAndFallsBackToItsLastColourWithOneMessage) {
    THTMLAssistent& w = Open();
    // Needed because the colour check hangs on the focus leaving the edit, and focus events reach
    // a control only in an active window.
    Activate();
    w.GotoPage("TabSheet1");
    // A control on a hidden tab can't take the focus, so both the page and the tab have to be in
    // front before anything is typed.
    w.HTMLPageControl->setCurrentWidget(w.ColorTabSheet);
    const QColor orange(255, 128, 0);
    // The order of the cases matters. The first two texts are refused, one for a missing digit and
    // one for being a name, and fall back to the colour the edit started with, #C0C0C0. The third
    // is accepted and becomes the colour that the checks after the loop expect.
    const struct {
        const char* typed;
        const char* shownTyped;
        bool message;
        const char* after;
    } cases[] = {
        {"#12AB5", "#12AB5", true, "#C0C0C0"},
        {"red", "RED", true, "#C0C0C0"},
        {"#ff8000", "#FF8000", false, "#FF8000"},
    };
    for (const auto& c : cases) {
        messages.Boxes.clear();
        Type(w.BGColorEdit, c.typed);
        EXPECT_EQ(w.BGColorEdit->text(), c.shownTyped);
        // Moving on to the next edit is what triggers the check of the typed text. Until then the
        // edit keeps even a bad text, as the line above shows.
        w.TextColorEdit->setFocus(Qt::TabFocusReason);
        ASSERT_EQ(messages.Boxes.size(), c.message ? 1u : 0u) << c.typed;
        if (c.message) {
            EXPECT_EQ(messages.Boxes[0].text, BadColour);
        }
        EXPECT_EQ(w.BGColorEdit->text(), c.after) << c.typed;
    }
    EXPECT_EQ(w.Preset->BGColor, RGBColor(255, 128, 0));
    EXPECT_EQ(Shown(w.BGColorEdit, QPalette::Base), orange);
    // The text is drawn in the inverse of the background so that it stays readable: 255-255,
    // 255-128 and 255-0 give 0, 127 and 255.
    EXPECT_EQ(Shown(w.BGColorEdit, QPalette::Text), QColor(0, 127, 255));
    EXPECT_EQ(Shown(w.ExBgPanel, QPalette::Window), orange);

    // Enter applies at once; a bad text gives its message once, also when
    // the field is left afterwards.
    messages.Boxes.clear();
    Type(w.TextColorEdit, "#00ff00");
    QTest::keyClick(w.TextColorEdit, Qt::Key_Return);
    EXPECT_EQ(w.Preset->TextColor, RGBColor(0, 255, 0));
    EXPECT_EQ(Shown(w.ExTextLabel, QPalette::WindowText), QColor(0, 255, 0));
    Type(w.TextColorEdit, "xyz");
    QTest::keyClick(w.TextColorEdit, Qt::Key_Return);
    EXPECT_EQ(w.TextColorEdit->text(), "#00FF00");
    w.LinkColorEdit->setFocus(Qt::TabFocusReason);
    // The boxes were cleared before #00ff00 was typed, so this one message covers the good entry,
    // the bad "xyz" confirmed with Enter and the leaving of the field. Enter has already put
    // #00FF00 back, so leaving finds a valid text.
    EXPECT_EQ(messages.Boxes.size(), 1u);
    EXPECT_EQ(w.Preset->TextColor, RGBColor(0, 255, 0));
}

TEST_F(Wizard, TheColourDialogOpensWithTheColourLastChosenInIt) {
    THTMLAssistent& w = Open();
    std::vector<TColor> offered;
    TColor answer = clRed;
    // The lambda holds `answer` by reference, so assigning clLime between the two triggers changes
    // what the second dialog returns.
    StdDialogs::SetColorAnswerForTesting([&](TColor& colour) {
        offered.push_back(colour);
        colour = answer;
        return true;
    });
    w.LinkColorEdit->Button()->trigger();
    answer = clLime;
    w.VLinkColorEdit->Button()->trigger();
    ASSERT_EQ(offered.size(), 2u);
    // The second dialog belongs to another edit but is offered red, the colour picked in the first
    // one, and not the colour of its own edit.
    EXPECT_EQ(offered[1], clRed);
    EXPECT_EQ(w.LinkColorEdit->text(), "#FF0000");
    EXPECT_EQ(w.Preset->LinkColor, clRed);
    EXPECT_EQ(w.Preset->VLinkColor, clLime);
    EXPECT_EQ(Shown(w.ExLinkLabel, QPalette::WindowText), QColor(255, 0, 0));
}

TEST_F(Wizard, TheExampleLinkShowsItsClickAndVisitedColoursForFiveSeconds) {
    THTMLAssistent& w = Open(2, [](TMyHTMLPreset& p) {
        p.LinkColor = clBlue;
        p.ALinkColor = clRed;
        p.VLinkColor = clPurple;
    });
    EXPECT_EQ(w.ExLinkLabel->text(), "www.example.org");
    // Press and release are sent separately because the click colour is shown only while the
    // button is down; a whole click would end in the visited colour straight away.
    QTest::mousePress(w.ExLinkLabel, Qt::LeftButton);
    EXPECT_EQ(Shown(w.ExLinkLabel, QPalette::WindowText), QColor(255, 0, 0));
    QTest::mouseRelease(w.ExLinkLabel, Qt::LeftButton);
    EXPECT_EQ(Shown(w.ExLinkLabel, QPalette::WindowText), QColor(128, 0, 128));
    EXPECT_TRUE(w.ExLinkTimer.Running());
    EXPECT_EQ(w.ExLinkTimer.Interval(), 5000);
    // The timer's handler is called directly, which spares the test the five seconds of waiting.
    // It has to stop the timer as well as restore the link colour.
    w.ExLinkTimer.OnTimer();
    EXPECT_FALSE(w.ExLinkTimer.Running());
    EXPECT_EQ(Shown(w.ExLinkLabel, QPalette::WindowText), QColor(0, 0, 255));
    // A colour change shows the link colour at once.
    QTest::mouseClick(w.ExLinkLabel, Qt::LeftButton);
    // The click before has started the timer again. Checking a colour edit must stop it, or the
    // visited colour would stay on show after the change.
    w.CheckHTMLColorInput(w.BGColorEdit);
    EXPECT_FALSE(w.ExLinkTimer.Running());
    EXPECT_EQ(Shown(w.ExLinkLabel, QPalette::WindowText), QColor(0, 0, 255));
}

TEST_F(Wizard, ASpinEditShowsTheNearestValueItTakesAndTheSettingFollows) {
    // Each setting starts outside the range of its edit: 0 columns become 1, a border of -3
    // becomes 0, a picture border of 0 becomes 1 and a shadow of 500 becomes 100. The corrected
    // number is also written back, so that the setting and the page don't differ although the user
    // touched nothing.
    THTMLAssistent& w = Open(2, [](TMyHTMLPreset& p) {
        p.TabCols = 0;
        p.TabBorderWidth = -3;
        p.PicBorderWidth = 0;
        p.ShadowWidth = 500;
    });
    EXPECT_EQ(w.TabColsEdit->value(), 1);
    EXPECT_EQ(w.Preset->TabCols, 1);
    EXPECT_EQ(w.TabBorderWidthEdit->value(), 0);
    EXPECT_EQ(w.Preset->TabBorderWidth, 0);
    EXPECT_EQ(w.PicBorderWidthEdit->value(), 1);
    EXPECT_EQ(w.Preset->PicBorderWidth, 1);
    EXPECT_EQ(w.ShadowWidthEdit->value(), 100);
    EXPECT_EQ(w.Preset->ShadowWidth, 100);
    w.TabColsEdit->setValue(7);
    EXPECT_EQ(w.Preset->TabCols, 7);
}

TEST_F(Wizard, ButtonsFollowThePageAndEnteringAPageRefillsIt) {
    THTMLAssistent& w = Open();
    const struct {
        const char* page;
        bool back, next;
    } pages[] = {{"StartPage", false, true},
                 {"TabSheet1", true, true},
                 {"ConvertTabSheet", true, true},
                 {"FilePage", true, true},
                 {"ReadyTabSheet", true, false}};
    for (const auto& p : pages) {
        EXPECT_EQ(w.PageControl->currentWidget()->objectName(), p.page);
        EXPECT_EQ(w.BackBtn->isEnabled(), p.back) << p.page;
        EXPECT_EQ(w.NextBtn->isEnabled(), p.next) << p.page;
        EXPECT_EQ(w.GotoCreateWebPageBtn->isEnabled(), p.next) << p.page;
        EXPECT_TRUE(w.CancelBtn->isEnabled());
        // The last page has no way forward, so the loop clicks Next four times for five pages.
        if (p.next) {
            // Settings changed behind the pages show when the page is entered.
            w.Preset->CopyExts = "TGA;";
            w.Preset->MainFilename = "neu.htm";
            w.NextBtn->click();
        }
    }
    // Both settings were changed directly in Preset, without telling the controls. They can show
    // the new values only because the pages were refilled on the way to the last one.
    EXPECT_EQ(Items(w.CopyExtListBox), QStringList{"TGA"});
    EXPECT_EQ(w.MainFilenameEdit->text(), "neu.htm");
    for (int i = 4; i > 0; --i) w.BackBtn->click();
    EXPECT_EQ(w.PageControl->currentWidget(), w.StartPage);
    w.GotoCreateWebPageBtn->click();
    EXPECT_EQ(w.PageControl->currentWidget(), w.ReadyTabSheet);
}

TEST_F(Wizard, AnEmptyPictureListLeavesOnlyTheWayBack) {
    THTMLAssistent& w = Open(0);
    // The box comes up while Open shows the wizard, so it is already recorded before the test does
    // anything.
    ASSERT_EQ(messages.Boxes.size(), 1u);
    EXPECT_EQ(messages.Boxes[0].text,
              "Sie können den Assistenten erst benutzen, wenn Sie mindestens ein Bild in der Liste haben.");
    EXPECT_EQ(messages.Boxes[0].type, mtInformation);
    EXPECT_EQ(messages.Boxes[0].buttons, TMsgDlgButtons(mbOK | mbHelp));
    EXPECT_EQ(messages.Boxes[0].helpContext, 411);
    EXPECT_FALSE(w.NextBtn->isEnabled());
    EXPECT_FALSE(w.GotoCreateWebPageBtn->isEnabled());
    EXPECT_FALSE(w.LoadPresetBtn->isEnabled());
    w.BackToPicListBtn->click();
    EXPECT_FALSE(w.isVisible());
}

TEST_F(Wizard, APresetLoadedRefillsEveryPageAndKeepsThePage) {
    TMyHTMLPreset loaded;
    loaded.BGColor = RGBColor(0x10, 0x20, 0x30);
    loaded.LinkColor = RGBColor(0xFF, 0xEE, 0x00);
    loaded.BackgroundPicture = "/srv/muster.png";
    loaded.MakeIndexPage = false;
    loaded.TabHeadLine = "Urlaub";
    loaded.TabCols = 3;
    loaded.ShowThumbNails = false;
    loaded.ShowPicNames = true;
    loaded.TabDevider = true;
    loaded.PicHeadLine = "Am Meer";
    loaded.PicShowBorder = false;
    loaded.PicBorderWidth = 7;
    loaded.CreateNavigation = false;
    loaded.ConvertExts = "PNG;";
    loaded.CopyExts = "BMP;JPEG;JPG;";
    loaded.GenerateShadow = true;
    loaded.ShadowWidth = 9;
    loaded.ForInternet = false;
    loaded.UseSubDirs = false;
    loaded.PicDir = "bilder";
    loaded.MainDir = "/srv/album";
    loaded.MainFilename = "start.html";
    const QString file = dir.filePath("Vorlagen/urlaub.HTMLPreset");
    QDir().mkpath(dir.filePath("Vorlagen"));
    loaded.SaveToFile(file);

    THTMLAssistent& w = Open();
    // The answer copies the dialog before it fills in the file name, so the title, filter and
    // start folder can be checked as the wizard had set them.
    TOpenDialog asked;
    TOpenDialog::SetAnswerForTesting([&](TOpenDialog& d) {
        asked = d;
        d.FileName = file;
        return true;
    });
    w.LoadPresetBtn->click();
    EXPECT_EQ(asked.Title, "HTML-Einstellungungen laden");
    EXPECT_EQ(asked.Filter, "HTML-Einstellungen|*.HTMLPreset");
    EXPECT_EQ(asked.DefaultExt, "HTMLPreset");
    EXPECT_NE(asked.InitialDir, QDir::cleanPath(Application::ProgramDir()));
    // After a file has been chosen, the dialog remembers that file's folder for the next time.
    EXPECT_EQ(w.OpenPresetDialog.InitialDir, dir.filePath("Vorlagen"));
    EXPECT_TRUE(messages.Boxes.empty());

    EXPECT_EQ(w.PageControl->currentWidget(), w.StartPage);
    EXPECT_EQ(w.BGColorEdit->text(), "#102030");
    EXPECT_EQ(w.LinkColorEdit->text(), "#FFEE00");
    EXPECT_EQ(Shown(w.ExBgPanel, QPalette::Window), QColor(0x10, 0x20, 0x30));
    EXPECT_EQ(w.BGPicEdit->FileName(), "/srv/muster.png");
    EXPECT_FALSE(w.TabIndexCheck->isChecked());
    EXPECT_FALSE(TabShown("TabIndexPage"));
    EXPECT_EQ(w.TabHeadLineEdit->text(), "Urlaub");
    EXPECT_EQ(w.TabColsEdit->value(), 3);
    EXPECT_FALSE(w.ShowThumbNailsCheck->isChecked());
    EXPECT_TRUE(w.ShowPicNamesCheck->isChecked());
    EXPECT_FALSE(w.ThumbNailOptionsBtn->isEnabled());
    EXPECT_TRUE(w.TabDeviderCheck->isChecked());
    EXPECT_EQ(w.PicHeadLineEdit->text(), "Am Meer");
    EXPECT_FALSE(w.PicShowBorderCheck->isChecked());
    EXPECT_FALSE(w.PicBorderWidthEdit->isEnabled());
    // The border is off and its edit locked, yet the 7 from the file is still shown. The folder
    // name "bilder" is treated alike further down: a setting that is not in use is kept, not
    // reset.
    EXPECT_EQ(w.PicBorderWidthEdit->value(), 7);
    EXPECT_FALSE(w.NavigationLinkPrefsBtn->isEnabled());
    EXPECT_EQ(Items(w.ConvertExtListBox), QStringList{"PNG"});
    EXPECT_EQ(Items(w.CopyExtListBox), (QStringList{"BMP", "JPEG", "JPG"}));
    EXPECT_TRUE(w.GenerateShadowCheck->isChecked());
    EXPECT_EQ(w.ShadowWidthEdit->value(), 9);
    EXPECT_TRUE(w.LocalCheck->isChecked());
    EXPECT_FALSE(w.UseSubDirsCheck->isChecked());
    EXPECT_FALSE(w.PicDirEdit->isEnabled());
    EXPECT_EQ(w.PicDirEdit->text(), "bilder");
    EXPECT_EQ(w.MainDirEdit->text(), "/srv/album");
    EXPECT_EQ(w.MainFilenameEdit->text(), "start.html");
    EXPECT_FALSE(w.MainFilenameEdit->isEnabled());
}

TEST_F(Wizard, APresetThatCannotBeReadChangesNothingAndIsReportedOnce) {
    THTMLAssistent& w = Open();
    w.TabHeadLineEdit->setText("Meine Bilder");
    const QString before = dir.filePath("vorher.HTMLPreset");
    w.Preset->SaveToFile(before);
    // The file begins with the letters QYFILE but goes on with 60 equal filler bytes, so it can't
    // be read as a preset.
    const QString broken = WriteFile(dir, "kaputt.HTMLPreset", QByteArray("QYFILE") + QByteArray(60, '\x01'));
    TOpenDialog::SetAnswerForTesting([&](TOpenDialog& d) {
        d.FileName = broken;
        return true;
    });
    w.LoadPresetBtn->click();
    EXPECT_EQ(messages.Boxes.size(), 1u);
    const QString after = dir.filePath("nachher.HTMLPreset");
    w.Preset->SaveToFile(after);
    // Comparing two saved files covers everything a preset stores without naming the fields. A
    // load that had replaced some settings before failing would change the bytes.
    EXPECT_EQ(ReadFileBytes(after), ReadFileBytes(before));
    EXPECT_EQ(w.TabHeadLineEdit->text(), "Meine Bilder");
}

TEST_F(Wizard, SavingAPresetWritesEverySettingAndStartsThereNextTime) {
    THTMLAssistent& w = Open();
    w.GotoPage("ReadyTabSheet");
    w.TabHeadLineEdit->setText("Gespeichert");
    const QString file = dir.filePath("neu.HTMLPreset");
    TOpenDialog asked;
    TOpenDialog::SetAnswerForTesting([&](TOpenDialog& d) {
        asked = d;
        d.FileName = file;
        return true;
    });
    w.SavePresetBtn->click();
    // Loading and saving go through the same dialog class, so this flag is what tells the two
    // apart.
    EXPECT_TRUE(asked.SaveMode);
    EXPECT_EQ(asked.Title, "HTML-Einstellungen speichern");
    EXPECT_EQ(w.SavePresetDialog.InitialDir, dir.path());
    // Read back into a fresh preset, so the text must come from the file and not from the wizard's
    // memory.
    TMyHTMLPreset read;
    read.LoadFromFile(file);
    EXPECT_EQ(read.TabHeadLine, "Gespeichert");
}

TEST_F(Wizard, LongTextsOfAPresetStayWholeThroughThePagesAndTheLinkDialog) {
    // Longer than 32767 characters, the default limit of a QLineEdit, so an edit left at that
    // limit would cut the text. The digit added at the end of two of the texts makes a loss at the
    // tail visible.
    const QString longText(40000, QLatin1Char('x'));
    TMyHTMLPreset loaded;
    loaded.TabUserText1 = longText + "1";
    loaded.PicUserText2 = longText + "2";
    loaded.MainDir = "/srv/" + longText;
    loaded.NavPrev = "[<A HREF=\"%s\">" + longText + "</A>]";
    const QString file = dir.filePath("lang.HTMLPreset");
    loaded.SaveToFile(file);

    THTMLAssistent& w = Open();
    TOpenDialog::SetAnswerForTesting([&](TOpenDialog& d) {
        d.FileName = file;
        return true;
    });
    w.LoadPresetBtn->click();
    EXPECT_EQ(w.TabUserText1Edit->text(), loaded.TabUserText1);
    // Has to be set up before the click that opens the dialog, since that click returns only after
    // the modal dialog has closed. The dialog is accepted without a change, and even that must not
    // shorten the link format.
    WhenShown<THTMLFormatNavigationLinks>([](THTMLFormatNavigationLinks& d) { d.Button1->click(); });
    w.NavigationLinkPrefsBtn->click();
    const QString again = dir.filePath("wieder.HTMLPreset");
    w.Preset->SaveToFile(again);
    EXPECT_EQ(ReadFileBytes(again), ReadFileBytes(file));
}

// Works on the preset alone and needs no wizard, hence no fixture.
TEST(PresetFile, ASaveOntoAFullDiskSaysWritingFailedAndKeepsTheOldFile) {
    QTemporaryDir dir;
    const QString file = dir.filePath("alt.HTMLPreset");
    TMyHTMLPreset old;
    old.SaveToFile(file);
    const QByteArray before = ReadFileBytes(file);
    TMyHTMLPreset bigger;
    bigger.TabUserText1 = QString(4000, QLatin1Char('y'));
    // A file may not grow beyond 100 bytes: the disk is full.
    struct rlimit limit {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &limit), 0);
    // Only the soft limit is lowered; the hard limit stays, because a process without privileges
    // couldn't raise it again afterwards.
    const struct rlimit full = {100, limit.rlim_max};
    // Exceeding the file size limit raises SIGXFSZ, which by default ends the process. With the
    // signal ignored the write fails with an error instead, and the saving code gets to report it.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &full), 0);
    QString error;
    int code = 0;
    try {
        bigger.SaveToFile(file);
    } catch (const EQyFileError& e) {
        error = e.Message();
        code = e.ErrorCode;
    } catch (const std::exception& e) {
        error = QString::fromUtf8(e.what());
    }
    ::setrlimit(RLIMIT_FSIZE, &limit);
    // Limit and signal handler are put back before the first check, because a failing check writes
    // output of its own, which could run into the limit too. For the same reason the exceptions
    // are caught and only noted above.
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_EQ(code, -9) << error.toStdString();
    EXPECT_TRUE(error.endsWith("Fehler beim Schreiben der Datei!")) << error.toStdString();
    EXPECT_EQ(ReadFileBytes(file), before);
    // Hidden files are listed as well, so a temporary file left behind by the failed save would
    // show up.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"alt.HTMLPreset"});
}

TEST_F(Wizard, TextsGoThroughTheSmallEditorWithTheirLineBreaks) {
    THTMLAssistent& w = Open();
    w.TabHeadLineEdit->setText("a\r\nb");
    QStringList shown;
    QString caption;
    bool sizeable = false;
    int pixels = 0;
    WhenShown<TEditorForm>([&](TEditorForm& f) {
        shown = f.Lines();
        caption = f.Caption();
        sizeable = f.StatusBar->isSizeGripEnabled();
        pixels = f.Editor->font().pixelSize();
        f.Editor->moveCursor(QTextCursor::End);
        // The setting separates lines with CR LF, the editor works with plain line feeds. The two
        // lines "a" and "b" plus the inserted "\nc" must therefore come back as "a\r\nb\r\nc".
        f.Editor->insertPlainText("\nc");
        f.Button1->click();
    });
    w.TabHeadLineEdit->Button()->trigger();
    EXPECT_EQ(shown, (QStringList{"a", "b"}));
    EXPECT_EQ(caption, "Editor");
    EXPECT_TRUE(sizeable);
    EXPECT_EQ(pixels, 11);
    EXPECT_EQ(w.TabHeadLineEdit->text(), "a\r\nb\r\nc");
    EXPECT_EQ(w.Preset->TabHeadLine, "a\r\nb\r\nc");

    WhenShown<TEditorForm>([](TEditorForm& f) {
        f.SetText("weg");
        // Button2 discards the edit, where Button1 above took it over: "weg" must not reach the
        // setting.
        f.Button2->click();
    });
    w.PicUserText2Edit->Button()->trigger();
    EXPECT_EQ(w.Preset->PicUserText2, "");
}

TEST_F(Wizard, TheDialogsWorkOnTheWizardsSettings) {
    THTMLAssistent& w = Open();
    WhenShown<TThumbNailSizeDlg>([](TThumbNailSizeDlg& d) {
        d.Item(2)->click();
        d.OKBtn->click();
    });
    w.ThumbNailOptionsBtn->click();
    EXPECT_EQ(w.Preset->ThumbWidth, 100);
    EXPECT_EQ(w.Preset->ThumbHeight, 100);

    // The link formats are edited at length in the wizard's own editor.
    QString editorCaption;
    WhenShown<THTMLFormatNavigationLinks>([&](THTMLFormatNavigationLinks& d) {
        // Set up inside the outer handler, because the editor opens on top of the link dialog. The
        // trigger below returns once the editor has closed, and only then is the link dialog
        // itself accepted.
        WhenShown<TEditorForm>([&](TEditorForm& f) {
            editorCaption = f.Caption();
            f.SetText("<B>%s</B>");
            f.Button1->click();
        });
        d.NavPrevEdit->Button()->trigger();
        d.Button1->click();
    });
    w.NavigationLinkPrefsBtn->click();
    EXPECT_EQ(editorCaption, "Editor");
    EXPECT_EQ(w.Preset->NavPrev, "<B>%s</B>");

    WhenShown<TJPEGCompressPrefsForm>([](TJPEGCompressPrefsForm& f) {
        f.TrackBar->setValue(10);
        f.OKBtn->click();
    });
    w.SetupJPEGBtn->click();
    // The slider runs against the quality: position 10 is stored as 90. The thumbnails have a
    // compression of their own, which this dialog must leave alone.
    EXPECT_EQ(w.Preset->PictureCompression.Quality, 90);
    EXPECT_EQ(w.Preset->ThumbCompression, (TJPEGCompression{1, 40}));
}

TEST_F(Wizard, TheMainFolderDialogStartsAtTheNearestFolderThatExists) {
    QDir().mkpath(dir.filePath("a"));
    // An existing folder is taken as it is, and a/b/c goes up to a, the first level that exists. A
    // trailing slash and blank don't matter, an empty text and "~" lead to the home folder, and
    // the root stands for itself.
    const struct {
        QString typed, start;
    } cases[] = {
        {dir.filePath("a"), dir.filePath("a")},
        {dir.filePath("a/b/c"), dir.filePath("a")},
        {dir.filePath("a") + "/ ", dir.filePath("a")},
        {"", QDir::homePath()},
        {"~", QDir::homePath()},
        {"/", "/"},
    };
    for (const auto& c : cases) EXPECT_EQ(NearestExistingFolder(c.typed), c.start) << c.typed.toStdString();

    THTMLAssistent& w = Open();
    TFolderDialog asked;
    TFolderDialog::SetAnswerForTesting([&](TFolderDialog& d) {
        asked = d;
        d.Directory = dir.filePath("neu");
        return true;
    });
    w.MainDirEdit->setText(dir.filePath("a/b"));
    w.MainDirEdit->Button()->trigger();
    EXPECT_EQ(asked.Title, "Hauptverzeichnis für die Webseite(n) auswählen");
    EXPECT_EQ(asked.InitialDir, dir.filePath("a"));
    EXPECT_TRUE(asked.AllowCreate);
    // The chosen folder doesn't exist yet and is stored all the same; the dialog was allowed to
    // name a new one.
    EXPECT_EQ(w.Preset->MainDir, dir.filePath("neu"));
}

TEST_F(Wizard, WhileBusyNoWayOutIsTaken) {
    THTMLAssistent& w = Open();
    w.GotoPage("ReadyTabSheet");
    w.SetBusy(true);
    EXPECT_TRUE(w.StatusPanel->isVisible());
    EXPECT_FALSE(w.BackBtn->isEnabled());
    EXPECT_FALSE(w.CancelBtn->isEnabled());
    EXPECT_FALSE(w.SavePresetBtn->isEnabled());
    // The handlers are called directly, because click() on the disabled button would do nothing
    // and so prove nothing. They have to refuse by themselves while the wizard is busy.
    w.CancelBtnClick();
    w.BackToPicListBtnClick();
    w.close();  // the close box, Alt+F4
    EXPECT_TRUE(w.isVisible());
    w.SetBusy(false);
    EXPECT_FALSE(w.StatusPanel->isVisible());
    w.CancelBtn->click();
    EXPECT_FALSE(w.isVisible());
}

TEST_F(Wizard, YesInTheExitDialogClosesTheWizardOnceTheRunIsOver) {
    for (const bool yes : {false, true}) {
        // The run reads the pictures, so real files are needed here. Each pass writes into an
        // album folder of its own, so the second can't find the pages of the first.
        pictures = QStringList{Jpeg("a.jpg"), Jpeg("b.jpg")};
        const QString album = dir.filePath(yes ? "ja" : "nein");
        THTMLAssistent& w = Open(2, [&](TMyHTMLPreset& p) { p.MainDir = album + "/"; });
        w.GotoPage("ReadyTabSheet");
        bool busy = false, status = false, open = false;
        QString first;
        // The exit dialog appears while the run is still going on. The handler notes the wizard's
        // state at that moment, and the checks on it come after the click on CreateWebPageBtn has
        // returned.
        WhenShown<THTMLExitDlg>([&](THTMLExitDlg& d) {
            busy = w.Busy;
            status = w.StatusPanel->isVisible();
            open = w.isVisible();
            (yes ? d.YesBtn : d.NoBtn)->click();
        });
        w.CreateWebPageBtn->click();
        EXPECT_TRUE(busy && status && open) << yes;
        EXPECT_FALSE(w.Busy);
        EXPECT_FALSE(w.StatusPanel->isVisible());
        EXPECT_EQ(w.isVisible(), !yes);
        EXPECT_EQ(w.FirstPageName, album + "/html/p1.htm");
        EXPECT_TRUE(QFileInfo::exists(album + "/index.htm"));
        // The folder as the run took it.
        EXPECT_EQ(w.MainDirEdit->text(), album);
        // Counts for the No pass only; after Yes the wizard is hidden and the state of its button
        // is of no interest.
        EXPECT_TRUE(w.CancelBtn->isEnabled() || yes);
        EXPECT_TRUE(messages.Boxes.empty());
    }
}

TEST_F(Wizard, NoCaptionIsCutOnAnyPageOrTab) {
    THTMLAssistent& w = Open();
    for (int page = 0; page < w.PageControl->count(); ++page) {
        w.PageControl->setCurrentIndex(page);
        // The page with index 1 is the one that holds the inner tabs, so it is checked once for
        // each tab and the other pages just once.
        for (int tab = 0; tab < (page == 1 ? w.HTMLPageControl->count() : 1); ++tab) {
            w.HTMLPageControl->setCurrentIndex(tab);
            // The helpers return a text that is empty when they find nothing, so a failure prints
            // what they found, along with the page and tab.
            EXPECT_EQ(CutCaptions(w), "") << page << "/" << tab;
            EXPECT_EQ(ControlsOutsideTheirParent(w), "") << page << "/" << tab;
            EXPECT_EQ(OverlappingControls(w), "") << page << "/" << tab;
        }
    }
    w.SetBusy(true);  // the status panel covers the button it stands for
    EXPECT_EQ(CutCaptions(w), "");
    w.SetBusy(false);
    TMyHTMLPreset preset;
    const QString first;
    auto thumbnails = MakeForm<TThumbNailSizeDlg>(preset);
    // An empty editor callback is enough, since no text is edited in this test.
    auto links = MakeForm<THTMLFormatNavigationLinks>(preset, THTMLFormatNavigationLinks::TComboEditor());
    auto exit = MakeForm<THTMLExitDlg>(preset, first);
    auto editor = MakeForm<TEditorForm>();
    editor->SetBorder(true, 400, 260);
    for (TForm* form : std::initializer_list<TForm*>{thumbnails.get(), links.get(), exit.get(), editor.get()}) {
        form->Show();
        // Lets the pending show and layout events run first; measured earlier, the controls might
        // not have their final places yet.
        QApplication::processEvents();
        EXPECT_EQ(CutCaptions(*form), "") << form->objectName().toStdString();
        EXPECT_EQ(ControlsOutsideTheirParent(*form), "") << form->objectName().toStdString();
        EXPECT_EQ(OverlappingControls(*form), "") << form->objectName().toStdString();
        form->Close();
    }
}
