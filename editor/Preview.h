#pragma once
// The full-size picture window: the picture at its own size in a scroll box,
// the window fitted to it at each showing and never larger than the picture.
#include <QSize>

#include "platform/ui/Forms.h"
#include "ui_PreviewForm.h"

// The client size for a picture: the picture and the box's 2-pixel border
// on each side, within the room the screen has.
QSize PreviewClientSize(QSize picture, QSize room);

class TPreviewForm : public TForm, public Ui::PreviewForm {
    Q_OBJECT
public:
    TPreviewForm();
    ~TPreviewForm() override;

    // Image1 takes its picture's size (after the picture changed).
    void PictureLoaded();

protected:
    void FormActivate() override;
};

// The window while it exists.
extern TPreviewForm* PreviewForm;
