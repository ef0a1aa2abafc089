#include "core/Blendings.h"

#include "common/TestSupport.h"
#include "platform/graphics/Graphics.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

using namespace std::chrono_literals;

// Time moves only when a step sleeps or a repaint says it took long.
class FakeClock : public Blendings::TStepClock {
public:
    FakeClock() { Blendings::SetStepClock(this); }
    ~FakeClock() override { Blendings::SetStepClock(nullptr); }
    TimePoint Now() override { return FNow; }
    void SleepUntil(TimePoint deadline) override {
        ++Sleeps;
        if (deadline > FNow) FNow = deadline;
    }
    void Advance(std::chrono::milliseconds ms) { FNow += ms; }
    std::chrono::milliseconds Elapsed() const {
        return std::chrono::duration_cast<std::chrono::milliseconds>(FNow - TimePoint());
    }
    int Sleeps = 0;

private:
    TimePoint FNow{};
};

class ScriptedRandom {
public:
    explicit ScriptedRandom(std::vector<int> values) : FValues(std::move(values)) {
        Blendings::SetRandom([this](int n) {
            Asked.push_back(n);
            return FValues.at(FNext++);
        });
    }
    ~ScriptedRandom() { Blendings::SetRandom({}); }
    std::vector<int> Asked;

private:
    std::vector<int> FValues;
    size_t FNext = 0;
};

QRgb PatternAt(int x, int y) { return qRgb((x * 7 + y) & 0xFF, (y * 5 + 3 * x) & 0xFF, (x ^ y) & 0xFF); }

TBitmap MakeSource(int w, int h, TPixelFormat format = pf24bit) {
    TBitmap bmp;
    bmp.SetPixelFormat(pf24bit);
    bmp.SetSize(w, h);
    for (int y = 0; y < h; ++y) {
        std::uint8_t* row = bmp.ScanLine(y);
        for (int x = 0; x < w; ++x) {
            const QRgb c = PatternAt(x, y);
            row[3 * x] = std::uint8_t(qBlue(c));
            row[3 * x + 1] = std::uint8_t(qGreen(c));
            row[3 * x + 2] = std::uint8_t(qRed(c));
        }
    }
    if (format != pf24bit) bmp.SetPixelFormat(format);
    return bmp;
}

QImage MakeFront(int w, int h, QImage::Format format = QImage::Format_RGB32) {
    QImage img(w, h, format);
    img.fill(QColor(255, 0, 255));
    return img;
}

// Counts the rows (or pixels) that differ from the source.
int Differences(const TBitmap& source, const QImage& target) {
    const QImage expected = source.ToQImage().convertToFormat(QImage::Format_RGB32);
    int diff = 0;
    for (int y = 0; y < target.height(); ++y)
        for (int x = 0; x < target.width(); ++x)
            if ((target.pixel(x, y) & 0xFFFFFF) != (expected.pixel(x, y) & 0xFFFFFF)) ++diff;
    return diff;
}

struct Size {
    int W, H;
};
const Size Sizes[] = {{0, 0}, {1, 1}, {19, 19}, {159, 200}, {160, 161}, {641, 479}};

// Steps per effect and size, counted by hand from the algorithms: the bands
// use h = (H div 80) div 2, at least 1 row.
int ExpectedSteps(int effect, Size s) {
    const std::map<int, std::map<int, int>> bands = {
        // height: steps
        {4, {{0, 0}, {1, 2}, {19, 20}, {200, 200}, {161, 162}, {479, 240}}},
        {5, {{0, 0}, {1, 2}, {19, 20}, {200, 200}, {161, 162}, {479, 240}}},
        {12, {{0, 1}, {1, 1}, {19, 10}, {200, 101}, {161, 81}, {479, 120}}},
    };
    switch (effect) {
    case 0: return 0;
    case 2:
    case 3:
    case 6:
    case 7: return 20;
    case 8:
    case 9:
    case 10:
    case 11: return 30;
    default: return bands.at(effect).at(s.H);
    }
}

}  // namespace

TEST(Blendings, BandHeightNeverZero) {
    EXPECT_EQ(Blendings::BandHeight(0), 1);
    EXPECT_EQ(Blendings::BandHeight(159), 1);
    EXPECT_EQ(Blendings::BandHeight(320), 2);
    EXPECT_EQ(Blendings::BandHeight(479), 2);
    EXPECT_EQ(Blendings::BandHeight(480), 3);
    EXPECT_EQ(Blendings::BandHeight(1080), 6);
}

// Every effect on every size ends with the whole picture, after the number of
// 10 ms steps the effect prescribes, whatever stood in the target before.
TEST(Blendings, EveryEffectEndsWithTheSourceAfterItsSteps) {
    for (const Size s : Sizes) {
        const TBitmap source = MakeSource(s.W, s.H);
        for (int effect = 0; effect <= 12; ++effect) {
            if (effect == beRandomWipe) continue;
            SCOPED_TRACE(std::to_string(s.W) + "x" + std::to_string(s.H) + " effect " + std::to_string(effect));
            FakeClock clock;
            QImage front = MakeFront(s.W, s.H);
            TBlendTarget target{&front, {}};
            ShowBlending(source, target, static_cast<std::uint8_t>(effect));
            EXPECT_EQ(Differences(source, front), 0);
            const int steps = ExpectedSteps(effect, s);
            EXPECT_EQ(clock.Sleeps, steps);
            EXPECT_EQ(clock.Elapsed(), steps * 10ms);
        }
    }
}

TEST(Blendings, EffectsAboveTwelveDrawNothing) {
    FakeClock clock;
    const TBitmap source = MakeSource(19, 19);
    QImage front = MakeFront(19, 19);
    int repaints = 0;
    TBlendTarget target{&front, [&](const QRegion&) { ++repaints; }};
    for (int effect : {13, 100, 255}) ShowBlending(source, target, static_cast<std::uint8_t>(effect));
    EXPECT_EQ(Differences(source, front), 19 * 19);
    EXPECT_EQ(repaints, 0);
    EXPECT_EQ(clock.Sleeps, 0);
}

// Each step changes only its own rows, columns or bands, never the whole
// picture, and repaints what it changed; every effect but 12 ends with a
// repaint of the whole picture.
TEST(Blendings, StepsChangeAndRepaintOnlyTheirOwnParts) {
    const Size s{161, 330};  // bands of 2 rows
    const TBitmap source = MakeSource(s.W, s.H);
    for (int effect = 2; effect <= 12; ++effect) {
        SCOPED_TRACE("effect " + std::to_string(effect));
        FakeClock clock;
        QImage front = MakeFront(s.W, s.H);
        QImage previous = front.copy();
        std::vector<int> changed;
        std::vector<QRegion> regions;
        int outside = 0;
        TBlendTarget target{&front, [&](const QRegion& region) {
                                int n = 0;
                                for (int y = 0; y < s.H; ++y) {
                                    const auto* now = reinterpret_cast<const QRgb*>(front.constScanLine(y));
                                    const auto* before = reinterpret_cast<const QRgb*>(previous.constScanLine(y));
                                    for (int x = 0; x < s.W; ++x) {
                                        if (now[x] == before[x]) continue;
                                        ++n;
                                        if (!region.contains(QPoint(x, y))) ++outside;
                                    }
                                }
                                changed.push_back(n);
                                regions.push_back(region);
                                previous = front.copy();
                            }};
        ShowBlending(source, target, static_cast<std::uint8_t>(effect));
        ASSERT_FALSE(regions.empty());
        EXPECT_EQ(outside, 0);
        const size_t steps = effect == beBandsConverge ? regions.size() : regions.size() - 1;
        for (size_t i = 0; i < steps; ++i) EXPECT_LT(changed[i], s.W * s.H) << "step " << i;
        if (effect != beBandsConverge) {
            EXPECT_EQ(regions.back(), QRegion(0, 0, s.W, s.H));
        }
    }
}

// A repaint in mid-transition sees the front buffer as far as it is drawn.
TEST(Blendings, FrontBufferHoldsTheStepsSoFar) {
    FakeClock clock;
    const TBitmap source = MakeSource(40, 40);
    QImage front = MakeFront(40, 40);
    int step = 0;
    QImage afterFirst;
    TBlendTarget target{&front, [&](const QRegion&) {
                            if (step++ == 0) afterFirst = front.copy();
                        }};
    BlendBlindsDown(source, target);
    const QImage expected = source.ToQImage().convertToFormat(QImage::Format_RGB32);
    // Step 0 draws rows 0 and 20 only.
    EXPECT_EQ(afterFirst.pixel(5, 0), expected.pixel(5, 0));
    EXPECT_EQ(afterFirst.pixel(5, 20), expected.pixel(5, 20));
    EXPECT_EQ(afterFirst.pixel(5, 1), qRgb(255, 0, 255));
    EXPECT_EQ(afterFirst.pixel(5, 39), qRgb(255, 0, 255));
}

TEST(Blendings, SlidesMoveTheFarEdgeIn) {
    FakeClock clock;
    const TBitmap source = MakeSource(31, 31);
    const QImage expected = source.ToQImage().convertToFormat(QImage::Format_RGB32);
    QImage front = MakeFront(31, 31);
    QImage first;
    TBlendTarget target{&front, [&](const QRegion&) {
                            if (first.isNull()) first = front.copy();
                        }};
    // Step 1: n = (30 * 1) div 30 = 1, the last source row at the top.
    BlendSlideFromTop(source, target);
    EXPECT_EQ(first.pixel(3, 0), expected.pixel(3, 30));
    EXPECT_EQ(first.pixel(3, 1), qRgb(255, 0, 255));

    first = QImage();
    front = MakeFront(31, 31);
    BlendSlideFromRight(source, target);
    EXPECT_EQ(first.pixel(30, 4), expected.pixel(0, 4));
    EXPECT_EQ(first.pixel(29, 4), qRgb(255, 0, 255));
}

// A step lasts at least 10 ms with its drawing, and drawing that takes
// longer adds no wait.
TEST(Blendings, StepsSleepToTheirDeadline) {
    // 40 wide, so that every step of the slide draws a column at least.
    const TBitmap source = MakeSource(40, 40);
    QImage front = MakeFront(40, 40);
    {
        FakeClock clock;
        TBlendTarget target{&front, [&](const QRegion&) { clock.Advance(4ms); }};
        BlendSlideFromLeft(source, target);
        // 30 steps of 10 ms; the final copy's repaint adds its 4 ms.
        EXPECT_EQ(clock.Elapsed(), 30 * 10ms + 4ms);
        EXPECT_EQ(clock.Sleeps, 30);
    }
    {
        FakeClock clock;
        TBlendTarget target{&front, [&](const QRegion&) { clock.Advance(15ms); }};
        BlendSlideFromLeft(source, target);
        EXPECT_EQ(clock.Elapsed(), 31 * 15ms);
        EXPECT_EQ(clock.Sleeps, 0);
    }
    {
        FakeClock clock;
        StartStepTimer();
        WaitStep(0);
        WaitStep(-5);
        EXPECT_EQ(clock.Sleeps, 0);
        WaitStep(10);
        EXPECT_EQ(clock.Elapsed(), 10ms);
    }
}

TEST(Blendings, RandomChoiceMapsOntoEffects) {
    FakeClock clock;
    const TBitmap source = MakeSource(0, 0);
    QImage front;
    TBlendTarget target{&front, {}};
    // Every pair of draws is equally likely: 1/12 for the first, and 1/10 for
    // the second, which only the wipe asks for.
    std::map<int, int> weight;  // effect: weight in 1/120
    for (int first = 0; first < 12; ++first) {
        for (int second = 0; second < 10; ++second) {
            ScriptedRandom random({first, second});
            const int effect = ShowRandomBlending(source, target);
            if (first == 0) {
                EXPECT_EQ(random.Asked, (std::vector<int>{12, 10}));
                EXPECT_EQ(effect, second + 2);
            } else {
                EXPECT_EQ(random.Asked, (std::vector<int>{12}));
                EXPECT_EQ(effect, first + 1);
            }
            ++weight[effect];
        }
    }
    EXPECT_EQ(weight.count(0), 0u);
    EXPECT_EQ(weight.count(1), 0u);
    for (int effect = 2; effect <= 11; ++effect) EXPECT_EQ(weight[effect], 11) << effect;
    EXPECT_EQ(weight[12], 10);

    ScriptedRandom wipe({9});
    EXPECT_EQ(ShowRandomWipe(source, target), 11);
    EXPECT_EQ(wipe.Asked, std::vector<int>{10});
}

TEST(Blendings, TheProcessGeneratorStaysInRange) {
    FakeClock clock;
    const TBitmap source = MakeSource(0, 0);
    QImage front;
    TBlendTarget target{&front, {}};
    for (int i = 0; i < 300; ++i) {
        const int effect = ShowRandomBlending(source, target);
        EXPECT_GE(effect, 2);
        EXPECT_LE(effect, 12);
    }
}

// Other pixel formats of source and front buffer take the slower paths and
// give the same picture; a front buffer of another size is clipped.
TEST(Blendings, OtherFormatsAndSizes) {
    FakeClock clock;
    struct Case {
        TPixelFormat Source;
        QImage::Format Front;
    };
    for (const Case c : {Case{pf32bit, QImage::Format_RGB32}, Case{pf16bit, QImage::Format_RGB32},
                         Case{pf24bit, QImage::Format_ARGB32_Premultiplied}, Case{pf24bit, QImage::Format_RGB888},
                         Case{pf32bit, QImage::Format_RGB888}}) {
        SCOPED_TRACE(int(c.Source));
        // 16 bit loses low bits; compare against the bitmap itself.
        const TBitmap source = MakeSource(37, 23, c.Source);
        QImage front = MakeFront(37, 23, c.Front);
        TBlendTarget target{&front, {}};
        BlendBlindsRight(source, target);
        EXPECT_EQ(Differences(source, front), 0);
    }
    const TBitmap source = MakeSource(30, 30);
    QImage small = MakeFront(10, 40);
    TBlendTarget target{&small, {}};
    BlendSlideFromBottom(source, target);
    const QImage expected = source.ToQImage().convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(small.pixel(9, 29), expected.pixel(9, 29));
    EXPECT_EQ(small.pixel(9, 30), qRgb(255, 0, 255));

    TBlendTarget none{nullptr, {}};
    BlendBandsConverge(source, none);  // nothing to draw on, still ends
}
