// The main window's preview of the selected picture.
#include "editor/Config.h"

#include "core/Tools.h"
#include "platform/graphics/Graphics.h"

#include <QEvent>
#include <QMouseEvent>

#include "editor/Preview.h"

#include <cmath>
#include <cstdlib>

// Centres the picture in the panel, or fills the panel when proportions are not kept. A 400 x 300
// picture in a 200 x 100 panel gets w = 133 and h = 99, placed at (34, 1).
QRect PreviewDrawRect(int panelWidth, int panelHeight, int pictureWidth, int pictureHeight, bool keepProportions) {
    int w = panelWidth, h = panelHeight;
    if (keepProportions) {
        const long double pw = pictureWidth, ph = pictureHeight;
        // The full panel height sets the width first, the panel width then caps it, and the height
        // follows from the capped width. For 400 x 100 in a 200 x 100 panel, w goes from 400 to
        // 200 and h becomes 50. The tests for zero keep both divisions defined.
        w = pictureHeight == 0 ? 1 : int(std::trunc(panelHeight * (pw / ph)));
        w = std::min(w, panelWidth);
        h = pictureWidth == 0 ? 1 : int(std::trunc(w * (ph / pw)));
    }
    return QRect(panelWidth / 2 - w / 2, panelHeight / 2 - h / 2, w, h);
}

// Returns an exception thrown while loading instead of letting it escape, so the preview is always
// finished first. A load that merely reports a bad code draws the error picture and returns null,
// as do the two early exits with a message.
std::exception_ptr TQxForm::RefreshPreview() {
    const int line = SingleSelectionLine();
    if (line < 0) {
        PreviewMessage(QStringLiteral("keine Vorschau möglich"));
        SetCommentText(QString());
        ImageSizeLabel->clear();
        return {};
    }
    if (!ShowPreview) {
        PreviewMessage(QStringLiteral("Vorschau ausgeschaltet"));
        return {};
    }
    const TPicInfoObject& record = *Record(line);
    const QSize client = PreviewImagePanel->contentsRect().size();

    // The caption shows while the picture loads.
    QPalette pal = PreviewImagePanel->palette();
    pal.setColor(QPalette::Window, ToQColor(clBtnFace));
    PreviewImagePanel->setPalette(pal);
    PreviewImagePanel->setText(QStringLiteral("Bild wird geladen..."));
    PreviewImage->hide();
    // Painted at once: an ordinary update would wait for the event loop, and the load comes before
    // this function returns to it.
    PreviewImagePanel->repaint();

    pal.setColor(QPalette::Window, ToQColor(record.BgColor));
    PreviewImagePanel->setPalette(pal);
    ImageSizeLabel->clear();
    // Must precede the load, because the error picture and the bitmap below take their size from
    // PreviewImage.
    PreviewImage->setGeometry(0, 0, client.width(), client.height());

    std::exception_ptr error;
    {
        TPicture picture;
        // Both are set before LoadPicture is called with its last argument true; DragOut loads
        // without that argument and leaves them alone.
        JPEGPreviewWidth = client.width();
        JPEGPreviewHeight = client.height();
        int code = lpInvalid;
        try {
            code = LoadPicture(record.FileName, FShowFileName, picture, true);
        } catch (...) {
            // A picture class's own error: the preview still finishes, with
            // the error picture; the error is answered afterwards.
            error = std::current_exception();
            code = lpInvalid;
        }
        // The label takes the LoadedPicture values, not the size of the picture object, which is
        // what the target rectangle is computed from.
        if (code != lpOK)
            DrawErrorPicture(picture, PreviewImage->width(), PreviewImage->height(), code);
        else
            ImageSizeLabel->setText(QStringLiteral("%1 x %2").arg(LoadedPictureWidth).arg(LoadedPictureHeight));
        PreviewImagePanel->clear();

        // Measured after the error branch, so an error picture is placed by the same rule as a
        // loaded one.
        const QRect target =
            PreviewDrawRect(client.width(), client.height(), picture.Width(), picture.Height(), KeepPreviewProportions);
        auto bitmap = std::make_unique<TBitmap>();
        bitmap->SetPixelFormat(pf24bit);
        bitmap->SetSize(PreviewImage->width(), PreviewImage->height());
        TCanvas& canvas = bitmap->Canvas();
        canvas.BrushColor = record.BgColor;
        canvas.BrushStyle = bsSolid;
        // Fills the whole bitmap first: StretchDraw covers only the target, and the strips beside
        // it must show the record's colour. Without a usable graphic, this fill is all that is
        // seen.
        canvas.FillRect(QRect(0, 0, bitmap->Width(), bitmap->Height()));
        if (TGraphic* graphic = picture.Graphic(); graphic && !graphic->Empty()) canvas.StretchDraw(target, *graphic);
        canvas.Release();
        // The bitmap is as large as PreviewImage, so a mouse position on the control is also a
        // pixel position in it; PickBackgroundColor relies on this.
        PreviewImage->Picture().SetGraphic(std::move(bitmap));
    }
    PreviewImage->show();
    PreviewImage->PictureChanged();
    PreviewImage->repaint();
    return error;
}

// Draws the text into a bitmap that replaces the picture, so no earlier preview stays visible
// behind a message.
void TQxForm::PreviewMessage(const QString& text) {
    ImageSizeLabel->clear();
    const QSize client = PreviewImagePanel->contentsRect().size();
    PreviewImage->setGeometry(0, 0, client.width(), client.height());
    auto bitmap = std::make_unique<TBitmap>();
    bitmap->SetPixelFormat(pf24bit);
    bitmap->SetSize(client.width(), client.height());
    TCanvas& canvas = bitmap->Canvas();
    // The font is set before the text is measured, since its width and height depend on it. A text
    // of 80 x 16 on a 200 x 100 bitmap starts at (60, 42).
    canvas.Font = DefaultFormFont();
    canvas.TextOut(bitmap->Width() / 2 - canvas.TextWidth(text) / 2, bitmap->Height() / 2 - canvas.TextHeight(text) / 2,
                   text);
    canvas.Release();
    PreviewImage->Picture().SetGraphic(std::move(bitmap));
    PreviewImagePanel->clear();
    PreviewImage->show();
    PreviewImage->PictureChanged();
}

// --- The mouse on the preview ---------------------------------------------------

bool DragsFileNames(bool dragFilenames, bool manyPicsUseFilenames, int selectedCount) {
    // With only the second setting on, one selected line drags the picture and two drag their file
    // names.
    return dragFilenames || (selectedCount > 1 && manyPicsUseFilenames);
}

// Takes the four mouse events and reports them as handled; for others it returns false and does
// nothing.
bool TQxForm::PreviewImageEvent(QEvent* event) {
    const QEvent::Type type = event->type();
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseMove && type != QEvent::MouseButtonRelease &&
        type != QEvent::MouseButtonDblClick)
        return false;
    const auto* mouse = static_cast<QMouseEvent*>(event);
    const QPoint p = mouse->position().toPoint();
    // A double click arrives in place of the second press and is treated as one, so the start
    // point is fresh for the move or release that follows.
    Guarded([&] {
        if (type == QEvent::MouseMove)
            PreviewImageMouseMove(mouse->buttons(), mouse->modifiers(), p.x(), p.y());
        else if (type == QEvent::MouseButtonRelease)
            PreviewImageMouseUp(mouse->button(), mouse->modifiers(), p.x(), p.y());
        else
            PreviewImageMouseDown(mouse->button(), mouse->modifiers(), p.x(), p.y());
    });
    return true;
}

void TQxForm::PreviewImageMouseDown(Qt::MouseButton Button, Qt::KeyboardModifiers Shift, int X, int Y) {
    FPreviewDownPoint = QPoint(X, Y);
    // Clears a mark left by an earlier drag, which would otherwise swallow the release of this new
    // click.
    FDragOutEnded = false;
    if ((Shift & Qt::ShiftModifier) && Button == Qt::LeftButton && SingleSelectionLine() >= 0)
        PickBackgroundColor(X, Y);
}

// Shift turns the pointer into the pipette and rules out a drag; with the left button held, the
// colour is picked anew on each move.
void TQxForm::PreviewImageMouseMove(Qt::MouseButtons Buttons, Qt::KeyboardModifiers Shift, int X, int Y) {
    if (Shift & Qt::ShiftModifier) {
        if (SingleSelectionLine() < 0) return;
        PreviewImage->setCursor(FPipetteCursor);
        if (Buttons & Qt::LeftButton) PickBackgroundColor(X, Y);
        return;
    }
    PreviewImage->unsetCursor();
    // Exactly one button must be down: left and right together equal neither value. From a press
    // at (50, 50), a move to (59, 59) starts nothing, while (60, 50) starts the drag.
    const bool oneButton = Buttons == Qt::MouseButtons(Qt::LeftButton) || Buttons == Qt::MouseButtons(Qt::RightButton);
    const QPoint d = QPoint(X, Y) - FPreviewDownPoint;
    if (oneButton && Shift == Qt::NoModifier && (std::abs(d.x()) >= 10 || std::abs(d.y()) >= 10)) DragOut();
}

void TQxForm::PreviewImageMouseUp(Qt::MouseButton, Qt::KeyboardModifiers Shift, int, int) {
    // The release that ends a drag is not a click: it uses up the mark set by DragOut and opens
    // nothing.
    if (FDragOutEnded) {
        FDragOutEnded = false;
        return;
    }
    if ((Shift & Qt::ShiftModifier) || SingleSelectionLine() < 0) return;
    ShowFullSize();
}

void TQxForm::PickBackgroundColor(int X, int Y) {
    TPicInfoObject* record = Record(SingleSelectionLine());
    // The cast gives null for an empty preview or another kind of graphic, and the check below
    // then leaves the record unchanged.
    auto* bitmap = dynamic_cast<TBitmap*>(PreviewImage->Picture().Graphic());
    // Outside the bitmap there is no colour to take.
    if (!record || !bitmap || X < 0 || Y < 0 || X >= bitmap->Width() || Y >= bitmap->Height()) return;
    const TColor color = bitmap->Canvas().Pixel(X, Y);
    bitmap->Canvas().Release();
    // Tested after the canvas is released, so that happens on both paths; a negative value never
    // reaches the record.
    if (color < 0) return;
    record->BgColor = color;
    QPalette pal = BGColorPanel->palette();
    pal.setColor(QPalette::Window, ToQColor(color));
    BGColorPanel->setPalette(pal);
    UpdatePictureControls();
}

void TQxForm::ShowFullSize() {
    const TPicInfoObject* record = Record(SingleSelectionLine());
    if (!record) return;
    TPreviewForm& view = *::PreviewForm;
    // The picture is loaded into the form before RunModal, which shows it; without a single
    // selected line neither happens.
    LoadPictureIntoImage(record->FileName, FShowFileName, *view.Image1);
    view.PictureLoaded();
    RunModal(view);
}

// Builds the image that follows the pointer: the current preview for a single line, a small text
// with the count for several. Image and hot spot are reset first, so nothing remains from the
// previous drag.
void TQxForm::PrepareDragImage(TDropSource& Source) {
    DropSourceImageList.Clear();
    Source.DragImage = QPixmap();
    Source.HotSpot = QPoint();
    if (SingleSelectionLine() >= 0) {
        const QSize size = PreviewImagePanel->contentsRect().size();
        DropSourceImageList.SetSize(size.width(), size.height());
        if (PreviewImage->Picture().Graphic())
            DropSourceImageList.Add(PictureToBitmap(PreviewImage->Picture())->ToQImage());
        Source.HotSpot = QPoint(size.width() / 2, size.height() / 2);
    } else if (PicListBox->MultiSelect() && PicListBox->SelCount() >= 1) {
        const QString text = QStringLiteral("%1 Dateinamen").arg(PicListBox->SelCount());
        TBitmap bitmap;
        bitmap.SetPixelFormat(pf24bit);
        TCanvas& measure = bitmap.Canvas();
        measure.Font = DefaultFormFont();
        // Measured on a bitmap that has no size yet, which is then sized to fit. The 2 extra
        // pixels leave one on each side of the text drawn at (1, 1).
        const int w = measure.TextWidth(text) + 2, h = measure.TextHeight(text) + 2;
        measure.Release();
        bitmap.SetSize(w, h);
        TCanvas& canvas = bitmap.Canvas();
        canvas.Font = DefaultFormFont();
        canvas.TextOut(1, 1, text);
        canvas.Release();
        DropSourceImageList.SetSize(w, h);
        DropSourceImageList.Add(bitmap.ToQImage());
        // The hot spot lies 16 pixels below the image, so the text floats above the pointer: a 102
        // x 16 image gets (51, 32).
        Source.HotSpot = QPoint(w / 2, h + 16);
    }
    Source.DragImage = DropSourceImageList.Pixmap(0);
}

// Drags out either file names or the picture itself, depending on the settings and the number of
// selected lines. Each early return still passes through the destructor of restore.
void TQxForm::DragOut() {
    // The window must not take its own drag; all comes back however it ends.
    struct TRestore {
        TQxForm& form;
        QString tip;
        ~TRestore() {
            form.FDraggingOut = false;
            form.DropFileTarget.Register(form.PicListBox);
            form.DropFileTarget1.Register(form.PreviewImagePanel);
            form.PreviewImage->setToolTip(tip);
        }
    } restore{*this, PreviewImage->toolTip()};
    // The tip was copied into restore just above; emptying it earlier would lose the text.
    PreviewImage->setToolTip(QString());
    DropFileTarget.Unregister();
    DropFileTarget1.Unregister();
    FDraggingOut = true;
    // Set before the drag runs, so that a release arriving afterwards is not taken for a click by
    // PreviewImageMouseUp.
    FDragOutEnded = true;

    const int selected = PicListBox->MultiSelect() ? PicListBox->SelCount() : (PicListBox->ItemIndex() >= 0 ? 1 : 0);
    if (DragsFileNames(DragFilenames, DragManyPicsUseFilenames, selected)) {
        if (!AnySelection()) return;
        DropFileSource.Files.clear();
        PrepareDragImage(DropFileSource);
        for (int line : PicListBox->SelectedLines()) {
            // A line whose file is not found is left out: three selected lines with one file
            // missing give two paths.
            const QString path = LocateFile(Record(line)->FileName, FShowFileName);
            if (!path.isEmpty()) DropFileSource.Files << path;
        }
        // Empties the list however Execute ends. Being declared after restore, it is destroyed
        // first, before the window accepts drops again.
        struct TEmptied {
            QStringList& files;
            ~TEmptied() { files.clear(); }
        } emptied{DropFileSource.Files};
        DropFileSource.Execute(PreviewImage);
        return;
    }
    const TPicInfoObject* record = Record(SingleSelectionLine());
    if (!record) return;
    PrepareDragImage(DropBMPSource);
    TPicture picture;
    // The file is loaded again for the drag, as the preview holds only a copy scaled to the panel.
    if (LoadPicture(record->FileName, FShowFileName, picture) != lpOK) return;
    DropBMPSource.Bitmap = PictureToBitmap(picture)->ToQImage();
    struct TEmptied {
        TQxForm& form;
        ~TEmptied() {
            form.DropBMPSource.Bitmap = QImage();
            form.DropSourceImageList.Clear();
        }
    } emptied{*this};
    DropBMPSource.Execute(PreviewImage);
}

void TQxForm::DropFileSourceDrop(TDragResult Result) {
    // A move takes the files away from their place, so their lines go too; after a copy the list
    // stays as it is.
    if (Result == drMove) DeletePictureClick();
}
