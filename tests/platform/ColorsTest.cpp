/*
 * Checks the conversion between TColor values and Qt colours. System colours are looked up in the
 * application palette, plain ones carry their red, green and blue themselves, and clNone and
 * clDefault have meanings of their own. The first test swaps in a palette of distinct colours and
 * reads its expected values from it; the second works mostly with fixed numbers.
 */
#include "platform/graphics/Colors.h"

#include <gtest/gtest.h>
#include <QGuiApplication>
#include <QPalette>

namespace {

// A palette in which every role has its own colour, so a wrong mapping shows.
struct DistinctPalette {
    // Initialised before the constructor body runs, so it holds the palette that the destructor
    // has to restore.
    QPalette old = QGuiApplication::palette();
    DistinctPalette() {
        QPalette p;
        // Runs on across the three groups, so the same role also differs between Active and
        // Disabled. The first colour is (1, 254, 7).
        int n = 1;
        for (QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
            for (int role = 0; role < QPalette::NColorRoles; ++role, ++n)
                p.setColor(g, QPalette::ColorRole(role), QColor(n, 255 - n, (n * 7) % 256));
        QGuiApplication::setPalette(p);
    }
    ~DistinctPalette() { QGuiApplication::setPalette(old); }
};

TColor Of(QPalette::ColorGroup g, QPalette::ColorRole r) { return FromQColor(QGuiApplication::palette().color(g, r)); }

}  // namespace

TEST(Colors, SystemColoursFollowTheApplicationPalette) {
    DistinctPalette palette;
    struct {
        TColor color;
        QPalette::ColorGroup group;
        QPalette::ColorRole role;
    } cases[] = {
        {clScrollBar, QPalette::Active, QPalette::Midlight},
        {clWindow, QPalette::Active, QPalette::Base},
        {clWindowText, QPalette::Active, QPalette::Text},
        {clMenu, QPalette::Active, QPalette::Window},
        {clHighlight, QPalette::Active, QPalette::Highlight},
        {clHighlightText, QPalette::Active, QPalette::HighlightedText},
        {clBtnFace, QPalette::Active, QPalette::Button},
        {clBtnText, QPalette::Active, QPalette::ButtonText},
        {clBtnShadow, QPalette::Active, QPalette::Dark},
        {clBtnHighlight, QPalette::Active, QPalette::Light},
        {cl3DDkShadow, QPalette::Active, QPalette::Shadow},
        {cl3DLight, QPalette::Active, QPalette::Midlight},
        {clGrayText, QPalette::Disabled, QPalette::Text},
        {clInfoText, QPalette::Active, QPalette::ToolTipText},
        {clInfoBk, QPalette::Active, QPalette::ToolTipBase},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::uint32_t(c.color));
        const TColor want = Of(c.group, c.role);
        EXPECT_EQ(ColorToRGB(c.color), want);
        EXPECT_EQ(ToQColor(c.color), QGuiApplication::palette().color(c.group, c.role));
        // The top byte marks special values, as in 0x800000FF below; a resolved colour must have
        // it empty.
        EXPECT_EQ(std::uint32_t(ColorToRGB(c.color)) >> 24, 0u);
    }
    EXPECT_EQ(ColorToRGB(TColor(0x800000FFu)), clBlack);  // no such system colour
}

TEST(Colors, PlainColoursNoneAndDefault) {
    EXPECT_EQ(ColorToRGB(RGBColor(1, 2, 3)), RGBColor(1, 2, 3));
    EXPECT_EQ(ToQColor(RGBColor(128, 0, 0)), QColor(128, 0, 0));
    EXPECT_EQ(ToQColor(clNavy), QColor(0, 0, 128));
    EXPECT_EQ(FromQColor(QColor(10, 20, 30)), RGBColor(10, 20, 30));
    // A partial alpha is simply dropped.
    EXPECT_EQ(FromQColor(QColor(10, 20, 30, 128)), RGBColor(10, 20, 30));
    // Hue 0 at full saturation is pure red, so the colour has to be converted to RGB before its
    // parts are read.
    EXPECT_EQ(FromQColor(QColor::fromHsv(0, 255, 255)), clRed);
    // The low byte is red: 0x30 red, 0x20 green, 0x10 blue. The leading 0x02 is ignored.
    EXPECT_EQ(ToQColor(TColor(0x02102030)), QColor(0x30, 0x20, 0x10));  // palette-relative RGB

    EXPECT_EQ(ColorToRGB(clNone), clNone);
    EXPECT_EQ(ToQColor(clNone).alpha(), 0);
    // clNone travels as a fully transparent colour and is recognised by that on the way back.
    EXPECT_EQ(FromQColor(ToQColor(clNone)), clNone);
    EXPECT_EQ(ToQColor(clDefault), QGuiApplication::palette().color(QPalette::Active, QPalette::Window));
    // An invalid colour gives clDefault, but clDefault becomes the window colour, so this pair is
    // no round trip.
    EXPECT_EQ(FromQColor(QColor()), clDefault);
}
