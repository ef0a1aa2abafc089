/*
 * Exercises TPngGraphic and its shared pixel store from loading through drawing to saving. Input
 * is either a picture of the PNG suite or a file put together byte by byte from the chunk helpers
 * and written to a temporary folder. Results are judged by drawing onto a 24-bit TBitmap and
 * comparing colours with Qt's reader or with hand-worked numbers, or by looking at the store's
 * rows directly. The store keeps alpha inverted, 0 for opaque and 255 for invisible, and the
 * expected blends are written for that form. The memory cap, the rename failure switch and the
 * store count outlive a single test, so tests that change them put them back and the count is
 * compared with its value at the start.
 */
#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>

#include <array>
#include <cstring>
#include <functional>

#include "common/TestSupport.h"
#include "pictures/PngImage.h"
#include "platform/system/AtomicFile.h"
#include "platform/system/Exceptions.h"

namespace {

// ---- hand-made PNG files

std::uint32_t Crc32(const QByteArray& data) {
    // Works bit by bit without a table. The register starts as all ones and is inverted at the
    // end, as the PNG checksum demands.
    std::uint32_t crc = 0xFFFFFFFFu;
    for (const char ch : data) {
        crc ^= std::uint8_t(ch);
        // 0 - (crc & 1) is all ones when the lowest bit is set and zero otherwise, so the
        // polynomial is mixed in without a branch.
        for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// Writes the highest byte first, the order PNG uses for lengths, sizes and checksums; 13 becomes
// 00 00 00 0D.
void Put32(QByteArray& out, std::uint32_t v) {
    out.append(char(v >> 24)).append(char(v >> 16)).append(char(v >> 8)).append(char(v));
}

// The length counts the body alone, while the checksum covers type and body, hence the joined
// copy. An empty body still yields a valid chunk of 12 bytes.
QByteArray Chunk(const char* type, const QByteArray& body) {
    QByteArray out;
    Put32(out, std::uint32_t(body.size()));
    const QByteArray typed = QByteArray(type, 4) + body;
    out += typed;
    Put32(out, Crc32(typed));
    return out;
}

// The three closing zeros select the standard compression, the standard filtering and no
// interlacing. With its 13-byte body the chunk takes 25 bytes, so signature and header together
// end at offset 33.
QByteArray Ihdr(std::uint32_t width, std::uint32_t height, int depth, int colorType) {
    QByteArray body;
    Put32(body, width);
    Put32(body, height);
    body.append(char(depth)).append(char(colorType)).append('\0').append('\0').append('\0');
    return Chunk("IHDR", body);
}

// A stored (uncompressed) zlib stream, so the test needs no zlib.
QByteArray StoredZlib(const QByteArray& raw) {
    // The two bytes announce deflate data; read as one number, 0x7801 is a multiple of 31, which
    // zlib requires of its header.
    QByteArray out("\x78\x01", 2);
    int pos = 0;
    // The loop body runs at least once, so empty input still produces a final block and the stream
    // stays well formed. A stored block has a 16-bit length, hence the cut at 65535 bytes.
    do {
        const int len = std::min<int>(65535, int(raw.size()) - pos);
        const bool last = pos + len >= raw.size();
        // Bit 0 marks the last block and the zero type bits mean stored. The length follows with
        // its low byte first, then its complement, which a reader uses to check it.
        out.append(char(last ? 1 : 0)).append(char(len & 0xFF)).append(char(len >> 8));
        out.append(char(~len & 0xFF)).append(char((~len >> 8) & 0xFF));
        out += raw.mid(pos, len);
        pos += len;
    } while (pos < raw.size());
    // Adler-32 over the uncompressed bytes. The sum a starts at 1, so a single zero byte gives a =
    // 1 and b = 1 and is stored as 00 01 00 01, high byte first, unlike the block lengths above.
    std::uint32_t a = 1, b = 0;
    for (const char ch : raw) {
        a = (a + std::uint8_t(ch)) % 65521;
        b = (b + a) % 65521;
    }
    Put32(out, (b << 16) | a);
    return out;
}

// rows: the raw scan lines without filter bytes.
QByteArray MakePng(std::uint32_t width, std::uint32_t height, int depth, int colorType,
                   const std::vector<QByteArray>& rows, const QByteArray& plte = {}, const QByteArray& trns = {}) {
    // PLTE, tRNS and IDAT follow in the order the format prescribes; the two optional chunks are
    // left out when their argument is empty.
    QByteArray file("\x89PNG\r\n\x1a\n", 8);
    file += Ihdr(width, height, depth, colorType);
    if (!plte.isEmpty()) file += Chunk("PLTE", plte);
    if (!trns.isEmpty()) file += Chunk("tRNS", trns);
    QByteArray raw;
    // The zero put before a row is filter type "none", so the samples reach the decoder exactly as
    // the test spelled them. Rows must already be packed to the given depth.
    for (const QByteArray& row : rows) raw += QByteArray(1, '\0') + row;
    file += Chunk("IDAT", StoredZlib(raw));
    file += Chunk("IEND", {});
    return file;
}

// Takes ints so that values above 127 can be listed without a cast; the conversion to char keeps
// the low eight bits.
QByteArray Bytes(std::initializer_list<int> values) {
    QByteArray out;
    for (const int v : values) out.append(char(v));
    return out;
}

// ---- drawing helpers

struct Rgb {
    // Plain ints rather than bytes, so that the tolerance check can subtract two components and
    // get a negative difference.
    int r, g, b;
    bool operator==(const Rgb&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Rgb& c) { return os << '(' << c.r << ',' << c.g << ',' << c.b << ')'; }

// PixelAt steps through the scan line three bytes at a time, so the pixel format set here must
// stay 24-bit.
TBitmap Canvas24(int width, int height, TColor fill = clWhite) {
    TBitmap bmp;
    bmp.SetPixelFormat(pf24bit);
    bmp.SetSize(width, height);
    bmp.Canvas().BrushColor = fill;
    bmp.Canvas().FillRect(QRect(0, 0, width, height));
    return bmp;
}

// Scan lines hold blue, green, red, so the order is turned round here. There is no range check: x
// and y must lie inside the bitmap.
Rgb PixelAt(const TBitmap& bmp, int x, int y) {
    const std::uint8_t* p = bmp.ScanLine(y) + 3 * x;
    return {p[2], p[1], p[0]};
}

// Turns the outcome into text, so one comparison covers both "it threw" and "with this message".
// The marker returned without an exception makes such a comparison fail legibly. Exceptions not
// derived from Exception pass through to the test framework.
QString ExceptionText(const std::function<void()>& fn) {
    try {
        fn();
    } catch (const Exception& e) {
        return e.Message();
    }
    return QStringLiteral("<no exception>");
}

// Puts the cap back on any way out of the scope. It restores the default and not the former value,
// so nested guards would lift the outer limit early.
struct CapGuard {
    explicit CapGuard(std::int64_t bytes) { GraphicsLimits::SetMemoryCap(bytes); }
    ~CapGuard() { GraphicsLimits::SetMemoryCap(GraphicsLimits::DefaultMemoryCap); }
};

// The casts to an unsigned byte keep values above 127 from spreading their sign over the higher
// bits. The caller makes sure that four bytes are there.
std::uint32_t Get32(const QByteArray& d, qsizetype at) {
    return std::uint32_t(std::uint8_t(d[at])) << 24 | std::uint32_t(std::uint8_t(d[at + 1])) << 16 |
           std::uint32_t(std::uint8_t(d[at + 2])) << 8 | std::uint8_t(d[at + 3]);
}

// Qt's reading of a file as non-premultiplied ARGB32. Qt 6.4 garbles 16-bit
// colour pictures with a transparency chunk; for those, Qt reads the file
// without the chunk and the key colour is applied here, as the format says.
QImage QtReference(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    const QByteArray data = f.readAll();
    QByteArray without = data.left(8);
    QByteArray key;
    bool rgb16 = false;
    // Length, type and checksum take 12 bytes even around an empty body, so a shorter remainder
    // ends the walk.
    for (qsizetype at = 8; at + 12 <= data.size();) {
        const qsizetype len = Get32(data, at);
        const QByteArray type = data.mid(at + 4, 4);
        // The chunk body begins at at + 8. Depth is its ninth byte and colour type its tenth,
        // after two 4-byte sizes, which gives at + 16 and at + 17; type 2 is plain RGB.
        if (type == "IHDR") rgb16 = data[at + 16] == 16 && data[at + 17] == 2;
        if (type == "tRNS")
            key = data.mid(at + 8, len);
        else
            without += data.mid(at, len + 12);
        at += len + 12;
    }
    // A colour key for RGB is three 16-bit samples, six bytes. Whatever lacks one goes through
    // Qt's normal reading.
    if (!rgb16 || key.size() != 6) return QImage(path).convertToFormat(QImage::Format_ARGB32);
    // The key has to be compared at full 16-bit width. After a reduction to 8 bits, colours that
    // differ from the key in the low byte alone would turn transparent as well.
    const QImage wide = QImage::fromData(without).convertToFormat(QImage::Format_RGBX64);
    QImage out(wide.size(), QImage::Format_ARGB32);
    auto sample = [&](int i) { return (std::uint8_t(key[2 * i]) << 8) | std::uint8_t(key[2 * i + 1]); };
    for (int y = 0; y < wide.height(); ++y) {
        const QRgba64* in = reinterpret_cast<const QRgba64*>(wide.constScanLine(y));
        for (int x = 0; x < wide.width(); ++x) {
            const bool transparent =
                in[x].red() == sample(0) && in[x].green() == sample(1) && in[x].blue() == sample(2);
            out.setPixel(x, y, qRgba(in[x].red8(), in[x].green8(), in[x].blue8(), transparent ? 0 : 255));
        }
    }
    return out;
}

// Several tests count on this picture being 32 × 32 with three bytes a pixel: the rectangles, the
// sharing checks and the lowered memory cap are built around it.
const QString BasicRgb = QStringLiteral("png/pngsuite/basn2c08.png");
const QString BasicRgba = QStringLiteral("png/pngsuite/basn6a08.png");

}  // namespace

// Every picture of the suite, drawn over white, matches Qt's reader composited
// on white with the same integer blend; 16-bit samples may be one off.
TEST(PngImage, SuiteMatchesQtOnWhite) {
    int files = 0;
    for (const QString& path : TestDataFiles(QStringLiteral("png/pngsuite"), {QStringLiteral("*.png")})) {
        const QString name = QFileInfo(path).fileName();
        SCOPED_TRACE(name.toStdString());
        ++files;
        const QImage reference = QtReference(path);
        ASSERT_FALSE(reference.isNull());
        // Asked of Qt's direct reading, because QtReference hands back ARGB32, a format with an
        // alpha channel, for opaque pictures too.
        const bool hasAlpha = QImage(path).hasAlphaChannel();
        // Depth is told from the file name. Reducing 16-bit samples to 8 bits can round
        // differently in two readers, so one step of difference is let through there.
        const int tolerance = name.contains(QStringLiteral("16")) ? 1 : 0;

        TPngGraphic png;
        png.LoadFromFile(path);
        ASSERT_EQ(png.Width(), reference.width());
        ASSERT_EQ(png.Height(), reference.height());
        EXPECT_EQ(png.Image->BytesPerPixel, hasAlpha ? 4 : 3);
        EXPECT_EQ(png.Image->BitDepth, 8);
        TBitmap target = Canvas24(png.Width(), png.Height());
        png.Draw(target.Canvas(), QRect(0, 0, png.Width(), png.Height()));
        int bad = 0;
        for (int y = 0; y < reference.height(); ++y) {
            const QRgb* line = reinterpret_cast<const QRgb*>(reference.constScanLine(y));
            for (int x = 0; x < reference.width(); ++x) {
                const int a = 255 - qAlpha(line[x]);  // inverted, as our pixels hold it
                // The division cuts off the remainder. File alpha 128 gives a = 127, and a
                // component of 100 becomes (127 × 255 + 128 × 100) / 255 = 45185 / 255 = 177.
                auto blend = [a](int c) { return (a * 255 + (255 - a) * c) / 255; };
                const Rgb want{blend(qRed(line[x])), blend(qGreen(line[x])), blend(qBlue(line[x]))};
                const Rgb got = PixelAt(target, x, y);
                if (std::abs(got.r - want.r) > tolerance || std::abs(got.g - want.g) > tolerance ||
                    std::abs(got.b - want.b) > tolerance) {
                    // Prints the first three wrong pixels of a picture, while bad goes on counting
                    // the rest for the check below.
                    if (bad++ < 3) ADD_FAILURE() << "pixel " << x << "," << y << " got " << got << " want " << want;
                }
            }
        }
        EXPECT_EQ(bad, 0);
    }
    // Without a lower bound, a missing or empty data folder would let the test pass after zero
    // rounds.
    EXPECT_GE(files, 60);
}

TEST(PngImage, AlphaIsInvertedAndBlendedInIntegers) {
    QTemporaryDir dir;
    // 8-bit RGBA: opaque, fully transparent, file alpha 128.
    const QByteArray file = MakePng(3, 1, 8, 6, {Bytes({250, 0, 100, 255, 250, 0, 100, 0, 250, 0, 100, 128})});
    TPngGraphic png;
    png.LoadFromFile(WriteFile(dir, QStringLiteral("a.png"), file));
    // With four bytes a pixel, the alpha values of the three pixels sit at offsets 3, 7 and 11.
    // They are 255 minus the file's value, so 128 is held as 127.
    const std::uint8_t* p = png.Image->Rows()[0];
    EXPECT_EQ(p[3], 0);
    EXPECT_EQ(p[7], 255);
    EXPECT_EQ(p[11], 127);

    const Rgb bg{10, 200, 60};
    TBitmap target = Canvas24(3, 1, RGBColor(bg.r, bg.g, bg.b));
    png.Draw(target.Canvas(), QRect(0, 0, 3, 1));
    EXPECT_EQ(PixelAt(target, 0, 0), (Rgb{250, 0, 100}));
    EXPECT_EQ(PixelAt(target, 1, 0), bg);
    // Red works out as (127 × 10 + 128 × 250) / 255 = 33270 / 255 = 130, green as 25400 / 255 = 99
    // and blue as 20420 / 255 = 80, all cut off and not rounded.
    auto mix = [](int b, int c) { return (127 * b + 128 * c) / 255; };
    EXPECT_EQ(PixelAt(target, 2, 0), (Rgb{mix(10, 250), mix(200, 0), mix(60, 100)}));
}

TEST(PngImage, PaletteWithTransparencyKeepsTheBackground) {
    QTemporaryDir dir;
    // 2-bit palette: entry 0 fully transparent, 1 opaque red, 2 half green.
    const QByteArray file = MakePng(3, 2, 2, 3, {Bytes({0b00011000}), Bytes({0b10010000})},
                                    Bytes({0, 0, 0, 255, 0, 0, 0, 255, 0}), Bytes({0, 255, 128}));
    TPngGraphic png;
    png.LoadFromFile(WriteFile(dir, QStringLiteral("p.png"), file));
    // The transparency chunk alone raises a palette picture from three to four bytes a pixel.
    ASSERT_EQ(png.Image->BytesPerPixel, 4);
    TBitmap target = Canvas24(3, 2, clBlue);
    png.Draw(target.Canvas(), QRect(0, 0, 3, 2));
    // Pixels are packed from the high bits down: 00 01 10 00 means entries 0, 1, 2 and two bits of
    // padding. The second row, 10 01 00 00, holds 2, 1, 0, so it mirrors the first.
    EXPECT_EQ(PixelAt(target, 0, 0), (Rgb{0, 0, 255}));
    EXPECT_EQ(PixelAt(target, 1, 0), (Rgb{255, 0, 0}));
    // (127 × background + 128 × colour) div 255 per component
    EXPECT_EQ(PixelAt(target, 2, 0), (Rgb{0, 128, 127}));
    EXPECT_EQ(PixelAt(target, 0, 1), (Rgb{0, 128, 127}));
    EXPECT_EQ(PixelAt(target, 1, 1), (Rgb{255, 0, 0}));
    EXPECT_EQ(PixelAt(target, 2, 1), (Rgb{0, 0, 255}));
}

// Grey, grey with alpha and 16-bit samples arrive as 3 or 4 byte colour.
TEST(PngImage, GreyAndSixteenBitBecomeEightBitColour) {
    QTemporaryDir dir;
    struct Case {
        const char* name;
        int depth, type;
        QByteArray row;
        int bytesPerPixel;
        std::array<int, 4> first;  // r, g, b, inverted alpha of pixel 0
    };
    // Each row holds two pixels, of which the first is checked. In "g4" the high half of 0xF3 is
    // 15, the largest 4-bit value, and so becomes 255. In "rgba16" the pixel is invisible, yet its
    // green must survive, with inverted alpha 255.
    const Case cases[] = {
        {"g8", 8, 0, Bytes({77, 200}), 3, {77, 77, 77, 0}},
        {"g4", 4, 0, Bytes({0xF3}), 3, {255, 255, 255, 0}},
        {"ga8", 8, 4, Bytes({90, 255, 10, 0}), 4, {90, 90, 90, 0}},
        {"g16", 16, 0, Bytes({0x12, 0x80, 0xFF, 0xFF}), 3, {0x12, 0x12, 0x12, 0}},
        {"rgb16", 16, 2, Bytes({0xFF, 0xFF, 0x00, 0x00, 0x80, 0x80, 0, 0, 0, 0, 0, 0}), 3, {255, 0, 128, 0}},
        {"rgba16", 16, 6, Bytes({0, 0, 0xFF, 0xFF, 0, 0, 0x00, 0x00, 0, 0, 0, 0, 0, 0, 0, 0}), 4, {0, 255, 0, 255}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TPngGraphic png;
        png.LoadFromFile(WriteFile(dir, QString::fromLatin1(c.name) + ".png", MakePng(2, 1, c.depth, c.type, {c.row})));
        ASSERT_EQ(png.Image->BytesPerPixel, c.bytesPerPixel);
        EXPECT_EQ(png.Image->BitDepth, 8);
        const std::uint8_t* p = png.Image->Rows()[0];
        EXPECT_EQ(p[0], c.first[0]);
        EXPECT_EQ(p[1], c.first[1]);
        EXPECT_EQ(p[2], c.first[2]);
        // With three bytes a pixel, p[3] already belongs to the second pixel.
        if (c.bytesPerPixel == 4) {
            EXPECT_EQ(p[3], c.first[3]);
        }
    }
}

TEST(PngImage, DrawsAtItsOwnSizeWhateverTheRectangle) {
    TPngGraphic png;
    png.LoadFromFile(TestDataPath(BasicRgb));  // 32 × 32
    TBitmap expected = Canvas24(40, 40, clBlack);
    png.Draw(expected.Canvas(), QRect(4, 4, 32, 32));
    // Smaller, larger and empty rectangles share the corner (4, 4), the one thing the drawing may
    // take from them.
    for (const QRect& r : {QRect(4, 4, 10, 10), QRect(4, 4, 36, 36), QRect(4, 4, 0, 0)}) {
        TBitmap target = Canvas24(40, 40, clBlack);
        png.Draw(target.Canvas(), r);
        EXPECT_EQ(target.ToQImage(), expected.ToQImage()) << r.width();
    }
    // The picture covers 4 to 35 in both directions, so (3, 3) and (36, 36) lie just outside its
    // corners and must keep the black background.
    EXPECT_EQ(PixelAt(expected, 3, 3), (Rgb{0, 0, 0}));
    EXPECT_EQ(PixelAt(expected, 36, 36), (Rgb{0, 0, 0}));
    // Partly outside the canvas: clipped, no crash.
    TBitmap small = Canvas24(8, 8);
    // Placed at (-5, 3), the 32 × 32 picture passes the left, right and bottom edges of the 8 × 8
    // canvas.
    png.Draw(small.Canvas(), QRect(-5, 3, 1, 1));
}

TEST(PngImage, AssignSharesOneStore) {
    // The count spans the whole process, so the test looks at the difference and not at an
    // absolute number.
    const int before = TPngImage::Instances();
    {
        // Held by pointer so that the first owner can be destroyed while b still uses the store.
        auto a = std::make_unique<TPngGraphic>();
        a->LoadFromFile(TestDataPath(BasicRgb));
        TPngGraphic b;
        b.Assign(*a);
        EXPECT_EQ(a->Image.get(), b.Image.get());
        EXPECT_EQ(b.Image->RefCount(), 2);
        EXPECT_EQ(TPngImage::Instances(), before + 1);
        a.reset();
        EXPECT_EQ(b.Image->RefCount(), 1);
        EXPECT_EQ(b.Width(), 32);
        EXPECT_NE(b.Image->Pixels(), nullptr);

        // Clones share too, and an empty source empties.
        auto clone = b.Clone();
        EXPECT_EQ(b.Image->RefCount(), 2);
        TPngGraphic empty;
        EXPECT_TRUE(empty.Empty());
        // Emptying b gives up its own reference alone; the clone keeps the store alive and must
        // still show a picture.
        b.Assign(empty);
        EXPECT_TRUE(b.Empty());
        EXPECT_EQ(b.Width(), 0);
        EXPECT_FALSE(clone->Empty());

        TBitmap other;
        EXPECT_THROW(b.Assign(other), EConvertError);
    }
    // Leaving the block has destroyed every owner, so a higher count here means a leaked
    // reference.
    EXPECT_EQ(TPngImage::Instances(), before);
}

TEST(PngImage, LoadingASharedStoreChangesEverySharer) {
    TPngGraphic a, b;
    a.LoadFromFile(TestDataPath(BasicRgb));
    // The stores must be joined before the second load. Loading fills the existing store instead
    // of fetching a new one, which is why a shows the file that b read.
    b.Assign(a);
    b.LoadFromFile(TestDataPath(QStringLiteral("png/pngsuite/basn0g01.png")));
    EXPECT_EQ(a.Image.get(), b.Image.get());
    EXPECT_EQ(a.Image->Rows()[0][0], 255);  // first pixel of the 1-bit picture is white
}

TEST(PngImage, RefusedOperationsNameThemselves) {
    TPngGraphic png;
    // The buffer is never opened: the stream calls are refused for what they are, not for the
    // state of the stream.
    QBuffer buffer;
    EXPECT_EQ(ExceptionText([&] { png.SetWidth(5); }), "Cannot set width on a TPngGraphic");
    EXPECT_EQ(ExceptionText([&] { png.SetHeight(5); }), "Cannot set height on a TPngGraphic");
    EXPECT_EQ(ExceptionText([&] { png.LoadFromStream(buffer); }), "Cannot load a TPngGraphic from a Stream");
    EXPECT_EQ(ExceptionText([&] { png.SaveToStream(buffer); }), "Cannot save a TPngGraphic to a Stream");
    EXPECT_EQ(ExceptionText([&] { png.LoadFromClipboardFormat(); }), "Cannot load a TPngGraphic from the Clipboard");
    EXPECT_EQ(ExceptionText([&] { png.SaveToClipboardFormat(); }), "Cannot save a TPngGraphic to the Clipboard");
    EXPECT_TRUE(png.Transparent);
}

TEST(PngImage, OpeningAndReadingErrors) {
    QTemporaryDir dir;
    const QString missing = dir.filePath(QStringLiteral("fehlt.png"));
    TPngGraphic png;
    EXPECT_EQ(ExceptionText([&] { png.LoadFromFile(missing); }), "Error Opening File " + missing + "!");
    // A folder exists but cannot be read as a file, and has to give the same message as a missing
    // one.
    EXPECT_EQ(ExceptionText([&] { png.LoadFromFile(dir.path()); }), "Error Opening File " + dir.path() + "!");
    EXPECT_TRUE(png.Empty());  // a failed first load leaves the picture empty

    QFile good(TestDataPath(BasicRgb));
    ASSERT_TRUE(good.open(QIODevice::ReadOnly));
    const QByteArray data = good.readAll();
    // "header only" stops after the 8-byte signature and the 25-byte IHDR chunk. "zero width"
    // carries a correct checksum, so the size itself must be rejected.
    const std::vector<std::pair<const char*, QByteArray>> damaged = {
        {"empty", QByteArray()},
        {"not a png", QByteArray("GIF89a, not a picture at all")},
        {"truncated", data.left(data.size() / 2)},
        {"header only", data.left(33)},
        {"zero width", QByteArray("\x89PNG\r\n\x1a\n", 8) + Ihdr(0, 5, 8, 2) + Chunk("IEND", {})},
        {"bad crc",
         [&] {
             QByteArray d = data;
             // Offset 29 is the first checksum byte of IHDR: 8 for the signature, 4 for the
             // length, 4 for the type and 13 for the body.
             d[29] = char(d[29] ^ 0x40);
             return d;
         }()},
    };
    // A good picture goes in first, since the loop is also about what a failed load leaves behind.
    png.LoadFromFile(TestDataPath(BasicRgb));
    const QImage before = [&] {
        TBitmap t = Canvas24(32, 32);
        png.Draw(t.Canvas(), QRect(0, 0, 32, 32));
        return t.ToQImage();
    }();
    for (const auto& [name, bytes] : damaged) {
        SCOPED_TRACE(name);
        const QString path = WriteFile(dir, QString::fromLatin1(name) + ".png", bytes);
        EXPECT_EQ(ExceptionText([&] { png.LoadFromFile(path); }), "Error Reading File!");
        // The old picture stays whole.
        ASSERT_EQ(png.Width(), 32);
        // The width alone would not reveal overwritten pixels, for example from a file that breaks
        // off halfway, so the whole picture is drawn again and compared.
        TBitmap t = Canvas24(32, 32);
        png.Draw(t.Canvas(), QRect(0, 0, 32, 32));
        EXPECT_EQ(t.ToQImage(), before);
    }
}

// A header that asks for more than the memory cap is refused as lack of
// memory before any pixel buffer is allocated.
TEST(PngImage, HugePictureIsRefusedBeforeAllocating) {
    QTemporaryDir dir;
    // Taken from the exception class itself, so the test follows its wording.
    const QString lackOfMemory = EOutOfMemory().Message();
    struct Case {
        std::uint32_t w, h;
        QString message;
    };
    // At four bytes a pixel, 60000 × 60000 asks for 14.4 thousand million bytes, more than 32 bits
    // can count. The 70000 × 1 picture needs 280000 bytes, which the cap allows, but its data
    // chunk unpacks to just 16.
    const Case cases[] = {{60000, 60000, lackOfMemory},
                          {1000000, 1000000, lackOfMemory},
                          {70000, 1, QStringLiteral("Error Reading File!")}};  // fits, but the data is missing
    for (const Case& c : cases) {
        QByteArray file("\x89PNG\r\n\x1a\n", 8);
        file += Ihdr(c.w, c.h, 8, 6) + Chunk("IDAT", StoredZlib(QByteArray(16, '\0'))) + Chunk("IEND", {});
        const QString path = WriteFile(dir, QStringLiteral("huge.png"), file);
        TPngGraphic png;
        EXPECT_EQ(ExceptionText([&] { png.LoadFromFile(path); }), c.message) << c.w;
        EXPECT_TRUE(png.Empty());
    }
    TPngGraphic png;
    {
        // The inner block ends the guard's life, so the load after it runs under the default cap
        // again and shows that the same object works after a refusal.
        const CapGuard cap(1000);  // 32 × 32 × 3 bytes exceed it
        EXPECT_EQ(ExceptionText([&] { png.LoadFromFile(TestDataPath(BasicRgb)); }), lackOfMemory);
    }
    png.LoadFromFile(TestDataPath(BasicRgb));
    EXPECT_EQ(png.Width(), 32);
}

TEST(PngImage, WriterRoundTrip) {
    QTemporaryDir dir;
    for (const QString& name :
         {BasicRgb, BasicRgba, QStringLiteral("png/pngsuite/basn3p02.png"),
          QStringLiteral("png/pngsuite/ftbbn0g04.png"), QStringLiteral("png/pngsuite/basn6a16.png"),
          QStringLiteral("png/pngsuite/interlaced/ibasn0g04.png")}) {
        SCOPED_TRACE(name.toStdString());
        TPngGraphic source;
        source.LoadFromFile(TestDataPath(name));
        // The name is the same in each round, so from the second one on the writer also has to
        // replace an existing file.
        const QString out = dir.filePath(QStringLiteral("out.png"));
        source.SaveToFile(out);

        TPngGraphic back;
        back.LoadFromFile(out);
        ASSERT_EQ(back.Width(), source.Width());
        ASSERT_EQ(back.Height(), source.Height());
        EXPECT_EQ(back.Image->BytesPerPixel, source.Image->BytesPerPixel);
        EXPECT_EQ(back.Image->ColorType, source.Image->ColorType);
        // Compares the stores as one block, for a 32 × 32 RGB picture 3072 bytes.
        const auto size = std::size_t(source.Width() * source.Height() * source.Image->BytesPerPixel);
        EXPECT_EQ(std::memcmp(back.Image->Pixels(), source.Image->Pixels(), size), 0);

        // Other readers see the file alike: alpha is written the right way round.
        const QImage qt = QImage(out).convertToFormat(QImage::Format_ARGB32);
        // Pixel (1, 1) is the second of its row and so starts at offset bpp. With four bytes a
        // pixel its alpha is at 4 + 3 = 7, and is inverted again for comparison with Qt.
        const std::uint8_t* p = source.Image->Rows()[1];
        const int bpp = source.Image->BytesPerPixel;
        const QRgb q = qt.pixel(1, 1);
        EXPECT_EQ(qRed(q), p[bpp]);
        EXPECT_EQ(qGreen(q), p[bpp + 1]);
        EXPECT_EQ(qBlue(q), p[bpp + 2]);
        EXPECT_EQ(qAlpha(q), bpp == 4 ? 255 - p[7] : 255);
    }
}

TEST(PngImage, WriterFailuresKeepTheOldFile) {
    QTemporaryDir dir;
    TPngGraphic png;
    png.LoadFromFile(TestDataPath(BasicRgb));
    const QString noFolder = dir.filePath(QStringLiteral("fehlt/x.png"));
    EXPECT_EQ(ExceptionText([&] { png.SaveToFile(noFolder); }), "Error Opening File " + noFolder + "!");

    const QString target = WriteFile(dir, QStringLiteral("alt.png"), QByteArray("old"));
    // The switch is global. The check in between is an EXPECT, which goes on after a mismatch, so
    // the reset below is reached and later saves are not affected.
    AtomicFile::SetRenameFailureForTesting(true);
    EXPECT_EQ(ExceptionText([&] { png.SaveToFile(target); }), "Error Writing File!");
    AtomicFile::SetRenameFailureForTesting(false);
    QFile f(target);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("old"));
    // The exact listing also shows that no temporary file is left beside the old one.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("alt.png")});

    // A store without pixels writes nothing, not a broken file.
    const TPngImageRef empty = TPngImage::Create();
    const QString none = dir.filePath(QStringLiteral("leer.png"));
    EXPECT_EQ(ExceptionText([&] { empty->SaveToFile(none); }), "Error Writing File!");
    EXPECT_FALSE(QFile::exists(none));

    // An empty picture saves nothing at all.
    TPngGraphic nothing;
    // The picture object returns silently here, whereas the bare store above raises an error for
    // the same lack of pixels.
    nothing.SaveToFile(none);
    EXPECT_FALSE(QFile::exists(none));
}

TEST(PngImage, RegisteredForPngFiles) {
    // Registration has to come first: FindFormat and the load through TPicture both depend on the
    // list it fills.
    RegisterPngGraphic();
    const auto* format = TPicture::FindFormat(QStringLiteral("png"));
    ASSERT_NE(format, nullptr);
    EXPECT_EQ(format->Description, "Portable Network Graphics");
    EXPECT_EQ(format->ClassName, "TPngGraphic");
    TPicture picture;
    // TPicture is given nothing but the file and must arrive at the registered class by itself.
    picture.LoadFromFile(TestDataPath(BasicRgba));
    ASSERT_NE(picture.Graphic(), nullptr);
    EXPECT_STREQ(picture.Graphic()->ClassName(), "TPngGraphic");
    EXPECT_EQ(picture.Width(), 32);
}
