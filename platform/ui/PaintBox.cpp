/*
 * Forwards painting and mouse releases to the handlers OnPaint and OnMouseUp, both run under
 * Guarded. Without a handler each event gets a plain default.
 */
#include "platform/ui/PaintBox.h"

#include "platform/system/Application.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>

TPaintBox::TPaintBox(QWidget* parent) : QWidget(parent) {
    setFocusPolicy(Qt::NoFocus);
    // Everything is painted by the handler; nothing to erase first.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void TPaintBox::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    if (!OnPaint) {
        // Qt does not erase an opaque widget, so without a handler the background must be filled
        // here.
        painter.fillRect(event->rect(), palette().window());
        return;
    }
    const QRect dirty = event->rect();
    Guarded([&] { OnPaint(painter, dirty); });
}

void TPaintBox::mouseReleaseEvent(QMouseEvent* event) {
    if (!OnMouseUp) {
        // The base class ignores the event, which lets it travel on to the parent.
        QWidget::mouseReleaseEvent(event);
        return;
    }
    const QPoint p = event->position().toPoint();
    Guarded([&] { OnMouseUp(event->button(), event->modifiers(), p.x(), p.y()); });
}
