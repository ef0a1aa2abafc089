#pragma once
// Shared by the picture fuzz targets: a small memory cap, and what a written
// and read-back picture must still show.
#include "FuzzInput.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "platform/graphics/Graphics.h"

namespace Fuzz {

// Small enough to keep every input fast, large enough for real pictures.
constexpr std::int64_t MemoryCap = 8LL * 1024 * 1024;

inline void Setup() { GraphicsLimits::SetMemoryCap(MemoryCap); }

// The index (indexed formats) or B, G, R packed (24 bits) of pixel x of a row.
inline std::uint32_t PixelValue(const std::uint8_t* row, TPixelFormat format, int x) {
    switch (format) {
    case pf1bit: return (row[x / 8] >> (7 - x % 8)) & 1;
    case pf4bit: return x % 2 ? row[x / 2] & 0x0F : row[x / 2] >> 4;
    case pf8bit: return row[x];
    case pf24bit: return std::uint32_t(row[3 * x] | (row[3 * x + 1] << 8) | (row[3 * x + 2] << 16));
    default: std::abort();
    }
}

// What a written and read-back picture must still show: the same pixel
// values, and the palette colours as far as 6-bit tables carry them.
inline bool SamePicture(const TBitmap& a, const TBitmap& b) {
    if (a.Width() != b.Width() || a.Height() != b.Height()) return false;
    const TPixelFormat fa = a.PixelFormat(), fb = b.PixelFormat();
    for (int y = 0; y < a.Height(); ++y) {
        const std::uint8_t* ra = a.ScanLine(y);
        const std::uint8_t* rb = b.ScanLine(y);
        for (int x = 0; x < a.Width(); ++x)
            if (PixelValue(ra, fa, x) != PixelValue(rb, fb, x)) return false;
    }
    if (fa == pf24bit) return true;
    const qsizetype n = std::min<qsizetype>(a.Palette().size(), 256);
    if (b.Palette().size() < n) return false;
    for (qsizetype i = 0; i < n; ++i)
        if ((b.Palette()[i] & 0xFCFCFC) != (a.Palette()[i] & 0xFCFCFC)) return false;
    return true;
}

}  // namespace Fuzz
