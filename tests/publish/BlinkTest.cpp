// The blinking label's phases, read from its timer's state; ticks are run
// by hand.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QWidget>

#include "platform/system/Timer.h"
#include "publish/BlinkUnit.h"

namespace {

// Until the countdown has visibly run (a millisecond or two), so that a
// restart would show.
void LetTheCountdownRun(const TTimer& timer) {
    QElapsedTimer clock;
    clock.start();
    while (timer.RemainingTime() >= timer.Interval() && clock.elapsed() < 1000) {}
}

// A label on a form, as it always stands (a window of its own starts hidden).
struct OnAForm {
    QWidget form;
    TBlinkLabel& label = *new TBlinkLabel(&form);
};

}  // namespace

TEST(BlinkLabel, BlinksFromConstruction) {
    OnAForm f;
    TBlinkLabel& label = f.label;
    EXPECT_EQ(label.Interval(), 1000);
    EXPECT_TRUE(label.Blink());
    EXPECT_EQ(label.Timer().Interval(), 1000);
    EXPECT_TRUE(label.Timer().Running());
}

TEST(BlinkLabel, AHiddenLabelWaitsAThirdThenShowsForTheInterval) {
    OnAForm f;
    TBlinkLabel& label = f.label;
    label.hide();
    label.SetInterval(500);
    EXPECT_EQ(label.Timer().Interval(), 166);
    label.BlinkStep();
    EXPECT_FALSE(label.isHidden());
    EXPECT_EQ(label.Timer().Interval(), 500);
    label.BlinkStep();
    EXPECT_TRUE(label.isHidden());
    EXPECT_EQ(label.Timer().Interval(), 166);
}

TEST(BlinkLabel, OnlyANewPhaseLengthRestartsThePhase) {
    OnAForm f;
    TBlinkLabel& label = f.label;
    label.hide();
    label.SetInterval(600);  // hidden for 200
    LetTheCountdownRun(label.Timer());
    label.SetInterval(602);  // still 200 hidden: the phase goes on
    EXPECT_LT(label.Timer().RemainingTime(), 200);
    label.SetInterval(900);  // 300 hidden: begins anew
    EXPECT_EQ(label.Timer().Interval(), 300);
    EXPECT_GT(label.Timer().RemainingTime(), 200);
}

TEST(BlinkLabel, BlinkOffFreezesThePhase) {
    OnAForm f;
    TBlinkLabel& label = f.label;
    label.BlinkStep();
    ASSERT_TRUE(label.isHidden());
    label.SetBlink(false);
    EXPECT_FALSE(label.Blink());
    EXPECT_FALSE(label.Timer().Running());
    label.SetInterval(300);
    EXPECT_FALSE(label.Timer().Running());
    EXPECT_TRUE(label.isHidden());
    label.SetBlink(true);
    EXPECT_TRUE(label.Timer().Running());
    EXPECT_EQ(label.Timer().Interval(), 100);
}

TEST(BlinkLabel, ATinyIntervalStaysHiddenAfterItsFirstPhase) {
    OnAForm f;
    TBlinkLabel& label = f.label;
    label.SetInterval(2);
    label.BlinkStep();
    EXPECT_TRUE(label.isHidden());
    EXPECT_EQ(label.Timer().Interval(), 0);
    EXPECT_FALSE(label.Timer().Running());
}
