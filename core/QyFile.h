#pragma once
// The chunk container file: a 32-byte file header and chunks with 12-byte
// headers, little endian. Users check the file type and dispatch on chunk
// identifiers; the container only moves typed values.
//
// Writing: create with qmCreate, set the file type, write each chunk with
// WriteChunk (BeginChunk / body / SizeSince / WriteChunkHeader /
// IncChunkCount), then call close(). A created file goes to a temporary file that close() renames over
// the target, so a failed write never destroys the previous file; a
// container destroyed without close() throws its new text away.
#include <QByteArray>
#include <QString>

#include <array>
#include <cstdint>
#include <memory>

#include "platform/system/Exceptions.h"

class AtomicFile;
class QFile;
class QIODevice;

// Open modes of c_qyfile.
constexpr int qmClosed = 0;
constexpr int qmCreate = 1;
constexpr int qmRead = 2;
constexpr int qmReadWrite = 3;

struct TChunkFileHeader {
    std::array<char, 4> Signature{'Q', 'Y', 'S', 'F'};
    std::uint32_t Reserved = 0;
    std::uint32_t Version = 0x00010001;
    std::uint32_t FileType = 0;
    std::int32_t ChunkCount = 0;
    std::array<std::uint8_t, 12> Reserved2{};
};

struct TChunkHeader {
    std::array<char, 4> Tag{'C', 'H', 'N', 'K'};
    std::int32_t Id = 0;
    std::int32_t Size = 0;
};

constexpr int ChunkFileHeaderSize = 32;
constexpr int ChunkHeaderSize = 12;

// Raised for every failure of a container operation; users raise it with
// texts of their own too.
class EQyFileError : public Exception {
public:
    EQyFileError(const QString& fileName, const QString& errorText, int errorCode = 0);
    QString FileName;
    int ErrorCode;
};

// The open file, addressed in bytes. Its failures are the platform's general
// input/output error (EInOutError), not EQyFileError.
class TQyDataFile {
public:
    qint64 Position() const;
    void Seek(qint64 position);
    qint64 Size() const;
    // Raw reads and writes; ReadBuffer/WriteBuffer raise EInOutError when not
    // every byte was moved.
    qint64 Read(void* buffer, qint64 count);
    bool Write(const void* buffer, qint64 count);
    void ReadBuffer(void* buffer, qint64 count);
    void WriteBuffer(const void* buffer, qint64 count);
    qint64 BytesLeft() const { return Size() - Position(); }

private:
    friend class c_qyfile;
    QIODevice* FDevice = nullptr;
    qint64 FReadOnlySize = -1;  // the size of a file opened for reading only
};

class c_qyfile {
public:
    // Raises EQyFileError: -1 unknown mode, -3 no such file, -2 cannot be
    // opened, -4 not a container, -8 header cut short, -7 cannot be created.
    c_qyfile(const QString& fileName, int mode);
    // Never throws. A file opened with qmReadWrite gets its header rewritten
    // as best it can; a created file that was not closed is thrown away.
    ~c_qyfile();
    c_qyfile(const c_qyfile&) = delete;
    c_qyfile& operator=(const c_qyfile&) = delete;

    // Rewrites the header when chunks were finished and closes the file; a
    // created file replaces the target only now. Raises -9 when that fails.
    void close();

    int Mode = qmClosed;
    QString FileName;
    int ChunkCount = 0;
    TChunkFileHeader Header;
    TQyDataFile DataFile;

    void InitHeader(std::uint32_t fileType);
    void SetFileType(std::uint32_t fileType);
    void WriteHeader();
    void ReadHeader();
    // Writes a placeholder chunk header; answers where the chunk begins.
    qint64 BeginChunk();
    qint64 SizeSince(qint64 start) const;
    void WriteChunkHeader(std::int32_t id, qint64 size);
    // Raises -5 for a wrong tag or a size below the header's own 12 bytes.
    void ReadChunkHeader(TChunkHeader& header);
    void IncChunkCount();
    // The whole protocol for one chunk: body() writes its content, then the
    // header goes in front of it and writing goes on at its end.
    template <typename Body>
    void WriteChunk(std::int32_t id, Body&& body) {
        const qint64 start = BeginChunk();
        body();
        const qint64 end = DataFile.Position();
        const qint64 size = SizeSince(start);
        SeekToWrite(start);
        WriteChunkHeader(id, size);
        IncChunkCount();
        SeekToWrite(end);
    }
    // A seek while writing flushes what was written: its failure is a write
    // error (-9), such as a full disk.
    void SeekToWrite(qint64 position);

    void WriteByte(std::uint8_t value);
    void WriteInteger(std::int32_t value);
    // Windows-1252 text; a character that does not fit is written as '?'.
    // Answers whether every character fitted.
    bool WriteString(const QString& text);
    // A length and the bytes as they are (the container's string layout for
    // bytes of another encoding).
    void WriteBytes(const QByteArray& bytes);
    void ReadByte(std::uint8_t& value);
    void ReadInteger(std::int32_t& value);
    // The text ends at the first zero byte; a negative length or one that
    // runs past the end of the file is -8.
    void ReadString(QString& text);
    void ReadBytes(QByteArray& bytes);

    static QString ErrorText(int code);
    [[noreturn]] void RaiseError(int code) const;

private:
    void Open(int mode);
    void CloseFile() noexcept;
    std::unique_ptr<AtomicFile> FAtomic;
    std::unique_ptr<QFile> FFile;
};
