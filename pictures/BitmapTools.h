#pragma once
// Colour and pixel-format helpers shared by the picture classes and dialogs.
#include <cstdint>

#include "platform/Colors.h"
#include "platform/Graphics.h"

struct THSVColor {
    std::int32_t Hue;        // degrees
    std::uint8_t Saturation;  // 0..255
    std::uint8_t Value;       // 0..255
};

TColor HSVToColor(const THSVColor& hsv);
// Complement of the resolved colour (system colours first become RGB).
TColor InvertColor(TColor color);
TPixelFormat BitsToPixelFormat(int bits);
int PixelFormatToBits(const TBitmap& bitmap);
