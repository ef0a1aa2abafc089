/*
 * Checks when TTimer starts, restarts and fires, in real time. Tests that wait for ticks run the
 * application's messages through SpinUntil; the countdown test sleeps and compares RemainingTime
 * instead. The later tests use handlers that throw, run a nested loop or destroy their own timer.
 */
#include "platform/system/Application.h"
#include "platform/system/Timer.h"

#include "common/TestSupport.h"

#include <gtest/gtest.h>
#include <QDeadlineTimer>
#include <QThread>

#include <memory>
#include <stdexcept>

namespace {

// Lets events run until the condition holds or a generous deadline passes.
template <typename Cond>
bool SpinUntil(Cond cond, int ms = 5000) {
    QDeadlineTimer deadline(ms);
    while (!cond() && !deadline.hasExpired()) {
        Application::ProcessMessages();
        QThread::msleep(1);
    }
    // Asked once more, so a condition met in the last round counts even if the deadline has
    // passed.
    return cond();
}

}  // namespace

TEST(Timer, NewTimerIsEnabledWithOneSecond) {
    TTimer timer;
    EXPECT_TRUE(timer.Enabled());
    EXPECT_EQ(timer.Interval(), 1000);
    EXPECT_TRUE(timer.Running());
}

TEST(Timer, IntervalOfZeroOrLessNeverFires) {
    for (int interval : {0, -1, -1000}) {
        SCOPED_TRACE(interval);
        TTimer timer;
        int ticks = 0;
        timer.OnTimer = [&] { ++ticks; };
        timer.SetInterval(interval);
        // Switching off and on again must not start it either: it is enabled but not running.
        timer.SetEnabled(false);
        timer.SetEnabled(true);
        EXPECT_TRUE(timer.Enabled());
        EXPECT_FALSE(timer.Running());
        SpinUntil([] { return false; }, 30);
        EXPECT_EQ(ticks, 0);
    }
}

TEST(Timer, EnablingStartsAFullIntervalAndSettingTheIntervalRestarts) {
    TTimer timer;
    timer.SetEnabled(false);
    timer.SetInterval(1000);
    EXPECT_FALSE(timer.Running());
    timer.SetEnabled(true);
    EXPECT_GT(timer.RemainingTime(), 900);

    QThread::msleep(300);
    // About 300 of the 1000 ms are gone. A restart would bring the rest back to nearly 1000, so
    // 700 tells going on from starting again.
    ASSERT_LE(timer.RemainingTime(), 700);
    timer.SetEnabled(true);  // already on: the countdown goes on
    EXPECT_LE(timer.RemainingTime(), 700);
    timer.SetInterval(1000);  // the same value still restarts it
    EXPECT_GT(timer.RemainingTime(), 700);

    timer.SetInterval(200000);
    EXPECT_GT(timer.RemainingTime(), 1000);

    timer.SetEnabled(false);
    timer.SetInterval(50);  // setting the interval does not switch it on
    EXPECT_FALSE(timer.Running());
}

TEST(Timer, FiresAndKeepsFiringAfterAnError) {
    MessageRecorder boxes;
    TTimer timer;
    int ticks = 0;
    timer.OnTimer = [&] {
        if (++ticks == 1) throw std::runtime_error("Fehler im Zeitgeber");
    };
    timer.SetInterval(1);
    // Three ticks prove that the exception in the first did not stop the timer; it shows up as a
    // single message box.
    EXPECT_TRUE(SpinUntil([&] { return ticks >= 3; }));
    ASSERT_EQ(boxes.Boxes.size(), 1u);
    EXPECT_EQ(boxes.Boxes[0].text, QStringLiteral("Fehler im Zeitgeber"));
}

TEST(Timer, NoSecondTickWhileTheFirstIsRunning) {
    TTimer timer;
    timer.SetInterval(1);
    // A tick delivered inside the nested loop would raise depth to 2, and deepest would keep that.
    int depth = 0, deepest = 0, ticks = 0;
    timer.OnTimer = [&] {
        ++ticks;
        ++depth;
        deepest = std::max(deepest, depth);
        if (ticks == 1)  // like a message box: a nested loop that runs the timers
            SpinUntil([] { return false; }, 30);
        --depth;
    };
    EXPECT_TRUE(SpinUntil([&] { return ticks >= 2; }));
    EXPECT_EQ(deepest, 1);
}

TEST(Timer, HandlerMayFreeItsTimer) {
    auto timer = std::make_unique<TTimer>();
    timer->SetInterval(1);
    bool ran = false;
    timer->OnTimer = [&] {
        // Set before the reset, which destroys the timer and the handler stored in it; nothing
        // captured is used afterwards.
        ran = true;
        timer.reset();  // a form closing itself from its timer
    };
    EXPECT_TRUE(SpinUntil([&] { return ran; }));
    EXPECT_EQ(timer, nullptr);
}
