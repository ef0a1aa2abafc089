// Picture loading of large files beside libjpeg-turbo's own djpeg on the
// same file, with the peak memory of each load.
#include <benchmark/benchmark.h>

#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <malloc.h>

#include <spawn.h>
#include <sys/wait.h>
#include <cstring>
#include <vector>

#include <cstdint>

#include "core/Setup.h"
#include "core/Tools.h"
#include "pictures/PngImage.h"
#include "platform/graphics/Graphics.h"
#include "platform/graphics/JPEG.h"

extern char** environ;

namespace {

QImage PhotoLike(int w, int h) {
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

struct Files {
    QTemporaryDir dir;
    QString jpeg, png;
    Files() {
        InitPictureLoading();
        TBitmap bmp;
        bmp.FromQImage(PhotoLike(6000, 4000), pf24bit);
        TJPEGImage j;
        j.SetCompressionQuality(90);
        j.Assign(bmp);
        jpeg = dir.filePath("big.jpg");
        j.SaveToFile(jpeg);
        const QImage small = PhotoLike(4000, 3000);
        TPngImageRef p = TPngImage::Create();
        p->Width = small.width();
        p->Height = small.height();
        p->BitDepth = 8;
        p->ColorType = 2;
        p->BytesPerPixel = 3;
        p->AllocateBuffers();
        for (int y = 0; y < small.height(); ++y)
            std::memcpy(p->Rows()[std::size_t(y)], small.constScanLine(y), std::size_t(small.width()) * 3);
        png = dir.filePath("big.png");
        p->SaveToFile(png);
    }
    static Files& Get() {
        static Files f;
        return f;
    }
};

// Peak resident memory of the process during fn, in MiB above what was
// resident before (the kernel's high-water mark, reset first).
template <typename Fn>
double PeakMiB(Fn&& fn) {
    auto field = [](const char* name) {
        QFile f(QStringLiteral("/proc/self/status"));
        if (!f.open(QIODevice::ReadOnly)) return 0.0;
        for (const QByteArray& line : f.readAll().split('\n'))
            if (line.startsWith(name))
                return line.mid(int(std::strlen(name))).trimmed().split(' ').first().toDouble() / 1024.0;
        return 0.0;
    };
    malloc_trim(0);  // freed memory of earlier runs does not count as resident
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly)) clear.write("5");
    clear.close();
    const double before = field("VmRSS:");
    fn();
    return field("VmHWM:") - before;
}

void RunLoad(benchmark::State& state, const QString& file, bool preview) {
    ResetSettings();
    SpeedUpJPEGPreview = true;
    JPEGPreviewWidth = 640;
    JPEGPreviewHeight = 480;
    for (auto _ : state) {
        TPicture picture;
        if (LoadPicture(file, QString(), picture, preview) != lpOK) state.SkipWithError("not loaded");
        benchmark::DoNotOptimize(picture.Graphic());
    }
    state.counters["peak_MiB"] = PeakMiB([&] {
        TPicture picture;
        LoadPicture(file, QString(), picture, preview);
    });
}

void BM_LoadPictureJpegFull(benchmark::State& state) { RunLoad(state, Files::Get().jpeg, false); }
void BM_LoadPictureJpegPreviewEighth(benchmark::State& state) { RunLoad(state, Files::Get().jpeg, true); }
void BM_LoadPicturePng4000x3000(benchmark::State& state) { RunLoad(state, Files::Get().png, false); }

void RunDjpeg(benchmark::State& state, bool eighth) {
    const QByteArray file = QFile::encodeName(Files::Get().jpeg);
    for (auto _ : state) {
        std::vector<char*> argv = {const_cast<char*>("djpeg")};
        if (eighth) {
            argv.push_back(const_cast<char*>("-scale"));
            argv.push_back(const_cast<char*>("1/8"));
        }
        argv.push_back(const_cast<char*>("-outfile"));
        argv.push_back(const_cast<char*>("/dev/null"));
        argv.push_back(const_cast<char*>(file.constData()));
        argv.push_back(nullptr);
        pid_t pid = 0;
        if (posix_spawnp(&pid, "djpeg", nullptr, nullptr, argv.data(), environ) != 0) {
            state.SkipWithError("djpeg not found");
            break;
        }
        int status = 0;
        waitpid(pid, &status, 0);
    }
}
void BM_DjpegFull(benchmark::State& state) { RunDjpeg(state, false); }
void BM_DjpegEighth(benchmark::State& state) { RunDjpeg(state, true); }

BENCHMARK(BM_LoadPictureJpegFull)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_DjpegFull)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_LoadPictureJpegPreviewEighth)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_DjpegEighth)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_LoadPicturePng4000x3000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

}  // namespace
