// The 64-bit progress bar: an empty bar for maximum 0, sizes beyond int.
#include <gtest/gtest.h>

#include "platform/ui/ProgressBar.h"

TEST(ProgressBar, MaximumZeroIsAnEmptyBarNotABusyOne) {
    TProgressBar bar;
    bar.SetPosition(40);
    bar.SetMax(0);
    // QProgressBar shows a busy indicator for a range of 0..0.
    EXPECT_GT(bar.maximum(), bar.minimum());
    EXPECT_EQ(bar.value(), 0);
    EXPECT_EQ(bar.Position(), 0);
    bar.SetPosition(5);
    EXPECT_EQ(bar.value(), 0);
    bar.SetMax(10);
    bar.SetPosition(5);
    EXPECT_EQ(bar.maximum(), 10);
    EXPECT_EQ(bar.value(), 5);
}

TEST(ProgressBar, SizesBeyondIntAreScaledAndPositionsClamped) {
    TProgressBar bar;
    const std::int64_t big = std::int64_t(5) << 32;
    bar.SetMax(big);
    bar.SetPosition(big / 2);
    EXPECT_LE(bar.maximum(), 0x7FFFFFFF);
    EXPECT_NEAR(double(bar.value()) / bar.maximum(), 0.5, 1e-6);
    bar.SetPosition(big * 2);
    EXPECT_EQ(bar.Position(), big);
    bar.SetPosition(-3);
    EXPECT_EQ(bar.Position(), 0);
    bar.SetMax(-1);
    EXPECT_EQ(bar.Max(), 0);
}
