/*
 * Tests TIcon with icon files built in memory and with samples from the test data. MakeIcon writes
 * a complete file from a list of sizes and colours, and Load feeds such bytes to an icon through a
 * buffer. The tests check which image is taken, transparency, saving, damaged input and the memory
 * cap. The last one loads its file in a forked child, which reports the growth of its address
 * space to the parent through a pipe.
 */
#include <gtest/gtest.h>

#include <QBuffer>
#include <QFile>
#include <QImageReader>

#include <sys/wait.h>
#include <unistd.h>
#include <csignal>
#include <cstdio>
#include <cstring>

#include "TestSupport.h"
#include "platform/graphics/Icon.h"
#include "platform/system/Exceptions.h"

namespace {

// The cap applies to the whole process, so it goes back to the default even when a check leaves
// the test early.
struct CapGuard {
    explicit CapGuard(std::int64_t cap) { GraphicsLimits::SetMemoryCap(cap); }
    ~CapGuard() { GraphicsLimits::SetMemoryCap(GraphicsLimits::DefaultMemoryCap); }
};

// Little-endian, as icon files need it: 0x0102 is written as 02 01. Bits above the lowest 16 are
// dropped.
void Put16(QByteArray& b, quint32 v) {
    b.append(char(v & 0xFF));
    b.append(char((v >> 8) & 0xFF));
}
void Put32(QByteArray& b, quint32 v) {
    Put16(b, v & 0xFFFF);
    Put16(b, v >> 16);
}

struct IconImage {
    int size;
    QRgb color;
};

// An icon file of 32-bit images, each one colour, with a fully transparent
// top left pixel.
QByteArray MakeIcon(const std::vector<IconImage>& images) {
    // The directory and the image data grow side by side and are joined at the end, so each entry
    // can record its offset while the data is being written.
    QByteArray dir, body;
    Put16(dir, 0);
    Put16(dir, 1);
    Put16(dir, quint32(images.size()));
    // Image data starts after the 6-byte header and one 16-byte entry for each image: 54 for three
    // images.
    const quint32 firstOffset = 6 + 16 * quint32(images.size());
    for (const IconImage& im : images) {
        const int n = im.size;
        // The mask has one bit a pixel in rows of whole 32-bit words: 16 pixels take 4 bytes and
        // 48 take 8.
        const int maskStride = ((n + 31) / 32) * 4;
        QByteArray bmp;
        Put32(bmp, 40);
        Put32(bmp, quint32(n));
        // An icon's bitmap header gives twice the height, because the colour rows and the mask
        // rows are counted together.
        Put32(bmp, quint32(2 * n));
        Put16(bmp, 1);
        Put16(bmp, 32);
        Put32(bmp, 0);
        // Colour and mask bytes together: for 48 pixels 48 × 48 × 4 + 8 × 48 = 9600.
        Put32(bmp, quint32(n * n * 4 + maskStride * n));
        for (int i = 0; i < 4; ++i) Put32(bmp, 0);
        for (int y = n - 1; y >= 0; --y)  // bottom-up
            for (int x = 0; x < n; ++x) {
                // With the rows written bottom-up, the pixel at y 0 lands in the last colour row,
                // which is the top of the picture.
                const bool hole = x == 0 && y == 0;
                bmp.append(char(qBlue(im.color)));
                bmp.append(char(qGreen(im.color)));
                bmp.append(char(qRed(im.color)));
                bmp.append(char(hole ? 0 : 255));
            }
        // The mask is all zero, so it hides nothing; the clear pixel comes from its alpha byte
        // alone.
        bmp.append(QByteArray(maskStride * n, '\0'));
        dir.append(char(n));
        dir.append(char(n));
        dir.append('\0');
        dir.append('\0');
        Put16(dir, 1);
        Put16(dir, 32);
        Put32(dir, quint32(bmp.size()));
        Put32(dir, firstOffset + quint32(body.size()));
        body += bmp;
    }
    return dir + body;
}

void Load(TIcon& icon, const QByteArray& data) {
    QBuffer in;
    in.setData(data);
    in.open(QIODevice::ReadOnly);
    icon.LoadFromStream(in);
}

// Reads one number from the process status, in KiB for the Vm fields, or gives -1 when the file or
// the field is missing. The name includes the colon: from "VmSize:   1234 kB" the rest is trimmed
// and cut at the first space, leaving 1234.
long StatusField(const char* name) {
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly)) return -1;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith(name)) return line.mid(qsizetype(std::strlen(name))).trimmed().split(' ')[0].toLong();
    return -1;
}

}  // namespace

TEST(Icon, TakesTheLargestImage) {
    // The largest image stands in the middle, so taking simply the first or the last one would
    // fail.
    const QByteArray file = MakeIcon({{32, qRgb(0, 255, 0)}, {48, qRgb(0, 0, 255)}, {16, qRgb(255, 0, 0)}});
    TIcon icon;
    Load(icon, file);
    EXPECT_EQ(icon.ImageCount(), 3);
    EXPECT_EQ(icon.ImageIndex(), 1);
    EXPECT_EQ(icon.Width(), 48);
    EXPECT_EQ(icon.Height(), 48);
    EXPECT_EQ(icon.Image().pixel(20, 20), qRgb(0, 0, 255));

    // Drawn onto a fresh (white) bitmap the transparent pixel stays white.
    TBitmap bmp;
    bmp.SetPixelFormat(pf24bit);
    bmp.SetSize(48, 48);
    bmp.Canvas().Draw(0, 0, icon);
    const std::uint8_t* row0 = bmp.ScanLine(0);
    EXPECT_EQ(row0[0], 255);
    EXPECT_EQ(row0[2], 255);
    const std::uint8_t* row20 = bmp.ScanLine(20);
    EXPECT_EQ(row20[3 * 20], 255);    // blue
    EXPECT_EQ(row20[3 * 20 + 2], 0);  // red

    QBuffer out;
    out.open(QIODevice::WriteOnly);
    icon.SaveToStream(out);
    // Saving gives back the whole file with all three images, byte for byte, not just the one that
    // was chosen.
    EXPECT_EQ(out.data(), file);
}

TEST(Icon, SampleIconsLoadAtTheirSize) {
    struct Case {
        const char* name;
        int size;
    };
    for (const Case c : {Case{"ico/hopper.ico", 16}, Case{"ico/hopper_256x256.ico", 256},
                         Case{"ico/black_and_white.ico", 16}, Case{"ico/hopper_mask.ico", 16}}) {
        SCOPED_TRACE(c.name);
        TIcon icon;
        icon.LoadFromFile(TestDataPath(QString::fromLatin1(c.name)));
        EXPECT_EQ(icon.Width(), c.size);
        EXPECT_EQ(icon.Height(), c.size);
        EXPECT_TRUE(icon.Transparent);
    }
    TIcon masked;
    masked.LoadFromFile(TestDataPath(QStringLiteral("ico/hopper_mask.ico")));
    bool anyClear = false;
    // Only asks for some clear pixel, since the test does not depend on the shape of the mask.
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) anyClear = anyClear || qAlpha(masked.Image().pixel(x, y)) == 0;
    EXPECT_TRUE(anyClear) << "the mask makes pixels transparent";
}

TEST(Icon, DamagedIconsAreInvalidGraphics) {
    QFile f(TestDataPath(QStringLiteral("ico/hopper.ico")));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray good = f.readAll();
    QByteArray badOffset = good;
    badOffset[18] = char(0x7F);  // image data far beyond the file
    // Covers an empty file, a header cut short, text that is no icon, and files ending early in
    // the directory or the image data. All must give the same exception type.
    const std::vector<QByteArray> damaged = {QByteArray(),  QByteArray("\0\0\1\0", 4),  QByteArray("hello icon file"),
                                             good.left(30), good.left(good.size() / 2), badOffset};
    for (std::size_t i = 0; i < damaged.size(); ++i) {
        SCOPED_TRACE(i);
        TIcon icon;
        EXPECT_THROW(Load(icon, damaged[i]), EInvalidGraphic);
    }
}

TEST(Icon, SizeOverTheCapIsLackOfMemory) {
    // The cap is 102400 bytes, while the picture would need 196608 even at three bytes a pixel.
    // The refusal must be EOutOfMemory, because the file itself is in order.
    CapGuard cap(100 * 1024);  // below 256 × 256 × 3
    TIcon icon;
    EXPECT_THROW(icon.LoadFromFile(TestDataPath(QStringLiteral("ico/hopper_256x256.ico"))), EOutOfMemory);
}

// The bomb's directory says 16 × 16, its bitmap header 65535 × 32767. It
// loads at its directory size or is refused, and the address space of the
// process that loads it never grows by anything near the cap. Measured in
// a child so that the peak is this load's alone.
TEST(Icon, DecompressionBombStaysSmall) {
    QImageReader::supportedImageFormats();  // plugins loaded before the fork
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        ::close(fds[0]);
        const long sizeBefore = StatusField("VmSize:");
        // Codes for the parent: 0 loaded at 16 × 16, 1 refused for memory, 2 refused as invalid, 3
        // any other exception, 4 loaded at another size.
        int result = 3;
        try {
            TIcon icon;
            icon.LoadFromFile(TestDataPath(QStringLiteral("ico/decompression_bomb.ico")));
            result = icon.Width() == 16 && icon.Height() == 16 ? 0 : 4;
        } catch (const EOutOfMemory&) {
            result = 1;
        } catch (const EInvalidGraphic&) {
            result = 2;
        } catch (...) {}
        // The peak counts even if the memory was released again before this point. The child then
        // leaves through _exit, so it neither goes on running the parent's tests nor flushes
        // output buffers copied by the fork.
        const long report[2] = {result, StatusField("VmPeak:") - sizeBefore};
        (void)!::write(fds[1], report, sizeof report);
        ::_exit(0);
    }
    ::close(fds[1]);
    long report[2] = {-1, -1};
    // The parent has closed its own write end, so if the child dies without reporting, read
    // returns 0 instead of waiting for ever.
    const ssize_t got = ::read(fds[0], report, sizeof report);
    ::close(fds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    // Checked only after waitpid, so the child is collected even when its report is missing.
    ASSERT_EQ(got, ssize_t(sizeof report));
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_TRUE(report[0] == 0 || report[0] == 1) << "result " << report[0];
    std::printf("[ bomb     ] result %ld, address space peak grew by %ld KiB\n", report[0], report[1]);
    // The report is in KiB and the cap in bytes, hence the factor. Growth of an eighth of the cap
    // or more fails the test.
    EXPECT_LT(report[1] * 1024, GraphicsLimits::MemoryCap() / 8);
}
