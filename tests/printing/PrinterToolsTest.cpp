/*
 * Checks how printer data is read and how a picture is cut into bands and drawn enlarged or
 * reduced. The tool tests fill a fake printer with devices, let a tool read it and compare the
 * resulting millimetres with the device's pixels. Reading a printer also changes the resolution
 * shared by the unit conversions, so the fixture puts that back after a test. The drawing tests
 * paint on a white QImage and then look at its pixels, so gaps and spills show up as white or
 * coloured spots.
 */
#include "printing/PrinterTools.h"

#include "FakePrinter.h"
#include "platform/graphics/Graphics.h"
#include "printing/Units.h"

#include <gtest/gtest.h>

#include <array>

namespace {

// Devices must be filled before a tool is made, because the tool reads the printer in its
// constructor.
class PrinterToolTest : public ::testing::Test {
protected:
    // The conversion factors are global and would otherwise carry a test's printer resolution into
    // the next one, even when an assertion ends the test early.
    void TearDown() override { UseScreenResolution(); }
    TFakePrinter printer;
};

// A picture of flat rows in turn red, green and blue, `stripe` rows each.
TBitmap Stripes(int width, int height, int stripe) {
    TBitmap bmp;
    bmp.SetPixelFormat(pf24bit);
    bmp.SetSize(width, height);
    const std::uint8_t colours[3][3] = {{0, 0, 255}, {0, 255, 0}, {255, 0, 0}};  // B, G, R
    for (int y = 0; y < height; ++y) {
        std::uint8_t* row = bmp.ScanLine(y);
        // With 7 rows a stripe, rows 0 to 6 are red, 7 to 13 green, 14 to 20 blue, and row 21 is
        // red again.
        const std::uint8_t* c = colours[(y / stripe) % 3];
        for (int x = 0; x < width; ++x) std::copy(c, c + 3, row + 3 * x);
    }
    return bmp;
}

QImage WhitePage(int w, int h) {
    QImage page(w, h, QImage::Format_RGB888);
    page.fill(Qt::white);
    return page;
}

bool AllWhite(const QImage& image) {
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) != qRgb(255, 255, 255)) return false;
    return true;
}

}  // namespace

TEST_F(PrinterToolTest, RefreshReadsEachAxisAtItsOwnResolution) {
    printer.Devices = {TFakePrinter::Sheet("Büro", 600, 300, 210, 297, 4.2, 5, 3, 6)};
    const TPrinterTool tool;
    const TFakePrinter::TDevice& d = printer.Devices[0];
    EXPECT_EQ(tool.PrinterName, QStringLiteral("Büro"));
    EXPECT_EQ(tool.DpiX, 600);
    EXPECT_EQ(tool.DpiY, 300);
    // The conversions now work at the printer's resolution.
    EXPECT_EQ(ResolutionX(), 600);
    EXPECT_EQ(ResolutionY(), 300);
    EXPECT_DOUBLE_EQ(static_cast<double>(tool.PaperWidth), d.PhysicalWidth * 25.4 / 600);
    EXPECT_DOUBLE_EQ(static_cast<double>(tool.PaperHeight), d.PhysicalHeight * 25.4 / 300);
    EXPECT_EQ(tool.PrintableWidth, d.HorzSize);
    EXPECT_EQ(tool.PrintableHeight, d.VertSize);
    EXPECT_DOUBLE_EQ(static_cast<double>(tool.UnprintableLeft), d.OffsetX * 25.4 / 600);
    EXPECT_DOUBLE_EQ(static_cast<double>(tool.UnprintableTop), d.OffsetY * 25.4 / 300);
    // The far borders take up what the whole millimetres of the area left.
    EXPECT_DOUBLE_EQ(static_cast<double>(tool.UnprintableRight),
                     static_cast<double>(tool.PaperWidth - tool.UnprintableLeft - d.HorzSize));
    EXPECT_DOUBLE_EQ(static_cast<double>(tool.UnprintableBottom),
                     static_cast<double>(tool.PaperHeight - tool.UnprintableTop - d.VertSize));
    // The printable size is kept in whole millimetres, so this border absorbs the rounding: if
    // 202.8 mm are held as 203, about 2.8 mm remain instead of 3.
    EXPECT_NEAR(static_cast<double>(tool.UnprintableRight), 3.0, 0.5);
    EXPECT_NEAR(static_cast<double>(tool.UnprintableBottom), 6.0, 0.5);
}

TEST_F(PrinterToolTest, NoPrinterInstalled) {
    // A try block instead of EXPECT_THROW, because the message is compared as well as the type.
    try {
        TPrinterTool tool;
        FAIL() << "no exception";
    } catch (const ENoPrinterException& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Kein Drucker installiert!"));
    }
    printer.Devices = {TFakePrinter::Sheet("A", 300, 300, 210, 297, 5, 5, 5, 5)};
    TPrinterTool tool;
    printer.Devices.clear();
    EXPECT_THROW(tool.Refresh(), ENoPrinterException);
}

TEST_F(PrinterToolTest, SetupReadsThePrinterAnewOnlyWhenConfirmed) {
    printer.Devices = {TFakePrinter::Sheet("A4", 300, 300, 210, 297, 5, 5, 5, 5),
                       TFakePrinter::Sheet("A5", 150, 150, 148, 210, 3, 3, 3, 3)};
    TPrinterTool tool;
    TPrinterSetupDialog dialog;
    bool confirm = false;
    // confirm is captured by reference, so the assignment further down changes the answer of the
    // second call.
    printer.SetupAnswer = [&](TFakePrinter& p) {
        p.Index = 1;  // chosen in the dialog, also when it is then cancelled
        return confirm;
    };
    tool.Setup(dialog);
    EXPECT_EQ(tool.PrinterName, QStringLiteral("A4"));
    EXPECT_EQ(tool.DpiX, 300);
    confirm = true;
    tool.Setup(dialog);
    EXPECT_EQ(tool.PrinterName, QStringLiteral("A5"));
    EXPECT_EQ(tool.DpiX, 150);
    // One pixel at 150 dpi is about 0.17 mm, so 0.2 allows for a paper width in whole pixels.
    EXPECT_NEAR(static_cast<double>(tool.PaperWidth), 148, 0.2);
    EXPECT_EQ(ResolutionX(), 150);
}

TEST(PlanBands, BandsKeepTheBudgetAndTileTheDestination) {
    const struct {
        int sw, sh, dw, dh;
        int firstSourceRows, firstDestHeight;
        std::size_t count;
    } cases[] = {
        {1000, 1000, 1000, 1000, 170, 170, 6},  // 512000 div 3000 = 170 rows
        {2000, 1000, 4000, 2000, 21, 42, 48},   // 42 destination rows = 21 source rows; 47 × 21 + 13
        {32, 32, 4960, 7016, 1, 219, 32},       // an icon across a page still advances a row a band
        {32, 32, 200000, 100, 1, 3, 32},        // one destination row alone beyond the budget
        {4000, 3000, 800, 600, 1065, 213, 3},   // reduced: many source rows a band
    };
    // The budget is 512000 bytes at 3 bytes per destination pixel. For 4000x3000 reduced to
    // 800x600 a row takes 2400 bytes, so 213 rows fit; they match 213 * 3000 / 600 = 1065 source
    // rows, and 3000 rows need three bands, the last one shorter.
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.sw << "x" << c.sh << " -> " << c.dw << "x" << c.dh);
        const std::vector<TBand> bands = PlanBands(c.sw, c.sh, c.dw, c.dh);
        ASSERT_EQ(bands.size(), c.count);
        EXPECT_EQ(bands[0].SourceRows, c.firstSourceRows);
        EXPECT_EQ(bands[0].DestHeight, c.firstDestHeight);
        int row = 0, top = 0;
        for (const TBand& b : bands) {
            EXPECT_EQ(b.SourceRow, row);
            EXPECT_EQ(b.DestTop, top);
            EXPECT_GE(b.SourceRows, 1);
            row += b.SourceRows;
            top += b.DestHeight;
        }
        EXPECT_EQ(row, c.sh);
        EXPECT_EQ(top, c.dh);
    }
    const std::vector<TBand> twice = PlanBands(2000, 1000, 4000, 2000);
    // 47 bands of 21 source rows end at 987, which leaves 13 rows; doubled, they start at 1974 and
    // are 26 high.
    EXPECT_EQ(twice.back(), (TBand{987, 13, 1974, 26}));
}

TEST(PlanBands, NothingForEmptySizes) {
    for (const auto& [sw, sh, dw, dh] :
         {std::array{0, 10, 10, 10}, {10, 0, 10, 10}, {10, 10, 0, 10}, {10, 10, 10, -5}, {-1, 10, 10, 10}})
        EXPECT_TRUE(PlanBands(sw, sh, dw, dh).empty()) << sw << " " << sh << " " << dw << " " << dh;
}

TEST(DrawPictureBanded, StripesStretchedLeaveNoRowUncovered) {
    // 7 rows a stripe, enlarged by 2.37 across and 3.41 down: every band edge
    // falls between pixel rows somewhere.
    TPicture picture;
    picture.SetGraphic(std::make_unique<TBitmap>(Stripes(301, 211, 7)));
    QImage page = WhitePage(760, 760);
    {
        TCanvas canvas(&page);
        DrawPictureBanded(picture, 10, 12, 713, 720, canvas);
    }
    const QRgb colours[] = {qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(0, 0, 255)};
    int stripe = 0;
    for (int y = 12; y < 12 + 720; ++y) {
        const QRgb c = page.pixel(10, y);
        // Rows of one colour, in the picture's order.
        if (c != colours[stripe % 3]) ++stripe;
        // The stripe number moves on by at most one per row, so a skipped stripe or a row left
        // white does not match and fails here.
        ASSERT_EQ(c, colours[stripe % 3]) << "row " << y;
        for (int x = 10; x < 10 + 713; ++x) ASSERT_EQ(page.pixel(x, y), c) << x << "," << y;
        EXPECT_EQ(page.pixel(9, y), qRgb(255, 255, 255));
        EXPECT_EQ(page.pixel(10 + 713, y), qRgb(255, 255, 255));
    }
    // Rows 0 to 210 in stripes of 7 end with number 210 / 7 = 30, so the last stripe was reached
    // too.
    EXPECT_EQ(stripe, (211 - 1) / 7);
    EXPECT_EQ(page.pixel(10, 11), qRgb(255, 255, 255));
    EXPECT_EQ(page.pixel(10, 12 + 720), qRgb(255, 255, 255));
}

TEST(DrawPictureBanded, NothingIsDrawnForEmptySizesOrPictures) {
    TPicture picture;
    picture.SetGraphic(std::make_unique<TBitmap>(Stripes(20, 20, 3)));
    TPicture empty;
    TPicture emptyBitmap;
    emptyBitmap.SetGraphic(std::make_unique<TBitmap>());
    QImage page = WhitePage(50, 50);
    TCanvas canvas(&page);
    DrawPictureBanded(picture, 0, 0, 0, 40, canvas);
    DrawPictureBanded(picture, 0, 0, 40, -3, canvas);
    DrawPictureBanded(empty, 0, 0, 40, 40, canvas);
    DrawPictureBanded(emptyBitmap, 0, 0, 40, 40, canvas);
    canvas.Release();
    EXPECT_TRUE(AllWhite(page));
}

TEST(DrawPictureBanded, OtherPicturesAreDrawnOnWhiteAt24Bits) {
    // A 32-bit picture whose source copy is beyond the memory cap.
    auto bmp = std::make_unique<TBitmap>(Stripes(200, 100, 10));
    bmp->SetPixelFormat(pf32bit);
    TPicture picture;
    picture.SetGraphic(std::move(bmp));
    QImage page = WhitePage(100, 50);
    TCanvas canvas(&page);
    DrawPictureBanded(picture, 0, 0, 100, 50, canvas);
    canvas.Release();
    // At half size the stripes are 5 rows high: row 2 is in the red one, row 7 in the green one.
    EXPECT_EQ(page.pixel(50, 2), qRgb(255, 0, 0));
    EXPECT_EQ(page.pixel(50, 7), qRgb(0, 255, 0));

    QImage untouched = WhitePage(100, 50);
    TCanvas other(&untouched);
    // One byte less than the 60000 that 200 x 100 pixels take at 24 bits, so the copy cannot be
    // made.
    GraphicsLimits::SetMemoryCap(200 * 100 * 3 - 1);
    EXPECT_THROW(DrawPictureBanded(picture, 0, 0, 100, 50, other), EOutOfMemory);
    GraphicsLimits::SetMemoryCap(GraphicsLimits::DefaultMemoryCap);
    other.Release();
    // The copy is made before the first band is drawn, so the failure leaves nothing half painted.
    EXPECT_TRUE(AllWhite(untouched));
}
