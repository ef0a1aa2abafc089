#include "printing/PrinterTools.h"

#include "FakePrinter.h"
#include "platform/graphics/Graphics.h"
#include "printing/Units.h"

#include <gtest/gtest.h>
#include <QSize>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>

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

namespace {

// The plan's promises: the bands tile the destination in order, each from
// the source rows its destination rows show, each within the budget and one
// row (one row at least), and not many more bands than the budget asks for.
void ExpectSoundPlan(int sw, int sh, int dw, int dh) {
    SCOPED_TRACE(testing::Message() << sw << "x" << sh << " -> " << dw << "x" << dh);
    const std::vector<TBand> bands = PlanBands(sw, sh, dw, dh);
    ASSERT_FALSE(bands.empty());
    const long double scaleY = static_cast<long double>(dh) / sh;
    const auto edge = [&](int row) { return int(std::nearbyint(row * scaleY)); };
    const int budgetRows = std::max(1, MaxBandBytes / (dw * 3));
    int top = 0, nextRow = 0;
    for (const TBand& b : bands) {
        ASSERT_EQ(b.DestTop, top);
        ASSERT_GE(b.SourceRows, 1);
        // The next rows, or the same row once more when one row is split.
        ASSERT_TRUE(b.SourceRow == nextRow || (b.SourceRows == 1 && b.SourceRow == nextRow - 1))
            << b.SourceRow << " after " << nextRow;
        EXPECT_LE(b.DestHeight, budgetRows + 1) << "band at " << b.DestTop;
        // Its destination rows are those its source rows are drawn over.
        EXPECT_GE(b.DestTop, edge(b.SourceRow));
        EXPECT_LE(b.DestTop + b.DestHeight, edge(b.SourceRow + b.SourceRows));
        top += b.DestHeight;
        nextRow = b.SourceRow + b.SourceRows;
    }
    EXPECT_EQ(nextRow, sh);
    EXPECT_EQ(top, dh);
    EXPECT_LE(int(bands.size()), 2 * ((dh + budgetRows - 1) / budgetRows) + 2);
}

}  // namespace

TEST(PlanBands, EveryBandKeepsNearTheBudgetFromTheTiniestToTheWidestPicture) {
    // A4 at 600 dpi within 2.5 cm margins, a page of 1200 dpi, a small preview.
    const QSize pages[] = {{4370, 6425}, {9921, 14031}, {300, 420}};
    const QSize sources[] = {{1, 1},     {1, 7},       {7, 1},       {32, 32},    {100, 16000},
                             {640, 480}, {2000, 1000}, {6000, 4000}, {16000, 100}};
    for (const QSize& page : pages)
        for (const QSize& source : sources)
            ExpectSoundPlan(source.width(), source.height(), page.width(), page.height());
    // One destination row alone beyond the budget.
    ExpectSoundPlan(32, 32, 200000, 100);
    ExpectSoundPlan(16000, 100, 200000, 50);
}

TEST(PlanBands, BudgetRowsAndSourceRowsOfABand) {
    const struct {
        int sw, sh, dw, dh;
        TBand first;
        std::size_t count;
    } cases[] = {
        {1000, 1000, 1000, 1000, {0, 170, 0, 170}, 6},  // 512000 div 3000 = 170 rows
        {2000, 1000, 4000, 2000, {0, 21, 0, 42}, 48},   // 42 destination rows = 21 source rows; 47 × 21 + 13
        {4000, 3000, 800, 600, {0, 1065, 0, 213}, 3},   // reduced: many source rows a band
        // One pixel on a page: 512000 div 13110 = 39 rows a band, not one
        // band of the whole page.
        {1, 1, 4370, 6425, {0, 1, 0, 39}, 165},
        {32, 32, 200000, 100, {0, 1, 0, 1}, 100},  // one row a band
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.sw << "x" << c.sh << " -> " << c.dw << "x" << c.dh);
        const std::vector<TBand> bands = PlanBands(c.sw, c.sh, c.dw, c.dh);
        ASSERT_EQ(bands.size(), c.count);
        EXPECT_EQ(bands[0], c.first);
    }
    EXPECT_EQ(PlanBands(2000, 1000, 4000, 2000).back(), (TBand{987, 13, 1974, 26}));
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

TEST(DrawPictureBanded, ATinyPictureDrawnLargeFillsExactlyItsRectangle) {
    // Three rows drawn 400 rows high each: more than a band of 900 pixels
    // across may hold, so every row is drawn in several bands.
    TPicture picture;
    picture.SetGraphic(std::make_unique<TBitmap>(Stripes(3, 3, 1)));
    QImage page = WhitePage(920, 1230);
    {
        TCanvas canvas(&page);
        DrawPictureBanded(picture, 10, 12, 900, 1200, canvas);
    }
    const QRgb colours[] = {qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(0, 0, 255)};
    for (int y = 0; y < page.height(); ++y)
        for (const int x : {9, 10, 500, 909, 910}) {
            const bool inside = y >= 12 && y < 12 + 1200 && x >= 10 && x < 10 + 900;
            ASSERT_EQ(page.pixel(x, y), inside ? colours[(y - 12) / 400] : qRgb(255, 255, 255)) << x << "," << y;
        }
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
