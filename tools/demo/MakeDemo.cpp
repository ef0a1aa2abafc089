// Draws the demo show: five pictures in five formats, a short MIDI piece and
// the document, all written by the project's own writers. With --logo it
// draws only the programs' about and logo picture.
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "core/Setup.h"
#include "pictures/PCX.h"
#include "pictures/PngImage.h"
#include "pictures/Targa.h"
#include "platform/graphics/Graphics.h"
#include "platform/graphics/JPEG.h"

namespace {

// Paints the scenes with QPainter, writes each in a file format of its own and saves a show
// document that names them. A scene starts from Canvas, a vertical colour gradient, and those for
// the show end with Title, which letters the finished picture. ToBitmap turns the image into the
// bitmap that most of the writers take. Midi builds the music as bytes in memory, and MakeShow
// writes everything into one folder. The command line decides between the show and the logo.
QImage Canvas(int w, int h, QColor top, QColor bottom) {
    QImage img(w, h, QImage::Format_RGB32);
    QPainter p(&img);
    QLinearGradient g(0, 0, 0, h);
    g.setColorAt(0, top);
    g.setColorAt(1, bottom);
    p.fillRect(img.rect(), g);
    return img;
}

void Title(QImage& img, const QString& text) {
    // Opens a painter of its own, and an image can have only one at a time. That is why the scenes
    // call end() before they come here.
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    QFont f(QStringLiteral("DejaVu Sans"));
    // Sizes follow the height: a picture 768 high gets letters of 64 pixels and an outline of 4.8.
    f.setPixelSize(img.height() / 12);
    f.setBold(true);
    QPainterPath path;
    path.addText(0, 0, f, text);
    const QRectF r = path.boundingRect();
    // addText puts the start of the baseline at the origin, and the ink may begin a little beside
    // it. Subtracting r.left() centres what is visible, not the nominal text box.
    path.translate((img.width() - r.width()) / 2 - r.left(), img.height() - r.height() / 2 - img.height() / 12);
    p.setPen(QPen(QColor(0, 0, 0, 160), img.height() / 160.0));
    p.setBrush(Qt::white);
    p.drawPath(path);
}

QImage Sunrise() {
    QImage img = Canvas(1024, 768, QColor(40, 30, 90), QColor(250, 150, 60));
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    // Same centre and radius as the circle drawn with it. The last stop is fully transparent, so
    // the disc fades out without an edge.
    QRadialGradient sun(512, 560, 180);
    sun.setColorAt(0, QColor(255, 250, 200));
    sun.setColorAt(0.5, QColor(255, 200, 80));
    sun.setColorAt(1, QColor(255, 150, 60, 0));
    p.setBrush(sun);
    p.setPen(Qt::NoPen);
    p.drawEllipse(QPointF(512, 560), 180, 180);
    p.setBrush(QColor(30, 40, 60));
    // Drawn after the sun, which reaches from 380 to 740, so everything below 600 is covered.
    p.drawRect(0, 600, 1024, 168);
    // The reflection: strips that get narrower and fainter but stay centred on x = 512. The first
    // is 300 wide from x 362 with alpha 120, the last 36 wide from x 494 with alpha 21.
    for (int i = 0; i < 12; ++i) {
        p.setBrush(QColor(255, 210, 120, 120 - i * 9));
        p.drawRect(512 - 150 + i * 12, 610 + i * 12, 300 - i * 24, 5);
    }
    p.end();
    Title(img, QStringLiteral("Sonnenaufgang"));
    return img;
}

QImage Sea() {
    QImage img = Canvas(1200, 800, QColor(120, 190, 240), QColor(10, 60, 120));
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    for (int row = 0; row < 14; ++row) {
        QPainterPath wave;
        const double y0 = 380 + row * 30;
        wave.moveTo(0, y0);
        // Steps of 20 pixels are fine enough for a wave about 377 pixels long (60 times two pi).
        // The row shifts the phase, so the lines do not run in parallel.
        for (int x = 0; x <= 1200; x += 20) wave.lineTo(x, y0 + 10 * std::sin((x + row * 37) / 60.0));
        p.setPen(QPen(QColor(255, 255, 255, 60 + row * 8), 3));
        p.drawPath(wave);
    }
    // Set only after the waves: with a brush active, drawPath would also fill the area under the
    // open lines.
    p.setBrush(QColor(240, 240, 230));
    p.setPen(Qt::NoPen);
    QPolygonF sail;
    sail << QPointF(600, 200) << QPointF(600, 400) << QPointF(480, 400);
    p.drawPolygon(sail);
    p.setBrush(QColor(120, 60, 30));
    p.drawRect(470, 400, 200, 25);
    p.end();
    Title(img, QStringLiteral("Am Meer"));
    return img;
}

QImage Forest() {
    QImage img = Canvas(800, 1000, QColor(200, 230, 200), QColor(40, 90, 40));
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    for (int i = 0; i < 9; ++i) {
        // The remainders give an uneven but repeatable forest. Tree 4 stands at x 400 with its
        // foot at 820+40 = 860 and is 380+12 = 392 high.
        const double x = 60 + i * 85, base = 820 + (i % 3) * 40, h = 380 + (i * 53) % 200;
        p.setBrush(QColor(90, 60, 30));
        p.drawRect(QRectF(x - 10, base - 60, 20, 60));
        p.setBrush(QColor(20 + i * 6, 100 + (i * 17) % 60, 40));
        QPolygonF tree;
        // The crown ends 50 above the foot while the trunk is 60 high, so they overlap by 10 and
        // leave no gap.
        tree << QPointF(x, base - h) << QPointF(x + 60, base - 50) << QPointF(x - 60, base - 50);
        p.drawPolygon(tree);
    }
    p.end();
    Title(img, QStringLiteral("Im Wald"));
    return img;
}

QImage Mountains() {
    QImage img = Canvas(1024, 640, QColor(170, 200, 255), QColor(230, 240, 255));
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    const QColor shades[] = {QColor(110, 110, 140), QColor(80, 90, 120), QColor(50, 60, 90)};
    // Painted from back to front: each ridge lies 90 lower and is darker than the one before,
    // which it partly hides.
    for (int layer = 0; layer < 3; ++layer) {
        QPolygonF ridge;
        ridge << QPointF(0, 640);
        for (int x = 0; x <= 1024; x += 64)
            ridge << QPointF(x, 300 + layer * 90 - 120 * std::abs(std::sin((x + layer * 200) / 170.0)));
        // Together with the first point this closes the shape along the lower edge. The loop ends
        // exactly at 1024, since the width is a multiple of 64.
        ridge << QPointF(1024, 640);
        p.setBrush(shades[layer]);
        p.drawPolygon(ridge);
    }
    p.end();
    Title(img, QStringLiteral("Berge"));
    return img;
}

QImage City() {
    QImage img = Canvas(960, 720, QColor(10, 10, 40), QColor(60, 30, 80));
    QPainter p(&img);
    p.setPen(Qt::NoPen);
    for (int i = 0; i < 16; ++i) {
        // Sixteen houses 60 apart fill the width of 960. They are 40 to 79 wide, so a wide one
        // reaches under its neighbour, which is painted later and covers the rest.
        const int w = 40 + (i * 23) % 40, h = 200 + (i * 97) % 300, x = i * 60;
        p.setBrush(QColor(25, 25, 45));
        p.drawRect(x, 720 - h, w, h);
        // About one window in five stays dark, by a fixed rule in place of chance. In the first
        // house, at height 530, x = 6 gives 1632, remainder 2, and is lit; x = 20 gives 1730,
        // remainder 0, and is dark.
        for (int wy = 720 - h + 10; wy < 700; wy += 22)
            for (int wx = x + 6; wx < x + w - 8; wx += 14)
                if ((wx * 7 + wy * 3) % 5 != 0) p.fillRect(wx, wy, 7, 10, QColor(250, 220, 120));
    }
    p.end();
    Title(img, QStringLiteral("Stadt bei Nacht"));
    return img;
}

QImage Logo() {
    QImage img = Canvas(234, 186, QColor(20, 40, 110), QColor(90, 140, 220));
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    // three overlapping slides
    const QColor fills[] = {QColor(250, 200, 80), QColor(120, 210, 140), QColor(240, 110, 100)};
    for (int i = 0; i < 3; ++i) {
        // Without save and restore the shifts and turns would add up from slide to slide. The
        // angles are -14, 0 and 14 degrees, and the last slide lies on top.
        p.save();
        p.translate(117, 80);
        p.rotate(-14 + i * 14);
        p.setPen(QPen(Qt::white, 4));
        p.setBrush(fills[i]);
        p.drawRoundedRect(QRectF(-52, -36, 104, 72), 6, 6);
        p.restore();
    }
    p.end();
    QImage out = img;
    {
        QPainter q(&out);
        q.setRenderHint(QPainter::Antialiasing);
        QFont f(QStringLiteral("DejaVu Sans"));
        f.setPixelSize(30);
        f.setBold(true);
        QPainterPath path;
        path.addText(0, 0, f, QStringLiteral("Lumivex"));
        const QRectF r = path.boundingRect();
        path.translate((234 - r.width()) / 2 - r.left(), 170);
        q.setPen(QPen(QColor(10, 20, 60), 2));
        q.setBrush(Qt::white);
        q.drawPath(path);
    }
    return out;
}

// 24 bits per pixel for the BMP, JPEG, PCX and TGA files; the PNG is filled directly from the
// image.
TBitmap ToBitmap(const QImage& img) {
    TBitmap bmp;
    bmp.FromQImage(img, pf24bit);
    return bmp;
}

void WriteJpeg(const QImage& img, const QString& path, int quality) {
    TBitmap bmp = ToBitmap(img);
    TJPEGImage jpeg;
    jpeg.Assign(bmp);
    jpeg.SetCompressionQuality(quality);
    jpeg.SaveToFile(path);
}

// A short piece of our own: a slow arpeggio over C, A minor, F and G, with
// a held pad underneath, repeated twice (about 32 seconds at 90 bpm).
QByteArray Midi() {
    QByteArray track;
    // MIDI's variable length: groups of seven bits, the highest first, with the top bit set on all
    // but the last byte. They are collected lowest first and written in reverse, so 200 becomes
    // 0x81 0x48 and 48 stays one byte. Four bytes hold values of up to 28 bits.
    auto varlen = [&](quint32 v) {
        quint8 bytes[4];
        int n = 0;
        bytes[n++] = v & 0x7F;
        while ((v >>= 7)) bytes[n++] = quint8(0x80 | (v & 0x7F));
        while (n--) track.append(char(bytes[n]));
    };
    // The delta counts ticks since the previous event, not since the start. The order of the calls
    // is therefore the timing.
    auto event = [&](quint32 delta, std::initializer_list<int> bytes) {
        varlen(delta);
        for (int b : bytes) track.append(char(b));
    };
    const int ppq = 96;
    event(0, {0xFF, 0x51, 0x03, 0x0A, 0x2C, 0x2B});  // 666667 us per beat: 90 bpm
    event(0, {0xC0, 0});                             // piano
    event(0, {0xC1, 48});                            // strings
    const int chords[4][3] = {{60, 64, 67}, {57, 60, 64}, {53, 57, 60}, {55, 59, 62}};
    quint32 pending = 0;
    for (int round = 0; round < 2; ++round)
        for (const auto& chord : chords) {
            // The pad plays the chord's root an octave lower on the second channel. It sounds
            // until the matching note-off after the eight notes.
            event(pending, {0x91, chord[0] - 12, 50});
            pending = 0;
            for (int beat = 0; beat < 8; ++beat) {
                // Up the chord, up again an octave higher, then the first two notes once more: 60,
                // 64, 67, 72, 76, 79, 60, 64 for C. A step is half a beat of 48 ticks, so a chord
                // lasts four beats.
                const int note = chord[beat % 3] + (beat >= 3 && beat < 6 ? 12 : 0);
                event(pending, {0x90, note, 70});
                event(ppq / 2, {0x80, note, 0});
                pending = 0;
            }
            // Delta 0, because the last note-off has already used up the time.
            event(0, {0x81, chord[0] - 12, 0});
        }
    event(ppq, {0xFF, 0x2F, 0x00});
    QByteArray out("MThd", 4);
    // Big-endian fields: a header length of 6, format 0, one track, and ticks per beat. The high
    // byte of the last field is fixed at 0, so ppq must stay below 256.
    const char header[] = {0, 0, 0, 6, 0, 0, 0, 1, 0, char(ppq)};
    out.append(header, sizeof header);
    out.append("MTrk", 4);
    // The track has to be complete before this, as its length in bytes goes in front of it,
    // highest byte first.
    const quint32 len = quint32(track.size());
    out.append(char(len >> 24)).append(char(len >> 16)).append(char(len >> 8)).append(char(len));
    out.append(track);
    return out;
}

bool MakeShow(const QString& dir) {
    QDir().mkpath(dir);
    const QString d = QDir(dir).absolutePath() + "/";
    ToBitmap(Sunrise()).SaveToFile(d + "Sonnenaufgang.bmp");
    WriteJpeg(Sea(), d + "Meer.jpg", 90);
    {
        const QImage forest = Forest().convertToFormat(QImage::Format_RGB888);
        TPngImageRef png = TPngImage::Create();
        // Size and pixel layout are set before AllocateBuffers, and the rows are filled only after
        // it.
        png->Width = forest.width();
        png->Height = forest.height();
        png->BitDepth = 8;
        png->ColorType = 2;  // true colour
        png->BytesPerPixel = 3;
        png->AllocateBuffers();
        // Row by row, because QImage may pad a scan line to a multiple of four bytes. Three bytes
        // per pixel match the RGB888 conversion above.
        for (int y = 0; y < forest.height(); ++y)
            std::memcpy(png->Rows()[std::size_t(y)], forest.constScanLine(y), std::size_t(forest.width()) * 3);
        png->SaveToFile(d + "Wald.png");
    }
    SavePCX(d + "Berge.pcx", ToBitmap(Mountains()), pcxTrueColor);
    SaveTGA(d + "Stadt.tga", ToBitmap(City()), tgaTrueColor);
    QFile midi(d + "Musik.mid");
    // write returns -1 on failure. A short result here or at the final save reaches main as false,
    // while exceptions pass through to its handler.
    if (!midi.open(QIODevice::WriteOnly) || midi.write(Midi()) < 0) return false;
    midi.close();

    struct Slide {
        const char* file;
        const char* comment;
        bool zoom, keep, center, showComment;
        TColor bg;
    };
    // The file names repeat those written above, so a renamed picture has to be changed in both
    // places. The fourth slide shows a picture without zoom, the last one without kept proportions
    // and without a comment.
    const Slide slides[] = {
        {"Sonnenaufgang.bmp", "Ein neuer Tag beginnt über dem See.", true, true, true, true, clBlack},
        {"Meer.jpg", "Segeln an der Küste – Wind aus Nordwest.", true, true, true, true, RGBColor(0, 32, 64)},
        {"Wald.png", "Hochformat: der Wald im Frühling.", true, true, true, true, RGBColor(20, 40, 20)},
        {"Berge.pcx", "Die Berge in ihrer eigenen Größe, nicht gezoomt.", false, true, true, true,
         RGBColor(64, 64, 96)},
        {"Stadt.tga", "", true, false, true, false, clBlack},
    };
    TLumivex show;
    for (const Slide& s : slides) {
        TPicInfoObject pic;
        // The name goes in without a folder, although the pictures were written with the full
        // path. The comment is read as UTF-8 because of its umlauts and the dash.
        pic.FileName = QString::fromLatin1(s.file);
        pic.Comment = QString::fromUtf8(s.comment);
        pic.ZoomImage = s.zoom;
        pic.KeepProportions = s.keep;
        pic.CenterImage = s.center;
        pic.ShowComment = s.showComment;
        pic.BgColor = s.bg;
        show.Add(pic);
    }
    show.Pause = 4000;
    show.PlayMusic = true;
    show.MusicFileName = QStringLiteral("Musik.mid");
    show.AutoRewind = true;
    show.StartFullScreen = false;
    show.ShowNavigationBar = true;
    show.ShowFilenameInNavigationBar = true;
    show.UseBlendings = true;
    return show.SaveToFile(d + "Demo.lvx");
}

}  // namespace

int main(int argc, char** argv) {
    // Has to happen before the application object is made, which picks its platform then. A value
    // already set by the caller is kept; otherwise the program runs without a display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    try {
        if (args.size() == 3 && args[1] == QLatin1String("--logo")) {
            WriteJpeg(Logo(), args[2], 92);
            return 0;
        }
        if (args.size() != 2) {
            std::fprintf(stderr, "Aufruf: lumivex-make-demo ORDNER | --logo DATEI.jpg\n");
            return 2;
        }
        // Exit status 0 means written, 1 a failure while writing and 2 a wrong call.
        return MakeShow(args[1]) ? 0 : 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "lumivex-make-demo: %s\n", e.what());
        return 1;
    }
}
