/*
 * Tests the help window as the viewer behind the Help functions. The fixture writes a small help
 * folder and installs the window on it; a request then goes through Help, is looked up in
 * contexts.txt and ends as a page in the browser, which Shown reports as file and fragment. The
 * later tests check that pages stay inside the folder and that the window attaches itself to the
 * window that asked, so a modal form or box does not block it. Help keeps its state between tests,
 * so it is reset before and after each one.
 */
#include "platform/ui/HelpWindow.h"

#include "platform/ui/Dialogs.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Help.h"

#include "common/TestSupport.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBrowser>
#include <QTimer>
#include <QToolButton>
#include <QWindow>

#include <functional>

namespace {

QByteArray Page(const QByteArray& body) {
    return "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>T</title></head><body>\n" + body +
           "\n</body></html>\n";
}

// A small help folder, the help window as the seam's viewer, and the seam
// and window reset afterwards.
class HelpWindowFixture : public ::testing::Test {
protected:
    void SetUp() override {
        Help::ResetForTesting();
        // Ends in a slash because file names are appended to it directly, here and in the expected
        // messages.
        folder = dir.path() + QStringLiteral("/help/");
        QDir().mkpath(folder);
        // Besides two good entries the file holds one line for each case to be handled: a page
        // outside the folder, a page that does not exist, an empty line and one without a number.
        WriteFileBytes(folder + QStringLiteral("contexts.txt"),
                       "201 programm.html\n202 programm.html\n"
                       "5 ../outside.html\n6 fehlt.html\n\nkein Eintrag\n");
        WriteFileBytes(folder + QStringLiteral("index.html"),
                       Page("<h1>Inhalt</h1><p><a href=\"programm.html#202\">Seitenverhältnisse</a></p>"));
        WriteFileBytes(
            folder + QStringLiteral("programm.html"),
            Page("<h2 id=\"201\">Vorschau anzeigen</h2><p>Text</p>"
                 "<h2 id=\"202\">Seitenverhältnisse beibehalten</h2><p>Text</p>"
                 "<p><a href=\"../outside.html\">draußen</a> <a href=\"https://example.org/\">Netz</a></p>"));
        // The outside page really exists, so a refusal to show it comes from where it lies and not
        // from a missing file.
        WriteFileBytes(dir.path() + QStringLiteral("/outside.html"), Page("<p>outside</p>"));
        THelpWindow::Install(folder);
    }
    void TearDown() override {
        // Quit comes first, so that the window is freed while it is still installed as the viewer.
        Help::Quit();
        Help::SetViewer({});
        Help::ResetForTesting();
    }
    static THelpWindow* Window() { return THelpWindow::Instance(); }
    // Gives "file#fragment", for example "programm.html#201". The "#" is there without a fragment
    // too, so the contents page reads "index.html#". Empty when no window exists.
    static QString Shown() {
        return Window()
                   ? Window()->Browser->source().fileName() + QLatin1Char('#') + Window()->Browser->source().fragment()
                   : QString();
    }
    QTemporaryDir dir;
    QString folder;
};

// Counts what Qt tells the help window about modal blocking.
class BlockSpy : public QObject {
public:
    // A filter on the application sees events for every object. That is needed because the spy
    // starts before the help window has been created and so has nothing more specific to watch.
    BlockSpy() { qApp->installEventFilter(this); }
    ~BlockSpy() override { qApp->removeEventFilter(this); }
    bool Blocked() const { return FBlocked; }
    int Events = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        const QEvent::Type type = event->type();
        // The window is recognised by its object name, and only as a widget, since its QWindow
        // receives events of its own.
        if ((type == QEvent::WindowBlocked || type == QEvent::WindowUnblocked) && watched->isWidgetType() &&
            watched->objectName() == QStringLiteral("HelpWindow")) {
            // Holds the latest state, not whether a block ever happened: a block that is lifted
            // again reads as not blocked.
            FBlocked = type == QEvent::WindowBlocked;
            ++Events;
        }
        // Only watches; returning true would swallow the event and change the behaviour being
        // tested.
        return false;
    }

private:
    bool FBlocked = false;
};

class ModalForm : public TForm {
public:
    ModalForm() { resize(200, 100); }
};

}  // namespace

TEST_F(HelpWindowFixture, AContextOpensItsTopicAndTheContentsButtonTheContents) {
    Help::ShowContext(201);
    ASSERT_NE(Window(), nullptr);
    EXPECT_TRUE(Window()->isVisible());
    EXPECT_EQ(Window()->windowTitle(), QStringLiteral("Lumivex-Hilfe"));
    EXPECT_EQ(Shown(), QStringLiteral("programm.html#201"));
    // An open help window must not keep the application running once its other windows are closed.
    EXPECT_FALSE(Window()->testAttribute(Qt::WA_QuitOnClose));

    // One window: the next request reuses it.
    THelpWindow* first = Window();
    Help::ShowContents();
    EXPECT_EQ(Window(), first);
    EXPECT_EQ(Shown(), QStringLiteral("index.html#"));
    // The contents were opened through Help and not by a link, yet they entered the browser's
    // history, so Back leads to topic 201.
    Window()->BackBtn->click();
    EXPECT_EQ(Shown(), QStringLiteral("programm.html#201"));
    Window()->ForwardBtn->click();
    Help::ShowContext(202);
    EXPECT_EQ(Shown(), QStringLiteral("programm.html#202"));
    Window()->ContentsBtn->click();
    EXPECT_EQ(Shown(), QStringLiteral("index.html#"));
    // The status line is only for missing topics and stays empty after ordinary navigation.
    EXPECT_TRUE(Window()->StatusLabel->text().isEmpty());

    // Closed by the user it stays, hidden; Quit frees it.
    Window()->close();
    ASSERT_NE(Window(), nullptr);
    Help::ShowContext(201);
    EXPECT_TRUE(Window()->isVisible());
    Help::Quit();
    EXPECT_EQ(Window(), nullptr);
}

TEST_F(HelpWindowFixture, AnUnknownContextShowsTheContentsWithAStatusLine) {
    Help::ShowContext(4711);
    ASSERT_NE(Window(), nullptr);
    EXPECT_EQ(Shown(), QStringLiteral("index.html#"));
    EXPECT_EQ(Window()->StatusLabel->text(), QStringLiteral("Zum Hilfethema 4711 gibt es keine Seite."));
    // A page outside the folder is no page: line "5 ../outside.html".
    Help::ShowContext(5);
    EXPECT_EQ(Window()->StatusLabel->text(), QStringLiteral("Zum Hilfethema 5 gibt es keine Seite."));
}

TEST_F(HelpWindowFixture, AMissingFolderOrPageIsNamedInAMessageAndOpensNoWindow) {
    MessageRecorder boxes;
    // Context 6 is listed in contexts.txt but its page is missing. This gives a message naming the
    // file, unlike an unlisted context, which falls back to the contents.
    Help::ShowContext(6);
    ASSERT_EQ(boxes.Boxes.size(), 1u);
    EXPECT_EQ(boxes.Boxes[0].text, QStringLiteral("Die Hilfedatei \"%1fehlt.html\" wurde nicht gefunden.").arg(folder));
    EXPECT_EQ(Window(), nullptr);

    const QString gone = dir.path() + QStringLiteral("/nirgends/");
    THelpWindow::Install(gone);
    Help::ShowContents();
    Help::ShowContext(201);
    // One box from context 6 and one from each of the two requests on the missing folder. Without
    // a folder the message names the folder, whichever topic was asked for.
    ASSERT_EQ(boxes.Boxes.size(), 3u);
    EXPECT_EQ(boxes.Boxes[1].text, QStringLiteral("Die Hilfedatei \"%1\" wurde nicht gefunden.").arg(gone));
    EXPECT_EQ(boxes.Boxes[1].type, mtError);
    EXPECT_EQ(Window(), nullptr);
}

TEST_F(HelpWindowFixture, PagesLoadNothingFromOutsideTheFolder) {
    Help::ShowContext(201);
    ASSERT_NE(Window(), nullptr);
    QTextBrowser* browser = Window()->Browser;
    // Relative names are resolved against the help folder, so this one points to the existing page
    // beside it. The browser has to stay on the current page.
    browser->setSource(QUrl(QStringLiteral("../outside.html")));
    EXPECT_EQ(Shown(), QStringLiteral("programm.html#201"));
    browser->setSource(QUrl(QStringLiteral("https://example.org/")));
    EXPECT_EQ(Shown(), QStringLiteral("programm.html#201"));
    // Images and other resources are loaded without a change of source, so they need the same
    // check. An invalid QVariant means that nothing was loaded.
    EXPECT_FALSE(
        browser->loadResource(QTextDocument::ImageResource, QUrl(QStringLiteral("../outside.html"))).isValid());
    EXPECT_TRUE(browser->loadResource(QTextDocument::HtmlResource, QUrl(QStringLiteral("index.html"))).isValid());
    browser->setSource(QUrl(QStringLiteral("index.html")));
    EXPECT_EQ(Shown(), QStringLiteral("index.html#"));

    const QMap<int, QString> contexts = THelpWindow::ReadContexts(folder + QStringLiteral("contexts.txt"));
    // The outside page, the empty line and the line without a number are dropped on reading.
    // Context 6 stays, because a missing page is found only when it is asked for.
    EXPECT_EQ(contexts.keys(), (QList<int>{6, 201, 202}));
}

// Qt blocks a free window under an application-modal one; the help window
// stays usable over the modal form, over a box on top of it (opened by F1 in
// the box) and after the box has gone.
TEST_F(HelpWindowFixture, TheHelpWindowIsNeverBlockedByTheModalWindowThatAskedForIt) {
    BlockSpy spy;
    auto form = MakeForm<ModalForm>();
    // Set inside the callbacks and checked after the loops have ended. A callback that never runs
    // leaves its flag false, so the test then fails.
    bool overForm = false, overBox = false, afterBox = false, boxStayed = false;
    // Runs in the modal loop of the form. From here the steps nest: help over the form, a box on
    // top, help from the box, then both closed in turn.
    QTimer::singleShot(0, form.get(), [&] {
        Help::ShowContext(201);
        overForm = Window() && !spy.Blocked() && Window()->Anchor() == form.get() &&
                   Window()->windowHandle()->transientParent() == form->windowHandle();
        // Queued before MessageDlg, which blocks, so that it runs in the loop of the box.
        QTimer::singleShot(0, form.get(), [&] {
            auto* box = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (!box || box == form.get()) return;
            // The key goes to the focused button if there is one, as a real key press would, and
            // has to travel up to the box from there.
            QTest::keyClick(box->focusWidget() ? box->focusWidget() : box, Qt::Key_F1);
            boxStayed = box->isVisible();
            // 411 is the topic given to MessageDlg below. The help window must now hang on the
            // box, since it would be blocked if it still belonged to the form.
            overBox = Help::LastRequest().context == 411 && !spy.Blocked() && Window()->Anchor() == box;
            box->done(mrOk);
        });
        MessageDlg(QStringLiteral(
                       "Sie können den Assistenten erst benutzen, wenn Sie mindestens ein Bild in der Liste haben."),
                   mtInformation, mbOK, 411);
        // MessageDlg has returned, so the box is gone and the anchor has to fall back to the form,
        // which is still modal.
        afterBox = !spy.Blocked() && Window()->Anchor() == form.get();
        form->Close();
    });
    // Closes the form after five seconds if the steps above never get that far, so that a failure
    // does not hang in ShowModal.
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, form.get(), [&] { form->Close(); });
    guard.start(5000);
    form->ShowModal();
    EXPECT_TRUE(overForm);
    EXPECT_TRUE(boxStayed);
    EXPECT_TRUE(overBox);
    EXPECT_TRUE(afterBox);
    EXPECT_EQ(Shown(), QStringLiteral("index.html#"));  // 411 is no topic of this folder
    // The form gone, the help window stands free.
    EXPECT_EQ(Window()->Anchor(), nullptr);
    EXPECT_EQ(Window()->windowHandle()->transientParent(), nullptr);
}

TEST_F(HelpWindowFixture, OverAStayOnTopWindowTheHelpStaysAboveTheWindowThatAsked) {
    auto show = MakeForm<ModalForm>();
    show->SetFormStyle(fsStayOnTop);
    show->Show();
    show->activateWindow();
    // The request names no window, so the one that asked must already be active when the help is
    // opened.
    ASSERT_TRUE(QTest::qWaitForWindowActive(show.get()));
    Help::ShowContext(201);
    ASSERT_NE(Window(), nullptr);
    EXPECT_EQ(Window()->Anchor(), show.get());
    EXPECT_EQ(Window()->windowHandle()->transientParent(), show->windowHandle());
    show->Hide();
    // Hiding the window that asked is enough to release the help window; it need not be destroyed.
    EXPECT_EQ(Window()->Anchor(), nullptr);
}
