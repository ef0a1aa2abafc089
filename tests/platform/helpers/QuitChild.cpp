// A writer for the signal tests, started as a child and stopped from outside.
//   loop TARGET    writes from the event loop until the loop ends, then saves
//                  settings.ini beside it as a quit does
//   stuck TARGET   writes, then waits on standard input outside the loop and
//                  commits once it closes
//   fsize TARGET   writes 1 MiB under a file-size limit of 64 KiB
// "ready" on standard output: the temporary file exists.
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTimer>

#include <sys/resource.h>
#include <unistd.h>
#include <cstdio>
#include <cstring>

#include "platform/system/AtomicFile.h"
#include "platform/system/QuitSignals.h"

namespace {

void Say(const char* text) {
    std::printf("%s\n", text);
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) return 2;
    QCoreApplication app(argc, argv);
    QuitSignals::Install();
    const QString mode = QString::fromLocal8Bit(argv[1]);
    const QString target = QString::fromLocal8Bit(argv[2]);
    const QByteArray chunk(64 * 1024, 'x');

    if (mode == QLatin1String("fsize")) {
        const rlimit limit{64 * 1024, 64 * 1024};
        if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) return 2;
        QString error;
        const bool written = AtomicFile::WriteFile(target, QByteArray(1024 * 1024, 'x'), &error);
        std::printf("%s %s\n", written ? "written" : "failed", qPrintable(error));
        return written ? 1 : 0;
    }

    AtomicFile file(target);
    if (!file.Open()) return 2;
    file.Device().write(chunk);
    file.Device().flush();
    Say("ready");

    if (mode == QLatin1String("stuck")) {
        char byte;
        while (::read(STDIN_FILENO, &byte, 1) > 0) {}
        const bool committed = file.Commit();
        std::printf("%s %s\n", committed ? "committed" : "abandoned", qPrintable(file.ErrorString()));
        return committed ? 1 : 0;
    }
    if (mode != QLatin1String("loop")) return 2;
    QTimer writer;
    int left = 4096;  // 256 MiB at most, should the signal never come
    QObject::connect(&writer, &QTimer::timeout, [&] {
        if (left-- > 0) file.Device().write(chunk);
    });
    writer.start(1);
    const int result = app.exec();
    // What an ordinary quit saves after its loop, beside the target.
    if (!AtomicFile::WriteFile(QFileInfo(target).dir().filePath(QStringLiteral("settings.ini")), "saved")) return 3;
    Say("quit");
    return result;
}
