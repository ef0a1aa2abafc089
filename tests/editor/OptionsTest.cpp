/*
 * Runs the options dialog modally and checks how it exchanges values with the global program
 * settings: loaded at each showing, written on OK, left alone on the other ways out. The fixture
 * keeps one dialog for a whole test, so a second showing reveals what the first left behind. A
 * table pairs each control with its setting and drives the checks in bulk. The remaining tests
 * cover the emptied pause field, the remembered page and the help topics, which are read back from
 * the recorded help requests.
 */
#include "editor/Options.h"

#include "core/Setup.h"
#include "platform/ui/Help.h"

#include "common/ModalSupport.h"
#include "common/TestSupport.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QHelpEvent>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <QWhatsThis>

#include <algorithm>
#include <functional>
#include <iterator>
#include <vector>

namespace {

// Each check box of the dialog with the program setting it shows and sets;
// the radio pair by its first button.
const struct {
    // The object name, looked up in the dialog at run time; a wrong name shows up as a failure in
    // Control().
    const char* control;
    // Points at the live global, so the same entry serves to read the setting and to change it.
    bool* setting;
} Bound[] = {
    {"ShowPreviewCheck", &ShowPreview},
    {"KeepPreviewProportionsCheck", &KeepPreviewProportions},
    {"SmoothScaleCheck", &SmoothScale},
    {"DoublePicsCheckBtn", &DoublePicsCheck},
    {"AnimateLogoCheck", &AnimateLogo},
    {"ConfirmExitCheck", &ConfirmExit},
    {"HideMouseCursorCheck", &HideMouseCursor},
    {"ShowErrorInShowCheck", &ShowErrorInShow},
    {"DragFilenamesCheck", &DragFilenames},
    {"DragManyPicsUseFilenamesCheck", &DragManyPicsUseFilenames},
    {"StdRandomOrderCheck", &StdRandomOrder},
    {"StdShowNoDescriptionCheck", &StdShowNoDescription},
    {"StdStartFullScreenCheck", &StdStartFullScreen},
    {"StdShowNavigationBarCheck", &StdShowNavigationBar},
    {"StdShowCommentsBoxCheck", &StdShowCommentsBox},
    {"StdShowFilenameInNavigationBarCheck", &StdShowFilenameInNavigationBar},
};

// A snapshot in the order of Bound, so index i here belongs to Bound[i]. Index 8, for example, is
// DragFilenames; inserting a row above it shifts that number, which a test below uses.
std::vector<bool> Settings() {
    std::vector<bool> values;
    for (const auto& b : Bound) values.push_back(*b.setting);
    return values;
}

// The settings are globals, so they are reset before the dialog is made and again after it is
// gone.
class OptionsFixture : public ::testing::Test {
protected:
    void SetUp() override {
        ResetSettings();
        Help::ResetForTesting();
        dialog = MakeForm<TOptionsDlg>();
        // Records the calls that switch the logo animation, so tests can tell one call from none.
        dialog->LogoAnimation = [this](bool on) { logo.push_back(on); };
    }
    void TearDown() override {
        dialog.reset();
        ResetSettings();
    }
    // Shows the dialog modally; `during` runs once it is up and must close it.
    int Run(const std::function<void(TOptionsDlg&)>& during) { return RunModal<TOptionsDlg>(*dialog, during); }
    // EXPECT does not stop the test, so a wrong name still returns null to the caller after the
    // failure is reported.
    QAbstractButton* Control(const char* name) const {
        auto* control = dialog->findChild<QAbstractButton*>(QString::fromLatin1(name));
        EXPECT_NE(control, nullptr) << name;
        return control;
    }
    std::unique_ptr<TOptionsDlg> dialog;
    std::vector<bool> logo;
};

}  // namespace

TEST_F(OptionsFixture, EachControlShowsItsSettingAndOkWritesThemAll) {
    // Every setting away from its default, so showing it proves it was read.
    for (const auto& b : Bound) *b.setting = !*b.setting;
    // With the preview off, the proportions box would be disabled and its click below would have
    // no effect.
    ShowPreview = true;  // its dependant stays enabled
    StdPause = 7250;
    const std::vector<bool> stored = Settings();
    std::vector<bool> shown;
    bool picturesShown = false;
    int pause = 0;
    EXPECT_EQ(Run([&](TOptionsDlg& d) {
                  for (const auto& b : Bound) shown.push_back(Control(b.control)->isChecked());
                  picturesShown = d.DragPicturesCheck->isChecked();
                  pause = d.StdPauseSpinEdit->Value();
                  // Dependants before the boxes that enable them.
                  for (auto b = std::rbegin(Bound); b != std::rend(Bound); ++b) {
                      QAbstractButton* control = Control(b->control);
                      // Clicking a radio button that is already checked does not uncheck it, so it
                      // is turned off by clicking its partner.
                      if (control == d.DragFilenamesCheck && control->isChecked())
                          d.DragPicturesCheck->click();
                      else
                          control->click();
                  }
                  d.StdPauseSpinEdit->setValue(12000);
                  d.OKBtn->click();
              }),
              mrOk);
    EXPECT_EQ(shown, stored);
    // The second radio button has no row of its own; it must show the opposite of DragFilenames,
    // row 8.
    EXPECT_EQ(picturesShown, !stored[8]);
    EXPECT_EQ(pause, 7250);
    const std::vector<bool> written = Settings();
    // Each control was toggled once, so each setting must differ from its stored value; a control
    // wired to the wrong setting shows up under its name.
    for (size_t i = 0; i < written.size(); ++i) EXPECT_NE(written[i], stored[i]) << Bound[i].control;
    EXPECT_EQ(StdPause, 12000);
    // The logo follows at once.
    EXPECT_EQ(logo, std::vector<bool>{AnimateLogo});
}

TEST_F(OptionsFixture, KeepProportionsFollowsThePreviewAlsoWhenLoadingChangesNothing) {
    // The box is designed unchecked: loading false changes nothing, and the
    // dependant must still be disabled.
    ShowPreview = false;
    bool disabledAtOpen = false, enabledByClick = false;
    Run([&](TOptionsDlg& d) {
        disabledAtOpen = !d.KeepPreviewProportionsCheck->isEnabled();
        d.ShowPreviewCheck->click();
        enabledByClick = d.KeepPreviewProportionsCheck->isEnabled();
        d.CancelBtn->click();
    });
    EXPECT_TRUE(disabledAtOpen);
    EXPECT_TRUE(enabledByClick);
    // The click turned the box on, but Cancel must not carry that into the setting.
    EXPECT_FALSE(ShowPreview);
}

TEST_F(OptionsFixture, CancelEscapeAndTheCloseBoxChangeNothing) {
    const std::function<void(TOptionsDlg&)> ways[] = {
        [](TOptionsDlg& d) { d.CancelBtn->click(); },
        [](TOptionsDlg& d) { QTest::keyClick(d.ConfirmExitCheck, Qt::Key_Escape); },
        [](TOptionsDlg& d) { d.close(); },
    };
    // The same dialog is shown three times, so from the second round on `reloaded` would be false
    // if the edits of the cancelled round before were still in the controls.
    for (const auto& close : ways) {
        bool reloaded = false;
        Run([&](TOptionsDlg& d) {
            reloaded = d.ConfirmExitCheck->isChecked() == ConfirmExit && d.StdPauseSpinEdit->Value() == StdPause;
            d.ConfirmExitCheck->click();
            d.AnimateLogoCheck->click();
            d.StdPauseSpinEdit->setValue(100);
            close(d);
        });
        EXPECT_TRUE(reloaded);  // the values of the cancelled showing are gone
        EXPECT_TRUE(ConfirmExit);
        EXPECT_TRUE(AnimateLogo);
        EXPECT_EQ(StdPause, 5000);
    }
    // Even toggling the logo box must not reach the animation unless OK is pressed.
    EXPECT_TRUE(logo.empty());
}

TEST_F(OptionsFixture, AnEmptiedPauseIsStoredAsOneOnEnter) {
    Run([&](TOptionsDlg& d) {
        // The field must be on the visible page to take the focus and the keys.
        d.PageControl->setCurrentWidget(d.DefaultsOptionsPage);
        auto* line = d.StdPauseSpinEdit->findChild<QLineEdit*>();
        d.StdPauseSpinEdit->setFocus();
        line->selectAll();
        QTest::keyClick(line, Qt::Key_Delete);
        // Return goes to the line edit, so OK is triggered with the text still empty and no change
        // of focus to tidy it up first. The stored pause must then be 1, not 0 or the previous
        // value.
        QTest::keyClick(line, Qt::Key_Return);  // the default button, the field keeps the focus
    });
    EXPECT_EQ(StdPause, 1);
}

TEST_F(OptionsFixture, TheDialogReopensOnThePageItWasLeftOn) {
    Run([](TOptionsDlg& d) {
        EXPECT_EQ(d.PageControl->currentWidget(), d.ProgramOptionsPage);
        d.PageControl->setCurrentWidget(d.DragDropOptionsPage);
        d.CancelBtn->click();
    });
    // Checked after the dialog closes; the second showing sets no page itself, so what it finds
    // comes from the first.
    QWidget* reopened = nullptr;
    Run([&](TOptionsDlg& d) {
        reopened = d.PageControl->currentWidget();
        d.OKBtn->click();
    });
    EXPECT_EQ(reopened, dialog->DragDropOptionsPage);
}

TEST_F(OptionsFixture, HelpShowsTheTopicOfTheActivePage) {
    MessageRecorder boxes;
    // A page the dialog does not know, to reach the branch without a topic. The tab control takes
    // it over, so it is not deleted here.
    auto* other = new QWidget;
    other->setObjectName(QStringLiteral("OtherPage"));
    dialog->PageControl->addTab(other, QStringLiteral("Andere"));
    std::vector<int> topics;
    Run([&](TOptionsDlg& d) {
        for (QWidget* page : {static_cast<QWidget*>(d.ProgramOptionsPage), static_cast<QWidget*>(d.DefaultsOptionsPage),
                              static_cast<QWidget*>(d.DragDropOptionsPage), other}) {
            d.PageControl->setCurrentWidget(page);
            // Cleared per page, so a page that requests nothing yields 0 instead of the topic of
            // the page before. The fourth page does so and brings the one message box.
            Help::ResetForTesting();
            d.HelpBtn->click();
            topics.push_back(Help::RequestCount() ? Help::LastRequest().context : 0);
        }
        d.CancelBtn->click();
    });
    EXPECT_EQ(topics, (std::vector<int>{200, 600, 900, 0}));
    ASSERT_EQ(boxes.Boxes.size(), 1u);
    EXPECT_EQ(boxes.Boxes[0].text, QStringLiteral("Für diese Seite ist keine Hilfe verfügbar."));
}

TEST_F(OptionsFixture, ShiftF1AndAClickShowTheTopicOfTheClickedControl) {
    EXPECT_TRUE(dialog->windowFlags() & Qt::WindowContextHelpButtonHint);
    // In the mode the pointer tells controls with help from those without.
    for (QWidget* control :
         {static_cast<QWidget*>(dialog->SmoothScaleCheck), static_cast<QWidget*>(dialog->StdShowGroup)}) {
        // The same question Qt asks to choose the pointer shape: it counts as answered when the
        // event is both handled and accepted.
        QHelpEvent query(QEvent::QueryWhatsThis, QPoint(2, 2), control->mapToGlobal(QPoint(2, 2)));
        const bool answered = QApplication::sendEvent(control, &query) && query.isAccepted();
        EXPECT_EQ(answered, control == dialog->SmoothScaleCheck) << control->objectName().toStdString();
    }
    struct Click {
        // Made current before the click, since a control on a hidden page cannot be clicked.
        QWidget* page;
        QWidget* control;
        int topic;  // 0: none, the mode ends all the same
    };
    std::vector<Click> clicks = {
        {dialog->ProgramOptionsPage, dialog->SmoothScaleCheck, 203},
        {dialog->DragDropOptionsPage, dialog->DragManyPicsUseFilenamesCheck, 903},
        {dialog->DefaultsOptionsPage, dialog->StdPauseLabel, 101},  // a label: its buddy's
        {dialog->DefaultsOptionsPage, dialog->StdShowGroup, 0},
    };
    std::vector<int> topics;
    bool smoothUnchanged = true;
    Run([&](TOptionsDlg& d) {
        const bool smooth = d.SmoothScaleCheck->isChecked();
        for (const Click& c : clicks) {
            d.PageControl->setCurrentWidget(c.page);
            Help::ResetForTesting();
            QTest::keyClick(&d, Qt::Key_F1, Qt::ShiftModifier);
            // ASSERT would return from this lambda before Cancel is clicked and leave the modal
            // dialog open, so the failure is just recorded.
            if (!QWhatsThis::inWhatsThisMode()) ADD_FAILURE() << "no what's-this mode";
            QTest::mouseClick(c.control, Qt::LeftButton, Qt::NoModifier, QPoint(4, 4));
            topics.push_back(Help::RequestCount() ? Help::LastRequest().context : 0);
            if (QWhatsThis::inWhatsThisMode()) {
                ADD_FAILURE() << "the mode outlived the click";
                // Ends the mode by hand, so that one failure does not spoil the clicks that
                // follow.
                QWhatsThis::leaveWhatsThisMode();
            }
        }
        smoothUnchanged = d.SmoothScaleCheck->isChecked() == smooth;
        d.CancelBtn->click();
    });
    EXPECT_EQ(topics, (std::vector<int>{203, 903, 101, 0}));
    EXPECT_TRUE(smoothUnchanged);  // the click asked for help, it did not toggle
}
