#pragma once
// A private X server for the tests that need a real one (drags between
// programs, the window manager probe, keys sent to a program). Xvfb picks a
// free display itself and tells its number, so tests running side by side
// never share a server.
#include <QByteArray>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QString>

class TXvfb {
public:
    ~TXvfb() {
        FServer.terminate();
        FServer.waitForFinished(5000);
    }
    static bool Installed() { return !QStandardPaths::findExecutable(QStringLiteral("Xvfb")).isEmpty(); }
    // False when the server did not come up within ten seconds.
    bool Start(const QString& screen = QStringLiteral("1024x768x24")) {
        FServer.start(QStandardPaths::findExecutable(QStringLiteral("Xvfb")),
                      {"-displayfd", "1", "-screen", "0", screen, "-nolisten", "tcp"});
        if (!FServer.waitForStarted(5000)) return false;
        QByteArray number;
        QElapsedTimer clock;
        clock.start();
        while (!number.contains('\n') && clock.elapsed() < 10000) {
            FServer.waitForReadyRead(200);
            number += FServer.readAllStandardOutput();
        }
        if (!number.contains('\n')) return false;
        FDisplay = QStringLiteral(":") + QString::fromLatin1(number.trimmed());
        return true;
    }
    // The system's environment with Qt and X pointed at this server.
    QProcessEnvironment Environment() const {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        env.insert(QStringLiteral("DISPLAY"), FDisplay);
        return env;
    }

private:
    QProcess FServer;
    QString FDisplay;
};

struct TChildTests {
    bool Finished = false;
    int ExitCode = -1;
    QString Output;
};

// Runs this test program's tests that match filter in a child on the server.
inline TChildTests RunTestsOnServer(const TXvfb& server, const QString& filter, int timeoutMs) {
    QProcess child;
    child.setProcessEnvironment(server.Environment());
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=") + filter});
    TChildTests result;
    result.Finished = child.waitForFinished(timeoutMs);
    if (!result.Finished) {
        child.kill();
        child.waitForFinished(5000);
    }
    result.ExitCode = child.exitCode();
    result.Output = QString::fromLocal8Bit(child.readAll());
    return result;
}
