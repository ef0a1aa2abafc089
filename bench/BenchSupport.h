#pragma once
// What several benchmarks share: a photo-like picture, the peak memory of a
// piece of work, running a peer program, and a counter per item.
#include <benchmark/benchmark.h>

#include <QByteArray>
#include <QFile>
#include <QImage>
#include <QString>

#include <fcntl.h>
#include <malloc.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/graphics/Graphics.h"
#include "platform/graphics/JPEG.h"

extern char** environ;

namespace Bench {

// Gradients and a checker board: compresses like a photo of moderate detail.
inline QImage PhotoLike(int w, int h) {
    QImage img(w, h, QImage::Format_RGB888);
    for (int y = 0; y < h; ++y) {
        std::uint8_t* p = img.scanLine(y);
        for (int x = 0; x < w; ++x) {
            p[3 * x] = std::uint8_t((x * 7 + y * 3) & 0xFF);
            p[3 * x + 1] = std::uint8_t(y * 255 / h);
            p[3 * x + 2] = std::uint8_t(((x / 40 + y / 40) & 1) ? 210 : 40);
        }
    }
    return img;
}

// A bitmap as a JPEG file of the given quality; answers the path.
inline QString WriteJpeg(const QString& path, const TBitmap& bmp, int quality = 90) {
    TJPEGImage jpeg;
    jpeg.SetCompressionQuality(quality);
    jpeg.Assign(bmp);
    jpeg.SaveToFile(path);
    return path;
}

// The photo-like picture as a JPEG file of the given quality.
inline void WritePhotoJpeg(const QString& path, int w, int h, int quality = 90) {
    TBitmap bmp;
    bmp.FromQImage(PhotoLike(w, h), pf24bit);
    WriteJpeg(path, bmp, quality);
}

// A field of /proc/self/status in MiB.
inline double StatusMiB(const char* name) {
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly)) return 0.0;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith(name))
            return line.mid(qsizetype(std::strlen(name))).trimmed().split(' ').first().toDouble() / 1024.0;
    return 0.0;
}

// Peak resident memory of the process during fn, in MiB above what was
// resident before (the kernel's high-water mark, reset first); absolute,
// when given, gets the process's whole peak.
template <typename Fn>
double PeakMiB(Fn&& fn, double* absolute = nullptr) {
    malloc_trim(0);  // freed memory of earlier runs does not count as resident
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly)) clear.write("5");
    clear.close();
    const double before = StatusMiB("VmRSS:");
    fn();
    const double peak = StatusMiB("VmHWM:");
    if (absolute) *absolute = peak;
    return peak - before;
}

// Runs a program with its output discarded and waits for it; false when it
// cannot be started or fails. maxRssMiB, when given, gets its peak memory.
inline bool Spawn(const std::vector<QByteArray>& args, double* maxRssMiB = nullptr) {
    std::vector<char*> argv;
    for (const QByteArray& a : args) argv.push_back(const_cast<char*>(a.constData()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return false;
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    if (maxRssMiB) *maxRssMiB = double(usage.ru_maxrss) / 1024.0;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// The time of one of count items that each iteration handles.
inline benchmark::Counter PerItem(int count) {
    return benchmark::Counter(double(count),
                              benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

}  // namespace Bench
