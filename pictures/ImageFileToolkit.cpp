/*
 * Reads a file through an 8 KiB buffer, converts pixel rows and palettes, and gathers output in a
 * second buffer on its way to an atomic file. Reading starts with OpenReadFile; the Buf calls then
 * refill through FillReadBuffer whenever the buffer runs empty. SeekReadFile moves just the
 * descriptor, so ResetReadBuffer has to follow it or stale bytes are delivered. On the output side
 * Write collects, Flush hands the bytes to the system, and Commit must come last for the target to
 * be replaced. Failures to open, read, seek or write end in RaiseFileError.
 */
#include "pictures/ImageFileToolkit.h"

#include "platform/graphics/Graphics.h"
#include "platform/system/AtomicFile.h"
#include "platform/system/Exceptions.h"

#include <QFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace {

constexpr std::size_t OutputBufferSize = 64 * 1024;

QString OpenText() { return QStringLiteral("Datei %1 kann nicht geöffnet werden."); }
QString ReadText() { return QStringLiteral("Fehler beim Lesen der Datei %1."); }
QString SeekText() { return QStringLiteral("Fehler beim Positionieren in der Datei %1."); }
QString CreateText() { return QStringLiteral("Datei %1 kann nicht erstellt werden."); }
QString WriteText() { return QStringLiteral("Fehler beim Schreiben der Datei %1."); }

}  // namespace

// The text carries a %1 for the file name. A code of 0 leaves out the system's explanation but
// still raises.
void RaiseFileError(int code, const QString& text, const QString& fileName) {
    QString message = text.arg(fileName);
    if (code != 0) message += QLatin1Char(' ') + QString::fromLocal8Bit(std::strerror(code));
    throw EInOutError(code, message);
}

// ---------------------------------------------------------------- reading

TImageFileToolkit::~TImageFileToolkit() { CloseReadFile(); }

void TImageFileToolkit::OpenReadFile(const QString& fileName) {
    // The previous file is closed first, so a failed open leaves the toolkit with no file rather
    // than the old one.
    CloseReadFile();
    ResetReadBuffer();
    FAtEnd = false;
    const QByteArray path = QFile::encodeName(fileName);
    // O_NONBLOCK lets the open of a FIFO return at once, so that the type check below can refuse
    // it; the flag is taken off again for regular files.
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) RaiseFileError(errno, OpenText(), fileName);
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        // close may overwrite errno, so the code of the failed fstat is kept first.
        const int err = errno;
        ::close(fd);
        RaiseFileError(err, OpenText(), fileName);
    }
    if (!S_ISREG(st.st_mode)) {
        ::close(fd);
        RaiseFileError(S_ISDIR(st.st_mode) ? EISDIR : EINVAL, OpenText(), fileName);
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    // The toolkit takes over the descriptor only here; the failing paths above close it themselves
    // and leave FReadFile at -1.
    FReadFile = fd;
    FReadFileName = fileName;
}

void TImageFileToolkit::CloseReadFile() noexcept {
    if (FReadFile >= 0) ::close(FReadFile);
    // With -1 a second call, such as the destructor's after a guard, does not close a descriptor
    // number that may belong to another file by then.
    FReadFile = -1;
    FReadFileName.clear();
    ResetReadBuffer();
}

std::int64_t TImageFileToolkit::ReadFileSize() const {
    struct stat st {};
    if (FReadFile < 0) return 0;
    if (::fstat(FReadFile, &st) != 0) RaiseFileError(errno, ReadText(), FReadFileName);
    return std::int64_t(st.st_size);
}

void TImageFileToolkit::SeekReadFile(std::int64_t position) {
    if (FReadFile < 0) return;
    if (::lseek(FReadFile, off_t(position), SEEK_SET) < 0) RaiseFileError(errno, SeekText(), FReadFileName);
    // Without this, FillReadBuffer would skip its read calls after an earlier end of file and
    // deliver only zeros from the new position.
    FAtEnd = false;
}

void TImageFileToolkit::FillReadBuffer() {
    std::size_t got = 0;
    // One read may return less than asked for, so the loop goes on until the buffer is full or
    // read returns 0. For a file of 10000 bytes the second fill gets 1808: FValidEnd becomes 1808
    // while FBufferRemaining is still 8192.
    while (FReadFile >= 0 && !FAtEnd && got < ReadBufferSize) {
        const ssize_t n = ::read(FReadFile, FReadBuffer.data() + got, ReadBufferSize - got);
        if (n < 0) {
            if (errno == EINTR) continue;
            RaiseFileError(errno, ReadText(), FReadFileName);
        }
        if (n == 0) FAtEnd = true;
        got += std::size_t(n);
    }
    // The tail still holds bytes of the previous fill, which would otherwise pass for file data.
    std::memset(FReadBuffer.data() + got, 0, ReadBufferSize - got);
    FValidEnd = std::uint16_t(got);
    FBufferRemaining = ReadBufferSize;
    FBufferPos = 0;
}

void TImageFileToolkit::BufReadBlock(void* dest, std::uint16_t count) {
    auto* out = static_cast<std::uint8_t*>(dest);
    if (count <= FBufferRemaining) {
        std::memcpy(out, FReadBuffer.data() + FBufferPos, count);
        FBufferPos = std::uint16_t(FBufferPos + count);
        FBufferRemaining = std::uint16_t(FBufferRemaining - count);
        return;
    }
    // The loop below needs a buffer that is not empty, as n would be 0 and left would never
    // shrink. With 100 bytes remaining and 300 wanted it copies 100, refills, copies 200 and
    // leaves 7992.
    if (FBufferRemaining == 0) FillReadBuffer();
    std::size_t left = count;
    while (left > 0) {
        const std::size_t n = std::min<std::size_t>(left, FBufferRemaining);
        std::memcpy(out, FReadBuffer.data() + FBufferPos, n);
        out += n;
        left -= n;
        FBufferPos = std::uint16_t(FBufferPos + n);
        FBufferRemaining = std::uint16_t(FBufferRemaining - n);
        if (FBufferRemaining == 0) FillReadBuffer();
    }
}

// ---------------------------------------------------------------- rows

void TImageFileToolkit::FillBytes(void* dest, std::size_t count, std::uint8_t value) {
    if (count > 0) std::memset(dest, value, count);
}

void TImageFileToolkit::ConvertBits(const std::uint8_t* src, std::uint8_t* dst, int srcBits, int dstBits,
                                    std::size_t count) const {
    // Going to 8 bits yields palette indices, not colours. The leftmost pixel sits in the highest
    // bit or the high nibble: the 4-bit source byte 0xA3 gives 10 and then 3.
    if (dstBits == 8) {
        switch (srcBits) {
        case 1:
            for (std::size_t i = 0; i < count; ++i) dst[i] = (src[i / 8] >> (7 - i % 8)) & 1;
            break;
        case 4:
            for (std::size_t i = 0; i < count; ++i) dst[i] = (i % 2 == 0) ? (src[i / 2] >> 4) : (src[i / 2] & 0x0F);
            break;
        case 8:
            if (count > 0) std::memcpy(dst, src, count);
            break;
        default: break;
        }
        return;
    }
    if (dstBits != 24) return;
    auto putIndex = [&](std::size_t i, unsigned index) {
        const TPaletteEntry& e = PaletteTable[index];
        // The bytes of a 24-bit pixel are stored blue, green, red.
        dst[3 * i] = To8Bit(e.Blue);
        dst[3 * i + 1] = To8Bit(e.Green);
        dst[3 * i + 2] = To8Bit(e.Red);
    };
    switch (srcBits) {
    case 1:
        for (std::size_t i = 0; i < count; ++i) {
            // One-bit pixels become plain black or white here; PaletteTable is not consulted.
            const std::uint8_t v = ((src[i / 8] >> (7 - i % 8)) & 1) ? 255 : 0;
            dst[3 * i] = dst[3 * i + 1] = dst[3 * i + 2] = v;
        }
        break;
    case 4:
        for (std::size_t i = 0; i < count; ++i) putIndex(i, (i % 2 == 0) ? (src[i / 2] >> 4) : (src[i / 2] & 0x0F));
        break;
    case 8:
        for (std::size_t i = 0; i < count; ++i) putIndex(i, src[i]);
        break;
    case 24:
        if (count > 0) std::memcpy(dst, src, count * 3);
        break;
    default: break;
    }
}

void TImageFileToolkit::SizeBitmap(TBitmap& bitmap, int width, int height) {
    if (width <= 0 || height <= 0 || bitmap.Width() == 0 || bitmap.Height() == 0) bitmap.SetSize(0, 0);
    bitmap.SetSize(width, height);
}

// ---------------------------------------------------------------- palettes

void TImageFileToolkit::MakeGreyPalette() {
    for (std::size_t i = 0; i < PaletteTable.size(); ++i) {
        // Scales 0..255 to 0..63, rounding down: index 128 gives 31 and 255 gives 63.
        const auto v = std::uint8_t(i * 63 / 255);
        PaletteTable[i] = {v, v, v};
    }
}

void TImageFileToolkit::Make332Palette() {
    // The index is made of three bits red, three green and two blue. Red 1, green 2, blue 3 is
    // entry 32 + 8 + 3 = 43 with the components 15, 23 and 63.
    for (std::size_t r = 0; r < 8; ++r)
        for (std::size_t g = 0; g < 8; ++g)
            for (std::size_t b = 0; b < 4; ++b)
                PaletteTable[r * 32 + g * 4 + b] = {std::uint8_t(8 * r + 7), std::uint8_t(8 * g + 7),
                                                    std::uint8_t(16 * b + 15)};
}

void TImageFileToolkit::SetMonoPalette(TBitmap& bitmap) { bitmap.SetPalette({qRgb(0, 0, 0), qRgb(255, 255, 255)}); }

void TImageFileToolkit::SetTablePalette(TBitmap& bitmap) const {
    QList<QRgb> palette;
    palette.reserve(256);
    // GetPaletteTable's shift by two undoes this exactly: 63 becomes 252 here and 63 again there.
    for (const TPaletteEntry& e : PaletteTable) palette << qRgb(e.Red * 4, e.Green * 4, e.Blue * 4);
    bitmap.SetPalette(palette);
}

void TImageFileToolkit::GetPaletteTable(const QList<QRgb>& palette, TPaletteTable& table) {
    // A palette shorter than 256 entries leaves the rest black; colours beyond 256 are ignored.
    table.fill(TPaletteEntry{});
    std::size_t i = 0;
    for (const QRgb c : palette) {
        if (i == table.size()) break;
        table[i++] = {std::uint8_t(qRed(c) >> 2), std::uint8_t(qGreen(c) >> 2), std::uint8_t(qBlue(c) >> 2)};
    }
}

// ---------------------------------------------------------------- writing

TOutputFile::TOutputFile(const QString& fileName) : FFileName(fileName), FFile(std::make_unique<AtomicFile>(fileName)) {
    if (!FFile->Open()) RaiseFileError(FFile->Error(), CreateText(), fileName);
    FBuffer.reserve(OutputBufferSize);
}

TOutputFile::~TOutputFile() = default;  // an uncommitted file is thrown away

void TOutputFile::Write(const void* data, std::size_t count) {
    if (count == 0) return;
    const auto* p = static_cast<const std::uint8_t*>(data);
    // Flushing before the append keeps the buffer within its reserve: 65000 bytes waiting and 1000
    // new ones would exceed 65536. A single block larger than that is appended whole and flushed
    // right after.
    if (FBuffer.size() + count > OutputBufferSize) Flush();
    FBuffer.insert(FBuffer.end(), p, p + count);
    if (FBuffer.size() >= OutputBufferSize) Flush();
}

// Written to the descriptor itself, so a failure keeps the system's code.
void TOutputFile::Flush() {
    if (!FFile->IsOpen()) return;
    const int fd = FFile->Device().handle();
    std::size_t done = 0;
    while (done < FBuffer.size()) {
        // write may take only part of the data, so each round continues at done.
        const ssize_t n = ::write(fd, FBuffer.data() + done, FBuffer.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            // Discard may change errno, so the code is saved before it.
            const int err = errno;
            FFile->Discard();
            RaiseFileError(err, WriteText(), FFileName);
        }
        done += std::size_t(n);
    }
    FBuffer.clear();
}

void TOutputFile::Commit() {
    // Up to 64 KiB may still wait in FBuffer and must reach the file before it replaces the
    // target.
    Flush();
    if (!FFile->Commit()) RaiseFileError(FFile->Error(), WriteText(), FFileName);
}
