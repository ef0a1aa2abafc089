/*
 * Draws a picture scaled into a widget and reports clicks on it. Painting asks DestRect for the
 * target rectangle, which follows from the three public flags, the picture size and the current
 * widget size, so nothing needs updating on a resize.
 */
#include "platform/ui/Image.h"

#include <QMouseEvent>
#include <QPainter>

#include "platform/system/Application.h"

TImage::TImage(QWidget* parent) : QWidget(parent) {}

QRect TImage::DestRect() const {
    const int pw = FPicture.Width(), ph = FPicture.Height();
    int w = pw, h = ph;
    // Proportional alone only shrinks a picture that is too large; together with Stretch it also
    // enlarges.
    if (Stretch || (Proportional && (pw > width() || ph > height()))) {
        if (Proportional && pw > 0 && ph > 0) {
            // Cross-multiplying in 64 bits compares the aspect ratios without rounding or int
            // overflow. A 400x400 picture in a 200x100 control gives 80000 > 40000, so the height
            // limits: h = 100, w = 100, and Center then sets x = 50.
            if (std::int64_t(width()) * ph > std::int64_t(height()) * pw) {
                h = height();
                w = int(std::int64_t(pw) * h / ph);
            } else {
                w = width();
                h = int(std::int64_t(ph) * w / pw);
            }
        } else {
            w = width();
            h = height();
        }
    }
    int x = 0, y = 0;
    if (Center) {
        // Negative when an unscaled picture is wider than the control, which crops both sides
        // evenly.
        x = (width() - w) / 2;
        y = (height() - h) / 2;
    }
    return QRect(x, y, w, h);
}

void TImage::paintEvent(QPaintEvent*) {
    TGraphic* g = FPicture.Graphic();
    if (!g || g->Empty()) return;
    Guarded([&] {
        QPainter painter(this);
        TCanvas canvas(&painter, size(), [this](const QRect& r) { return grab(r).toImage(); });
        g->Draw(canvas, DestRect());
    });
}

void TImage::mouseReleaseEvent(QMouseEvent* event) {
    // A release outside the control, after dragging away, is no click.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) emit Click();
    QWidget::mouseReleaseEvent(event);
}
