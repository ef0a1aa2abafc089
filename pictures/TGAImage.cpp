/*
 * Gives the picture framework a bitmap class for TGA files: loading turns a false result of
 * LoadTGA into an exception, and saving picks the file kind by the bitmap's depth.
 */
#include "pictures/TGAImage.h"

#include "pictures/BitmapTools.h"
#include "pictures/Targa.h"
#include "platform/system/Exceptions.h"

void TTGAImage::LoadFromFile(const QString& fileName) {
    if (!LoadTGA(fileName, *this))
        throw EInvalidGraphic(QStringLiteral("Die Datei %1 ist kein gültiges TGA-Bild.").arg(fileName));
}

void TTGAImage::SaveToFile(const QString& fileName) {
    // SaveTGA brings other depths to 8 or 24 bits itself.
    switch (PixelFormatToBits(*this)) {
    // Depths with a palette keep it as a colour map; the rest are written as true colour.
    case 1:
    case 4:
    case 8: SaveTGA(fileName, *this, tgaColorMapped); break;
    default: SaveTGA(fileName, *this, tgaTrueColor); break;
    }
}

std::unique_ptr<TGraphic> TTGAImage::Clone() const { return std::make_unique<TTGAImage>(*this); }

void RegisterTGAImage() {
    TPicture::RegisterFileFormat(QStringLiteral("tga"), QStringLiteral("TrueVision Targe"), QStringLiteral("TTGAImage"),
                                 [] { return std::make_unique<TTGAImage>(); });
}
