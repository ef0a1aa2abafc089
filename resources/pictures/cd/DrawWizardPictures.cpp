// Draws the six pictures of the CD, copy and delete assistant's pages
// (145 x 239 pixels each) into the folder given as the argument.
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <cmath>
#include <cstdio>
#include <functional>

namespace {

// The coordinates in main are absolute and laid out for this size; changing W or H alone alters
// the canvas, the gradient and the glows but moves no symbol.
constexpr int W = 145;
constexpr int H = 239;

QImage Background(QColor top, QColor bottom) {
    QImage img(W, H, QImage::Format_RGB32);
    QPainter p(&img);
    // The gradient's axis ends 43.5 pixels to the right of its start, so the colour bands lie
    // slightly slanted.
    QLinearGradient g(0, 0, W * 0.3, H);
    g.setColorAt(0, top);
    g.setColorAt(1, bottom);
    p.fillRect(img.rect(), g);
    // Soft light circles behind the symbols.
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    for (int i = 0; i < 7; ++i) {
        // * and % bind equally and from the left, so this is (i * 23) % W. For i = 4 the centre is
        // 20 + 92 = 112 across and 30 + 268 % 239 = 59 down. The steps scatter the circles, and
        // some run over the edge and are cut off there.
        QRadialGradient glow(QPointF(20 + i * 23 % W, 30 + i * 67 % H), 40);
        glow.setColorAt(0, QColor(255, 255, 255, 28));
        // Fully transparent at radius 40, the radius of the ellipse drawn below, so no rim shows.
        glow.setColorAt(1, QColor(255, 255, 255, 0));
        p.setBrush(glow);
        p.drawEllipse(QPointF(20 + i * 23 % W, 30 + i * 67 % H), 40, 40);
    }
    return img;
}

// Paints from the outside in, each circle over the last: the shimmering surface, the pale hub at
// 34 % of the radius and the dark hole at 14 %. For r = 52 these are about 17.7 and 7.3 pixels.
// save and restore keep the pen and brush from leaking into the next symbol.
void Disc(QPainter& p, QPointF c, double r) {
    p.save();
    p.setPen(QPen(QColor(90, 90, 110), 1));
    QConicalGradient sheen(c, 30);
    const QColor colours[] = {QColor(230, 230, 240), QColor(180, 220, 255), QColor(255, 200, 230),
                              QColor(255, 250, 190), QColor(200, 255, 210), QColor(230, 230, 240)};
    // Six stops at 0, 0.2 up to 1. The first and last colours are equal, so the sweep closes
    // without a seam.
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
    // Moving the origin to c before rotating makes the photo turn about its own centre; a positive
    // angle turns it clockwise. Everything below is then drawn around (0, 0).
    p.translate(c);
    p.rotate(angle);
    const double h = w * 0.75;
    p.setPen(QPen(QColor(70, 70, 70), 1));
    p.setBrush(Qt::white);
    p.drawRect(QRectF(-w / 2, -h / 2, w, h));
    // Leaves a white frame of 3 pixels whatever the size: w = 50 gives a sheet of 50 x 37.5 and a
    // picture of 44 x 31.5.
    const QRectF inner(-w / 2 + 3, -h / 2 + 3, w - 6, h - 6);
    QLinearGradient sky(inner.topLeft(), inner.bottomLeft());
    sky.setColorAt(0, QColor(90, 160, 230));
    sky.setColorAt(1, QColor(200, 230, 255));
    p.setPen(Qt::NoPen);
    p.setBrush(sky);
    p.drawRect(inner);
    p.setBrush(QColor(255, 210, 60));
    p.drawEllipse(QPointF(inner.right() - w * 0.2, inner.top() + h * 0.22), w * 0.09, w * 0.09);
    // Two curves that meet in the middle, 30 % of h above the lower edge. The first control point
    // lies higher and raises a hill, the second lies lower and makes a dip; the path closes along
    // the bottom.
    QPainterPath hills;
    hills.moveTo(inner.bottomLeft());
    hills.lineTo(inner.left(), inner.bottom() - h * 0.25);
    hills.quadTo(inner.left() + w * 0.3, inner.bottom() - h * 0.55, inner.center().x(), inner.bottom() - h * 0.3);
    hills.quadTo(inner.right() - w * 0.2, inner.bottom() - h * 0.1, inner.right(), inner.bottom() - h * 0.35);
    hills.lineTo(inner.bottomRight());
    hills.closeSubpath();
    p.setBrush(QColor(70, 150, 70));
    p.drawPath(hills);
    p.restore();
}

// Draws the back first and the front over it. The back's upper edge runs 12 % lower on the left
// and rises to the full height between 35 % and 42 % of the width.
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
        // The open flap leans to the right and passes r by 8 % of its width: a folder at x 22 that
        // is 100 wide reaches x 130. Leave room for this when placing one.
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

// The body narrows from 90 % of the width at the top to 70 % at the bottom. Lid and handle extend
// past r, by 3 pixels on each side and 2 at the top.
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
        // Spreads the four ribs over the width of the bottom, at 29, 43, 57 and 71 % of r, so that
        // they stay inside the tapering sides.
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
    // The control point is the midpoint shifted at right angles to the line by a quarter of its
    // length. From (72, 98) to (72, 134) it is (81, 116), so that arrow bows to the right.
    const QPointF mid((from.x() + to.x()) / 2 + (to.y() - from.y()) * 0.25,
                      (from.y() + to.y()) / 2 - (to.x() - from.x()) * 0.25);
    QPainterPath path(from);
    path.quadTo(mid, to);
    p.setBrush(Qt::NoBrush);
    p.drawPath(path);
    // A quadratic curve arrives at its end in the direction from the control point, so the head
    // follows the bend and not the straight line between the ends.
    const double a = std::atan2(to.y() - mid.y(), to.x() - mid.x());
    QPainterPath head;
    // The tip lies 8 pixels beyond to, and the two rear corners 10 pixels from it, turned 2.3
    // radians (about 132 degrees) to either side.
    head.moveTo(to + QPointF(std::cos(a) * 8, std::sin(a) * 8));
    head.lineTo(to + QPointF(std::cos(a + 2.3) * 10, std::sin(a + 2.3) * 10));
    head.lineTo(to + QPointF(std::cos(a - 2.3) * 10, std::sin(a - 2.3) * 10));
    head.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    p.drawPath(head);
    p.restore();
}

// Sets no brush and counts on the painter having none, since drawPath would fill the open path.
// The other symbols keep to this by restoring their state.
void Tick(QPainter& p, QPointF c, double s) {
    p.save();
    p.setPen(QPen(QColor(20, 150, 40), s * 0.25, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    QPainterPath tick(c + QPointF(-s * 0.5, 0));
    tick.lineTo(c + QPointF(-s * 0.15, s * 0.4));
    tick.lineTo(c + QPointF(s * 0.55, -s * 0.45));
    p.drawPath(tick);
    p.restore();
}

// The arms reach s / 2 from c in both directions, plus the round ends of a pen s / 4 wide: for s =
// 34 that is 17 pixels and a pen of 8.5.
void Cross(QPainter& p, QPointF c, double s) {
    p.save();
    p.setPen(QPen(QColor(210, 20, 20), s * 0.25, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(c + QPointF(-s / 2, -s / 2), c + QPointF(s / 2, s / 2));
    p.drawLine(c + QPointF(s / 2, -s / 2), c + QPointF(-s / 2, s / 2));
    p.restore();
}

QImage Picture(QColor top, QColor bottom, const std::function<void(QPainter&)>& draw) {
    QImage img = Background(top, bottom);
    QPainter p(&img);
    // Background used a painter of its own, and render hints do not carry over to a new one.
    p.setRenderHint(QPainter::Antialiasing);
    draw(p);
    return img;
}

}  // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    // Checked after the application object is built, because its constructor takes the options Qt
    // knows out of argc and argv.
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
        return 2;
    }
    const QDir out(QString::fromLocal8Bit(argv[1]));
    const QColor navy(20, 40, 110), teal(40, 150, 170), wine(110, 20, 40), dusk(230, 120, 90);

    // All pictures are painted in memory while this array is built, before the first file is
    // written. Within each one the order of calls is the stacking order.
    const struct {
        const char* file;
        QImage image;
    } pictures[] = {
        {"cdassist.jpg", Picture(navy, teal,
                                 [](QPainter& p) {
                                     Disc(p, QPointF(72, 96), 52);
                                     Photo(p, QPointF(44, 176), 50, -12);
                                     Photo(p, QPointF(100, 190), 50, 9);
                                 })},
        {"chooseaction.jpg", Picture(navy, teal,
                                     [](QPainter& p) {
                                         Disc(p, QPointF(72, 48), 30);
                                         Photo(p, QPointF(58, 120), 44, -6);
                                         // Overlaps the photo before it and so lies on top.
                                         Photo(p, QPointF(86, 128), 44, 6);
                                         Bin(p, QRectF(52, 168, 40, 52));
                                     })},
        {"choosedir.jpg", Picture(navy, teal,
                                  [](QPainter& p) {
                                      Folder(p, QRectF(22, 50, 100, 76), true);
                                      Folder(p, QRectF(34, 142, 56, 42), false);
                                      Folder(p, QRectF(80, 170, 44, 34), false);
                                      p.setPen(QPen(QColor(255, 255, 255, 180), 2, Qt::DotLine));
                                      // The dotted lines join the folders like a tree: from the
                                      // lower edge of the large one (50 + 76 = 126) to the top of
                                      // the second at 142, then from that one's lower edge at 184
                                      // down to 187 and across to the left edge of the third at x
                                      // 80.
                                      p.drawLine(QPointF(40, 126), QPointF(40, 142));
                                      p.drawLine(QPointF(62, 184), QPointF(62, 187));
                                      p.drawLine(QPointF(62, 187), QPointF(80, 187));
                                  })},
        {"cdcreate.jpg", Picture(navy, teal,
                                 [](QPainter& p) {
                                     Photo(p, QPointF(40, 50), 46, -10);
                                     Photo(p, QPointF(104, 62), 46, 8);
                                     Arrow(p, QPointF(50, 84), QPointF(66, 126), QColor(255, 255, 255));
                                     Disc(p, QPointF(72, 176), 46);
                                 })},
        {"copypics.jpg", Picture(navy, teal,
                                 [](QPainter& p) {
                                     Folder(p, QRectF(12, 40, 62, 48), false);
                                     Photo(p, QPointF(44, 58), 34, -8);
                                     Arrow(p, QPointF(46, 100), QPointF(94, 146), QColor(255, 255, 255));
                                     Folder(p, QRectF(70, 156, 62, 48), true);
                                     // Drawn after the open folder, so the tick lies on its flap.
                                     Tick(p, QPointF(101, 186), 22);
                                 })},
        {"delpics.jpg", Picture(wine, dusk,
                                [](QPainter& p) {
                                    Photo(p, QPointF(72, 62), 60, -8);
                                    // Shares the photo's centre and has to come after it to strike
                                    // it out.
                                    Cross(p, QPointF(72, 62), 34);
                                    Arrow(p, QPointF(72, 98), QPointF(72, 134), QColor(255, 255, 255));
                                    Bin(p, QRectF(44, 146, 56, 72));
                                })},
    };
    for (const auto& picture : pictures) {
        const QString path = out.filePath(QString::fromLatin1(picture.file));
        // The folder is not created here; if it is missing, save fails. The first failure ends the
        // run with 1, and the pictures already written stay. A wrong argument count gives 2
        // instead.
        if (!picture.image.save(path, "JPEG", 90)) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
            return 1;
        }
    }
    return 0;
}
