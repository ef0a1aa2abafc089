/*
 * Tests TJPEGImage, mostly on pictures made here: a bitmap of known colours is compressed in
 * memory, loaded back, in some tests with bytes changed, and the decoded pixels are checked
 * against the known colours. Loading takes the size from the header and keeps the bytes; pixels
 * are decoded at the first Bitmap, DIBNeeded or DecodeInto, and progress calls and memory refusals
 * come there too. Scale and greyscale are therefore set between loading and decoding. The memory
 * cap is static state that outlives a test, which is why it is changed through a guard.
 */
#include <gtest/gtest.h>

#include <QBuffer>
#include <QFile>
#include <QImage>

#include <stdexcept>
#include <vector>

#include "TestSupport.h"
#include "platform/graphics/Graphics.h"
#include "platform/graphics/JPEG.h"
#include "platform/graphics/PictureClasses.h"
#include "platform/system/Exceptions.h"

namespace {

// Lowers the cap for one scope and restores it even when an assertion leaves the test early. The
// destructor sets the default, not the value found before, so guards must not be nested.
struct CapGuard {
    explicit CapGuard(std::int64_t cap) { GraphicsLimits::SetMemoryCap(cap); }
    ~CapGuard() { GraphicsLimits::SetMemoryCap(GraphicsLimits::DefaultMemoryCap); }
};

// A bitmap with smooth colour ramps (JPEG keeps them well) and a black
// square in the top left corner.
TBitmap TestBitmap(int w, int h) {
    TBitmap bmp;
    bmp.SetPixelFormat(pf24bit);
    bmp.SetSize(w, h);
    // Red runs from 0 at the left edge to 255 at the right, blue likewise from top to bottom, and
    // green stays at 128, so the expected colour of a pixel follows from its position. The max
    // keeps the division valid for a width or height of 1.
    for (int y = 0; y < h; ++y) {
        std::uint8_t* row = bmp.ScanLine(y);
        for (int x = 0; x < w; ++x) {
            row[3 * x] = std::uint8_t(255 * y / std::max(1, h - 1));      // blue
            row[3 * x + 1] = 128;                                         // green
            row[3 * x + 2] = std::uint8_t(255 * x / std::max(1, w - 1));  // red
            // The square covers a quarter of each side, for example 16 × 12 pixels of a 64 × 48
            // picture. Tests that look for black must stay inside it after scaling.
            if (x < w / 4 && y < h / 4) row[3 * x] = row[3 * x + 1] = row[3 * x + 2] = 0;
        }
    }
    return bmp;
}

// Quality and progressive mode are set after Assign and before SaveToStream, because compression
// takes place on saving and uses the settings of that moment.
QByteArray Encode(const TBitmap& bmp, int quality = 90, bool progressive = false) {
    TJPEGImage jpeg;
    jpeg.Assign(bmp);
    jpeg.SetCompressionQuality(quality);
    jpeg.SetProgressiveEncoding(progressive);
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    jpeg.SaveToStream(out);
    return out.data();
}

// The buffer is gone when this returns, yet tests decode later: the picture must hold the
// compressed bytes itself and not the stream.
void Load(TJPEGImage& jpeg, const QByteArray& data) {
    QBuffer in;
    in.setData(data);
    in.open(QIODevice::ReadOnly);
    jpeg.LoadFromStream(in);
}

// Works for pf24bit rows alone, where a pixel is three bytes in the order blue, green, red.
QRgb PixelOf(const TBitmap& bmp, int x, int y) {
    const std::uint8_t* p = bmp.ScanLine(y) + 3 * x;
    return qRgb(p[2], p[1], p[0]);
}

// Mean absolute difference per colour channel, on a scale of 0 to 255: a picture with every
// channel off by one gives 1.0. The bitmap must be pf24bit and not empty, and the reference at
// least as large.
double MeanDifference(const TBitmap& bmp, const QImage& reference) {
    const QImage ref = reference.convertToFormat(QImage::Format_RGB32);
    double sum = 0;
    for (int y = 0; y < bmp.Height(); ++y)
        for (int x = 0; x < bmp.Width(); ++x) {
            const QRgb a = PixelOf(bmp, x, y), b = ref.pixel(x, y);
            sum += std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) + std::abs(qBlue(a) - qBlue(b));
        }
    return sum / (3.0 * bmp.Width() * bmp.Height());
}

// The offsets of the scans (SOS markers) of a JPEG stream.
std::vector<qsizetype> ScanOffsets(const QByteArray& d) {
    std::vector<qsizetype> out;
    // Inside compressed scan data an FF data byte is followed by a stuffed 00, so the pair FF DA
    // cannot turn up there by chance.
    for (qsizetype i = 0; i + 1 < d.size(); ++i)
        if (quint8(d[i]) == 0xFF && quint8(d[i + 1]) == 0xDA) out.push_back(i);
    return out;
}

// Finds the frame header, FF C0 for baseline or FF C2 for progressive files, starting behind the
// two bytes of the start marker. The bound i + 9 keeps the size fields that SetSofSize writes
// inside the data. Returns -1 when there is none.
qsizetype SofOffset(const QByteArray& d) {
    for (qsizetype i = 2; i + 9 < d.size(); ++i)
        if (quint8(d[i]) == 0xFF && (quint8(d[i + 1]) == 0xC0 || quint8(d[i + 1]) == 0xC2)) return i;
    return -1;
}

// Marker, segment length and precision take five bytes, then come height and width, high byte
// first: 40000 is written as 9C 40. The pixel data is left alone, so header and scan no longer
// agree. A failed ASSERT leaves this helper, not the calling test.
void SetSofSize(QByteArray& d, int width, int height) {
    const qsizetype sof = SofOffset(d);
    ASSERT_GT(sof, 0);
    d[sof + 5] = char(height >> 8);
    d[sof + 6] = char(height & 0xFF);
    d[sof + 7] = char(width >> 8);
    d[sof + 8] = char(width & 0xFF);
}

}  // namespace

// The preview scale table: a 1600 × 1200 picture at every scale, sized
// from the header before any pixel is decoded.
TEST(JPEGImage, ScaledDecodingSizes) {
    const QByteArray data = Encode(TestBitmap(1600, 1200));
    struct Case {
        TJPEGScale scale;
        int w, h;
    };
    for (const Case c :
         {Case{jsFullSize, 1600, 1200}, Case{jsHalf, 800, 600}, Case{jsQuarter, 400, 300}, Case{jsEighth, 200, 150}}) {
        SCOPED_TRACE(int(c.scale));
        TJPEGImage jpeg;
        int progressCalls = 0;
        // Counting progress calls shows when decoding happens: the sizes below must be known while
        // the count is still 0.
        jpeg.OnProgress = [&](TGraphic&, TProgressStage, int) { ++progressCalls; };
        Load(jpeg, data);
        jpeg.SetScale(c.scale);
        EXPECT_EQ(jpeg.Width(), c.w);
        EXPECT_EQ(jpeg.Height(), c.h);
        EXPECT_EQ(jpeg.ImageWidth(), 1600);
        EXPECT_EQ(progressCalls, 0) << "nothing decoded before the first use";

        TBitmap target;
        jpeg.DecodeInto(target);
        EXPECT_EQ(target.Width(), c.w);
        EXPECT_EQ(target.Height(), c.h);
        EXPECT_EQ(target.PixelFormat(), pf24bit);
        EXPECT_GT(progressCalls, 0);
        // The black corner and the ramps survive the scaling.
        EXPECT_LT(qRed(PixelOf(target, 2, 2)), 30);
        // Two pixels in from the corner the ramps are still near 255 at every scale. At one
        // eighth, x = 198 stands for source columns 1584 to 1591, where red is about 253.
        const QRgb right = PixelOf(target, c.w - 2, c.h - 2);
        EXPECT_GT(qRed(right), 220);
        EXPECT_GT(qBlue(right), 220);
        EXPECT_NEAR(qGreen(right), 128, 12);
    }
}

// Scaled sizes round up: 1601 / 8 = 200.125 gives 201, 1199 / 8 = 149.875 gives 150 and 1601 / 2 =
// 800.5 gives 801. The size announced by Width must equal that of the decoded bitmap, or a caller
// would allocate the wrong one.
TEST(JPEGImage, OddSizesRoundUpAsTheDecoderDoes) {
    TJPEGImage jpeg;
    Load(jpeg, Encode(TestBitmap(1601, 1199)));
    jpeg.SetScale(jsEighth);
    EXPECT_EQ(jpeg.Width(), 201);
    EXPECT_EQ(jpeg.Height(), 150);
    EXPECT_EQ(jpeg.Bitmap().Width(), 201);
    EXPECT_EQ(jpeg.Bitmap().Height(), 150);
    jpeg.SetScale(jsHalf);  // drops the eighth-size pixels
    EXPECT_EQ(jpeg.Bitmap().Width(), 801);
}

// One colour, one grey and one CMYK file, all expected as pf24bit. The limit is a mean, which
// leaves room for rounding between the two decoders but not for swapped channels or a wrong colour
// conversion.
TEST(JPEGImage, DecodesLikeQtsReader) {
    for (const char* name : {"jpeg/hopper.jpg", "jpeg/hopper_gray.jpg", "jpeg/pil_sample_cmyk.jpg"}) {
        SCOPED_TRACE(name);
        TJPEGImage jpeg;
        jpeg.LoadFromFile(TestDataPath(QString::fromLatin1(name)));
        const QImage reference(TestDataPath(QString::fromLatin1(name)));
        ASSERT_FALSE(reference.isNull());
        EXPECT_EQ(jpeg.Width(), reference.width());
        EXPECT_EQ(jpeg.Height(), reference.height());
        const TBitmap& bmp = jpeg.Bitmap();
        ASSERT_EQ(bmp.PixelFormat(), pf24bit);
        EXPECT_LT(MeanDifference(bmp, reference), 1.5);
    }
}

TEST(JPEGImage, GreyFilesComeOutGrey) {
    TJPEGImage jpeg;
    jpeg.LoadFromFile(TestDataPath(QStringLiteral("jpeg/hopper_gray.jpg")));
    const TBitmap& bmp = jpeg.Bitmap();
    // Grey files are still delivered with three bytes per pixel, so grey means three equal
    // channels. ASSERT stops at the first coloured pixel instead of reporting hundreds.
    for (int y = 0; y < bmp.Height(); y += 7)
        for (int x = 0; x < bmp.Width(); x += 7) {
            const QRgb p = PixelOf(bmp, x, y);
            ASSERT_EQ(qRed(p), qGreen(p));
            ASSERT_EQ(qGreen(p), qBlue(p));
        }

    // Grayscale output of a colour file too.
    TJPEGImage colour;
    colour.LoadFromFile(TestDataPath(QStringLiteral("jpeg/hopper.jpg")));
    colour.SetGrayscale(true);
    const QRgb p = PixelOf(colour.Bitmap(), 10, 10);
    EXPECT_EQ(qRed(p), qBlue(p));
}

// Adobe's CMYK files store the inks inverted; read them wrongly and the
// picture comes out as a negative.
TEST(JPEGImage, AdobeCmykIsNotANegative) {
    TJPEGImage jpeg;
    jpeg.LoadFromFile(TestDataPath(QStringLiteral("jpeg/pil_sample_cmyk.jpg")));
    const TBitmap& bmp = jpeg.Bitmap();
    const QImage reference = QImage(TestDataPath(QStringLiteral("jpeg/pil_sample_cmyk.jpg")));
    EXPECT_LT(MeanDifference(bmp, reference), 1.5);
    QImage negative = reference.convertToFormat(QImage::Format_RGB32);
    negative.invertPixels();
    // The second comparison proves that the first can fail: a picture of mid greys would look much
    // like its own negative and pass either way.
    EXPECT_GT(MeanDifference(bmp, negative), 40);
}

TEST(JPEGImage, DamagedFilesAreInvalidGraphics) {
    const QByteArray good = Encode(TestBitmap(64, 48));
    QByteArray zeroWidth = good;
    SetSofSize(zeroWidth, 0, 48);
    QByteArray badTable = good;
    // FF C4 starts a Huffman table segment. Two bytes of marker and two of length precede the
    // class and id byte, hence i + 4.
    for (qsizetype i = 0; i + 4 < badTable.size(); ++i)
        if (quint8(badTable[i]) == 0xFF && quint8(badTable[i + 1]) == 0xC4) {
            badTable[i + 4] = char(0x7F);  // Huffman table class/id out of range
            break;
        }
    const std::vector<QByteArray> damaged = {
        QByteArray(),
        QByteArray("not a jpeg at all"),
        good.left(2),
        good.left(100),  // ends inside the header
        zeroWidth,
        badTable,
        QByteArray("\xFF\xD8\xFF\xD9", 4),
    };
    for (std::size_t i = 0; i < damaged.size(); ++i) {
        SCOPED_TRACE(i);
        // Loading and decoding stand in one block because the damage may show in either: an empty
        // file has no header to read, while a bad table may pass until decoding.
        EXPECT_THROW(
            {
                TJPEGImage jpeg;
                Load(jpeg, damaged[i]);
                jpeg.DIBNeeded();
            },
            EInvalidGraphic);
    }
    // After all those long jumps the decoder is as good as new.
    TJPEGImage jpeg;
    Load(jpeg, good);
    EXPECT_EQ(jpeg.Bitmap().Width(), 64);
}

// Cut inside the scan data the file still shows what arrived, the rest
// grey, as every viewer shows a half-copied picture.
TEST(JPEGImage, TruncatedScanDataStillDecodes) {
    const QByteArray good = Encode(TestBitmap(256, 256));
    TJPEGImage jpeg;
    // Baseline data runs from the top row down, so the first half of the file includes the black
    // corner checked below. Reaching the check at all means that the missing end raised nothing.
    Load(jpeg, good.left(good.size() / 2));
    const TBitmap& bmp = jpeg.Bitmap();
    EXPECT_EQ(bmp.Width(), 256);
    EXPECT_LT(qRed(PixelOf(bmp, 2, 2)), 30);  // top rows arrived
}

TEST(JPEGImage, FuzzedBytesNeverCrash) {
    const QByteArray good = Encode(TestBitmap(80, 60), 75, true);
    std::uint32_t seed = 12345;
    // A linear congruential generator on wrapping 32-bit arithmetic. The fixed seed gives the same
    // 300 damaged files on every run, so a failure can be repeated.
    auto next = [&seed] { return seed = seed * 1664525u + 1013904223u; };
    int decoded = 0;
    for (int round = 0; round < 300; ++round) {
        QByteArray d = good;
        const int flips = 1 + int(next() % 8);
        // The new byte comes from the top eight bits because the low bits of such a generator
        // repeat after short periods. Header and scan data are hit alike.
        for (int i = 0; i < flips; ++i) d[qsizetype(next() % quint32(d.size()))] = char(next() >> 24);
        try {
            TJPEGImage jpeg;
            Load(jpeg, d);
            jpeg.DIBNeeded();
            ++decoded;
        } catch (const EInvalidGraphic&) {
        } catch (const EOutOfMemory&) {}
    }
    // Without this the test would also pass if every file were refused at once and the decoder
    // hardly ran. An exception of another type than the two caught above fails the test.
    EXPECT_GT(decoded, 0);
}

// The property keeps the 0 it was given, and the encoder receives 1, which equal output for 0 and
// 1 shows. Values above the range are different: 250 is already stored as 100.
TEST(JPEGImage, QualityZeroReachesTheEncoderAsOne) {
    const TBitmap bmp = TestBitmap(120, 90);
    const QByteArray q0 = Encode(bmp, 0), q1 = Encode(bmp, 1), q100 = Encode(bmp, 100);
    EXPECT_EQ(q0, q1);
    EXPECT_GT(q100.size(), q1.size());
    TJPEGImage jpeg;
    jpeg.SetCompressionQuality(0);
    EXPECT_EQ(jpeg.CompressionQuality(), 0);
    jpeg.SetCompressionQuality(250);
    EXPECT_EQ(jpeg.CompressionQuality(), 100);
}

TEST(JPEGImage, EncodingRoundTrip) {
    const TBitmap bmp = TestBitmap(160, 120);
    for (bool progressive : {false, true}) {
        SCOPED_TRACE(progressive);
        TJPEGImage jpeg;
        Load(jpeg, Encode(bmp, 95, progressive));
        EXPECT_EQ(jpeg.IsProgressive(), progressive);
        EXPECT_EQ(jpeg.Width(), 160);
        // Compared with the source bitmap and not with another decoder's result, so the loss of
        // compression counts too and the limit is wider than 1.5.
        EXPECT_LT(MeanDifference(jpeg.Bitmap(), bmp.ToQImage()), 3.0);
    }
}

// The compression dialog: take a bitmap, set quality, compress, drop the
// pixels and show what the compressed data decodes to.
TEST(JPEGImage, SettingsApplyToTheNextCompression) {
    TJPEGImage jpeg;
    jpeg.Assign(TestBitmap(100, 80));
    jpeg.SetCompressionQuality(100);
    const QByteArray best = jpeg.Data();
    // The pixels are still held, so the next Data compresses them again with the new quality.
    // After FreeBitmap the compressed bytes are all that is left: Data must return them unchanged,
    // and Bitmap decodes from them.
    jpeg.SetCompressionQuality(5);
    const QByteArray worst = jpeg.Data();
    EXPECT_LT(worst.size(), best.size());
    jpeg.FreeBitmap();
    EXPECT_EQ(jpeg.Data(), worst);
    EXPECT_EQ(jpeg.Width(), 100);
    EXPECT_EQ(jpeg.Bitmap().Height(), 80);
}

TEST(JPEGImage, ProgressReportsStagesAndPercent) {
    const TBitmap bmp = TestBitmap(400, 300);
    std::vector<std::pair<TProgressStage, int>> seen;
    TJPEGImage jpeg;
    jpeg.OnProgress = [&](TGraphic& sender, TProgressStage stage, int percent) {
        EXPECT_EQ(&sender, &jpeg);
        seen.emplace_back(stage, percent);
    };
    jpeg.Assign(bmp);
    jpeg.SetProgressiveEncoding(true);
    jpeg.Compress();
    ASSERT_GE(seen.size(), 3u);
    EXPECT_EQ(seen.front(), std::make_pair(psStarting, 0));
    EXPECT_EQ(seen.back(), std::make_pair(psEnding, 100));
    // Compares neighbours between the first and the last report, which are checked above.
    // Percentages may repeat but must not fall; with just three reports the loop has nothing to
    // compare.
    for (std::size_t i = 2; i + 1 < seen.size(); ++i) EXPECT_GE(seen[i].second, seen[i - 1].second);

    seen.clear();
    // Dropping the pixels forces DIBNeeded to decode the data just compressed; with the bitmap
    // still there it would have nothing to do and report nothing.
    jpeg.FreeBitmap();
    jpeg.DIBNeeded();
    ASSERT_GE(seen.size(), 3u);
    EXPECT_EQ(seen.front().first, psStarting);
    EXPECT_EQ(seen.back().first, psEnding);
    EXPECT_TRUE(std::any_of(seen.begin(), seen.end(), [](auto& s) { return s.first == psRunning && s.second > 0; }));
}

// An exception from the handler must not unwind through libjpeg: it comes
// back once the decoder has been left, and the picture stays usable.
TEST(JPEGImage, ExceptionFromProgressHandlerArrivesIntact) {
    TJPEGImage jpeg;
    Load(jpeg, Encode(TestBitmap(640, 480), 90, true));
    int calls = 0;
    jpeg.OnProgress = [&](TGraphic&, TProgressStage stage, int) {
        // Throws at the second running report, when decoding is under way and the decoder has
        // state to clean up.
        if (stage == psRunning && ++calls == 2) throw EAbort();
    };
    EXPECT_THROW(jpeg.DIBNeeded(), EAbort);
    jpeg.OnProgress = nullptr;
    EXPECT_EQ(jpeg.Bitmap().Width(), 640);
}

TEST(JPEGImage, MemoryCapCountsTheDecodedSize) {
    // Encoded before the cap is lowered, as the source bitmap alone takes 1600 × 1200 × 3 =
    // 5,760,000 bytes. At one eighth 200 × 150 × 3 = 90,000 bytes fit.
    const QByteArray data = Encode(TestBitmap(1600, 1200));
    CapGuard cap(1000LL * 1000);  // below 1600 × 1200 × 3, above 200 × 150 × 3
    TJPEGImage jpeg;
    Load(jpeg, data);
    TBitmap target;
    EXPECT_THROW(jpeg.DecodeInto(target), EOutOfMemory);
    EXPECT_EQ(target.Width(), 0) << "refused before anything was allocated";
    jpeg.SetScale(jsEighth);
    jpeg.DecodeInto(target);
    EXPECT_EQ(target.Width(), 200);
}

// A progressive file keeps every coefficient of the full-size picture even
// when it is decoded at one eighth: a huge header must not let the decoder
// claim gigabytes.
TEST(JPEGImage, ProgressiveBombIsRefused) {
    // The file stays as small as a 64 × 64 picture and only its header claims 40000 × 40000. The
    // output at one eighth needs 75,000,000 bytes of the 104,857,600 allowed, but at two bytes
    // each the coefficients of the brightness channel alone come to 3.2 billion bytes.
    QByteArray bomb = Encode(TestBitmap(64, 64), 50, true);
    SetSofSize(bomb, 40000, 40000);
    CapGuard cap(100LL * 1024 * 1024);
    TJPEGImage jpeg;
    Load(jpeg, bomb);
    jpeg.SetScale(jsEighth);  // 5000 × 5000 × 3 fits the cap, the coefficients do not
    EXPECT_EQ(jpeg.Width(), 5000);
    EXPECT_THROW(jpeg.DIBNeeded(), EOutOfMemory);
}

TEST(JPEGImage, EndlessScansAreCutShort) {
    const QByteArray good = Encode(TestBitmap(64, 64), 50, true);
    const std::vector<qsizetype> scans = ScanOffsets(good);
    ASSERT_GE(scans.size(), 2u);
    // Takes the last scan from its marker up to the two bytes of the end marker, which must come
    // off so that the copies are read as further scans of the same picture.
    const QByteArray lastScan = good.mid(scans.back(), good.size() - 2 - scans.back());
    QByteArray many = good.left(good.size() - 2);
    for (int i = 0; i < 1200; ++i) many += lastScan;
    many += QByteArray("\xFF\xD9", 2);
    TJPEGImage jpeg;
    Load(jpeg, many);
    EXPECT_THROW(jpeg.DIBNeeded(), EInvalidGraphic);
}

TEST(JPEGImage, DrawsStretchedAndConvertsToBitmap) {
    TJPEGImage jpeg;
    Load(jpeg, Encode(TestBitmap(64, 48), 95));
    TBitmap canvas;
    canvas.SetPixelFormat(pf24bit);
    canvas.SetSize(128, 96);
    // Everything doubles, so the black square reaches to 32 × 24 and (10, 10) lies inside it,
    // while (125, 90) falls near the bright right edge.
    canvas.Canvas().StretchDraw(QRect(0, 0, 128, 96), jpeg);
    EXPECT_LT(qRed(PixelOf(canvas, 10, 10)), 30);
    EXPECT_GT(qRed(PixelOf(canvas, 125, 90)), 200);

    TBitmap copy;
    copy.Assign(jpeg);
    EXPECT_EQ(copy.Width(), 64);
    EXPECT_EQ(copy.PixelFormat(), pf24bit);

    auto clone = jpeg.Clone();
    EXPECT_STREQ(clone->ClassName(), "TJPEGImage");
    EXPECT_EQ(clone->Width(), 64);
}

TEST(PictureClasses, RegisteredWithGermanDescriptions) {
    // Has to run before FindFormat, which looks up what was registered. The cases mix upper and
    // lower case because the lookup must ignore it, and wmf and emf share a class but not a
    // description.
    RegisterPlatformPictureClasses();
    struct Case {
        const char* ext;
        const char* cls;
        const char* description;
    };
    for (const Case c : {Case{"jpg", "TJPEGImage", "JPEG-Grafikdatei"}, Case{"JPEG", "TJPEGImage", "JPEG-Grafikdatei"},
                         Case{"ico", "TIcon", "Symbol"}, Case{"wmf", "TMetafile", "Metadatei"},
                         Case{"Emf", "TMetafile", "Erweiterte Metadatei"}}) {
        SCOPED_TRACE(c.ext);
        const TPicture::FileFormat* f = TPicture::FindFormat(QString::fromLatin1(c.ext));
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(f->ClassName, QString::fromLatin1(c.cls));
        EXPECT_EQ(f->Description, QString::fromUtf8(c.description));
        EXPECT_STREQ(f->Create()->ClassName(), c.cls);
    }
    TPicture picture;
    picture.LoadFromFile(TestDataPath(QStringLiteral("jpeg/hopper.jpg")));
    EXPECT_STREQ(picture.Graphic()->ClassName(), "TJPEGImage");
}
