// The small text editor: the text it is given and gives back, the caret
// position, its keys and its border.
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSizeGrip>
#include <QStatusBar>
#include <QTest>

#include <gtest/gtest.h>

#include "ModalSupport.h"
#include "TestSupport.h"
#include "publish/SmallEditor.h"
#include "publish/SmallEditorForm.h"

namespace {

// The callback is registered first because Execute runs the form and returns only when it has
// closed. Each callback passed in must therefore end by pressing a button or closing the form. The
// result is Execute's own: true after Button1, false after Button2 or the close box.
bool Edit(TSmallEditor& editor, std::function<void(TEditorForm&)> during) {
    WhenShown<TEditorForm>(std::move(during));
    return editor.Execute();
}

// toPlainText puts "\n" between lines, whatever breaks the text came with. Splitting an empty text
// gives one empty string and not an empty list, so an empty editor counts as one line.
QStringList ShownLines(const TEditorForm& form) { return form.Editor->toPlainText().split(QLatin1Char('\n')); }

}  // namespace

TEST(SmallEditor, TextReplacesLinesAndOkGivesBothBack) {
    TSmallEditor editor;
    editor.Lines = QStringList{"B", "C"};
    editor.Text = "A";
    QStringList shown;
    EXPECT_TRUE(Edit(editor, [&](TEditorForm& form) {
        shown = ShownLines(form);
        form.Button1->click();
    }));
    EXPECT_EQ(shown, QStringList{"A"});
    // "B" and "C" are gone because OK fills Lines, like Text, from what the form held.
    EXPECT_EQ(editor.Lines, QStringList{"A"});
    EXPECT_EQ(editor.Text, "A");

    // An empty text replaces the lines too.
    editor.Lines = QStringList{"B", "C"};
    // An empty Text does not mean "show Lines instead": the form opens empty, and OK leaves a
    // single empty line in Lines.
    editor.Text.clear();
    EXPECT_TRUE(Edit(editor, [&](TEditorForm& form) {
        shown = ShownLines(form);
        form.Button1->click();
    }));
    EXPECT_EQ(shown, QStringList{""});
    EXPECT_EQ(editor.Lines, QStringList{""});
}

TEST(SmallEditor, LinesAreSplitAtCrLfAndJoinedWithCrLfNoneAfterTheLast) {
    TSmallEditor editor;
    editor.Text = "a\r\nb";
    QStringList shown;
    EXPECT_TRUE(Edit(editor, [&](TEditorForm& form) {
        shown = ShownLines(form);
        form.Button1->click();
    }));
    EXPECT_EQ(shown, (QStringList{"a", "b"}));
    EXPECT_EQ(editor.Text, "a\r\nb");
    EXPECT_EQ(editor.Lines, (QStringList{"a", "b"}));

    // A line added in the editor, and an empty last line, come back as such.
    EXPECT_TRUE(Edit(editor, [](TEditorForm& form) {
        // The form opens with the text of the first run, and the caret has to be at its end for
        // the new lines to follow "b". The text then has four lines: "a", "b", "c" and an empty
        // one. The last CR LF in Text is the separator before that empty line.
        form.Editor->moveCursor(QTextCursor::End);
        form.Editor->insertPlainText("\nc\n");
        form.Button1->click();
    }));
    EXPECT_EQ(editor.Text, "a\r\nb\r\nc\r\n");
    EXPECT_EQ(editor.Lines, (QStringList{"a", "b", "c", ""}));
}

TEST(SmallEditor, CancelAndTheCloseBoxChangeNothing) {
    TSmallEditor editor;
    editor.Lines = QStringList{"B"};
    editor.Text = "A";
    EXPECT_FALSE(Edit(editor, [](TEditorForm& form) {
        form.Editor->setPlainText("anders");
        form.Button2->click();
    }));
    // Nothing restores the editor between the two runs, so the checks below would show a change
    // made by either way of closing.
    EXPECT_FALSE(Edit(editor, [](TEditorForm& form) {
        form.Editor->setPlainText("anders");
        form.close();
    }));
    EXPECT_EQ(editor.Lines, QStringList{"B"});
    EXPECT_EQ(editor.Text, "A");
}

TEST(SmallEditor, EnterBreaksTheLineEscapeKeepsTheWindowAndTheCaretIsShown) {
    TSmallEditor editor;
    QString caret;
    bool openAfterEscape = false;
    EXPECT_TRUE(Edit(editor, [&](TEditorForm& form) {
        form.Editor->setFocus();
        QTest::keyClicks(form.Editor, "ab");
        // Return has to reach the text; if it pressed a button instead, the form would close
        // before "c" is typed.
        QTest::keyClick(form.Editor, Qt::Key_Return);
        QTest::keyClicks(form.Editor, "c");
        // Read with one character typed on the second line. Both numbers count from 1, and the
        // column is that of the caret, so after "c" it is 2.
        caret = form.CaretText();
        QTest::keyClick(form.Editor, Qt::Key_Escape);
        openAfterEscape = form.isVisible();
        form.Button1->click();
    }));
    EXPECT_EQ(caret, "2: 2");
    EXPECT_TRUE(openAfterEscape);
    EXPECT_EQ(editor.Text, "ab\r\nc");
}

TEST(SmallEditor, CaretPositionCountsFromTheSelectionStartAndVisualLines) {
    auto form = MakeForm<TEditorForm>();
    form->SetText("erste\r\nzweite Zeile");
    QTextCursor cursor = form->Editor->textCursor();
    // A selection made backwards, from the end to the second line's "Z".
    cursor.movePosition(QTextCursor::End);
    // Positions count the line break as one character: "erste" is 0 to 4, the break 5, and
    // "zweite" starts at 6. Position 13 is thus column 13 - 6 + 1 = 8. The anchor stays at the
    // end.
    cursor.setPosition(13, QTextCursor::KeepAnchor);
    // textCursor returns a copy, so a moved cursor has no effect until it is set again.
    form->Editor->setTextCursor(cursor);
    form->UpdateCaretPosition();
    EXPECT_EQ(form->CaretText(), "2: 8");
    cursor.setPosition(0);
    form->Editor->setTextCursor(cursor);
    form->UpdateCaretPosition();
    EXPECT_EQ(form->CaretText(), "1: 1");

    // Wrapped, the second line of the text is shown as more than one.
    form->SetWordWrap(true);
    form->SetText("eins zwei drei vier fünf sechs sieben acht neun zehn elf zwölf\r\nx");
    // At a width of 200 the long first line takes several rows, which puts the "x" on row 3 or
    // later. The exact row depends on the font, so only a lower bound is checked.
    form->SetBorder(false, 200, 200);
    form->Show();
    cursor = form->Editor->textCursor();
    cursor.movePosition(QTextCursor::End);
    form->Editor->setTextCursor(cursor);
    form->UpdateCaretPosition();
    const QStringList parts = form->CaretText().split(": ");
    EXPECT_GT(parts.value(0).toInt(), 2) << form->CaretText().toStdString();
    EXPECT_EQ(parts.value(1), "2");
    form->Close();
}

TEST(SmallEditor, SingleBorderKeepsItsSizeWithoutGripSizeableHasGripAndMinimum) {
    TSmallEditor editor;
    editor.Width = 300;
    editor.Height = 200;
    QSize size, minimum, maximum;
    // Starts as the opposite of what is expected, so that a callback that never ran would fail the
    // test.
    bool grip = true;
    EXPECT_FALSE(Edit(editor, [&](TEditorForm& form) {
        size = form.size();
        minimum = form.minimumSize();
        maximum = form.maximumSize();
        grip = form.StatusBar->isSizeGripEnabled();
        form.Button2->click();
    }));
    EXPECT_EQ(size, QSize(300, 200));
    // A minimum and a maximum equal to the size leave the window nothing to resize.
    EXPECT_EQ(minimum, size);
    EXPECT_EQ(maximum, size);
    EXPECT_FALSE(grip);

    editor.BorderStyle = bsSizeable;
    editor.ShowStatusBar = false;
    bool statusShown = true;
    EXPECT_FALSE(Edit(editor, [&](TEditorForm& form) {
        size = form.size();
        minimum = form.minimumSize();
        maximum = form.maximumSize();
        // This is the status bar's property, not what is on screen, so it is true here although
        // the bar is hidden.
        grip = form.StatusBar->isSizeGripEnabled();
        statusShown = form.StatusBar->isVisible();
        form.Button2->click();
    }));
    EXPECT_EQ(size, QSize(300, 200));
    EXPECT_EQ(minimum, QSize(181, 125));
    EXPECT_GT(maximum.width(), 10000);
    EXPECT_TRUE(grip);
    EXPECT_FALSE(statusShown);
}

TEST(SmallEditor, ButtonsStayCentredWithHalvesRoundedDown) {
    auto form = MakeForm<TEditorForm>();
    form->SetBorder(true, 400, 260);
    form->Show();
    for (const int width : {400, 401, 181, 250}) {
        form->resize(width, 200);
        // The resize has to be worked through before the panels' positions are read.
        QApplication::processEvents();
        const int panel = form->ButtonResizePanel->width();
        // Each half is rounded down on its own. A panel 400 wide gives 200 - 85 = 115, while (400
        // - 171) / 2 would give 114. The height gives 20 - 12 = 8.
        EXPECT_EQ(form->ButtonPanel->x(), panel / 2 - 171 / 2) << width;
        EXPECT_EQ(form->ButtonPanel->y(), 41 / 2 - 25 / 2) << width;
    }
    form->Close();
}
