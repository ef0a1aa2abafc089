#pragma once
// A list of equally sized images, drawn by index: the symbols of a list, the
// pictures of a tool bar, a drag image. Images of another size are scaled to
// the list's size when added; an index the list does not hold draws nothing.
#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QSize>

#include <vector>

class QPainter;

enum TDrawingStyle { dsNormal, dsTransparent };

class TImageList {
public:
    explicit TImageList(int width = 16, int height = 16);

    int Width() const { return FWidth; }
    int Height() const { return FHeight; }
    // Empties the list and takes the new size.
    void SetSize(int width, int height);
    int Count() const { return int(FImages.size()); }
    void Clear() { FImages.clear(); }

    // Answers the new image's index.
    int Add(const QImage& image);
    int Add(const QPixmap& pixmap) { return Add(pixmap.toImage()); }
    // The icon rendered at the list's size.
    int AddIcon(const QIcon& icon);
    QImage Image(int index) const;  // null outside the list
    QPixmap Pixmap(int index) const;

    // Transparent: pixels with alpha blend onto what lies below; normal: the
    // image's rectangle is first filled with BkColor.
    TDrawingStyle DrawingStyle = dsNormal;
    QColor BkColor = Qt::white;

    void Draw(QPainter& painter, int x, int y, int index) const;

private:
    int FWidth;
    int FHeight;
    std::vector<QImage> FImages;
};
