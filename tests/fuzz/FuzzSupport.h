#pragma once
// Shared by the fuzz targets. The readers open files by name, so each input
// is handed to them as a file: a memory file reached through /proc, and a
// scratch folder in memory for what the writers produce.
#include <QByteArray>
#include <QDir>
#include <QString>

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "platform/graphics/Graphics.h"

namespace Fuzz {

// Small enough to keep every input fast, large enough for real pictures.
constexpr std::int64_t MemoryCap = 8LL * 1024 * 1024;

inline void Setup() { GraphicsLimits::SetMemoryCap(MemoryCap); }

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
inline void Check(bool condition) {
    if (!condition) std::abort();
}

// The index (indexed formats) or B, G, R packed (24 bits) of pixel x of a row.
inline std::uint32_t PixelValue(const std::uint8_t* row, TPixelFormat format, int x) {
    switch (format) {
    case pf1bit: return (row[x / 8] >> (7 - x % 8)) & 1;
    case pf4bit: return x % 2 ? row[x / 2] & 0x0F : row[x / 2] >> 4;
    case pf8bit: return row[x];
    case pf24bit: return std::uint32_t(row[3 * x] | (row[3 * x + 1] << 8) | (row[3 * x + 2] << 16));
    default: std::abort();
    }
}

// What a written and read-back picture must still show: the same pixel
// values, and the palette colours as far as 6-bit tables carry them.
inline bool SamePicture(const TBitmap& a, const TBitmap& b) {
    if (a.Width() != b.Width() || a.Height() != b.Height()) return false;
    const TPixelFormat fa = a.PixelFormat(), fb = b.PixelFormat();
    for (int y = 0; y < a.Height(); ++y) {
        const std::uint8_t* ra = a.ScanLine(y);
        const std::uint8_t* rb = b.ScanLine(y);
        for (int x = 0; x < a.Width(); ++x)
            if (PixelValue(ra, fa, x) != PixelValue(rb, fb, x)) return false;
    }
    if (fa == pf24bit) return true;
    const qsizetype n = std::min<qsizetype>(a.Palette().size(), 256);
    if (b.Palette().size() < n) return false;
    for (qsizetype i = 0; i < n; ++i)
        if ((b.Palette()[i] & 0xFCFCFC) != (a.Palette()[i] & 0xFCFCFC)) return false;
    return true;
}

}  // namespace Fuzz
