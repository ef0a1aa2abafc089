/*
 * Checks message boxes and help requests. While a MessageRecorder exists, boxes are only recorded
 * and answered with a preset result. Without one, a real modal box blocks the caller, so OnNextBox
 * has to be called first: its timer fires in the box's own event loop and presses the buttons
 * there. The title and the help requests are static state, which the tests restore or reset.
 */
#include "platform/system/Application.h"
#include "platform/system/Exceptions.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Help.h"

#include "common/TestSupport.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <functional>

namespace {

// Sets the application title for one scope. The member initialiser reads the former title before
// the constructor body replaces it, and the destructor restores it even when an ASSERT leaves the
// test early.
struct TitleScope {
    QString old = Application::Title();
    explicit TitleScope(const QString& title) { Application::SetTitle(title); }
    ~TitleScope() { Application::SetTitle(old); }
};

// Acts on the next real message box once it is shown; the act must close it.
void OnNextBox(std::function<void(QDialog&)> act) {
    // A zero timer waits for the next event loop, which is the one the modal box runs. The act is
    // moved into the lambda because this function has returned by then.
    QTimer::singleShot(0, [act = std::move(act)] {
        auto* box = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!box) {
            ADD_FAILURE() << "no message box open";
            return;
        }
        act(*box);
        // A box left open would block its caller forever; closing it here turns a hang into a
        // failed test. This also covers an act that an ASSERT ended early.
        if (box->isVisible()) {
            ADD_FAILURE() << "the box stayed open";
            box->done(-1);
        }
    });
}

QStringList ButtonTexts(QDialog& box) {
    QStringList texts;
    for (QPushButton* b : box.findChildren<QPushButton*>()) texts << b->text();
    return texts;
}

// Searches by object name, not by the German caption: "All" is the button labelled "&Alle". Gives
// null if the box has no such button.
QPushButton* Button(QDialog& box, const char* name) { return box.findChild<QPushButton*>(QString::fromLatin1(name)); }

}  // namespace

TEST(Dialogs, SinkSeesCaptionTextAndAnswers) {
    TitleScope title(QStringLiteral("Lumivex"));
    MessageRecorder boxes(mrNo);
    ShowMessage(QStringLiteral("Fertig.\r\rAlles gespeichert."));
    ShowErrorMessage(QStringLiteral("Kaputt"));
    struct {
        TMsgDlgType type;
        const char* caption;
    } kinds[] = {{mtWarning, "Warnung"},
                 {mtError, "Fehler"},
                 {mtInformation, "Information"},
                 {mtConfirmation, "Bestätigen"},
                 {mtCustom, "Lumivex"}};
    for (const auto& k : kinds) EXPECT_EQ(MessageDlg(QStringLiteral("Frage"), k.type, mbYesNoCancel, 42), mrNo);

    // Two plain messages, then the five kinds, so box 2 + i belongs to kinds[i].
    ASSERT_EQ(boxes.Boxes.size(), 7u);
    EXPECT_EQ(boxes.Boxes[0].kind, MessageBoxRecord::Show);
    EXPECT_EQ(boxes.Boxes[0].caption, QStringLiteral("Lumivex"));
    // The recorder gets the text with its \r unchanged; only the real box converts line breaks.
    EXPECT_EQ(boxes.Boxes[0].text, QStringLiteral("Fertig.\r\rAlles gespeichert."));
    EXPECT_EQ(boxes.Boxes[0].buttons, TMsgDlgButtons(mbOK));
    EXPECT_EQ(boxes.Boxes[1].kind, MessageBoxRecord::Error);
    EXPECT_EQ(boxes.Boxes[1].caption, QStringLiteral("Lumivex"));
    EXPECT_EQ(boxes.Boxes[1].type, mtError);
    for (std::size_t i = 0; i < 5; ++i) {
        const MessageBoxRecord& r = boxes.Boxes[2 + i];
        EXPECT_EQ(r.kind, MessageBoxRecord::Dlg);
        EXPECT_EQ(r.caption, QString::fromUtf8(kinds[i].caption));
        EXPECT_EQ(r.type, kinds[i].type);
        EXPECT_EQ(r.buttons, mbYesNoCancel);
        EXPECT_EQ(r.helpContext, 42);
    }
}

TEST(Dialogs, RealBoxShowsPlainTextWithLineBreaksAndGermanButtons) {
    TitleScope title(QStringLiteral("Lumivex"));
    OnNextBox([](QDialog& box) {
        EXPECT_EQ(box.windowTitle(), QStringLiteral("Bestätigen"));
        auto* message = box.findChild<QLabel*>(QStringLiteral("Message"));
        ASSERT_NE(message, nullptr);
        EXPECT_EQ(message->textFormat(), Qt::PlainText);
        // Each lone \r becomes one line break and \r\n also just one. The tags stay visible
        // because the text is not taken as HTML.
        EXPECT_EQ(message->text(), QStringLiteral("<b>Bild.jpg</b> löschen?\n\nWirklich?\nJa"));
        EXPECT_EQ(ButtonTexts(box),
                  (QStringList{"&Ja", "&Nein", "OK", "Abbrechen", "&Abbrechen", "&Wiederholen", "&Ignorieren", "&Alle",
                               QStringLiteral("N&ein für alle"), QStringLiteral("Ja für a&lle"), "&Hilfe"}));
        // OK wins over Yes when both are there; without OK, Yes is the default, as the next test
        // shows.
        EXPECT_TRUE(Button(box, "OK")->isDefault());
        Button(box, "All")->click();
    });
    // 0x7FF has eleven bits set, one for each of the eleven buttons expected above.
    EXPECT_EQ(MessageDlg(QStringLiteral("<b>Bild.jpg</b> löschen?\r\rWirklich?\r\nJa"), mtConfirmation, 0x7FF), mrAll);

    OnNextBox([](QDialog& box) {
        EXPECT_EQ(box.windowTitle(), QStringLiteral("Lumivex"));
        EXPECT_EQ(ButtonTexts(box), QStringList{"OK"});
        EXPECT_EQ(box.findChild<QLabel*>(QStringLiteral("Image")), nullptr);  // no icon for a plain message
        Button(box, "OK")->click();
    });
    ShowMessage(QStringLiteral("Hallo"));

    OnNextBox([](QDialog& box) {
        EXPECT_EQ(box.windowTitle(), QStringLiteral("Lumivex"));
        EXPECT_NE(box.findChild<QLabel*>(QStringLiteral("Image")), nullptr);
        QTest::keyClick(&box, Qt::Key_Return);
    });
    ShowErrorMessage(QStringLiteral("Fehler beim Lesen"));
}

TEST(Dialogs, EscapeAndEnterAnswerAsTheClassLibraryDoes) {
    // Escape answers Cancel if there is one, otherwise No, otherwise a lone OK. Abort, Retry and
    // Ignore offer none of these, so Escape does nothing there. A box with no button but Help, or
    // with none at all, is given an OK so that it can be answered.
    struct Case {
        const char* name;
        TMsgDlgButtons buttons;
        int escape;  // mrNone: Escape leaves the box open
        int enter;
    } cases[] = {
        {"yes no cancel", mbYesNoCancel, mrCancel, mrYes},
        {"yes no", mbYes | mbNo, mrNo, mrYes},
        {"ok cancel", mbOKCancel, mrCancel, mrOk},
        {"ok", mbOK, mrOk, mrOk},
        {"abort retry ignore", mbAbortRetryIgnore, mrNone, mrRetry},
        {"help only gets an OK", mbHelp, mrOk, mrOk},
        {"no buttons gets an OK", 0, mrOk, mrOk},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Capturing c by reference works because MessageDlg blocks within this pass of the loop
        // until the act has run.
        OnNextBox([&c](QDialog& box) {
            QTest::keyClick(&box, Qt::Key_Escape);
            if (c.escape == mrNone) {
                EXPECT_TRUE(box.isVisible());
                box.close();  // the frame's close button acts as Escape
                EXPECT_TRUE(box.isVisible());
                // The box has withstood Escape and closing, so a button has to end it; that is why
                // mrIgnore is expected below.
                Button(box, "Ignore")->click();
            }
        });
        EXPECT_EQ(MessageDlg(QStringLiteral("Text"), mtWarning, c.buttons), c.escape == mrNone ? mrIgnore : c.escape);

        // Each row opens a second box, since the first was closed by its answer.
        OnNextBox([](QDialog& box) { QTest::keyClick(&box, Qt::Key_Return); });
        EXPECT_EQ(MessageDlg(QStringLiteral("Text"), mtWarning, c.buttons), c.enter);
    }
}

TEST(Dialogs, HelpButtonShowsTheTopicAndKeepsTheBoxOpen) {
    Help::ResetForTesting();
    OnNextBox([](QDialog& box) {
        // Help is the one button that does not answer the box; the 510 given to MessageDlg arrives
        // as the topic.
        Button(box, "Help")->click();
        EXPECT_TRUE(box.isVisible());
        EXPECT_EQ(Help::LastRequest().kind, Help::Request::Context);
        EXPECT_EQ(Help::LastRequest().context, 510);
        Button(box, "No")->click();
    });
    EXPECT_EQ(MessageDlg(QStringLiteral("Speichern?"), mtConfirmation, mbYes | mbNo | mbHelp, 510), mrNo);
    EXPECT_EQ(Help::RequestCount(), 1);
}

TEST(Help, RecordsRequestsAndCallsTheViewer) {
    Help::ResetForTesting();
    EXPECT_EQ(Help::LastRequest().kind, Help::Request::None);
    std::vector<Help::Request> seen;
    Help::SetViewer([&](const Help::Request& r) {
        // Stored before the throw, so the failing Quit request is among the three as well.
        seen.push_back(r);
        if (r.kind == Help::Request::Quit) throw Exception(QStringLiteral("Hilfe nicht gefunden"));
    });
    Help::ShowContext(300);
    Help::ShowContents();
    {
        // Catches the error box that the failing viewer causes; a real one would wait for a click.
        MessageRecorder boxes;
        Help::Quit();  // a failing viewer is reported, not passed to the caller
        EXPECT_EQ(boxes.Boxes.size(), 1u);
    }
    // The viewer writes to the local vector, so it is removed before that goes away. The last
    // request and the count survive this.
    Help::SetViewer({});
    EXPECT_EQ(Help::LastRequest().kind, Help::Request::Quit);
    EXPECT_EQ(Help::RequestCount(), 3);
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0].kind, Help::Request::Context);
    EXPECT_EQ(seen[0].context, 300);
    EXPECT_EQ(seen[1].kind, Help::Request::Contents);
}
