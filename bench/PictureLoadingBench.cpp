// Picture loading of large files beside libjpeg-turbo's own djpeg on the
// same file, with the peak memory of each load.
#include <benchmark/benchmark.h>

#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <cstring>
#include <vector>

#include "BenchSupport.h"
#include "core/Setup.h"
#include "core/Tools.h"
#include "pictures/PngImage.h"
#include "platform/graphics/Graphics.h"

namespace {

// A large JPEG and a large PNG are written once, on first use, and then loaded through LoadPicture
// or handed to djpeg. Get() also prepares picture loading; as it is evaluated for the arguments of
// RunLoad, that happens before the settings are changed and the first picture is loaded. RunLoad
// times the loads and measures memory in a separate one afterwards. RunDjpeg runs the external
// tool on the same JPEG, so its time includes starting a process.
struct Files {
    QTemporaryDir dir;
    QString jpeg, png;
    Files() {
        InitPictureLoading();
        jpeg = dir.filePath("big.jpg");
        Bench::WritePhotoJpeg(jpeg, 6000, 4000);
        const QImage small = Bench::PhotoLike(4000, 3000);
        TPngImageRef p = TPngImage::Create();
        p->Width = small.width();
        p->Height = small.height();
        // Eight bits in colour type 2, PNG's plain RGB, make three bytes a pixel. These fields are
        // filled in before AllocateBuffers; a row holds 4000 × 3 = 12,000 bytes.
        p->BitDepth = 8;
        p->ColorType = 2;
        p->BytesPerPixel = 3;
        p->AllocateBuffers();
        // Copies row by row and only the pixel bytes, since QImage may pad its lines to a multiple
        // of four bytes.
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

void RunLoad(benchmark::State& state, const QString& file, bool preview) {
    // Comes first, so that the preview values below are not overridden by the reset.
    ResetSettings();
    SpeedUpJPEGPreview = true;
    // At one eighth the 6000 × 4000 JPEG is 750 × 500, which still covers 640 × 480; that makes
    // djpeg's 1/8 the matching reference.
    JPEGPreviewWidth = 640;
    JPEGPreviewHeight = 480;
    for (auto _ : state) {
        // Local to the iteration, so each load starts with an empty picture and releasing it is
        // timed too.
        TPicture picture;
        if (LoadPicture(file, QString(), picture, preview) != lpOK) state.SkipWithError("not loaded");
        benchmark::DoNotOptimize(picture.Graphic());
    }
    // One more load after the timed loop, which keeps trimming the heap and reading /proc out of
    // the times.
    state.counters["peak_MiB"] = Bench::PeakMiB([&] {
        TPicture picture;
        LoadPicture(file, QString(), picture, preview);
    });
}

void BM_LoadPictureJpegFull(benchmark::State& state) { RunLoad(state, Files::Get().jpeg, false); }
void BM_LoadPictureJpegPreviewEighth(benchmark::State& state) { RunLoad(state, Files::Get().jpeg, true); }
void BM_LoadPicturePng4000x3000(benchmark::State& state) { RunLoad(state, Files::Get().png, false); }

void RunDjpeg(benchmark::State& state, bool eighth) {
    std::vector<QByteArray> args = {"djpeg"};
    // The options go in before the file name, which djpeg expects last.
    if (eighth) args.insert(args.end(), {"-scale", "1/8"});
    args.insert(args.end(), {"-outfile", "/dev/null", QFile::encodeName(Files::Get().jpeg)});
    for (auto _ : state) {
        if (!Bench::Spawn(args)) {
            state.SkipWithError("djpeg failed");
            break;
        }
    }
}
void BM_DjpegFull(benchmark::State& state) { RunDjpeg(state, false); }
void BM_DjpegEighth(benchmark::State& state) { RunDjpeg(state, true); }

// Five repetitions, of which only the aggregates such as mean and median are printed, so that a
// single slow run stands out less.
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
