/*
 * Reads and writes a chunk container through a single device: an AtomicFile's for a new file, a
 * QFile for an existing one. Open chooses the device and lends it to DataFile, and the typed reads
 * and writes go through DataFile and turn its short counts into EQyFileError codes. The chunk
 * count runs in memory while chunks are added and reaches the file only when WriteHeader runs. A
 * new file takes its target's place only through close(); CloseFile drops the device and leaves
 * the container in qmClosed.
 */
#include "core/QyFile.h"

#include <QFile>
#include <QFileInfo>

#include <cstring>

#include "platform/system/AtomicFile.h"
#include "platform/system/Codec1252.h"
#include "platform/system/LittleEndian.h"

namespace {

// Shifts instead of a memory copy keep the file little endian on any host: 0x00010001 becomes 01
// 00 01 00.
void PutU32(std::uint8_t* p, std::uint32_t v) {
    p[0] = std::uint8_t(v);
    p[1] = std::uint8_t(v >> 8);
    p[2] = std::uint8_t(v >> 16);
    p[3] = std::uint8_t(v >> 24);
}

[[noreturn]] void RaiseIo(bool reading) {
    throw EInOutError(5, reading ? QStringLiteral("Stream-Lesefehler") : QStringLiteral("Stream-Schreibfehler"));
}

}  // namespace

// Both texts go into one arg call, so a "%2" inside a file name is not taken for the second
// placeholder.
EQyFileError::EQyFileError(const QString& fileName, const QString& errorText, int errorCode)
    : Exception(QStringLiteral("\nBei der Arbeit mit der Datei \"%1\" trat folgender Fehler auf:\n\n%2")
                    .arg(fileName, errorText)),
      FileName(fileName),
      ErrorCode(errorCode) {}

// --- TQyDataFile ---

qint64 TQyDataFile::Position() const { return FDevice ? FDevice->pos() : 0; }

// A failure counts as a read error, even on a file being written; SeekToWrite is the variant that
// raises -9.
void TQyDataFile::Seek(qint64 position) {
    if (!FDevice || position < 0 || !FDevice->seek(position)) RaiseIo(true);
}

qint64 TQyDataFile::Size() const {
    // Only qmRead stores a size, since that file is not written here. Otherwise -1 sends the
    // question to the device, whose size grows with each chunk.
    if (FReadOnlySize >= 0) return FReadOnlySize;
    return FDevice ? FDevice->size() : 0;
}

qint64 TQyDataFile::Read(void* buffer, qint64 count) {
    if (!FDevice || count <= 0) return 0;
    const qint64 n = FDevice->read(static_cast<char*>(buffer), count);
    // The device answers -1 on an error. Turned into 0, it looks like a short read, so callers
    // need only compare with the count they asked for.
    return n < 0 ? 0 : n;
}

bool TQyDataFile::Write(const void* buffer, qint64 count) {
    if (!FDevice) return false;
    // Zero bytes succeed as long as a device is open, which lets WriteBytes store an empty array.
    return count <= 0 || FDevice->write(static_cast<const char*>(buffer), count) == count;
}

void TQyDataFile::ReadBuffer(void* buffer, qint64 count) {
    if (Read(buffer, count) != count) RaiseIo(true);
}

void TQyDataFile::WriteBuffer(const void* buffer, qint64 count) {
    if (!Write(buffer, count)) RaiseIo(false);
}

// --- c_qyfile ---

c_qyfile::c_qyfile(const QString& fileName, int mode) : Mode(mode), FileName(fileName) {
    InitHeader(0);
    Open(mode);
}

void c_qyfile::Open(int mode) {
    switch (mode) {
    case qmCreate: {
        FAtomic = std::make_unique<AtomicFile>(FileName);
        if (!FAtomic->Open()) {
            FAtomic.reset();
            Mode = qmClosed;
            RaiseError(-7);
        }
        DataFile.FDevice = &FAtomic->Device();
        Mode = qmReadWrite;
        // Takes up the first 32 bytes now, so that the first chunk begins at offset 32. Type and
        // count are still 0 here and are filled in when the header is rewritten.
        WriteHeader();
        return;
    }
    case qmRead:
    case qmReadWrite: {
        // Only regular files: a folder or a pipe is no file of that name.
        if (!QFileInfo(FileName).isFile()) {
            Mode = qmClosed;
            RaiseError(-3);
        }
        // Read-only where reading is all, so files on a CD open.
        FFile = std::make_unique<QFile>(FileName);
        if (!FFile->open(mode == qmRead ? QIODevice::ReadOnly : QIODevice::ReadWrite)) {
            FFile.reset();
            Mode = qmClosed;
            RaiseError(-2);
        }
        DataFile.FDevice = FFile.get();
        if (mode == qmRead) DataFile.FReadOnlySize = FFile->size();
        try {
            ReadHeader();
        } catch (...) {
            CloseFile();
            Mode = qmClosed;
            throw;
        }
        return;
    }
    default: Mode = qmClosed; RaiseError(-1);
    }
}

c_qyfile::~c_qyfile() {
    // A created file is skipped because without Commit its contents are discarded anyway. After
    // close() the mode is qmClosed and nothing is written twice.
    if (Mode == qmReadWrite && !FAtomic && ChunkCount > 0) {
        try {
            WriteHeader();
        } catch (...) {
            // Nothing may leave a destructor; close() reports this failure.
        }
    }
    CloseFile();
}

void c_qyfile::close() {
    if (Mode == qmClosed) return;
    try {
        // The header must be complete before Commit, which puts the file in the target's place.
        if (Mode == qmReadWrite && ChunkCount > 0) WriteHeader();
        if (FAtomic && !FAtomic->Commit()) RaiseError(-9);
        if (FFile) {
            // QFile::close ignores a failed flush, so flushing first is what makes a full disk
            // show up as -9.
            if (Mode == qmReadWrite && !FFile->flush()) RaiseError(-9);
            FFile->close();
        }
    } catch (...) {
        CloseFile();
        throw;
    }
    CloseFile();
}

void c_qyfile::CloseFile() noexcept {
    // DataFile only borrows the device, so its pointer goes before the owners below destroy it.
    DataFile.FDevice = nullptr;
    DataFile.FReadOnlySize = -1;
    FAtomic.reset();  // discards an uncommitted temporary file
    FFile.reset();
    Mode = qmClosed;
}

void c_qyfile::InitHeader(std::uint32_t fileType) {
    Header = TChunkFileHeader{};
    Header.FileType = fileType;
}

// Changes the header in memory only; a later WriteHeader carries it into the file.
void c_qyfile::SetFileType(std::uint32_t fileType) { Header.FileType = fileType; }

void c_qyfile::WriteHeader() {
    if (!DataFile.FDevice) RaiseError(-9);
    const qint64 position = DataFile.Position();
    Header.ChunkCount = ChunkCount;
    std::uint8_t raw[ChunkFileHeaderSize] = {};
    std::memcpy(raw, Header.Signature.data(), 4);
    PutU32(raw + 4, Header.Reserved);
    PutU32(raw + 8, Header.Version);
    PutU32(raw + 12, Header.FileType);
    PutU32(raw + 16, std::uint32_t(Header.ChunkCount));
    std::memcpy(raw + 20, Header.Reserved2.data(), 12);
    if (!DataFile.FDevice->seek(0) || !DataFile.Write(raw, sizeof raw)) RaiseError(-9);
    // Position 0 means the header has just been written for the first time. Going back there would
    // let the first chunk overwrite it, so writing stays at 32.
    if (position != 0 && !DataFile.FDevice->seek(position)) RaiseError(-9);
}

// Reads from the current position, which is 0 right after opening, and leaves the file at the
// first chunk. A file under 32 bytes gives -8 before its signature is looked at.
void c_qyfile::ReadHeader() {
    std::uint8_t raw[ChunkFileHeaderSize];
    if (DataFile.Read(raw, sizeof raw) != qint64(sizeof raw)) RaiseError(-8);
    std::memcpy(Header.Signature.data(), raw, 4);
    Header.Reserved = LittleEndian::Uint32(raw, 4);
    Header.Version = LittleEndian::Uint32(raw, 8);
    Header.FileType = LittleEndian::Uint32(raw, 12);
    Header.ChunkCount = LittleEndian::Int32(raw, 16);
    std::memcpy(Header.Reserved2.data(), raw + 20, 12);
    if (std::memcmp(Header.Signature.data(), "QYSF", 4) != 0) RaiseError(-4);
    ChunkCount = Header.ChunkCount;
}

qint64 c_qyfile::BeginChunk() {
    const qint64 start = DataFile.Position();
    const std::uint8_t placeholder[ChunkHeaderSize] = {'C', 'H', 'N', 'K'};
    if (!DataFile.Write(placeholder, sizeof placeholder)) RaiseError(-9);
    return start;
}

void c_qyfile::SeekToWrite(qint64 position) {
    if (!DataFile.FDevice || position < 0 || !DataFile.FDevice->seek(position)) RaiseError(-9);
}

qint64 c_qyfile::SizeSince(qint64 start) const { return DataFile.Position() - start; }

// Writes at the current position, so the caller seeks to the chunk's start first. The size
// includes these 12 bytes: a chunk begun at 32 with a 4-byte body ends at 48 and stores 16.
void c_qyfile::WriteChunkHeader(std::int32_t id, qint64 size) {
    // A chunk's size is a signed 32-bit field.
    if (size < 0 || size > INT32_MAX) RaiseError(-9);
    std::uint8_t raw[ChunkHeaderSize] = {'C', 'H', 'N', 'K'};
    PutU32(raw + 4, std::uint32_t(id));
    PutU32(raw + 8, std::uint32_t(size));
    if (!DataFile.Write(raw, sizeof raw)) RaiseError(-9);
}

// The body that follows has Size - 12 bytes. The end of the file also raises -8, so a loop over
// chunks has to stop by ChunkCount or BytesLeft.
void c_qyfile::ReadChunkHeader(TChunkHeader& header) {
    std::uint8_t raw[ChunkHeaderSize];
    if (DataFile.Read(raw, sizeof raw) != qint64(sizeof raw)) RaiseError(-8);
    std::memcpy(header.Tag.data(), raw, 4);
    header.Id = LittleEndian::Int32(raw, 4);
    header.Size = LittleEndian::Int32(raw, 8);
    if (std::memcmp(header.Tag.data(), "CHNK", 4) != 0) RaiseError(-5);
    // A size below the header's own bytes would have the reader meet the same
    // chunk again and again.
    if (header.Size < ChunkHeaderSize) RaiseError(-5);
}

void c_qyfile::IncChunkCount() { ++ChunkCount; }

void c_qyfile::WriteByte(std::uint8_t value) {
    if (!DataFile.Write(&value, 1)) RaiseError(-9);
}

void c_qyfile::WriteInteger(std::int32_t value) {
    std::uint8_t raw[4];
    PutU32(raw, std::uint32_t(value));
    if (!DataFile.Write(raw, 4)) RaiseError(-9);
}

// False means that characters were replaced, not that writing failed; a failed write raises -9.
bool c_qyfile::WriteString(const QString& text) {
    bool fitted = true;
    WriteBytes(Codec1252::Encode(text, &fitted));
    return fitted;
}

void c_qyfile::WriteBytes(const QByteArray& bytes) {
    if (bytes.size() > INT32_MAX) RaiseError(-9);
    WriteInteger(std::int32_t(bytes.size()));
    if (!DataFile.Write(bytes.constData(), bytes.size())) RaiseError(-9);
}

void c_qyfile::ReadByte(std::uint8_t& value) {
    if (DataFile.Read(&value, 1) != 1) RaiseError(-8);
}

void c_qyfile::ReadInteger(std::int32_t& value) {
    std::uint8_t raw[4];
    if (DataFile.Read(raw, 4) != 4) RaiseError(-8);
    value = LittleEndian::Int32(raw, 0);
}

void c_qyfile::ReadBytes(QByteArray& bytes) {
    std::int32_t length = 0;
    ReadInteger(length);
    // Bounded by the file, never by what the file claims.
    if (length < 0 || length > DataFile.BytesLeft()) RaiseError(-8);
    // Reached only after the length check, so a damaged length cannot demand a huge allocation.
    bytes.resize(length);
    if (DataFile.Read(bytes.data(), length) != length) RaiseError(-8);
    // Cut only after all bytes are read, so the position is right for the next value: a length of
    // 5 with "ab", a zero and "cd" moves on 9 bytes and yields "ab".
    const auto zero = bytes.indexOf('\0');
    if (zero >= 0) bytes.truncate(zero);
}

void c_qyfile::ReadString(QString& text) {
    QByteArray bytes;
    ReadBytes(bytes);
    text = Codec1252::Decode(bytes);
}

QString c_qyfile::ErrorText(int code) {
    switch (code) {
    case 0: return QStringLiteral("kein Fehler");
    case -1: return QStringLiteral("Unbekannter Dateimodus!");
    case -2: return QStringLiteral("Datei kann nicht geöffnet werden!");
    case -3: return QStringLiteral("Datei kann nicht gefunden werden!");
    case -4: return QStringLiteral("Keine Qy-Software-Datei!");
    case -5: return QStringLiteral("Falscher Chunkheader!");
    case -6: return QStringLiteral("Falsches Dateiformat!");
    case -7: return QStringLiteral("Datei konnte nicht erstellt werden!");
    case -8: return QStringLiteral("Fehler beim Lesen der Datei!");
    case -9: return QStringLiteral("Fehler beim Schreiben der Datei!");
    default: return QStringLiteral("Unbekannter Fehler!");
    }
}

void c_qyfile::RaiseError(int code) const { throw EQyFileError(FileName, ErrorText(code), code); }
