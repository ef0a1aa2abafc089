#pragma once
// Colour and pixel-format helpers shared by the picture classes and dialogs.
#include <QString>

#include <cstdint>
#include <memory>

#include "platform/graphics/Colors.h"
#include "platform/graphics/Graphics.h"

struct THSVColor {
    std::int32_t Hue;         // degrees
    std::uint8_t Saturation;  // 0..255
    std::uint8_t Value;       // 0..255
};

TColor HSVToColor(const THSVColor& hsv);
// Complement of the resolved colour (system colours first become RGB).
TColor InvertColor(TColor color);
TPixelFormat BitsToPixelFormat(int bits);
int PixelFormatToBits(const TBitmap& bitmap);

class TJPEGImage;
// Loads the JPEG picture stored as the program's resource of that name
// (":/" + name); creates the picture object when jpeg is empty. A missing
// resource raises EResNotFound and creates nothing.
void LoadJPEGResource(const QString& name, std::unique_ptr<TJPEGImage>& jpeg);
