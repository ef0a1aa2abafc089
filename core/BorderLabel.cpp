/*
 * Paints a caption several times at small offsets, so that the last copy appears outlined, and
 * sizes the widget to the text. Setters that can change the text's extent go through AdjustBounds,
 * which measures with CalcRect; those that change only looks just repaint. TextFlags supplies the
 * flags for both measuring and painting, so the two agree on wrapping, tabs and mnemonics.
 */
#include "core/BorderLabel.h"

#include <QEvent>
#include <QFontMetrics>
#include <QPainter>

#include <algorithm>
#include <array>

namespace {

// The outline: four diagonal copies around the text, then the text itself.
constexpr std::array<QPoint, 4> OutlineOffsets{{{1, 1}, {-1, 1}, {-1, -1}, {1, -1}}};

}  // namespace

TBorderLabel::TBorderLabel(QWidget* parent) : QWidget(parent) {}

void TBorderLabel::SetCaption(const QString& caption) {
    if (caption == FCaption) return;
    FCaption = caption;
    AdjustBounds();
    update();
}

void TBorderLabel::SetBorderColor(TColor color) {
    FBorderColor = color;
    update();
}

void TBorderLabel::SetAlignment(Qt::Alignment alignment) {
    FAlignment = alignment;
    AdjustBounds();
    update();
}

void TBorderLabel::SetWordWrap(bool wordWrap) {
    if (wordWrap == FWordWrap) return;
    FWordWrap = wordWrap;
    AdjustBounds();
    update();
}

void TBorderLabel::SetTransparent(bool transparent) {
    FTransparent = transparent;
    update();
}

// Switching on fits the widget at once; switching off leaves the present geometry as it is.
void TBorderLabel::SetAutoSize(bool autoSize) {
    FAutoSize = autoSize;
    AdjustBounds();
}

void TBorderLabel::SetShowAccelChar(bool show) {
    FShowAccelChar = show;
    AdjustBounds();
    update();
}

TColor TBorderLabel::Color() const { return FromQColor(palette().color(QPalette::Window)); }

// No update() is needed: setPalette sends a PaletteChange event, and changeEvent repaints on it.
void TBorderLabel::SetColor(TColor color) {
    QPalette p = palette();
    p.setColor(QPalette::Window, ToQColor(color));
    setPalette(p);
}

TColor TBorderLabel::FontColor() const { return FromQColor(palette().color(QPalette::WindowText)); }

void TBorderLabel::SetFontColor(TColor color) {
    QPalette p = palette();
    p.setColor(QPalette::WindowText, ToQColor(color));
    setPalette(p);
}

// Right wins over centre if both are set. The vertical flag is fixed to top because paintEvent
// moves the rectangle itself.
int TBorderLabel::TextFlags() const {
    int flags = Qt::TextExpandTabs;
    if (FWordWrap) flags |= Qt::TextWordWrap;
    if (FAlignment & Qt::AlignRight)
        flags |= Qt::AlignRight;
    else if (FAlignment & Qt::AlignHCenter)
        flags |= Qt::AlignHCenter;
    else
        flags |= Qt::AlignLeft;
    if (FShowAccelChar) flags |= Qt::TextShowMnemonic;
    return flags | Qt::AlignTop;
}

// The rectangle the text takes when drawn into rect, from its top left.
QRect TBorderLabel::CalcRect(const QRect& rect, int flags) const {
    QString text = FCaption;
    // An empty caption still takes one line.
    if (text.isEmpty() || (FShowAccelChar && text == QLatin1String("&"))) text += QLatin1Char(' ');
    // The height is left practically unlimited so the whole text is measured; the width stays a
    // limit only when words wrap at it.
    QRect bounds = rect;
    if (!FWordWrap) bounds.setWidth(1 << 20);
    bounds.setHeight(1 << 20);
    constexpr int RightOrCentred = Qt::AlignRight | Qt::AlignHCenter;
    const QRect used = QFontMetrics(font()).boundingRect(bounds, flags & ~RightOrCentred, text);
    return {rect.topLeft(), QSize(used.width(), used.height())};
}

void TBorderLabel::DrawBorderText(QPainter& painter, const QRect& rect, int flags) {
    painter.setFont(font());
    const auto draw = [&](QPoint offset, const QColor& color) {
        painter.setPen(color);
        painter.drawText(rect.translated(offset), flags, FCaption);
    };
    if (isEnabled()) {
        const QColor border = ToQColor(FBorderColor);
        // The outline goes first, as the caption must cover the parts of the copies that overlap
        // it.
        for (const QPoint& offset : OutlineOffsets) draw(offset, border);
        draw({0, 0}, palette().color(QPalette::Active, QPalette::WindowText));
    } else {
        // Engraved: shadow above and left, highlight below right.
        const QColor shadow = ToQColor(clBtnShadow);
        draw({1, -1}, shadow);
        draw({-1, -1}, shadow);
        draw({-1, 1}, shadow);
        draw({1, 1}, ToQColor(clBtnHighlight));
        draw({0, 0}, ToQColor(clBtnFace));
    }
}

void TBorderLabel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    QRect r = rect();
    if (!FTransparent) painter.fillRect(r, palette().color(QPalette::Window));
    const int flags = TextFlags();
    if (!(FAlignment & Qt::AlignTop) && (FAlignment & (Qt::AlignBottom | Qt::AlignVCenter))) {
        // QRect::bottom() is the last row inside, hence the + 1. In a widget 50 high with text 20
        // high, room is 30: bottom layout shifts by 30, centred by 15. Text taller than the widget
        // gives a negative room and moves up.
        const int bottom = CalcRect(r, flags).bottom() + 1;
        const int room = height() - bottom;
        r.translate(0, (FAlignment & Qt::AlignBottom) ? room : room / 2);
    }
    DrawBorderText(painter, r, flags);
}

QSize TBorderLabel::sizeHint() const {
    // With wrapping, the hint's height depends on the current width; without it, CalcRect replaces
    // the 0.
    const QRect used = CalcRect(QRect(0, 0, FWordWrap ? std::max(width(), 1) : 0, 0), TextFlags());
    return used.size();
}

void TBorderLabel::AdjustBounds() {
    // Comes before the FAutoSize check, so a layout asks for the new sizeHint even when the label
    // does not resize itself.
    updateGeometry();
    if (!FAutoSize) return;
    const QRect used = CalcRect(rect(), TextFlags());
    const int newWidth = FWordWrap ? width() : used.width();
    // Shrinking from 80 to 50 wide at x = 100 moves x to 130, and the right edge stays at 180.
    int x = pos().x();
    // Right-aligned text keeps its right edge.
    if (FAlignment & Qt::AlignRight) x += width() - newWidth;
    setGeometry(x, pos().y(), newWidth, used.height());
}

void TBorderLabel::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // A new font changes the text's extent, while enabling and palette changes affect only
    // colours, so a repaint is enough for them.
    if (event->type() == QEvent::FontChange) AdjustBounds();
    if (event->type() == QEvent::EnabledChange || event->type() == QEvent::PaletteChange) update();
}
