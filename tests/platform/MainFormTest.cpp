/*
 * Checks when the application's main loop ends: at once without an open main form, otherwise when
 * that form is closed or freed, and not when a close is refused or another window closes. Script
 * starts one timer per step and then enters Application::Run, so the steps act from inside the
 * loop as a user would. A guard timer ends a loop that does not stop by itself, which turns a hang
 * into a failed check. The forms answer the close handlers from fields that the steps can change
 * while the loop runs.
 */
#include "platform/ui/MainForm.h"

#include "platform/ui/Dialogs.h"
#include "platform/ui/Forms.h"

#include "ModalSupport.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>

namespace {

class TestForm : public TForm {
public:
    // Close() passes through FormCloseQuery and FormClose below. They read the two fields at each
    // call, so a step can refuse one close and allow the next.
    TestForm() : TForm(Qt::Window) {}
    bool Refuse = false;
    TCloseAction Action = caHide;

protected:
    void FormCloseQuery(bool& CanClose) override { CanClose = !Refuse; }
    void FormClose(TCloseAction& action) override { action = Action; }
};

// Runs the loop of the main form with steps at given times; a loop that
// outlives its last step by seconds counts as hanging and is ended.
struct Script {
    // Milliseconds and action. The times all count from the start of Run(), not from the step
    // before.
    std::vector<std::pair<int, std::function<void()>>> Steps;
    bool Hung = false;
    int Run(QWidget* form) {
        QTimer guard;
        guard.setSingleShot(true);
        QObject::connect(&guard, &QTimer::timeout, [this] {
            Hung = true;
            QCoreApplication::quit();
        });
        // Counted from the start as well, so all steps must lie well below 5000 ms.
        guard.start(5000);
        // Keeps the timers alive while the loop runs. They are destroyed when Run() returns, so a
        // step that is not yet due when the loop ends never runs.
        std::vector<std::unique_ptr<QTimer>> timers;
        for (auto& [ms, step] : Steps) {
            auto t = std::make_unique<QTimer>();
            t->setSingleShot(true);
            QObject::connect(t.get(), &QTimer::timeout, step);
            t->start(ms);
            timers.push_back(std::move(t));
        }
        const int code = Application::Run(form);
        // The forms are locals of the tests, so the application must not keep a pointer to one
        // after its test.
        Application::SetMainForm(nullptr);
        return code;
    }
};

}  // namespace

TEST(MainFormLoop, ReturnsAtOnceWithoutAFormOrWhenItClosedBeforeTheLoop) {
    EXPECT_EQ(Application::Run(nullptr), 0);

    TestForm form;
    form.Create();
    // Set before Close(), so the form is already the main form when it closes, although the loop
    // has not started.
    Application::SetMainForm(&form);
    form.Close();  // a document that could not be loaded
    QElapsedTimer clock;
    clock.start();
    Script script;
    EXPECT_EQ(script.Run(&form), 0);
    // Far below the guard's 5 seconds, so a loop ended by the guard cannot pass as an early
    // return.
    EXPECT_LT(clock.elapsed(), 1000);
    EXPECT_FALSE(script.Hung);
    EXPECT_TRUE(form.isHidden());  // never shown
}

TEST(MainFormLoop, EndsWhenTheMainFormClosesOrIsFreedAndOnlyThen) {
    struct Case {
        const char* name;
        bool refuseFirst;
        bool freeIt;
    };
    for (const Case c : {Case{"closed", false, false}, Case{"first close refused", true, false},
                         Case{"freed after a refused close", true, true}}) {
        auto form = std::make_unique<TestForm>();
        // Used by the steps and by Run(). In the last case it refers to a destroyed form after
        // form.reset(), so the checks after the loop go through the pointer instead.
        TestForm& f = *form;
        f.Create();
        f.Refuse = c.refuseFirst;
        TestForm other;
        bool runningAfterOther = false, runningAfterFirstClose = false;
        Script script;
        script.Steps = {
            {100, [&] { other.Show(); }},
            {200, [&] { other.Close(); }},  // another window closing ends nothing
            {300,
             [&] {
                 // Taken before this step's own Close(): the main form must have outlived the
                 // closing of the other window at 200 ms.
                 runningAfterOther = f.isVisible();
                 f.Close();
             }},
            {400,
             [&] {
                 runningAfterFirstClose = true;
                 // From here the form allows closing, so the second attempt must end the loop, be
                 // it by Close() or by freeing the form.
                 f.Refuse = false;
                 if (c.freeIt)
                     form.reset();
                 else
                     f.Close();
             }},
        };
        script.Run(&f);
        EXPECT_FALSE(script.Hung) << c.name;
        EXPECT_TRUE(runningAfterOther) << c.name;
        // Only the two refusing cases have to reach the step at 400 ms. In the plain case the loop
        // ends with the close at 300 ms and the flag stays false.
        EXPECT_TRUE(runningAfterFirstClose || !c.refuseFirst) << c.name;
        if (form) {
            EXPECT_TRUE(form->isHidden()) << c.name;
        }
    }
}

// The question runs its own loop inside the close handler, while the form is
// still on the screen; the form hides only after it was answered.
TEST(MainFormLoop, EndsWhenACloseQuestionIsAnsweredYesByKeyAndNotOnNo) {
    class AskingForm : public TForm {
    public:
        AskingForm() : TForm(Qt::Window) {}
        int Asked = 0;

    protected:
        void FormCloseQuery(bool& CanClose) override {
            ++Asked;
            CanClose = MessageDlg("Wollen Sie wirklich beenden?", mtConfirmation, mbYes | mbNo) == mrYes;
        }
    };
    AskingForm form;
    form.Create();
    // Must be called before Close(), which does not return until the question is answered: the key
    // has to be waiting for the box to appear.
    auto answer = [](Qt::Key key, Qt::KeyboardModifiers modifiers) {
        WhenShown<QDialog>([=](QDialog& box) { QTest::keyClick(box.windowHandle(), key, modifiers); });
    };
    bool shownAfterNo = false;
    Script script;
    script.Steps = {
        {100,
         [&] {
             answer(Qt::Key_Escape, Qt::NoModifier);  // "Nein"
             form.Close();
         }},
        {300,
         [&] {
             // Read at the start of the second step, so it tells whether the form stayed on the
             // screen after the "Nein".
             shownAfterNo = form.isVisible();
             answer(Qt::Key_Return, Qt::NoModifier);  // "Ja" is the default button
             form.Close();
         }},
    };
    script.Run(&form);
    EXPECT_FALSE(script.Hung) << "the loop ran on after the accepted close";
    EXPECT_TRUE(shownAfterNo);
    // One question for each Close(): the refused close neither repeats it nor suppresses the next
    // one.
    EXPECT_EQ(form.Asked, 2);
    EXPECT_TRUE(form.isHidden());
}
