#pragma once
// Shared by every fuzz target. The readers open files by name, so each input
// is handed to them as a file: a memory file reached through /proc, and a
// scratch folder in memory for what the writers produce.
#include <QByteArray>
#include <QDir>
#include <QString>

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace Fuzz {

// The current input as a file.
class Input {
public:
    Input() : FFile(::memfd_create("fuzz-input", MFD_CLOEXEC)) {
        if (FFile < 0) std::abort();
        FPath = QStringLiteral("/proc/self/fd/%1").arg(FFile);
    }
    ~Input() { ::close(FFile); }
    const QString& Set(const std::uint8_t* data, std::size_t size) {
        if (::ftruncate(FFile, 0) != 0) std::abort();
        std::size_t done = 0;
        while (done < size) {
            const ssize_t n = ::pwrite(FFile, data + done, size - done, off_t(done));
            if (n <= 0) std::abort();
            done += std::size_t(n);
        }
        return FPath;
    }

private:
    int FFile;
    QString FPath;
};

// A folder for written files, removed when the fuzzer ends.
inline QString ScratchPath(const QString& name) {
    static const QString dir = [] {
        QByteArray templ = QDir("/dev/shm").exists() ? QByteArray("/dev/shm/lumivex-fuzz-XXXXXX")
                                                     : QByteArray("/tmp/lumivex-fuzz-XXXXXX");
        if (!::mkdtemp(templ.data())) std::abort();
        static QByteArray keep = templ;
        std::atexit([] { QDir(QString::fromLocal8Bit(keep)).removeRecursively(); });
        return QString::fromLocal8Bit(templ);
    }();
    return dir + QLatin1Char('/') + name;
}

// Stops the run as a finding when an invariant of our own code fails.
inline void Check(bool condition, const char* what = nullptr) {
    if (condition) return;
    if (what) std::fprintf(stderr, "finding: %s\n", what);
    std::abort();
}

}  // namespace Fuzz
