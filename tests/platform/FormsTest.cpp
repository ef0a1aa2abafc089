/*
 * Exercises TForm through a probe form that records which hooks ran and with what. The tests cover
 * one-time creation, modal results, close actions and ownership, activation, key handling, help
 * topics and window placement. A form from MakeForm belongs to the test, while one from CreateForm
 * owns itself and may delete itself on close. Modal tests queue their action with WhenModal before
 * calling ShowModal, because that call does not return until the form closes.
 */
#include "platform/ui/Forms.h"

#include "platform/ui/Help.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>
#include <QtTest/QTest>

namespace {

// Its three buttons stand for the cases the tests need: a default button with a result, a plain
// one without, and a cancel button. The public counters and lists are written by the protected
// hooks, so a test can read after each step what the form was told.
class ProbeForm : public TForm {
public:
    explicit ProbeForm(Qt::WindowFlags flags = Qt::Dialog) : TForm(flags) {
        auto* layout = new QVBoxLayout(this);
        Edit = new QLineEdit(this);
        OKBtn = new QPushButton(QStringLiteral("&OK"), this);
        OtherBtn = new QPushButton(QStringLiteral("&Weiter"), this);
        CancelBtn = new QPushButton(QStringLiteral("&Abbrechen"), this);
        for (QWidget* w : {static_cast<QWidget*>(Edit), static_cast<QWidget*>(OKBtn), static_cast<QWidget*>(OtherBtn),
                           static_cast<QWidget*>(CancelBtn)})
            layout->addWidget(w);
        // As a form description would say it.
        OKBtn->setDefault(true);
        // Result and cancel role are dynamic properties looked up by name, so a misspelt name
        // would compile and simply have no effect.
        OKBtn->setProperty("modalResult", int(mrOk));
        CancelBtn->setProperty("cancel", true);
        CancelBtn->setProperty("modalResult", int(mrCancel));
        // This button has no modalResult; the counter is the only trace of a click on it.
        QObject::connect(OtherBtn, &QPushButton::clicked, [this] { ++OtherClicks; });
        resize(200, 150);
    }
    QLineEdit* Edit;
    QPushButton* OKBtn;
    QPushButton* OtherBtn;
    QPushButton* CancelBtn;
    int Creates = 0, Activates = 0, OtherClicks = 0;
    std::vector<int> KeysDown, KeysUp;
    QString Chars;
    TCloseAction Action = caHide;
    bool SwallowDown = false;

protected:
    void FormCreate() override { ++Creates; }
    void FormActivate() override { ++Activates; }
    // The test chooses the close action in advance through Action; the default caHide just hides
    // the form.
    void FormClose(TCloseAction& action) override { action = Action; }
    void FormKeyDown(int& key, Qt::KeyboardModifiers) override {
        KeysDown.push_back(key);
        // Setting the key to 0 is how a form tells that it has used the key up; KeyPreview then
        // keeps it from the focused control.
        if (SwallowDown) key = 0;
    }
    void FormKeyPress(QChar& key) override { Chars += key; }
    void FormKeyUp(int& key, Qt::KeyboardModifiers) override { KeysUp.push_back(key); }
};

// Runs fn as soon as the nested loop of a modal showing has started.
void WhenModal(std::function<void()> fn) { QTimer::singleShot(0, std::move(fn)); }

// sendEvent delivers before it returns, so the lists can be checked on the next line without
// running the event loop. Unlike QTest::keyClick this sends a press alone, and can mark it as an
// auto-repeat.
void Press(QWidget* w, int key, bool autoRepeat = false, const QString& text = {}) {
    QKeyEvent e(QEvent::KeyPress, key, Qt::NoModifier, text, autoRepeat);
    QApplication::sendEvent(w, &e);
}
void Release(QWidget* w, int key, bool autoRepeat = false) {
    QKeyEvent e(QEvent::KeyRelease, key, Qt::NoModifier, QString(), autoRepeat);
    QApplication::sendEvent(w, &e);
}

}  // namespace

TEST(Forms, CreateRunsTheDerivedStepOnceAndShowingCatchesAForgottenCall) {
    auto form = MakeForm<ProbeForm>();
    EXPECT_EQ(form->Creates, 1);
    form->Create();
    EXPECT_EQ(form->Creates, 1);
    // Built directly and not through MakeForm, so FormCreate has not run yet; Show has to make up
    // for it.
    ProbeForm bare;
    bare.Show();
    EXPECT_EQ(bare.Creates, 1);
    EXPECT_FALSE(form->OwnsItself());
}

TEST(Forms, ShowModalAnswersTheResultOfTheClickedButton) {
    struct Case {
        const char* name;
        int expected;
        std::function<void(ProbeForm&)> act;
    };
    // Each entry closes the form by a different route, and all routes must end in the number that
    // ShowModal returns. Closing by the window system counts as cancel, and QDialog's own accept()
    // must map to mrOk.
    const std::vector<Case> cases = {
        {"OK button", mrOk, [](ProbeForm& f) { f.OKBtn->click(); }},
        {"cancel button", mrCancel, [](ProbeForm& f) { f.CancelBtn->click(); }},
        {"Enter on the edit", mrOk,
         [](ProbeForm& f) {
             f.Edit->setFocus();
             QTest::keyClick(f.Edit, Qt::Key_Return);
         }},
        {"Escape", mrCancel, [](ProbeForm& f) { QTest::keyClick(&f, Qt::Key_Escape); }},
        {"system close", mrCancel, [](ProbeForm& f) { f.close(); }},
        {"result set in code", mrRetry, [](ProbeForm& f) { f.SetModalResult(mrRetry); }},
        {"QDialog accept", mrOk, [](ProbeForm& f) { f.accept(); }},
    };
    for (const Case& c : cases) {
        auto form = MakeForm<ProbeForm>();
        ProbeForm& f = *form;
        // Queued before ShowModal and run inside its loop. Capturing by reference is fine because
        // ShowModal returns before c and f leave scope.
        WhenModal([&] { c.act(f); });
        EXPECT_EQ(form->ShowModal(), c.expected) << c.name;
        EXPECT_FALSE(form->isVisible()) << c.name;
    }
}

TEST(Forms, EnterClicksOnlyTheDefaultButtonEvenWhenAnotherHasTheFocus) {
    auto form = MakeForm<ProbeForm>();
    WhenModal([&] {
        form->OtherBtn->setFocus();
        QTest::keyClick(form->OtherBtn, Qt::Key_Return);
    });
    EXPECT_EQ(form->ShowModal(), mrOk);
    EXPECT_EQ(form->OtherClicks, 0);
    // QPushButton turns autoDefault on inside a QDialog, which would let the focused button take
    // Enter. The form has to switch it off for the default button to win.
    EXPECT_FALSE(form->OtherBtn->autoDefault());
}

TEST(Forms, EscapeWithoutCancelButtonKeepsTheFormOpen) {
    auto form = MakeForm<ProbeForm>();
    // A hidden cancel button must not answer Escape. A plain QDialog would reject and close here,
    // so the form has to stop that as well.
    form->CancelBtn->hide();
    form->Show();
    QTest::keyClick(form.get(), Qt::Key_Escape);
    EXPECT_TRUE(form->isVisible());
}

TEST(Forms, CloseActionsAndOwnership) {
    // Self-owned with caFree: gone once the loop is back.
    // The QPointers only watch; the forms are used through their pointers.
    ProbeForm* const selfForm = CreateForm<ProbeForm>();
    const QPointer<ProbeForm> self = selfForm;
    selfForm->Action = caFree;
    selfForm->Show();
    selfForm->Close();
    // No event loop runs in this test, so pending deferred deletions are carried out by hand.
    // Without this line the form would still exist at the check below.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(self.isNull());

    // Creator-owned with caFree: only hidden, the creator frees it.
    auto held = MakeForm<ProbeForm>();
    held->Action = caFree;
    held->Show();
    held->Close();
    // Flushes deletions here too: had the form wrongly scheduled its own, held would now dangle
    // and be freed a second time at scope end.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(held->isVisible());

    // caNone keeps it open, also in a modal showing.
    auto stays = MakeForm<ProbeForm>();
    stays->Action = caNone;
    stays->Show();
    stays->Close();
    EXPECT_TRUE(stays->isVisible());

    // A self-owned modal form with caFree answers its result before it goes.
    ProbeForm* const modalForm = CreateForm<ProbeForm>();
    const QPointer<ProbeForm> modal = modalForm;
    modalForm->Action = caFree;
    // The pointer is captured by value and used only inside ShowModal, while the form still
    // exists.
    WhenModal([&] { modalForm->OKBtn->click(); });
    EXPECT_EQ(modalForm->ShowModal(), mrOk);
    // The form must outlive the return of ShowModal, since the result is read from it; only the
    // flush on the next line may delete it.
    ASSERT_FALSE(modal.isNull());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(modal.isNull());
}

TEST(Forms, ActivateRunsOncePerShowingNotWhenItsOwnDialogCloses) {
    auto form = MakeForm<ProbeForm>();
    form->Show();
    QCoreApplication::processEvents();
    EXPECT_EQ(form->Activates, 1);
    auto dialog = MakeForm<ProbeForm>();
    // Makes the dialog belong to the form's window, so that closing it hands activation back to
    // the form, which is the case under test.
    dialog->SetPopupParent(form.get());
    WhenModal([&] { dialog->OKBtn->click(); });
    dialog->ShowModal();
    // Asks for the activation explicitly, so the check does not depend on the window system
    // returning it by itself. The count must stay at 1.
    form->activateWindow();
    QCoreApplication::processEvents();
    EXPECT_EQ(form->Activates, 1);
    // Hiding ends the showing, so the next Show may run FormActivate again and brings the count to
    // 2.
    form->hide();
    form->Show();
    QCoreApplication::processEvents();
    EXPECT_EQ(form->Activates, 2);
}

TEST(Forms, KeyUpOnlyForAKeyPressedHereAndNoAutoRepeat) {
    auto form = MakeForm<ProbeForm>();
    form->Show();
    Release(form.get(), Qt::Key_Escape);  // pressed elsewhere (a dialog that closed)
    EXPECT_TRUE(form->KeysUp.empty());
    Press(form.get(), Qt::Key_Space, false, QStringLiteral(" "));
    // A held key produces repeated press and release pairs. The repeated release must neither
    // reach FormKeyUp nor clear the state that KeyIsDown reports.
    Press(form.get(), Qt::Key_Space, true, QStringLiteral(" "));
    Release(form.get(), Qt::Key_Space, true);
    EXPECT_TRUE(form->KeysUp.empty());
    EXPECT_TRUE(form->KeyIsDown(Qt::Key_Space));
    Release(form.get(), Qt::Key_Space);
    EXPECT_EQ(form->KeysUp, std::vector<int>{Qt::Key_Space});
    // The first real release used up the recorded press, so a second one without a new press is
    // ignored and the list stays at one entry.
    Release(form.get(), Qt::Key_Space);
    EXPECT_EQ(form->KeysUp.size(), 1u);
}

TEST(Forms, KeyPreviewSeesEachKeyOfAControlOnceAndCanSwallowIt) {
    auto form = MakeForm<ProbeForm>();
    form->SetKeyPreview(true);
    form->Show();
    form->Edit->setFocus();
    // Key_F5 is ignored by the edit and travels on to the form.
    QTest::keyClick(form->Edit, Qt::Key_F5);
    // Exactly one entry: the preview and the ignored event arriving at the form afterwards must
    // not both report the key.
    EXPECT_EQ(form->KeysDown, std::vector<int>{Qt::Key_F5});
    EXPECT_EQ(form->KeysUp, std::vector<int>{Qt::Key_F5});
    QTest::keyClick(form->Edit, Qt::Key_A);
    EXPECT_EQ(form->Chars, QStringLiteral("a"));
    EXPECT_EQ(form->Edit->text(), QStringLiteral("a"));
    form->SwallowDown = true;
    // FormKeyDown is still called for this key but sets it to 0, so no "b" arrives and the text
    // stays "a".
    QTest::keyClick(form->Edit, Qt::Key_B);
    EXPECT_EQ(form->Edit->text(), QStringLiteral("a"));
}

TEST(Forms, F1AsksForTheTopicOfTheFocusedControlOrTheForm) {
    Help::ResetForTesting();
    auto form = MakeForm<ProbeForm>();
    form->SetHelpContext(300);
    form->Show();
    QTest::keyClick(form.get(), Qt::Key_F1);
    EXPECT_EQ(Help::LastRequest().context, 300);
    form->SetKeyPreview(true);
    // The control's own topic, again a dynamic property, takes precedence over the form's 300
    // while the control has the focus.
    form->Edit->setProperty("helpContext", 42);
    form->Edit->setFocus();
    QTest::keyClick(form->Edit, Qt::Key_F1);
    EXPECT_EQ(Help::LastRequest().context, 42);
    // Two presses, two requests: the second F1 must not be answered once for the edit and again
    // for the form.
    EXPECT_EQ(Help::RequestCount(), 2);
}

TEST(Forms, StayOnTopIsSwitchedOnTheShownWindow) {
    auto form = MakeForm<ProbeForm>(Qt::Window);
    form->SetFormStyle(fsStayOnTop);
    form->Show();
    // The native window exists only once the form has been shown, so the handle is taken after
    // Show.
    QWindow* window = form->windowHandle();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->flags() & Qt::WindowStaysOnTopHint);
    form->SetFormStyle(fsNormal);
    // QWidget::setWindowFlags would hide the widget and could replace its window. The same pointer
    // shows that the flag was changed on the existing QWindow.
    EXPECT_EQ(form->windowHandle(), window);  // not re-created
    EXPECT_FALSE(window->flags() & Qt::WindowStaysOnTopHint);
}

TEST(Forms, PopupParentMakesATransientWindowWithoutOwningIt) {
    auto owner = MakeForm<ProbeForm>(Qt::Window);
    owner->Show();
    ProbeForm* const childForm = CreateForm<ProbeForm>();
    const QPointer<ProbeForm> child = childForm;
    childForm->SetPopupParent(owner.get());
    childForm->Show();
    EXPECT_EQ(childForm->windowHandle()->transientParent(), owner->windowHandle());
    // A Qt parent would delete the child along with the owner. The link is therefore only between
    // the windows, and the child survives owner.reset() below.
    EXPECT_EQ(childForm->parent(), nullptr);
    owner.reset();
    ASSERT_FALSE(child.isNull());
    // The form owns itself but is never closed here, so nothing else would free it.
    delete childForm;
}

TEST(Forms, ScreenCentredFormNeverGoesNegative) {
    auto form = MakeForm<ProbeForm>();
    form->SetPosition(poScreenCenter);
    // Wider than any screen, so plain centring would give a negative position: on a 1920 pixel
    // screen (1920 - 100000) / 2 is -49040. The form has to stop at 0 or the screen's own edge.
    form->resize(100000, 100);
    form->Show();
    EXPECT_GE(form->x(), 0);
    EXPECT_GE(form->y(), 0);
}
