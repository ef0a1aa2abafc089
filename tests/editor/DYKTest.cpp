/*
 * Runs the tip of the day as the program does and acts on its dialog from inside the modal loop.
 * RunDialog starts a timer, calls Execute, which blocks while the dialog is up, and lets a
 * callback check and close the form that the timer finds. The settings object outlives the dialog,
 * so what was stored on closing, such as the next start number, is checked after RunDialog
 * returns. Further tests split tip texts without a dialog and check that the designed tips fit the
 * text box.
 */
#include "editor/DYK.h"
#include "editor/DYKForm.h"

#include <gtest/gtest.h>
#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QCloseEvent>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextLayout>
#include <QTimer>

#include <functional>

namespace {

// The numbers start at 0, so Numbered(28) runs from "Tipp 0" to "Tipp 27" and a tip's text names
// its own index. The CR ends the line and does not show up in the text box.
TTipStrings Numbered(int count) {
    TTipStrings tips;
    for (int i = 0; i < count; ++i) tips += QStringLiteral("Tipp %1\r").arg(i);
    return tips;
}

// Runs Execute; `during` acts on the dialog once it is up and closes it.
// Answers whether a dialog was shown at all.
bool RunDialog(TDidYouKnow& tips, const std::function<void(TDidYouKnowForm&)>& during) {
    bool shown = false;
    QTimer poll;
    // Execute does not return while the dialog is open, so the timer has to do the work from
    // within the dialog's own event loop. It tries again until the active modal widget is the tip
    // form, and `shown` keeps `during` from running twice.
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* form = qobject_cast<TDidYouKnowForm*>(QApplication::activeModalWidget());
        if (!form || shown) return;
        shown = true;
        during(*form);
        // A dialog left open would keep Execute waiting for ever, so it is reported as a failure
        // and closed here.
        if (form->isVisible()) {
            ADD_FAILURE() << "the dialog stayed open";
            form->Close();
        }
    });
    poll.start(0);
    tips.Execute();
    return shown;
}

}  // namespace

TEST(DidYouKnow, SplitTipTextBreaksAtCarriageReturnsOnly) {
    // A CR ends a line and does not begin a new one. "a\r\r\r" therefore gives three lines, the
    // letter and two empty ones, and two CRs alone give two empty lines.
    const struct {
        const char* text;
        QStringList lines;
    } cases[] = {
        {"", {}},
        {"eins", {"eins"}},
        {"eins\r", {"eins"}},  // a CR at the end adds no line
        {"eins\r\rzwei", {"eins", "", "zwei"}},
        {"\r\r", {"", ""}},
        {"eins\nzwei\r", {"eins\nzwei"}},  // LF is no break
        {"a\r\r\r", {"a", "", ""}},
    };
    for (const auto& c : cases) EXPECT_EQ(SplitTipText(QString::fromLatin1(c.text)), c.lines) << c.text;
}

TEST(DidYouKnow, TipNumbersOutsideTheListShowTheFirstAndNextWraps) {
    TDidYouKnow tips;
    tips.Tips = Numbered(28);
    tips.RandomTips = false;
    tips.ShowTipNr = true;
    RunDialog(tips, [](TDidYouKnowForm& form) {
        // 28 is the first number past the end of 28 tips. The valid 13 comes last, to show that a
        // refused number does no lasting harm.
        const struct {
            int request;
            int shown;
        } cases[] = {{4, 4}, {27, 27}, {28, 0}, {-1, 0}, {1000, 0}, {13, 13}};
        for (const auto& c : cases) {
            form.ShowTipNumber(c.request);
            EXPECT_EQ(form.CurrentTip(), c.shown) << c.request;
            EXPECT_EQ(form.DidYouKnowEdit->toPlainText(), QStringLiteral("Tipp %1").arg(c.shown)) << c.request;
        }
        // The caption counts from 1 while the tips count from 0, so tip 4 reads as 5 of 28.
        form.ShowTipNumber(4);
        EXPECT_EQ(form.Caption(), QStringLiteral("Tipp des Tages (5 von 28)"));
        form.ShowTipNumber(26);
        form.NextBtn->click();
        EXPECT_EQ(form.CurrentTip(), 27);
        form.NextBtn->click();
        EXPECT_EQ(form.CurrentTip(), 0);
        EXPECT_EQ(form.Caption(), QStringLiteral("Tipp des Tages (1 von 28)"));
        form.CloseBtn->click();
    });
    // The dialog was closed on tip 0, and the number stored for the next start is the one after
    // the tip last shown.
    EXPECT_EQ(tips.StartTipNr, 1);
}

TEST(DidYouKnow, WithoutTipsNothingIsShownAndNothingFails) {
    TDidYouKnow tips;
    tips.RandomTips = false;
    tips.StartTipNr = 5;
    // The dialog does open with an empty list; it has no text, and -1 stands for no current tip.
    // Next must leave it at -1 instead of counting on or dividing by the zero tips.
    EXPECT_TRUE(RunDialog(tips, [](TDidYouKnowForm& form) {
        EXPECT_EQ(form.CurrentTip(), -1);
        EXPECT_TRUE(form.DidYouKnowEdit->toPlainText().isEmpty());
        form.NextBtn->click();
        EXPECT_EQ(form.CurrentTip(), -1);
        form.CloseBtn->click();
    }));
    EXPECT_EQ(tips.StartTipNr, 0);
    // Choosing at random from an empty list is a case of its own and must not fail either.
    tips.RandomTips = true;
    EXPECT_TRUE(RunDialog(tips, [](TDidYouKnowForm& form) { form.CloseBtn->click(); }));
}

TEST(DidYouKnow, ShowTipOffShowsNothingUnlessForcedAndTheCheckBoxSwitchesItBack) {
    TDidYouKnow tips;
    tips.Tips = Numbered(28);
    tips.RandomTips = false;
    tips.ShowTip = false;
    tips.StartTipNr = 3;
    // No dialog comes up, so the callback never runs and the start number is not moved on.
    EXPECT_FALSE(RunDialog(tips, [](TDidYouKnowForm& form) { form.Close(); }));
    EXPECT_EQ(tips.StartTipNr, 3);

    // The menu command forces it: unchecked, and checking it there switches
    // the tips on, also when the dialog goes by its close box.
    tips.ForceShow = true;
    bool unchecked = false;
    EXPECT_TRUE(RunDialog(tips, [&](TDidYouKnowForm& form) {
        unchecked = !form.ShowTipsCheck->isChecked();
        form.ShowTipsCheck->setChecked(true);
        form.NextBtn->click();
        form.NextBtn->click();  // 3 -> 5
        // Closing by the window's close box arrives as a close event and not through CloseBtn, so
        // one is sent directly. The form is hidden only if it accepts the event, as Qt itself
        // would do.
        QCloseEvent close;
        QApplication::sendEvent(&form, &close);
        if (close.isAccepted()) form.hide();
    }));
    EXPECT_TRUE(unchecked);
    EXPECT_TRUE(tips.ShowTip);
    // Starting at 3, two clicks on Next lead to 5, and closing stores the following number, 6.
    EXPECT_EQ(tips.StartTipNr, 6);
}

TEST(DidYouKnow, ABadStartNumberStartsWithTheFirstTip) {
    for (int start : {28, -5, 1000}) {
        TDidYouKnow tips;
        tips.Tips = Numbered(28);
        tips.RandomTips = false;
        tips.StartTipNr = start;
        // -2 is neither a tip number nor the -1 of an empty list, so a dialog that never appeared
        // would be noticed below.
        int first = -2;
        RunDialog(tips, [&](TDidYouKnowForm& form) {
            first = form.CurrentTip();
            form.CloseBtn->click();
        });
        EXPECT_EQ(first, 0) << start;
        EXPECT_EQ(tips.StartTipNr, 1) << start;
    }
}

TEST(DidYouKnow, TheTextIsPlainInTheGivenFontWithoutCaret) {
    TDidYouKnow tips;
    // The markup and the ampersand must appear as typed. The two CRs make two lines, which the
    // text box joins with one line feed and without an empty third line.
    tips.Tips = TTipStrings{QStringLiteral("<b>fett?</b>\r& Co.\r")};
    tips.RandomTips = false;
    tips.Font = QFont(QStringLiteral("DejaVu Sans"), 11);
    RunDialog(tips, [&](TDidYouKnowForm& form) {
        EXPECT_EQ(form.DidYouKnowEdit->toPlainText(), QStringLiteral("<b>fett?</b>\n& Co."));
        EXPECT_EQ(form.DidYouKnowEdit->font().family(), QStringLiteral("DejaVu Sans"));
        EXPECT_TRUE(form.DidYouKnowEdit->isReadOnly());
        EXPECT_FALSE(form.DidYouKnowEdit->textInteractionFlags() &
                     (Qt::TextEditable | Qt::TextSelectableByKeyboard));  // no caret is drawn
        EXPECT_EQ(form.DidYouKnowLabel->text(), QStringLiteral("Wussten Sie schon..."));
        EXPECT_EQ(form.DidYouKnowLabel->font().pixelSize(), 16);
        EXPECT_TRUE(form.DidYouKnowLabel->font().bold());
        EXPECT_EQ(form.Caption(), QStringLiteral("Tipp des Tages"));
        EXPECT_EQ(form.size(), QSize(348, 203));
        form.CloseBtn->click();
    });
}

// The designed lines of the tip on show that the text box breaks again.
QStringList WrappedLines(TDidYouKnowForm& form) {
    QApplication::processEvents();  // the scroll bar comes and goes
    QTextDocument* doc = form.DidYouKnowEdit->document();
    // Asking for the size makes Qt finish a layout that it otherwise does bit by bit. Blocks not
    // yet laid out would have no lines and would wrongly pass as not wrapped.
    doc->documentLayout()->documentSize();  // laid out to the end
    QStringList wrapped;
    // Each block is one line of the tip as written, so a block with more than one layout line was
    // broken again by the width of the box.
    for (QTextBlock b = doc->begin(); b.isValid(); b = b.next())
        if (b.layout()->lineCount() > 1) wrapped << b.text();
    return wrapped;
}

TEST(DidYouKnow, TheTipsKeepTheirOwnLineBreaksInTheLargestFontThatHoldsThem) {
    TDidYouKnow design = TDidYouKnow::MainWindowDesign();
    ASSERT_EQ(design.Tips.size(), 28);
    RunDialog(design, [&](TDidYouKnowForm& form) {
        // One font has to serve all the tips, so it is read once, before going through them. It
        // may be smaller than the designed size, but not below three quarters of it: 12 points
        // could shrink to 9.
        const QFont font = form.DidYouKnowEdit->font();
        EXPECT_EQ(font.family(), design.Font.family());
        EXPECT_LE(font.pointSizeF(), design.Font.pointSizeF());
        EXPECT_GE(font.pointSizeF(), design.Font.pointSizeF() * 0.75);  // still readable
        for (int i = 0; i < design.Tips.size(); ++i) {
            form.ShowTipNumber(i);
            // Comparing the joined text instead of a count makes a failure print the lines that
            // were broken.
            EXPECT_EQ(WrappedLines(form).join(" | ").toStdString(), "") << "tip " << i;
        }
        form.CloseBtn->click();
    });

    // Tips that fit as they are keep the form's font.
    TDidYouKnow shortTips;
    shortTips.Tips = TTipStrings{QStringLiteral("...dass es kurz geht.\r")};
    RunDialog(shortTips, [&](TDidYouKnowForm& form) {
        EXPECT_EQ(form.DidYouKnowEdit->font().pointSizeF(), shortTips.Font.pointSizeF());
        form.CloseBtn->click();
    });
}

TEST(DidYouKnow, TheProgramsTipsAreTwentyEightAndSpeakOfThisDesktop) {
    const TDidYouKnow design = TDidYouKnow::MainWindowDesign();
    ASSERT_EQ(design.Tips.size(), 28);
    EXPECT_FALSE(design.RandomTips);
    EXPECT_FALSE(design.ShowTipNr);
    EXPECT_EQ(design.StartTipNr, 0);
    EXPECT_TRUE(design.ShowTip);
    for (qsizetype i = 0; i < design.Tips.size(); ++i) {
        const QString& tip = design.Tips.at(i);
        // Only two dots are asked for, so a tip that starts with three passes as well.
        EXPECT_TRUE(tip.startsWith(QStringLiteral(".."))) << i;
        for (const char* word : {"Windows", "Explorer", ".exe"})
            EXPECT_FALSE(tip.contains(QString::fromLatin1(word))) << i << ' ' << word;
    }
    EXPECT_TRUE(design.Tips.at(7).contains(QStringLiteral("STRG+P")));
}
