/*
 * Checks how the outlined label paints and how it sizes itself. The painting tests grab the label
 * into an image and look for exact colours in it: BoundsOf gives the rectangle a colour covers,
 * and the positions of text, outline and engraving follow from comparing such rectangles. This
 * works only while text is drawn without smoothing and the colours in play differ, which the
 * fixture sees to. The sizing test needs no image and compares the label's geometry with the
 * font's metrics.
 */
#include "core/BorderLabel.h"

#include <gtest/gtest.h>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QImage>
#include <QPalette>

namespace {

constexpr TColor Background = RGBColor(0, 0, 255);
constexpr TColor Border = RGBColor(255, 0, 0);
constexpr TColor Text = RGBColor(0, 255, 0);

// Large unsmoothed text, so that each pixel has exactly one of the colours.
struct Fixture {
    TBorderLabel label;
    // The size is given in pixels, so it does not depend on the screen's resolution. NoAntialias
    // keeps mixed edge colours out, which the exact comparisons would miss.
    explicit Fixture(const QString& caption) {
        QFont f(QStringLiteral("DejaVu Sans"));
        f.setPixelSize(40);
        f.setStyleStrategy(QFont::NoAntialias);
        label.setFont(f);
        label.SetColor(Background);
        label.SetFontColor(Text);
        label.SetBorderColor(Border);
        label.SetCaption(caption);
    }
    // RGB32 pixels read back with full alpha, just as QColor::rgb() gives them, so the two can be
    // compared directly.
    QImage Grab() { return label.grab().toImage().convertToFormat(QImage::Format_RGB32); }
};

// The smallest rectangle around the pixels of exactly this colour, empty when there are none. Hits
// at (3, 5) and (7, 9) give left 3, top 5, right 7, bottom 9; right and bottom are the last pixels
// inside.
QRect BoundsOf(const QImage& image, TColor color) {
    const QRgb want = ToQColor(color).rgb();
    QRect bounds;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) == want) bounds |= QRect(x, y, 1, 1);
    return bounds;
}

// The row must lie inside the image. Callers ask for the row next to the text, so the label has to
// leave room around it.
bool RowHas(const QImage& image, int y, TColor color) {
    for (int x = 0; x < image.width(); ++x)
        if (image.pixel(x, y) == ToQColor(color).rgb()) return true;
    return false;
}

bool ColumnHas(const QImage& image, int x, TColor color) {
    for (int y = 0; y < image.height(); ++y)
        if (image.pixel(x, y) == ToQColor(color).rgb()) return true;
    return false;
}

}  // namespace

TEST(BorderLabel, OutlineSurroundsTheTextOnEverySide) {
    Fixture f(QStringLiteral("H"));
    EXPECT_EQ(f.label.BorderColor(), Border);
    // Automatic sizing goes off first, so that the label keeps the 80 x 60 pixels and has
    // background around the letter.
    f.label.SetAutoSize(false);
    f.label.setGeometry(0, 0, 80, 60);
    f.label.SetAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    const QImage image = f.Grab();
    const QRect text = BoundsOf(image, Text);
    ASSERT_FALSE(text.isEmpty());
    EXPECT_TRUE(RowHas(image, text.top() - 1, Border));
    EXPECT_TRUE(RowHas(image, text.bottom() + 1, Border));
    EXPECT_TRUE(ColumnHas(image, text.left() - 1, Border));
    EXPECT_TRUE(ColumnHas(image, text.right() + 1, Border));
    EXPECT_EQ(BoundsOf(image, Border), text.adjusted(-1, -1, 1, 1));  // one pixel, not more
    EXPECT_EQ(image.pixel(0, 0), ToQColor(Background).rgb());

    // Transparent: what lies behind shows through.
    QWidget parent;
    // The parent paints itself yellow. The label's own colour stays blue, so yellow in the corner
    // can only come from behind it.
    parent.setAutoFillBackground(true);
    QPalette p = parent.palette();
    p.setColor(QPalette::Window, QColor(255, 255, 0));
    parent.setPalette(p);
    parent.resize(80, 60);
    f.label.setParent(&parent);
    f.label.SetColor(Background);
    f.label.SetTransparent(true);
    QImage behind = parent.grab().toImage().convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(behind.pixel(0, 0), QColor(255, 255, 0).rgb());
    EXPECT_FALSE(BoundsOf(behind, Border).isEmpty());
    // The parent is declared after the fixture and so destroyed first. It would delete its
    // children, but this label is a member of the fixture and not on the heap, so it must be
    // detached before.
    f.label.setParent(nullptr);
}

TEST(BorderLabel, DisabledLabelIsEngravedInTheSystemColours) {
    // The palette belongs to the whole application. The label lives in the inner block, made after
    // the change and gone before the old palette returns.
    const QPalette old = QGuiApplication::palette();
    QPalette p = old;
    p.setColor(QPalette::Active, QPalette::Button, QColor(200, 200, 0));   // face
    p.setColor(QPalette::Active, QPalette::Dark, QColor(80, 0, 80));       // shadow
    p.setColor(QPalette::Active, QPalette::Light, QColor(250, 250, 250));  // highlight
    QGuiApplication::setPalette(p);
    {
        Fixture f(QStringLiteral("H"));
        f.label.SetAutoSize(false);
        f.label.setGeometry(0, 0, 80, 60);
        f.label.SetAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
        f.label.setEnabled(false);
        const QImage image = f.Grab();
        // The label's background is still blue, so the face colour marks the text itself. The
        // shadow must reach one pixel further up and left, the highlight one pixel further down
        // and right.
        const QRect face = BoundsOf(image, RGBColor(200, 200, 0));
        ASSERT_FALSE(face.isEmpty());
        EXPECT_TRUE(BoundsOf(image, Border).isEmpty());
        EXPECT_TRUE(BoundsOf(image, Text).isEmpty());
        const QRect shadow = BoundsOf(image, RGBColor(80, 0, 80));
        const QRect light = BoundsOf(image, RGBColor(250, 250, 250));
        ASSERT_FALSE(shadow.isEmpty());
        ASSERT_FALSE(light.isEmpty());
        EXPECT_EQ(shadow.top(), face.top() - 1);
        EXPECT_EQ(shadow.left(), face.left() - 1);
        EXPECT_EQ(light.bottom(), face.bottom() + 1);
        EXPECT_EQ(light.right(), face.right() + 1);
    }
    QGuiApplication::setPalette(old);
}

TEST(BorderLabel, LayoutPlacesTheTextTopCentreOrBottom) {
    Fixture f(QStringLiteral("H"));
    f.label.SetAutoSize(false);
    f.label.setGeometry(0, 0, 80, 200);
    // Comparing the tops of two grabs cancels the blank space above the letter within its line.
    // With a line of 48 pixels the text would move down by 152 at the bottom and by 76 in the
    // centre.
    const int line = f.label.sizeHint().height();  // one line
    f.label.SetAlignment(Qt::AlignLeft | Qt::AlignTop);
    const QRect top = BoundsOf(f.Grab(), Text);
    f.label.SetAlignment(Qt::AlignLeft | Qt::AlignBottom);
    const QRect bottom = BoundsOf(f.Grab(), Text);
    f.label.SetAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    const QRect centre = BoundsOf(f.Grab(), Text);
    EXPECT_LT(top.bottom(), line);
    EXPECT_EQ(bottom.top() - top.top(), 200 - line);
    EXPECT_EQ(centre.top() - top.top(), (200 - line) / 2);
}

TEST(BorderLabel, AutoSizeFitsTheCaption) {
    Fixture f(QStringLiteral("Titel"));
    const QFontMetrics metrics(f.label.font());
    EXPECT_TRUE(f.label.AutoSize());
    // One line's height, the measure for the checks below; the font stays the same throughout. The
    // bounds leave room for a little more than the font's height but not for a second line.
    const int line = f.label.height();
    EXPECT_EQ(f.label.width(), metrics.horizontalAdvance(QStringLiteral("Titel")));
    EXPECT_GE(line, metrics.height());
    EXPECT_LT(line, 2 * metrics.height());

    // An empty caption, or "&" alone, still takes one line.
    for (const char* caption : {"", "&"}) {
        SCOPED_TRACE(caption);
        f.label.SetCaption(QString::fromUtf8(caption));
        f.label.SetAlignment(Qt::AlignLeft | Qt::AlignBottom);
        EXPECT_EQ(f.label.height(), line);
        f.Grab();  // paints without trouble
    }

    f.label.SetCaption(QStringLiteral("&Datei"));  // the & marks the access key
    EXPECT_EQ(f.label.width(), metrics.horizontalAdvance(QStringLiteral("Datei")));
    // Now the & is an ordinary character and counts in the width. The label must refit at once,
    // without a new caption.
    f.label.SetShowAccelChar(false);
    EXPECT_EQ(f.label.width(), metrics.horizontalAdvance(QStringLiteral("&Datei")));

    // Right-aligned text keeps its right edge.
    f.label.SetAlignment(Qt::AlignRight | Qt::AlignTop);
    // The new caption is longer, so the label has to move its left edge to keep the right one.
    f.label.move(300, 10);
    const int right = f.label.geometry().right();
    f.label.SetCaption(QStringLiteral("Ein längerer Titel"));
    EXPECT_EQ(f.label.geometry().right(), right);

    // Word wrap keeps the width and grows downwards.
    f.label.SetWordWrap(true);
    // A height of 10 is less than one line of this 40 pixel font, so the height checked below must
    // come from refitting to the new caption.
    f.label.resize(100, 10);
    f.label.SetCaption(QStringLiteral("Die Dateien werden gelöscht"));
    EXPECT_EQ(f.label.width(), 100);
    EXPECT_GE(f.label.height(), 2 * line);
}
