/*
 * Converts HSV values to RGB, complements colours, maps bit counts to pixel formats and back, and
 * loads JPEG pictures from the program's resources. The functions do not call one another and keep
 * no state between calls.
 */
#include "pictures/BitmapTools.h"

#include <QFile>
#include <QGuiApplication>
#include <QScreen>

#include "platform/graphics/JPEG.h"
#include "platform/system/Exceptions.h"

TColor HSVToColor(const THSVColor& hsv) {
    // Negative hues are folded into 0..359 so they still land in a sector.
    int h = hsv.Hue % 360;
    if (h < 0) h += 360;
    const int s = hsv.Saturation;
    const int v = hsv.Value;
    if (s == 0) return RGBColor(v, v, v);
    // Integer arithmetic throughout: hue 90 with saturation 255 and value 200 gives sector 1 and f
    // = 30, so p is 0, q is (255 - 127) * 200 / 255 = 100, and the result is RGB 100, 200, 0.
    const int sector = h / 60;
    const int f = h % 60;
    const int p = (255 - s) * v / 255;
    const int q = (255 - s * f / 60) * v / 255;
    const int t = (255 - s * (60 - f) / 60) * v / 255;
    switch (sector) {
    case 0: return RGBColor(v, t, p);
    case 1: return RGBColor(q, v, p);
    case 2: return RGBColor(p, v, t);
    case 3: return RGBColor(p, q, v);
    case 4: return RGBColor(t, p, v);
    default: return RGBColor(v, p, q);
    }
}

TColor InvertColor(TColor color) {
    const TColor rgb = ColorToRGB(color);
    // The top byte of the resolved colour is carried over; only the three components are
    // complemented.
    return TColor((rgb & TColor(0xFF000000u)) |
                  RGBColor(255 - GetRValue(rgb), 255 - GetGValue(rgb), 255 - GetBValue(rgb)));
}

TPixelFormat BitsToPixelFormat(int bits) {
    switch (bits) {
    case 1: return pf1bit;
    case 4: return pf4bit;
    case 8: return pf8bit;
    case 15: return pf15bit;
    case 16: return pf16bit;
    case 24: return pf24bit;
    case 32: return pf32bit;
    // PixelFormatToBits answers 0 for pfCustom, so a count not listed here does not survive a
    // round trip.
    default: return pfCustom;
    }
}

int PixelFormatToBits(const TBitmap& bitmap) {
    switch (bitmap.PixelFormat()) {
    case pfDevice: {
        const QScreen* screen = QGuiApplication::primaryScreen();
        return screen ? screen->depth() : 32;
    }
    case pf1bit: return 1;
    case pf4bit: return 4;
    case pf8bit: return 8;
    case pf15bit: return 15;
    case pf16bit: return 16;
    case pf24bit: return 24;
    case pf32bit: return 32;
    default: return 0;
    }
}

void LoadJPEGResource(const QString& name, std::unique_ptr<TJPEGImage>& jpeg) {
    QFile resource(QStringLiteral(":/") + name);
    if (!resource.open(QIODevice::ReadOnly))
        throw EResNotFound(QStringLiteral("Ressource %1 wurde nicht gefunden").arg(name));
    if (!jpeg) jpeg = std::make_unique<TJPEGImage>();
    jpeg->LoadFromStream(resource);
}
