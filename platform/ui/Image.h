#pragma once
// The image control: shows a picture, optionally stretched, centred or with
// kept proportions.
#include <QWidget>

#include "platform/graphics/Graphics.h"

class TImage : public QWidget {
    Q_OBJECT
public:
    explicit TImage(QWidget* parent = nullptr);
    TPicture& Picture() { return FPicture; }
    const TPicture& Picture() const { return FPicture; }
    // Call after the picture changed.
    void PictureChanged() { update(); }

    bool Stretch = false;
    bool Center = false;
    bool Proportional = false;

    void SetStretch(bool on) {
        Stretch = on;
        update();
    }
    void SetCenter(bool on) {
        Center = on;
        update();
    }
    void SetProportional(bool on) {
        Proportional = on;
        update();
    }
    // Where the picture is drawn inside the control.
    QRect DestRect() const;

signals:
    void Click();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    TPicture FPicture;
};
