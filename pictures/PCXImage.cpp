#include "pictures/PCXImage.h"

#include "pictures/BitmapTools.h"
#include "pictures/PCX.h"
#include "platform/system/Exceptions.h"

namespace {

// What a true-colour picture is brought to 256 colours with: a 6 × 6 × 6
// colour cube and 40 greys, as the halftone palette of the original platform.
// Without it the conversion would fall back on a grey ramp and lose all colour.
QList<QRgb> HalftonePalette() {
    QList<QRgb> palette;
    for (int r = 0; r < 6; ++r)
        for (int g = 0; g < 6; ++g)
            for (int b = 0; b < 6; ++b) palette << qRgb(r * 51, g * 51, b * 51);
    for (int i = 1; palette.size() < 256; ++i) {
        const int v = i * 255 / 41;
        palette << qRgb(v, v, v);
    }
    return palette;
}

}  // namespace

void TPCXImage::LoadFromFile(const QString& fileName) {
    if (!LoadPCX(fileName, *this))
        throw EInvalidGraphic(QStringLiteral("Die Datei %1 ist kein gültiges PCX-Bild.").arg(fileName));
}

void TPCXImage::SaveToFile(const QString& fileName) {
    // A device bitmap is written as the depth of the screen it stands for.
    const TPixelFormat format = PixelFormat() == pfDevice ? BitsToPixelFormat(PixelFormatToBits(*this)) : PixelFormat();
    switch (format) {
    case pf8bit:
    case pf24bit:
        if (PixelFormat() == format) {
            SavePCX(fileName, *this, format == pf8bit ? pcx256Colors : pcxTrueColor);
        } else {
            TBitmap copy(*this);
            copy.SetPixelFormat(format);
            SavePCX(fileName, copy, format == pf8bit ? pcx256Colors : pcxTrueColor);
        }
        break;
    case pf1bit:
    case pf4bit:
    case pf15bit:
    case pf16bit:
    case pf32bit: {
        TBitmap copy;
        copy.Assign(*this);
        if (copy.PixelFormat() != pf1bit && copy.PixelFormat() != pf4bit) copy.SetPalette(HalftonePalette());
        copy.SetPixelFormat(pf8bit);
        SavePCX(fileName, copy, pcx256Colors);
        break;
    }
    default: throw Exception(QStringLiteral("Kann PCX nicht speichern: Unbekannte Farbtiefe"));
    }
}

std::unique_ptr<TGraphic> TPCXImage::Clone() const { return std::make_unique<TPCXImage>(*this); }

void RegisterPCXImage() {
    TPicture::RegisterFileFormat(QStringLiteral("pcx"), QStringLiteral("zSoft Paintbrush"), QStringLiteral("TPCXImage"),
                                 [] { return std::make_unique<TPCXImage>(); });
}
