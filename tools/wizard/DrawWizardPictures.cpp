// Draws the pictures of the assistants' pages (145 x 239 pixels each) as JPEG
// files NAME.jpg into the folder given; they are compiled into the program as
// resources of those names. The web-album wizard: HTMLASSIST (start),
// HTMLASSISTCONVERT (conversion), HTMLASSISTDIRS (target folders) and
// HTMLASSISTFERTIG (finish). The CD, copy and delete assistant: CDASSIST
// (start), CHOOSEACTION, CHOOSEDIR, CDCREATE, COPYPICS and DELPICS.
#include <QConicalGradient>
#include <QDir>
#include <QGuiApplication>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <cmath>
#include <cstdio>
#include <exception>
#include <tuple>
#include <utility>

#include "platform/graphics/Graphics.h"
#include "platform/graphics/JPEG.h"

namespace {

// Paints ten fixed pictures in memory and then saves them one after another. Each page function
// takes a fresh image from the Background of its own namespace, opens a painter on it and calls
// small symbol helpers from back to front, so later symbols cover earlier ones. The helpers share
// nothing but that painter: those in album leave their last pen and brush set, while those in cd
// save and restore its state. The page functions place symbols by absolute pixel positions, so
// changing the size here would alter the ground but not move or scale the symbols. main collects
// the finished images and passes them to WriteJpeg.
constexpr int Width = 145;
constexpr int Height = 239;

// The web-album wizard.
namespace album {

// The common ground: a deep blue evening sky, brighter towards the bottom.
QImage Background() {
    // A new QImage of this size holds undefined pixels; the fillRect over the whole rectangle
    // below is what gives every pixel a value.
    QImage img(Width, Height, QImage::Format_RGB32);
    QPainter p(&img);
    // The end point lies 43.5 pixels to the right of the start, so the colour bands run slightly
    // tilted instead of level.
    QLinearGradient g(0, 0, Width * 0.3, Height);
    g.setColorAt(0, QColor(18, 36, 96));
    g.setColorAt(0.65, QColor(52, 98, 176));
    g.setColorAt(1, QColor(120, 170, 225));
    p.fillRect(img.rect(), g);
    // soft light circles
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    // Each tuple is centre x, centre y, radius and alpha. The second circle reaches x = 210 and is
    // simply clipped at the right edge.
    for (const auto& [x, y, r, a] :
         {std::tuple{20, 40, 60, 30}, std::tuple{130, 120, 80, 22}, std::tuple{60, 210, 50, 26}}) {
        QRadialGradient glow(x, y, r);
        glow.setColorAt(0, QColor(255, 255, 255, a));
        // Alpha falls to 0 exactly at the radius that is drawn below, so the circle shows no rim.
        glow.setColorAt(1, QColor(255, 255, 255, 0));
        p.setBrush(glow);
        p.drawEllipse(QPointF(x, y), r, r);
    }
    return img;
}

// A browser window filling r.
void Browser(QPainter& p, QRectF r) {
    // This pen also outlines the title bar; it is switched off only for the three buttons.
    p.setPen(QPen(QColor(20, 30, 60), 1.2));
    p.setBrush(QColor(236, 238, 244));
    p.drawRoundedRect(r, 4, 4);
    p.setBrush(QColor(90, 110, 150));
    p.drawRoundedRect(QRectF(r.x(), r.y(), r.width(), 12), 4, 4);
    p.setPen(Qt::NoPen);
    for (int i = 0; i < 3; ++i) {
        // The buttons come out as (240, 120, 90), (200, 200, 90) and (200, 120, 90) for i = 0, 1
        // and 2.
        p.setBrush(QColor(i == 0 ? 240 : 200, i == 1 ? 200 : 120, 90));
        p.drawEllipse(QPointF(r.x() + 7 + 7 * i, r.y() + 6), 2.2, 2.2);
    }
}

// A small landscape picture in the rectangle.
void Thumb(QPainter& p, QRectF r, int hue) {
    QLinearGradient sky(r.topLeft(), r.bottomLeft());
    // The hue is used here as given, so callers must pass 0 to 359; the derived hues below are
    // wrapped with % 360.
    sky.setColorAt(0, QColor::fromHsv(hue, 120, 250));
    sky.setColorAt(1, QColor::fromHsv((hue + 30) % 360, 160, 200));
    p.setPen(QPen(QColor(40, 40, 60), 0.8));
    p.setBrush(sky);
    p.drawRect(r);
    QPainterPath hill;
    hill.moveTo(r.left(), r.bottom());
    // The curve is only pulled towards its control point and does not reach it. Above the bottom
    // edge the three points lie at 0, 65 and 20 percent of the height, so halfway the hill is 0.5
    // * 65 + 0.25 * 20 = 37.5 percent high.
    hill.quadTo(r.center().x(), r.top() + r.height() * 0.35, r.right(), r.bottom() - r.height() * 0.2);
    hill.lineTo(r.right(), r.bottom());
    hill.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(QColor::fromHsv((hue + 100) % 360, 150, 140));
    p.drawPath(hill);
    p.setBrush(QColor(255, 240, 170));
    // Both radii come from the width, which keeps the sun round whatever the shape of the
    // rectangle.
    p.drawEllipse(QPointF(r.right() - r.width() * 0.25, r.top() + r.height() * 0.3), r.width() * 0.1, r.width() * 0.1);
}

// The tab is drawn first and reaches down to 30 percent of the height. The body starts at 18
// percent and covers the tab's lower part with its rounded corners, so the two look joined. All
// shades derive from the one colour passed in.
void Folder(QPainter& p, QRectF r, QColor color) {
    QPainterPath tab;
    tab.addRoundedRect(QRectF(r.x(), r.y(), r.width() * 0.45, r.height() * 0.3), 3, 3);
    p.setPen(QPen(color.darker(170), 1.2));
    p.setBrush(color.darker(115));
    p.drawPath(tab);
    QLinearGradient g(r.topLeft(), r.bottomLeft());
    g.setColorAt(0, color.lighter(125));
    g.setColorAt(1, color);
    p.setBrush(g);
    p.drawRoundedRect(QRectF(r.x(), r.y() + r.height() * 0.18, r.width(), r.height() * 0.82), 3, 3);
}

// The gradient is centred up and to the left of c, which makes the flat circle look like a lit
// ball. Its radius of 1.3 does not quite reach the far rim, about 1.5 radii away, so the lower
// right edge keeps the plain dark blue.
void Globe(QPainter& p, QPointF c, double radius) {
    QRadialGradient g(c - QPointF(radius * 0.35, radius * 0.35), radius * 1.3);
    g.setColorAt(0, QColor(170, 225, 255));
    g.setColorAt(1, QColor(20, 90, 170));
    p.setPen(QPen(QColor(230, 240, 255), 1.5));
    p.setBrush(g);
    p.drawEllipse(c, radius, radius);
    // Without this the meridian ellipse would be filled too and hide the shading.
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(230, 240, 255, 170), 1));
    p.drawEllipse(c, radius * 0.45, radius);
    p.drawLine(QPointF(c.x(), c.y() - radius), QPointF(c.x(), c.y() + radius));
    for (double f : {-0.5, 0.0, 0.5}) {
        // Half the chord of a circle at height f, by Pythagoras, so the parallels end on the rim.
        // For f = 0.5 and radius 34 it is 34 * 0.866, about 29.4.
        const double half = radius * std::sqrt(1 - f * f);
        p.drawLine(QPointF(c.x() - half, c.y() + f * radius), QPointF(c.x() + half, c.y() + f * radius));
    }
}

// The two points must differ, because their distance is used as a divisor. The head is built from
// the unit vector d along the arrow and n at right angles to it. From (72, 104) to (72, 138), d is
// (0, 1) and n is (-1, 0), so the tip lies at (72, 144), 6 pixels beyond the end point, and the
// rear corners at (65, 132) and (79, 132).
void Arrow(QPainter& p, QPointF from, QPointF to) {
    p.setPen(QPen(QColor(255, 210, 80), 4, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(from, to);
    const QPointF d = (to - from) / std::hypot(to.x() - from.x(), to.y() - from.y());
    const QPointF n(-d.y(), d.x());
    QPolygonF head({to + d * 6, to - d * 6 + n * 7, to - d * 6 - n * 7});
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 210, 80));
    p.drawPolygon(head);
}

QImage Start() {
    QImage img = Background();
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    Globe(p, QPointF(98, 52), 34);
    Browser(p, QRectF(14, 88, 118, 112));
    // The grid spans x 22 to 124 and y 108 to 188, inside the browser frame and below its 12 pixel
    // title bar. The factor 37 spreads the hues from 0 to 296, so no two thumbs share one.
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col)
            Thumb(p, QRectF(22 + col * 36, 108 + row * 29, 30, 22), (row * 3 + col) * 37 % 360);
    return img;
}

QImage Convert() {
    QImage img = Background();
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    // several formats go in, JPEG pictures come out
    const QColor colors[] = {QColor(220, 90, 80), QColor(90, 180, 110), QColor(230, 180, 60)};
    // Each card lies 12 pixels right of and 14 below the one before and partly covers it. The last
    // ends at y = 94, above the start of the arrow.
    for (int i = 0; i < 3; ++i) {
        const QRectF r(14 + i * 12, 22 + i * 14, 56, 44);
        p.setPen(QPen(Qt::white, 2));
        p.setBrush(colors[i]);
        p.drawRect(r);
    }
    Arrow(p, QPointF(72, 104), QPointF(72, 138));
    for (int i = 0; i < 2; ++i) Thumb(p, QRectF(22 + i * 16, 150 + i * 20, 80, 56), 200 + i * 60);
    return img;
}

QImage Dirs() {
    QImage img = Background();
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    Folder(p, QRectF(22, 26, 100, 74), QColor(240, 190, 70));
    p.setPen(QPen(QColor(230, 235, 250), 2));
    // The trunk and its two branches stop 2 pixels short of the small folders, at about the middle
    // of their heights (141 and 197).
    p.drawLine(QPointF(44, 104), QPointF(44, 196));
    p.drawLine(QPointF(44, 140), QPointF(62, 140));
    p.drawLine(QPointF(44, 196), QPointF(62, 196));
    Folder(p, QRectF(64, 118, 62, 46), QColor(120, 200, 240));
    Folder(p, QRectF(64, 174, 62, 46), QColor(150, 220, 140));
    return img;
}

QImage Ready() {
    QImage img = Background();
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    Browser(p, QRectF(14, 30, 118, 100));
    Thumb(p, QRectF(26, 50, 94, 66), 30);
    // the tick of a finished job
    QPainterPath tick;
    tick.moveTo(38, 176);
    tick.lineTo(64, 204);
    tick.lineTo(112, 146);
    // The same path is stroked twice: 14 wide in dark green, then 9 wide in light green, which
    // leaves a dark border of 2.5 pixels on each side.
    p.setPen(QPen(QColor(20, 60, 20), 14, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    // Thumb leaves its sun colour as the brush, and drawPath would fill the open tick with it.
    p.setBrush(Qt::NoBrush);
    p.drawPath(tick);
    p.setPen(QPen(QColor(110, 220, 100), 9, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPath(tick);
    return img;
}

}  // namespace album

// The CD, copy and delete assistant.
namespace cd {

// Same tilted gradient as in the album ground, but with the colours chosen by the page.
QImage Background(QColor top, QColor bottom) {
    QImage img(Width, Height, QImage::Format_RGB32);
    QPainter p(&img);
    QLinearGradient g(0, 0, Width * 0.3, Height);
    g.setColorAt(0, top);
    g.setColorAt(1, bottom);
    p.fillRect(img.rect(), g);
    // Soft light circles behind the symbols.
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    for (int i = 0; i < 7; ++i) {
        // % binds tighter than +, so the offset of 20 or 30 is added after wrapping. The x values
        // run from 20 to 158 without wrapping, while y wraps: for i = 4, 268 % 239 = 29 gives y =
        // 59. The ellipse below must use the same centre and radius, or the glow would be cut off
        // visibly.
        QRadialGradient glow(QPointF(20 + i * 23 % Width, 30 + i * 67 % Height), 40);
        glow.setColorAt(0, QColor(255, 255, 255, 28));
        glow.setColorAt(1, QColor(255, 255, 255, 0));
        p.setBrush(glow);
        p.drawEllipse(QPointF(20 + i * 23 % Width, 30 + i * 67 % Height), 40, 40);
    }
    return img;
}

// Three circles are painted over one another, so the middle is opaque blue and does not let the
// ground show through.
void Disc(QPainter& p, QPointF c, double r) {
    p.save();
    p.setPen(QPen(QColor(90, 90, 110), 1));
    QConicalGradient sheen(c, 30);
    const QColor colours[] = {QColor(230, 230, 240), QColor(180, 220, 255), QColor(255, 200, 230),
                              QColor(255, 250, 190), QColor(200, 255, 210), QColor(230, 230, 240)};
    // Dividing by 5.0 gives the stops 0, 0.2, 0.4, 0.6, 0.8 and 1; an integer division would put
    // all but the last at 0. The first and last colours are equal, so no seam shows where the cone
    // closes.
    for (int i = 0; i < 6; ++i) sheen.setColorAt(i / 5.0, colours[i]);
    p.setBrush(sheen);
    p.drawEllipse(c, r, r);
    p.setBrush(QColor(245, 245, 250));
    p.drawEllipse(c, r * 0.34, r * 0.34);
    p.setBrush(QColor(60, 70, 100));
    p.drawEllipse(c, r * 0.14, r * 0.14);
    p.restore();
}

// A small framed photo: sky, sun and hills.
void Photo(QPainter& p, QPointF c, double w, double angle) {
    p.save();
    // Moving the origin to c before rotating makes the photo turn about its own centre; everything
    // below is therefore relative to (0, 0). A positive angle turns clockwise on the screen.
    p.translate(c);
    p.rotate(angle);
    const double h = w * 0.75;
    p.setPen(QPen(QColor(70, 70, 70), 1));
    p.setBrush(Qt::white);
    p.drawRect(QRectF(-w / 2, -h / 2, w, h));
    // The white border is 3 pixels wide at any size. A width of 50 gives a height of 37.5 and an
    // inner picture of 44 x 31.5.
    const QRectF inner(-w / 2 + 3, -h / 2 + 3, w - 6, h - 6);
    QLinearGradient sky(inner.topLeft(), inner.bottomLeft());
    sky.setColorAt(0, QColor(90, 160, 230));
    sky.setColorAt(1, QColor(200, 230, 255));
    p.setPen(Qt::NoPen);
    p.setBrush(sky);
    p.drawRect(inner);
    p.setBrush(QColor(255, 210, 60));
    p.drawEllipse(QPointF(inner.right() - w * 0.2, inner.top() + h * 0.22), w * 0.09, w * 0.09);
    QPainterPath hills;
    hills.moveTo(inner.bottomLeft());
    hills.lineTo(inner.left(), inner.bottom() - h * 0.25);
    // Two curves meet at the horizontal centre, forming a higher hill on the left and a dip before
    // the right edge.
    hills.quadTo(inner.left() + w * 0.3, inner.bottom() - h * 0.55, inner.center().x(), inner.bottom() - h * 0.3);
    hills.quadTo(inner.right() - w * 0.2, inner.bottom() - h * 0.1, inner.right(), inner.bottom() - h * 0.35);
    hills.lineTo(inner.bottomRight());
    hills.closeSubpath();
    p.setBrush(QColor(70, 150, 70));
    p.drawPath(hills);
    // Besides pen and brush, this undoes the shift and rotation, without which later symbols would
    // land in the wrong place.
    p.restore();
}

// The back with its raised tab is always drawn; only the front differs. It reuses the outline pen
// and a gradient spanning the whole rectangle.
void Folder(QPainter& p, QRectF r, bool open) {
    p.save();
    p.setPen(QPen(QColor(140, 100, 20), 1.2));
    QPainterPath back;
    back.moveTo(r.left(), r.top() + r.height() * 0.12);
    back.lineTo(r.left() + r.width() * 0.35, r.top() + r.height() * 0.12);
    back.lineTo(r.left() + r.width() * 0.42, r.top());
    back.lineTo(r.right(), r.top());
    back.lineTo(r.right(), r.bottom());
    back.lineTo(r.left(), r.bottom());
    back.closeSubpath();
    p.setBrush(QColor(225, 170, 50));
    p.drawPath(back);
    QLinearGradient front(r.topLeft(), r.bottomLeft());
    front.setColorAt(0, QColor(255, 225, 120));
    front.setColorAt(1, QColor(240, 190, 70));
    p.setBrush(front);
    if (open) {
        QPainterPath flap;
        flap.moveTo(r.left() + r.width() * 0.12, r.top() + r.height() * 0.3);
        // The open flap leans to the right and leaves r by 8 percent of its width: the folder at x
        // 22 to 122 reaches x = 130. Callers must leave room for that.
        flap.lineTo(r.right() + r.width() * 0.08, r.top() + r.height() * 0.3);
        flap.lineTo(r.right(), r.bottom());
        flap.lineTo(r.left(), r.bottom());
        flap.closeSubpath();
        p.drawPath(flap);
    } else {
        p.drawRect(QRectF(r.left(), r.top() + r.height() * 0.22, r.width(), r.height() * 0.78));
    }
    p.restore();
}

// The lid and its knob go beyond r, by 3 pixels at the sides and 2 at the top. They are drawn
// after the body to cover its upper edge and share its metal gradient.
void Bin(QPainter& p, QRectF r) {
    p.save();
    p.setPen(QPen(QColor(50, 60, 70), 1.2));
    QLinearGradient metal(r.topLeft(), r.topRight());
    metal.setColorAt(0, QColor(120, 140, 150));
    metal.setColorAt(0.5, QColor(205, 220, 228));
    metal.setColorAt(1, QColor(110, 130, 140));
    QPainterPath body;
    body.moveTo(r.left() + r.width() * 0.05, r.top() + r.height() * 0.15);
    body.lineTo(r.left() + r.width() * 0.15, r.bottom());
    body.lineTo(r.right() - r.width() * 0.15, r.bottom());
    body.lineTo(r.right() - r.width() * 0.05, r.top() + r.height() * 0.15);
    body.closeSubpath();
    p.setBrush(metal);
    p.drawPath(body);
    for (int rib = 1; rib < 5; ++rib) {
        // The ribs divide the width of the base, 15 to 85 percent, into five equal parts. With r
        // from x = 52 and 40 wide they stand at 63.6, 69.2, 74.8 and 80.4.
        const double x = r.left() + r.width() * (0.15 + 0.7 * rib / 5.0);
        p.drawLine(QPointF(x, r.top() + r.height() * 0.25), QPointF(x, r.bottom() - r.height() * 0.08));
    }
    p.drawRoundedRect(QRectF(r.left() - 3, r.top() + r.height() * 0.05, r.width() + 6, r.height() * 0.1), 3, 3);
    p.drawRoundedRect(QRectF(r.center().x() - r.width() * 0.15, r.top() - 2, r.width() * 0.3, r.height() * 0.07), 2, 2);
    p.restore();
}

void Arrow(QPainter& p, QPointF from, QPointF to, QColor colour) {
    p.save();
    p.setPen(QPen(colour, 5, Qt::SolidLine, Qt::RoundCap));
    // The control point is the midpoint shifted at right angles by a quarter of the distance, so
    // the curve itself bends by an eighth. From (72, 98) to (72, 134) it is (81, 116), which makes
    // a downward arrow bulge to the right.
    const QPointF mid((from.x() + to.x()) / 2 + (to.y() - from.y()) * 0.25,
                      (from.y() + to.y()) / 2 - (to.x() - from.x()) * 0.25);
    QPainterPath path(from);
    path.quadTo(mid, to);
    // A filled path would colour the area between the curve and its chord.
    p.setBrush(Qt::NoBrush);
    p.drawPath(path);
    // A quadratic curve ends in the direction from its control point to its end point, so the head
    // follows the bend and not the straight line between the ends.
    const double a = std::atan2(to.y() - mid.y(), to.x() - mid.x());
    QPainterPath head;
    head.moveTo(to + QPointF(std::cos(a) * 8, std::sin(a) * 8));
    // 2.3 radians is about 132 degrees, which puts the two rear corners behind the end point, one
    // on each side.
    head.lineTo(to + QPointF(std::cos(a + 2.3) * 10, std::sin(a + 2.3) * 10));
    head.lineTo(to + QPointF(std::cos(a - 2.3) * 10, std::sin(a - 2.3) * 10));
    head.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    p.drawPath(head);
    p.restore();
}

// No brush is set here, so the caller's brush must be empty or the open path would be filled. In
// CopyPictures it still is, because the helpers called before restore the painter's state.
void Tick(QPainter& p, QPointF c, double s) {
    p.save();
    p.setPen(QPen(QColor(20, 150, 40), s * 0.25, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    QPainterPath tick(c + QPointF(-s * 0.5, 0));
    tick.lineTo(c + QPointF(-s * 0.15, s * 0.4));
    tick.lineTo(c + QPointF(s * 0.55, -s * 0.45));
    p.drawPath(tick);
    p.restore();
}

// s is the side of the square whose diagonals are drawn; the round caps of the thick pen extend
// beyond it.
void Cross(QPainter& p, QPointF c, double s) {
    p.save();
    p.setPen(QPen(QColor(210, 20, 20), s * 0.25, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(c + QPointF(-s / 2, -s / 2), c + QPointF(s / 2, s / 2));
    p.drawLine(c + QPointF(s / 2, -s / 2), c + QPointF(-s / 2, s / 2));
    p.restore();
}

// Wine and Dusk serve the delete picture alone; the other five in this namespace run from Navy to
// Teal.
const QColor Navy(20, 40, 110), Teal(40, 150, 170), Wine(110, 20, 40), Dusk(230, 120, 90);

QImage Assist() {
    QImage img = Background(Navy, Teal);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    Disc(p, QPointF(72, 96), 52);
    Photo(p, QPointF(44, 176), 50, -12);
    Photo(p, QPointF(100, 190), 50, 9);
    return img;
}

QImage ChooseAction() {
    QImage img = Background(Navy, Teal);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    Disc(p, QPointF(72, 48), 30);
    Photo(p, QPointF(58, 120), 44, -6);
    Photo(p, QPointF(86, 128), 44, 6);
    Bin(p, QRectF(52, 168, 40, 52));
    return img;
}

QImage ChooseDir() {
    QImage img = Background(Navy, Teal);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    Folder(p, QRectF(22, 50, 100, 76), true);
    Folder(p, QRectF(34, 142, 56, 42), false);
    Folder(p, QRectF(80, 170, 44, 34), false);
    // The dotted lines join the folders as a tree: from the bottom of the open one (y = 126) to
    // the top of the second (y = 142), then from its bottom (y = 184) to the left edge of the
    // third at half its height.
    p.setPen(QPen(QColor(255, 255, 255, 180), 2, Qt::DotLine));
    p.drawLine(QPointF(40, 126), QPointF(40, 142));
    p.drawLine(QPointF(62, 184), QPointF(62, 187));
    p.drawLine(QPointF(62, 187), QPointF(80, 187));
    return img;
}

QImage Create() {
    QImage img = Background(Navy, Teal);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    Photo(p, QPointF(40, 50), 46, -10);
    Photo(p, QPointF(104, 62), 46, 8);
    Arrow(p, QPointF(50, 84), QPointF(66, 126), QColor(255, 255, 255));
    Disc(p, QPointF(72, 176), 46);
    return img;
}

QImage CopyPictures() {
    QImage img = Background(Navy, Teal);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    Folder(p, QRectF(12, 40, 62, 48), false);
    Photo(p, QPointF(44, 58), 34, -8);
    Arrow(p, QPointF(46, 100), QPointF(94, 146), QColor(255, 255, 255));
    Folder(p, QRectF(70, 156, 62, 48), true);
    Tick(p, QPointF(101, 186), 22);
    return img;
}

QImage DeletePictures() {
    QImage img = Background(Wine, Dusk);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    Photo(p, QPointF(72, 62), 60, -8);
    // Same centre as the photo and drawn after it, so the cross lies on top.
    Cross(p, QPointF(72, 62), 34);
    Arrow(p, QPointF(72, 98), QPointF(72, 134), QColor(255, 255, 255));
    Bin(p, QRectF(44, 146, 56, 72));
    return img;
}

}  // namespace cd

// The image passes through a 24 bit bitmap into the JPEG object, and the quality is set before
// saving so that it applies to the file. Nothing is returned, so main can notice a failure only as
// an exception.
void WriteJpeg(const QImage& img, const QString& path) {
    TBitmap bmp;
    bmp.FromQImage(img, pf24bit);
    TJPEGImage jpeg;
    jpeg.Assign(bmp);
    jpeg.SetCompressionQuality(90);
    jpeg.SaveToFile(path);
}

}  // namespace

int main(int argc, char** argv) {
    // Qt picks its platform plugin while the application object is constructed, so this has to
    // come first. The offscreen plugin lets the tool run without a display, for instance during a
    // build; a value already set is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    // The first argument is the program itself, so exactly one folder is expected. Wrong usage
    // ends with 2, a caught exception with 1 and success with 0.
    if (args.size() != 2) {
        std::fprintf(stderr, "Aufruf: lumivex-draw-wizard ORDNER\n");
        return 2;
    }
    try {
        const QString dir = QDir(args[1]).absolutePath() + QLatin1Char('/');
        // Missing parent folders are created too, and a folder that already exists is no error.
        QDir().mkpath(dir);
        // All ten pictures are painted before the first one is written. The order does not matter,
        // but each name becomes the file name and must match its picture.
        const std::pair<const char*, QImage> pictures[] = {
            {"HTMLASSIST", album::Start()},    {"HTMLASSISTCONVERT", album::Convert()},
            {"HTMLASSISTDIRS", album::Dirs()}, {"HTMLASSISTFERTIG", album::Ready()},
            {"CDASSIST", cd::Assist()},        {"CHOOSEACTION", cd::ChooseAction()},
            {"CHOOSEDIR", cd::ChooseDir()},    {"CDCREATE", cd::Create()},
            {"COPYPICS", cd::CopyPictures()},  {"DELPICS", cd::DeletePictures()},
        };
        // An exception ends the loop, and the files already written stay in the folder.
        for (const auto& [name, image] : pictures) WriteJpeg(image, dir + QLatin1String(name) + QStringLiteral(".jpg"));
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "lumivex-draw-wizard: %s\n", e.what());
        return 1;
    }
}
