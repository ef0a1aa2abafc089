#pragma once
// The small toolkit under the PCX and TGA modules: a buffered little-endian
// reader over one open file, a palette table in 6-bit units with ready-made
// palettes, and the conversion of one pixel row between bit depths. Each
// format module owns one instance, so the two never share a buffer or table.
#include <QByteArray>
#include <QList>
#include <QRgb>
#include <QString>

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

class AtomicFile;
class TBitmap;

// One palette entry in 6-bit units (0..63 per component).
struct TPaletteEntry {
    std::uint8_t Red = 0;
    std::uint8_t Green = 0;
    std::uint8_t Blue = 0;
    bool operator==(const TPaletteEntry&) const = default;
};
using TPaletteTable = std::array<TPaletteEntry, 256>;

class TImageFileToolkit {
public:
    static constexpr std::uint16_t ReadBufferSize = 8192;

    TImageFileToolkit() = default;
    ~TImageFileToolkit();
    TImageFileToolkit(const TImageFileToolkit&) = delete;
    TImageFileToolkit& operator=(const TImageFileToolkit&) = delete;

    // ---- reading one file
    // Opens read-only (only regular files; a FIFO never blocks us) and
    // empties the buffer. Failures raise EInOutError with the system's code.
    void OpenReadFile(const QString& fileName);
    // Closes quietly; nothing is lost when a read-only file fails to close.
    void CloseReadFile() noexcept;
    bool ReadFileOpen() const { return FReadFile >= 0; }
    const QString& ReadFileName() const { return FReadFileName; }
    std::int64_t ReadFileSize() const;
    // Moves the file position; the caller empties the buffer afterwards.
    void SeekReadFile(std::int64_t position);

    // Zeroes the buffer, reads up to 8192 bytes into it and counts it full:
    // bytes past the end of the file read as 0.
    void FillReadBuffer();
    void ResetReadBuffer() {
        FBufferRemaining = 0;
        FBufferPos = 0;
        FValidEnd = 0;
    }
    // True once every further byte is one of the zeros past the end of the
    // file, so a decoder can finish without spinning through them.
    bool Exhausted() const { return FAtEnd && FBufferPos >= FValidEnd; }
    std::uint8_t BufReadByte() {
        if (FBufferRemaining == 0) FillReadBuffer();
        --FBufferRemaining;
        return FReadBuffer[FBufferPos++];
    }
    std::uint16_t BufReadWord() {
        const std::uint8_t lo = BufReadByte();
        return std::uint16_t(lo | (BufReadByte() << 8));
    }
    void BufReadBlock(void* dest, std::uint16_t count);
    std::uint16_t BufferRemaining() const { return FBufferRemaining; }
    // For hot loops: the unread bytes of the buffer, and counting n of them
    // as read (n at most BufferRemaining), as n BufReadByte calls would.
    const std::uint8_t* BufferData() const { return FReadBuffer.data() + FBufferPos; }
    void Consume(std::uint16_t n) {
        FBufferPos = std::uint16_t(FBufferPos + n);
        FBufferRemaining = std::uint16_t(FBufferRemaining - n);
    }
    std::uint16_t BufferPos() const { return FBufferPos; }

    // ---- rows
    static void FillBytes(void* dest, std::size_t count, std::uint8_t value);
    // One row of count pixels from srcBits to dstBits (1/4/8 → 8, 1/4/8/24 →
    // 24); other pairs leave dst untouched. dst holds 1 or 3 bytes per pixel.
    void ConvertBits(const std::uint8_t* src, std::uint8_t* dst, int srcBits, int dstBits, std::size_t count) const;

    // ---- palettes
    TPaletteTable PaletteTable{};
    void MakeGreyPalette();
    void Make332Palette();
    static void SetMonoPalette(TBitmap& bitmap);
    void SetTablePalette(TBitmap& bitmap) const;
    static void GetPaletteTable(const QList<QRgb>& palette, TPaletteTable& table);

    // Sizes a bitmap for a picture. Sizes without pixels on either side go
    // through 0 × 0, so no row is copied from or into an empty pixel buffer.
    static void SizeBitmap(TBitmap& bitmap, int width, int height);

    // 6-bit table value as the writers put it into files.
    static std::uint8_t To8Bit(std::uint8_t v) { return std::uint8_t(v * 255 / 63); }

private:
    int FReadFile = -1;
    QString FReadFileName;
    bool FAtEnd = false;  // spares read calls once the file is exhausted
    std::uint16_t FBufferRemaining = 0;
    std::uint16_t FBufferPos = 0;
    std::uint16_t FValidEnd = 0;  // bytes of the buffer that came from the file
    std::array<std::uint8_t, ReadBufferSize> FReadBuffer{};
};

// Closes the toolkit's read file on every way out of a load.
class TReadFileGuard {
public:
    explicit TReadFileGuard(TImageFileToolkit& toolkit) : FToolkit(toolkit) {}
    ~TReadFileGuard() { FToolkit.CloseReadFile(); }
    TReadFileGuard(const TReadFileGuard&) = delete;
    TReadFileGuard& operator=(const TReadFileGuard&) = delete;

private:
    TImageFileToolkit& FToolkit;
};

// An output file written beside its target and renamed over it only when
// complete (the platform's atomic writer), so a failed save leaves the
// previous file as it was. Failures raise EInOutError with the system's code.
class TOutputFile {
public:
    explicit TOutputFile(const QString& fileName);
    ~TOutputFile();
    TOutputFile(const TOutputFile&) = delete;
    TOutputFile& operator=(const TOutputFile&) = delete;

    void Write(const void* data, std::size_t count);
    void WriteByte(std::uint8_t value) { Write(&value, 1); }
    void WriteWord(std::uint16_t value) {
        const std::uint8_t b[2] = {std::uint8_t(value & 0xFF), std::uint8_t(value >> 8)};
        Write(b, 2);
    }
    void Commit();

private:
    void Flush();
    QString FFileName;
    std::unique_ptr<AtomicFile> FFile;
    std::vector<std::uint8_t> FBuffer;
};

// Raises EInOutError with the system's error code and a German text.
[[noreturn]] void RaiseFileError(int code, const QString& text, const QString& fileName);
