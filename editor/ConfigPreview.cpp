// The main window's preview of the selected picture.
#include "editor/Config.h"

#include "core/Tools.h"
#include "platform/graphics/Graphics.h"

#include <QEvent>

#include <cmath>

QRect PreviewDrawRect(int panelWidth, int panelHeight, int pictureWidth, int pictureHeight, bool keepProportions) {
    int w = panelWidth, h = panelHeight;
    if (keepProportions) {
        const long double pw = pictureWidth, ph = pictureHeight;
        w = pictureHeight == 0 ? 1 : int(std::trunc(panelHeight * (pw / ph)));
        w = std::min(w, panelWidth);
        h = pictureWidth == 0 ? 1 : int(std::trunc(w * (ph / pw)));
    }
    return QRect(panelWidth / 2 - w / 2, panelHeight / 2 - h / 2, w, h);
}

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
    PreviewImagePanel->repaint();

    pal.setColor(QPalette::Window, ToQColor(record.BgColor));
    PreviewImagePanel->setPalette(pal);
    ImageSizeLabel->clear();
    PreviewImage->setGeometry(0, 0, client.width(), client.height());

    std::exception_ptr error;
    {
        TPicture picture;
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
        if (code != lpOK)
            DrawErrorPicture(picture, PreviewImage->width(), PreviewImage->height(), code);
        else
            ImageSizeLabel->setText(QStringLiteral("%1 x %2").arg(LoadedPictureWidth).arg(LoadedPictureHeight));
        PreviewImagePanel->clear();

        const QRect target =
            PreviewDrawRect(client.width(), client.height(), picture.Width(), picture.Height(), KeepPreviewProportions);
        auto bitmap = std::make_unique<TBitmap>();
        bitmap->SetPixelFormat(pf24bit);
        bitmap->SetSize(PreviewImage->width(), PreviewImage->height());
        TCanvas& canvas = bitmap->Canvas();
        canvas.BrushColor = record.BgColor;
        canvas.BrushStyle = bsSolid;
        canvas.FillRect(QRect(0, 0, bitmap->Width(), bitmap->Height()));
        if (TGraphic* graphic = picture.Graphic(); graphic && !graphic->Empty()) canvas.StretchDraw(target, *graphic);
        canvas.Release();
        PreviewImage->Picture().SetGraphic(std::move(bitmap));
    }
    PreviewImage->show();
    PreviewImage->PictureChanged();
    PreviewImage->repaint();
    return error;
}

void TQxForm::PreviewMessage(const QString& text) {
    ImageSizeLabel->clear();
    const QSize client = PreviewImagePanel->contentsRect().size();
    PreviewImage->setGeometry(0, 0, client.width(), client.height());
    auto bitmap = std::make_unique<TBitmap>();
    bitmap->SetPixelFormat(pf24bit);
    bitmap->SetSize(client.width(), client.height());
    TCanvas& canvas = bitmap->Canvas();
    canvas.Font = DefaultFormFont();
    canvas.TextOut(bitmap->Width() / 2 - canvas.TextWidth(text) / 2, bitmap->Height() / 2 - canvas.TextHeight(text) / 2,
                   text);
    canvas.Release();
    PreviewImage->Picture().SetGraphic(std::move(bitmap));
    PreviewImagePanel->clear();
    PreviewImage->show();
    PreviewImage->PictureChanged();
}

bool TQxForm::PreviewImageEvent(QEvent*) { return false; }
