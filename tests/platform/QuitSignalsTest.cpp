// Quit signals and killed writers, seen from outside: a child process writes
// and is stopped by a real signal.
#include <gtest/gtest.h>

#include "TestSupport.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <csignal>

#include "platform/system/AtomicFile.h"

namespace {

// Runs lvx_quit_child from the test program's folder as a process of its own, so that a signal
// hits the child and not the test runner. FOutput gathers the standard output read so far.
class QuitChild {
public:
    QuitChild(const QString& mode, const QString& target) {
        FProcess.setProgram(QCoreApplication::applicationDirPath() + QStringLiteral("/lvx_quit_child"));
        FProcess.setArguments({mode, target});
        FProcess.start();
    }
    // A failed ASSERT leaves the test early, perhaps with the child still running; it is killed
    // and waited for here so that it does not outlive the test.
    ~QuitChild() {
        if (FProcess.state() != QProcess::NotRunning) {
            FProcess.kill();
            FProcess.waitForFinished(10000);
        }
    }
    // The line may arrive in pieces, so output is gathered until "ready" and its line end are
    // there. Each wait lasts up to 20 s; a child that ends without the line makes this return
    // false.
    bool WaitReady() {
        while (!FOutput.contains("ready\n")) {
            if (!FProcess.waitForReadyRead(20000)) return false;
            FOutput += FProcess.readAllStandardOutput();
        }
        return true;
    }
    void Signal(int sig) { ::kill(pid_t(FProcess.processId()), sig); }
    // Adds what came after the last read in WaitReady, so Output is complete only after this call.
    bool Finish() {
        const bool finished = FProcess.waitForFinished(20000);
        FOutput += FProcess.readAllStandardOutput();
        return finished;
    }
    QProcess& Process() { return FProcess; }
    const QByteArray& Output() const { return FOutput; }

private:
    QProcess FProcess;
    QByteArray FOutput;
};

}  // namespace

class QuitSignalsTest : public ::testing::Test {
protected:
    QTemporaryDir Dir;
    QString Target;
    void SetUp() override {
        Target = Dir.filePath("doc.lvx");
        WriteFileBytes(Target, "old");
    }
    // The target as it was, and nothing beside it.
    void ExpectTargetAlone() {
        EXPECT_EQ(FolderEntries(Dir.path()), QStringList{"doc.lvx"});
        EXPECT_EQ(ReadFileBytes(Target, "<missing>"), "old");
    }
};

TEST_F(QuitSignalsTest, EndTheLoopAsAQuitAndAbandonTheWrite) {
    for (const int sig : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(sig);
        QuitChild child("loop", Target);
        ASSERT_TRUE(child.WaitReady());
        child.Signal(sig);
        ASSERT_TRUE(child.Finish());
        EXPECT_EQ(child.Process().exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(child.Process().exitCode(), 0);
        EXPECT_TRUE(child.Output().contains("quit")) << child.Output().constData();
        // The write in progress is gone; the settings saved after the loop are there.
        EXPECT_EQ(FolderEntries(Dir.path()), (QStringList{"doc.lvx", "settings.ini"}));
        EXPECT_EQ(ReadFileBytes(Target, "<missing>"), "old");
        QFile::remove(Dir.filePath("settings.ini"));
    }
}

TEST_F(QuitSignalsTest, TemporaryGoesWhileTheWriterIsBusyOutsideTheLoop) {
    QuitChild child("stuck", Target);
    ASSERT_TRUE(child.WaitReady());
    // The target and the temporary of the write in progress.
    ASSERT_EQ(FolderEntries(Dir.path()).size(), 2);
    child.Signal(SIGTERM);
    // Gone before the writer gets anywhere: it still waits for its input.
    QElapsedTimer waited;
    waited.start();
    while (FolderEntries(Dir.path()).size() > 1 && waited.elapsed() < 20000) QThread::msleep(5);
    // In this mode the child blocks in a read on standard input. That it still runs shows the
    // temporary went while the writer was stuck, not because the process ended.
    EXPECT_EQ(child.Process().state(), QProcess::Running);
    ExpectTargetAlone();
    // End of input lets the child go on to its commit, which must now fail and print "abandoned".
    child.Process().closeWriteChannel();
    ASSERT_TRUE(child.Finish());
    EXPECT_EQ(child.Process().exitStatus(), QProcess::NormalExit);
    EXPECT_TRUE(child.Output().contains("abandoned")) << child.Output().constData();
    ExpectTargetAlone();
}

TEST_F(QuitSignalsTest, WriteOverTheFileSizeLimitFailsInsteadOfKilling) {
    QuitChild child("fsize", Target);
    // No WaitReady here: this mode does not print "ready" but writes and ends by itself. Exit code
    // 0 means the write was reported as failed, 1 that it went through.
    ASSERT_TRUE(child.Finish());
    EXPECT_EQ(child.Process().exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(child.Process().exitCode(), 0);
    EXPECT_TRUE(child.Output().startsWith("failed ")) << child.Output().constData();
    ExpectTargetAlone();
}

TEST_F(QuitSignalsTest, KilledWritersTemporaryGoesWithTheNextWrite) {
    QuitChild child("stuck", Target);
    ASSERT_TRUE(child.WaitReady());
    // Taken while the child runs, since QProcess answers 0 once it has ended.
    const qint64 pid = child.Process().processId();
    const QStringList during = FolderEntries(Dir.path());
    ASSERT_EQ(during.size(), 2);
    // The leading dot sorts before "doc.lvx".
    const QString temporary = during[0];
    EXPECT_TRUE(temporary.startsWith(QStringLiteral(".doc.lvx.%1.").arg(pid))) << qPrintable(temporary);
    child.Signal(SIGKILL);
    ASSERT_TRUE(child.Finish());
    EXPECT_EQ(child.Process().exitStatus(), QProcess::CrashExit);
    ASSERT_TRUE(QFile::exists(Dir.filePath(temporary)));  // a killed process cleans nothing

    // Another target's and a running writer's temporaries stay.
    const QStringList others = {QStringLiteral(".doc.lvx.%1.abc123").arg(QCoreApplication::applicationPid()),
                                QStringLiteral(".doc.lvx.bak.%1.abc123").arg(pid), QStringLiteral("doc.lvx.bak")};
    // Three neighbours to spare: a temporary of doc.lvx with the id of this live process, one with
    // the dead id but for doc.lvx.bak, and an ordinary file. With doc.lvx that makes four entries,
    // so the killed child's temporary must be gone.
    for (const QString& name : others) WriteFileBytes(Dir.filePath(name), "x");
    ASSERT_TRUE(AtomicFile::WriteFile(Target, "new"));
    QStringList expected = others + QStringList{"doc.lvx"};
    expected.sort();
    EXPECT_EQ(FolderEntries(Dir.path()), expected);
    EXPECT_EQ(ReadFileBytes(Target, "<missing>"), "new");
}
