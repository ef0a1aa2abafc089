/*
 * Exercises the buffered reader, bit depth conversion and palette tables of TImageFileToolkit, and
 * the all-or-nothing saving of TOutputFile. Each test writes its files into a temporary folder of
 * its own, so the tests do not depend on each other. Reading goes through an 8192-byte buffer, and
 * many of the numbers here are chosen to fall on or next to its edge. The palette table holds
 * 6-bit components (0 to 63), so results in 8 bits show the scaling as well.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "TestSupport.h"
#include "pictures/ImageFileToolkit.h"
#include "pictures/PCX.h"
#include "pictures/Targa.h"
#include "platform/graphics/Graphics.h"
#include "platform/system/Exceptions.h"

namespace {

// Neighbouring bytes differ by 7 modulo 256, so a read that is off by a few positions shows up.
// The pattern repeats after 256 bytes.
QByteArray Pattern(int size) {
    QByteArray data(size, '\0');
    for (int i = 0; i < size; ++i) data[i] = char((i * 7 + 3) & 0xFF);
    return data;
}

}  // namespace

TEST(ImageFileToolkit, ShortFileReadsZerosPastItsEnd) {
    QTemporaryDir dir;
    const QByteArray data = Pattern(100);
    TImageFileToolkit tk;
    tk.OpenReadFile(WriteFile(dir, "short.bin", data));
    EXPECT_EQ(tk.BufferRemaining(), 0);
    EXPECT_EQ(tk.BufReadByte(), std::uint8_t(data[0]));
    EXPECT_EQ(tk.BufferRemaining(), 8191);  // counted full whatever was read
    EXPECT_EQ(tk.BufferPos(), 1);
    for (int i = 1; i < 100; ++i) ASSERT_EQ(tk.BufReadByte(), std::uint8_t(data[i]));
    // Reading on to 20000 passes two more refills (at 8192 and 16384) with nothing left in the
    // file; stale buffer content would show as non-zero bytes.
    for (int i = 100; i < 20000; ++i) ASSERT_EQ(tk.BufReadByte(), 0) << i;
    EXPECT_EQ(tk.BufReadWord(), 0);
}

TEST(ImageFileToolkit, WordAcrossTheBufferEndAndBlocks) {
    QTemporaryDir dir;
    QByteArray data = Pattern(30000);
    // The low byte is the last of the first buffer and the high byte the first of the second, so
    // the word 0x1234 straddles the refill.
    data[8191] = char(0x34);
    data[8192] = char(0x12);
    const QString path = WriteFile(dir, "big.bin", data);
    TImageFileToolkit tk;
    tk.OpenReadFile(path);
    for (int i = 0; i < 8191; ++i) tk.BufReadByte();
    EXPECT_EQ(tk.BufferRemaining(), 1);
    EXPECT_EQ(tk.BufReadWord(), 0x1234);  // refilled between the two bytes
    EXPECT_EQ(tk.BufferRemaining(), 8191);

    // A block that fits is one move; one that does not refills on the way,
    // also right after its last byte.
    tk.OpenReadFile(path);
    // One byte fills the buffer and leaves 8191, exactly the size of the next block, which
    // therefore empties the buffer without refilling it.
    tk.BufReadByte();
    std::vector<std::uint8_t> block(20000);
    tk.BufReadBlock(block.data(), 8191);
    EXPECT_EQ(tk.BufferRemaining(), 0);
    EXPECT_EQ(tk.BufferPos(), 8192);
    // 16384 bytes are two whole buffers. The refill after the last byte has already fetched the
    // third one, from offset 24576, hence position 0 with 8192 remaining.
    tk.BufReadBlock(block.data(), 16384);
    EXPECT_EQ(tk.BufferRemaining(), 8192);
    EXPECT_EQ(tk.BufferPos(), 0);
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(block.data()), 16384), data.mid(8192, 16384));
    // 30000 - 24576 = 5424 bytes come from the file and the other 4576 must be zeros. The block
    // still holds data of the previous read, so they have to be written, not just skipped.
    tk.BufReadBlock(block.data(), 10000);  // runs past the end of the file
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(block.data()), 30000 - 24576), data.mid(24576));
    for (std::size_t i = 30000 - 24576; i < 10000; ++i) ASSERT_EQ(block[i], 0);
}

TEST(ImageFileToolkit, SeekAndResetReadFromTheNewPosition) {
    QTemporaryDir dir;
    const QByteArray data = Pattern(10000);
    TImageFileToolkit tk;
    tk.OpenReadFile(WriteFile(dir, "seek.bin", data));
    EXPECT_EQ(tk.ReadFileSize(), 10000);
    tk.BufReadByte();
    // The buffer holds the start of the file at this point. Moving the file position and then
    // resetting the buffer makes the next byte come from 9000.
    tk.SeekReadFile(9000);
    tk.ResetReadBuffer();
    EXPECT_EQ(tk.BufReadByte(), std::uint8_t(data[9000]));
}

TEST(ImageFileToolkit, OpenFailuresCarryTheSystemErrorCode) {
    QTemporaryDir dir;
    TImageFileToolkit tk;
    // Gives the error code of a failed open, or 0 if the file opened.
    auto codeOf = [&](const QString& path) {
        try {
            tk.OpenReadFile(path);
        } catch (const EInOutError& e) {
            EXPECT_FALSE(e.Message().isEmpty());
            return e.ErrorCode;
        }
        return 0;
    };
    EXPECT_EQ(codeOf(dir.filePath("missing.pcx")), ENOENT);
    EXPECT_EQ(codeOf(dir.path()), EISDIR);
    const QByteArray fifo = QFile::encodeName(dir.filePath("fifo.tga"));
    // A plain open of a FIFO for reading blocks until someone writes to it, which would hang the
    // test.
    ASSERT_EQ(::mkfifo(fifo.constData(), 0600), 0);
    EXPECT_EQ(codeOf(QString::fromUtf8(fifo)), EINVAL);  // refused, never waits for a writer
    EXPECT_FALSE(tk.ReadFileOpen());

    // Read-only files (pictures on a CD) open.
    const QString readOnly = WriteFile(dir, "ro.bin", Pattern(10));
    ::chmod(QFile::encodeName(readOnly).constData(), 0444);
    tk.OpenReadFile(readOnly);
    EXPECT_TRUE(tk.ReadFileOpen());
}

TEST(ImageFileToolkit, ConvertBitsTable) {
    TImageFileToolkit tk;
    // The 8-bit values match v × 255 / 63 rounded down: 32 gives 129.5, so 129.
    tk.PaletteTable[3] = {63, 0, 32};  // written as 255, 0, 129
    tk.PaletteTable[12] = {1, 2, 4};   // 4, 8, 16
    std::vector<std::uint8_t> dst(32, 0xEE);

    const std::uint8_t mono[] = {0xA0};
    // 0xA0 is 1010 0000; the top bit is the leftmost pixel and each bit becomes an index byte.
    tk.ConvertBits(mono, dst.data(), 1, 8, 8);
    EXPECT_EQ(std::vector<std::uint8_t>(dst.begin(), dst.begin() + 8),
              (std::vector<std::uint8_t>{1, 0, 1, 0, 0, 0, 0, 0}));
    // From 1 bit to 24 a set bit gives white and a clear one black.
    tk.ConvertBits(mono, dst.data(), 1, 24, 2);
    EXPECT_EQ(std::vector<std::uint8_t>(dst.begin(), dst.begin() + 6),
              (std::vector<std::uint8_t>{255, 255, 255, 0, 0, 0}));

    const std::uint8_t nibbles[] = {0x3C};
    // The high nibble is the left pixel.
    tk.ConvertBits(nibbles, dst.data(), 4, 8, 2);
    EXPECT_EQ(dst[0], 3);
    EXPECT_EQ(dst[1], 12);
    // Bytes come out as blue, green, red, so entry 3 (63, 0, 32) reads 129, 0, 255.
    tk.ConvertBits(nibbles, dst.data(), 4, 24, 2);
    EXPECT_EQ(std::vector<std::uint8_t>(dst.begin(), dst.begin() + 6),
              (std::vector<std::uint8_t>{129, 0, 255, 16, 8, 4}));

    const std::uint8_t indexes[] = {12, 3};
    tk.ConvertBits(indexes, dst.data(), 8, 24, 2);
    EXPECT_EQ(std::vector<std::uint8_t>(dst.begin(), dst.begin() + 6),
              (std::vector<std::uint8_t>{16, 8, 4, 129, 0, 255}));
    tk.ConvertBits(indexes, dst.data(), 8, 8, 2);
    EXPECT_EQ(dst[0], 12);
    EXPECT_EQ(dst[1], 3);

    const std::uint8_t bgr[] = {1, 2, 3, 4, 5, 6};
    tk.ConvertBits(bgr, dst.data(), 24, 24, 2);
    EXPECT_EQ(std::vector<std::uint8_t>(dst.begin(), dst.begin() + 6), (std::vector<std::uint8_t>{1, 2, 3, 4, 5, 6}));

    // The filler makes any write visible: unsupported pairs of depths must leave the target
    // untouched.
    std::fill(dst.begin(), dst.end(), 0xEE);
    tk.ConvertBits(bgr, dst.data(), 24, 8, 2);  // no such conversion
    tk.ConvertBits(bgr, dst.data(), 16, 24, 2);
    EXPECT_EQ(dst, std::vector<std::uint8_t>(32, 0xEE));
}

TEST(ImageFileToolkit, ReadyMadePalettes) {
    TImageFileToolkit tk;
    tk.MakeGreyPalette();
    // 128 × 63 / 255 is 31.6, rounded down.
    EXPECT_EQ(tk.PaletteTable[128], (TPaletteEntry{31, 31, 31}));
    EXPECT_EQ(tk.PaletteTable[255], (TPaletteEntry{63, 63, 63}));
    EXPECT_EQ(tk.PaletteTable[0], (TPaletteEntry{0, 0, 0}));
    tk.Make332Palette();
    EXPECT_EQ(tk.PaletteTable[0], (TPaletteEntry{7, 7, 15}));
    // Index 37 is 001 001 01 in bits: red 1, green 1, blue 1. Three-bit parts become 8 × c + 7 =
    // 15, the two-bit part 16 × c + 15 = 31.
    EXPECT_EQ(tk.PaletteTable[37], (TPaletteEntry{15, 15, 31}));
    EXPECT_EQ(tk.PaletteTable[255], (TPaletteEntry{63, 63, 63}));

    TBitmap bmp;
    tk.SetTablePalette(bmp);
    ASSERT_EQ(bmp.Palette().size(), 256);
    // In a bitmap palette the table values are multiplied by 4: 15 gives 60 and 31 gives 124.
    EXPECT_EQ(bmp.Palette()[37], qRgb(60, 60, 124));
    TImageFileToolkit::SetMonoPalette(bmp);
    EXPECT_EQ(bmp.Palette(), (QList<QRgb>{qRgb(0, 0, 0), qRgb(255, 255, 255)}));

    TPaletteTable table;
    // The nines show that entries beyond the two-colour palette are cleared, not left over.
    table.fill({9, 9, 9});
    TImageFileToolkit::GetPaletteTable(bmp.Palette(), table);
    EXPECT_EQ(table[0], (TPaletteEntry{0, 0, 0}));
    EXPECT_EQ(table[1], (TPaletteEntry{63, 63, 63}));
    for (std::size_t i = 2; i < table.size(); ++i) ASSERT_EQ(table[i], (TPaletteEntry{0, 0, 0}));
}

// Buffer and palette table belong to the instance, so loading one format does not disturb the
// other's table.
TEST(ImageFileToolkit, EachFormatHasItsOwnInstance) { EXPECT_NE(&PCXToolkit(), &TGAToolkit()); }

TEST(OutputFile, ReplacesTheTargetOnlyWhenComplete) {
    QTemporaryDir dir;
    const QString path = WriteFile(dir, "pic.pcx", "old");
    const QByteArray native = QFile::encodeName(path);
    ::chmod(native.constData(), 0640);
    {
        TOutputFile out(path);
        out.Write("new content", 11);
        // destroyed without Commit: a failed save
    }
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("old"));
    f.close();
    // Hidden files are listed too, so a leftover temporary could not escape the count.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 1);  // no temporary left

    {
        TOutputFile out(path);
        out.Write("new", 3);
        // Words are written low byte first: 0x41 is 'A', 0x42 is 'B'.
        out.WriteWord(0x4241);
        out.Commit();
    }
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("newAB"));
    struct stat st {};
    ::stat(native.constData(), &st);
    EXPECT_EQ(st.st_mode & 0777, 0640u);  // permissions kept

    // A link is written through, not replaced.
    const QString link = dir.filePath("link.pcx");
    ASSERT_EQ(::symlink(native.constData(), QFile::encodeName(link).constData()), 0);
    {
        TOutputFile out(link);
        out.Write("via", 3);
        out.Commit();
    }
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    QFile g(path);
    ASSERT_TRUE(g.open(QIODevice::ReadOnly));
    EXPECT_EQ(g.readAll(), QByteArray("via"));

    try {
        // The constructor itself must throw; without an exception the next line fails the test.
        TOutputFile out(dir.filePath("no/such/folder.pcx"));
        FAIL() << "created";
    } catch (const EInOutError& e) {
        EXPECT_EQ(e.ErrorCode, ENOENT);
    }
}
