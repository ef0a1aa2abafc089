/*
 * Runs the player from its start to its end and checks what it shows, asks and returns. Most tests
 * call RunPlayer inside the test process, where file dialogs are answered by a handler and message
 * boxes are recorded; the last two start LumivexPlayer as a process of its own, to see how it
 * exits. The fixture puts settings and two small documents into a temporary folder that serves as
 * the program folder. Since RunPlayer blocks, Run acts on the show window from timers.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <csignal>

#include "SignalSupport.h"
#include "TestSupport.h"
#include "core/Logo.h"
#include "core/Setup.h"
#include "core/Tools.h"
#include "platform/system/Application.h"
#include "platform/ui/OpenDialog.h"
#include "player/PlayerShow.h"

namespace {

class PlayerFixture : public ::testing::Test {
protected:
    void SetUp() override {
        InitPictureLoading();
        ResetSettings();
        Application::SetProgramDirForTesting(dir.path() + "/");
        WriteSettings(0, false);
        doc1 = MakeDocument("eins.lvx");
        doc2 = MakeDocument("zwei.lvx");
    }
    void TearDown() override {
        // The handlers refer to local variables of the test, so none may stay behind after it.
        TOpenDialog::SetAnswerForTesting({});
        Application::SetProgramDirForTesting(QString());
        ResetSettings();
    }
    // The settings are global variables. They hold the values only until they are saved and are
    // then reset, so what the player goes by has to come from the ini file in the program folder.
    void WriteSettings(int logoPause, bool chooseNew) {
        ResetSettings();
        LogoPause = logoPause;
        ChooseNewLumivexAfterExit = chooseNew;
        ASSERT_TRUE(SavePlayerSettings(dir.filePath("LumivexPlayer.ini")));
        ResetSettings();
    }
    // One picture for 200 ms, in a window. EXPECT and not ASSERT, as ASSERT cannot be used in a
    // function that returns a value.
    QString MakeDocument(const QString& name) {
        TLumivex show;
        TPicInfoObject pic;
        pic.FileName = TestDataPath("png/hopper.png");
        show.Add(pic);
        show.Pause = 200;
        show.StartFullScreen = false;
        const QString path = dir.filePath(name);
        EXPECT_TRUE(show.SaveToFile(path));
        return path;
    }
    // Runs the player; during its loop, step runs once the window is up. A
    // player that does not end within seconds is ended and reported.
    int Run(const QStringList& args, std::function<void()> step) {
        windowSeen = timedOut = false;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            const TShowForm* show = ShowForm.data();
            if (windowSeen || !show || !show->isVisible()) return;
            // Set before step runs: step may enter a loop of its own, in which this timer goes on
            // firing and would call step again.
            windowSeen = true;
            if (step) step();
        });
        poll.start(100);
        QTimer guard;
        guard.setSingleShot(true);
        QObject::connect(&guard, &QTimer::timeout, [&] {
            timedOut = true;
            QCoreApplication::exit(1);  // every loop, modal ones too
        });
        // Covers the whole run, step included. Tests check timedOut, because a run ended this way
        // would otherwise look like one that ended by itself.
        guard.start(10000);
        return RunPlayer(args);
    }
    bool windowSeen = false;
    bool timedOut = false;
    QTemporaryDir dir;
    QString doc1, doc2;
};

// The player run as a program of its own: offscreen, unattended, with
// settings of its own.
QProcessEnvironment UnattendedPlayerEnvironment(const QTemporaryDir& dir) {
    // Starts from the test's own environment, so the child still finds its libraries and tools;
    // only the three variables below differ.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("LUMIVEX_UNATTENDED", "1");
    env.insert("XDG_CONFIG_HOME", dir.filePath("config"));
    return env;
}

}  // namespace

TEST_F(PlayerFixture, NoArgumentAndCancelledDialogEndsWithoutWindow) {
    int asked = 0;
    TOpenDialog::SetAnswerForTesting([&](TOpenDialog& d) {
        ++asked;
        EXPECT_EQ(d.Title, "Lumivex öffnen");
        EXPECT_EQ(d.DefaultExt, "lvx");
        // Stands for a cancelled dialog; the player must then end with 0 and without a message.
        return false;
    });
    MessageRecorder boxes;
    EXPECT_EQ(RunPlayer({}), 0);
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(boxes.Boxes.empty());
    EXPECT_TRUE(PlayFileName.isEmpty());
}

TEST_F(PlayerFixture, MissingFileIsNamedAndEnds) {
    MessageRecorder boxes;
    // -s is taken as a file name and not as a switch. The player ends after the message and does
    // not move on to doc1, although that exists.
    EXPECT_EQ(RunPlayer({"-s", doc1}), 0);
    ASSERT_EQ(boxes.Boxes.size(), 1u);
    EXPECT_EQ(boxes.Boxes[0].text, "Die Datei -s wurde nicht gefunden!");
    EXPECT_EQ(boxes.Boxes[0].type, mtError);
    EXPECT_EQ(boxes.Boxes[0].buttons, TMsgDlgButtons(mbCancel));
}

TEST_F(PlayerFixture, RelativePathIsMadeAbsoluteAndShown) {
    // The current folder belongs to the whole process; it is put back before the checks, so that a
    // failure does not carry it into other tests.
    const QString old = QDir::currentPath();
    QDir::setCurrent(dir.path());
    QString presented;
    Run({"eins.lvx"}, [&] {
        TShowForm* show = ShowForm.data();
        ASSERT_NE(show, nullptr);
        // Copied while the window is up, since the document may be gone once Run returns.
        if (const TLumivex* document = show->FShow) presented = document->FileName;
        show->Close();
    });
    QDir::setCurrent(old);
    EXPECT_FALSE(timedOut);
    EXPECT_EQ(presented, QFileInfo(doc1).absoluteFilePath());
}

TEST_F(PlayerFixture, LogoFollowsLogoPause) {
    for (int pause : {0, 400}) {
        WriteSettings(pause, false);
        bool logoSeen = false;
        QTimer poll;
        // The logo may be gone before step runs, so a faster timer of its own looks for it and
        // remembers a sighting. A pause of 400 ms leaves room for about 20 looks, while 0 must
        // show no logo at all.
        QObject::connect(&poll, &QTimer::timeout, [&] { logoSeen = logoSeen || LogoForm != nullptr; });
        poll.start(20);
        Run({doc1}, [&] {
            if (TShowForm* show = ShowForm.data()) show->Close();
        });
        EXPECT_TRUE(windowSeen) << pause;
        EXPECT_FALSE(timedOut) << pause;
        EXPECT_EQ(logoSeen, pause != 0) << pause;
    }
}

TEST_F(PlayerFixture, EscapeOffersNextDocumentInSameWindow) {
    WriteSettings(0, true);
    int offered = 0;
    TOpenDialog::SetAnswerForTesting([&](TOpenDialog& d) {
        ++offered;
        if (offered == 1) {
            d.FileName = doc2;
            return true;
        }
        return false;  // the second time: cancel ends the program
    });
    TShowForm* first = nullptr;
    QString second;
    // The first Escape ends doc1 and brings the dialog, which answers doc2. By the time keyClick
    // returns, the same window has to show doc2. The second Escape brings the dialog again, and
    // its refusal ends the program; hence two offers.
    Run({doc1}, [&] {
        first = ShowForm.data();
        QTest::keyClick(first, Qt::Key_Escape);
        if (TShowForm* show = ShowForm.data()) {
            EXPECT_EQ(show, first);
            if (const TLumivex* document = show->FShow) second = document->FileName;
            QTest::keyClick(show, Qt::Key_Escape);
        }
    });
    EXPECT_TRUE(windowSeen);
    EXPECT_FALSE(timedOut);
    EXPECT_EQ(offered, 2);
    EXPECT_EQ(second, doc2);
}

TEST_F(PlayerFixture, EscapeWithoutChoosingEndsTheProgram) {
    int offered = 0;
    // Only counts: should the dialog come up after all, it is cancelled and the check below fails
    // instead of the run hanging.
    TOpenDialog::SetAnswerForTesting([&](TOpenDialog&) {
        ++offered;
        return false;
    });
    Run({doc1}, [&] { QTest::keyClick(ShowForm.data(), Qt::Key_Escape); });
    EXPECT_TRUE(windowSeen);  // Escape reached a window that was up
    EXPECT_FALSE(timedOut);
    EXPECT_EQ(offered, 0);  // ChooseNewLumivexAfterExit is off
}

TEST(PlayerProcess, DamagedDocumentEndsWithoutHanging) {
    QTemporaryDir dir;
    const QString bad = dir.filePath("kaputt.lvx");
    QFile f(bad);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("this is not a slide show at all");
    // Closed so that the bytes are on disk before the player reads them.
    f.close();
    const QString player = QCoreApplication::applicationDirPath() + "/LumivexPlayer";
    if (!QFile::exists(player)) GTEST_SKIP() << "player not built";
    QProcess p;
    p.setProcessEnvironment(UnattendedPlayerEnvironment(dir));
    p.start(player, {bad});
    ASSERT_TRUE(p.waitForFinished(30000)) << "the player hangs";
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
    // Nobody is there to answer a message box, so the complaint has to reach standard error and
    // name the file.
    EXPECT_TRUE(QString::fromUtf8(p.readAllStandardError()).contains("kaputt.lvx"));
}

TEST(PlayerProcess, QuitSignalEndsItAsAnOrdinaryQuit) {
    const QString player = QCoreApplication::applicationDirPath() + "/LumivexPlayer";
    if (!QFile::exists(player)) GTEST_SKIP() << "player not built";
    QTemporaryDir dir;
    TLumivex show;
    TPicInfoObject pic;
    pic.FileName = TestDataPath("png/hopper.png");
    show.Add(pic);
    show.Pause = 600000;  // the show is still on when the signal comes
    show.StartFullScreen = false;
    const QString doc = dir.filePath("lang.lvx");
    ASSERT_TRUE(show.SaveToFile(doc));
    QProcess p;
    p.setProcessEnvironment(UnattendedPlayerEnvironment(dir));
    p.start(player, {doc});
    ASSERT_TRUE(p.waitForStarted(30000));
    // Before its handler is in place, SIGTERM would kill the process outright and the exit would
    // count as a crash; so the signal is sent only once the player catches it.
    ASSERT_TRUE(WaitUntilCatching(p.processId(), SIGTERM)) << "the signal is not handled";
    ::kill(pid_t(p.processId()), SIGTERM);
    ASSERT_TRUE(p.waitForFinished(30000)) << "the player hangs";
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(p.exitCode(), 0);
}
