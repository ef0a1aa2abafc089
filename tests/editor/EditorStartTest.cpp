/*
 * Checks the start of the editor in two ways: by calling RunEditor inside the test process, and by
 * starting the built program as a child. In the first way a fixture sets process-wide arguments
 * and settings, and a polling timer acts on the form once RunEditor's event loop has brought it
 * up. Closing that form lets RunEditor return, and the forms are gone by then, so the tests copy
 * what they need inside the timer's callback and compare it afterwards. In the second way only the
 * exit code, the error output and the files left behind can be judged.
 */
#include "editor/EditorStart.h"

#include "common/SignalSupport.h"
#include "common/TestSupport.h"
#include "core/Logo.h"
#include "core/Setup.h"
#include "core/Show.h"
#include "core/Speed.h"
#include "core/Tools.h"
#include "editor/Config.h"
#include "editor/FileTypes.h"
#include "editor/Parameters.h"
#include "editor/Preview.h"
#include "platform/system/Application.h"
#include "platform/system/Registry.h"
#include "platform/ui/MainForm.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QProcess>
#include <QScreen>
#include <QTemporaryDir>
#include <QTimer>

#include <csignal>

namespace {

// Arguments, program folder and settings are global to the process, so they are reset on both
// sides of a test and nothing leaks into the next one.
class EditorStartFixture : public ::testing::Test {
protected:
    void SetUp() override {
        InitPictureLoading();
        ResetSettings();
        Application::SetProgramDirForTesting(Dir.filePath("prog"));
    }
    void TearDown() override {
        SetPlatformArgumentsForTesting({});
        Application::SetProgramDirForTesting({});
        ResetSettings();
    }
    // Writes a one-picture show into the temporary folder and returns its full path. The picture
    // is named by its full path too, and the show starts in a window, not full screen.
    QString Document(const QString& name) {
        QImage image(16, 12, QImage::Format_RGB32);
        image.fill(Qt::darkGreen);
        const QString picture = Dir.filePath("gruen.png");
        EXPECT_TRUE(image.save(picture, "PNG"));
        TLumivex show;
        TPicInfoObject record;
        record.FileName = picture;
        show.Add(record);
        show.StartFullScreen = false;
        show.Pause = 200;
        const QString path = Dir.filePath(name);
        EXPECT_TRUE(show.SaveToFile(path));
        return path;
    }
    // Runs the editor with the arguments; step runs once the show is up.
    int Run(const QStringList& arguments, const std::function<void()>& step = {}) {
        // The first entry stands for the program's own path, as in argv, so the switches under
        // test start at the second.
        SetPlatformArgumentsForTesting(QStringList{"/usr/lib/lumivex/Lumivex"} + arguments);
        QTimer poll;
        bool done = false;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            const TShowForm* const show = ShowForm.data();
            // Set before step runs, done keeps later ticks from calling step again, even if step
            // itself processes events or the form stays visible for a while after Close.
            if (done || !show || !show->isVisible()) return;
            done = true;
            if (step) step();
        });
        poll.start(50);
        // Blocks until the editor ends. The timer fires only while events are processed, so step
        // runs inside this call, and its captured locals are still alive.
        return RunEditor();
    }
    QTemporaryDir Dir;
};

}  // namespace

TEST_F(EditorStartFixture, ShowSwitchPresentsTheDocumentWithTheBuiltInSettings) {
    // Settings in the store that the show must not see.
    {
        TRegistry reg;
        ASSERT_TRUE(reg.OpenKey(SettingsKey, true));
        // Both values differ from the ones expected at the end (false and 5000), so a show that
        // read the store would be noticed.
        reg.WriteBool("HideMouseCursor", true);
        reg.WriteInteger("LogoPause", 0);
        ASSERT_TRUE(reg.CloseKey());
    }
    const QString document = Document("Urlaub.lvx");
    bool logoShown = false, speedReady = false, mainForm = false;
    QString presented;
    // The file given to -b does not exist, yet the run must end with 0 and present the document:
    // -s wins although -b comes first. The name follows its switch without a space.
    const int code = Run({"-b/gibt/es/nicht.lvx", "-s" + document}, [&] {
        TShowForm* const show = ShowForm.data();
        if (!show) return;
        logoShown = LogoForm && LogoForm->isVisible();
        speedReady = SpeedChgForm != nullptr;
        mainForm = Application::MainForm() == show;
        if (const TLumivex* shown = show->FShow) presented = shown->FileName;
        show->Close();
    });
    EXPECT_EQ(code, 0);
    EXPECT_EQ(presented, document);
    EXPECT_TRUE(mainForm);
    EXPECT_TRUE(speedReady);
    EXPECT_FALSE(logoShown);
    EXPECT_FALSE(HideMouseCursor);
    EXPECT_EQ(LogoPause, 5000);
    // The forms must be freed by the time RunEditor returns, not merely hidden.
    EXPECT_TRUE(ShowForm.isNull());
    EXPECT_EQ(SpeedChgForm, nullptr);
}

TEST_F(EditorStartFixture, MissingOrDamagedShowsEndWithExitCodeOne) {
    MessageRecorder boxes;
    // A bare -s yields an empty file name, which the message shows as a pair of quotes with
    // nothing between them.
    EXPECT_EQ(Run({"-s"}), 1);
    // An assertion that stops the test, because the next lines index the first box.
    ASSERT_EQ(boxes.Boxes.size(), 1u);
    EXPECT_EQ(boxes.Boxes[0].text,
              "Die Datei \"\" wurde nicht gefunden!\r\rDie Lumivex kann deshalb nicht gezeigt werden.");
    EXPECT_EQ(boxes.Boxes[0].type, mtError);
    EXPECT_EQ(boxes.Boxes[0].buttons, TMsgDlgButtons(mbCancel));

    const QString damaged = WriteFile(Dir, "kaputt.lvx", "keine Lumivex");
    EXPECT_EQ(Run({"-s" + damaged}), 1);  // without waiting for a window
    // The recorder keeps counting across both runs: one box from the bare -s, one from the damaged
    // file.
    EXPECT_EQ(boxes.Boxes.size(), 2u);    // the document's own message
    EXPECT_TRUE(ShowForm.isNull());
}

TEST_F(EditorStartFixture, WithoutSwitchesTheMainWindowOpensTheFirstPlainName) {
    {
        TRegistry reg;
        ASSERT_TRUE(reg.OpenKey(SettingsKey, true));
        reg.WriteInteger("LogoPause", 1);
        reg.WriteBool("ConfirmExit", false);
        reg.WriteInteger("ShowTips", 0);
        ASSERT_TRUE(reg.CloseKey());
    }
    // Takes the place of the runner for desktop tools, so a registration during the start launches
    // nothing. It is global and is cleared at the end of the test.
    FileTypes::SetRunnerForTesting([](const QString&, const QStringList&) {});
    const QString document = Document("a.lvx");
    struct Case {
        QStringList arguments;
        QString opened;
    };
    // The unknown switch -x swallows the name attached to it, so no document is opened and the
    // default name stays. Of two plain names the first is opened; b.lvx is never created.
    const Case cases[] = {
        {{"-x" + document}, "Unbenannt.lvx"},
        {{document, Dir.filePath("b.lvx")}, document},
    };
    for (const Case& c : cases) {
        SetPlatformArgumentsForTesting(QStringList{"/usr/lib/lumivex/Lumivex"} + c.arguments);
        QString opened;
        bool mainForm = false, preview = false;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            if (!QxForm || !QxForm->FirstActivationDone()) return;
            // Stopped before Close, so no further tick can reach a form that is being closed.
            poll.stop();
            mainForm = Application::MainForm() == QxForm;
            preview = PreviewForm != nullptr;
            opened = QxForm->FShowFileName;
            QxForm->Close();
        });
        poll.start(20);
        EXPECT_EQ(RunEditor(), 0);
        EXPECT_TRUE(mainForm);
        EXPECT_TRUE(preview);
        EXPECT_EQ(opened, c.opened);
        EXPECT_EQ(QxForm, nullptr);  // freed once the loop ended
        EXPECT_EQ(PreviewForm, nullptr);
    }
    FileTypes::SetRunnerForTesting({});
}

// --- The program itself -------------------------------------------------------

namespace {

class EditorProcess : public ::testing::Test {
protected:
    void SetUp() override {
        Program = QCoreApplication::applicationDirPath() + "/Lumivex";
        // A skip in SetUp also keeps the test body from running, so a build without the program
        // reports skipped tests, not failures.
        if (!QFile::exists(Program)) GTEST_SKIP() << "Lumivex not built";
        Env = QProcessEnvironment::systemEnvironment();
        Env.insert("QT_QPA_PLATFORM", "offscreen");
        Env.insert("LUMIVEX_UNATTENDED", "1");
        // The child's settings and data go to the temporary folder, which keeps the user's own
        // untouched and lets tests look at the files written.
        Env.insert("XDG_CONFIG_HOME", Dir.filePath("config"));
        Env.insert("XDG_DATA_HOME", Dir.filePath("data"));
        Env.insert("XDG_RUNTIME_DIR", Dir.path());
    }
    // Runs the program with its own time-out.
    int Run(const QStringList& arguments) {
        QProcess p;
        p.setProcessEnvironment(Env);
        p.start(Program, arguments);
        EXPECT_TRUE(p.waitForFinished(30000)) << "Lumivex hangs";
        Err = QString::fromUtf8(p.readAllStandardError());
        // A crash gives -1, which cannot be mistaken for the program's own codes 0 and 1.
        return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    }
    QTemporaryDir Dir;
    QString Program, Err;
    QProcessEnvironment Env;
};

}  // namespace

TEST_F(EditorProcess, QuitSignalsEndItAsAnOrdinaryQuit) {
    for (const int sig : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(sig);
        QProcess p;
        p.setProcessEnvironment(Env);
        p.start(Program, {});
        ASSERT_TRUE(p.waitForStarted(30000));
        // Until the handler is installed a signal has its default action and kills the process, so
        // sending it right after the start would be a race.
        ASSERT_TRUE(WaitUntilCatching(p.processId(), sig)) << "the signal is not handled";
        ::kill(pid_t(p.processId()), sig);
        ASSERT_TRUE(p.waitForFinished(30000)) << "Lumivex hangs";
        // QProcess reports a process killed by a signal as CrashExit; NormalExit shows that the
        // program caught it and left by itself.
        EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(p.exitCode(), 0);
    }
}

TEST_F(EditorProcess, AMissingShowIsNamedAndEndsWithOne) {
    EXPECT_EQ(Run({"-s" + Dir.filePath("fehlt.lvx")}), 1);
    EXPECT_TRUE(Err.contains("Die Datei \"" + Dir.filePath("fehlt.lvx") + "\" wurde nicht gefunden!"))
        << Err.toStdString();
    // A session manager's restart option is Qt's, never the switch -s.
    EXPECT_EQ(Run({"-session", "1234abcd", "-b" + Dir.filePath("fehlt.lvx")}), 1);
    // Read as -s, the option would name a show called "ession" and bring the other message. The
    // wallpaper message proves that -b was the switch obeyed.
    EXPECT_TRUE(Err.contains("Das Hintergrundbild kann deshalb nicht gewechselt werden.")) << Err.toStdString();
}

TEST_F(EditorProcess, WallpaperSwitchWritesABitmapOfTheScreensSize) {
    // A gsettings that keeps its value, as the desktop would.
    const QString bin = Dir.filePath("bin");
    QDir().mkpath(bin);
    // In "gsettings set schema key value" the value is the fourth argument; the script stores it
    // in the file v, and get prints it back.
    WriteFileBytes(bin + "/gsettings", ("#!/bin/sh\ncase \"$1\" in\nset) printf '%s' \"$4\" > '" + Dir.filePath("v") +
                                        "' ;;\nget) cat '" + Dir.filePath("v") + "'; echo ;;\nesac\n")
                                           .toUtf8());
    ASSERT_TRUE(QFile::setPermissions(bin + "/gsettings", QFile::ReadOwner | QFile::ExeOwner));
    // The script's folder comes first, so it hides a real gsettings; the system folders remain for
    // cat.
    Env.insert("PATH", bin + ":/usr/bin:/bin");
    Env.insert("XDG_CURRENT_DESKTOP", "GNOME");

    QImage image(40, 30, QImage::Format_RGB32);
    image.fill(Qt::yellow);
    ASSERT_TRUE(image.save(Dir.filePath("gelb.png"), "PNG"));
    TLumivex show;
    TPicInfoObject record;
    record.FileName = "gelb.png";  // beside the document
    show.Add(record);
    ASSERT_TRUE(show.SaveToFile(Dir.filePath("Anna's Show.lvx")));

    EXPECT_EQ(Run({"-b" + Dir.filePath("Anna's Show.lvx")}), 0) << Err.toStdString();
    const QImage written(Dir.filePath("data/Lumivex/Lumivex - Hintergrundbild.bmp"));
    // The child runs on the same offscreen platform as this test.
    const QScreen* screen = QGuiApplication::primaryScreen();
    ASSERT_TRUE(screen);
    // The geometry is in device-independent pixels: 800x600 at a ratio of 2 needs a bitmap of
    // 1600x1200.
    EXPECT_EQ(written.size(), screen->geometry().size() * screen->devicePixelRatio());
    // The wallpaper is set as a URI, so the blanks in its file name arrive as %20.
    EXPECT_TRUE(ReadFileBytes(Dir.filePath("v")).contains("Lumivex%20-%20Hintergrundbild.bmp"));

    EXPECT_EQ(Run({"-b" + Dir.filePath("fehlt.lvx")}), 1);
}
