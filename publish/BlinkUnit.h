#pragma once
// A label that blinks on its own timer: Interval milliseconds shown, a third
// of that hidden.
#include <QLabel>

#include <memory>

class TTimer;

class TBlinkLabel : public QLabel {
public:
    explicit TBlinkLabel(QWidget* parent = nullptr);
    ~TBlinkLabel() override;

    int Interval() const { return FInterval; }
    // Restarts the current phase at once when its length changes.
    void SetInterval(int value);
    // Whether it blinks; off stops it in the phase it is in.
    bool Blink() const;
    void SetBlink(bool value);

    // The timer's tick: the other phase begins.
    void BlinkStep();
    const TTimer& Timer() const { return *FTimer; }

private:
    void UpdateInterval();
    int FInterval = 0;
    std::unique_ptr<TTimer> FTimer;
};
