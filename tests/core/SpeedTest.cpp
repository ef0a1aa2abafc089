/*
 * Checks the dialog that edits a document's slide pause, from its seconds text and spin field to
 * what closing it stores. The fixture gives each test a show window running on its own document
 * plus a dialog. Tests either poke the dialog's controls directly or open it modally through Run,
 * which feeds it input from inside its event loop. The pause reaches the document only on a
 * confirming close, so most checks compare the field, the return value and doc.Pause. Expected
 * texts have a decimal comma, so the default locale has to be a German one except where
 * LocaleScope replaces it.
 */
#include "core/Speed.h"

#include "core/FormChecks.h"
#include "core/Setup.h"
#include "core/Show.h"

#include <gtest/gtest.h>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <functional>

namespace {

// `saved` is default-constructed before the constructor body runs, and a default QLocale copies
// the current default. It therefore holds the old locale by the time setDefault replaces it, and
// the destructor can put it back.
struct LocaleScope {
    explicit LocaleScope(const QLocale& locale) { QLocale::setDefault(locale); }
    ~LocaleScope() { QLocale::setDefault(saved); }
    QLocale saved;
};

// A show window with a document of the given pause, and the pause dialog.
class SpeedFixture : public ::testing::Test {
protected:
    // The show keeps working on `doc` itself, so a test may still change doc.Pause before it opens
    // the dialog.
    void SetUp() override {
        doc.Pause = 2500;
        show = MakeForm<TShowForm>();
        show->StartShow(&doc, false);
        dialog = MakeForm<TSpeedChgForm>();
    }
    // The dialog goes first, then the show, while the document they work on still exists.
    void TearDown() override {
        dialog.reset();
        show.reset();
    }
    // Shows the dialog modally; `during` runs once it is up and should close it.
    int Run(const std::function<void(TSpeedChgForm&)>& during) {
        // A zero timer fires only once an event loop runs, here the one inside Execute. It has to
        // be queued before that call, which does not return until the dialog is closed.
        QTimer::singleShot(0, dialog.get(), [this, during] { during(*dialog); });
        // Ends a dialog that `during` left open, so a failure shows up as timedOut after five
        // seconds instead of a hanging run. As a local it dies with Run and cannot close a later
        // dialog.
        QTimer guard;
        guard.setSingleShot(true);
        QObject::connect(&guard, &QTimer::timeout, dialog.get(), [this] {
            timedOut = true;
            dialog->Close();
        });
        guard.start(5000);
        return dialog->Execute(*show);
    }
    // Sends both events synchronously to the given widget, whatever has the focus. Every key but
    // Return carries the escape character as its text, so other keys would need their own.
    static void Key(QWidget* target, int key) {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, key == Qt::Key_Return ? "\r" : "\x1b");
        QCoreApplication::sendEvent(target, &press);
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
        QCoreApplication::sendEvent(target, &release);
    }
    TLumivex doc;
    std::unique_ptr<TShowForm> show;
    std::unique_ptr<TSpeedChgForm> dialog;
    bool timedOut = false;
};

}  // namespace

// Rounding is to tenths of a second: 2549 ms stays at 2,5 while 2550 ms becomes 2,6, and 99999999
// ms carries all the way up to 100000,0.
TEST(SpeedText, TenthsRoundHalfUpWithTheLocaleSeparator) {
    const struct {
        int ms;
        const char* german;
    } cases[] = {
        {2500, "(2,5s)"},       {2550, "(2,6s)"},
        {2549, "(2,5s)"},       {1, "(0,0s)"},
        {49, "(0,0s)"},         {50, "(0,1s)"},
        {1000, "(1,0s)"},       {5000, "(5,0s)"},
        {1234567, "(1234,6s)"}, {99999999, "(100000,0s)"},  // never group separators
    };
    for (const auto& c : cases) EXPECT_EQ(TSpeedChgForm::SecondsText(c.ms), QString::fromLatin1(c.german)) << c.ms;
    // Lives to the end of the test, so the two checks below see a point and later tests get the
    // former locale again.
    const LocaleScope english(QLocale(QLocale::English, QLocale::UnitedStates));
    EXPECT_EQ(TSpeedChgForm::SecondsText(2550), QStringLiteral("(2.6s)"));
    EXPECT_EQ(TSpeedChgForm::SecondsText(1234567), QStringLiteral("(1234.6s)"));
}

TEST_F(SpeedFixture, CaptionsAndTheLongestPauseFitAndEveryControlLiesInside) {
    dialog->Show();
    EXPECT_EQ(ControlsOutsideTheirParent(*dialog), "");
    EXPECT_EQ(CutCaptions(*dialog), "");
    // Eight digits at the field's large font, and the seconds beside the
    // caption for a pause of a few seconds.
    QSpinBox* edit = dialog->PauseEdit;
    edit->setValue(99999999);
    // The spin box draws its digits in an inner line edit, so that is the width the text must fit.
    QLineEdit* line = edit->findChild<QLineEdit*>();
    ASSERT_NE(line, nullptr);
    EXPECT_LE(line->fontMetrics().horizontalAdvance(line->text()), line->contentsRect().width());
    edit->setValue(7550);
    EXPECT_LE(dialog->SecondsLabel->sizeHint().width(), dialog->SecondsLabel->width());
}

TEST_F(SpeedFixture, SpinButtonsStepBy500Within1And99999999) {
    QSpinBox* edit = dialog->PauseEdit;
    EXPECT_EQ(edit->value(), 1);
    edit->stepUp();
    EXPECT_EQ(edit->value(), 501);
    // Zero lies below the range and is raised to 1, and stepping up from the maximum stays there.
    edit->setValue(0);
    EXPECT_EQ(edit->value(), 1);
    edit->setValue(99999999);
    edit->stepUp();
    EXPECT_EQ(edit->value(), 99999999);
    EXPECT_EQ(dialog->SecondsLabel->text(), QStringLiteral("(100000,0s)"));
    EXPECT_EQ(edit->text(), QStringLiteral("99999999"));  // no group separators in the field either
}

TEST_F(SpeedFixture, OpensWithTheDocumentsPauseAndItsSeconds) {
    doc.Pause = 7550;
    int shown = 0;
    QString seconds;
    bool transientForShow = false;
    Run([&](TSpeedChgForm& d) {
        shown = d.PauseEdit->value();
        seconds = d.SecondsLabel->text();
        transientForShow = d.windowHandle() && d.windowHandle()->transientParent() == show->windowHandle();
        // One step of 500 leads from 7550 to 7050 ms, whose 7,05 seconds round up to 7,1. The
        // label has to follow before anything is stored.
        d.PauseEdit->stepDown();
        seconds += d.SecondsLabel->text();
        d.CancelBtnClick();
    });
    EXPECT_FALSE(timedOut);
    EXPECT_EQ(shown, 7550);
    EXPECT_EQ(seconds, QStringLiteral("(7,6s)(7,1s)"));
    EXPECT_TRUE(transientForShow);
    EXPECT_EQ(doc.Pause, 7550);
}

TEST_F(SpeedFixture, EnterAndOKStoreEscapeAndCancelDoNot) {
    const struct {
        const char* name;
        std::function<void(TSpeedChgForm&)> close;
        bool stores;
    } cases[] = {
        {"Enter in the field",
         [](TSpeedChgForm& d) {
             // Return goes to the inner line edit, where a user's typing would arrive.
             QWidget* target = d.PauseEdit->findChild<QLineEdit*>();
             Key(target ? target : d.PauseEdit, Qt::Key_Return);
         },
         true},
        {"OK button", [](TSpeedChgForm& d) { QTest::mouseClick(d.OKBtn, Qt::LeftButton); }, true},
        {"Escape", [](TSpeedChgForm& d) { Key(d.PauseEdit, Qt::Key_Escape); }, false},
        {"Abbrechen", [](TSpeedChgForm& d) { QTest::mouseClick(d.CancelBtn, Qt::LeftButton); }, false},
        {"window closed", [](TSpeedChgForm& d) { d.Close(); }, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // An earlier case may have stored 4000, which would hide a case that fails to store.
        doc.Pause = 2500;
        int okClicks = 0;
        // The lambda refers to okClicks, which ends with this round, so the connection must be cut
        // before the next one.
        const auto connection = QObject::connect(dialog->OKBtn, &QPushButton::clicked, [&] { ++okClicks; });
        const int result = Run([&](TSpeedChgForm& d) {
            d.PauseEdit->setValue(4000);
            c.close(d);
        });
        QObject::disconnect(connection);
        // The guard closes the dialog just as the last case does, so only this flag tells the two
        // apart.
        EXPECT_FALSE(timedOut);
        EXPECT_FALSE(dialog->isVisible());
        EXPECT_EQ(doc.Pause, c.stores ? 4000 : 2500);
        EXPECT_EQ(result, c.stores ? int(mrOk) : int(mrCancel));
        EXPECT_EQ(okClicks, c.name == std::string("OK button") ? 1 : 0);  // Enter does not also click OK
    }
}

TEST_F(SpeedFixture, TypedValueIsTakenOnEnter) {
    Run([&](TSpeedChgForm& d) {
        auto* line = d.PauseEdit->findChild<QLineEdit*>();
        // A failure here leaves just the lambda, and the guard in Run then closes the dialog.
        ASSERT_NE(line, nullptr);
        line->selectAll();
        QTest::keyClicks(line, "12345");
        Key(line, Qt::Key_Return);
    });
    EXPECT_EQ(doc.Pause, 12345);
}

TEST_F(SpeedFixture, NewPauseRestartsTheSlideTimerAtOnce) {
    // Queued first because SetDelayBtnClick returns only after the dialog has been answered.
    QTimer::singleShot(0, dialog.get(), [this] {
        dialog->PauseEdit->setValue(9000);
        dialog->OKBtnClick();
    });
    show->ShowStartBtnClick();
    // No slide tick while the dialog is open (the hidden window would put the
    // first one off), and less left than the new pause unless restarted.
    show->ZelTimer.SetInterval(5000);
    show->SetDelayBtnClick();
    EXPECT_EQ(doc.Pause, 9000);
    EXPECT_EQ(show->ZelTimer.Interval(), 9000);
    EXPECT_TRUE(show->ZelTimer.Running());
    // The old interval could leave 5000 ms at most, so more than 8000 proves a restart with 9000.
    // The margin allows a slow run one second.
    EXPECT_GT(show->ZelTimer.RemainingTime(), 8000);
}
