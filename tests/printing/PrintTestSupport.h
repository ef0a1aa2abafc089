#pragma once
// Pictures and page checks shared by the printing tests.
#include <QImage>
#include <QRect>

#include <cstdlib>
#include <memory>

#include "platform/graphics/Graphics.h"

// A picture of one flat colour, as loading would give it (24 bits).
inline std::unique_ptr<TBitmap> FlatBitmap(int width, int height, QRgb colour) {
    auto bmp = std::make_unique<TBitmap>();
    bmp->SetPixelFormat(pf24bit);
    bmp->SetSize(width, height);
    for (int y = 0; y < height; ++y) {
        std::uint8_t* row = bmp->ScanLine(y);
        for (int x = 0; x < width; ++x) {
            row[3 * x] = std::uint8_t(qBlue(colour));
            row[3 * x + 1] = std::uint8_t(qGreen(colour));
            row[3 * x + 2] = std::uint8_t(qRed(colour));
        }
    }
    return bmp;
}

inline bool Near(QRgb a, QRgb b, int tolerance) {
    return std::abs(qRed(a) - qRed(b)) <= tolerance && std::abs(qGreen(a) - qGreen(b)) <= tolerance &&
           std::abs(qBlue(a) - qBlue(b)) <= tolerance;
}

// The bounding box of the pixels of about that colour; empty when none.
inline QRect ColourBox(const QImage& image, QRgb colour, int tolerance = 40) {
    QRect box;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (Near(image.pixel(x, y), colour, tolerance)) box |= QRect(x, y, 1, 1);
    return box;
}
