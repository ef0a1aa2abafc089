#pragma once
// A window timer as the forms know it. A new timer is enabled with an interval
// of 1000 ms, as designed forms expect; it only calls OnTimer when one is set.
// - An interval of 0 or less never fires.
// - Switching Enabled on starts a full interval (switching it on while it is
//   already on changes nothing).
// - Setting the interval restarts the countdown while enabled, even with the
//   same value.
// OnTimer runs under Guarded. A tick that comes while the previous one is
// still running (its handler shows a message box) is dropped, so boxes do not
// pile up.
#include <QObject>

#include <functional>
#include <memory>

class QTimer;

class TTimer : public QObject {
public:
    explicit TTimer(QObject* owner = nullptr);
    ~TTimer() override;

    int Interval() const { return FInterval; }
    void SetInterval(int milliseconds);
    bool Enabled() const { return FEnabled; }
    void SetEnabled(bool enabled);

    std::function<void()> OnTimer;

    // Whether a countdown runs, and what is left of it (for tests).
    bool Running() const;
    int RemainingTime() const;

private:
    void Update();
    void Tick();
    std::unique_ptr<QTimer> FTimer;
    int FInterval = 1000;
    bool FEnabled = true;
    bool FInTick = false;
};
