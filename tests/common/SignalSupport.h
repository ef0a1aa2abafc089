#pragma once
// Waits for a child to be ready for a signal: its handler is installed once
// the signal shows in the caught mask of /proc/PID/status.
#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <QThread>

#include <sys/types.h>

inline bool CatchesSignal(qint64 pid, int sig) {
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly)) return false;
    const QRegularExpressionMatch m =
        QRegularExpression(QStringLiteral("SigCgt:\\s*([0-9a-f]+)")).match(QString::fromLatin1(status.readAll()));
    return m.hasMatch() && (m.captured(1).toULongLong(nullptr, 16) >> (sig - 1) & 1u);
}

inline bool WaitUntilCatching(qint64 pid, int sig, int timeoutMs = 30000) {
    QElapsedTimer waited;
    waited.start();
    while (!CatchesSignal(pid, sig)) {
        if (waited.elapsed() > timeoutMs) return false;
        QThread::msleep(10);
    }
    return true;
}
