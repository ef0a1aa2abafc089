#pragma once
// Transitions: a finished picture comes onto the screen in steps, a few rows,
// columns or bands at a time, each step lasting at least StepTime.
//
// The steps are written into the window's front buffer and the changed region
// is repainted at once through the target's Repaint, because no messages are
// handled while a transition runs. Between steps the thread sleeps to the
// step's deadline instead of spinning.
#include <QImage>
#include <QRegion>

#include <chrono>
#include <cstdint>
#include <functional>

class TBitmap;

// Where a transition draws: a 32-bit image (RGB32 or ARGB32, any other
// format is painted through QPainter) whose point (0, 0) is the source's, and
// the synchronous repaint of a changed region of it.
struct TBlendTarget {
    QImage* Buffer = nullptr;
    std::function<void(const QRegion&)> Repaint;
};

enum TBlendEffect : std::uint8_t {
    beCopy = 0,
    beRandomWipe = 1,
    beBlindsDown = 2,
    beBlindsUp = 3,
    beBandsDown = 4,
    beBandsUp = 5,
    beBlindsRight = 6,
    beBlindsLeft = 7,
    beSlideFromTop = 8,
    beSlideFromBottom = 9,
    beSlideFromLeft = 10,
    beSlideFromRight = 11,
    beBandsConverge = 12,
};

namespace Blendings {
constexpr int StepTime = 10;    // ms, the least time of one step
constexpr int BlindPitch = 20;  // pixels and steps of the blinds
constexpr int SlideSteps = 30;
constexpr int HighestEffect = 12;

// Band height of effects 4, 5 and 12 for a bitmap of that height. Below 160
// pixels the plain formula gives 0, which would never advance; one row is
// the least band.
int BandHeight(int height);

// The clock of the steps; tests install a fake one that never really waits.
class TStepClock {
public:
    using TimePoint = std::chrono::steady_clock::time_point;
    virtual ~TStepClock() = default;
    virtual TimePoint Now() = 0;
    virtual void SleepUntil(TimePoint deadline) = 0;
};
// nullptr restores the system clock.
void SetStepClock(TStepClock* clock);
TStepClock& StepClock();

// A whole number 0 .. n − 1 for the random choice; an empty function restores
// the process-wide generator.
void SetRandom(std::function<int(int)> random);
int Random(int n);
}  // namespace Blendings

// Runs the effect with that number; numbers above 12 do nothing.
void ShowBlending(const TBitmap& Source, TBlendTarget& Target, std::uint8_t Effect);
// Effect random(12) + 1, where 1 stands for one of the wipes 2 to 11.
// Returns the effect that ran.
int ShowRandomBlending(const TBitmap& Source, TBlendTarget& Target);
// Effect random(10) + 2; returns it.
int ShowRandomWipe(const TBitmap& Source, TBlendTarget& Target);

void StartStepTimer();
// Waits until at least Milliseconds have passed since StartStepTimer.
void WaitStep(int Milliseconds);

void BlendCopy(const TBitmap& Source, TBlendTarget& Target);
void BlendBlindsDown(const TBitmap& Source, TBlendTarget& Target);
void BlendBlindsUp(const TBitmap& Source, TBlendTarget& Target);
void BlendBandsDown(const TBitmap& Source, TBlendTarget& Target);
void BlendBandsUp(const TBitmap& Source, TBlendTarget& Target);
void BlendBlindsRight(const TBitmap& Source, TBlendTarget& Target);
void BlendBlindsLeft(const TBitmap& Source, TBlendTarget& Target);
void BlendSlideFromTop(const TBitmap& Source, TBlendTarget& Target);
void BlendSlideFromBottom(const TBitmap& Source, TBlendTarget& Target);
void BlendSlideFromLeft(const TBitmap& Source, TBlendTarget& Target);
void BlendSlideFromRight(const TBitmap& Source, TBlendTarget& Target);
void BlendBandsConverge(const TBitmap& Source, TBlendTarget& Target);
