/*
 * Lets the user choose quality and progressive encoding while comparing a picture with its
 * compressed form. SetImage keeps a stretched 24-bit copy as the original; changes to the controls
 * lead to UpdatePreview, which compresses that copy again and shows the decoded result and the
 * bytes saved. The slider counts compression, so its value is 100 minus the quality. PreviewShown,
 * Updating and PreviewRequested decide whether an update does any work. FormClose hands the values
 * to the caller's picture, and only after OK.
 */
#include "publish/JPEGCompressionDlgForm.h"

#include <QBuffer>
#include <QFontMetrics>
#include <QPainter>
#include <QPolygon>
#include <QSignalBlocker>

#include "pictures/BitmapTools.h"
#include "platform/graphics/Graphics.h"
#include "platform/graphics/JPEG.h"
#include "platform/system/Application.h"
#include "platform/ui/Image.h"

namespace {

// Saves into memory, so the size counts everything the format writes, headers included.
qint64 SavedSize(TGraphic& graphic) {
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    graphic.SaveToStream(buffer);
    return buffer.size();
}

}  // namespace

TJPEGCompressPrefsForm::TJPEGCompressPrefsForm() : TForm(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint) {
    setFont(DefaultFormFont());
    setupUi(this);
    setFixedSize(size());
    SetPosition(poScreenCenter);
    SetDefaultButton(OKBtn);
    // No cancel button: Escape leaves the form open, as designed.
    OrgImage->SetStretch(true);
    JPEGImage->SetStretch(true);

    connect(TrackBar, &QSlider::valueChanged, this, Handler([this] { TrackBarChange(); }));
    connect(ProgressiveCheck, &QCheckBox::toggled, this, Handler([this] { ProgressiveCheckClick(); }));
    connect(PreviewCheck, &QCheckBox::toggled, this, Handler([this] { PreviewCheckClick(); }));
    connect(PreviewBtn, &QPushButton::clicked, this, Handler([this] { PreviewBtnClick(); }));
}

TJPEGCompressPrefsForm::~TJPEGCompressPrefsForm() = default;

void TJPEGCompressPrefsForm::FormCreate() {
    // Has to exist before TrackBarChange or SetImage runs, as both use it unchecked.
    PreviewJPEG = std::make_unique<TJPEGImage>();
    {
        // The handlers stay silent here and TrackBarChange is called by hand below, so the label
        // is set even if the slider already stood at 30.
        const QSignalBlocker blockCheck(ProgressiveCheck);
        const QSignalBlocker blockTrack(TrackBar);
        ProgressiveCheck->setChecked(false);
        TrackBar->setValue(30);
    }
    TrackBarChange();
    PreviewShown = true;
    Updating = false;
    PreviewRequested = false;
    PreviewCheckClick();
}

// Keeps a pointer to jpeg for FormClose, so the picture must outlive the form's use of it.
void TJPEGCompressPrefsForm::SetImage(TJPEGImage& jpeg) {
    TargetJPEG = &jpeg;
    PreviewJPEG->Assign(jpeg);

    // The picture before compression, stretched to the image's size.
    auto small = std::make_unique<TBitmap>();
    small->SetPixelFormat(pf24bit);
    small->SetSize(OrgImage->width(), OrgImage->height());
    jpeg.Draw(small->Canvas(), QRect(0, 0, small->Width(), small->Height()));
    small->Canvas().Release();
    // Must come before SetGraphic, because the move there leaves small empty.
    PreviewJPEG->Assign(*small);
    OrgImage->Picture().SetGraphic(std::move(small));
    OrgImage->PictureChanged();

    // Both handlers called below end in UpdatePreview; this flag turns those calls away, so the
    // picture is compressed once, at the end, rather than three times.
    Updating = true;
    {
        const QSignalBlocker blockTrack(TrackBar);
        const QSignalBlocker blockCheck(ProgressiveCheck);
        TrackBar->setValue(100 - jpeg.CompressionQuality());
        ProgressiveCheck->setChecked(jpeg.ProgressiveEncoding());
    }
    TrackBarChange();
    ProgressiveCheckClick();
    Updating = false;
    UpdatePreview();
}

// At slider value 60 the quality becomes 40 and the label reads "60%".
void TJPEGCompressPrefsForm::TrackBarChange() {
    PreviewJPEG->SetCompressionQuality(100 - TrackBar->value());
    PercentLabel->setText(QStringLiteral("%1%").arg(TrackBar->value()));
    UpdatePreview();
}

void TJPEGCompressPrefsForm::ProgressiveCheckClick() {
    PreviewJPEG->SetProgressiveEncoding(ProgressiveCheck->isChecked());
    UpdatePreview();
}

// The button is needed only while automatic preview is off. Unchecking the box leaves the last
// preview on display.
void TJPEGCompressPrefsForm::PreviewCheckClick() {
    PreviewBtn->setEnabled(!PreviewCheck->isChecked());
    if (PreviewCheck->isChecked()) {
        PreviewRequested = true;
        UpdatePreview();
    }
}

void TJPEGCompressPrefsForm::PreviewBtnClick() {
    // Lets a single update through although the box is unchecked; UpdatePreview clears it again.
    PreviewRequested = true;
    UpdatePreview();
}

// 30000 bitmap bytes and 7500 JPEG bytes give "75,00 % kleiner". A JPEG larger than the bitmap
// gives a negative number, and an empty bitmap gives 0 instead of a division by zero.
QString TJPEGCompressPrefsForm::SavingText(qint64 bitmapBytes, qint64 jpegBytes) {
    const double percent = bitmapBytes > 0 ? 100.0 * double(bitmapBytes - jpegBytes) / double(bitmapBytes) : 0.0;
    return QString::number(percent, 'f', 2).replace(QLatin1Char('.'), QLatin1Char(',')) + QStringLiteral(" % kleiner");
}

void TJPEGCompressPrefsForm::UpdatePreview() {
    // Returns before PreviewRequested is cleared, so a request made while the preview is hidden or
    // Updating is set stays pending.
    if (!PreviewShown || Updating || !(PreviewRequested || PreviewCheck->isChecked())) return;
    PreviewRequested = false;
    auto* original = dynamic_cast<TBitmap*>(OrgImage->Picture().Graphic());
    // Until SetImage has put a bitmap into OrgImage there is nothing to compress.
    if (!original) return;

    TBitmap bitmap(*original);
    PreviewJPEG->Assign(bitmap);
    // Both settings must be in place before Compress, which produces the data shown and measured
    // below.
    PreviewJPEG->SetCompressionQuality(100 - TrackBar->value());
    PreviewJPEG->SetProgressiveEncoding(ProgressiveCheck->isChecked());
    PreviewJPEG->Compress();
    // Shown is what the compressed data decodes to.
    PreviewJPEG->FreeBitmap();
    JPEGImage->Picture().SetGraphic(PreviewJPEG->Clone());
    JPEGImage->PictureChanged();

    const qint64 b = SavedSize(bitmap);
    const qint64 j = PreviewJPEG->Data().size();
    KBLabel->setText(SavingText(b, j));
    update();
}

// Hiding the preview moves the buttons up to the compression panel and shortens the form. With
// panels 80, 200 and 40 high, the form is 320 high with the preview and 120 without.
void TJPEGCompressPrefsForm::SetPreviewVisible(bool visible) {
    if (visible == PreviewShown) return;
    PreviewShown = visible;
    PreviewPanel->setVisible(visible);
    const int top = CompressionPanel->height() + (visible ? PreviewPanel->height() : 0);
    ButtonPanel->move(0, top);
    setFixedSize(width(), top + ButtonPanel->height());
}

// After anything but OK the picture is left alone here; Execute then puts back its earlier values.
void TJPEGCompressPrefsForm::FormClose(TCloseAction& Action) {
    if (ModalResult() == mrOk && TargetJPEG) {
        TargetJPEG->SetCompressionQuality(PreviewJPEG->CompressionQuality());
        TargetJPEG->SetProgressiveEncoding(PreviewJPEG->ProgressiveEncoding());
    }
    Action = caFree;
}

// Draws at the size of OrgImage, so the test picture fits that area exactly.
void DrawTestPicture(TJPEGCompressPrefsForm& form, TJPEGImage& jpeg) {
    const int w = form.OrgImage->width();
    const int h = form.OrgImage->height();
    TBitmap bitmap;
    bitmap.SetPixelFormat(pf32bit);
    bitmap.SetSize(w, h);
    TCanvas& canvas = bitmap.Canvas();
    QPainter& painter = canvas.Painter();

    THSVColor color{90, 255, 255};
    QFont font(QStringLiteral("Arial"));
    int size = 40;
    font.setPointSize(size);
    const QString text = QStringLiteral("Testbild");
    while (QFontMetrics(font).horizontalAdvance(text) > w && size > 1) font.setPointSize(--size);

    // A point walks round the border; each step fills the triangle from the
    // previous point to the new one and the centre in the next hue.
    const int hueStep = 360 / ((2 * w + 2 * h) / 6);
    const QPoint centre(w / 2, h / 2);
    int x = 0, y = 0, phase = 0;
    painter.setRenderHint(QPainter::Antialiasing, false);
    while (phase < 5) {
        const QPoint previous(x, y);
        switch (phase) {
        case 0:
            x += 6;
            // The point snaps to the corner instead of passing it, so no gap remains there. At
            // width 200, the step from 198 to 204 ends at 199 and the walk turns down.
            if (x >= w) {
                x = w - 1;
                phase = 1;
            }
            break;
        case 1:
            y += 6;
            if (y >= h) {
                y = h - 1;
                phase = 2;
            }
            break;
        case 2:
            x -= 6;
            if (x <= 0) {
                x = 0;
                phase = 3;
            }
            break;
        case 3:
            y -= 6;
            if (y <= 0) {
                y = 0;
                phase = 4;
            }
            break;
        // Phase 4 takes one last pass at the starting corner, which ends the loop.
        default: phase = 5; break;
        }
        color.Hue += hueStep;
        const QColor c = ToQColor(HSVToColor(color));
        painter.setPen(c);
        painter.setBrush(c);
        painter.drawPolygon(QPolygon({QPoint(x, y), previous, centre}));
    }

    painter.setFont(font);
    const QFontMetrics metrics(font);
    const int tx = w / 2 - metrics.horizontalAdvance(text) / 2;
    // drawText expects the baseline, so the ascent is added to the top of the centred line: height
    // 200, line height 40 and ascent 32 give 100 - 20 + 32 = 112.
    const int ty = h / 2 - metrics.height() / 2 + metrics.ascent();
    painter.setPen(Qt::black);
    // Four black copies, each shifted one pixel diagonally, form an outline that keeps the text
    // readable on any hue; the white text has to be drawn last.
    for (const QPoint d : {QPoint(-1, 1), QPoint(-1, -1), QPoint(1, 1), QPoint(1, -1)})
        painter.drawText(tx + d.x(), ty + d.y(), text);
    painter.setPen(Qt::white);
    painter.drawText(tx, ty, text);
    canvas.Release();
    jpeg.Assign(bitmap);
}
