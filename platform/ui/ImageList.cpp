/*
 * Stores images in one pixel format and at one size, so drawing by index needs no conversion or
 * scaling. Pixmaps and icons also end up in Add(const QImage&), which enforces both rules.
 */
#include "platform/ui/ImageList.h"

#include <QPainter>

#include <algorithm>

TImageList::TImageList(int width, int height) : FWidth(std::max(0, width)), FHeight(std::max(0, height)) {}

void TImageList::SetSize(int width, int height) {
    FWidth = std::max(0, width);
    FHeight = std::max(0, height);
    // The stored images have the old size, so they cannot stay; indexes handed out earlier become
    // invalid.
    FImages.clear();
}

int TImageList::Add(const QImage& image) {
    QImage stored = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // The aspect ratio is not kept: a 32x16 image in a 16x16 list is squeezed to half its width.
    if (stored.size() != QSize(FWidth, FHeight))
        stored = stored.scaled(FWidth, FHeight, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    FImages.push_back(std::move(stored));
    return Count() - 1;
}

int TImageList::AddIcon(const QIcon& icon) {
    QImage image(FWidth, FHeight, QImage::Format_ARGB32_Premultiplied);
    // A new QImage has uninitialised pixels, and the icon may not cover them all.
    image.fill(Qt::transparent);
    {
        // The block ends the painter before Add reads the image.
        QPainter p(&image);
        icon.paint(&p, QRect(0, 0, FWidth, FHeight));
    }
    return Add(image);
}

QImage TImageList::Image(int index) const {
    if (index < 0 || index >= Count()) return {};
    return FImages[std::size_t(index)];
}

QPixmap TImageList::Pixmap(int index) const {
    const QImage image = Image(index);
    return image.isNull() ? QPixmap() : QPixmap::fromImage(image);
}

void TImageList::Draw(QPainter& painter, int x, int y, int index) const {
    if (index < 0 || index >= Count()) return;
    // The fill must come first; it shows through wherever the image has transparent pixels.
    if (DrawingStyle == dsNormal) painter.fillRect(QRect(x, y, FWidth, FHeight), BkColor);
    painter.drawImage(x, y, FImages[std::size_t(index)]);
}
