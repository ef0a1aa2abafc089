/*
 * Opens the comments window from a running show and checks its window flags, text, ways of
 * closing, colours and font. Each test gets a two-picture document and a show that StartShow ties
 * to it. Open goes through the show and reads the window back from the global CommentsBoxForm, so
 * the raw pointer is good only until that window closes. Deletion may be deferred, so a test calls
 * Settle before it looks at the pointers or opens another window. Answers to the colour and font
 * dialogs come from hooks that outlive a test unless TearDown clears them.
 */
#include "core/CommentsBox.h"

#include "core/Setup.h"
#include "core/Show.h"
#include "core/Tools.h"
#include "platform/graphics/Graphics.h"
#include "platform/ui/StdDialogs.h"

#include <gtest/gtest.h>
#include <QAction>
#include <QCoreApplication>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QScreen>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QWindow>

namespace {

class CommentsFixture : public ::testing::Test {
protected:
    static void SetUpTestSuite() { InitPictureLoading(); }
    void SetUp() override {
        doc.UseBlendings = false;
        doc.StartFullScreen = false;
        doc.PlayMusic = false;
        // Only a name for the document; the fixture saves no file under it.
        doc.FileName = dir.filePath("show.lvx");
        QImage image(32, 24, QImage::Format_RGB32);
        image.fill(Qt::darkGreen);
        TBitmap bmp;
        bmp.FromQImage(image, pf24bit);
        bmp.SaveToFile(dir.filePath("a.bmp"));
        // The first comment mixes all three line endings, the second looks like markup. Both
        // records use the same bitmap, so only the comment differs between the pictures.
        for (const char* comment : {"Zeile 1\r\nZeile 2\rZeile 3\nZeile 4", "<i>kein</i> &amp; Markup"}) {
            TPicInfoObject record;
            record.FileName = dir.filePath("a.bmp");
            record.Comment = QString::fromUtf8(comment);
            doc.Add(record);
        }
        show = MakeForm<TShowForm>();
        show->StartShow(&doc, false);
        // The tests count on the picture changing only when they call ShowNext, so the pause
        // button is pressed before anything is on screen.
        show->ShowPauseBtnClick();
        show->Show();
        QCoreApplication::processEvents();
    }
    void TearDown() override {
        // The installed answers capture locals of the test by reference, and those are gone by
        // now. They are cleared before the show is torn down.
        StdDialogs::SetFontAnswerForTesting({});
        StdDialogs::SetColorAnswerForTesting({});
        show.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    TCommentsBoxForm* Open() {
        show->OpenCommentsBox();
        return CommentsBoxForm.data();
    }
    // Events first, then deletions: handling an event may itself call deleteLater, and
    // processEvents alone does not reliably run such a deletion outside a running event loop.
    static void Settle() {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    QTemporaryDir dir;
    TLumivex doc;
    // Declared after doc, so it would also be destroyed before the document whose address it was
    // given.
    std::unique_ptr<TShowForm> show;
};

}  // namespace

TEST_F(CommentsFixture, WindowWithoutCloseBoxAboveTheShowOnTheScreen) {
    TCommentsBoxForm* box = Open();
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->isVisible());
    EXPECT_EQ(box->minimumSize(), box->maximumSize());  // no sizing border
    const Qt::WindowFlags flags = box->windowFlags();
    EXPECT_TRUE(flags.testFlag(Qt::WindowTitleHint));
    for (Qt::WindowType hint : {Qt::WindowCloseButtonHint, Qt::WindowSystemMenuHint, Qt::WindowMinimizeButtonHint,
                                Qt::WindowMaximizeButtonHint})
        EXPECT_FALSE(flags.testFlag(hint)) << hint;
    // FormStyle is the form's own record; the next lines check that the native window got the same
    // flag and is tied to the show's window.
    EXPECT_EQ(box->FormStyle(), fsStayOnTop);
    ASSERT_NE(box->windowHandle(), nullptr);
    EXPECT_TRUE(box->windowHandle()->flags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_EQ(box->windowHandle()->transientParent(), show->windowHandle());
    EXPECT_TRUE(box->screen()->availableGeometry().contains(box->frameGeometry()));

    // The viewer reads the comment and cannot change it.
    box->SetComment(QStringLiteral("fest"));
    box->CommentsMemo->setFocus();
    // One Backspace cannot take back two typed letters, so a memo that accepted input would no
    // longer read "fest".
    QTest::keyClicks(box->CommentsMemo, QStringLiteral("xy"));
    QTest::keyClick(box->CommentsMemo, Qt::Key_Backspace);
    EXPECT_EQ(box->Comment(), QStringLiteral("fest"));
}

TEST_F(CommentsFixture, FollowsThePictureAsPlainText) {
    TCommentsBoxForm* box = Open();
    EXPECT_EQ(box->Comment(), QString());  // before the first picture
    show->ShowNext(true);
    // The stored breaks are CR LF, a lone CR and a lone LF. Each must count as one break: taking
    // CR LF as two would give five lines.
    EXPECT_EQ(box->Comment(), QStringLiteral("Zeile 1\nZeile 2\nZeile 3\nZeile 4"));
    EXPECT_EQ(box->CommentsMemo->document()->blockCount(), 4);
    show->ShowNext(true);
    EXPECT_EQ(box->Comment(), QStringLiteral("<i>kein</i> &amp; Markup"));
    // Two CR LF pairs in a row must keep the blank line between them.
    box->SetComment(QStringLiteral("a\r\n\r\nb"));
    EXPECT_EQ(box->Comment(), QStringLiteral("a\n\nb"));
}

TEST_F(CommentsFixture, EveryWayOfClosingLeavesNoDanglingWindow) {
    // The lambdas capture nothing, so they convert to plain function pointers. The last case
    // deletes the window behind the show's back, without any close event.
    const struct {
        const char* name;
        void (*close)(TCommentsBoxForm&);
    } cases[] = {
        {"menu entry Schließen", [](TCommentsBoxForm& b) { b.Schliessen->trigger(); }},
        {"window manager close", [](TCommentsBoxForm& b) { b.Close(); }},
        {"window destroyed", [](TCommentsBoxForm& b) { delete &b; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A QPointer turns null when its object is destroyed, which a raw pointer could not show
        // after the close.
        QPointer<TCommentsBoxForm> box = Open();
        ASSERT_FALSE(box.isNull());
        c.close(*box);
        Settle();
        EXPECT_TRUE(CommentsBoxForm.isNull());
        EXPECT_TRUE(box.isNull());
        show->ShowNext(true);  // a new picture with no window to write to
        // The comment button (K) opens a fresh one again.
        show->ShowCommentsBtnClick();
        EXPECT_FALSE(CommentsBoxForm.isNull());
        // Closed again so that the next case starts without a window.
        show->CloseCommentsBox();
        Settle();
    }
}

TEST_F(CommentsFixture, ColoursChangeOnlyTheirOwnPartAndStyleIsRestored) {
    TCommentsBoxForm* box = Open();
    const QColor text = box->CommentsMemo->palette().color(QPalette::Text);
    const QColor base = box->CommentsMemo->palette().color(QPalette::Base);
    std::vector<TFormStyle> styleDuring;
    bool confirm = true;
    // The hook stands in for the dialog: it writes the chosen colour through the reference and
    // returns whether the user confirmed.
    StdDialogs::SetColorAnswerForTesting([&](TColor& colour) {
        styleDuring.push_back(box->FormStyle());
        colour = confirm ? clRed : clLime;
        return confirm;
    });
    box->Hintergrundfarbe1->trigger();
    EXPECT_EQ(box->CommentsMemo->palette().color(QPalette::Base), QColor(Qt::red));
    EXPECT_EQ(box->CommentsMemo->palette().color(QPalette::Text), text);
    StdDialogs::SetColorAnswerForTesting([&](TColor& colour) {
        styleDuring.push_back(box->FormStyle());
        colour = clBlue;
        return confirm;
    });
    box->Vordergrundfarbe1->trigger();
    EXPECT_EQ(box->CommentsMemo->palette().color(QPalette::Text), QColor(Qt::blue));
    EXPECT_EQ(box->CommentsMemo->palette().color(QPalette::Base), QColor(Qt::red));
    // The installed hook holds confirm by reference, so this turns its next answer into a cancel
    // without installing another.
    confirm = false;
    box->Vordergrundfarbe1->trigger();  // cancelled: nothing changes
    EXPECT_EQ(box->CommentsMemo->palette().color(QPalette::Text), QColor(Qt::blue));
    // Three dialogs ran, the cancelled one included, and each found the window without
    // stay-on-top. The style must come back after a cancel as well.
    EXPECT_EQ(styleDuring, (std::vector<TFormStyle>{fsNormal, fsNormal, fsNormal}));
    EXPECT_EQ(box->FormStyle(), fsStayOnTop);
    EXPECT_TRUE(box->windowHandle()->flags().testFlag(Qt::WindowStaysOnTopHint));

    // A window opened again starts with the designed colours.
    show->CloseCommentsBox();
    Settle();
    box = Open();
    EXPECT_EQ(box->CommentsMemo->palette().color(QPalette::Text), text);
    EXPECT_EQ(box->CommentsMemo->palette().color(QPalette::Base), base);
}

TEST_F(CommentsFixture, FontDialogKeepsItsLastChoiceNotTheMemosFont) {
    TCommentsBoxForm* box = Open();
    const QFont designed = box->CommentsMemo->font();
    QStringList offered;
    // Starts with the value that must not be seen, so the check below also fails if the hook never
    // runs.
    TFormStyle styleDuring = fsStayOnTop;
    int answer = 0;
    StdDialogs::SetFontAnswerForTesting([&](QFont& font) {
        offered << font.family();
        styleDuring = box->FormStyle();
        // The first call picks a font, later ones cancel. The family is noted before that, so
        // offered holds what the dialog started with.
        if (answer++ == 0) {
            font = QFont(QStringLiteral("DejaVu Serif"), 14);
            return true;
        }
        return false;
    });
    box->Font1->trigger();
    EXPECT_EQ(box->CommentsMemo->font().family(), QStringLiteral("DejaVu Serif"));
    EXPECT_EQ(box->CommentsMemo->font().pointSize(), 14);
    EXPECT_EQ(styleDuring, fsNormal);
    EXPECT_EQ(box->FormStyle(), fsStayOnTop);

    show->CloseCommentsBox();
    Settle();
    box = Open();
    EXPECT_EQ(box->CommentsMemo->font(), designed);  // a new window: designed font
    box->Font1->trigger();                           // the dialog still offers its last choice
    // Stops the test before offered[1] is read from a list that is too short.
    ASSERT_EQ(offered.size(), 2);
    EXPECT_EQ(offered[1], QStringLiteral("DejaVu Serif"));
    EXPECT_EQ(box->CommentsMemo->font(), designed);  // cancelled
}
