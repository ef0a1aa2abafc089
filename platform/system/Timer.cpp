#include "platform/system/Timer.h"

#include "platform/system/Application.h"

#include <QPointer>
#include <QTimer>

TTimer::TTimer(QObject* owner) : QObject(owner), FTimer(std::make_unique<QTimer>()) {
    // Precise, so an interval means what it says (the slide pause).
    FTimer->setTimerType(Qt::PreciseTimer);
    QObject::connect(FTimer.get(), &QTimer::timeout, this, [this] { Tick(); });
    Update();
}

TTimer::~TTimer() = default;

void TTimer::SetInterval(int milliseconds) {
    FInterval = milliseconds;
    Update();
}

void TTimer::SetEnabled(bool enabled) {
    if (enabled == FEnabled) return;
    FEnabled = enabled;
    Update();
}

bool TTimer::Running() const { return FTimer->isActive(); }

int TTimer::RemainingTime() const { return FTimer->remainingTime(); }

void TTimer::Update() {
    FTimer->stop();
    if (FEnabled && FInterval > 0) FTimer->start(FInterval);
}

void TTimer::Tick() {
    if (FInTick || !OnTimer) return;
    FInTick = true;
    // The handler may free the timer (a form closing itself): run a copy and
    // touch no member afterwards unless the timer still exists.
    const std::function<void()> handler = OnTimer;
    QPointer<TTimer> alive(this);
    Guarded([&handler] { handler(); });
    if (alive) FInTick = false;
}
