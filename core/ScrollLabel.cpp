#include "core/ScrollLabel.h"

#include "platform/system/Timer.h"

#include <QFontMetrics>

TScrollLabel::TScrollLabel(QWidget* parent) : QLabel(parent), FTimer(std::make_unique<TTimer>()) {
    setTextFormat(Qt::PlainText);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    FTimer->SetEnabled(false);
    FTimer->SetInterval(FInterval);
    FTimer->OnTimer = [this] { ScrollStep(); };
}

TScrollLabel::~TScrollLabel() = default;

void TScrollLabel::SetInterval(int milliseconds) {
    FInterval = milliseconds;
    FTimer->SetInterval(milliseconds);
}

void TScrollLabel::SetCaption(const QString& caption) {
    FCaption = caption;
    FScrollPos = 0;
    setText(caption);
    updateGeometry();
}

bool TScrollLabel::Active() const { return FTimer->Enabled(); }

void TScrollLabel::SetActive(bool active) { FTimer->SetEnabled(active); }

void TScrollLabel::ScrollStep() {
    ++FScrollPos;
    // Never start in the middle of a character that takes two code units.
    if (FScrollPos >= 2 && FScrollPos <= FCaption.size() && FCaption.at(FScrollPos - 1).isLowSurrogate()) ++FScrollPos;
    if (FScrollPos > FCaption.size()) FScrollPos = 1;
    setText(FCaption.mid(FScrollPos - 1));
    update();
}

// Independent of the scroll position, so a running marquee does not make its
// layout work on every tick.
QSize TScrollLabel::sizeHint() const {
    const QFontMetrics metrics(font());
    return {metrics.horizontalAdvance(FCaption), metrics.height()};
}

QSize TScrollLabel::minimumSizeHint() const { return {0, QFontMetrics(font()).height()}; }
