// Smooth scaling of 24-bit pictures beside Qt's smooth transformation on the
// same input and size. Run under `taskset -c 0` so that Qt's scaler, which
// spreads over a thread pool, is held to one core like ours.
#include <benchmark/benchmark.h>

#include <QImage>

#include <cstring>

#include "pictures/SmoothBmp.h"

namespace {

// A photo-like picture: smooth gradients with some noise.
QImage Photo(int width, int height) {
    QImage img(width, height, QImage::Format_BGR888);
    std::uint32_t seed = 12345;
    for (int y = 0; y < height; ++y) {
        std::uint8_t* p = img.scanLine(y);
        for (int x = 0; x < width; ++x) {
            seed = seed * 1664525u + 1013904223u;
            const int noise = int(seed >> 28) - 8;
            p[3 * x + 0] = std::uint8_t(std::clamp(x * 255 / width + noise, 0, 255));
            p[3 * x + 1] = std::uint8_t(std::clamp(y * 255 / height + noise, 0, 255));
            p[3 * x + 2] = std::uint8_t(std::clamp((x + y) * 127 / (width + height) + 64 + noise, 0, 255));
        }
    }
    return img;
}

const TBitmap& Source(int width, int height) {
    static TBitmap small, large;
    TBitmap& bmp = width == 1000 ? small : large;
    if (bmp.Width() != width) bmp.FromQImage(Photo(width, height), pf24bit);
    return bmp;
}

const QImage& QtSource(int width, int height) {
    static QImage small, large;
    QImage& img = width == 1000 ? small : large;
    if (img.width() != width) img = Photo(width, height);
    return img;
}

using SmoothScaling::Unit;

void Ours(benchmark::State& state, int sw, int sh, int dw, int dh, Unit unit) {
    const TBitmap& src = Source(sw, sh);
    if (!SmoothScaling::Available(unit)) {
        state.SkipWithError("unit not available on this processor");
        return;
    }
    for (auto _ : state) {
        QImage out = SmoothScaling::Scale(src, dw, dh, unit);
        benchmark::DoNotOptimize(out.constBits());
    }
    state.counters["MPix/s"] = benchmark::Counter(double(dw) * dh, benchmark::Counter::kIsIterationInvariantRate);
}

void Qt(benchmark::State& state, int sw, int sh, int dw, int dh) {
    const QImage& src = QtSource(sw, sh);
    for (auto _ : state) {
        QImage out = src.scaled(dw, dh, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        benchmark::DoNotOptimize(out.constBits());
    }
    state.counters["MPix/s"] = benchmark::Counter(double(dw) * dh, benchmark::Counter::kIsIterationInvariantRate);
}

// BM_SmoothEnlarge and BM_SmoothReduce use the unit Draw uses (AVX2 where
// the processor has it); the others show the fallbacks.
void BM_SmoothEnlarge(benchmark::State& s) { Ours(s, 1000, 667, 3840, 2560, SmoothScaling::BestUnit()); }
void BM_SmoothEnlargeSse2(benchmark::State& s) { Ours(s, 1000, 667, 3840, 2560, Unit::Sse2); }
void BM_SmoothEnlargeScalar(benchmark::State& s) { Ours(s, 1000, 667, 3840, 2560, Unit::Scalar); }
void BM_QtSmoothEnlarge(benchmark::State& s) { Qt(s, 1000, 667, 3840, 2560); }
void BM_SmoothReduce(benchmark::State& s) { Ours(s, 6000, 4000, 1920, 1280, SmoothScaling::BestUnit()); }
void BM_SmoothReduceSse2(benchmark::State& s) { Ours(s, 6000, 4000, 1920, 1280, Unit::Sse2); }
void BM_SmoothReduceScalar(benchmark::State& s) { Ours(s, 6000, 4000, 1920, 1280, Unit::Scalar); }
void BM_QtSmoothReduce(benchmark::State& s) { Qt(s, 6000, 4000, 1920, 1280); }

// The whole draw as the presentation uses it: scaling plus the copy onto a
// 24-bit canvas.
void BM_SmoothBitmapDrawEnlarge(benchmark::State& state) {
    TSmoothBitmap bmp;
    bmp.Assign(Source(1000, 667));
    TBitmap target;
    target.SetPixelFormat(pf24bit);
    target.SetSize(3840, 2560);
    for (auto _ : state) {
        bmp.Draw(target.Canvas(), QRect(0, 0, 3840, 2560));
        benchmark::DoNotOptimize(target.ScanLine(0));
    }
}

}  // namespace

BENCHMARK(BM_SmoothEnlarge)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SmoothEnlargeSse2)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SmoothEnlargeScalar)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_QtSmoothEnlarge)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SmoothReduce)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SmoothReduceSse2)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SmoothReduceScalar)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_QtSmoothReduce)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SmoothBitmapDrawEnlarge)->Unit(benchmark::kMillisecond)->UseRealTime();
