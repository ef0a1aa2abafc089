/*
 * Checks how a path is split into parts and shortened with dots until it fits a width. The first
 * two tests call the static functions with a made-up text measure, so every limit is an exact
 * pixel count. The others use a real label in a monospaced font whose width is set in characters.
 * They expect Caption to follow each change of name, size, font, separator or direction without
 * running the event loop, while FileName keeps the full path.
 */
#include "core/FileLbl.h"

#include <gtest/gtest.h>
#include <QFontMetricsF>

#include <cmath>

// A text with n separators gives n + 1 parts, empty ones included: the two leading backslashes of
// a network path give two empty parts before the server. An empty separator splits nothing.
TEST(FileLabel, SplitString) {
    struct {
        const char* text;
        const char* separator;
        QStringList parts;
    } cases[] = {
        {"", "\\", {""}},
        {"C:\\Bilder\\a.jpg", "\\", {"C:", "Bilder", "a.jpg"}},
        {"\\\\server\\a", "\\", {"", "", "server", "a"}},
        {"ordner/", "/", {"ordner", ""}},
        {"a > b > c", " > ", {"a", "b", "c"}},
        {"a\\b", "", {"a\\b"}},
        {"abc", "abc", {"", ""}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        QStringList list{"vorher"};
        SplitString(QString::fromUtf8(c.text), QString::fromUtf8(c.separator), list);
        EXPECT_EQ(list, QStringList{"vorher"} + c.parts);  // appends, keeps what was there
    }
}

// The boundaries of each step, with every character 10 pixels wide.
TEST(FileLabel, ShorteningBoundaries) {
    // Widths follow from counting characters: the name is 100 px, dots and name 140 px, drive,
    // dots and name 170 px.
    const auto tw = [](const QString& s) { return 10.0 * double(s.size()); };
    const QString path = QStringLiteral("C:\\Bilder\\Urlaub\\2023\\Strand.jpg");  // 320 px
    QStringList parts;
    SplitString(path, QStringLiteral("\\"), parts);
    // The limits differ by step. Dots and name need more than their own width: 140 px is too
    // little for their 140 px, 141 is enough, and the drive likewise appears at 171, not 170. A
    // folder may fill the width exactly: 22 characters fit in 220 px from the left, 24 in 240 px
    // from the right, and at 239 the folder goes.
    struct {
        TDirection direction;
        int width;
        const char* caption;
    } cases[] = {
        {drFromLeft, 320, "C:\\Bilder\\Urlaub\\2023\\Strand.jpg"},  // fits exactly
        {drFromLeft, 319, "C:\\...\\Urlaub\\2023\\Strand.jpg"},
        {drFromLeft, 140, "Strand.jpg"},       // dots and name do not fit
        {drFromLeft, 141, "...\\Strand.jpg"},  // the drive does not fit beside them
        {drFromLeft, 170, "...\\Strand.jpg"},
        {drFromLeft, 171, "C:\\...\\Strand.jpg"},
        {drFromLeft, 220, "C:\\...\\2023\\Strand.jpg"},  // a folder that fits exactly stays
        {drFromLeft, 0, "Strand.jpg"},
        {drFromRight, 319, "C:\\Bilder\\Urlaub\\...\\Strand.jpg"},
        {drFromRight, 239, "C:\\...\\Strand.jpg"},
        {drFromRight, 240, "C:\\Bilder\\...\\Strand.jpg"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.width);
        EXPECT_EQ(TFileLabel::ShortCaption(path, parts, true, QStringLiteral("\\"), c.direction, c.width, tw),
                  QString::fromUtf8(c.caption));
    }
    // An empty name gives an empty caption even at width 0, not the missing value an unknown
    // direction gives.
    EXPECT_EQ(TFileLabel::ShortCaption(QString(), {""}, false, QStringLiteral("\\"), drFromLeft, 0, tw), QString());
    // 200 px is less than the 320 px of the path, so it has to be shortened and the direction
    // really matters.
    EXPECT_EQ(TFileLabel::ShortCaption(path, parts, true, QStringLiteral("\\"), TDirection(7), 200, tw),
              std::nullopt);  // an unknown direction leaves the caption alone
}

namespace {

// A label in a monospaced font, sized to hold `chars` characters and a half.
struct MonoLabel {
    TFileLabel label;
    double advance;
    MonoLabel() {
        QFont f(QStringLiteral("DejaVu Sans Mono"));
        // If the named font is not installed, the hint asks for another one with equal character
        // widths.
        f.setStyleHint(QFont::Monospace);
        f.setPixelSize(12);
        label.setFont(f);
        // Measured from the font in use, so the character counts hold whichever font was found.
        advance = QFontMetricsF(f).horizontalAdvance(QLatin1Char('x'));
    }
    // The half character keeps rounding from deciding a case. With an advance of 7, 31 characters
    // give 220 px: 31 need 217 and fit, 32 need 224 and do not.
    void SetChars(double chars) { label.resize(int(std::floor((chars + 0.5) * advance)), 20); }
};

}  // namespace

TEST(FileLabel, ShortensEveryKindOfPath) {
    struct {
        const char* name;
        const char* fileName;
        const char* separator;
        TDirection direction;
        // Room in characters. The long separator case fits exactly: 3 dots, 3, 6, 3 and 5 make 20,
        // while the full text has 23.
        int chars;
        const char* caption;
    } cases[] = {
        {"fits", "C:\\Bilder\\a.jpg", "\\", drFromLeft, 15, "C:\\Bilder\\a.jpg"},
        {"drive, from left", "C:\\Bilder\\Urlaub\\2023\\Strand.jpg", "\\", drFromLeft, 31,
         "C:\\...\\Urlaub\\2023\\Strand.jpg"},
        {"drive, from right", "C:\\Bilder\\Urlaub\\2023\\Strand.jpg", "\\", drFromRight, 31,
         "C:\\Bilder\\Urlaub\\...\\Strand.jpg"},
        {"name alone", "C:\\Bilder\\Urlaub\\Strand.jpg", "\\", drFromLeft, 12, "Strand.jpg"},
        {"dots and name", "C:\\Bilder\\Urlaub\\Strand.jpg", "\\", drFromLeft, 15, "...\\Strand.jpg"},
        {"relative", "Bilder\\Urlaub\\2023\\x.jpg", "\\", drFromRight, 23, "Bilder\\Urlaub\\...\\x.jpg"},
        {"network, from right", "\\\\server\\freigabe\\x.jpg", "\\", drFromRight, 20, "\\\\server\\...\\x.jpg"},
        {"network, from left", "\\\\server\\freigabe\\x.jpg", "\\", drFromLeft, 20, "...\\freigabe\\x.jpg"},
        {"colon alone is no drive", ":\\Bilder\\Urlaub\\x.jpg", "\\", drFromLeft, 14, "...\\x.jpg"},
        {"slashes, from left", "/home/nutzer/Bilder/Urlaub/x.jpg", "/", drFromLeft, 20, ".../Urlaub/x.jpg"},
        {"slashes, from right", "/home/nutzer/Bilder/Urlaub/x.jpg", "/", drFromRight, 20, "/home/.../x.jpg"},
        {"long separator", "Bilder > Urlaub > x.jpg", " > ", drFromLeft, 20, "... > Urlaub > x.jpg"},
        {"backslash label, Linux path", "/home/nutzer/Bilder/Urlaub/x.jpg", "\\", drFromLeft, 20,
         "/home/nutzer/Bilder/Urlaub/x.jpg"},  // no separator in it: one part, the name itself
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MonoLabel m;
        m.SetChars(c.chars);
        m.label.SetSeparator(QString::fromUtf8(c.separator));
        m.label.SetDirection(c.direction);
        m.label.SetFileName(QString::fromUtf8(c.fileName));
        EXPECT_EQ(m.label.Caption(), QString::fromUtf8(c.caption));
        // Shortening touches only the caption; the name must come back whole.
        EXPECT_EQ(m.label.FileName(), QString::fromUtf8(c.fileName));
    }
}

TEST(FileLabel, FollowsSizeFontAndSettingsAtOnce) {
    MonoLabel m;
    EXPECT_EQ(m.label.Separator(), QStringLiteral("\\"));
    EXPECT_EQ(m.label.Direction(), drFromLeft);
    m.SetChars(40);
    m.label.SetFileName(QStringLiteral("C:\\Bilder\\Urlaub\\2023\\Strand.jpg"));
    EXPECT_EQ(m.label.Caption(), m.label.FileName());
    m.SetChars(31);
    EXPECT_EQ(m.label.Caption(), QStringLiteral("C:\\...\\Urlaub\\2023\\Strand.jpg"));
    m.label.SetDirection(drFromRight);
    EXPECT_EQ(m.label.Caption(), QStringLiteral("C:\\Bilder\\Urlaub\\...\\Strand.jpg"));
    m.label.SetSeparator(QStringLiteral("/"));
    // Without a backslash split the path is a single part with no folder to drop, so all 32
    // characters stay although there is room for 31.
    EXPECT_EQ(m.label.Caption(), QStringLiteral("C:\\Bilder\\Urlaub\\2023\\Strand.jpg"));  // now one part
    m.label.SetSeparator(QStringLiteral("\\"));

    m.label.show();
    m.SetChars(24);
    EXPECT_EQ(m.label.text(), QStringLiteral("C:\\Bilder\\...\\Strand.jpg"));  // shown at once
    QFont bigger = m.label.font();
    // Twice the pixel size halves the room from about 24 characters to about 12. The name needs 10
    // and fits, dots and name need 14 and do not.
    bigger.setPixelSize(24);
    m.label.setFont(bigger);
    EXPECT_EQ(m.label.text(), QStringLiteral("Strand.jpg"));
    m.label.hide();
    // Qt holds back the resize event of a hidden widget until it is shown, so the caption cannot
    // rely on that event here.
    m.label.resize(2000, 20);
    EXPECT_EQ(m.label.Caption(), m.label.FileName());  // hidden: still the width it has
    EXPECT_LT(m.label.minimumSizeHint().width(), 10);  // a layout may make it narrow
}

TEST(FileLabel, NamesArePlainText) {
    MonoLabel m;
    m.SetChars(60);
    m.label.SetSeparator(QStringLiteral("/"));
    // The slash in the closing tag counts as a separator too. The 25 characters fit in the room
    // for 60, so nothing is dropped.
    m.label.SetFileName(QStringLiteral("/tmp/<b>Fett</b> & Co.jpg"));
    // With QLabel's automatic format the tags could be taken for rich text and vanish from the
    // display.
    EXPECT_EQ(m.label.textFormat(), Qt::PlainText);
    EXPECT_EQ(m.label.Caption(), QStringLiteral("/tmp/<b>Fett</b> & Co.jpg"));
}
