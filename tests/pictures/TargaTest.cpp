/*
 * Tests reading and writing of TGA pictures, first with LoadTGA and SaveTGA, then through the
 * TTGAImage graphic. The reader tests put a file together in memory, save it to a temporary
 * directory, load it and compare raw scan line bytes, so row order and channel order both show.
 * The writer tests check saved bytes by position, then load the file again. Colours that go
 * through the palette table keep six bits a channel, which is why many expected values are
 * multiples of four.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QTemporaryDir>

#include <vector>

#include "TestSupport.h"
#include "pictures/ImageFileToolkit.h"
#include "pictures/TGAImage.h"
#include "pictures/Targa.h"
#include "platform/graphics/Graphics.h"
#include "platform/system/Exceptions.h"

namespace {

// A TGA file put together byte by byte.
struct TgaFile {
    // The defaults describe a 1 × 1 uncompressed 24-bit picture stored bottom row first, so a test
    // sets just the fields it is about. Nothing ties Pixels or Map to the sizes in the header, and
    // the tests with short data rely on that.
    std::uint8_t MapType = 0;
    std::uint8_t Type = 2;
    std::uint16_t MapStart = 0;
    std::uint16_t MapLength = 0;
    std::uint8_t MapDepth = 0;
    std::uint16_t Width = 1;
    std::uint16_t Height = 1;
    std::uint8_t Depth = 24;
    std::uint8_t Descriptor = 0;
    QByteArray Id;
    QByteArray Map;
    QByteArray Pixels;

    // Joins header, ID, colour map and pixels in file order. The header starts as 18 zero bytes,
    // so the picture origin in bytes 8 to 11 stays zero.
    QByteArray Bytes() const {
        QByteArray h(18, '\0');
        // TGA stores 16-bit numbers low byte first: 21846 (0x5556) becomes 0x56, 0x55.
        auto put16 = [&](int at, std::uint16_t v) {
            h[at] = char(v & 0xFF);
            h[at + 1] = char(v >> 8);
        };
        h[0] = char(Id.size());
        h[1] = char(MapType);
        h[2] = char(Type);
        put16(3, MapStart);
        put16(5, MapLength);
        h[7] = char(MapDepth);
        put16(12, Width);
        put16(14, Height);
        h[16] = char(Depth);
        h[17] = char(Descriptor);
        return h + Id + Map + Pixels;
    }
    // WriteOnly empties an existing file, so a test can save under one name repeatedly. The file
    // is closed when f goes out of scope, before the caller loads it.
    QString Save(const QTemporaryDir& dir, const QString& name = QStringLiteral("t.tga")) const {
        const QString path = dir.filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(Bytes());
        return path;
    }
};

// The length is in bytes, not pixels: 6 for two 24-bit pixels, 2 for ten 1-bit ones. As ints the
// values are printed as numbers when a comparison fails.
std::vector<int> Row(const TBitmap& bmp, int y, int bytes) {
    const std::uint8_t* s = bmp.ScanLine(y);
    return std::vector<int>(s, s + bytes);
}

// Uses EXPECT_TRUE because the ASSERT macros need a function that returns void. After a failed
// load the test goes on with whatever LoadTGA left in the bitmap.
TBitmap Loaded(const QString& path) {
    TBitmap bmp;
    EXPECT_TRUE(LoadTGA(path, bmp));
    return bmp;
}

}  // namespace

TEST(TGAReader, RowOrderAndMirroring) {
    QTemporaryDir dir;
    TgaFile tga;
    tga.Width = 2;
    tga.Height = 2;
    tga.Pixels = ByteList({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12});
    TBitmap bmp = Loaded(tga.Save(dir));
    EXPECT_EQ(bmp.PixelFormat(), pf24bit);
    EXPECT_EQ(Row(bmp, 1, 6), (std::vector<int>{1, 2, 3, 4, 5, 6}));  // first row is the bottom one
    EXPECT_EQ(Row(bmp, 0, 6), (std::vector<int>{7, 8, 9, 10, 11, 12}));
    // Bit 5 of the descriptor puts the first stored row at the top.
    tga.Descriptor = 0x20;
    bmp = Loaded(tga.Save(dir));
    EXPECT_EQ(Row(bmp, 0, 6), (std::vector<int>{1, 2, 3, 4, 5, 6}));
    tga.Descriptor = 0x30;  // and right to left
    // Mirroring moves whole pixels; the three bytes inside each one keep their order.
    bmp = Loaded(tga.Save(dir));
    EXPECT_EQ(Row(bmp, 0, 6), (std::vector<int>{4, 5, 6, 1, 2, 3}));

    TgaFile grey;
    grey.Type = 3;
    grey.Depth = 8;
    grey.Width = 3;
    grey.Descriptor = 0x10;
    grey.Pixels = ByteList({10, 20, 30});
    bmp = Loaded(grey.Save(dir));
    EXPECT_EQ(Row(bmp, 0, 3), (std::vector<int>{30, 20, 10}));

    TgaFile mono;
    mono.Type = 3;
    mono.Depth = 1;
    mono.Width = 10;
    mono.Pixels = ByteList({0xA5, 0x40});
    bmp = Loaded(mono.Save(dir));
    EXPECT_EQ(bmp.PixelFormat(), pf1bit);
    EXPECT_EQ(bmp.Palette(), (QList<QRgb>{qRgb(0, 0, 0), qRgb(255, 255, 255)}));
    EXPECT_EQ(Row(bmp, 0, 2), (std::vector<int>{0xA5, 0x40}));
    mono.Descriptor = 0x10;  // 1010 0101 01 reversed: 1010 1001 01
    bmp = Loaded(mono.Save(dir));
    // The ten pixels of the row are mirrored, not the sixteen stored bits; those would give 0x02,
    // 0xA5.
    EXPECT_EQ(Row(bmp, 0, 2), (std::vector<int>{0xA9, 0x40}));
}

TEST(TGAReader, GreyPicturesRawAndRunLength) {
    QTemporaryDir dir;
    TgaFile raw;
    raw.Type = 3;
    raw.Depth = 8;
    raw.Width = 4;
    raw.Pixels = ByteList({7, 7, 7, 200});
    const TBitmap a = Loaded(raw.Save(dir, "raw.tga"));
    EXPECT_EQ(a.PixelFormat(), pf8bit);
    ASSERT_EQ(a.Palette().size(), 256);
    // Grey v becomes v * 63 / 255 in six bits, then is multiplied by four: 128 gives 31 and so
    // 124, 255 gives 63 and so 252.
    EXPECT_EQ(a.Palette()[128], qRgb(124, 124, 124));  // the grey ramp
    EXPECT_EQ(a.Palette()[255], qRgb(252, 252, 252));
    TgaFile rle = raw;
    rle.Type = 11;
    // Bit 7 of a packet's first byte marks a run, and the low seven bits hold the count less one:
    // 0x82 repeats 7 three times, 0x00 announces one raw pixel.
    rle.Pixels = ByteList({0x82, 7, 0x00, 200});
    const TBitmap b = Loaded(rle.Save(dir, "rle.tga"));
    EXPECT_EQ(Row(b, 0, 4), Row(a, 0, 4));
    EXPECT_EQ(b.Palette(), a.Palette());

    // 16-bit grey is grey and alpha, not 5-5-5 colour.
    TgaFile la = raw;
    la.Depth = 16;
    la.Width = 2;
    // Each pixel is a grey byte followed by an alpha byte that leaves no trace in the result. Read
    // as 5-5-5, the first pixel, 0x0080, would be a green of 32 instead of grey 124.
    la.Pixels = ByteList({128, 0x00, 255, 0x7F});
    const TBitmap c = Loaded(la.Save(dir, "la.tga"));
    EXPECT_EQ(c.PixelFormat(), pf24bit);
    EXPECT_EQ(Row(c, 0, 6), (std::vector<int>{124, 124, 124, 252, 252, 252}));
}

TEST(TGAReader, ColourMaps) {
    QTemporaryDir dir;
    TgaFile tga;
    tga.MapType = 1;
    tga.Type = 1;
    tga.Depth = 8;
    tga.Width = 2;
    // The map covers indexes 10 to 14. Pixel 12 lies inside it; pixel 3 lies outside, yet its
    // index must be kept.
    tga.MapStart = 10;
    tga.MapLength = 5;
    tga.MapDepth = 24;
    for (int i = 0; i < 5; ++i) tga.Map += ByteList({i * 40, 100, 255});  // blue, green, red
    tga.Pixels = ByteList({12, 3});
    TBitmap bmp = Loaded(tga.Save(dir));
    // LoadTGA leaves the colours of its file in the toolkit's table, so the table has to be read
    // before another load changes it.
    const TPaletteTable& table = TGAToolkit().PaletteTable;
    for (std::size_t i = 0; i < table.size(); ++i) {
        if (i < 10 || i > 14) {
            ASSERT_EQ(table[i], (TPaletteEntry{0, 0, 0})) << i;
        }
    }
    // The third map entry holds blue 80, green 100 and red 255. The table lists red first, in six
    // bits: 255 / 4 = 63, 100 / 4 = 25, 80 / 4 = 20. The palette has these times four.
    EXPECT_EQ(table[12], (TPaletteEntry{63, 25, 20}));
    EXPECT_EQ(bmp.Palette()[12], qRgb(252, 100, 80));
    EXPECT_EQ(Row(bmp, 0, 2), (std::vector<int>{12, 3}));

    // 16 bits: red in bits 10 to 14.
    tga.MapDepth = 16;
    tga.MapStart = 0;
    tga.MapLength = 1;
    // The bytes make 0x7C00, a red of 31. It is doubled to 62 for the six-bit table, and 62 * 4 =
    // 248.
    tga.Map = ByteList({0x00, 0x7C});
    bmp = Loaded(tga.Save(dir));
    EXPECT_EQ(TGAToolkit().PaletteTable[0], (TPaletteEntry{62, 0, 0}));
    EXPECT_EQ(bmp.Palette()[0], qRgb(248, 0, 0));

    // 15 and 32 bits are read, other entry sizes skipped by their size;
    // entries past index 255 are read over. The pixels always follow.
    struct Case {
        int depth, start, length;
        QByteArray entry;
        QRgb colour0;  // palette entry of the pixel's index
    };
    // The 8-bit entries leave index 0 black. The last map names indexes 250 to 259; 256 to 259
    // have no place in the table but still take twelve bytes of the file.
    const Case cases[] = {
        {15, 0, 2, ByteList({0x1F, 0x00}), qRgb(0, 0, 248)},
        {32, 0, 2, ByteList({0, 0, 200, 0x80}), qRgb(200, 0, 0)},
        {8, 0, 2, ByteList({0x55}), qRgb(0, 0, 0)},
        {24, 250, 10, ByteList({0, 0, 64}), qRgb(64, 0, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.depth);
        tga.MapDepth = std::uint8_t(c.depth);
        tga.MapStart = std::uint16_t(c.start);
        tga.MapLength = std::uint16_t(c.length);
        tga.Map = c.entry.repeated(c.length);
        // The indexes show that the map was consumed to its last byte: with one 8-bit entry left
        // over, the first pixel would read as 0x55 instead of 1.
        tga.Pixels = ByteList({c.start + 1, c.start});
        bmp = Loaded(tga.Save(dir));
        EXPECT_EQ(Row(bmp, 0, 2), (std::vector<int>{(c.start + 1) & 0xFF, c.start & 0xFF}));
        EXPECT_EQ(bmp.Palette()[c.start & 0xFF], c.colour0);
    }
}

TEST(TGAReader, PixelDepthsAndPackets) {
    QTemporaryDir dir;
    TgaFile tga;
    tga.Depth = 16;
    tga.Width = 2;
    // The pixels are 0x7FFF and 0x801F. Five-bit channels are multiplied by eight, so 31 gives
    // 248.
    tga.Pixels = ByteList({0xFF, 0x7F, 0x1F, 0x80});  // bit 15 ignored
    TBitmap bmp = Loaded(tga.Save(dir));
    EXPECT_EQ(Row(bmp, 0, 6), (std::vector<int>{248, 248, 248, 248, 0, 0}));

    // 32 bits: the fourth byte is read and dropped.
    tga.Depth = 32;
    tga.Height = 2;
    // This stays set for the blocks that follow, so their rows run top down too.
    tga.Descriptor = 0x20;
    tga.Pixels = ByteList({1, 2, 3, 99, 4, 5, 6, 99, 7, 8, 9, 99, 10, 11, 12, 99});
    bmp = Loaded(tga.Save(dir));
    EXPECT_EQ(Row(bmp, 1, 6), (std::vector<int>{7, 8, 9, 10, 11, 12}));

    // A run packet 0x83 fills four pixels; a raw packet follows.
    tga.Type = 10;
    tga.Depth = 24;
    tga.Width = 5;
    tga.Height = 1;
    tga.Pixels = ByteList({0x83, 1, 2, 3, 0x00, 4, 5, 6});
    bmp = Loaded(tga.Save(dir));
    EXPECT_EQ(Row(bmp, 0, 15), (std::vector<int>{1, 2, 3, 1, 2, 3, 1, 2, 3, 1, 2, 3, 4, 5, 6}));

    // Packets that cross the end of a row continue in the next row.
    tga.Width = 3;
    tga.Height = 3;
    // The run of five fills row 0 and two pixels of row 1. The raw packet of four supplies the
    // last pixel of row 1 and the whole of row 2.
    tga.Pixels = ByteList({0x84, 1, 1, 1, 0x03, 2, 2, 2, 3, 3, 3, 4, 4, 4, 5, 5, 5});
    bmp = Loaded(tga.Save(dir));
    EXPECT_EQ(Row(bmp, 0, 9), (std::vector<int>{1, 1, 1, 1, 1, 1, 1, 1, 1}));
    EXPECT_EQ(Row(bmp, 1, 9), (std::vector<int>{1, 1, 1, 1, 1, 1, 2, 2, 2}));
    EXPECT_EQ(Row(bmp, 2, 9), (std::vector<int>{3, 3, 3, 4, 4, 4, 5, 5, 5}));

    // 1-bit packets count bytes.
    TgaFile mono;
    mono.Type = 11;
    mono.Depth = 1;
    mono.Width = 16;
    mono.Height = 2;
    // A row of sixteen pixels takes two bytes, so the run of three bytes ends in the middle of the
    // second stored row. With descriptor 0 the first stored row is row 1.
    mono.Pixels = ByteList({0x82, 0xF0, 0x00, 0x0F});
    bmp = Loaded(mono.Save(dir));
    EXPECT_EQ(Row(bmp, 1, 2), (std::vector<int>{0xF0, 0xF0}));
    EXPECT_EQ(Row(bmp, 0, 2), (std::vector<int>{0xF0, 0x0F}));
}

TEST(TGAReader, RowsPastTheEndOfTheFileAreZeros) {
    QTemporaryDir dir;
    TgaFile tga;
    tga.Type = 9;
    tga.Depth = 8;
    tga.MapType = 1;
    tga.MapLength = 2;
    tga.MapDepth = 24;
    tga.Map = ByteList({0, 0, 255, 255, 0, 0});
    tga.Width = 4;
    // Above 32767, so the height has to be read as unsigned.
    tga.Height = 40000;
    tga.Descriptor = 0x20;
    // 0x85 stands for six pixels: four fill row 0 and two start row 1. The remaining pixels get
    // index 0, which this map makes red, not black, and the load still succeeds.
    tga.Pixels = ByteList({0x85, 1});  // a run into the second row, then the end
    const TBitmap bmp = Loaded(tga.Save(dir));
    EXPECT_EQ(Row(bmp, 0, 4), (std::vector<int>{1, 1, 1, 1}));
    EXPECT_EQ(Row(bmp, 1, 4), (std::vector<int>{1, 1, 0, 0}));
    EXPECT_EQ(Row(bmp, 39999, 4), (std::vector<int>{0, 0, 0, 0}));
}

TEST(TGAReader, SampleFileWithPacketsAcrossRows) {
    // A grey 2 × 2 picture whose packets run over the row ends, and the same
    // idea in a colour-mapped file cut off early, which reads as zeros.
    const TBitmap cross = Loaded(TestDataPath("tga/cross_scan_line.tga"));
    EXPECT_EQ(cross.Width(), 2);
    EXPECT_EQ(cross.Height(), 2);
    EXPECT_EQ(Row(cross, 1, 2), (std::vector<int>{0, 255}));  // one raw packet of three
    EXPECT_EQ(Row(cross, 0, 2), (std::vector<int>{255, 0}));
    TTGAImage cut;
    ASSERT_NO_THROW(cut.LoadFromFile(TestDataPath("tga/cross_scan_line_truncated.tga")));
    EXPECT_EQ(cut.Width(), 64);
    EXPECT_EQ(cut.ScanLine(0)[63], 0);
}

TEST(TGAReader, RefusedAndEmptyFiles) {
    QTemporaryDir dir;
    TgaFile tga;
    tga.Width = 3;
    tga.Height = 2;
    tga.Pixels = QByteArray(18, '\x11');
    struct Case {
        int type, depth, width;
    };
    // The first three cases are refused for their image type, the next two for their pixel depth.
    // In the last, a row takes 21846 * 3 = 65538 bytes, more than the 65535 a 16-bit size can
    // hold.
    for (const Case& c :
         {Case{0, 24, 3}, Case{4, 24, 3}, Case{32, 24, 3}, Case{2, 2, 3}, Case{2, 15, 3}, Case{2, 24, 21846}}) {
        SCOPED_TRACE(c.type * 1000 + c.depth);
        TgaFile bad = tga;
        bad.Type = std::uint8_t(c.type);
        bad.Depth = std::uint8_t(c.depth);
        bad.Width = std::uint16_t(c.width);
        TBitmap bmp;
        // Starting at 5 × 5 makes the 1 × 1 found afterwards a proof that LoadTGA reset the
        // bitmap.
        bmp.SetSize(5, 5);
        EXPECT_FALSE(LoadTGA(bad.Save(dir), bmp));
        EXPECT_EQ(bmp.Width(), 1);
        EXPECT_EQ(bmp.Height(), 1);
        TTGAImage image;
        // LoadTGA reports a bad file by returning false, LoadFromFile by throwing. An exception of
        // an unrelated type gets past the catch and fails the test as well.
        try {
            image.LoadFromFile(bad.Save(dir));
            ADD_FAILURE() << "loaded";
        } catch (const EInvalidGraphic& e) {
            EXPECT_TRUE(e.Message().contains(QStringLiteral("kein gültiges TGA-Bild"))) << e.what();
        }
    }
    TgaFile wide = tga;  // the widest row that fits 16-bit sizes
    // 21845 * 3 is exactly 65535. The 18 pixel bytes cover six pixels, and the short data does not
    // make the load fail.
    wide.Width = 21845;
    wide.Height = 1;
    EXPECT_EQ(Loaded(wide.Save(dir)).Width(), 21845);

    // 4 bits: sized, not decoded.
    TgaFile four = tga;
    // Unlike the refused headers above, this one gives the bitmap its size before LoadTGA returns
    // false, so a size alone does not prove that pixels were read.
    four.Type = 3;
    four.Depth = 4;
    TBitmap bmp;
    EXPECT_FALSE(LoadTGA(four.Save(dir), bmp));
    EXPECT_EQ(bmp.Width(), 3);
    EXPECT_EQ(bmp.Height(), 2);
    TTGAImage image;
    EXPECT_THROW(image.LoadFromFile(four.Save(dir)), EInvalidGraphic);

    TgaFile empty = tga;
    empty.Height = 0;
    EXPECT_FALSE(LoadTGA(empty.Save(dir), bmp));
    EXPECT_THROW(image.LoadFromFile(empty.Save(dir)), EInvalidGraphic);
    // A missing file raises a file error, so a caller can tell it from a bad picture.
    EXPECT_THROW(image.LoadFromFile(dir.filePath("missing.tga")), EInOutError);
}

// Every sample GIMP wrote, against the PNG of the same picture, with the
// precision the palette table leaves.
TEST(TGAFiles, SamplesMatchTheirPngs) {
    const QDir folder(TestDataPath("tga"));
    // Takes names such as 200x32_rgb_tl_raw.tga, with a two-character part ending in l, and leaves
    // out the cross_scan_line files. The first two parts name the PNG, here 200x32_rgb.png.
    const QStringList files = folder.entryList({QStringLiteral("*_?l_*.tga")}, QDir::Files);
    // Without this a wrong folder would give an empty list and the test would pass.
    ASSERT_GE(files.size(), 25);
    for (const QString& name : files) {
        SCOPED_TRACE(name.toStdString());
        const QStringList parts = name.split(QLatin1Char('_'));
        const QString mode = parts[1];
        const QImage png = QImage(folder.filePath(parts[0] + QLatin1Char('_') + mode + QStringLiteral(".png")))
                               .convertToFormat(QImage::Format_ARGB32);
        ASSERT_FALSE(png.isNull());
        TTGAImage tga;
        ASSERT_NO_THROW(tga.LoadFromFile(folder.filePath(name)));
        ASSERT_EQ(tga.Width(), png.width());
        ASSERT_EQ(tga.Height(), png.height());
        const QImage got = tga.ToQImage().convertToFormat(QImage::Format_RGB32);
        int mismatches = 0;
        for (int y = 0; y < png.height(); ++y)
            for (int x = 0; x < png.width(); ++x) {
                const QRgb p = png.pixel(x, y);
                QRgb want = qRgb(qRed(p), qGreen(p), qBlue(p));
                if (mode == QLatin1String("l") || mode == QLatin1String("la")) {
                    // Grey and palette modes round differently. Grey 200 gives 200 * 63 / 255 = 49
                    // and so 196, while a palette channel of 200 just loses its two low bits and
                    // stays 200. The other modes must match exactly.
                    const int v = qRed(p) * 63 / 255 * 4;
                    want = qRgb(v, v, v);
                } else if (mode == QLatin1String("p")) {
                    want = qRgb(qRed(p) >> 2 << 2, qGreen(p) >> 2 << 2, qBlue(p) >> 2 << 2);
                }
                // The counter goes up only for differing pixels. Messages stop after three, but
                // the counting goes on.
                if ((got.pixel(x, y) & 0xFFFFFF) != (want & 0xFFFFFF) && mismatches++ < 3)
                    ADD_FAILURE() << x << "," << y << std::hex << " got " << got.pixel(x, y) << " want " << want;
            }
        EXPECT_EQ(mismatches, 0);
    }
}

// ---------------------------------------------------------------- writer

TEST(TGAWriter, ColourMappedFileLayout) {
    QTemporaryDir dir;
    TBitmap bmp;
    bmp.SetPixelFormat(pf8bit);
    bmp.SetSize(5, 3);
    const QString path = dir.filePath("m1.tga");
    SaveTGA(path, bmp, tgaColorMapped);
    const QByteArray data = ReadFileBytes(path);
    // Header, ID, 256 map entries of three bytes, and three rows of five bytes without padding.
    ASSERT_EQ(data.size(), 18 + 46 + 768 + 5 * 3);
    EXPECT_EQ(data.left(18), ByteList({46, 1, 1, 0, 0, 0, 1, 24, 0, 0, 0, 0, 5, 0, 3, 0, 8, 0x20}));
    const QByteArray id = data.mid(18, 46);
    EXPECT_EQ(id.at(45), char(0x1A));
    EXPECT_TRUE(id.contains("Lumivex"));
    for (char c : id.left(45)) EXPECT_TRUE(c >= 0x20 && c < 0x7F);
    // Entry 200 is 200 / 4 = 50 in six bits and is written as 50 * 255 / 63 = 202. This scaling
    // turns the top value 63 into a full 255.
    EXPECT_EQ(data.mid(18 + 46 + 3 * 200, 3), ByteList({202, 202, 202}));  // grey ramp through 6 bits

    TBitmap rgb;
    rgb.SetPixelFormat(pf24bit);
    rgb.SetSize(2, 1);
    SaveTGA(path, rgb, tgaTrueColor);
    const QByteArray data2 = ReadFileBytes(path);
    // True colour: no image ID, but a TGA 2.0 extension area and footer, so
    // that readers insisting on 2.0 take the file.
    ASSERT_EQ(data2.size(), 18 + 6 + 495 + 26);
    EXPECT_EQ(data2.left(18), ByteList({0, 0, 2, 0, 0, 0, 0, 24, 0, 0, 0, 0, 2, 0, 1, 0, 24, 0x20}));
    const QByteArray extension = data2.mid(24, 495);
    EXPECT_EQ(extension.left(2), ByteList({0xEF, 0x01}));
    // The same text as the ID of the colour-mapped file, closed by a zero byte instead of 0x1A.
    EXPECT_EQ(extension.mid(43, 46), id.left(45) + '\0');
    EXPECT_EQ(extension.mid(426, 8), QByteArray("Lumivex\0", 8));
    // The footer opens with the position of the extension area, 18 + 6 = 24. The explicit length
    // of 18 keeps the closing zero byte, which a plain C string would lose.
    EXPECT_EQ(data2.right(26), ByteList({24, 0, 0, 0, 0, 0, 0, 0}) + QByteArray("TRUEVISION-XFILE.\0", 18));
}

TEST(TGAWriter, RoundTripsThroughOurReaderAndQt) {
    QTemporaryDir dir;
    const int width = 29, height = 7;
    QList<QRgb> palette;
    // The channels are multiples of four because six bits hold no more. A 200 then survives the
    // trip: 50 in six bits, 202 in the file, 202 / 4 = 50 on reading, and 200 in the palette.
    for (int i = 0; i < 256; ++i) palette << qRgb((i * 8) & 0xFC, (i * 3) & 0xFC, (255 - i) & 0xFC);
    TBitmap mapped;
    mapped.SetPixelFormat(pf8bit);
    mapped.SetPalette(palette);
    mapped.SetSize(width, height);
    TBitmap rgb;
    rgb.SetPixelFormat(pf24bit);
    rgb.SetSize(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            mapped.ScanLine(y)[x] = std::uint8_t(x * 9 + y * 31);
            // The k * 80 sets the three channels of a pixel apart, so exchanged channels would
            // show.
            for (int k = 0; k < 3; ++k) rgb.ScanLine(y)[3 * x + k] = std::uint8_t(x * 17 + y * 45 + k * 80);
        }

    SaveTGA(dir.filePath("m1.tga"), mapped, tgaColorMapped);
    const TBitmap back1 = Loaded(dir.filePath("m1.tga"));
    EXPECT_EQ(back1.PixelFormat(), pf8bit);
    EXPECT_EQ(back1.Palette(), palette);
    for (int y = 0; y < height; ++y) ASSERT_EQ(Row(back1, y, width), Row(mapped, y, width));

    SaveTGA(dir.filePath("m2.tga"), rgb, tgaTrueColor);
    const TBitmap back2 = Loaded(dir.filePath("m2.tga"));
    for (int y = 0; y < height; ++y) ASSERT_EQ(Row(back2, y, width * 3), Row(rgb, y, width * 3));

    // Mode 2 from an 8-bit picture expands through the palette.
    SaveTGA(dir.filePath("m2p.tga"), mapped, tgaTrueColor);
    const TBitmap back3 = Loaded(dir.filePath("m2p.tga"));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // The expansion scales colours as the written map does, so a palette value of 200
            // arrives as 202. Pixels that were 24-bit from the start come back unchanged.
            const QRgb c = palette[mapped.ScanLine(y)[x]];
            const std::uint8_t* p = back3.ScanLine(y) + 3 * x;
            ASSERT_EQ((std::vector<int>{p[0], p[1], p[2]}),
                      (std::vector<int>{qBlue(c) / 4 * 255 / 63, qGreen(c) / 4 * 255 / 63, qRed(c) / 4 * 255 / 63}));
        }

    // Qt's TGA reader reads uncompressed true colour.
    QImageReader reader(dir.filePath("m2.tga"), "tga");
    const QImage qt = reader.read().convertToFormat(QImage::Format_RGB32);
    ASSERT_FALSE(qt.isNull()) << reader.errorString().toStdString();
    ASSERT_EQ(qt.size(), QSize(width, height));
    const QImage ours = rgb.ToQImage().convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) ASSERT_EQ(qt.pixel(x, y), ours.pixel(x, y)) << x << "," << y;
}

TEST(TGAImage, SaveToFileConvertsWhatTheWriterCannotTake) {
    QTemporaryDir dir;
    const QString path = dir.filePath("s.tga");
    for (TPixelFormat f : {pf1bit, pf4bit, pf8bit, pf15bit, pf16bit, pf24bit, pf32bit, pfCustom}) {
        SCOPED_TRACE(int(f));
        TTGAImage image;
        image.SetPixelFormat(f);
        image.SetSize(3, 2);
        image.Canvas().BrushColor = RGBColor(255, 0, 0);
        image.Canvas().FillRect(QRect(0, 0, 1, 1));
        image.SaveToFile(path);
        const QByteArray data = ReadFileBytes(path);
        // Formats of up to eight bits are saved with a colour map and one byte a pixel. The
        // others, pfCustom included, become 24-bit colour, 3 * 2 * 3 = 18 bytes.
        const bool mapped = f == pf1bit || f == pf4bit || f == pf8bit;
        EXPECT_EQ(data[2], char(mapped ? 1 : 2));
        EXPECT_EQ(data.size(), mapped ? 18 + 46 + 768 + 6 : 18 + 18 + 495 + 26);
        TTGAImage back;
        back.LoadFromFile(path);
        const QImage a = image.ToQImage().convertToFormat(QImage::Format_RGB32);
        const QImage b = back.ToQImage().convertToFormat(QImage::Format_RGB32);
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 3; ++x) {
                const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
                // White can drop from 255 to 252 in each channel on its way through six bits,
                // which adds up to the 9 allowed.
                EXPECT_LE(std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) + std::abs(qBlue(p) - qBlue(q)),
                          9)
                    << x << "," << y;
            }
    }
}

TEST(TGAImage, Registration) {
    // Comes first because the lookup by extension and the loading below depend on the registered
    // format.
    RegisterTGAImage();
    const TPicture::FileFormat* format = TPicture::FindFormat(QStringLiteral("TGA"));
    ASSERT_NE(format, nullptr);
    EXPECT_EQ(format->Description, QStringLiteral("TrueVision Targe"));
    TPicture picture;
    picture.LoadFromFile(TestDataPath("tga/200x32_rgb_tl_raw.tga"));
    EXPECT_STREQ(picture.Graphic()->ClassName(), "TTGAImage");
    TPicture copy;
    copy.Assign(picture);
    EXPECT_STREQ(copy.Graphic()->ClassName(), "TTGAImage");
    EXPECT_EQ(copy.Width(), 200);
}
