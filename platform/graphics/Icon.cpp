/*
 * Loads an icon or cursor file, picks one image out of it and draws that image with its alpha.
 * Loading checks the header by hand, lets Qt's ico reader step through the images, and decodes
 * just the chosen one. The raw bytes are kept beside the decoded image, so saving writes back the
 * whole file rather than the chosen image. A load replaces the members only after decoding has
 * succeeded, so a failed one leaves the earlier icon in place.
 */
#include "platform/graphics/Icon.h"

#include "platform/graphics/ReadLimit.h"
#include "platform/system/Exceptions.h"
#include "platform/system/LittleEndian.h"

#include <QBuffer>
#include <QImageReader>
#include <QPainter>

#include <algorithm>
#include <cerrno>

namespace {

QString InvalidIconText() { return QStringLiteral("Symbol ist ungültig"); }

// Bits per pixel of directory entry i as the directory states it (0 when
// the file is too short), to prefer the richer of two images of one size.
int EntryDepth(const QByteArray& data, int i) {
    // Entries of 16 bytes follow a 6-byte header, so entry 2 starts at byte 38.
    const qsizetype at = 6 + qsizetype(i) * 16;
    if (data.size() < at + 16) return 0;
    const int bitCount = LittleEndian::Uint16(data, at + 6);
    if (bitCount > 0) return bitCount;
    const int colors = quint8(data[at + 2]);
    // Smallest depth that holds the colour count: 16 colours give 4 bits, while a count of 0 gives
    // 0.
    int bits = 0;
    while (bits < 8 && (1 << bits) < colors) ++bits;
    return bits;
}

}  // namespace

TIcon::TIcon() { Transparent = true; }

void TIcon::LoadFromStream(QIODevice& stream) {
    const std::int64_t cap = GraphicsLimits::MemoryCap();
    QByteArray data = ReadAtMost(stream, cap * 2);
    // reserved 0, type 1 (icon) or 2 (cursor), at least one entry
    if (data.size() < 6 || LittleEndian::Uint16(data, 0) != 0 ||
        (LittleEndian::Uint16(data, 2) != 1 && LittleEndian::Uint16(data, 2) != 2) ||
        LittleEndian::Uint16(data, 4) == 0)
        throw EInvalidGraphic(InvalidIconText());

    // The buffer reads data in place, so data must stay unchanged until the last read; it is moved
    // into FData after that.
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "ico");
    reader.setDecideFormatFromContent(false);
    const int count = reader.imageCount();
    if (count <= 0) throw EInvalidGraphic(InvalidIconText());

    int best = -1;
    QSize bestSize;
    int bestDepth = -1;
    for (int i = 0; i < count; ++i) {
        if (!reader.jumpToImage(i)) continue;
        const QSize s = reader.size();
        if (!s.isValid() || s.isEmpty()) continue;
        const qint64 area = qint64(s.width()) * s.height();
        const qint64 bestArea = best < 0 ? -1 : qint64(bestSize.width()) * bestSize.height();
        const int depth = EntryDepth(data, i);
        // The first usable image beats the area of -1. Of two 32 × 32 images with 8 and 32 bits
        // the second wins; at equal depth the earlier one stays.
        if (area > bestArea || (area == bestArea && depth > bestDepth)) {
            best = i;
            bestSize = s;
            bestDepth = depth;
        }
    }
    if (best < 0) throw EInvalidGraphic(InvalidIconText());
    GraphicsLimits::CheckPictureSize(bestSize.width(), bestSize.height());

    // Qt's own limit counts 32-bit pixels; the cap counts 24-bit ones.
    QImageReader::setAllocationLimit(int(std::max<std::int64_t>(1, cap * 4 / 3 / (1024 * 1024))));
    if (!reader.jumpToImage(best)) throw EInvalidGraphic(InvalidIconText());
    QImage image;
    if (!reader.read(&image) || image.isNull()) throw EInvalidGraphic(InvalidIconText());
    // Checked again in case the decoded size differs from the announced one.
    GraphicsLimits::CheckPictureSize(image.width(), image.height());
    if (image.format() != QImage::Format_ARGB32_Premultiplied)
        image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);

    FData = std::move(data);
    FImage = std::move(image);
    FImageCount = count;
    FImageIndex = best;
}

void TIcon::SaveToStream(QIODevice& stream) {
    if (FData.isEmpty()) return;
    if (stream.write(FData) != FData.size())
        throw EInOutError(EIO, QStringLiteral("Fehler beim Schreiben des Symbols."));
}

void TIcon::Draw(TCanvas& canvas, const QRect& rect) {
    if (FImage.isNull() || rect.isEmpty()) return;
    QPainter& p = canvas.Painter();
    // The canvas keeps its painter between operations, so the mode and hint set here must not leak
    // into later drawing.
    p.save();
    p.setCompositionMode(QPainter::CompositionMode_SourceOver);
    p.setRenderHint(QPainter::SmoothPixmapTransform, false);
    if (rect.size() == FImage.size())
        p.drawImage(rect.topLeft(), FImage);
    else
        p.drawImage(QRectF(rect), FImage);
    p.restore();
}

void TIcon::Assign(const TGraphic& source) {
    if (&source == this) return;
    if (const auto* icon = dynamic_cast<const TIcon*>(&source)) {
        *this = *icon;
        return;
    }
    TGraphic::Assign(source);
}

std::unique_ptr<TGraphic> TIcon::Clone() const { return std::make_unique<TIcon>(*this); }
