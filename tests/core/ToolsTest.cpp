/*
 * Checks the free helper functions for paths, hex numbers, widget states and file copies, along
 * with the progress bar and the choice of the start locale. The text helpers are run against
 * tables of inputs and results. The copy tests write patterned files into a temporary folder, copy
 * them and compare the bytes, the return value and the state in which the progress bar is left.
 * The locale test changes the application-wide default and has to put it back for the tests that
 * follow.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QGroupBox>
#include <QLocale>
#include <QMimeDatabase>
#include <QPushButton>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include "TestSupport.h"
#include "core/Tools.h"
#include "platform/system/Exceptions.h"
#include "platform/ui/ProgressBar.h"

TEST(Tools, AddBackslash) {
    EXPECT_EQ(AddBackslash(""), "");
    EXPECT_EQ(AddBackslash("/"), "/");
    EXPECT_EQ(AddBackslash("/home/bilder"), "/home/bilder/");
    EXPECT_EQ(AddBackslash("/home/bilder/"), "/home/bilder/");
}

TEST(Tools, HexToInt) {
    EXPECT_EQ(HexToInt("ff"), 255);
    EXPECT_EQ(HexToInt("0"), 0);
    EXPECT_EQ(HexToInt(""), 0);
    // Nine digits exceed 32 bits and only the low 32 are kept: 1FFFFFFFF becomes FFFFFFFF, which
    // is -1 as an int.
    EXPECT_EQ(HexToInt("1FFFFFFFF"), -1);
    EXPECT_EQ(HexToInt("80000000"), int(0x80000000u));
    try {
        HexToInt("12g4");
        // Reached only if nothing was thrown; without it a silently accepted "12g4" would pass.
        // The message quotes the input in capitals.
        FAIL();
    } catch (const EConvertError& e) {
        EXPECT_EQ(e.Message(), "Kann 12G4 nicht als hexadezimale Zahl interpretieren!");
    }
}

// Only the last dot of the last path part counts, and slash, backslash and colon all end a part.
// So "/a.b/bild" keeps its folder's dot, and "bild.tar.gz" loses just ".gz".
TEST(Tools, RemoveFileExt) {
    const std::pair<const char*, const char*> cases[] = {
        {"C:\\a.b\\bild.jpg", "C:\\a.b\\bild"},
        {"C:\\a.b\\bild", "C:\\a.b\\bild"},
        {"/a.b/bild", "/a.b/bild"},
        {"/a.b/bild.tar.gz", "/a.b/bild.tar"},
        {"C:bild.jpg", "C:bild"},
        {"x:y.z/bild", "x:y.z/bild"},
        {"a:b.c", "a:b"},
        {"bild", "bild"},
        {"", ""},
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(RemoveFileExt(in), out) << in;
}

TEST(Tools, IfThenStr) {
    EXPECT_EQ(IfThenStr(true, "a", "b"), "a");
    EXPECT_EQ(IfThenStr(false, "a", "b"), "b");
}

TEST(Tools, SetEnabledRecursive) {
    QGroupBox box;
    // The box on the stack owns the layout and the button, and deletes them when the test ends.
    auto* layout = new QVBoxLayout(&box);
    auto* button = new QPushButton(&box);
    layout->addWidget(button);
    SetEnabledRecursive(&box, false);
    EXPECT_FALSE(button->isEnabled());
    EXPECT_FALSE(box.isEnabled());
    // Qt keeps a child disabled that was disabled explicitly, even when its parent is enabled
    // again, so the call has to reach the button too.
    SetEnabledRecursive(&box, true);
    EXPECT_TRUE(button->isEnabled());
}

namespace {
// The i / 251 term breaks the 256-byte period of i * 7: byte 0 is 0 but byte 256 is 1. A block
// copied twice or to the wrong place is thus more likely to show. Zero gives an empty array.
QByteArray Pattern(qint64 n) {
    QByteArray data(n, Qt::Uninitialized);
    for (qint64 i = 0; i < n; ++i) data[i] = char((i * 7 + i / 251) & 0xFF);
    return data;
}
}  // namespace

TEST(Tools, CopyFileWithProgressSizes) {
    QTemporaryDir dir;
    // The sizes cover no data, less than a block, exactly one block, one byte more, and several
    // blocks with a remainder. From the second round on, dst already exists and must be
    // overwritten.
    for (qint64 n : {qint64(0), qint64(1), CopyBlockSize, CopyBlockSize + 1, 3 * CopyBlockSize + 17}) {
        const QByteArray data = Pattern(n);
        WriteFileBytes(dir.filePath("src"), data);
        TProgressBar bar;
        EXPECT_TRUE(CopyFileWithProgress(dir.filePath("src"), dir.filePath("dst"), &bar)) << n;
        EXPECT_EQ(ReadFileBytes(dir.filePath("dst")), data) << n;
        EXPECT_EQ(bar.Position(), 0);
        EXPECT_EQ(bar.Max(), n);
    }
}

TEST(Tools, CopyFileWithProgressSameFileAndFailures) {
    QTemporaryDir dir;
    const QByteArray data = Pattern(1000);
    WriteFileBytes(dir.filePath("a.jpg"), data);
    // same text, and the same file under another name (hard link)
    EXPECT_TRUE(CopyFileWithProgress(dir.filePath("a.jpg"), dir.filePath("a.jpg")));
    // On Unix QFile::link makes a symbolic link, so writing to it would write into the source. The
    // unchanged bytes below show that the source survived.
    ASSERT_TRUE(QFile::link(dir.filePath("a.jpg"), dir.filePath("link.jpg")));
    EXPECT_TRUE(CopyFileWithProgress(dir.filePath("a.jpg"), dir.filePath("link.jpg")));
    EXPECT_EQ(ReadFileBytes(dir.filePath("a.jpg")), data);
    // a different file whose name differs only in case is copied, not skipped
    EXPECT_TRUE(CopyFileWithProgress(dir.filePath("a.jpg"), dir.filePath("A.JPG")));
    EXPECT_EQ(ReadFileBytes(dir.filePath("A.JPG")), data);

    TProgressBar bar;
    // A target that cannot be created must give false and still leave the bar at 0.
    EXPECT_FALSE(CopyFileWithProgress(dir.filePath("a.jpg"), dir.filePath("missing/b.jpg"), &bar));
    EXPECT_FALSE(QFile::exists(dir.filePath("missing/b.jpg")));
    EXPECT_EQ(bar.Position(), 0);
    EXPECT_FALSE(CopyFileWithProgress(dir.filePath("none.jpg"), dir.filePath("b.jpg")));
    // A missing source must not leave an empty target behind.
    EXPECT_FALSE(QFile::exists(dir.filePath("b.jpg")));
}

TEST(Tools, ProgressBarTakesLargeSizes) {
    TProgressBar bar;
    // 6 << 30 does not fit the int range of QProgressBar. Position still answers in full size,
    // while value and maximum only need to keep the ratio, here 3 to 6.
    bar.SetMax(qint64(6) << 30);
    bar.SetPosition(qint64(3) << 30);
    EXPECT_EQ(bar.Position(), qint64(3) << 30);
    EXPECT_NEAR(double(bar.value()) / bar.maximum(), 0.5, 1e-6);
}

TEST(StartLocale, GermanWhateverTheSystemSpeaksAndTheSystemsOwnGermanKept) {
    struct Case {
        const char* system;
        const char* shown;
    };
    for (const Case c : {Case{"en_US", "de_DE"}, Case{"C", "de_DE"}, Case{"fr_CH", "de_DE"}, Case{"de_AT", "de_AT"},
                         Case{"de_CH", "de_CH"}, Case{"de_DE", "de_DE"}})
        EXPECT_EQ(GermanLocale(QLocale(QString::fromLatin1(c.system))).name(), QString::fromLatin1(c.shown))
            << c.system;

    // The start makes it the default: numbers and sizes in every window.
    const QLocale before;
    // Starting from English makes sure that the German results come from InitApplication.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    InitApplication();
    const QLocale started;
    // Must be read before the default is restored, since the description is translated for the
    // locale in force.
    const QString typeName = QMimeDatabase().mimeTypeForName("image/jpeg").comment();  // as file dialogs name it
    QLocale::setDefault(before);
    EXPECT_EQ(started.language(), QLocale::German);
    EXPECT_EQ(started.toString(2.5, 'f', 2), "2,50");
    EXPECT_EQ(started.formattedDataSize(2254438), "2,15 MiB");
    EXPECT_EQ(typeName, "JPEG-Bild");
}
