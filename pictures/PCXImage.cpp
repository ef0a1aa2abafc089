#include "pictures/PCXImage.h"

#include "pictures/BitmapTools.h"
#include "pictures/PCX.h"
#include "platform/Exceptions.h"

void TPCXImage::LoadFromFile(const QString& fileName) {
    if (!LoadPCX(fileName, *this))
        throw EInvalidGraphic(QStringLiteral("Die Datei %1 ist kein gültiges PCX-Bild.").arg(fileName));
}

void TPCXImage::SaveToFile(const QString& fileName) {
    // A device bitmap is written as the depth of the screen it stands for.
    const TPixelFormat format =
        PixelFormat() == pfDevice ? BitsToPixelFormat(PixelFormatToBits(*this)) : PixelFormat();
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
        copy.SetPixelFormat(pf8bit);
        SavePCX(fileName, copy, pcx256Colors);
        break;
    }
    default:
        throw Exception(QStringLiteral("Kann PCX nicht speichern: Unbekannte Farbtiefe"));
    }
}

std::unique_ptr<TGraphic> TPCXImage::Clone() const { return std::make_unique<TPCXImage>(*this); }

void RegisterPCXImage() {
    TPicture::RegisterFileFormat(QStringLiteral("pcx"), QStringLiteral("zSoft Paintbrush"), QStringLiteral("TPCXImage"),
                                 [] { return std::make_unique<TPCXImage>(); });
}
