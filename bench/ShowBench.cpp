// The show window from the slide tick to the picture in its screen bitmap:
// a 6000 × 4000 JPEG loaded, smoothed to the picture area and copied to the
// front buffer (no transition, whose steps wait on purpose). And one full
// repaint of the picture area, the cost of a transition step's repaint.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QTemporaryDir>

#include <memory>

#include "core/Setup.h"
#include "core/Show.h"
#include "core/Tools.h"
#include "pictures/SmoothBmp.h"
#include "platform/graphics/JPEG.h"
#include "platform/ui/PaintBox.h"

namespace {

// A photo-like 6000 × 4000 JPEG at quality 90, made once.
const QString& BigJpeg() {
    static QTemporaryDir dir;
    static QString path;
    if (path.isEmpty()) {
        InitPictureLoading();
        QImage img(6000, 4000, QImage::Format_RGB888);
        for (int y = 0; y < img.height(); ++y) {
            std::uint8_t* p = img.scanLine(y);
            for (int x = 0; x < img.width(); ++x) {
                p[3 * x] = std::uint8_t(x * 255 / 6000);
                p[3 * x + 1] = std::uint8_t(y * 255 / 4000);
                p[3 * x + 2] = std::uint8_t(((x / 50 + y / 50) & 1) ? 200 : 60);
            }
        }
        TBitmap bmp;
        bmp.FromQImage(img, pf24bit);
        TJPEGImage jpeg;
        jpeg.SetCompressionQuality(90);
        jpeg.Assign(bmp);
        path = dir.filePath(QStringLiteral("big.jpg"));
        jpeg.SaveToFile(path);
    }
    return path;
}

struct Show {
    TLumivex Doc;
    std::unique_ptr<TShowForm> Form;

    Show(int width, int height) {
        ResetSettings();
        SmoothScale = true;
        TPicInfoObject record;
        record.FileName = BigJpeg();
        Doc.Add(record);
        Doc.UseBlendings = false;
        Doc.StartFullScreen = false;
        Doc.ShowNavigationBar = false;
        Doc.ShowFilenameInNavigationBar = true;
        Form = MakeForm<TShowForm>();
        Form->StartShow(&Doc, false);
        Form->ShowPauseBtnClick();
        Form->resize(width, height);
        Form->Show();
        QApplication::processEvents();
    }
};

void BM_ShowTickToScreenBitmap(benchmark::State& state) {
    Show show(int(state.range(0)), int(state.range(1)));
    for (auto _ : state) {
        show.Form->ShowNext(true);
        benchmark::DoNotOptimize(show.Form->ScreenBitmap()->ScanLine(0));
    }
    state.counters["bitmap_w"] = show.Form->ScreenBitmap()->Width();
    state.counters["bitmap_h"] = show.Form->ScreenBitmap()->Height();
}
BENCHMARK(BM_ShowTickToScreenBitmap)
    ->Args({1920, 1080})
    ->Args({3840, 2160})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void BM_ShowFullRepaint(benchmark::State& state) {
    Show show(int(state.range(0)), int(state.range(1)));
    show.Form->ShowNext(true);
    for (auto _ : state) show.Form->ZelImage->repaint();
}
BENCHMARK(BM_ShowFullRepaint)->Args({1920, 1080})->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
