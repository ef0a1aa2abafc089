/*
 * Tests reading and writing of PCX pictures, both through LoadPCX and SavePCX and through the
 * TPCXImage class. Reader tests set the fields of a PcxFile, save it to a temporary folder and
 * load it, so each header value and run can be chosen freely; writer tests compare the saved bytes
 * or load them again. LoadPCX reports a picture it cannot decode by returning false, while
 * TPCXImage throws EInvalidGraphic for the same file. Sample files cover real and damaged
 * pictures.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cerrno>
#include <vector>

#include "TestSupport.h"
#include "pictures/ImageFileToolkit.h"
#include "pictures/PCX.h"
#include "pictures/PCXImage.h"
#include "platform/graphics/Graphics.h"
#include "platform/system/Exceptions.h"

namespace {

// A PCX file put together byte by byte.
struct PcxFile {
    std::uint8_t Manufacturer = 10;
    std::uint8_t Version = 5;
    std::uint8_t Bits = 8;
    // The corners are inclusive: the width is XMax - XMin + 1, so the defaults describe a picture
    // of 1 × 1.
    std::uint16_t XMin = 0, YMin = 0, XMax = 0, YMax = 0;
    std::uint8_t ColorMap[48] = {};
    std::uint8_t Planes = 1;
    // Counts the bytes of one plane, not of the whole line; a line takes Planes times as many.
    std::uint16_t BytesPerLine = 1;
    // Everything after the header: the run-length data and, where a test wants one, the end
    // palette.
    QByteArray Body;

    // Builds the 128-byte header with 16-bit values low byte first and appends Body. Nothing is
    // checked for consistency, which lets tests describe broken files. Header bytes not set here
    // stay zero.
    QByteArray Bytes() const {
        QByteArray h(128, '\0');
        auto put16 = [&](int at, std::uint16_t v) {
            h[at] = char(v & 0xFF);
            h[at + 1] = char(v >> 8);
        };
        h[0] = char(Manufacturer);
        h[1] = char(Version);
        h[2] = 1;
        h[3] = char(Bits);
        put16(4, XMin);
        put16(6, YMin);
        put16(8, XMax);
        put16(10, YMax);
        for (int i = 0; i < 48; ++i) h[16 + i] = char(ColorMap[i]);
        h[65] = char(Planes);
        put16(66, BytesPerLine);
        put16(68, 1);
        return h + Body;
    }
    // Overwrites a file of the same name, so a test can change a field and save again; a bitmap
    // has to be loaded before the next save.
    QString Save(const QTemporaryDir& dir, const QString& name = QStringLiteral("t.pcx")) const {
        const QString path = dir.filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(Bytes());
        return path;
    }
};

// 769-byte end palette: marker, then entry i = (i, 255 - i, i / 2) unless overridden.
QByteArray EndPalette(std::uint8_t marker = 12) {
    QByteArray p(1, char(marker));
    // Each component is later cut to 6 bits, so tests expect multiples of 4 rather than these
    // exact values.
    for (int i = 0; i < 256; ++i) p += ByteList({i, 255 - i, i / 2});
    return p;
}

// Copies raw bytes, not pixels: a 24-bit line needs three per pixel, and the caller must not ask
// for more than the line holds.
std::vector<std::uint8_t> Row(const TBitmap& bmp, int y, int bytes) {
    const std::uint8_t* s = bmp.ScanLine(y);
    return std::vector<std::uint8_t>(s, s + bytes);
}

// Forces the alpha byte to opaque so that the result can be compared with qRgb.
QRgb Pixel(const TBitmap& bmp, int x, int y) { return bmp.ToQImage().pixel(x, y) | 0xFF000000u; }

}  // namespace

TEST(PCXReader, EndPaletteIsTakenFromTheLast768Bytes) {
    QTemporaryDir dir;
    PcxFile pcx;
    pcx.XMax = 2;  // 3 × 1
    pcx.BytesPerLine = 3;
    // 1 and 2 stand for themselves. 0xC8 has both top bits set and would be taken for a count, so
    // it is stored as a run of one: 0xC1, 0xC8.
    pcx.Body = ByteList({1, 2, 0xC1, 0xC8}) + EndPalette(0x55);  // marker not 12
    TBitmap bmp;
    ASSERT_TRUE(LoadPCX(pcx.Save(dir), bmp));
    EXPECT_EQ(bmp.PixelFormat(), pf8bit);
    EXPECT_EQ(bmp.Width(), 3);
    EXPECT_EQ(Row(bmp, 0, 3), (std::vector<std::uint8_t>{1, 2, 0xC8}));
    ASSERT_EQ(bmp.Palette().size(), 256);
    EXPECT_EQ(bmp.Palette()[1], qRgb(0, 252, 0));       // (1, 254, 0) in 6 bits
    // Green 55 is cut to 55 / 4 = 13 and comes back as 13 × 4 = 52.
    EXPECT_EQ(bmp.Palette()[200], qRgb(200, 52, 100));  // (200, 55, 100)
}

TEST(PCXReader, HeaderPalettesOfVersions2And3) {
    QTemporaryDir dir;
    PcxFile pcx;
    pcx.Bits = 1;
    pcx.Planes = 4;
    pcx.XMax = 7;  // 8 × 1
    pcx.BytesPerLine = 1;
    // Pixel 0 is set in planes 0 and 2 (1 + 4 = 5), pixel 1 in plane 1 (2) and pixel 7 in plane 3
    // (8). All four bytes are below 0xC0 and so need no count.
    pcx.Body = ByteList({0x80, 0x40, 0x80, 0x01});  // one byte per plane
    pcx.Version = 2;
    pcx.ColorMap[0] = 3;
    pcx.ColorMap[1] = 1;
    pcx.ColorMap[2] = 200;
    TBitmap bmp;
    ASSERT_TRUE(LoadPCX(pcx.Save(dir), bmp));
    // The small components 3 and 1 are stretched by 21 to 63 and 21, whereas 200 is cut to 200 / 4
    // = 50. The toolkit's table keeps the palette of the last load, so it can be read here.
    EXPECT_EQ(PCXToolkit().PaletteTable[0], (TPaletteEntry{63, 21, 50}));
    EXPECT_EQ(bmp.Palette()[0], qRgb(255, 87, 203));  // table × 4 + 3

    pcx.Version = 3;  // the header palette gives way to the EGA colours
    ASSERT_TRUE(LoadPCX(pcx.Save(dir), bmp));
    EXPECT_EQ(bmp.PixelFormat(), pf8bit);
    ASSERT_EQ(bmp.Palette().size(), 17);
    EXPECT_EQ(bmp.Palette()[1], qRgb(3, 3, 131));
    EXPECT_EQ(bmp.Palette()[15], qRgb(255, 255, 255));
    // Each pixel's byte holds its bit of plane q in bit q.
    EXPECT_EQ(Row(bmp, 0, 8), (std::vector<std::uint8_t>{5, 2, 0, 0, 0, 0, 0, 8}));
}

TEST(PCXReader, RunsOfCountZeroAndRunsPastTheLineEnd) {
    QTemporaryDir dir;
    PcxFile pcx;
    pcx.XMax = 3;  // 4 × 3
    pcx.YMax = 2;
    pcx.BytesPerLine = 4;
    // Line 0: an empty run, then a run of 6 whose last two bytes are dropped.
    // Line 1: literals. Line 2: a run of 63 into a 4-byte line.
    pcx.Body = ByteList({0xC0, 0x77, 0xC6, 5, 1, 2, 3, 4, 0xFF, 9}) + EndPalette();
    TBitmap bmp;
    ASSERT_TRUE(LoadPCX(pcx.Save(dir), bmp));
    EXPECT_EQ(Row(bmp, 0, 4), (std::vector<std::uint8_t>{5, 5, 5, 5}));
    EXPECT_EQ(Row(bmp, 1, 4), (std::vector<std::uint8_t>{1, 2, 3, 4}));
    EXPECT_EQ(Row(bmp, 2, 4), (std::vector<std::uint8_t>{9, 9, 9, 9}));
}

TEST(PCXReader, TrueColourPlanesAndEarlyEnd) {
    QTemporaryDir dir;
    PcxFile pcx;
    pcx.Planes = 3;
    pcx.XMax = 1;  // 2 × 2, the second line missing
    pcx.YMax = 1;
    pcx.BytesPerLine = 2;
    // The planes come in the order red (10, 20), green (30, 40), blue (50, 60), while the bitmap
    // stores each pixel as blue, green, red: 50, 30, 10 and then 60, 40, 20.
    pcx.Body = ByteList({10, 20, 30, 40, 50, 60});
    TBitmap bmp;
    ASSERT_TRUE(LoadPCX(pcx.Save(dir), bmp));
    EXPECT_EQ(bmp.PixelFormat(), pf24bit);
    EXPECT_EQ(Row(bmp, 0, 6), (std::vector<std::uint8_t>{50, 30, 10, 60, 40, 20}));
    EXPECT_EQ(Row(bmp, 1, 6), (std::vector<std::uint8_t>(6, 0)));  // read as zeros
}

TEST(PCXReader, OddLinesAndMonochrome) {
    QTemporaryDir dir;
    PcxFile pcx;
    pcx.Bits = 1;
    pcx.XMax = 11;  // 12 × 1: 2 bytes needed, 3 stored
    pcx.BytesPerLine = 3;
    // 0xF0 makes pixels 0 to 3 white and 4 to 7 black; 0x30 makes 8 and 9 black, 10 and 11 white.
    // The final 0xFF is the third, surplus byte of the line and must not reach the picture.
    pcx.Body = ByteList({0xC1, 0xF0, 0x30, 0xC1, 0xFF});
    TBitmap bmp;
    ASSERT_TRUE(LoadPCX(pcx.Save(dir), bmp));
    EXPECT_EQ(bmp.PixelFormat(), pf1bit);
    EXPECT_EQ(bmp.Palette(), (QList<QRgb>{qRgb(0, 0, 0), qRgb(255, 255, 255)}));
    EXPECT_EQ(Pixel(bmp, 0, 0), qRgb(255, 255, 255));
    EXPECT_EQ(Pixel(bmp, 4, 0), qRgb(0, 0, 0));
    EXPECT_EQ(Pixel(bmp, 9, 0), qRgb(0, 0, 0));
    EXPECT_EQ(Pixel(bmp, 10, 0), qRgb(255, 255, 255));
}

// Such files differ from refused ones: LoadPCX returns false in both cases, but here the bitmap
// has already been given the size and format of the picture. A caller must not take the changed
// size for a successful load.
TEST(PCXReader, DepthsWithoutDecoderAreSizedButNotFilled) {
    QTemporaryDir dir;
    struct Case {
        int bits, planes;
        TPixelFormat format;  // what the bitmap is given
    };
    const Case cases[] = {{4, 1, pfDevice}, {16, 1, pfDevice}, {24, 1, pfDevice}, {32, 1, pfDevice},
                          {8, 2, pf24bit},  {8, 4, pf24bit},   {1, 5, pf8bit},    {1, 0, pf8bit}};
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 bits, %2 planes").arg(c.bits).arg(c.planes).toStdString());
        PcxFile pcx;
        pcx.Bits = std::uint8_t(c.bits);
        pcx.Planes = std::uint8_t(c.planes);
        pcx.XMax = 4;  // 5 × 3
        pcx.YMax = 2;
        // 20 bytes hold 5 pixels even at 32 bits, so no case fails for a line that is too short.
        pcx.BytesPerLine = 20;
        // 0x11 stands for itself in the run coding, and 2000 bytes exceed the 300 that the largest
        // case (3 lines of 5 planes) needs, so the data does not run out either.
        pcx.Body = QByteArray(2000, char(0x11));
        const QString path = pcx.Save(dir);
        TBitmap bmp;
        EXPECT_FALSE(LoadPCX(path, bmp));
        EXPECT_EQ(bmp.Width(), 5);
        EXPECT_EQ(bmp.Height(), 3);
        EXPECT_EQ(bmp.PixelFormat(), c.format);
        TPCXImage image;
        EXPECT_THROW(image.LoadFromFile(path), EInvalidGraphic);
    }
}

TEST(PCXReader, RefusedFilesLeaveTheBitmapAsItWas) {
    QTemporaryDir dir;
    PcxFile good;
    good.XMax = 8;  // 9 × 1
    good.BytesPerLine = 9;
    good.Body = QByteArray(9, char(1)) + EndPalette();
    // Each variant starts as a copy of the good file and breaks the header in one respect, so the
    // refusal can be traced to that.
    PcxFile notPcx = good;
    notPcx.Manufacturer = 11;
    PcxFile badDepth = good;
    badDepth.Bits = 2;
    PcxFile shortLine = good;  // a line of 8 bytes cannot hold 9 pixels
    shortLine.BytesPerLine = 8;
    PcxFile shortPlane = good;  // 1 bit, 2 planes of 16 pixels for 17
    shortPlane.Bits = 1;
    // 17 pixels of 1 bit need 3 bytes in each plane. The two planes together have 4 bytes, so the
    // check has to look at one plane and not at the sum.
    shortPlane.Planes = 2;
    shortPlane.XMax = 16;
    shortPlane.BytesPerLine = 2;
    for (const PcxFile* pcx : {&notPcx, &badDepth, &shortLine, &shortPlane}) {
        const QString path = pcx->Save(dir);
        TBitmap bmp;
        // A size and format that none of the files has, so that any change to the bitmap shows.
        bmp.SetPixelFormat(pf24bit);
        bmp.SetSize(3, 2);
        EXPECT_FALSE(LoadPCX(path, bmp));
        EXPECT_EQ(bmp.Width(), 3);
        EXPECT_EQ(bmp.Height(), 2);
        EXPECT_EQ(bmp.PixelFormat(), pf24bit);
        TPCXImage image;
        try {
            image.LoadFromFile(path);
            ADD_FAILURE() << "loaded";
        } catch (const EInvalidGraphic& e) {
            EXPECT_TRUE(e.Message().contains(QStringLiteral("kein gültiges PCX-Bild"))) << e.what();
        }
        EXPECT_TRUE(image.Empty());
    }
}

TEST(PCXReader, EmptyPictureIsInvalidAndMissingFileAnIoError) {
    QTemporaryDir dir;
    PcxFile pcx;
    pcx.XMin = 5;  // width 4 - 5 + 1 = 0
    pcx.XMax = 4;
    // The end palette is there, so the picture is invalid for its width alone.
    pcx.Body = EndPalette();
    TBitmap bmp;
    EXPECT_FALSE(LoadPCX(pcx.Save(dir), bmp));
    EXPECT_EQ(bmp.Width(), 0);
    TPCXImage image;
    EXPECT_THROW(image.LoadFromFile(pcx.Save(dir)), EInvalidGraphic);
    try {
        // A file that cannot be opened is reported as EInOutError with the system's code, not as
        // an invalid graphic, so callers can tell the two apart.
        image.LoadFromFile(dir.filePath("missing.pcx"));
        ADD_FAILURE() << "loaded";
    } catch (const EInOutError& e) {
        EXPECT_EQ(e.ErrorCode, ENOENT);
    }
}

TEST(PCXReader, ShortFileWithLongLinesEndsInZerosWithoutSpinning) {
    // 129 bytes that promise 48897 lines of two 8192-byte planes: once the
    // file is used up, the remaining lines are zeros (found by fuzzing, where
    // decoding them one by one took minutes).
    QTemporaryDir dir;
    PcxFile pcx;
    pcx.Bits = 1;
    pcx.Planes = 2;
    pcx.YMax = 48896;
    pcx.BytesPerLine = 8192;
    pcx.Body = ByteList({0xC1, 0xFF});
    TBitmap bmp;
    ASSERT_TRUE(LoadPCX(pcx.Save(dir), bmp));
    EXPECT_EQ(bmp.Height(), 48897);
    EXPECT_EQ(bmp.ScanLine(0)[0], 1);
    EXPECT_EQ(bmp.ScanLine(1)[0], 0);
    EXPECT_EQ(bmp.ScanLine(48896)[0], 0);

    PcxFile rgb;  // the same for the byte decoder, cut off inside a line
    rgb.Planes = 3;
    rgb.XMax = 1;
    rgb.YMax = 60000;
    rgb.BytesPerLine = 60000;
    // Two red bytes of 9 cover both pixels. The three bytes of 8 still belong to the 60000-byte
    // red plane, beyond the visible width, and green and blue are never reached, so each pixel is
    // 0, 0, 9 in blue, green, red order.
    rgb.Body = ByteList({0xC2, 9, 0xC3, 8});
    ASSERT_TRUE(LoadPCX(rgb.Save(dir), bmp));
    EXPECT_EQ(Row(bmp, 0, 6), (std::vector<std::uint8_t>{0, 0, 9, 0, 0, 9}));
    EXPECT_EQ(Row(bmp, 60000, 6), (std::vector<std::uint8_t>(6, 0)));
}

TEST(PCXReader, FilesLargerThanTheMemoryCapAreRefused) {
    QTemporaryDir dir;
    PcxFile pcx;
    pcx.Planes = 3;
    // 60000 × 60000 pixels of 3 bytes are 10.8 thousand million bytes, promised by a file with
    // nothing but a header. This is an exception from LoadPCX itself, not a false result.
    pcx.XMax = 59999;
    pcx.YMax = 59999;
    pcx.BytesPerLine = 60000;
    TBitmap bmp;
    EXPECT_THROW(LoadPCX(pcx.Save(dir), bmp), EOutOfMemory);
}

// ---------------------------------------------------------------- sample files

TEST(PCXFiles, SamplesDecodeAndOverrunsAreRefused) {
    struct Case {
        const char* name;
        int width, height;
        TPixelFormat format;
    };
    // Together the samples cover lines with an odd stride, two colours and a picture of a single
    // pixel.
    const Case good[] = {
        {"odd_stride.pcx", 371, 150, pf8bit}, {"pil184.pcx", 447, 144, pf1bit}, {"p_4_planes.pcx", 1, 1, pf8bit}};
    for (const Case& c : good) {
        SCOPED_TRACE(c.name);
        TPCXImage image;
        ASSERT_NO_THROW(image.LoadFromFile(TestDataPath(QStringLiteral("pcx/") + QLatin1String(c.name))));
        EXPECT_EQ(image.Width(), c.width);
        EXPECT_EQ(image.Height(), c.height);
        EXPECT_EQ(image.PixelFormat(), c.format);
    }
    TPCXImage planes;
    planes.LoadFromFile(TestDataPath("pcx/p_4_planes.pcx"));
    EXPECT_EQ(planes.ScanLine(0)[0], 3);

    // Lines too short for their width (and in the last two, an empty line):
    // refused as not loadable, nothing crashes.
    for (const char* name : {"pcx_overrun.bin", "pcx_overrun2.bin", "01r_00.pcx", "ossfuzz-4836216264589312.pcx"}) {
        SCOPED_TRACE(name);
        TBitmap bmp;
        // Both entries must refuse the file, each in its own way: the function by its result, the
        // class by an exception.
        EXPECT_FALSE(LoadPCX(TestDataPath(QStringLiteral("pcx/") + QLatin1String(name)), bmp));
        TPCXImage image;
        EXPECT_THROW(image.LoadFromFile(TestDataPath(QStringLiteral("pcx/") + QLatin1String(name))), EInvalidGraphic);
    }
}

// ---------------------------------------------------------------- writer

TEST(PCXWriter, HeaderAndEncodingOfMode3) {
    QTemporaryDir dir;
    TBitmap bmp;
    bmp.SetPixelFormat(pf8bit);
    bmp.SetSize(4, 1);
    // The three fives become one run (0xC3, 5), while a lone 0x90 is stored as it stands: 3 bytes
    // for the 4 pixels.
    const std::uint8_t row[] = {5, 5, 5, 0x90};
    std::copy(row, row + 4, bmp.ScanLine(0));
    const QString path = dir.filePath("m3.pcx");
    SavePCX(path, bmp, pcx256Colors);
    const QByteArray data = ReadFileBytes(path);
    // Header, 3 bytes of runs, then the end palette: its marker and 256 entries of 3 bytes, 769 in
    // all.
    ASSERT_EQ(data.size(), 128 + 3 + 769);
    EXPECT_EQ(data.left(4), ByteList({10, 5, 1, 8}));
    EXPECT_EQ(data.mid(8, 8), ByteList({3, 0, 0, 0, 4, 0, 1, 0}));  // XMax, YMax, "resolution" = size
    EXPECT_EQ(data.mid(64, 6), ByteList({0, 1, 4, 0, 1, 0}));       // planes, bytes per line, palette info
    EXPECT_EQ(data.mid(70, 58), QByteArray(58, '\0'));
    EXPECT_EQ(data.mid(128, 3), ByteList({0xC3, 5, 0x90}));
    EXPECT_EQ(data[128 + 3], char(12));
    // The grey ramp of a new 8-bit bitmap, through 6 bits and back.
    EXPECT_EQ(data.mid(128 + 4 + 3 * 200, 3), ByteList({202, 202, 202}));
}

TEST(PCXWriter, SingleBytesAndRunLimits) {
    QTemporaryDir dir;
    // Saves the pixels as a picture of one line and returns just the run-length part, cutting off
    // the 128-byte header and the 769-byte end palette.
    auto encode = [&](const std::vector<std::uint8_t>& pixels) {
        TBitmap bmp;
        bmp.SetPixelFormat(pf8bit);
        bmp.SetSize(int(pixels.size()), 1);
        std::copy(pixels.begin(), pixels.end(), bmp.ScanLine(0));
        SavePCX(dir.filePath("e.pcx"), bmp, pcx256Colors);
        const QByteArray data = ReadFileBytes(dir.filePath("e.pcx"));
        return data.mid(128, data.size() - 128 - 769);
    };
    EXPECT_EQ(encode({0x20}), ByteList({0xC1, 0x20}));
    // The count byte is needed here, because 0xC5 alone would be read as a run of five.
    EXPECT_EQ(encode({0xC5}), ByteList({0xC1, 0xC5}));
    EXPECT_EQ(encode({0x85}), ByteList({0x85}));
    // A count has six bits, so 130 equal bytes split into 63 + 63 + 4.
    EXPECT_EQ(encode(std::vector<std::uint8_t>(130, 7)), ByteList({0xFF, 7, 0xFF, 7, 0xC4, 7}));

    // Mode 4: each plane ends its own runs.
    TBitmap rgb;
    rgb.SetPixelFormat(pf24bit);
    // 70 pixels do not fit in one run and give 63 + 7 per plane. Equal values inside a plane make
    // it visible if a run crossed into the next one.
    rgb.SetSize(70, 1);
    for (int x = 0; x < 70; ++x) {
        rgb.ScanLine(0)[3 * x] = 3;      // blue
        rgb.ScanLine(0)[3 * x + 1] = 2;  // green
        rgb.ScanLine(0)[3 * x + 2] = 1;  // red
    }
    SavePCX(dir.filePath("rgb.pcx"), rgb, pcxTrueColor);
    const QByteArray data = ReadFileBytes(dir.filePath("rgb.pcx"));
    EXPECT_EQ(data[65], char(3));
    // The file has red first although the bitmap stores blue first.
    EXPECT_EQ(data.mid(128, 12), ByteList({0xFF, 1, 0xC7, 1, 0xFF, 2, 0xC7, 2, 0xFF, 3, 0xC7, 3}));
}

TEST(PCXWriter, BitPlaneModesAndPaletteBlock) {
    QTemporaryDir dir;
    TBitmap bmp;
    bmp.SetPixelFormat(pf8bit);
    bmp.SetSize(10, 1);
    // Indexes with bits in planes 0 and 2.
    const std::uint8_t row[] = {1, 1, 4, 5, 0, 0, 0, 0, 1, 5};
    std::copy(row, row + 10, bmp.ScanLine(0));

    // The mono mode takes bit 0 of the index, not the brightness of the colour: 1, 1, 4, 5, 0, 0,
    // 0, 0 gives 1101 0000 = 0xD0, and the last two pixels, 1 and 5, give 0xC0. Both bytes have
    // the top bits set and need a count.
    SavePCX(dir.filePath("m1.pcx"), bmp, pcxMono);
    QByteArray data = ReadFileBytes(dir.filePath("m1.pcx"));
    EXPECT_EQ(data[3], char(1));
    EXPECT_EQ(data[65], char(1));
    EXPECT_EQ(data.mid(66, 2), ByteList({2, 0}));  // (10 + 7) div 8, not rounded up to even
    EXPECT_EQ(data.mid(128, 4), ByteList({0xC1, 0xD0, 0xC1, 0xC0}));
    // The end palette is appended in this mode as well, and below in the 16-colour mode.
    EXPECT_EQ(data.size(), 128 + 4 + 769);
    EXPECT_EQ(data[data.size() - 769], char(12));

    SavePCX(dir.filePath("m2.pcx"), bmp, pcx16Colors);
    data = ReadFileBytes(dir.filePath("m2.pcx"));
    EXPECT_EQ(data[65], char(4));
    // plane 0: 1101 0000 | 11; plane 1: zeros (one run of 2 bytes); plane 2: 0011 0000 | 01
    EXPECT_EQ(data.mid(128, 10), ByteList({0xC1, 0xD0, 0xC1, 0xC0, 0xC2, 0x00, 0xC1, 0x30, 0xC1, 0x40}));
    EXPECT_EQ(data.mid(138, 2), ByteList({0xC2, 0x00}));  // plane 3
    EXPECT_EQ(data.size(), 128 + 12 + 769);
    EXPECT_EQ(data[data.size() - 769], char(12));
}

TEST(PCXWriter, RoundTripsInEveryMode) {
    QTemporaryDir dir;
    // 37 is no multiple of 8 or 2, so the last byte of a 1-bit or 4-bit line is only partly used
    // and wrong padding would show.
    const int width = 37, height = 5;
    // A palette our 6-bit table keeps exactly: components a multiple of 4.
    QList<QRgb> palette;
    for (int i = 0; i < 256; ++i) palette << qRgb((i * 4) & 0xFC, (255 - i) & 0xFC, (i * 12) & 0xFC);

    // Makes a bitmap whose indexes vary along both axes and stay below the number of colours,
    // which the palette is cut to.
    auto indexed = [&](TPixelFormat format, int colours) {
        TBitmap bmp;
        bmp.SetPixelFormat(format);
        bmp.SetPalette(palette.mid(0, colours));
        bmp.SetSize(width, height);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                const int v = (x * 7 + y * 3 + (x / 5)) % colours;
                std::uint8_t* s = bmp.ScanLine(y);
                // An 8-bit pixel has its own byte. At 4 bits the even x takes the high nibble, and
                // the mask keeps the neighbour in the other half. At 1 bit pixels start at the top
                // bit: x = 10 is 0x20 of byte 1.
                if (format == pf8bit)
                    s[x] = std::uint8_t(v);
                else if (format == pf4bit)
                    s[x / 2] = std::uint8_t(x % 2 ? (s[x / 2] & 0xF0) | v : (s[x / 2] & 0x0F) | (v << 4));
                else
                    s[x / 8] = std::uint8_t(v ? s[x / 8] | (0x80 >> (x % 8)) : s[x / 8] & ~(0x80 >> (x % 8)));
            }
        return bmp;
    };
    auto expectSamePixels = [&](const TBitmap& a, const TBitmap& b) {
        ASSERT_EQ(b.Width(), width);
        ASSERT_EQ(b.Height(), height);
        // Converting both to RGB32 compares colours, so the two bitmaps may differ in format. A
        // failed ASSERT leaves just this lambda; the test itself goes on.
        const QImage qa = a.ToQImage().convertToFormat(QImage::Format_RGB32);
        const QImage qb = b.ToQImage().convertToFormat(QImage::Format_RGB32);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) ASSERT_EQ(qa.pixel(x, y), qb.pixel(x, y)) << x << "," << y;
    };

    // Mode 1 reads back as black and white, which is what a two-colour bitmap
    // with a black and white palette is.
    TBitmap mono = indexed(pf1bit, 2);
    mono.SetPalette({qRgb(0, 0, 0), qRgb(255, 255, 255)});
    SavePCX(dir.filePath("1.pcx"), mono, pcxMono);
    TPCXImage back;
    back.LoadFromFile(dir.filePath("1.pcx"));
    EXPECT_EQ(back.PixelFormat(), pf1bit);
    expectSamePixels(mono, back);

    // Mode 2: 16 colours in planes; the header palette comes back as v × 4 + 3.
    const TBitmap sixteen = indexed(pf4bit, 16);
    SavePCX(dir.filePath("2.pcx"), sixteen, pcx16Colors);
    back.LoadFromFile(dir.filePath("2.pcx"));
    EXPECT_EQ(back.PixelFormat(), pf8bit);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // The shift binds tighter than the mask, so this picks the nibble of pixel x. Indexes
            // are compared because the colours come back changed.
            const int v = sixteen.ScanLine(y)[x / 2] >> (x % 2 ? 0 : 4) & 0x0F;
            ASSERT_EQ(back.ScanLine(y)[x], v);
        }
    const QRgb five = palette[5];
    // Entry 5 is (20, 248, 60) and comes back as (23, 251, 63).
    EXPECT_EQ(back.Palette()[5], qRgb(qRed(five) + 3, qGreen(five) + 3, qBlue(five) + 3));

    // Mode 3 and mode 4 from 8 bits keep the colours exactly.
    const TBitmap full = indexed(pf8bit, 256);
    // Multiples of 4 survive the palette's scaling: 200 is written as 202, read as 202 / 4 = 50
    // and shown as 50 × 4 = 200.
    SavePCX(dir.filePath("3.pcx"), full, pcx256Colors);
    back.LoadFromFile(dir.filePath("3.pcx"));
    EXPECT_EQ(back.PixelFormat(), pf8bit);
    expectSamePixels(full, back);
    SavePCX(dir.filePath("4a.pcx"), full, pcxTrueColor);
    back.LoadFromFile(dir.filePath("4a.pcx"));
    EXPECT_EQ(back.PixelFormat(), pf24bit);
    expectSamePixels(full, back);

    // Mode 4 from true colour: every byte.
    TBitmap rgb;
    rgb.SetPixelFormat(pf24bit);
    rgb.SetSize(width, height);
    // The values differ between the three colour bytes of a pixel and from line to line, so
    // swapped planes or lines would be noticed.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width * 3; ++x) rgb.ScanLine(y)[x] = std::uint8_t((x / 4) * 37 + y * 101 + (x % 3) * 200);
    SavePCX(dir.filePath("4b.pcx"), rgb, pcxTrueColor);
    back.LoadFromFile(dir.filePath("4b.pcx"));
    for (int y = 0; y < height; ++y) ASSERT_EQ(Row(back, y, width * 3), Row(rgb, y, width * 3));

    // A one-pixel-wide picture in the bit-plane mode (the encoder's worst case).
    TBitmap tiny = indexed(pf4bit, 16);
    // Each plane of a line is now a single byte, and the count byte it may need doubles its size.
    tiny.SetSize(1, 3);
    SavePCX(dir.filePath("tiny.pcx"), tiny, pcx16Colors);
    back.LoadFromFile(dir.filePath("tiny.pcx"));
    EXPECT_EQ(back.Width(), 1);
    // The only pixel sits in the high nibble. The comparison uses tiny itself, so it does not
    // depend on what SetSize kept.
    for (int y = 0; y < 3; ++y) EXPECT_EQ(back.ScanLine(y)[0], tiny.ScanLine(y)[0] >> 4);
}

TEST(PCXImage, SaveToFileChoosesTheModeByPixelFormat) {
    QTemporaryDir dir;
    // Returns bits per pixel and number of planes from the saved header, which together tell the
    // mode that was used. The same file is overwritten on each call.
    auto saved = [&](TPixelFormat format) {
        TPCXImage image;
        image.SetPixelFormat(format);
        image.SetSize(6, 2);
        image.SaveToFile(dir.filePath("s.pcx"));
        const QByteArray data = ReadFileBytes(dir.filePath("s.pcx"));
        return std::make_pair(int(std::uint8_t(data[3])), int(data[65]));
    };
    EXPECT_EQ(saved(pf8bit), std::make_pair(8, 1));
    EXPECT_EQ(saved(pf24bit), std::make_pair(8, 3));
    // Apart from pf24bit, every format tried here is saved with 256 colours, even the two-colour
    // one.
    for (TPixelFormat f : {pf1bit, pf4bit, pf15bit, pf16bit, pf32bit}) EXPECT_EQ(saved(f), std::make_pair(8, 1));

    // True colour becomes 256 colours, not grey.
    TPCXImage colour;
    colour.SetPixelFormat(pf32bit);
    colour.SetSize(4, 1);
    colour.Canvas().BrushColor = RGBColor(255, 0, 0);
    // Fills pixels 0 and 1; pixel 3 keeps the colour of a new bitmap and serves as the white
    // sample below.
    colour.Canvas().FillRect(QRect(0, 0, 2, 1));
    colour.SaveToFile(dir.filePath("colour.pcx"));
    TPCXImage back;
    back.LoadFromFile(dir.filePath("colour.pcx"));
    EXPECT_EQ(back.PixelFormat(), pf8bit);
    // 255 becomes 63 in 6 bits and 252 on reading. The mask removes the alpha byte.
    EXPECT_EQ(back.ToQImage().pixel(0, 0) & 0xFFFFFF, qRgb(252, 0, 0) & 0xFFFFFF);
    EXPECT_EQ(back.ToQImage().pixel(3, 0) & 0xFFFFFF, qRgb(252, 252, 252) & 0xFFFFFF);

    TPCXImage custom;
    custom.SetPixelFormat(pfCustom);
    custom.SetSize(2, 2);
    try {
        custom.SaveToFile(dir.filePath("c.pcx"));
        ADD_FAILURE() << "saved";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Kann PCX nicht speichern: Unbekannte Farbtiefe"));
    }
    // The unknown depth is refused before a file appears under the target name.
    EXPECT_FALSE(QFile::exists(dir.filePath("c.pcx")));

    // A failed save keeps the previous file.
    QFile old(dir.filePath("keep.pcx"));
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("previous");
    old.close();
    EXPECT_THROW(custom.SaveToFile(dir.filePath("keep.pcx")), Exception);
    EXPECT_EQ(ReadFileBytes(dir.filePath("keep.pcx")), QByteArray("previous"));
}

TEST(PCXImage, RegistrationAndPictureLoading) {
    RegisterPCXImage();
    RegisterPCXImage();  // the second call changes nothing
    // The lookup goes by extension, without a dot.
    const TPicture::FileFormat* format = TPicture::FindFormat(QStringLiteral("PCX"));
    ASSERT_NE(format, nullptr);
    EXPECT_EQ(format->Description, QStringLiteral("zSoft Paintbrush"));
    EXPECT_EQ(format->ClassName, QStringLiteral("TPCXImage"));

    TPicture picture;
    picture.LoadFromFile(TestDataPath("pcx/odd_stride.pcx"));
    ASSERT_NE(picture.Graphic(), nullptr);
    EXPECT_STREQ(picture.Graphic()->ClassName(), "TPCXImage");
    TPicture copy;
    // The copy must keep the class of the graphic and not turn into a plain bitmap.
    copy.Assign(picture);
    EXPECT_STREQ(copy.Graphic()->ClassName(), "TPCXImage");
    EXPECT_EQ(copy.Width(), 371);

    // A refused file keeps the previous picture.
    EXPECT_THROW(picture.LoadFromFile(TestDataPath("pcx/01r_00.pcx")), EInvalidGraphic);
    EXPECT_EQ(picture.Width(), 371);
}
