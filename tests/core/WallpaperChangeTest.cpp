/*
 * Tests how a picture becomes the desktop background, from the placement arithmetic up to choosing
 * a picture out of a saved show. The fixture replaces the desktop with a recorder that notes each
 * path handed over and answers from a queue, and it redirects screen size, program folder and data
 * home. A picture is either handed over as its own file or drawn into a screen-sized bitmap in the
 * data folder, so the recorded path tells which way was taken. The show tests go through a saved
 * document and saved settings.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>

#include <deque>
#include <utility>
#include <vector>

#include "TestSupport.h"
#include "core/Setup.h"
#include "core/Tools.h"
#include "platform/devices/Wallpaper.h"
#include "platform/graphics/Graphics.h"
#include "platform/system/Application.h"
#include "platform/system/Exceptions.h"

#include <algorithm>
#include <tuple>

TEST(WallpaperPlacement, SizesAndPlacesAsTheExtendedArithmeticDid) {
    struct Case {
        int PW, PH;
        bool zoom, keep, center;
        TWallpaperRect expected;
    };
    // With zoom and kept proportions, 300x400 takes the full height of 768, so its width is 300 *
    // 768 / 400 = 576 and its left margin (1024 - 576) / 2 = 224. For 3000x1000 the width limits:
    // 1024 wide, 341 high. An odd remainder rounds the margin up: (768 - 341) / 2 = 213.5 becomes
    // 214. A side of zero must not divide by zero; it stays 0 and the other side becomes 1.
    const Case cases[] = {
        {400, 300, true, true, true, {0, 0, 1024, 768}},
        {300, 400, true, true, true, {224, 0, 576, 768}},
        {300, 400, true, true, false, {0, 0, 576, 768}},
        {2000, 1000, false, true, true, {0, 0, 2000, 1000}},  // cut at the screen's edges
        {400, 300, false, true, true, {312, 234, 400, 300}},
        {400, 300, true, false, true, {0, 0, 1024, 768}},
        {3000, 1000, true, true, true, {0, 214, 1024, 341}},  // as wide as the screen at most
        {5, 84, true, true, true, {490, 7, 45, 755}},         // 756 in double precision
        {7, 0, true, true, true, {512, 384, 1, 0}},
        {0, 7, true, true, true, {512, 384, 0, 1}},
    };
    for (const Case& c : cases) {
        const TWallpaperRect r = WallpaperPlacement(1024, 768, c.PW, c.PH, c.zoom, c.keep, c.center);
        // Compared as one tuple, so a failing case reports all four numbers together.
        EXPECT_EQ(std::make_tuple(r.X, r.Y, r.W, r.H),
                  std::make_tuple(c.expected.X, c.expected.Y, c.expected.W, c.expected.H))
            << c.PW << "x" << c.PH << " zoom " << c.zoom << " keep " << c.keep << " center " << c.center;
    }
}

namespace {

// The desktop replaced by a recorder; a small screen; the bitmap's folder
// in a temporary data home.
class WallpaperFixture : public ::testing::Test {
protected:
    void SetUp() override {
        InitPictureLoading();
        ResetSettings();
        Application::SetProgramDirForTesting(Dir.filePath("prog"));
        // The variable belongs to the whole process, so the old value is kept for TearDown. The
        // generated bitmaps then land under the temporary folder and not in the user's own data.
        SavedDataHome = qgetenv("XDG_DATA_HOME");
        qputenv("XDG_DATA_HOME", QFile::encodeName(Dir.filePath("data")));
        SetWallpaperScreenSizeForTesting(QSize(64, 48));
        // Stands for the desktop: it records the path and the persist flag, then gives the next
        // queued answer, or true once the queue is empty.
        Wallpaper::SetBackendForTesting([this](const QString& path, bool persist) {
            Handed.emplace_back(path, persist);
            if (Answers.empty()) return true;
            const bool answer = Answers.front();
            Answers.pop_front();
            return answer;
        });
    }
    // Everything undone here is global state that would leak into later tests. The memory cap is
    // included because one test lowers it.
    void TearDown() override {
        Wallpaper::SetBackendForTesting({});
        SetWallpaperScreenSizeForTesting({});
        GraphicsLimits::SetMemoryCap(GraphicsLimits::DefaultMemoryCap);
        qputenv("XDG_DATA_HOME", SavedDataHome);
        Application::SetProgramDirForTesting({});
        ResetSettings();
    }
    // A plain-coloured picture file in Qt's own writer.
    QString Picture(const QString& name, QSize size, QColor color) {
        QImage image(size, QImage::Format_RGB32);
        image.fill(color);
        const QString path = Dir.filePath(name);
        QDir().mkpath(QFileInfo(path).path());
        // The format follows the suffix without regard to case, and anything but PNG is written as
        // BMP. EXPECT is used because ASSERT cannot appear in a function that returns a value.
        EXPECT_TRUE(image.save(path, QFileInfo(name).suffix().toUpper() == "PNG" ? "PNG" : "BMP"));
        return path;
    }
    static TPicInfoObject Record(const QString& fileName) {
        TPicInfoObject record;
        record.FileName = fileName;
        return record;
    }
    QString Folder() const { return Dir.filePath("data/Lumivex/"); }
    // Hidden files are listed too, so a leftover temporary file would be counted. A folder that
    // does not exist gives an empty list.
    QStringList Written() const { return QDir(Folder()).entryList(QDir::Files | QDir::Hidden); }

    QTemporaryDir Dir;
    QByteArray SavedDataHome;
    std::vector<std::pair<QString, bool>> Handed;
    std::deque<bool> Answers;  // the desktop's answers in turn, then yes
};

}  // namespace

TEST_F(WallpaperFixture, ABitmapWithTheDesktopsSettingsIsHandedOverItself) {
    BackgroundLumivexPrefs = false;
    // The capital suffix shows that a bitmap is recognised regardless of case.
    for (const QString name : {"bild.bmp", "GROSS.BMP"}) {
        Handed.clear();
        const QString path = Picture(name, QSize(8, 6), Qt::red);
        EXPECT_TRUE(SetAsWallpaper(Record(path), QString()));
        ASSERT_EQ(Handed.size(), 1u);
        // The flag is false with BackgroundSaveChange left as ResetSettings sets it; the next test
        // turns that on and expects true.
        EXPECT_EQ(Handed[0], std::make_pair(path, false));
    }
    EXPECT_TRUE(Written().isEmpty());
}

TEST_F(WallpaperFixture, OtherwiseTheScreenSizedBitmapIsDrawnAndHandedOver) {
    struct Case {
        const char* name;
        bool lumivexPrefs;
    };
    // A bitmap is drawn anew only when the program's own settings apply, a PNG in either case,
    // since it is not handed over as it is.
    for (const Case c : {Case{"bild.bmp", true}, Case{"bild.png", false}, Case{"bild.png", true}}) {
        Handed.clear();
        BackgroundLumivexPrefs = c.lumivexPrefs;
        BackgroundSaveChange = true;
        TPicInfoObject record = Record(Picture(c.name, QSize(8, 6), Qt::red));
        // Without zoom the picture keeps its 8x6 pixels and is centred on the 64x48 screen: (64 -
        // 8) / 2 = 28 and (48 - 6) / 2 = 21. It covers columns 28 to 35 and rows 21 to 26, and the
        // rest shows the background colour.
        record.ZoomImage = false;
        record.BgColor = RGBColor(0, 0, 255);
        EXPECT_TRUE(SetAsWallpaper(record, QString())) << c.name;
        ASSERT_EQ(Handed.size(), 1u) << c.name;
        EXPECT_TRUE(Handed[0].second);
        EXPECT_EQ(QFileInfo(Handed[0].first).path() + "/", Folder());
        const QImage written(Handed[0].first);
        ASSERT_EQ(written.size(), QSize(64, 48)) << c.name;
        // The length is given explicitly because the second byte is zero and would end a C string.
        // BMP numbers are little-endian, so 24 is stored as 18 00.
        EXPECT_EQ(ReadFileBytes(Handed[0].first).mid(28, 2), QByteArray("\x18\x00", 2));  // biBitCount 24
        EXPECT_EQ(written.pixel(0, 0), qRgb(0, 0, 255));
        EXPECT_EQ(written.pixel(63, 47), qRgb(0, 0, 255));
        EXPECT_EQ(written.pixel(27, 20), qRgb(0, 0, 255));  // just outside the picture at (28, 21)
        EXPECT_EQ(written.pixel(28, 21), qRgb(255, 0, 0));
        // The last pixel of the picture, which together with the first one pins down its size as
        // well as its place.
        EXPECT_EQ(written.pixel(35, 26), qRgb(255, 0, 0));
    }
}

TEST_F(WallpaperFixture, TheBitmapAlternatesBetweenTwoNames) {
    const TPicInfoObject record = Record(Picture("bild.png", QSize(8, 6), Qt::red));
    // Each call has to hand over a different path from the call before, and the third returns to
    // the first name, so no more than two files pile up.
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(SetAsWallpaper(record, QString()));
    ASSERT_EQ(Handed.size(), 3u);
    EXPECT_EQ(Handed[0].first, Folder() + "Lumivex - Hintergrundbild.bmp");
    EXPECT_EQ(Handed[1].first, Folder() + "Lumivex - Hintergrundbild 2.bmp");
    EXPECT_EQ(Handed[2].first, Handed[0].first);
    EXPECT_EQ(Written().size(), 2);
}

TEST_F(WallpaperFixture, AScreenBeyondTheMemoryCapIsLackOfMemory) {
    const TPicInfoObject record = Record(Picture("klein.png", QSize(4, 4), Qt::red));
    // The screen bitmap needs 64 * 48 * 3 = 9216 bytes and the cap is one less. The 4x4 picture
    // itself fits easily, so the error comes from the screen's size.
    GraphicsLimits::SetMemoryCap(64 * 48 * 3 - 1);
    try {
        SetAsWallpaper(record, QString());
        ADD_FAILURE() << "no error";
    } catch (const EOutOfMemory& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Nicht genügend Arbeitsspeicher!"));
    }
    EXPECT_TRUE(Handed.empty());
}

TEST_F(WallpaperFixture, MissingOrInvalidPicturesSetNothing) {
    WriteFile(Dir, "bild.xyz", "kein Bild");
    // A missing file and an unknown suffix both give false without an exception, unlike the
    // damaged PNG below, whose suffix is known and whose content cannot be read.
    for (const QString name : {"fehlt.png", "bild.xyz"})
        EXPECT_FALSE(SetAsWallpaper(Record(Dir.filePath(name)), QString())) << name.toStdString();
    // A picture class's own error is passed on to the caller.
    WriteFile(Dir, "kaputt.png", "kein Bild");
    EXPECT_ANY_THROW(SetAsWallpaper(Record(Dir.filePath("kaputt.png")), QString()));
    EXPECT_TRUE(Handed.empty());
    // The desktop's refusal is the result as well.
    Answers = {false};
    EXPECT_FALSE(SetAsWallpaper(Record(Picture("bild.png", QSize(8, 6), Qt::red)), QString()));
}

TEST_F(WallpaperFixture, PicturesAreFoundBesideTheDocument) {
    const QString beside = Picture("Urlaub/strand.bmp", QSize(8, 6), Qt::red);
    BackgroundLumivexPrefs = false;
    // The stored Windows path does not exist here, so its bare name, strand.bmp, is looked up in
    // the folder of the document passed as second argument.
    EXPECT_TRUE(SetAsWallpaper(Record("C:\\Bilder\\strand.bmp"), Dir.filePath("Urlaub/Urlaub.lvx")));
    ASSERT_EQ(Handed.size(), 1u);
    EXPECT_EQ(Handed[0].first, beside);
    // No strand.bmp lies beside this path, so the same record now finds nothing.
    EXPECT_FALSE(SetAsWallpaper(Record("C:\\Bilder\\strand.bmp"), ProgramDir()));
}

// --- From a document ---------------------------------------------------------

namespace {

class ShowWallpaperFixture : public WallpaperFixture {
protected:
    // Five bitmaps, of which those named take part. The program settings
    // in the store hand bitmaps over themselves, so the path tells which.
    QString Document(const std::vector<int>& takingPart) {
        TLumivex show;
        for (int i = 0; i < 5; ++i) {
            TPicInfoObject record = Record(Picture(QStringLiteral("bild%1.bmp").arg(i), QSize(8, 6), Qt::red));
            record.ShowImage = std::find(takingPart.begin(), takingPart.end(), i) != takingPart.end();
            show.Add(record);
        }
        const QString path = Dir.filePath("show.lvx");
        EXPECT_TRUE(show.SaveToFile(path));
        BackgroundLumivexPrefs = false;
        EXPECT_TRUE(SaveSettings());
        // Puts the settings in memory back to their defaults after saving, so that the value set
        // above can return only by being read from the store.
        ResetSettings();
        return path;
    }
};

}  // namespace

TEST_F(ShowWallpaperFixture, ThePictureThatTakesPartIsSetWhereverTheShuffleLeavesIt) {
    // The order is shuffled, so each of the five places is tried as the only one taking part; the
    // path must match whatever the order turns out to be.
    for (int only = 0; only < 5; ++only) {
        Handed.clear();
        MessageRecorder boxes;
        EXPECT_TRUE(ChangeWallpaperFromShow(Document({only})));
        ASSERT_EQ(Handed.size(), 1u) << only;
        EXPECT_EQ(Handed[0].first, Dir.filePath(QStringLiteral("bild%1.bmp").arg(only)));
        EXPECT_TRUE(boxes.Boxes.empty());
    }
}

TEST_F(ShowWallpaperFixture, AFailedPictureLetsTheNextOneTry) {
    // One refusal is queued, and the recorder answers yes after that, so the second candidate
    // succeeds.
    Answers = {false};
    EXPECT_TRUE(ChangeWallpaperFromShow(Document({1, 3})));
    ASSERT_EQ(Handed.size(), 2u);
    // Which of the two comes first depends on the shuffle, so only their being different can be
    // checked.
    EXPECT_NE(Handed[0].first, Handed[1].first);
}

TEST_F(ShowWallpaperFixture, NothingTakingPartOrNoDocumentSetsNothing) {
    MessageRecorder boxes;
    // A readable show with no picture taking part fails silently; the message boxes are kept for a
    // document that is missing or unreadable.
    EXPECT_FALSE(ChangeWallpaperFromShow(Document({})));
    EXPECT_TRUE(boxes.Boxes.empty());
    EXPECT_FALSE(ChangeWallpaperFromShow(Dir.filePath("fehlt.lvx")));
    ASSERT_EQ(boxes.Boxes.size(), 1u);
    EXPECT_EQ(boxes.Boxes[0].kind, MessageBoxRecord::Show);
    EXPECT_EQ(boxes.Boxes[0].text, "Die Datei \"" + Dir.filePath("fehlt.lvx") +
                                       "\" wurde nicht gefunden!\r\rDas Hintergrundbild kann deshalb nicht "
                                       "gewechselt werden.");
    WriteFile(Dir, "kaputt.lvx", "keine Lumivex");
    EXPECT_FALSE(ChangeWallpaperFromShow(Dir.filePath("kaputt.lvx")));
    // The recorder still holds the box for the missing file, so two means that the damaged
    // document added exactly one.
    EXPECT_EQ(boxes.Boxes.size(), 2u);  // the document's own message
    EXPECT_TRUE(Handed.empty());
}

TEST_F(ShowWallpaperFixture, PicturesAreFoundBesideTheDocumentByTheirBareName) {
    TLumivex show;
    // ShowImage is left at its default, and the test depends on that default letting the picture
    // take part.
    show.Add(Record("D:\\Fotos\\strand.bmp"));
    const QString document = Dir.filePath("Reise/reise.lvx");
    // The folder has to exist before the document is saved into it.
    QDir().mkpath(Dir.filePath("Reise"));
    ASSERT_TRUE(show.SaveToFile(document));
    const QString beside = Picture("Reise/strand.bmp", QSize(8, 6), Qt::red);
    BackgroundLumivexPrefs = false;
    ASSERT_TRUE(SaveSettings());
    EXPECT_TRUE(ChangeWallpaperFromShow(document));
    ASSERT_EQ(Handed.size(), 1u);
    EXPECT_EQ(Handed[0].first, beside);
}
