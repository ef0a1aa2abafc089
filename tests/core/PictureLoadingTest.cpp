/*
 * Tests how picture files are found, loaded and replaced by an error picture when loading fails.
 * The lookup tests build a small folder tree with a document on its own fake drive and compare the
 * path LocateFile returns with the file just placed, so the order of the Touch calls shows which
 * folder wins. The loading tests run sample and damaged files through LoadPicture and check the
 * returned code, the bitmap class and the global LoadedPictureWidth. Both fixtures set up shared
 * program state before a test, because the loader and the lookup read settings that are not passed
 * in.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <sys/stat.h>

#include "TestSupport.h"
#include "core/Setup.h"
#include "core/Tools.h"
#include "pictures/SmoothBmp.h"
#include "platform/graphics/Graphics.h"
#include "platform/system/Application.h"
#include "platform/ui/Image.h"

namespace {

// A temporary tree with a fake drive "E" (its own mount point), a program
// folder and helpers to place files.
class LocateFixture : public ::testing::Test {
protected:
    void SetUp() override {
        root = tmp.path() + "/";
        QDir().mkpath(root + "E/Show");
        QDir().mkpath(root + "prog");
        Application::SetProgramDirForTesting(root + "prog/");
        // Paths inside "E" report root + "E/" as their mount point and everything else reports
        // "/", so the document and the program folder count as being on different drives. "E"
        // without a slash needs its own comparison because the prefix test would miss it. The
        // lambda reads root through this, so it must be removed before the fixture is destroyed.
        SetMountPointResolver([this](const QString& folder) {
            return folder.startsWith(root + "E/") || folder == root + "E" ? root + "E/" : QStringLiteral("/");
        });
        doc = root + "E/Show/x.lvx";
        Touch(doc);
    }
    void TearDown() override {
        SetMountPointResolver({});
        Application::SetProgramDirForTesting(QString());
    }
    // Creates missing parent folders, then a one-byte file. A failed ASSERT_TRUE leaves just this
    // helper, so the calling test carries on with the failure recorded.
    void Touch(const QString& path) {
        QDir().mkpath(QFileInfo(path).path());
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("x");
    }
    QTemporaryDir tmp;
    QString root;
    QString doc;
};

}  // namespace

TEST_F(LocateFixture, MovedDriveChain) {
    // on another drive the stored folder is not followed
    Touch(root + "E/Bilder/a.jpg");
    EXPECT_EQ(LocateFile("C:\\Bilder\\a.jpg", doc), "");
    // next to the document
    Touch(root + "E/a.jpg");
    EXPECT_EQ(LocateFile("C:\\Bilder\\a.jpg", doc), root + "E/a.jpg");
    // Both copies exist from here on, so the next check shows that the document's own folder is
    // preferred to the root of its drive.
    Touch(root + "E/Show/a.jpg");
    EXPECT_EQ(LocateFile("C:\\Bilder\\a.jpg", doc), root + "E/Show/a.jpg");
}

TEST_F(LocateFixture, WindowsNameFoundWithoutRegardToCase) {
    Touch(root + "E/Show/a.jpg");
    EXPECT_EQ(LocateFile("C:\\Bilder\\Urlaub\\A.JPG", doc), root + "E/Show/a.jpg");
    // The document is empty here, so the stored path alone must lead to the file. Folder names and
    // file name differ in case, and the result carries the spelling found on disk.
    Touch(root + "E/Show/Urlaub/Bild.JPG");
    EXPECT_EQ(LocateFile(root + "e/show/URLAUB/bild.jpg", ""), root + "E/Show/Urlaub/Bild.JPG");
}

TEST_F(LocateFixture, RelativeNames) {
    Touch(root + "E/Bilder/a.jpg");
    // not under the program folder: under the root of the document's drive
    EXPECT_EQ(LocateFile("Bilder\\a.jpg", doc), root + "E/Bilder/a.jpg");
    // The same relative name now exists in both places, and the program folder wins over the drive
    // root.
    Touch(root + "prog/Bilder/a.jpg");
    EXPECT_EQ(LocateFile("Bilder\\a.jpg", doc), root + "prog/Bilder/a.jpg");
    Touch(root + "prog/b.jpg");
    EXPECT_EQ(LocateFile("b.jpg", doc), root + "prog/b.jpg");
    EXPECT_EQ(LocateFile("b.jpg", ""), root + "prog/b.jpg");
    EXPECT_EQ(LocateFile("", doc), "");
}

TEST_F(LocateFixture, OnlyRegularFilesCount) {
    // A folder can carry a picture's name, so a check for mere existence would wrongly accept it.
    QDir().mkpath(root + "E/Show/dir.jpg");
    EXPECT_EQ(LocateFile("dir.jpg", doc), "");
    // Opening a pipe that has no writer would block the reader, so it has to be rejected by its
    // type before anything reads it.
    ASSERT_EQ(::mkfifo(QFile::encodeName(root + "E/Show/fifo.jpg").constData(), 0600), 0);
    EXPECT_EQ(LocateFile("fifo.jpg", doc), "");
    EXPECT_EQ(LocateFile(root + "E/Show/x.lvx", ""), root + "E/Show/x.lvx");
}

// The larger divisor is kept as long as both reduced sides still cover the preview. 1600 / 8 = 200
// covers a width of 200 but not 201, which drops to 4. For 801 x 300 the height would allow 4, but
// 1600 / 2 = 800 is too narrow, so the width forces 1.
TEST(PictureLoading, JPEGPreviewDivisorTable) {
    EXPECT_EQ(JPEGPreviewDivisor(1600, 1200, 200, 150), 8);
    EXPECT_EQ(JPEGPreviewDivisor(1600, 1200, 201, 150), 4);
    EXPECT_EQ(JPEGPreviewDivisor(1600, 1200, 400, 300), 4);
    EXPECT_EQ(JPEGPreviewDivisor(1600, 1200, 401, 300), 2);
    EXPECT_EQ(JPEGPreviewDivisor(1600, 1200, 801, 300), 1);
}

class LoadFixture : public ::testing::Test {
protected:
    void SetUp() override {
        InitPictureLoading();
        ResetSettings();
    }
};

TEST_F(LoadFixture, MissingFileIsInvalidAndShowsErrorPicture) {
    TPicture pic;
    EXPECT_EQ(LoadPicture("/nonexistent/none.jpg", "", pic), lpInvalid);
    TImage image;
    // The size is set before loading because the error picture is drawn to the size of the image,
    // as the width check below shows.
    image.resize(120, 90);
    EXPECT_FALSE(LoadPictureIntoImage("/nonexistent/none.jpg", "", image));
    auto* bmp = dynamic_cast<TBitmap*>(image.Picture().Graphic());
    ASSERT_NE(bmp, nullptr);
    EXPECT_EQ(bmp->Width(), 120);
    // Converting to RGB32 gives opaque pixels, so they can be compared directly with qRgb().
    const QImage img = bmp->ToQImage().convertToFormat(QImage::Format_RGB32);
    // Columns 1 and 118 mirror each other in a width of 120, so each check meets one diagonal
    // close to its corner. Column 60 in row 2 lies far from both and shows the white background.
    EXPECT_EQ(qGray(img.pixel(1, 1)), 0);  // the crossing lines
    EXPECT_EQ(qGray(img.pixel(118, 1)), 0);
    EXPECT_EQ(img.pixel(60, 2), qRgb(255, 255, 255));
    int dark = 0;  // the two text lines above and below the middle
    for (int y = 20; y < 70; ++y)
        for (int x = 30; x < 90; ++x) dark += qGray(img.pixel(x, y)) < 128;
    EXPECT_GT(dark, 40);
}

TEST_F(LoadFixture, ErrorPictureTexts) {
    // the texts differ by code; the images do too
    QImage images[3];
    for (int code = 0; code < 3; ++code) {
        TPicture pic;
        DrawErrorPicture(pic, 200, 100, code);
        images[code] = static_cast<TBitmap*>(pic.Graphic())->ToQImage();
    }
    EXPECT_NE(images[0], images[1]);
    EXPECT_NE(images[1], images[2]);
    TPicture pic;
    // A code outside 0 to 2 gives the same picture as code 1.
    DrawErrorPicture(pic, 200, 100, 7);
    EXPECT_EQ(static_cast<TBitmap*>(pic.Graphic())->ToQImage(), images[1]);
}

TEST_F(LoadFixture, BitmapLoadsAsSmooth24Bit) {
    TPicture pic;
    ASSERT_EQ(LoadPicture(TestDataPath("bmp/g/pal8.bmp"), "", pic), lpOK);
    auto* smooth = dynamic_cast<TSmoothBitmap*>(pic.Graphic());
    ASSERT_NE(smooth, nullptr);
    EXPECT_EQ(smooth->PixelFormat(), pf24bit);
    EXPECT_EQ(LoadedPictureWidth, 127);
    // Switching the setting off keeps the bitmap class and changes its Smooth flag. The graphic is
    // fetched and cast again because the second load may have replaced the first one.
    SmoothScale = false;
    ASSERT_EQ(LoadPicture(TestDataPath("bmp/g/pal8.bmp"), "", pic), lpOK);
    const auto* plain = dynamic_cast<TSmoothBitmap*>(pic.Graphic());
    ASSERT_NE(plain, nullptr);
    EXPECT_FALSE(plain->Smooth);
}

TEST_F(LoadFixture, EveryConvertedFormatBecomesSmoothBitmap) {
    for (const char* file : {"png/hopper.png", "pcx/pil184.pcx", "tga/200x32_rgb_bl_raw.tga", "jpeg/hopper.jpg"}) {
        // Adds the file name to a failure message, which would otherwise not tell which pass of
        // the loop failed.
        SCOPED_TRACE(file);
        TPicture pic;
        ASSERT_EQ(LoadPicture(TestDataPath(file), "", pic), lpOK);
        auto* smooth = dynamic_cast<TSmoothBitmap*>(pic.Graphic());
        ASSERT_NE(smooth, nullptr);
        EXPECT_EQ(smooth->PixelFormat(), pf24bit);
    }
}

TEST_F(LoadFixture, TooLargeIsLackOfMemory) {
    // The cap is 7500 bytes, enough for 50 x 50 pixels at three bytes each.
    GraphicsLimits::SetMemoryCap(3 * 50 * 50);
    TPicture pic;
    const int code = LoadPicture(TestDataPath("png/hopper.png"), "", pic);
    // The cap outlives the test and the fixture has no TearDown, so it is put back before the
    // result is checked.
    GraphicsLimits::SetMemoryCap(GraphicsLimits::DefaultMemoryCap);
    EXPECT_EQ(code, lpOutOfMemory);
}

TEST_F(LoadFixture, DamagedFileIsInvalid) {
    QTemporaryDir dir;
    for (const char* name : {"bad.bmp", "bad.png", "bad.jpg", "bad.pcx", "bad.tga", "bad.ico", "empty.bmp"}) {
        QFile f(dir.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        if (QString(name) != "empty.bmp") f.write("garbage that is no picture at all");
        // Closing flushes the text to disk before LoadPicture opens the file by its name.
        f.close();
        TPicture pic;
        int code = -1;
        try {
            code = LoadPicture(dir.filePath(name), "", pic);
        } catch (const std::exception&) {
            code = -2;  // PNG may pass its own error on; it must not crash
        }
        // A value of -2 marks a caught exception and is accepted for bad.png alone; a bad.jpg that
        // throws fails here.
        EXPECT_TRUE(code == lpInvalid || (code == -2 && QString(name) == "bad.png")) << name << " " << code;
    }
}

TEST_F(LoadFixture, EverySamplePictureLoadsOrIsRefusedCleanly) {
    int loaded = 0;
    for (const QString& path : TestDataFiles("")) {
        // The path relative to the data folder lets the prefix tests below work wherever that
        // folder lies.
        const QString rel = QDir(TestDataPath("")).relativeFilePath(path);
        const QString ext = QFileInfo(path).suffix().toLower();
        if (!QStringList{"bmp", "png", "jpg", "pcx", "tga", "ico", "wmf", "emf", "bin"}.contains(ext)) continue;
        SCOPED_TRACE(rel.toStdString());
        // Damaged or doubtful files by their folder's README: loaded or refused.
        const bool mayFail = rel.startsWith("bmp/b/") || rel.startsWith("bmp/q/") || ext == "bin" ||
                             rel.contains("truncated") || rel.contains("bomb") || rel.contains("ossfuzz") ||
                             rel.contains("01r_00");  // one bit in twelve planes: no decoder
        TPicture pic;
        int code = -1;
        try {
            code = LoadPicture(path, "", pic);
        } catch (const std::exception& e) {
            // An exception is a failure even for files that may be refused, since refusal has to
            // arrive as a return code. The loop goes on so that one file does not hide the others.
            ADD_FAILURE() << "exception: " << e.what();
            continue;
        }
        if (mayFail) {
            EXPECT_TRUE(code == lpOK || code == lpInvalid || code == lpOutOfMemory);
        } else {
            EXPECT_EQ(code, lpOK);
        }
        if (code == lpOK) {
            EXPECT_GT(pic.Width(), 0);
            EXPECT_GT(pic.Height(), 0);
            EXPECT_EQ(LoadedPictureWidth > 0, true);
            ++loaded;
        }
    }
    // Without a lower bound the test would pass with an empty data folder, because the loop would
    // never run.
    EXPECT_GT(loaded, 120);
}
