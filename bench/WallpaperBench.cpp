// The wallpaper from a large photo at screen size, beside Qt's own pipeline
// (reader, smooth scaling, BMP writer) on the same file, with the peak
// memory of each.
#include <benchmark/benchmark.h>

#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <QTemporaryDir>

#include "BenchSupport.h"
#include "core/Setup.h"
#include "core/Tools.h"
#include "platform/devices/Wallpaper.h"
#include "platform/graphics/Graphics.h"

namespace {

struct Setup {
    QTemporaryDir dir;
    QString jpeg;
    Setup() {
        InitPictureLoading();
        jpeg = dir.filePath("photo.jpg");
        Bench::WritePhotoJpeg(jpeg, 6000, 4000);
        qputenv("XDG_DATA_HOME", QFile::encodeName(dir.filePath("data")));
        Wallpaper::SetBackendForTesting([](const QString&, bool) { return true; });
    }
    static Setup& Get() {
        static Setup s;
        return s;
    }
};

void BM_SetAsWallpaper(benchmark::State& state) {
    Setup& s = Setup::Get();
    ResetSettings();
    SetWallpaperScreenSizeForTesting(QSize(int(state.range(0)), int(state.range(1))));
    TPicInfoObject record;
    record.FileName = s.jpeg;
    for (auto _ : state)
        if (!SetAsWallpaper(record, QString())) state.SkipWithError("not set");
    state.counters["peak_MiB"] = Bench::PeakMiB([&] { SetAsWallpaper(record, QString()); });
    SetWallpaperScreenSizeForTesting({});
}

// The same result with Qt alone: decoded, scaled smoothly with the
// proportions kept, centred on a screen-sized 24-bit picture, saved as BMP.
void QtWallpaper(const QString& file, QSize screen, const QString& out) {
    QImageReader reader(file);
    reader.setAllocationLimit(0);
    const QImage photo = reader.read();
    const QImage scaled = photo.scaled(screen, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    QImage canvas(screen, QImage::Format_RGB888);
    canvas.fill(Qt::black);
    QPainter(&canvas).drawImage((screen.width() - scaled.width()) / 2, (screen.height() - scaled.height()) / 2, scaled);
    canvas.save(out, "BMP");
}

void BM_QtPipeline(benchmark::State& state) {
    Setup& s = Setup::Get();
    const QSize screen(int(state.range(0)), int(state.range(1)));
    const QString out = s.dir.filePath("qt.bmp");
    for (auto _ : state) QtWallpaper(s.jpeg, screen, out);
    state.counters["peak_MiB"] = Bench::PeakMiB([&] { QtWallpaper(s.jpeg, screen, out); });
}

BENCHMARK(BM_SetAsWallpaper)
    ->Args({1920, 1080})
    ->Args({3840, 2160})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_QtPipeline)
    ->Args({1920, 1080})
    ->Args({3840, 2160})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);

}  // namespace
