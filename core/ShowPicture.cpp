// Showing one picture: loaded, laid out for the picture area, rendered into
// the screen bitmap with its background and comment, and brought to the
// screen by a transition or a plain copy.
#include "core/Show.h"

#include "core/Blendings.h"
#include "core/CommentsBox.h"
#include "core/FileLbl.h"
#include "core/Setup.h"
#include "core/Tools.h"
#include "pictures/SmoothBmp.h"
#include "platform/graphics/Graphics.h"
#include "platform/ui/PaintBox.h"

#include <QFileInfo>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>

#include <algorithm>
#include <cmath>

namespace {

// The scroll bars a scroll box of SW × SH shows for content of W × H.
void NeededBars(int W, int H, int SW, int SH, int barWidth, int barHeight, bool& horizontal, bool& vertical) {
    // Example: content of 100 × 95 in a box of 100 × 90 with bars of 10. The height needs a
    // vertical bar; that leaves 90 of the width, so the content that just fitted now needs a
    // horizontal bar too.
    horizontal = W > SW;
    vertical = H > SH;
    // One bar takes room from the other direction.
    if (vertical && !horizontal) horizontal = W > SW - barWidth;
    if (horizontal && !vertical) vertical = H > SH - barHeight;
    if (vertical && !horizontal) horizontal = W > SW - barWidth;
}

}  // namespace

QString VisibleCommentText(const QString& text, int width, int height, int lineHeight) {
    const qsizetype run = qsizetype(std::max(width, 0)) + 1;
    const qsizetype lines = qsizetype(std::max(height, 0)) / std::max(lineHeight, 1) + 2;
    const qsizetype budget = lines * 2 * run;
    QString out;
    qsizetype paragraphs = 1, runLength = 0;
    bool blank = false;
    for (qsizetype i = 0; i < text.size() && out.size() < budget; ++i) {
        const QChar c = text[i];
        if (c == u'\n') {
            if (++paragraphs > lines) break;
            runLength = 0;
            out += c;
            continue;
        }
        const bool space = c.isSpace();
        if (space != blank) runLength = 0;
        blank = space;
        // The rest of an overlong run is past the right edge.
        if (++runLength > run) continue;
        out += c;
        // A pair stays whole: a cut between them would leave half a character.
        if (c.isHighSurrogate() && i + 1 < text.size()) out += text[++i];
    }
    return out;
}

// Pure arithmetic in device pixels, without a widget. The order matters: the drawn size decides
// the bars, the bars decide the client size, and the client size decides the paint box and the
// centring. Zoomed without proportions the picture takes the whole box, zoomed with them it takes
// what ZoomedSize gives, and unzoomed it keeps its own size.
TPictureLayout ComputePictureLayout(const TPictureLayoutInput& in) {
    TPictureLayout out;
    const int PW = in.PW, PH = in.PH, SW = in.SW, SH = in.SH;
    out.AutoScroll = !in.ZoomImage && (PW > SW || PH > SH);
    out.Aligned = in.ZoomImage;

    // The drawn size.
    int W = 0, H = 0;
    if (in.ZoomImage && !in.KeepProportions) {
        W = SW;
        H = SH;
    } else if (in.ZoomImage) {
        // Zoomed pictures never scroll: the client is the whole box.
        const QSize zoomed = ZoomedSize(PW, PH, SW, SH);
        W = zoomed.width();
        H = zoomed.height();
    } else {
        W = PW;
        H = PH;
    }
    out.W = W;
    out.H = H;

    // Without AutoScroll both bars stay off and the client is the whole box. A picture exactly as
    // large as the box counts as fitting.
    if (out.AutoScroll)
        NeededBars(W, H, SW, SH, in.ScrollBarWidth, in.ScrollBarHeight, out.HorizontalBar, out.VerticalBar);
    out.CW = SW - (out.VerticalBar ? in.ScrollBarWidth : 0);
    out.CH = SH - (out.HorizontalBar ? in.ScrollBarHeight : 0);

    // The paint box: the picture's size where it is larger than the client,
    // else the visible client (so a bar does not bring up the other one).
    out.ImageWidth = W > out.CW ? W : out.CW;
    // Example: an unzoomed picture of 1200 × 500 in a box of 1000 × 800 with bars of 20 gets a
    // horizontal bar only. The client is 1000 × 780 and the paint box becomes 1200 × 780; a height
    // of 800 would not fit above the bar.
    out.ImageHeight = H > out.CH ? H : out.CH;

    const bool centred = (in.ZoomImage && in.KeepProportions) || (!in.ZoomImage && in.CenterImage);
    if (centred) {
        // Never left of or above the area, also when a scroll bar takes room.
        out.X = W < SW ? std::max(0, out.CW / 2 - W / 2) : 0;
        // In the example above the picture starts at Y = 390 - 250 = 140. The lower limit matters
        // when the picture fits the box but not the client: 790 high in a client of 780 would give
        // 390 - 395 = -5, and becomes 0.
        out.Y = H < SH ? std::max(0, out.CH / 2 - H / 2) : 0;
    }
    return out;
}

// With Load the picture comes from its file; without it the present content of the screen bitmap
// is laid out again, so no file is read. Nothing happens without a document, a screen bitmap or a
// current picture.
void TShowForm::ShowPicture(bool Load) {
    if (!FShow || !FScreenBitmap) return;
    const TPicInfoObject* found = FShow->CurrentPicture();
    if (!found) return;
    const TPicInfoObject record = *found;  // taken once
    const QString located = LocateFile(record.FileName, FShow->FileName);
    TPicture picture;
    if (Load) {
        FilenameLabel->SetFileName(QString());
        MessageLabel->setText(FShow->ShowFilenameInNavigationBar
                                  ? QFileInfo(located).fileName() + QStringLiteral(" wird geladen... ")
                                  : QStringLiteral("Bitte warten, Bild wird geladen... "));
        // Loading blocks the window until it ends.
        MessageLabel->repaint();
        FilenameLabel->repaint();
        // A paint box sized for a scrolled picture may be larger than the visible area. It is
        // brought back first, because an error picture further down takes its size from the paint
        // box.
        if (!ZelScrollBox->widgetResizable())
            ZelImage->setGeometry(0, 0, ZelScrollBox->viewport()->width(), ZelScrollBox->viewport()->height());
        const int code = LoadPicture(record.FileName, FShow->FileName, picture);
        if (code != lpOK) {
            if (!ShowErrorInShow) {
                // Skipped: the next tick comes at once.
                ZelTimer.SetInterval(1);
                return;
            }
            const qreal ratio = PixelRatio();
            DrawErrorPicture(picture, int(std::lround(ZelImage->width() * ratio)),
                             int(std::lround(ZelImage->height() * ratio)), code);
        }
    } else {
        // A separate bitmap is needed as the source: the layout resizes the screen bitmap and the
        // rendering fills it with the background before the picture is drawn into it.
        auto copy = std::make_unique<TSmoothBitmap>(*FScreenBitmap);
        copy->Smooth = SmoothScale;
        picture.SetGraphic(std::move(copy));
    }
    LayoutPicture(picture, record, Load);
    if (CommentsBoxForm) CommentsBoxForm->SetComment(record.Comment);
    MessageLabel->clear();
    FilenameLabel->SetFileName(FShow->ShowFilenameInNavigationBar ? located : QString());
}

// Measures in device pixels and hands the result to two sides: the widgets get logical sizes,
// divided by the ratio, while the screen bitmap keeps device pixels. The bitmap must have its new
// size before PresentPicture draws with the layout's coordinates.
void TShowForm::LayoutPicture(TPicture& picture, const TPicInfoObject& record, bool load) {
    const qreal ratio = PixelRatio();
    const int bar = ZelScrollBox->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, ZelScrollBox);
    TPictureLayoutInput in;
    in.PW = picture.Width();
    in.PH = picture.Height();
    in.SW = int(std::lround(ZelScrollBox->width() * ratio));
    in.SH = int(std::lround(ZelScrollBox->height() * ratio));
    in.ScrollBarWidth = in.ScrollBarHeight = int(std::lround(bar * ratio));
    in.ZoomImage = record.ZoomImage;
    in.KeepProportions = record.KeepProportions;
    in.CenterImage = record.CenterImage;
    const TPictureLayout layout = ComputePictureLayout(in);

    ZelScrollBox->verticalScrollBar()->setValue(0);
    ZelScrollBox->horizontalScrollBar()->setValue(0);
    ZelScrollBox->setHorizontalScrollBarPolicy(layout.HorizontalBar ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    ZelScrollBox->setVerticalScrollBarPolicy(layout.VerticalBar ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    // A resizable scroll box keeps the paint box at the size of its viewport by itself. Otherwise
    // the size is set here and rounded up, so that no device pixel is cut off: 1201 at a ratio of
    // 1.5 is 800.67 and becomes 801.
    if (layout.Aligned) {
        ZelScrollBox->setWidgetResizable(true);
    } else {
        ZelScrollBox->setWidgetResizable(false);
        ZelImage->resize(int(std::ceil(layout.ImageWidth / ratio)), int(std::ceil(layout.ImageHeight / ratio)));
    }
    if (FScreenBitmap->Width() != layout.ImageWidth) FScreenBitmap->SetWidth(layout.ImageWidth);
    if (FScreenBitmap->Height() != layout.ImageHeight) FScreenBitmap->SetHeight(layout.ImageHeight);
    PresentPicture(picture, record, load, layout);
}

void TShowForm::PresentPicture(TPicture& picture, const TPicInfoObject& record, bool load,
                               const TPictureLayout& layout) {
    RenderPicture(picture, record, load, layout);
    // The working picture is not needed any more.
    picture.SetGraphic(nullptr);
    // Only a newly loaded picture gets a transition; one that is merely laid out again is copied
    // at once.
    BringToScreen(FShow->UseBlendings && load);
}

void TShowForm::RenderPicture(TPicture& picture, const TPicInfoObject& record, bool load,
                              const TPictureLayout& layout) {
    TCanvas& canvas = FScreenBitmap->Canvas();
    canvas.BrushColor = record.BgColor;
    canvas.BrushStyle = bsSolid;
    // The bitmap is reused from picture to picture, so the fill removes the previous one wherever
    // the new one leaves a margin. Without a graphic, or with an empty size, the background alone
    // remains.
    canvas.FillRect(QRect(0, 0, FScreenBitmap->Width(), FScreenBitmap->Height()));
    if (TGraphic* graphic = picture.Graphic(); graphic && layout.W > 0 && layout.H > 0)
        canvas.StretchDraw(QRect(layout.X, layout.Y, layout.W, layout.H), *graphic);
    // Without load the source is the earlier screen bitmap, which already holds its comment as
    // pixels; drawing it again would put a second text over the first.
    if (load) DrawComment(record);
    canvas.Release();
}

void TShowForm::DrawComment(const TPicInfoObject& record) {
    if (!record.ShowComment || FShow->ShowNoDescription || record.Comment.isEmpty()) return;
    const qreal ratio = PixelRatio();
    TCanvas& canvas = FScreenBitmap->Canvas();
    const QRect base(0, 0, FScreenBitmap->Width() - 3, FScreenBitmap->Height() - 3);
    // 18 points at the forms' 96 dots per inch, in device pixels.
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(std::max(1, int(std::lround(24 * ratio))));
    canvas.Font = font;
    canvas.BrushStyle = bsClear;
    canvas.Painter().setCompositionMode(QPainter::CompositionMode_SourceOver);
    // Only what the field can show is laid out: a comment may be megabytes
    // on one line. Lines of a fallback font may be lower than the font's own.
    const QString text =
        VisibleCommentText(LfLineBreaks(record.Comment), base.width(), base.height(), QFontMetrics(font).height() / 2);
    FCommentLaidOut = text.size();
    const int flags = Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop;
    const int d = std::max(1, int(std::lround(ratio)));
    const QPoint outline[4] = {{d, d}, {-d, d}, {-d, -d}, {d, -d}};
    canvas.FontColor = clBlack;
    for (const QPoint& offset : outline) canvas.DrawText(base.translated(offset), text, flags);
    canvas.FontColor = clWhite;
    canvas.DrawText(base, text, flags);
}

void TShowForm::ResizeFrontBuffer(int width, int height) {
    // At an equal size the buffer keeps the picture now on the screen, which a transition needs as
    // its starting point.
    if (FFrontBuffer.width() == width && FFrontBuffer.height() == height) return;
    // A 32-bit buffer beside the screen bitmap: refused beyond the memory cap
    // like any picture, before it is allocated.
    GraphicsLimits::CheckPictureSize(width, height, 4);
    QImage buffer(std::max(0, width), std::max(0, height), QImage::Format_RGB32);
    buffer.fill(Qt::black);
    // The old content is copied unscaled to the top left corner; a larger buffer is black beyond
    // it and a smaller one cuts it off. A width or height of zero gives a null image, on which no
    // painter can work. The painter ends with this block, before the buffer is moved.
    if (!FFrontBuffer.isNull() && !buffer.isNull()) {
        // What is on the screen stays where it was until it is overdrawn.
        QPainter p(&buffer);
        p.setCompositionMode(QPainter::CompositionMode_Source);
        p.drawImage(0, 0, FFrontBuffer);
    }
    FFrontBuffer = std::move(buffer);
}

// The front buffer is what the paint handler draws, so it first takes the size of the screen
// bitmap. The transition or the copy then works on that buffer and has changed regions painted
// through the callback.
void TShowForm::BringToScreen(bool transition) {
    ResizeFrontBuffer(FScreenBitmap->Width(), FScreenBitmap->Height());
    const qreal ratio = PixelRatio();
    TBlendTarget target;
    target.Buffer = &FFrontBuffer;
    target.Repaint = [this, ratio](const QRegion& region) {
        if (ratio == 1.0) {
            ZelImage->repaint(region);
            return;
        }
        QRegion logical;
        // Regions arrive in device pixels, while repaint takes logical ones. Each rectangle is
        // rounded outwards so that no changed edge is missed. At a ratio of 1.5, left 10 and width
        // 5 cover 6.67 to 10, which becomes left 6 and width 4. The added 1 is there because
        // QRect's right and bottom name the last pixel inside.
        for (const QRect& r : region) {
            const int left = int(std::floor(r.left() / ratio));
            const int top = int(std::floor(r.top() / ratio));
            const int right = int(std::ceil((r.right() + 1) / ratio));
            const int bottom = int(std::ceil((r.bottom() + 1) / ratio));
            logical += QRect(left, top, right - left, bottom - top);
        }
        ZelImage->repaint(logical);
    };
    if (transition)
        ShowRandomBlending(*FScreenBitmap, target);
    else
        BlendCopy(*FScreenBitmap, target);
}

// Decides the bars from the present widget sizes, all in logical pixels, and leaves picture and
// bitmap alone. A resizable box is passed over, since its paint box follows the viewport.
void TShowForm::UpdateScrollBars() {
    if (ZelScrollBox->widgetResizable()) return;
    const int bar = ZelScrollBox->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, ZelScrollBox);
    bool horizontal = false, vertical = false;
    NeededBars(ZelImage->width(), ZelImage->height(), ZelScrollBox->width(), ZelScrollBox->height(), bar, bar,
               horizontal, vertical);
    ZelScrollBox->setHorizontalScrollBarPolicy(horizontal ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    ZelScrollBox->setVerticalScrollBarPolicy(vertical ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
}

void TShowForm::ZelImagePaint(QPainter& painter, const QRect& dirty) {
    const qreal ratio = PixelRatio();
    // The buffer holds device pixels and the painter works in logical ones, so the target
    // rectangle is divided by the ratio and may end in a fraction.
    const QRectF shown(0, 0, FFrontBuffer.width() / ratio, FFrontBuffer.height() / ratio);
    if (!FFrontBuffer.isNull()) painter.drawImage(shown, FFrontBuffer);
    // Black around what the buffer covers.
    const QRegion rest = QRegion(dirty) - QRegion(shown.toAlignedRect());
    // The covered area was rounded outwards, so a partly covered edge pixel is not painted black:
    // 1001 at 1.5 ends at 667.33 and counts as covered up to 668. With no buffer yet, the whole
    // dirty area becomes black.
    for (const QRect& r : rest) painter.fillRect(r, Qt::black);
}
