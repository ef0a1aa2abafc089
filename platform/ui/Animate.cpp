/*
 * Paints a looping file animation whose picture depends only on the chosen kind and the frame
 * number. While the timer is enabled, its tick advances the frame and requests a repaint;
 * paintEvent then works out the sheet's place, turn and size afresh from that frame. Nothing is
 * kept between paints, so a stopped animation still redraws its last frame correctly.
 */
#include "platform/ui/Animate.h"

#include "platform/system/Timer.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>
#include <numbers>

namespace {

constexpr int Frames = 16;
// Drawn in a design space of 272 x 60, scaled to the control.
constexpr double DesignWidth = 272;
constexpr double DesignHeight = 60;

void DrawFolder(QPainter& p, const QRectF& r) {
    QPainterPath back;
    back.moveTo(r.left(), r.top() + 6);
    back.lineTo(r.left(), r.bottom());
    back.lineTo(r.right(), r.bottom());
    back.lineTo(r.right(), r.top() + 10);
    back.lineTo(r.left() + r.width() * 0.45, r.top() + 10);
    back.lineTo(r.left() + r.width() * 0.38, r.top() + 4);
    back.lineTo(r.left() + 4, r.top() + 4);
    back.closeSubpath();
    p.setPen(QPen(QColor(150, 110, 20), 1));
    p.setBrush(QColor(230, 180, 60));
    p.drawPath(back);
    p.setBrush(QColor(250, 210, 100));
    p.drawRect(QRectF(r.left(), r.top() + 16, r.width(), r.height() - 16));
}

// The sheet is drawn around the origin, so it turns and shrinks about its own centre; save and
// restore keep this transform from the caller's painter.
void DrawSheet(QPainter& p, QPointF centre, double angle, double scale) {
    p.save();
    p.translate(centre);
    p.rotate(angle);
    p.scale(scale, scale);
    const QRectF sheet(-9, -12, 18, 24);
    p.setPen(QPen(QColor(90, 90, 90), 1));
    p.setBrush(Qt::white);
    p.drawRect(sheet);
    p.setPen(QPen(QColor(80, 120, 200), 1));
    for (int line = 0; line < 4; ++line) p.drawLine(QPointF(-6, -7 + line * 5), QPointF(6, -7 + line * 5));
    p.restore();
}

void DrawBin(QPainter& p, const QRectF& r) {
    QPainterPath body;
    body.moveTo(r.left() + 3, r.top() + 8);
    body.lineTo(r.left() + 7, r.bottom());
    body.lineTo(r.right() - 7, r.bottom());
    body.lineTo(r.right() - 3, r.top() + 8);
    body.closeSubpath();
    p.setPen(QPen(QColor(60, 80, 90), 1));
    p.setBrush(QColor(150, 175, 185));
    p.drawPath(body);
    for (int rib = 1; rib < 4; ++rib) {
        const double x = r.left() + r.width() * rib / 4.0;
        p.drawLine(QPointF(x, r.top() + 12), QPointF(x, r.bottom() - 4));
    }
    p.setBrush(QColor(120, 145, 155));
    p.drawRect(QRectF(r.left(), r.top() + 3, r.width(), 5));
    p.drawRect(QRectF(r.center().x() - 5, r.top(), 10, 3));
}

}  // namespace

TAnimate::TAnimate(QWidget* parent) : QWidget(parent), FTimer(std::make_unique<TTimer>()) {
    // A new timer is already enabled, so it is switched off before the interval is set, which
    // would otherwise restart its countdown.
    FTimer->SetEnabled(false);
    FTimer->SetInterval(FrameInterval);
    FTimer->OnTimer = [this] { Step(); };
}

TAnimate::~TAnimate() = default;

void TAnimate::SetCommonAVI(TCommonAVI avi) {
    FCommonAVI = avi;
    FFrame = 0;
    update();
}

bool TAnimate::Active() const { return FTimer->Enabled(); }

void TAnimate::SetActive(bool active) {
    if (active == Active()) return;
    if (active) {
        FFrame = 0;
        update();
    }
    // Without an animation the timer stays off, so Active() still reports false after
    // SetActive(true).
    FTimer->SetEnabled(active && FCommonAVI != aviNone);
}

int TAnimate::FrameCount() const { return FCommonAVI == aviNone ? 0 : Frames; }

void TAnimate::Step() {
    // With aviNone the count is 0, and the remainder below would divide by zero.
    if (FrameCount() == 0) return;
    FFrame = (FFrame + 1) % FrameCount();
    update();
}

void TAnimate::paintEvent(QPaintEvent*) {
    if (FCommonAVI == aviNone) return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The smaller ratio keeps the proportions and the rest is split into equal margins: at 544 x
    // 60, s is 1 and the drawing starts at x = 136.
    const double s = std::min(width() / DesignWidth, height() / DesignHeight);
    p.translate((width() - DesignWidth * s) / 2, (height() - DesignHeight * s) / 2);
    p.scale(s, s);

    const QRectF from(14, 14, 52, 40);
    const QRectF to(DesignWidth - 66, 14, 52, 40);
    DrawFolder(p, from);
    if (FCommonAVI == aviCopyFiles)
        DrawFolder(p, to);
    else
        DrawBin(p, QRectF(to.left() + 10, 10, 34, 46));

    // One flight per cycle, along an arc from the first picture to the second;
    // the sheet, turned any way, stays inside the control at the arc's top.
    const double t = double(FFrame) / (Frames - 1);
    // t runs from 0 at frame 0 to 1 at frame 15, so x goes from 40 to 232, while y rises from 36
    // to 18 halfway and returns.
    const double x = from.center().x() + (to.center().x() - from.center().x()) * t;
    const double y = 36 - std::sin(t * std::numbers::pi) * 18;
    const double angle = FCommonAVI == aviCopyFiles ? (t - 0.5) * 40 : t * 300;
    // Over the last 30 % of the flight a deleted sheet shrinks into the bin, from full size at t =
    // 0.7 to 0.3 at t = 1.
    const double scale = FCommonAVI == aviDeleteFile && t > 0.7 ? 1 - (t - 0.7) / 0.3 * 0.7 : 1;
    DrawSheet(p, QPointF(x, y), angle, scale);
}
