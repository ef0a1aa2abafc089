/*
 * Checks the conversions between millimetres and pixels and the rounding to whole pixels. The
 * resolution behind them is global state, so a test sets the one it needs and the fixture returns
 * to the screen's afterwards.
 */
#include "printing/Units.h"

#include <gtest/gtest.h>
#include <QGuiApplication>
#include <QScreen>

#include <cmath>

namespace {

class UnitsTest : public ::testing::Test {
protected:
    void TearDown() override { UseScreenResolution(); }
};

}  // namespace

TEST_F(UnitsTest, ConversionsRoundTripAtScreenResolution) {
    SetResolution(96, 96);
    // Exact up to the last bits of the extended format.
    EXPECT_NEAR(static_cast<double>(MMToPixelX(25.4L)), 96.0, 1e-15);
    EXPECT_NEAR(static_cast<double>(PixelToMMX(96)), 25.4, 1e-15);
    EXPECT_NEAR(static_cast<double>(MMToPixelY(PixelToMMY(1234))), 1234.0, 1e-12);
}

TEST_F(UnitsTest, EachAxisHasItsOwnFactor) {
    SetResolution(600, 300);
    EXPECT_EQ(ResolutionX(), 600);
    EXPECT_EQ(ResolutionY(), 300);
    EXPECT_NEAR(static_cast<double>(MMToPixelX(25.4L)), 600.0, 1e-13);
    EXPECT_NEAR(static_cast<double>(MMToPixelY(25.4L)), 300.0, 1e-13);
    EXPECT_NEAR(static_cast<double>(PixelToMMX(600)), 25.4, 1e-15);
    // At 300 dpi 600 pixels are two inches, 50.8 mm, twice the result of the other axis.
    EXPECT_NEAR(static_cast<double>(PixelToMMY(600)), 50.8, 1e-14);
}

TEST_F(UnitsTest, NoResolutionOfZeroOrLessIsTaken) {
    SetResolution(300, 300);
    for (const auto& [x, y] : {std::pair{0, 300}, {300, 0}, {-600, 600}}) {
        EXPECT_ANY_THROW(SetResolution(x, y)) << x << " x " << y;
        // A refused pair leaves the earlier 300 in place; a resolution of 0 would make the factor
        // 25.4 / dpi infinite.
        EXPECT_EQ(ResolutionX(), 300);
        EXPECT_TRUE(std::isfinite(static_cast<double>(PixelToMMFactorX())));
    }
}

TEST_F(UnitsTest, ScreenResolutionIsTheScreensLogicalDpi) {
    // A different resolution first, so that the screen's value must come from the call.
    SetResolution(600, 600);
    UseScreenResolution();
    const int screen = int(std::nearbyint(QGuiApplication::primaryScreen()->logicalDotsPerInch()));
    EXPECT_EQ(ResolutionX(), screen);
    EXPECT_EQ(ResolutionY(), screen);
}

TEST_F(UnitsTest, PixelsRoundHalvesToEven) {
    const struct {
        long double value;
        int pixels;
    } cases[] = {{0.5L, 0},   {1.5L, 2},    {2.5L, 2},        {-0.5L, 0},
                 {-1.5L, -2}, {2.4999L, 2}, {1e30L, INT_MAX}, {-1e30L, INT_MIN}};
    // Halfway values go to the even neighbour, so 1.5 and 2.5 both give 2; values outside int are
    // clamped to its limits.
    for (const auto& c : cases) EXPECT_EQ(RoundToPixels(c.value), c.pixels) << static_cast<double>(c.value);
}
