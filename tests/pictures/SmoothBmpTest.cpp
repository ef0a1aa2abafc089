/*
 * Checks smooth bitmap scaling in a chain of comparisons. A slow version written out in Literal
 * vouches for the scalar ScaleReference, which in turn vouches for the vector units, byte for
 * byte. Draw is then compared with Scale where smoothing applies and with the inherited TBitmap
 * drawing where it does not or where it fails. Pictures are noise from fixed seeds, so a failure
 * can be repeated. The remaining tests cover copying, registration as the bitmap format and the
 * elapsed time text that the OnScaled event delivers.
 */
#include <gtest/gtest.h>

#include <QRandomGenerator>
#include <QRegularExpression>

#include <cmath>
#include <cstring>

#include "pictures/ElapsedTime.h"
#include "pictures/SmoothBmp.h"
#include "platform/system/Exceptions.h"

namespace {

// A 24-bit bitmap filled with noise, or with the given function of x, y and
// the component (0 blue, 1 green, 2 red).
TSmoothBitmap Picture(int width, int height, quint32 seed = 1) {
    TSmoothBitmap bmp;
    bmp.SetPixelFormat(pf24bit);
    bmp.SetSize(width, height);
    // The same seed gives the same noise in every run, which lets two tests work on identical
    // pictures.
    QRandomGenerator rng(seed);
    for (int y = 0; y < height; ++y) {
        std::uint8_t* p = bmp.ScanLine(y);
        for (int i = 0; i < 3 * width; ++i) p[i] = std::uint8_t(rng.bounded(256));
    }
    return bmp;
}

std::uint8_t Source(const TBitmap& bmp, int x, int y, int k) { return bmp.ScanLine(y)[3 * x + k]; }

// The scaling written out pixel by pixel, without any row cache.
QImage Literal(const TBitmap& src, int dw, int dh) {
    // Outer pixels of source and target are laid over each other, so the factor is (dw - 1) / (sw
    // - 1). Source and target sides must be at least 2; a side of 1 would lead to a division by
    // zero.
    const int sw = src.Width(), sh = src.Height();
    const double xs = double(dw - 1) / double(sw - 1);
    const double ys = double(dh - 1) / double(sh - 1);
    // nearbyint sends ties to the even neighbour in the default rounding mode: 127.5 gives 128,
    // and 128.5 gives 128 too.
    auto round = [](double v) { return int(std::nearbyint(v)); };
    auto horizontal = [&](int row, int x, int k) {
        // Column dw - 1 would land on the last source pixel, which has no right neighbour. It
        // takes the right neighbour used by the column before it: for 5 to 3, xs is 0.5, c is
        // int(1 / 0.5) = 2 and the sample comes from column 3.
        if (x == dw - 1) {
            const int c = int(double(dw - 2) / xs);
            return int(Source(src, c + 1, row, k));
        }
        const int c = int(double(x) / xs);
        // The fraction of the way from c to c + 1. For 2 to 3, xs is 2, so x = 1 gives c = 0 and
        // fx = 0.5.
        const double fx = (x - c * xs) / xs;
        const int a = Source(src, c, row, k), b = Source(src, c + 1, row, k);
        return round(a + (b - a) * fx);
    };
    QImage out(dw, dh, QImage::Format_RGB32);
    for (int y = 0; y < dh; ++y) {
        const int sy = int(double(y) / ys);
        const double fy = (y - sy * ys) / ys;
        // The last row is blended with itself, unlike the last column, which has its own rule.
        const int lower = sy == sh - 1 ? sy : sy + 1;
        std::uint8_t* d = out.scanLine(y);
        for (int x = 0; x < dw; ++x) {
            for (int k = 0; k < 3; ++k) {
                // Both rows are rounded to whole numbers before they are blended vertically.
                // Rounding once at the end could give other results, so this order is part of the
                // arithmetic.
                const int u = horizontal(sy, x, k), l = horizontal(lower, x, k);
                d[4 * x + k] = std::uint8_t(round(u + (l - u) * fy));
            }
            d[4 * x + 3] = 0;
        }
    }
    return out;
}

// QImage's own comparison ignores the fourth byte of RGB32 pixels, whereas this one includes it.
// Both images must have four bytes a pixel.
bool SameBytes(const QImage& a, const QImage& b) {
    if (a.size() != b.size()) return false;
    for (int y = 0; y < a.height(); ++y)
        if (std::memcmp(a.constScanLine(y), b.constScanLine(y), std::size_t(a.width()) * 4) != 0) return false;
    return true;
}

// Nothing is filled in here; the check around the drawn rectangle further down counts on a new
// bitmap being white.
TBitmap Target(int width, int height) {
    TBitmap bmp;
    bmp.SetPixelFormat(pf24bit);
    bmp.SetSize(width, height);
    return bmp;
}

struct DrawResult {
    QImage Pixels;
    int Scaled = 0;
    QString Text;
};

// Replaces the handler already set on bmp and leaves none behind.
DrawResult DrawAt(TSmoothBitmap& bmp, int width, int height) {
    DrawResult r;
    bmp.OnScaled = [&r](TSmoothBitmap*, const QString& text) {
        ++r.Scaled;
        r.Text = text;
    };
    TBitmap target = Target(width, height);
    bmp.Draw(target.Canvas(), QRect(0, 0, width, height));
    // The handler refers to the local r, so it must be gone before the function returns.
    bmp.OnScaled = nullptr;
    r.Pixels = target.ToQImage();
    return r;
}

// The qualified call goes past the override in TSmoothBitmap and so yields the plain drawing to
// compare with.
QImage PlainAt(TBitmap& bmp, int width, int height) {
    TBitmap target = Target(width, height);
    bmp.TBitmap::Draw(target.Canvas(), QRect(0, 0, width, height));
    return target.ToQImage();
}

}  // namespace

TEST(SmoothBitmap, HalvesRoundToEvenAndTheLastColumnTakesTheRightSample) {
    TSmoothBitmap bmp = Picture(2, 2);
    for (int y = 0; y < 2; ++y) {
        std::uint8_t* p = bmp.ScanLine(y);
        std::memset(p, 0, 6);
        p[3] = 255;  // blue of the right pixel
    }
    // The height stays at 2, so the vertical step has fraction 0 and the numbers below come from
    // the horizontal one alone.
    const DrawResult r = DrawAt(bmp, 3, 2);
    EXPECT_EQ(r.Scaled, 1);
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d\\d:\\d\\d:\\d\\d\\.\\d+$")).match(r.Text).hasMatch())
        << r.Text.toStdString();
    for (int y = 0; y < 2; ++y) {
        EXPECT_EQ(qBlue(r.Pixels.pixel(0, y)), 0);
        EXPECT_EQ(qBlue(r.Pixels.pixel(1, y)), 128);  // Round(127.5)
        EXPECT_EQ(qBlue(r.Pixels.pixel(2, y)), 255);
        EXPECT_EQ(qRed(r.Pixels.pixel(1, y)), 0);
    }
}

TEST(SmoothBitmap, TwiceTheSizeMinusOneHitsEverySourcePixel) {
    TSmoothBitmap bmp = Picture(7, 5, 3);
    // The factors are 12 / 6 and 8 / 4, both exactly 2. Source pixel x therefore reappears unmixed
    // in column 2x, at byte 8x of a four-byte row.
    const QImage out = SmoothScaling::Scale(bmp, 13, 9);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 7; ++x)
            for (int k = 0; k < 3; ++k) EXPECT_EQ(out.constScanLine(2 * y)[8 * x + k], Source(bmp, x, y, k));
}

// Reducing: the last column takes P(c' + 1), not the last source pixel.
TEST(SmoothBitmap, ShrinkingFiveToThree) {
    TSmoothBitmap bmp = Picture(5, 2, 4);
    // With a factor of 0.5, columns 0 and 1 fall exactly on source columns 0 and 2, and the last
    // column takes 3 instead of 4.
    const QImage out = SmoothScaling::Scale(bmp, 3, 2);
    for (int y = 0; y < 2; ++y) {
        for (int k = 0; k < 3; ++k) {
            EXPECT_EQ(out.constScanLine(y)[0 + k], Source(bmp, 0, y, k));
            EXPECT_EQ(out.constScanLine(y)[4 + k], Source(bmp, 2, y, k));
            EXPECT_EQ(out.constScanLine(y)[8 + k], Source(bmp, 3, y, k));
        }
        EXPECT_EQ(out.constScanLine(y)[11], 0);
    }
}

namespace {

struct ScaleCase {
    int sw, sh, dw, dh;
};
// Mixes enlarging, shrinking and both at once, as in 200 × 3 to 2 × 300. No side is below 2, the
// least that Literal can handle.
const ScaleCase ScaleCases[] = {{2, 2, 3, 3},     {5, 4, 3, 2},     {10, 7, 38, 25},     {13, 11, 5, 4},
                                {40, 30, 41, 31}, {64, 48, 63, 47}, {3, 2, 200, 2},      {200, 3, 2, 300},
                                {17, 19, 34, 38}, {31, 9, 96, 5},   {100, 67, 384, 256}, {600, 400, 192, 128}};

}  // namespace

// The row cache (reuse when enlarging, shift by one row) must not change any
// pixel.
TEST(SmoothBitmap, MatchesThePixelByPixelArithmetic) {
    // AgreesWithTheScalarCode starts from the same seed, so the vector units are later tried on
    // the very pictures checked here.
    quint32 seed = 10;
    for (const ScaleCase& c : ScaleCases) {
        SCOPED_TRACE(testing::Message() << c.sw << "x" << c.sh << " -> " << c.dw << "x" << c.dh);
        const TSmoothBitmap bmp = Picture(c.sw, c.sh, ++seed);
        EXPECT_TRUE(SameBytes(SmoothScaling::ScaleReference(bmp, c.dw, c.dh), Literal(bmp, c.dw, c.dh)));
    }
}

// Each vector unit must agree with the scalar code to the bit. A unit the
// processor lacks is skipped: Scale would fall back to the scalar code and
// compare it with itself.
class VectorUnit : public testing::TestWithParam<SmoothScaling::Unit> {
protected:
    // A skip raised in SetUp keeps the test body from running.
    void SetUp() override {
        if (!SmoothScaling::Available(GetParam()))
            GTEST_SKIP() << (GetParam() == SmoothScaling::Unit::Avx2 ? "AVX2" : "SSE2")
                         << " is not on this processor; its code cannot be compared";
    }
};

TEST_P(VectorUnit, AgreesWithTheScalarCode) {
    quint32 seed = 10;
    for (const ScaleCase& c : ScaleCases) {
        SCOPED_TRACE(testing::Message() << c.sw << "x" << c.sh << " -> " << c.dw << "x" << c.dh);
        const TSmoothBitmap bmp = Picture(c.sw, c.sh, ++seed);
        EXPECT_TRUE(SameBytes(SmoothScaling::Scale(bmp, c.dw, c.dh, GetParam()),
                              SmoothScaling::ScaleReference(bmp, c.dw, c.dh)));
    }
}

// Ties are where rounding paths part: fractions of exactly one half and
// values that sit on .5 after the multiplication.
TEST_P(VectorUnit, AgreesOnTies) {
    TSmoothBitmap bmp = Picture(65, 33, 99);
    for (int y = 0; y < 33; ++y) {
        std::uint8_t* p = bmp.ScanLine(y);
        // The values alternate between 255 and an even number, both from pixel to pixel and from
        // row to row. Halfway between 0 and 255 lies 127.5, and between 2 and 255 lies 128.5: sums
        // of this kind end on .5 and show any difference in rounding.
        for (int i = 0; i < 3 * 65; ++i) p[i] = std::uint8_t((i * 37 + y * 11) % 2 ? 255 : (i + y) % 256);
    }
    // Going from 65 to 129 and from 33 to 65 gives a factor of 2, hence fractions of exactly 0.5;
    // 257 and 129 add quarters.
    for (const auto& [dw, dh] : {std::pair{129, 65}, {257, 129}, {97, 49}, {3841, 2}, {2, 1025}}) {
        SCOPED_TRACE(testing::Message() << dw << "x" << dh);
        EXPECT_TRUE(
            SameBytes(SmoothScaling::Scale(bmp, dw, dh, GetParam()), SmoothScaling::ScaleReference(bmp, dw, dh)));
    }
}

INSTANTIATE_TEST_SUITE_P(SmoothBitmap, VectorUnit,
                         testing::Values(SmoothScaling::Unit::Sse2, SmoothScaling::Unit::Avx2),
                         [](const testing::TestParamInfo<SmoothScaling::Unit>& unit) {
                             // The text becomes part of the test name, where the framework accepts
                             // no spaces or punctuation.
                             return std::string(unit.param == SmoothScaling::Unit::Avx2 ? "Avx2" : "Sse2");
                         });

TEST(SmoothBitmap, PlainDrawingWhenNotSmoothing) {
    struct Case {
        const char* why;
        TPixelFormat format;
        int sw, sh, dw, dh;
        bool smooth;
    };
    // Each entry breaks one condition for smoothing: a changed size, 24-bit pixels, Smooth
    // switched on, or at least two rows and columns on both sides.
    const Case cases[] = {
        {"own size", pf24bit, 8, 6, 8, 6, true},    {"8 bit", pf8bit, 8, 6, 16, 12, true},
        {"32 bit", pf32bit, 8, 6, 16, 12, true},    {"device", pfDevice, 8, 6, 16, 12, true},
        {"off", pf24bit, 8, 6, 16, 12, false},      {"one column", pf24bit, 1, 6, 16, 12, true},
        {"one row", pf24bit, 8, 1, 16, 12, true},   {"to one column", pf24bit, 8, 6, 1, 12, true},
        {"to one row", pf24bit, 8, 6, 16, 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        TSmoothBitmap bmp = Picture(c.sw, c.sh, 5);
        if (c.format == pfDevice) {
            bmp = TSmoothBitmap();  // a new bitmap keeps the screen's depth
            bmp.SetSize(c.sw, c.sh);
        }
        bmp.SetPixelFormat(c.format);
        // Set after the "device" case has replaced the bitmap, because assigning a bitmap takes
        // over its Smooth value too.
        bmp.Smooth = c.smooth;
        const DrawResult r = DrawAt(bmp, c.dw, c.dh);
        EXPECT_EQ(r.Scaled, 0);
        EXPECT_EQ(r.Pixels, PlainAt(bmp, c.dw, c.dh));
    }
}

TEST(SmoothBitmap, DrawCopiesTheScaledPictureAtTheRectangle) {
    TSmoothBitmap bmp = Picture(9, 7, 8);
    TBitmap target = Target(40, 30);
    bmp.Draw(target.Canvas(), QRect(5, 3, 20, 15));
    const QImage scaled = SmoothScaling::Scale(bmp, 20, 15);
    const QImage drawn = target.ToQImage();
    // Scale leaves the fourth byte at zero, so the wanted pixel is made opaque before the
    // comparison.
    for (int y = 0; y < 15; ++y)
        for (int x = 0; x < 20; ++x) ASSERT_EQ(drawn.pixel(x + 5, y + 3), scaled.pixel(x, y) | 0xFF000000u);
    // These pixels touch the rectangle from outside: column 4 is just left of it, and column 25 =
    // 5 + 20 is just right of it in its last row, 17.
    EXPECT_EQ(drawn.pixel(4, 3), qRgb(255, 255, 255));
    EXPECT_EQ(drawn.pixel(25, 17), qRgb(255, 255, 255));
}

// Lack of memory for the buffer: the plain stretching instead, no event.
TEST(SmoothBitmap, FailedScalingFallsBackToPlainDrawing) {
    TSmoothBitmap bmp = Picture(4, 4, 9);
    TBitmap target = Target(400, 400);
    // Target and comparison picture are made before the cap goes down, since 400 × 400 pixels at
    // three bytes already need 480000 bytes.
    const QImage plain = PlainAt(bmp, 400, 400);
    int scaled = 0;
    bmp.OnScaled = [&](TSmoothBitmap*, const QString&) { ++scaled; };
    GraphicsLimits::SetMemoryCap(100000);
    bmp.Draw(target.Canvas(), QRect(0, 0, 400, 400));
    GraphicsLimits::SetMemoryCap(GraphicsLimits::DefaultMemoryCap);
    EXPECT_EQ(scaled, 0);
    EXPECT_EQ(target.ToQImage(), plain);

    // A failing handler counts as a failed scaling too.
    bmp.OnScaled = [](TSmoothBitmap*, const QString&) { throw Exception(QStringLiteral("x")); };
    TBitmap second = Target(400, 400);
    // The exception must not leave Draw, and the canvas has to end up with the plain stretching,
    // not the smooth result.
    EXPECT_NO_THROW(bmp.Draw(second.Canvas(), QRect(0, 0, 400, 400)));
    EXPECT_EQ(second.ToQImage(), plain);
}

TEST(SmoothBitmap, AssignAndCopiesTakeSmoothButNotTheEvent) {
    TSmoothBitmap source = Picture(3, 3);
    source.Smooth = false;
    source.OnScaled = [](TSmoothBitmap*, const QString&) {};
    TSmoothBitmap target;
    target.Assign(source);
    EXPECT_FALSE(target.Smooth);
    // The handler stays with the object it was set on; neither assignment nor copying passes it
    // along.
    EXPECT_FALSE(target.OnScaled);
    EXPECT_EQ(target.Width(), 3);
    const TSmoothBitmap copy(source);
    EXPECT_FALSE(copy.Smooth);
    EXPECT_FALSE(copy.OnScaled);
    const auto clone = source.Clone();
    EXPECT_STREQ(clone->ClassName(), "TSmoothBitmap");
    // Clone returns the base type. The cast to a reference throws if the copy is not a
    // TSmoothBitmap.
    EXPECT_FALSE(dynamic_cast<TSmoothBitmap&>(*clone).Smooth);

    // From a plain bitmap: the pixels, Smooth unchanged.
    TBitmap plain;
    plain.SetPixelFormat(pf24bit);
    plain.SetSize(5, 2);
    TSmoothBitmap fresh;
    EXPECT_TRUE(fresh.Smooth);
    fresh.Assign(plain);
    EXPECT_TRUE(fresh.Smooth);
    EXPECT_EQ(fresh.Width(), 5);
}

TEST(SmoothBitmap, RegistersInPlaceOfThePlainBitmap) {
    RegisterPlatformGraphics();
    // Must follow the platform registration: it takes the place of the TBitmap entry made there.
    RegisterSmoothBitmap();
    for (const auto& f : TPicture::FileFormats()) EXPECT_NE(f.ClassName, "TBitmap");
    const auto* format = TPicture::FindFormat(QStringLiteral("BMP"));
    ASSERT_NE(format, nullptr);
    EXPECT_EQ(format->ClassName, "TSmoothBitmap");
    EXPECT_EQ(format->Description, "Bitmaps");
    // Goes through the format's own factory, which must produce the class that the entry names.
    EXPECT_STREQ(format->Create()->ClassName(), "TSmoothBitmap");
}

TEST(ElapsedTime, LongTimeThenMilliseconds) {
    using namespace std::chrono;
    // The end points are computed from one starting point, so the test neither waits nor depends
    // on the clock's speed.
    const steady_clock::time_point t0 = steady_clock::now();
    // The milliseconds follow the dot as a plain number without leading zeros, so 2 seconds and 45
    // milliseconds read 02.45.
    EXPECT_EQ(TimeDiffToStr(t0, t0 + milliseconds(2045)), "00:00:02.45");
    EXPECT_EQ(TimeDiffToStr(t0, t0), "00:00:00.0");
    EXPECT_EQ(TimeDiffToStr(t0, t0 + hours(1) + minutes(2) + seconds(3) + milliseconds(500)), "01:02:03.500");
    // Parts of a millisecond are cut off: 1999 microseconds count as 1, not 2.
    EXPECT_EQ(TimeDiffToStr(t0, t0 + microseconds(1999)), "00:00:00.1");
}
