// Transition steps at 1920 × 1080: each step's copy into the front buffer and
// its repaint onto an offscreen window must stay well under the 10 ms a step
// lasts. The step clock never waits here, so only the work is measured.
#include <benchmark/benchmark.h>

#include <QBackingStore>
#include <QPainter>
#include <QWindow>

#include <algorithm>
#include <chrono>
#include <vector>

#include "core/Blendings.h"
#include "platform/graphics/Graphics.h"

namespace {

// The three benchmarks share one Screen, built on first use: a fixed source bitmap, a front buffer
// and an offscreen window with its backing store. The step benchmark installs a clock that never
// waits, lets ShowBlending work on the front buffer and takes a time stamp after each repaint it
// asks for. The other two time a whole repaint and a whole copy alone, as reference figures for
// the two halves of a step.
constexpr int Width = 1920;
constexpr int Height = 1080;

class NoWaitClock : public Blendings::TStepClock {
public:
    TimePoint Now() override { return FNow; }
    // Jumps straight to the deadline. The maximum keeps time from running backwards: at 30 ms, a
    // deadline of 20 ms leaves the clock at 30.
    void SleepUntil(TimePoint deadline) override { FNow = std::max(FNow, deadline); }

private:
    TimePoint FNow{};
};

// A window of the picture's size whose backing store shows the front buffer,
// as the show's paint box does.
struct Screen {
    Screen() : Store(&Window) {
        Window.resize(Width, Height);
        Window.create();
        Store.resize(QSize(Width, Height));
        Source.SetPixelFormat(pf24bit);
        Source.SetSize(Width, Height);
        for (int y = 0; y < Height; ++y) {
            std::uint8_t* row = Source.ScanLine(y);
            // Three bytes a pixel; the cast wraps at 256, so x = 40 in row 0 gives 280 - 256 = 24.
            for (int x = 0; x < 3 * Width; ++x) row[x] = std::uint8_t(x * 7 + y * 3);
        }
        Front = QImage(Width, Height, QImage::Format_RGB32);
        Front.fill(Qt::black);
    }
    void Repaint(const QRegion& region) {
        Store.beginPaint(region);
        {
            // The inner block ends the painter before endPaint, which must not run while a painter
            // is still active on the device.
            QPainter p(Store.paintDevice());
            p.setClipRegion(region);
            // Source mode overwrites the pixels instead of blending them with what the store held.
            p.setCompositionMode(QPainter::CompositionMode_Source);
            p.drawImage(0, 0, Front);
        }
        Store.endPaint();
        Store.flush(region);
    }
    static Screen& Get() {
        // Built at the first call, from inside a benchmark, because a QWindow needs the
        // QApplication that main creates first.
        static Screen screen;
        return screen;
    }
    // Must stay declared before Store: members are built in this order, and Store's constructor
    // takes the window's address.
    QWindow Window;
    QBackingStore Store;
    TBitmap Source;
    QImage Front;
};

void BM_BlendingSteps(benchmark::State& state) {
    auto& screen = Screen::Get();
    NoWaitClock clock;
    // The clock is a local object, so it has to be taken out again before this function returns.
    Blendings::SetStepClock(&clock);
    using Clock = std::chrono::steady_clock;
    std::vector<double> steps;  // ms from one repaint's end to the next
    for (auto _ : state) {
        Clock::time_point last = Clock::now();
        TBlendTarget target{&screen.Front, [&](const QRegion& region) {
                                screen.Repaint(region);
                                const auto now = Clock::now();
                                // A sample runs from the end of the previous repaint to the end of
                                // this one, so it holds the step's copy as well as its repaint.
                                // The first sample of an iteration starts just before
                                // ShowBlending.
                                steps.push_back(std::chrono::duration<double, std::milli>(now - last).count());
                                last = now;
                            }};
        ShowBlending(screen.Source, target, static_cast<std::uint8_t>(state.range(0)));
    }
    Blendings::SetStepClock(nullptr);
    // Without any repaint there is nothing to average, and back() on an empty vector would be
    // undefined.
    if (steps.empty()) return;
    double total = 0;
    for (double ms : steps) total += ms;
    std::sort(steps.begin(), steps.end());
    state.counters["steps"] = double(steps.size()) / double(state.iterations());
    state.counters["mean_ms"] = total / double(steps.size());
    // The index rounds down: 250 sorted samples give 247, a single sample gives 0.
    state.counters["p99_ms"] = steps[std::min(steps.size() - 1, steps.size() * 99 / 100)];
    state.counters["max_ms"] = steps.back();
}
// The range includes both ends, so styles 0 to 12 make thirteen runs.
BENCHMARK(BM_BlendingSteps)->DenseRange(0, 12)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_BlendRepaintWhole(benchmark::State& state) {
    auto& screen = Screen::Get();
    const QRegion whole(0, 0, Width, Height);
    for (auto _ : state) screen.Repaint(whole);
}
BENCHMARK(BM_BlendRepaintWhole)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_BlendCopyWhole(benchmark::State& state) {
    auto& screen = Screen::Get();
    // An empty callback: only the copy is timed, with no repaint of ours behind it.
    TBlendTarget target{&screen.Front, {}};
    for (auto _ : state) BlendCopy(screen.Source, target);
}
BENCHMARK(BM_BlendCopyWhole)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
