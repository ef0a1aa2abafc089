/*
 * Holds the helpers for colours, bit depths and JPEG resources to worked results: hue wheel
 * corners, inverted colours, a round trip from bits to pixel format and back, and a load into an
 * empty and a filled pointer. The tests share no state.
 */
#include <gtest/gtest.h>

#include "pictures/BitmapTools.h"
#include "platform/graphics/JPEG.h"
#include "platform/system/Exceptions.h"

TEST(BitmapTools, HSVToColorTable) {
    struct Case {
        int hue, sat, val;
        int r, g, b;
    };
    // Hue 30 lies halfway between red and yellow, so green is 127.5 and must round up to 128; hue
    // 360 wraps to red.
    const Case cases[] = {
        {0, 0, 200, 200, 200, 200},  {0, 255, 255, 255, 0, 0},     {120, 255, 255, 0, 255, 0},
        {60, 255, 255, 255, 255, 0}, {360, 255, 255, 255, 0, 0},   {30, 255, 255, 255, 128, 0},
        {240, 255, 255, 0, 0, 255},  {300, 255, 255, 255, 0, 255},
    };
    for (const Case& c : cases) {
        const TColor col = HSVToColor({c.hue, std::uint8_t(c.sat), std::uint8_t(c.val)});
        SCOPED_TRACE(c.hue);
        EXPECT_EQ(GetRValue(col), c.r);
        EXPECT_EQ(GetGValue(col), c.g);
        EXPECT_EQ(GetBValue(col), c.b);
        // The top byte must stay clear, leaving a plain RGB value.
        EXPECT_EQ(col & TColor(0xFF000000u), 0);
    }
    // negative hues still give a colour of the wheel
    EXPECT_EQ(HSVToColor({-240, 255, 255}), HSVToColor({120, 255, 255}));
}

TEST(BitmapTools, InvertColor) {
    EXPECT_EQ(InvertColor(clRed), RGBColor(0, 255, 255));
    EXPECT_EQ(InvertColor(clWhite), clBlack);
    // clWindow is a system colour, so the expected value is built from its resolved RGB parts.
    const TColor sys = ColorToRGB(clWindow);
    EXPECT_EQ(InvertColor(clWindow), RGBColor(255 - GetRValue(sys), 255 - GetGValue(sys), 255 - GetBValue(sys)));
}

TEST(BitmapTools, PixelFormatBits) {
    for (int bits : {1, 4, 8, 15, 16, 24, 32}) {
        TBitmap bmp;
        bmp.SetPixelFormat(BitsToPixelFormat(bits));
        EXPECT_EQ(PixelFormatToBits(bmp), bits);
    }
    // Depths without a format of their own fall back to pfCustom, which counts as 0 bits below.
    for (int bits : {0, 2, 12, 33, -1}) EXPECT_EQ(BitsToPixelFormat(bits), pfCustom);
    TBitmap custom;
    custom.SetPixelFormat(pfCustom);
    EXPECT_EQ(PixelFormatToBits(custom), 0);
}

TEST(BitmapTools, LoadJPEGResource) {
    std::unique_ptr<TJPEGImage> jpeg;
    LoadJPEGResource("TESTPICTURE", jpeg);
    ASSERT_TRUE(jpeg);
    EXPECT_EQ(jpeg->Width(), 32);
    // an existing object is loaded into, not replaced
    TJPEGImage* same = jpeg.get();
    LoadJPEGResource("TESTPICTURE", jpeg);
    EXPECT_EQ(jpeg.get(), same);

    std::unique_ptr<TJPEGImage> none;
    // A failed load must leave the empty pointer empty.
    EXPECT_THROW(LoadJPEGResource("NOSUCHPICTURE", none), EResNotFound);
    EXPECT_FALSE(none);
}
