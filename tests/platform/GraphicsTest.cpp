/*
 * Tests TBitmap, the memory cap of GraphicsLimits and the format registry of TPicture. Pixels are
 * mostly compared after conversion to 32-bit RGB, so that one check serves all pixel formats,
 * while a few tests read the raw scan lines to pin the byte layout. The cap and the registry are
 * shared by the whole process, so a test that changes the cap restores it through CapGuard and one
 * that adds a format takes it out again. The file tests read a suite of BMP files from the test
 * data folder.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QImage>

#include <map>

#include "TestSupport.h"
#include "platform/graphics/Graphics.h"
#include "platform/system/Exceptions.h"

namespace {

QImage Rgb(const TBitmap& bmp) { return bmp.ToQImage().convertToFormat(QImage::Format_RGB32); }

// Returns the largest difference in any one colour channel, 0 for equal pictures. It walks the
// size of a, so b must be at least as large; callers check the sizes first where they could
// differ.
int MaxChannelDiff(const QImage& a, const QImage& b) {
    int worst = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            worst = std::max(
                {worst, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)), std::abs(qBlue(p) - qBlue(q))});
        }
    return worst;
}

// Lowers the process-wide cap for one scope. The destructor goes back to the default and not to
// the earlier value, so guards must not be nested.
struct CapGuard {
    explicit CapGuard(std::int64_t cap) { GraphicsLimits::SetMemoryCap(cap); }
    ~CapGuard() { GraphicsLimits::SetMemoryCap(GraphicsLimits::DefaultMemoryCap); }
};

}  // namespace

TEST(Bitmap, GrowingKeepsPixelsAndFillsWhite) {
    for (TPixelFormat f : {pf1bit, pf4bit, pf8bit, pf15bit, pf16bit, pf24bit, pf32bit}) {
        TBitmap bmp;
        bmp.SetPixelFormat(f);
        bmp.SetSize(3, 2);
        bmp.Canvas().BrushColor = clBlack;
        bmp.Canvas().FillRect(QRect(0, 0, 3, 2));
        // Only the old 3 × 2 area is black. Pixel (2,1) is its last corner and must survive; (4,3)
        // and (3,0) are new, one below and one to the right.
        bmp.SetSize(5, 4);
        const QImage img = Rgb(bmp);
        SCOPED_TRACE(int(f));
        EXPECT_EQ(bmp.PixelFormat(), f);
        EXPECT_EQ(img.pixel(2, 1), qRgb(0, 0, 0));
        EXPECT_EQ(img.pixel(4, 3), qRgb(255, 255, 255));
        EXPECT_EQ(img.pixel(3, 0), qRgb(255, 255, 255));
        // Rows are padded to whole 32-bit words in every format, as DIB rows are.
        EXPECT_EQ(bmp.BytesPerScanLine() % 4, 0);
    }
}

TEST(Bitmap, ScanLineIsTopDownDibOrder) {
    TBitmap bmp;
    bmp.SetPixelFormat(pf24bit);
    bmp.SetSize(2, 2);
    std::uint8_t* row = bmp.ScanLine(1);
    // Three bytes a pixel in the order blue, green, red, so pixel 1 starts at byte 3 and 10, 20,
    // 30 reads back as red 30, green 20, blue 10.
    row[3] = 10;  // blue of pixel (1,1)
    row[4] = 20;
    row[5] = 30;
    EXPECT_EQ(Rgb(bmp).pixel(1, 1), qRgb(30, 20, 10));
    // Two pixels need 6 bytes, padded to 8.
    EXPECT_EQ(bmp.BytesPerScanLine(), 8);

    TBitmap four;
    four.SetPixelFormat(pf4bit);
    four.SetSize(3, 1);
    four.SetPalette({qRgb(0, 0, 0), qRgb(255, 0, 0), qRgb(0, 255, 0)});
    // Index 1 on the left is red and index 2 beside it green. The high nibble of the next byte is
    // the third pixel, index 0, black.
    four.ScanLine(0)[0] = 0x12;  // high nibble is the left pixel
    four.ScanLine(0)[1] = 0x00;
    const QImage img = Rgb(four);
    EXPECT_EQ(img.pixel(0, 0), qRgb(255, 0, 0));
    EXPECT_EQ(img.pixel(1, 0), qRgb(0, 255, 0));
    EXPECT_EQ(img.pixel(2, 0), qRgb(0, 0, 0));
}

TEST(Bitmap, PixelFormatConversionRoundTrips) {
    TBitmap bmp;
    bmp.SetPixelFormat(pf24bit);
    bmp.SetSize(4, 1);
    const QRgb colours[] = {qRgb(0, 0, 0), qRgb(255, 255, 255), qRgb(255, 0, 0), qRgb(0, 0, 255)};
    for (int x = 0; x < 4; ++x) bmp.Canvas().SetPixel(x, 0, FromQColor(QColor(colours[x])));
    bmp.SetPixelFormat(pf8bit);
    bmp.SetPixelFormat(pf32bit);
    bmp.SetPixelFormat(pf24bit);
    // the default 8-bit table is a grey ramp, so colours become grey but
    // black and white survive exactly
    const QImage img = Rgb(bmp);
    EXPECT_EQ(img.pixel(0, 0), qRgb(0, 0, 0));
    EXPECT_EQ(img.pixel(1, 0), qRgb(255, 255, 255));
    TBitmap c;
    c.SetPixelFormat(pf24bit);
    c.SetSize(2, 1);
    c.Canvas().SetPixel(0, 0, clRed);
    c.SetPixelFormat(pf32bit);
    EXPECT_EQ(Rgb(c).pixel(0, 0), qRgb(255, 0, 0));
    // In 32 bits the order is still blue, green, red, so the red channel of a red pixel is byte 2.
    EXPECT_EQ(c.ScanLine(0)[2], 255);
}

TEST(Bitmap, PlainDrawStretchesNearestNeighbour) {
    TBitmap src;
    src.SetPixelFormat(pf24bit);
    src.SetSize(2, 1);
    src.Canvas().SetPixel(0, 0, clBlack);
    src.Canvas().SetPixel(1, 0, clWhite);
    TBitmap dst;
    dst.SetPixelFormat(pf24bit);
    dst.SetSize(4, 1);
    // Doubling the width gives each source pixel two columns: 0 and 1 are black, 2 and 3 white.
    // Any smoothing would put grey in the middle.
    dst.Canvas().StretchDraw(QRect(0, 0, 4, 1), src);
    const QImage img = Rgb(dst);
    EXPECT_EQ(img.pixel(0, 0), qRgb(0, 0, 0));
    EXPECT_EQ(img.pixel(1, 0), qRgb(0, 0, 0));
    EXPECT_EQ(img.pixel(2, 0), qRgb(255, 255, 255));
    EXPECT_EQ(img.pixel(3, 0), qRgb(255, 255, 255));
}

TEST(Bitmap, MemoryCapRefusesBeforeAllocating) {
    // 30000 bytes, exactly 100 × 100 pixels of three bytes. One more column makes 30300 and must
    // be refused, so the limit itself is still allowed.
    CapGuard cap(3 * 100 * 100);
    TBitmap bmp;
    bmp.SetPixelFormat(pf24bit);
    EXPECT_NO_THROW(bmp.SetSize(100, 100));
    EXPECT_THROW(bmp.SetSize(101, 100), EOutOfMemory);
    // The refused call must leave the bitmap as it was, not half resized.
    EXPECT_EQ(bmp.Width(), 100);
    // 2 to the power of 40 does not fit in 32 bits, so the sizes must be taken and checked as
    // 64-bit values.
    EXPECT_THROW(GraphicsLimits::CheckPictureSize(1LL << 40, 1), EOutOfMemory);
    // The same cap in other pixel sizes: 100 × 75 pixels of four bytes fill it.
    EXPECT_NO_THROW(GraphicsLimits::CheckPictureSize(100, 75, 4));
    EXPECT_THROW(GraphicsLimits::CheckPictureSize(101, 75, 4), EOutOfMemory);
    EXPECT_TRUE(GraphicsLimits::PictureFits(300, 100, 1));
    EXPECT_FALSE(GraphicsLimits::PictureFits(301, 100, 1));
    // The largest sizes at many bytes a pixel must not overflow into "fits".
    EXPECT_FALSE(GraphicsLimits::PictureFits(1LL << 30, 1LL << 30, 16));
    // A pixel of zero bytes would make every size fit, so it is refused as an argument.
    EXPECT_FALSE(GraphicsLimits::PictureFits(1, 1, 0));
}

TEST(Bitmap, BmpSaveLoadKeepsDepthAndPixels) {
    for (TPixelFormat f : {pf1bit, pf4bit, pf8bit, pf15bit, pf16bit, pf24bit, pf32bit}) {
        TBitmap bmp;
        bmp.SetPixelFormat(f);
        // Seven pixels do not fill whole bytes at 1 and 4 bits, so the round trip also covers
        // partly used bytes and row padding.
        bmp.SetSize(7, 3);
        bmp.Canvas().BrushColor = clBlack;
        bmp.Canvas().FillRect(QRect(1, 1, 3, 2));
        QBuffer buf;
        buf.open(QIODevice::ReadWrite);
        bmp.SaveToStream(buf);
        // The buffer stands at its end after saving; without the seek there would be nothing to
        // load.
        buf.seek(0);
        TBitmap back;
        back.LoadFromStream(buf);
        SCOPED_TRACE(int(f));
        // The depth has to come back too. Equal colours alone would not show that 15 bits had been
        // read as 16.
        EXPECT_EQ(back.PixelFormat(), f);
        EXPECT_EQ(MaxChannelDiff(Rgb(bmp), Rgb(back)), 0);
    }
}

TEST(Bitmap, DecodesGoodSuiteFiles) {
    // Files of the suite that share a reference rendering.
    const std::map<QString, QString> reference = {
        {"pal1", "pal1"},         {"pal1wb", "pal1"},         {"pal1bg", "pal1bg"},
        {"pal4", "pal4"},         {"pal4rle", "pal4"},        {"pal8", "pal8"},
        {"pal8-0", "pal8"},       {"pal8os2", "pal8"},        {"pal8rle", "pal8"},
        {"pal8topdown", "pal8"},  {"pal8v4", "pal8"},         {"pal8v5", "pal8"},
        {"pal8w124", "pal8w124"}, {"pal8w125", "pal8w125"},   {"pal8w126", "pal8w126"},
        {"rgb16", "rgb16"},       {"rgb16-565", "rgb16-565"}, {"rgb16-565pal", "rgb16-565"},
        {"rgb24", "rgb24"},       {"rgb24pal", "rgb24"},      {"rgb32", "rgb24"},
        {"rgb32bf", "rgb24"},
    };
    std::size_t checked = 0;
    for (const QString& path : TestDataFiles("bmp/g", {"*.bmp"})) {
        const QString name = QFileInfo(path).fileName();
        SCOPED_TRACE(name.toStdString());
        TBitmap bmp;
        ASSERT_NO_THROW(bmp.LoadFromFile(path));
        EXPECT_GT(bmp.Width(), 0);
        const auto it = reference.find(QFileInfo(name).completeBaseName());
        // A file without a known rendering only has to load with a width above 0.
        if (it == reference.end()) continue;
        const QImage png(TestDataPath("bmp/html/" + it->second + ".png"));
        ASSERT_FALSE(png.isNull());
        ASSERT_EQ(bmp.Width(), png.width());
        ASSERT_EQ(bmp.Height(), png.height());
        // A 5-bit channel can be widened by shifting or by repeating its top bits: 31 becomes 248
        // or 255, a difference of 7. Other depths get 1 for rounding.
        const int tolerance = name.startsWith("rgb16") ? 7 : 1;
        EXPECT_LE(MaxChannelDiff(Rgb(bmp), png.convertToFormat(QImage::Format_RGB32)), tolerance);
        ++checked;
    }
    // Guards against an empty or incomplete data folder, where the loop would otherwise pass
    // without comparing anything.
    EXPECT_EQ(checked, reference.size());  // every file with a reference was there
}

TEST(Bitmap, QuestionableAndBadFilesLoadOrRefuseCleanly) {
    for (const char* folder : {"bmp/q", "bmp/b"}) {
        for (const QString& path : TestDataFiles(folder, {"*.bmp"})) {
            SCOPED_TRACE(path.toStdString());
            TBitmap bmp;
            // Both loading and refusing are accepted for these files, but a refusal must be one of
            // the two exception types below. Any other exception leaves the test and fails it.
            try {
                bmp.LoadFromFile(path);
                EXPECT_GT(bmp.Width() * bmp.Height(), 0);
            } catch (const EInvalidGraphic&) {
            } catch (const EOutOfMemory&) {}
        }
    }
}

TEST(Picture, RegistryByExtension) {
    TPicture::RegisterFileFormat("tst", "Test", "TTestBitmap", [] { return std::make_unique<TBitmap>(); });
    ASSERT_NE(TPicture::FindFormat("TST"), nullptr);
    EXPECT_EQ(TPicture::FindFormat("tst")->Description, "Test");
    EXPECT_TRUE(TPicture::FileDialogFilters().join("|").contains("Test (*.tst)"));
    // Removal goes by class name, not by extension. It also keeps the test format out of the
    // registry for later tests.
    TPicture::UnregisterGraphicClass("TTestBitmap");
    EXPECT_EQ(TPicture::FindFormat("tst"), nullptr);

    TPicture pic;
    // Written as try and catch because the message is compared as well as the type.
    try {
        pic.LoadFromFile("/tmp/x.unknownext");
        FAIL();
    } catch (const EInvalidGraphic& e) {
        EXPECT_EQ(e.Message(), UnknownExtensionMessage("unknownext"));
    }
    EXPECT_THROW(pic.LoadFromFile("/tmp/noextension"), EInvalidGraphic);
}

TEST(Picture, LoadsBitmapFileCaseInsensitively) {
    RegisterPlatformGraphics();
    QTemporaryDir dir;
    // On a case-sensitive file system the copy really carries the upper-case extension, so "BMP"
    // has to be matched with the registered format.
    const QString upper = dir.filePath("HOPPER.BMP");
    QFile::copy(TestDataPath("bmp/hopper.bmp"), upper);
    TPicture pic;
    pic.LoadFromFile(upper);
    ASSERT_NE(pic.Graphic(), nullptr);
    EXPECT_EQ(pic.Width(), 128);
    EXPECT_EQ(static_cast<TBitmap*>(pic.Graphic())->PixelFormat(), pf24bit);
}

TEST(Picture, FifoIsNotOpened) {
    QTemporaryDir dir;
    const QString fifo = dir.filePath("x.bmp");
    // Opening a named pipe for reading blocks until a writer appears. None ever does here, so a
    // loader that opened it would hang the test instead of failing it.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    TBitmap bmp;
    EXPECT_THROW(bmp.LoadFromFile(fifo), EInOutError);
}
