/*
 * Checks how metafiles are loaded, sized, drawn and saved, and how work in a child process ends.
 * Input comes from two sample drawings or is assembled byte by byte: WmfWriter and MakeEmf wrap
 * hand-made records into complete files, which Load feeds to a TMetafile. Results are judged on
 * the SVG text the metafile holds or on pixels that Render draws over a prepared background.
 * Damaged files are expected to be refused by exception, and the last test passes small functions
 * to RunIsolated and checks the outcome reported for each.
 */
#include <gtest/gtest.h>

#include <QBuffer>
#include <QFile>
#include <QImage>

#include <unistd.h>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <thread>

#include "TestSupport.h"
#include "platform/graphics/Isolated.h"
#include "platform/graphics/Metafile.h"
#include "platform/system/Exceptions.h"

namespace {

// Lowers the memory cap for one scope. The destructor sets the default, not the previous value, so
// an inner guard would also undo an outer one.
struct CapGuard {
    explicit CapGuard(std::int64_t cap) { GraphicsLimits::SetMemoryCap(cap); }
    ~CapGuard() { GraphicsLimits::SetMemoryCap(GraphicsLimits::DefaultMemoryCap); }
};

QByteArray ReadFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void Load(TMetafile& mf, const QByteArray& data) {
    QBuffer in;
    // The data has to be set before the buffer is opened; QBuffer ignores setData while it is
    // open. Exceptions from loading pass on to the caller.
    in.setData(data);
    in.open(QIODevice::ReadOnly);
    mf.LoadFromStream(in);
}

// Both formats store numbers with the low byte first; bits above the sixteenth are dropped here.
void Put16(QByteArray& b, quint32 v) {
    b.append(char(v & 0xFF));
    b.append(char((v >> 8) & 0xFF));
}
void Put32(QByteArray& b, quint32 v) {
    Put16(b, v & 0xFFFF);
    Put16(b, v >> 16);
}

// A placeable WMF from records (function, parameter words, raw bytes).
struct WmfWriter {
    QByteArray records;
    void Record(quint16 function, std::initializer_list<int> words, QByteArray raw = {}) {
        if (raw.size() % 2) raw.append('\0');
        // The size counts 16-bit words and includes its own two and the function's one: a
        // Rectangle with four parameters has size 7. That is why odd raw data is padded first.
        Put32(records, quint32(3 + words.size()) + quint32(raw.size() / 2));
        Put16(records, function);
        for (int w : words) Put16(records, quint32(w) & 0xFFFF);
        records += raw;
    }
    QByteArray File(int right, int bottom, int inch) const {
        // Works on a copy, so the end record (3 words, function 0) does not end up in the writer's
        // own records.
        QByteArray body = records;
        Put32(body, 3);
        Put16(body, 0);
        QByteArray header;
        Put16(header, 1);
        Put16(header, 9);
        Put16(header, 0x300);
        // The total is in words again and covers this 18-byte header and the body, but not the
        // placeable header in front.
        Put32(header, quint32((18 + body.size()) / 2));
        Put16(header, 4);
        Put32(header, 64);
        Put16(header, 0);
        QByteArray placeable;
        Put32(placeable, 0x9AC6CDD7u);
        Put16(placeable, 0);
        Put16(placeable, 0);
        Put16(placeable, 0);
        Put16(placeable, quint32(right));
        Put16(placeable, quint32(bottom));
        Put16(placeable, quint32(inch));
        Put32(placeable, 0);
        quint16 sum = 0;
        // The checksum is the XOR of the ten words before it. It is computed from the values
        // passed in, so a file with a senseless inch value still has a matching checksum.
        for (int i = 0; i < 20; i += 2) sum ^= quint16(quint8(placeable[i]) | (quint8(placeable[i + 1]) << 8));
        Put16(placeable, sum);
        return placeable + header + body;
    }
};

// An EMF with a header (bounds in device pixels, frame in 0.01 mm, a
// 96 dpi reference device) and the given records.
QByteArray MakeEmf(QRect bounds, QRect frame, const QByteArray& records) {
    // The header comes to exactly the 88 bytes it announces; a field added or removed shifts the
    // offsets used below. Callers build the rectangles from two corner points, so right() and
    // bottom() return the numbers as given.
    QByteArray h;
    Put32(h, 1);
    Put32(h, 88);
    for (int v : {bounds.left(), bounds.top(), bounds.right(), bounds.bottom(), frame.left(), frame.top(),
                  frame.right(), frame.bottom()})
        Put32(h, quint32(v));
    Put32(h, 0x464D4520u);
    Put32(h, 0x10000);
    Put32(h, 0);  // bytes, patched below
    Put32(h, 0);  // records
    Put16(h, 1);
    Put16(h, 0);
    Put32(h, 0);
    Put32(h, 0);
    Put32(h, 0);
    // 1920 pixels over 508 mm are 1920 / 508 × 25.4 = 96 pixels per inch.
    Put32(h, 1920);  // device pixels
    Put32(h, 1080);
    Put32(h, 508);  // device millimetres (96 dpi)
    Put32(h, 286);
    QByteArray eof;
    Put32(eof, 14);
    Put32(eof, 20);
    Put32(eof, 0);
    Put32(eof, 16);
    Put32(eof, 20);
    QByteArray file = h + records + eof;
    const quint32 size = quint32(file.size());
    // The file size is known only now; its field lies at offset 48, low byte first.
    for (int i = 0; i < 4; ++i) file[48 + i] = char((size >> (8 * i)) & 0xFF);
    return file;
}

QImage Render(TMetafile& mf, QSize size, QRgb background = qRgb(255, 255, 255)) {
    TBitmap bmp;
    bmp.SetPixelFormat(pf24bit);
    bmp.SetSize(size.width(), size.height());
    bmp.Canvas().BrushColor = RGBColor(qRed(background), qGreen(background), qBlue(background));
    // Pixels the metafile leaves alone keep this colour, which lets a test tell "not painted" from
    // "painted white".
    bmp.Canvas().FillRect(QRect(QPoint(0, 0), size));
    bmp.Canvas().StretchDraw(QRect(QPoint(0, 0), size), mf);
    return bmp.ToQImage().convertToFormat(QImage::Format_RGB32);
}

struct Closeness {
    double meanDifference;  // mean absolute channel difference, 0..255
    double offPixels;       // share of pixels off by more than 64 in a channel
};

// Both images must have the same size, and not be empty, since the pixel count is the divisor. One
// red pixel against white in a 110 × 110 picture differs by 0 + 255 + 255, which adds 510 / 36300
// = 0.014 to the mean and 1 / 12100 to the share of pixels off.
Closeness Compare(const QImage& a, const QImage& b) {
    double sum = 0;
    double off = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            const int dr = std::abs(qRed(p) - qRed(q)), dg = std::abs(qGreen(p) - qGreen(q)),
                      db = std::abs(qBlue(p) - qBlue(q));
            sum += dr + dg + db;
            // The worst channel decides, so a strong error in one colour is not averaged away.
            if (std::max({dr, dg, db}) > 64) ++off;
        }
    const double n = double(a.width()) * a.height();
    return {sum / (3 * n), off / n};
}

bool Near(QRgb p, QRgb q, int tolerance = 3) {
    return std::abs(qRed(p) - qRed(q)) <= tolerance && std::abs(qGreen(p) - qGreen(q)) <= tolerance &&
           std::abs(qBlue(p) - qBlue(q)) <= tolerance;
}

}  // namespace

// The sample drawings beside their reference renderings: drawn at the
// reference's size, and drawn at their own size against the reference
// scaled down.
TEST(Metafile, SampleDrawingsMatchTheirReferences) {
    for (const char* name : {"drawing.wmf", "drawing.emf"}) {
        SCOPED_TRACE(name);
        TMetafile mf;
        mf.LoadFromFile(TestDataPath(QStringLiteral("metafile/") + QString::fromLatin1(name)));
        EXPECT_EQ(mf.Width(), 110);
        EXPECT_EQ(mf.Height(), 110);
        EXPECT_EQ(mf.Enhanced(), QByteArray(name).endsWith("emf"));
        const QString refName = QStringLiteral("metafile/drawing_%1_ref.png").arg(mf.Enhanced() ? "emf" : "wmf");
        const QImage ref = QImage(TestDataPath(refName)).convertToFormat(QImage::Format_RGB32);
        // A missing or unreadable reference stays a null image through the conversion and is
        // caught here, before its size is used for drawing.
        ASSERT_FALSE(ref.isNull());

        const Closeness atRef = Compare(Render(mf, ref.size()), ref);
        const QImage own = Render(mf, QSize(mf.Width(), mf.Height()));
        const Closeness atOwn = Compare(own, ref.scaled(own.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
        std::printf(
            "[ compare  ] %s at %dx%d: mean diff %.2f, %.2f%% pixels off; at %dx%d: mean diff %.2f, %.2f%% off\n", name,
            ref.width(), ref.height(), atRef.meanDifference, 100 * atRef.offPixels, own.width(), own.height(),
            atOwn.meanDifference, 100 * atOwn.offPixels);
        // The WMF differs only along its one-pixel outline, which libwmf's
        // bounding box (pen left out) places half a pixel further out.
        const double meanLimit = mf.Enhanced() ? 1.5 : 8.0, offLimit = mf.Enhanced() ? 0.01 : 0.07;
        // The two measures complement each other: the mean catches a slight shift over the whole
        // picture, the share of pixels off catches a small area that is plainly wrong.
        EXPECT_LT(atRef.meanDifference, meanLimit);
        EXPECT_LT(atRef.offPixels, offLimit);
        EXPECT_LT(atOwn.meanDifference, meanLimit);
        EXPECT_LT(atOwn.offPixels, offLimit);

        // Solid red inside (libwmf's half-transparent fills undone), white
        // outside the circle (libemf2svg's translation undone).
        EXPECT_TRUE(Near(own.pixel(55, 55), qRgb(255, 0, 0)));
        EXPECT_TRUE(Near(own.pixel(55, 20), qRgb(255, 0, 0)));
        EXPECT_TRUE(Near(own.pixel(3, 3), qRgb(255, 255, 255)));
        EXPECT_TRUE(Near(own.pixel(106, 106), qRgb(255, 255, 255)));
    }
}

TEST(Metafile, DrawsWithoutABackground) {
    TMetafile mf;
    mf.LoadFromFile(TestDataPath(QStringLiteral("metafile/drawing.emf")));
    const QImage img = Render(mf, QSize(110, 110), qRgb(0, 0, 255));
    // The corner lies outside the circle and must still show the blue fill: the metafile brings no
    // paper of its own.
    EXPECT_TRUE(Near(img.pixel(2, 2), qRgb(0, 0, 255)));
    EXPECT_TRUE(Near(img.pixel(55, 55), qRgb(255, 0, 0)));
}

TEST(Metafile, SavesTheFileAsLoaded) {
    for (const char* name : {"metafile/drawing.wmf", "metafile/drawing.emf"}) {
        const QByteArray file = ReadFile(TestDataPath(QString::fromLatin1(name)));
        TMetafile mf;
        Load(mf, file);
        // Saving from the clone checks two things at once: a clone carries the original bytes, and
        // saving writes those instead of encoding the picture anew.
        auto clone = mf.Clone();
        QBuffer out;
        out.open(QIODevice::WriteOnly);
        clone->SaveToStream(out);
        EXPECT_EQ(out.data(), file);
        EXPECT_EQ(clone->Width(), 110);
    }
}

// libwmf writes text as it stands; a '<', an '&' or an umlaut would make
// the SVG unreadable and the whole picture invalid.
TEST(Metafile, WmfTextIsEscapedAndUtf8) {
    WmfWriter w;
    w.Record(0x0103, {8});           // SetMapMode anisotropic
    w.Record(0x020B, {0, 0});        // SetWindowOrg
    w.Record(0x020C, {1000, 1000});  // SetWindowExt
    QByteArray font;
    for (int v : {120, 0, 0, 0, 400}) Put16(font, quint32(v));
    font += QByteArray(8, '\0');
    // The explicit length keeps the zero bytes, which end the face name and fill it up to an even
    // size.
    font += QByteArray("Arial\0\0\0", 8);
    w.Record(0x02FB, {}, font);  // CreateFontIndirect
    // Objects are addressed by the order of their creation: the font is 0 and the brush created
    // next is 1.
    w.Record(0x012D, {0});       // SelectObject
    QByteArray brush;
    Put16(brush, 0);  // BS_SOLID
    // Colours are stored as 0x00BBGGRR, so this is pure green.
    Put32(brush, 0x0000FF00);
    Put16(brush, 0);
    w.Record(0x02FC, {}, brush);             // CreateBrushIndirect
    w.Record(0x012D, {1});                   // SelectObject
    w.Record(0x041B, {900, 900, 100, 100});  // Rectangle (bottom, right, top, left)
    const QByteArray text = QByteArray("A<&>\xE4\xF6\xFC", 7);
    QByteArray raw = text;
    if (raw.size() % 2) raw.append('\0');
    // The position follows the padded text: 7 characters take 8 bytes, while the count parameter
    // still says 7.
    Put16(raw, 500);                            // y
    Put16(raw, 150);                            // x
    w.Record(0x0521, {int(text.size())}, raw);  // TextOut
    TMetafile mf;
    Load(mf, w.File(1000, 1000, 1000));
    // 1000 units at 1000 per inch are one inch, or 96 pixels.
    EXPECT_EQ(mf.Width(), 96);
    EXPECT_TRUE(mf.Svg().contains("A&lt;&amp;&gt;\xC3\xA4\xC3\xB6\xC3\xBC")) << mf.Svg().constData();
    EXPECT_TRUE(mf.Svg().contains("font-family:Arial"));
    const QImage img = Render(mf, QSize(96, 96));
    // Pixel 20 is about unit 208, inside the rectangle from 100 to 900 and above the text at 500.
    // With unreadable SVG nothing green would be here.
    EXPECT_TRUE(Near(img.pixel(20, 20), qRgb(0, 255, 0)));
}

// libwmf writes its bitmaps with an undeclared xlink namespace and scales
// them twice; mended, a 2 × 2 bitmap stretched over the picture shows its
// four colours in the four quarters.
TEST(Metafile, WmfBitmapsAreDrawnInPlace) {
    QByteArray dib;
    for (int v : {40, 2, 2}) Put32(dib, quint32(v));
    Put16(dib, 1);
    Put16(dib, 24);
    for (int i = 0; i < 6; ++i) Put32(dib, 0);
    // Rows run from bottom to top with blue first in each pixel. Two pixels take 6 bytes and every
    // row is filled up to a multiple of four, hence the two zeros at the end.
    const char rows[] = {
        char(255), char(0), char(0),   char(255), char(255), char(255), 0, 0,  // bottom: blue, white
        0,         0,       char(255), 0,         char(255), 0,         0, 0,  // top: red, green
    };
    dib.append(rows, sizeof rows);
    WmfWriter w;
    w.Record(0x0103, {8});
    w.Record(0x020B, {0, 0});
    w.Record(0x020C, {1000, 1000});
    // StretchDIBits: rop, usage, source h, w, y, x, destination h, w, y, x
    w.Record(0x0F43, {0x0020, 0x00CC, 0, 2, 2, 0, 0, 1000, 1000, 0, 0}, dib);
    TMetafile mf;
    Load(mf, w.File(1000, 1000, 1000));
    const QImage img = Render(mf, QSize(96, 96));
    // The points lie near the middle of each quarter, and the wide tolerance allows for blending
    // between the enlarged pixels.
    EXPECT_TRUE(Near(img.pixel(20, 20), qRgb(255, 0, 0), 40));
    EXPECT_TRUE(Near(img.pixel(76, 20), qRgb(0, 255, 0), 40));
    EXPECT_TRUE(Near(img.pixel(20, 76), qRgb(0, 0, 255), 40));
    EXPECT_TRUE(Near(img.pixel(76, 76), qRgb(255, 255, 255), 40));
}

// A bitmap whose header promises more than the record holds (or more than
// the cap) would make libwmf read past it, loop or allocate gigabytes: the
// record is left out and the rest of the picture still shows.
TEST(Metafile, UnreadableBitmapsAreLeftOut) {
    QByteArray dib;
    // 60000 × 60000 pixels of 3 bytes would be 10.8 GB, while 64 bytes follow the header.
    for (int v : {40, 60000, 60000}) Put32(dib, quint32(v));
    Put16(dib, 1);
    Put16(dib, 24);
    for (int i = 0; i < 6; ++i) Put32(dib, 0);
    dib += QByteArray(64, '\x55');
    WmfWriter w;
    w.Record(0x0103, {8});
    w.Record(0x020B, {0, 0});
    w.Record(0x020C, {1000, 1000});
    QByteArray brush;
    Put16(brush, 0);
    Put32(brush, 0x0000FF00);
    Put16(brush, 0);
    w.Record(0x02FC, {}, brush);
    w.Record(0x012D, {0});
    // The green rectangle fills the picture before the bad bitmap is drawn over it, so a green
    // centre proves both that the bitmap is gone and that the other records survived.
    w.Record(0x041B, {1000, 1000, 0, 0});
    w.Record(0x0F43, {0x0020, 0x00CC, 0, 60000 & 0xFFFF, 60000 & 0xFFFF, 0, 0, 1000, 1000, 0, 0}, dib);
    const auto start = std::chrono::steady_clock::now();
    TMetafile mf;
    Load(mf, w.File(1000, 1000, 1000));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3));
    EXPECT_FALSE(mf.Svg().contains("<image"));
    EXPECT_TRUE(Near(Render(mf, QSize(96, 96)).pixel(48, 48), qRgb(0, 255, 0)));

    QByteArray rec;  // EMR_STRETCHDIBITS whose pixels lie beyond the record
    Put32(rec, 81);
    Put32(rec, 80 + 40);
    for (int v : {0, 0, 99, 99, 0, 0, 0, 0, 2, 2}) Put32(rec, quint32(v));
    // The header sits at offset 80 and is 40 bytes long, which fills the 120-byte record. The 16
    // pixel bytes are the right amount for 2 × 2 at 24 bits, but offset 4000 is far outside.
    for (int v : {80, 40, 4000, 16, 0, 0x00CC0020, 100, 100}) Put32(rec, quint32(v));
    Put32(rec, 40);
    Put32(rec, 2);
    Put32(rec, 2);
    Put16(rec, 1);
    Put16(rec, 24);
    for (int i = 0; i < 6; ++i) Put32(rec, 0);
    TMetafile emf;
    Load(emf, MakeEmf(QRect(QPoint(0, 0), QPoint(99, 99)), QRect(QPoint(0, 0), QPoint(2646, 2646)), rec));
    EXPECT_FALSE(emf.Svg().contains("<image"));
}

TEST(Metafile, WmfWithoutPlaceableHeader) {
    // Cuts off the 22 bytes of the placeable header and with them the stated size. The picture
    // must still get some size, so only positive values are asked for.
    const QByteArray file = ReadFile(TestDataPath(QStringLiteral("metafile/drawing.wmf"))).mid(22);
    TMetafile mf;
    Load(mf, file);
    EXPECT_GT(mf.Width(), 0);
    EXPECT_GT(mf.Height(), 0);
    EXPECT_FALSE(mf.Enhanced());
}

TEST(Metafile, EmfSizeComesFromTheFrame) {
    QByteArray rect;  // EMR_RECTANGLE with the stock brush
    Put32(rect, 43);
    Put32(rect, 24);
    for (int v : {10, 10, 90, 40}) Put32(rect, quint32(v));
    const QByteArray file =
        MakeEmf(QRect(QPoint(0, 0), QPoint(199, 99)), QRect(QPoint(0, 0), QPoint(5292, 2646)), rect);
    TMetafile mf;
    Load(mf, file);
    EXPECT_EQ(mf.Width(), 200);  // 52.92 mm at 96 dpi
    EXPECT_EQ(mf.Height(), 100);

    // The picture needs 200 × 100 × 3 = 60000 bytes against a cap of 51200. The same file loaded a
    // moment ago, so the cap alone makes the difference, and it already applies while loading.
    CapGuard cap(50 * 1024);  // below 200 × 100 × 3
    TMetafile big;
    EXPECT_THROW(Load(big, file), EOutOfMemory);
}

// libemf2svg puts text into CDATA as it stands; "]]>" in a string would
// end the section early and make the document unreadable.
TEST(Metafile, EmfTextCannotEndItsCdataSection) {
    const QString text = QStringLiteral("a]]>b äö");
    QByteArray rec;
    Put32(rec, 84);  // EMR_EXTTEXTOUTW
    // The string starts right after the fixed part: 8 bytes of record head, 16 of bounds, 12 of
    // mode and scales, and 40 for the text fields. Its 8 UTF-16 units bring the record to 92
    // bytes, already a multiple of four.
    const quint32 offString = 76;
    const quint32 size = offString + quint32(text.size()) * 2;
    Put32(rec, (size + 3) / 4 * 4);
    for (int v : {0, 0, 199, 99}) Put32(rec, quint32(v));
    Put32(rec, 1);  // graphics mode
    Put32(rec, 0x3F800000);
    Put32(rec, 0x3F800000);
    Put32(rec, 10);  // reference point
    Put32(rec, 50);
    Put32(rec, quint32(text.size()));
    Put32(rec, offString);
    Put32(rec, 0);
    for (int i = 0; i < 5; ++i) Put32(rec, 0);
    for (QChar c : text) Put16(rec, c.unicode());
    while (rec.size() % 4) rec.append('\0');
    TMetafile mf;
    Load(mf, MakeEmf(QRect(QPoint(0, 0), QPoint(199, 99)), QRect(QPoint(0, 0), QPoint(5292, 2646)), rec));
    // The ">" that would close the section comes out as the similar "›" (U+203A). The literal is
    // split because a "b" directly after \xBA would be read as another hex digit.
    EXPECT_TRUE(
        mf.Svg().contains("a]]\xE2\x80\xBA"
                          "b \xC3\xA4\xC3\xB6"))
        << mf.Svg().constData();
}

TEST(Metafile, DamagedFilesAreInvalidGraphics) {
    WmfWriter w;
    w.Record(0x041B, {90, 90, 10, 10});
    // Well formed apart from the zero units per inch, from which no size can be worked out.
    QByteArray noInch = w.File(100, 100, 0);
    const std::vector<QByteArray> damaged = {
        QByteArray(),
        QByteArray("just some text, not a metafile"),
        QByteArray(200, '\xFF'),
        noInch,
        ReadFile(TestDataPath(QStringLiteral("metafile/drawing.emf"))).left(60),
    };
    for (std::size_t i = 0; i < damaged.size(); ++i) {
        SCOPED_TRACE(i);
        TMetafile mf;
        EXPECT_THROW(Load(mf, damaged[i]), EInvalidGraphic);
    }
}

// Every cut and a few hundred flipped bytes: each one loads or is refused,
// none ends the process or hangs it.
TEST(Metafile, TruncatedAndFlippedFilesNeverCrash) {
    std::uint32_t seed = 4711;
    // A fixed seed and unsigned arithmetic, which wraps at 32 bits, give the same damage on every
    // run, so a failure can be repeated.
    auto next = [&seed] { return seed = seed * 1664525u + 1013904223u; };
    for (const char* name : {"metafile/drawing.wmf", "metafile/drawing.emf"}) {
        SCOPED_TRACE(name);
        const QByteArray good = ReadFile(TestDataPath(QString::fromLatin1(name)));
        int loaded = 0, refused = 0;
        auto attempt = [&](const QByteArray& d) {
            // A file that loads must also draw. Just these two exceptions count as a refusal;
            // another one would leave the lambda and fail the test.
            try {
                TMetafile mf;
                Load(mf, d);
                Render(mf, QSize(40, 40));
                ++loaded;
            } catch (const EInvalidGraphic&) {
                ++refused;
            } catch (const EOutOfMemory&) {
                ++refused;
            }
        };
        // Cuts are taken every 23 bytes, beginning with an empty file.
        for (qsizetype cut = 0; cut < good.size(); cut += 23) attempt(good.left(cut));
        for (int round = 0; round < 120; ++round) {
            QByteArray d = good;
            const int flips = 1 + int(next() % 6);
            // One to six bytes are replaced per round. The new value comes from the top bits,
            // since the low bits of such a generator repeat after a few steps.
            for (int i = 0; i < flips; ++i) d[qsizetype(next() % quint32(d.size()))] = char(next() >> 24);
            attempt(d);
        }
        // Both counts must be above zero; otherwise the damage was too light or too heavy to
        // exercise both paths.
        EXPECT_GT(loaded, 0);
        EXPECT_GT(refused, 0);
    }
}

TEST(Isolated, OutcomesOfTheChild) {
    QByteArray out;
    EXPECT_EQ(RunIsolated([](int fd) { return WriteAll(fd, "hello", 5); }, out), TIsolatedOutcome::Ok);
    EXPECT_EQ(out, QByteArray("hello"));

    // The write succeeds but the function returns false: the outcome follows the return value, and
    // neither the partial "x" nor the earlier "hello" may remain in the output.
    EXPECT_EQ(RunIsolated([](int fd) { return WriteAll(fd, "x", 1) && false; }, out), TIsolatedOutcome::Failed);
    EXPECT_TRUE(out.isEmpty());

    EXPECT_EQ(RunIsolated(
                  [](int) -> bool {
                      // The signal ends the child alone; the test process lives on and sees it as
                      // an outcome.
                      std::raise(SIGSEGV);
                      return true;
                  },
                  out),
              TIsolatedOutcome::Crashed);

    IsolatedLimits quick;
    quick.TimeoutMs = 300;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(RunIsolated(
                  [](int) {
                      // Sleeps without using processor time, so the limit has to be measured in
                      // elapsed time.
                      for (;;) ::pause();
                      return true;
                  },
                  out, quick),
              TIsolatedOutcome::TimedOut);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));

    IsolatedLimits small;
    small.MaxOutput = 1000;
    EXPECT_EQ(RunIsolated(
                  [](int fd) {
                      // A hundred times the permitted output, from a function that would otherwise
                      // succeed.
                      const QByteArray big(100000, 'x');
                      return WriteAll(fd, big.constData(), std::size_t(big.size()));
                  },
                  out, small),
              TIsolatedOutcome::TooLarge);

    IsolatedLimits tight;
    tight.MaxExtraMemory = 64LL * 1024 * 1024;
    EXPECT_EQ(RunIsolated(
                  [](int) {
                      // Asks for 512 MiB with 64 MiB allowed. The refused allocation must count as
                      // an ordinary failure, not as a crash.
                      std::vector<char> hog(std::size_t(512) * 1024 * 1024, 1);
                      return hog[12345] == 1;
                  },
                  out, tight),
              TIsolatedOutcome::Failed);
}
