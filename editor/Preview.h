#pragma once
// The full-size picture window: the picture at its own size in a scroll box,
// the window fitted to it at each showing and never larger than the picture.
// A picture larger than the screen shows scaled down to fit.
#include <QMargins>
#include <QRect>
#include <QSize>

#include "platform/ui/Forms.h"
#include "ui_PreviewForm.h"

// Where the window goes, frame included, and how large its picture shows:
// the picture and the box's 2-pixel border on each side at the window's
// place (topLeft, the frame's corner), the whole window kept inside the
// screen's available area, a larger picture scaled down with its proportions.
struct TPreviewPlacement {
    QRect Window;   // with the frame
    QSize Picture;  // as shown
};
TPreviewPlacement PlacePreviewWindow(QSize picture, QPoint topLeft, QMargins frame, const QRect& available);

class TPreviewForm : public TForm, public Ui::PreviewForm {
    Q_OBJECT
public:
    TPreviewForm();
    ~TPreviewForm() override;

    // Image1 takes its picture's size (after the picture changed).
    void PictureLoaded();

protected:
    void FormActivate() override;
    void FormKeyDown(int& Key, Qt::KeyboardModifiers Shift) override;
    void moveEvent(QMoveEvent* event) override;

private:
    void Place();
    bool FPlacedWithFrame = false;
    QSize FPlacedSize;
};

// The window while it exists.
extern TPreviewForm* PreviewForm;
