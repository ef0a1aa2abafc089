// The programs end when their main window closes: the real programs in
// processes of their own on a private X server, answered by keys as a user
// would (not by the unattended answers).
#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <functional>

#include "TestSupport.h"
#include "XvfbSupport.h"
#include "core/Setup.h"

namespace {

class ProgramsOnX11 : public ::testing::Test {
protected:
    void SetUp() override {
        if (!TXvfb::Installed()) GTEST_SKIP() << "Xvfb is not installed";
        ASSERT_FALSE(QStandardPaths::findExecutable("xdotool").isEmpty()) << "xdotool is missing: tools/install-deps";
        ASSERT_TRUE(Server.Start("1280x1024x24")) << "Xvfb did not start";
        Env = Server.Environment();
        Env.remove("LUMIVEX_UNATTENDED");
        Env.insert("XDG_CONFIG_HOME", Dir.filePath("config"));
        Env.insert("XDG_DATA_HOME", Dir.filePath("data"));
        Env.insert("XDG_RUNTIME_DIR", Dir.path());
        // No tip of the day in the way; the question at the end is on.
        const QString store = Dir.filePath("config/Tamo-Software/Lumivex");
        QDir().mkpath(store);
        WriteFileBytes(store + "/2.0 (Shareware).reg",
                       "[HKEY_CURRENT_USER\\Software\\Tamo-Software\\Lumivex\\2.0 (Shareware)]\r\n"
                       "\"ShowTips\"=dword:00000000\r\n\"ConfirmExit\"=dword:00000001\r\n");
    }
    void TearDown() override {
        if (Program.state() != QProcess::NotRunning) {
            Program.kill();
            Program.waitForFinished(5000);
        }
    }
    void Start(const QString& name, const QStringList& arguments) {
        Program.setProcessEnvironment(Env);
        Program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        Program.start(QCoreApplication::applicationDirPath() + "/" + name, arguments);
        ASSERT_TRUE(Program.waitForStarted(10000));
    }
    QString Xdo(const QStringList& arguments) {
        QProcess x;
        x.setProcessEnvironment(Env);
        x.start("xdotool", arguments);
        EXPECT_TRUE(x.waitForFinished(10000)) << "xdotool hangs";
        return QString::fromUtf8(x.readAllStandardOutput()).trimmed();
    }
    // The window that has the keyboard focus once its title matches. Without
    // a window manager a window has it when the program gives it (the logo
    // keeps it at first).
    QString Focused(const QString& title) {
        const QRegularExpression pattern(title);
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < 20000 && Program.state() == QProcess::Running) {
            const QString window = Xdo({"getwindowfocus"});
            if (pattern.match(Xdo({"getwindowname", window})).hasMatch()) return window;
            QThread::msleep(50);
        }
        return {};
    }
    void Key(const QString& key) { Xdo({"key", key}); }
    bool Ends() {
        if (Program.state() != QProcess::NotRunning) Program.waitForFinished(20000);
        return Program.state() == QProcess::NotRunning && Program.exitStatus() == QProcess::NormalExit;
    }
    QString Document() {
        QImage image(40, 30, QImage::Format_RGB32);
        image.fill(Qt::darkGreen);
        EXPECT_TRUE(image.save(Dir.filePath("gruen.png"), "PNG"));
        TLumivex show;
        TPicInfoObject record;
        record.FileName = Dir.filePath("gruen.png");
        show.Add(record);
        show.StartFullScreen = false;
        show.Pause = 60000;
        const QString path = Dir.filePath("zeigen.lvx");
        EXPECT_TRUE(show.SaveToFile(path));
        return path;
    }

    QTemporaryDir Dir;
    TXvfb Server;
    QProcess Program;
    QProcessEnvironment Env;
};

}  // namespace

TEST_F(ProgramsOnX11, TheEditorEndsWhenTheQuitQuestionIsAnsweredYesAndNotOnNo) {
    Start("Lumivex", {});
    const QString main = Focused("^Lumivex \\[");
    ASSERT_FALSE(main.isEmpty()) << "no main window";
    Key("F1");  // the help window must not keep the program either
    ASSERT_FALSE(Focused("^Lumivex-Hilfe$").isEmpty());

    Xdo({"windowfocus", "--sync", main});
    Key("alt+F4");
    ASSERT_FALSE(Focused("^Bestätigen$").isEmpty()) << "no question";
    Key("Escape");  // "Nein"
    Xdo({"windowfocus", "--sync", main});
    EXPECT_EQ(Focused("^Lumivex \\["), main);
    EXPECT_EQ(Program.state(), QProcess::Running);
    EXPECT_EQ(Xdo({"search", "--onlyvisible", "--name", "^Bestätigen$"}), "");

    Key("alt+F4");
    ASSERT_FALSE(Focused("^Bestätigen$").isEmpty()) << "no question";
    Key("Return");  // "Ja", the default button
    EXPECT_TRUE(Ends()) << "the editor runs on after Ja";
    EXPECT_EQ(Program.exitCode(), 0);
}

TEST_F(ProgramsOnX11, AShowAndThePlayerEndWithTheirWindow) {
    const QString document = Document();
    for (const char* program : {"Lumivex", "LumivexPlayer"}) {
        SCOPED_TRACE(program);
        Start(program, std::string(program) == "Lumivex" ? QStringList{"-s" + document} : QStringList{document});
        ASSERT_FALSE(Focused("^Tamo-Software Lumivex$").isEmpty()) << "no show window";
        Key("Escape");
        // A player set to offer another document asks for it: cancelled, it ends.
        if (Program.state() != QProcess::NotRunning && !Program.waitForFinished(1000)) {
            if (!Focused("^Lumivex öffnen$").isEmpty()) Key("Escape");
        }
        EXPECT_TRUE(Ends()) << "runs on after its window closed";
        EXPECT_EQ(Program.exitCode(), 0);
    }
}
