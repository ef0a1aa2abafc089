// Publishing one picture: the size rule, the DCT scaling, the shadow, the
// JPEG files written, the names and links of the published picture.
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>

#include "TestSupport.h"
#include "WebAlbumSupport.h"
#include "core/Setup.h"
#include "core/Tools.h"
#include "platform/graphics/Graphics.h"
#include "platform/graphics/JPEG.h"
#include "platform/ui/ProgressBar.h"
#include "publish/HtmlAssistentRun.h"

// Checks how one picture becomes a published JPEG, from the size arithmetic up to the link used in
// a page. The first tests call free functions with tables of input and expected numbers and touch
// no files. The tests on the Conversion fixture write small source pictures into a temporary
// folder, hand them to a run made by Generator(), and read back the files, links or progress it
// produces. The run works with the fixture's preset and reports to the fixture's view, so a test
// sets those members before the call that depends on them.
TEST(JPEGTargetSize, TheSizeRule) {
    const struct {
        int width, height, shadow, pw, ph;
        int w, h, bw, bh;
    } cases[] = {
        {-60, -60, 5, 640, 480, 55, 41, 60, 46},    // keep proportions, landscape
        {-60, -60, 5, 480, 640, 41, 54, 46, 59},    // portrait: the second Trunc loses a pixel
        {60, 60, 5, 640, 480, 55, 55, 60, 60},      // stretched
        {-60, -80, 5, 480, 640, 41, 54, 46, 59},    // only |width| sets the box
        {0, 0, 5, 640, 480, 640, 480, 645, 485},    // full size with the shadow outside
        {0, 0, 0, 640, 480, 640, 480, 640, 480},    // no shadow: no strips
        {100, 0, 0, 640, 480, 100, 480, 100, 480},  // one side of its own size
        {-60, -60, 0, 0, 480, 1, 1, 1, 1},          // an empty picture
        {10, 10, 10, 640, 480, 1, 1, 11, 11},       // the shadow takes everything: one pixel stays
        {-10, -10, 12, 640, 480, 1, 1, 13, 13},
    };
    for (const auto& c : cases) {
        // In the first row the side 60 less the shadow 5 leaves 55, and 55 * 480 / 640 = 41.25 is
        // cut to 41; adding the strips back gives 60 x 46. In the portrait row the width is cut
        // first, 41.25 to 41, and the height follows from the cut width: 41 * 640 / 480 = 54.67,
        // so 54 and not 55.
        const TJPEGTargetSize t = ComputeJPEGTargetSize(c.width, c.height, c.shadow, c.pw, c.ph);
        EXPECT_EQ((std::vector<int>{t.W, t.H, t.BitmapWidth, t.BitmapHeight}), (std::vector<int>{c.w, c.h, c.bw, c.bh}))
            << c.width << " " << c.height << " " << c.shadow << " " << c.pw << "x" << c.ph;
    }
}

// The rows expect the largest divisor whose reduced picture, with sides rounded up, is still at
// least twice the target in both directions. 880 x 580 divided by 8 gives 110 x 73, enough for 55
// x 36; 871 gives only 109, one short of 110, so the divisor drops to 4. A target of 161 needs 322
// columns and half of 640 is 320, so that picture is decoded in full.
TEST(JPEGTargetSize, DCTScalingKeepsTwiceTheArea) {
    const struct {
        int pw, ph, w, h, divisor;
    } cases[] = {
        {6000, 4000, 55, 36, 8}, {880, 580, 55, 36, 8},   {871, 580, 55, 36, 4},
        {640, 480, 55, 41, 4},   {640, 480, 160, 120, 2}, {640, 480, 161, 120, 1},
        {640, 480, 640, 480, 1}, {873, 100, 55, 6, 8},  // 873 / 8 rounds up to 110
    };
    for (const auto& c : cases)
        EXPECT_EQ(ThumbnailJPEGDivisor(c.pw, c.ph, c.w, c.h), c.divisor) << c.pw << "x" << c.ph << " " << c.w;
}

TEST(Shadow, FadesFromBlackToTheBackground) {
    // 8 x 6 picture area, S = 3, grey 200: worked out by hand from the rule
    // (-1 is the picture, left as it is).
    const int expected[9][11] = {
        {-1, -1, -1, -1, -1, -1, -1, -1, 200, 200, 200},
        {-1, -1, -1, -1, -1, -1, -1, -1, 133, 156, 178},
        {-1, -1, -1, -1, -1, -1, -1, -1, 67, 111, 156},
        {-1, -1, -1, -1, -1, -1, -1, -1, 0, 67, 133},
        {-1, -1, -1, -1, -1, -1, -1, -1, 0, 67, 133},
        {-1, -1, -1, -1, -1, -1, -1, -1, 0, 67, 133},
        {200, 133, 67, 0, 0, 0, 0, 0, 0, 67, 133},
        {200, 156, 111, 67, 67, 67, 67, 67, 67, 111, 156},
        {200, 178, 156, 133, 133, 133, 133, 133, 133, 156, 178},
    };
    // Along an edge the strip runs over 0/3, 1/3 and 2/3 of the background: 0, 67, 133. Where two
    // fades meet, their darkness multiplies: at (9, 7) it is 2/3 * 2/3 = 4/9, which leaves 5/9 of
    // 200 = 111.
    TBitmap bmp;
    bmp.SetPixelFormat(pf24bit);
    bmp.SetSize(11, 9);
    // 33 bytes are the 11 pixels of a row at 3 bytes each. The value 7 does not occur in the
    // table, so a picture pixel that DrawShadow touches by mistake shows up.
    for (int y = 0; y < 9; ++y) std::memset(bmp.ScanLine(y), 7, 33);
    DrawShadow(bmp, 8, 6, 3, RGBColor(200, 200, 200));
    for (int y = 0; y < 9; ++y)
        for (int x = 0; x < 11; ++x) {
            const std::uint8_t* p = bmp.ScanLine(y) + 3 * x;
            const int want = expected[y][x] < 0 ? 7 : expected[y][x];
            EXPECT_EQ((std::vector<int>{p[0], p[1], p[2]}), (std::vector<int>{want, want, want})) << x << "," << y;
        }
    // Channels in their places: (255, 128, 7) at two pixels.
    DrawShadow(bmp, 8, 6, 3, RGBColor(255, 128, 7));
    // The same weights as in the grey table apply to each channel: (9, 7) keeps 5/9 of the colour,
    // so 255, 128, 7 become 142, 71, 4. A 24-bit row stores blue first, hence the indexes 2, 1, 0
    // for red, green, blue.
    const std::uint8_t* a = bmp.ScanLine(7) + 3 * 9;
    EXPECT_EQ((std::vector<int>{a[2], a[1], a[0]}), (std::vector<int>{142, 71, 4}));
    // (9, 1) keeps 7/9 of the background: 198, 100, 5.
    const std::uint8_t* b = bmp.ScanLine(1) + 3 * 9;
    EXPECT_EQ((std::vector<int>{b[2], b[1], b[0]}), (std::vector<int>{198, 100, 5}));
}

namespace {

// Gives these tests a suite name of their own; everything they use comes from WebAlbumFixture.
class Conversion : public WebAlbumFixture {};

}  // namespace

TEST_F(Conversion, ThumbnailsAndFullSizePictures) {
    const QString landscape = Jpeg("land.jpg", 640, 480);
    const QString portrait = Bmp("port.bmp", 480, 640);
    const struct {
        QString source;
        int width, height, shadow;
        int w, h;
    } cases[] = {
        {landscape, -60, -60, 5, 60, 46}, {portrait, -60, -60, 5, 46, 59}, {landscape, 60, 60, 5, 60, 60},
        {portrait, 60, 80, 0, 60, 80},    {landscape, 0, 0, 5, 645, 485},  {portrait, 0, 0, 0, 480, 640},
    };
    auto run = Generator();
    for (const auto& c : cases) {
        // One target name serves every case, so each conversion has to replace the file of the one
        // before; a leftover would show the wrong size.
        const QString target = dir.filePath("out.jpg");
        ASSERT_TRUE(run->ConvertToJPEG(c.source, target, c.width, c.height, c.shadow, {1, 40}, clBlack));
        TJPEGImage out;
        out.LoadFromFile(target);
        EXPECT_EQ(out.Width(), c.w) << c.source.toStdString() << " " << c.width;
        EXPECT_EQ(out.Height(), c.h);
        EXPECT_TRUE(out.IsProgressive());
    }
    // The shadow fades into the page background: BGColor, system colours resolved.
    preset.BGColor = RGBColor(0, 0, 255);
    const QString target = dir.filePath("shadow.jpg");
    // The run was made before BGColor changed, so the new colour has to be read at conversion
    // time. The clRed argument must not reach the shadow, which the red check on the outer column
    // proves.
    ASSERT_TRUE(run->ConvertToJPEG(landscape, target, 0, 0, 5, {0, 100}, clRed));
    const QImage img(target);
    EXPECT_LT(qBlue(img.pixel(640, 240)), 40);   // black next to the picture
    // With five columns of shadow the last one, x = 644, has 4/5 of the background: 255 * 4 / 5 =
    // 204, well over the limit even after JPEG loss.
    EXPECT_GT(qBlue(img.pixel(644, 240)), 170);  // nearly the background outside
    EXPECT_LT(qRed(img.pixel(644, 240)), 40);

    // A source that is missing or cannot be decoded is reported by the return value; no exception
    // may leave the call.
    EXPECT_FALSE(run->ConvertToJPEG(dir.filePath("missing.jpg"), target, 0, 0, 0, {0, 90}, clBlack));
    EXPECT_FALSE(run->ConvertToJPEG(WriteFile(dir, "bad.jpg", "no JPEG"), target, 0, 0, 0, {0, 90}, clBlack));
}

TEST_F(Conversion, MetafilesShowThePicturesBackgroundOthersAreDrawnAsLoaded) {
    auto run = Generator();
    const QString target = dir.filePath("wmf.jpg");
    ASSERT_TRUE(run->ConvertToJPEG(TestDataPath("metafile/drawing.wmf"), target, 0, 0, 0, {0, 100}, clLime));
    const QImage wmf(target);
    ASSERT_FALSE(wmf.isNull());
    EXPECT_GT(qGreen(wmf.pixel(1, 1)), 200);  // outside the circle
    // Lime has no red, so a low red value tells the lime fill from a white one, which would pass
    // the green check as well.
    EXPECT_LT(qRed(wmf.pixel(1, 1)), 50);
    EXPECT_GT(qRed(wmf.pixel(wmf.width() / 2, wmf.height() / 2)), 200);

    QImage png(20, 20, QImage::Format_ARGB32);
    png.fill(Qt::transparent);
    png.save(dir.filePath("clear.png"));
    ASSERT_TRUE(run->ConvertToJPEG(dir.filePath("clear.png"), target, 0, 0, 0, {0, 100}, clLime));
    // A lime fill would give red 0 here, so a high red value shows that the colour argument was
    // ignored for this PNG.
    EXPECT_GT(qRed(QImage(target).pixel(10, 10)), 200);  // as loaded: no fill behind it
}

TEST_F(Conversion, ATargetOverTheMemoryCapIsAFailedConversion) {
    const QString source = Jpeg("big.jpg", 400, 300);
    auto run = Generator();
    // The cap leaves room for 400 x 300 pixels at 3 bytes, 360000, plus 10. With the shadow the
    // target needs at least 405 * 305 * 3 = 370575 bytes and is refused, although the source
    // itself fits.
    GraphicsLimits::SetMemoryCap(400 * 300 * 3 + 10);
    const QString target = dir.filePath("t.jpg");
    EXPECT_FALSE(run->ConvertToJPEG(source, target, 0, 0, 5, {0, 90}, clBlack));  // 405 x 305
    EXPECT_TRUE(run->ConvertToJPEG(source, target, 0, 0, 0, {0, 90}, clBlack));
    // The cap is static and would hold for later tests too. The two checks above are EXPECTs, not
    // ASSERTs, so a failure there still reaches this reset.
    GraphicsLimits::SetMemoryCap(GraphicsLimits::DefaultMemoryCap);
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("t_.jpg")));
}

TEST_F(Conversion, DCTScaledThumbnailsLookLikeFullyDecodedOnes) {
    const QString source = Jpeg("smooth.jpg", 1600, 1200);
    auto run = Generator();
    const QString scaled = dir.filePath("scaled.jpg");
    // By the divisor rule 1600 x 1200 is decoded at a quarter, 400 x 300, because an eighth would
    // be 200 columns and 240 are needed.
    ASSERT_TRUE(run->ConvertToJPEG(source, scaled, -120, -120, 0, {0, 100}, clBlack));
    // The same picture fully decoded, as a bitmap file (no DCT scaling).
    TJPEGImage full;
    full.LoadFromFile(source);
    TBitmap(full.Bitmap()).SaveToFile(dir.filePath("full.bmp"));
    const QString unscaled = dir.filePath("unscaled.jpg");
    ASSERT_TRUE(run->ConvertToJPEG(dir.filePath("full.bmp"), unscaled, -120, -120, 0, {0, 100}, clBlack));
    const QImage a(scaled), b(unscaled);
    ASSERT_EQ(a.size(), QSize(120, 90));
    // Must stop the test on a mismatch, since the loop below reads both pictures with the
    // coordinates of the first.
    ASSERT_EQ(b.size(), a.size());
    double sum = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            sum += std::abs(qRed(a.pixel(x, y)) - qRed(b.pixel(x, y))) +
                   std::abs(qGreen(a.pixel(x, y)) - qGreen(b.pixel(x, y))) +
                   std::abs(qBlue(a.pixel(x, y)) - qBlue(b.pixel(x, y)));
    // The mean difference per channel, on the scale of 0 to 255: the sum covers three channels of
    // every pixel.
    EXPECT_LE(sum / (3.0 * a.width() * a.height()), 3.0);
}

TEST_F(Conversion, ProgressFillsTheFileBarAQuarterForLoadingThreeForSaving) {
    TProgressBar bar;
    view.File = &bar;
    bar.SetMax(200);
    auto run = Generator();
    const struct {
        bool load;
        int percent, position;
    } cases[] = {{true, 0, 0},   {true, 50, 25},   {true, 100, 50},   {true, 10, 5},
                 {false, 0, 50}, {false, 50, 125}, {false, 100, 200}, {false, 10, 65}};
    for (const auto& c : cases) {
        // Loading fills the first quarter of the bar and saving the rest. With a maximum of 200,
        // loading at 50 percent gives 25, and saving at 50 percent gives 50 + 75 = 125.
        c.load ? run->LoadProgress(c.percent) : run->SaveProgress(c.percent);
        EXPECT_EQ(bar.Position(), c.position) << c.load << " " << c.percent;
    }
    // Messages are handled only when what the bar shows changes.
    view.Pumps = 0;
    // The bar stands at 65 after the table, so the first call moves it to 200 and pumps once; the
    // second changes nothing and must not pump.
    run->SaveProgress(100);
    run->SaveProgress(100);
    EXPECT_EQ(view.Pumps, 1);
    // Going back counts as a change too: 50 + 30 = 80.
    run->SaveProgress(20);
    EXPECT_EQ(view.Pumps, 2);
    // The bar is a local and dies before the fixture does, so the view must not keep its address.
    view.File = nullptr;
}

TEST_F(Conversion, PublishedNamesAndLinks) {
    const QString bild = Bmp("Bild.BMP", 32, 24);
    QDir().mkpath(dir.filePath("Other"));
    const QString foto = Jpeg("Foto.JPG", 32, 24);
    // Differs from bild in folder and type, but both would be published as bild.jpg.
    const QString twin = Jpeg("Other/bild.jpg", 32, 24);
    struct Case {
        const char* name;
        QString source;
        bool internet, shadow;
        QString link;
        QString file;  // written into the picture folder, empty for none
    };
    const QString album = dir.filePath("album");
    const std::vector<Case> cases = {
        {"converted", bild, true, false, "./images/bild.jpg", "bild.jpg"},
        {"copied", foto, true, false, "./images/foto.jpg", "foto.jpg"},
        {"same name, other folder", twin, true, false, "./images/bild_.jpg", "bild_.jpg"},
        {"local: the source itself", foto, false, false, FileURL(foto), ""},
        {"converted also locally", bild, false, false, "./images/bild__.jpg", "bild__.jpg"},
        {"the shadow converts everything", foto, true, true, "./images/foto_.jpg", "foto_.jpg"},
    };
    // The order of the cases matters: they share one album, and a name already taken there gets
    // another underscore. Bild.BMP takes bild.jpg, the twin bild_.jpg, and Bild.BMP published
    // again bild__.jpg. As every case has a new run, the taken names must be found on disk.
    for (const Case& c : cases) {
        preset.ForInternet = c.internet;
        preset.GenerateShadow = c.shadow;
        auto run = Generator();
        // PublishPicture is called without Run here, so the test makes the picture folder itself.
        ASSERT_TRUE(ForceDir(run->PictureFolder()));
        TPicInfoObject picture;
        picture.FileName = c.source;
        EXPECT_EQ(run->PublishPicture(picture).PictureLink, c.link) << c.name;
        if (!c.file.isEmpty()) {
            EXPECT_TRUE(QFileInfo::exists(album + "/images/" + c.file)) << c.name;
        }
        EXPECT_TRUE(run->Missing.isEmpty()) << c.name;
    }
    // The stored name may be a Windows one: the file that is found is used,
    // and its case is kept in the local link.
    preset.ForInternet = false;
    preset.GenerateShadow = false;
    auto run = Generator();
    TPicInfoObject moved;
    // Neither the folder nor the case of the name matches the file on disk, which is Foto.JPG in
    // the test folder.
    moved.FileName = "C:\\Bilder\\FOTO.JPG";
    EXPECT_EQ(run->PublishPicture(moved).PictureLink, FileURL(foto));
    // A source that is nowhere is named as missing.
    moved.FileName = dir.filePath("gone.jpg");
    preset.ForInternet = true;
    auto again = Generator();
    // The link is still formed from the name although nothing can be written; a caller has to look
    // at Missing to learn that the picture failed.
    EXPECT_EQ(again->PublishPicture(moved).PictureLink, "./images/gone.jpg");
    EXPECT_EQ(again->Missing, QStringList{dir.filePath("gone.jpg")});
}
