#include "publish/BlinkUnit.h"

#include "platform/system/Timer.h"

TBlinkLabel::TBlinkLabel(QWidget* parent) : QLabel(parent), FTimer(std::make_unique<TTimer>()) {
    SetInterval(1000);
    FTimer->OnTimer = [this] { BlinkStep(); };
    FTimer->SetEnabled(true);
}

// The timer goes first, so no tick reaches a label half destroyed.
TBlinkLabel::~TBlinkLabel() { FTimer.reset(); }

void TBlinkLabel::SetInterval(int value) {
    FInterval = value;
    UpdateInterval();
}

bool TBlinkLabel::Blink() const { return FTimer->Enabled(); }

void TBlinkLabel::SetBlink(bool value) { FTimer->SetEnabled(value); }

void TBlinkLabel::UpdateInterval() {
    const int length = isHidden() ? FInterval / 3 : FInterval;
    // Setting the timer restarts its countdown: only a new length may.
    if (FTimer->Interval() != length) FTimer->SetInterval(length);
}

void TBlinkLabel::BlinkStep() {
    setVisible(isHidden());
    UpdateInterval();
}
