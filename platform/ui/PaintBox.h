#pragma once
// A control that paints itself through its owner's handler and reports mouse
// releases; it takes no focus.
#include <QWidget>

#include <functional>

class TPaintBox : public QWidget {
    Q_OBJECT
public:
    explicit TPaintBox(QWidget* parent = nullptr);

    // Called under Guarded with a painter on the control and the dirty rectangle.
    std::function<void(QPainter& painter, const QRect& dirty)> OnPaint;
    // Button, keyboard modifiers and the position in the control.
    std::function<void(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y)> OnMouseUp;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
};
