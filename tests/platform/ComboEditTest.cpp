/*
 * Drives the combo edit with key, mouse and focus events, and the directory edit with a scripted
 * folder dialog. The focus tests share a helper window with a second control and count the edit's
 * signals with spies. In the directory edit, Browse emits BeforeDialog, runs the dialog and takes
 * over the chosen folder only if the dialog was confirmed.
 */
#include "platform/ui/ComboEdit.h"

#include "platform/ui/FolderDialog.h"

#include <gtest/gtest.h>
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <QWidget>

#include <memory>

namespace {

// A window with a combo edit and another control to move the focus to.
struct Window {
    QWidget window;
    // Both controls are children of the window, which deletes them.
    TComboEdit* edit = new TComboEdit(&window);
    QPushButton* other = new QPushButton(QStringLiteral("Weiter"), &window);
    Window() {
        other->move(0, 40);
        window.show();
        window.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window));  // focus moves only in the active window
        edit->setFocus();
    }
};

}  // namespace

TEST(ComboEdit, KeepsLineBreaksOfATextSetFromOutside) {
    TComboEdit edit;
    edit.setText(QStringLiteral("a\r\nb\r\n"));
    EXPECT_EQ(edit.text(), QStringLiteral("a\r\nb\r\n"));
}

TEST(ComboEdit, UpperCaseTurnsTypedLettersWhereTheyAreTyped) {
    Window w;
    w.edit->SetUpperCase(true);
    w.edit->setText(QStringLiteral("#0000"));
    // Right behind the '#'. The two letters go in at 1 and 2 and leave the cursor at 3; replacing
    // the whole text to change its case could throw the cursor to the end.
    w.edit->setCursorPosition(1);
    QTest::keyClicks(w.edit, QStringLiteral("ff"));
    EXPECT_EQ(w.edit->text(), QStringLiteral("#FF0000"));
    EXPECT_EQ(w.edit->cursorPosition(), 3);
}

TEST(ComboEdit, TheButtonClicksWithoutTakingTheFocus) {
    Window w;
    QSignalSpy clicks(w.edit, &TComboEdit::ButtonClick);
    QSignalSpy exits(w.edit, &TComboEdit::Exit);
    auto* button = w.edit->findChild<QToolButton*>();
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->focusPolicy(), Qt::NoFocus);
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(clicks.count(), 1);
    EXPECT_TRUE(w.edit->hasFocus());
    EXPECT_EQ(exits.count(), 0);
}

TEST(ComboEdit, ExitIsTheFocusMovingToAnotherControlOfItsWindow) {
    Window w;
    QSignalSpy exits(w.edit, &TComboEdit::Exit);
    // Another window taking the focus (a message box) is no exit, nor is
    // the focus coming back from it.
    {
        // Lives in its own block, so it is gone before the main window is activated again.
        QDialog box(&w.window);
        box.show();
        box.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&box));
        EXPECT_EQ(exits.count(), 0);
    }
    w.window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w.window));
    EXPECT_TRUE(w.edit->hasFocus());
    EXPECT_EQ(exits.count(), 0);

    w.other->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(exits.count(), 1);
    w.edit->setFocus();
    // Leaving by Tab and leaving by mouse both count; the return to the edit in between adds
    // nothing, hence 2.
    w.other->setFocus(Qt::MouseFocusReason);
    EXPECT_EQ(exits.count(), 2);
}

TEST(DirectoryEdit, BrowsesFromTheFolderSetBeforeTheDialog) {
    TDirectoryEdit edit;
    edit.setText(QStringLiteral("/alt"));
    edit.DialogText = QStringLiteral("Ordner wählen");
    // Set inside the signal, so /start reaches the dialog only if BeforeDialog is emitted before
    // the start folder is read.
    QObject::connect(&edit, &TDirectoryEdit::BeforeDialog, [&edit] { edit.InitialDir = QStringLiteral("/start"); });
    TFolderDialog asked;
    // Captured by reference: the same answer function first cancels and later confirms.
    bool choose = false;
    TFolderDialog::SetAnswerForTesting([&](TFolderDialog& dialog) {
        // Copied before Directory is changed, to keep what Browse passed in.
        asked = dialog;
        dialog.Directory = QStringLiteral("/gewählt");
        return choose;
    });
    EXPECT_FALSE(edit.Browse());
    // The dialog had filled in a folder, but a cancelled dialog must not change the text.
    EXPECT_EQ(edit.text(), QStringLiteral("/alt"));
    EXPECT_EQ(asked.Title, QStringLiteral("Ordner wählen"));
    EXPECT_EQ(asked.InitialDir, QStringLiteral("/start"));
    EXPECT_TRUE(asked.AllowCreate);
    choose = true;
    edit.Button()->trigger();
    EXPECT_EQ(edit.text(), QStringLiteral("/gewählt"));
    // The answer function refers to locals of this test, so it has to be removed before they go
    // away.
    TFolderDialog::SetAnswerForTesting({});
}
