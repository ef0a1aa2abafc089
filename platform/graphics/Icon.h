#pragma once
// Icon pictures (.ico) over Qt's reader: the largest image of the file,
// drawn with its transparency.
#include "platform/graphics/Graphics.h"

#include <QByteArray>
#include <QImage>

class TIcon : public TGraphic {
public:
    TIcon();
    const char* ClassName() const override { return "TIcon"; }
    int Width() const override { return FImage.width(); }
    int Height() const override { return FImage.height(); }
    void Draw(TCanvas& canvas, const QRect& rect) override;
    // A file Qt cannot read as an icon is EInvalidGraphic; an image whose
    // 24-bit form exceeds the memory cap is EOutOfMemory before it is read.
    void LoadFromStream(QIODevice& stream) override;
    // Writes the file as it was loaded.
    void SaveToStream(QIODevice& stream) override;
    void Assign(const TGraphic& source) override;
    std::unique_ptr<TGraphic> Clone() const override;

    const QImage& Image() const { return FImage; }
    // How many images the file holds and which one was taken.
    int ImageCount() const { return FImageCount; }
    int ImageIndex() const { return FImageIndex; }

private:
    QByteArray FData;
    QImage FImage;
    int FImageCount = 0;
    int FImageIndex = -1;
};
