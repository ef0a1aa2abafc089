// Draws the four pictures of the web-album wizard as JPEG files into the
// folder given: HTMLASSIST (start), HTMLASSISTCONVERT (conversion),
// HTMLASSISTDIRS (target folders) and HTMLASSISTFERTIG (finish). They are
// compiled into the program as resources of those names.
#include <QDir>
#include <QGuiApplication>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <cstdio>
#include <exception>

#include "platform/graphics/Graphics.h"
#include "platform/graphics/JPEG.h"

namespace {

constexpr int Width = 145;
constexpr int Height = 239;

// The common ground: a deep blue evening sky, brighter towards the bottom.
QImage Background() {
    QImage img(Width, Height, QImage::Format_RGB32);
    QPainter p(&img);
    QLinearGradient g(0, 0, Width * 0.3, Height);
    g.setColorAt(0, QColor(18, 36, 96));
    g.setColorAt(0.65, QColor(52, 98, 176));
    g.setColorAt(1, QColor(120, 170, 225));
    p.fillRect(img.rect(), g);
    // soft light circles
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    for (const auto& [x, y, r, a] :
         {std::tuple{20, 40, 60, 30}, std::tuple{130, 120, 80, 22}, std::tuple{60, 210, 50, 26}}) {
        QRadialGradient glow(x, y, r);
        glow.setColorAt(0, QColor(255, 255, 255, a));
        glow.setColorAt(1, QColor(255, 255, 255, 0));
        p.setBrush(glow);
        p.drawEllipse(QPointF(x, y), r, r);
    }
    return img;
}

// A browser window filling r.
void Browser(QPainter& p, QRectF r) {
    p.setPen(QPen(QColor(20, 30, 60), 1.2));
    p.setBrush(QColor(236, 238, 244));
    p.drawRoundedRect(r, 4, 4);
    p.setBrush(QColor(90, 110, 150));
    p.drawRoundedRect(QRectF(r.x(), r.y(), r.width(), 12), 4, 4);
    p.setPen(Qt::NoPen);
    for (int i = 0; i < 3; ++i) {
        p.setBrush(QColor(i == 0 ? 240 : 200, i == 1 ? 200 : 120, 90));
        p.drawEllipse(QPointF(r.x() + 7 + 7 * i, r.y() + 6), 2.2, 2.2);
    }
}

// A small landscape picture in the rectangle.
void Thumb(QPainter& p, QRectF r, int hue) {
    QLinearGradient sky(r.topLeft(), r.bottomLeft());
    sky.setColorAt(0, QColor::fromHsv(hue, 120, 250));
    sky.setColorAt(1, QColor::fromHsv((hue + 30) % 360, 160, 200));
    p.setPen(QPen(QColor(40, 40, 60), 0.8));
    p.setBrush(sky);
    p.drawRect(r);
    QPainterPath hill;
    hill.moveTo(r.left(), r.bottom());
    hill.quadTo(r.center().x(), r.top() + r.height() * 0.35, r.right(), r.bottom() - r.height() * 0.2);
    hill.lineTo(r.right(), r.bottom());
    hill.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(QColor::fromHsv((hue + 100) % 360, 150, 140));
    p.drawPath(hill);
    p.setBrush(QColor(255, 240, 170));
    p.drawEllipse(QPointF(r.right() - r.width() * 0.25, r.top() + r.height() * 0.3), r.width() * 0.1, r.width() * 0.1);
}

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

void Globe(QPainter& p, QPointF c, double radius) {
    QRadialGradient g(c - QPointF(radius * 0.35, radius * 0.35), radius * 1.3);
    g.setColorAt(0, QColor(170, 225, 255));
    g.setColorAt(1, QColor(20, 90, 170));
    p.setPen(QPen(QColor(230, 240, 255), 1.5));
    p.setBrush(g);
    p.drawEllipse(c, radius, radius);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(230, 240, 255, 170), 1));
    p.drawEllipse(c, radius * 0.45, radius);
    p.drawLine(QPointF(c.x(), c.y() - radius), QPointF(c.x(), c.y() + radius));
    for (double f : {-0.5, 0.0, 0.5}) {
        const double half = radius * std::sqrt(1 - f * f);
        p.drawLine(QPointF(c.x() - half, c.y() + f * radius), QPointF(c.x() + half, c.y() + f * radius));
    }
}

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
    p.setPen(QPen(QColor(20, 60, 20), 14, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    p.drawPath(tick);
    p.setPen(QPen(QColor(110, 220, 100), 9, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPath(tick);
    return img;
}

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
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 2) {
        std::fprintf(stderr, "Aufruf: lumivex-draw-wizard ORDNER\n");
        return 2;
    }
    try {
        const QString dir = QDir(args[1]).absolutePath() + QLatin1Char('/');
        QDir().mkpath(dir);
        WriteJpeg(Start(), dir + QStringLiteral("HTMLASSIST.jpg"));
        WriteJpeg(Convert(), dir + QStringLiteral("HTMLASSISTCONVERT.jpg"));
        WriteJpeg(Dirs(), dir + QStringLiteral("HTMLASSISTDIRS.jpg"));
        WriteJpeg(Ready(), dir + QStringLiteral("HTMLASSISTFERTIG.jpg"));
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "lumivex-draw-wizard: %s\n", e.what());
        return 1;
    }
}
