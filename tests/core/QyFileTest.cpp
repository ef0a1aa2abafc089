/*
 * Checks the chunked file format handled by c_qyfile, both as bytes on disk and through the error
 * codes it raises. Files it writes are compared with bytes put together separately by the Bytes
 * helper, and hand-made broken files are opened to see which EQyFileError code comes back. A file
 * is a 32-byte header followed by chunks, each with a 12-byte header whose size field leads to the
 * next chunk. The later tests cover when the header is rewritten and when a newly created file
 * takes the place of an old one.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include "DocumentBytes.h"
#include "core/QyFile.h"
#include "platform/system/AtomicFile.h"

class QyFileTest : public ::testing::Test {
protected:
    QTemporaryDir Dir;
    QString Path(const QString& name = "test.qy") const { return Dir.filePath(name); }
    // The switch is static and would reach into later tests. TearDown also runs after a test
    // stopped early by FAIL().
    void TearDown() override { AtomicFile::SetRenameFailureForTesting(false); }

    // The error code that opening (and walking the chunks of) a file raises.
    int OpenError(const QByteArray& bytes, int mode = qmRead) {
        WriteBytes(Path(), bytes);
        return OpenErrorOf(Path(), mode);
    }
    // Returns 0 when nothing was raised. It takes a path instead of bytes so that missing files
    // and folders can be tried too.
    static int OpenErrorOf(const QString& path, int mode) {
        try {
            c_qyfile f(path, mode);
            for (int i = 0; i < f.Header.ChunkCount; ++i) {
                const qint64 start = f.DataFile.Position();
                TChunkHeader h;
                f.ReadChunkHeader(h);
                QString s;
                f.ReadString(s);
                // The size counts from the start of the chunk header, so the next chunk is found
                // even if the body holds more than the one string read here.
                f.DataFile.Seek(start + h.Size);
            }
            return 0;
        } catch (const EQyFileError& e) {
            return e.ErrorCode;
        }
    }
};

TEST_F(QyFileTest, WritesHeaderAndChunksByTheProtocol) {
    {
        c_qyfile f(Path(), qmCreate);
        EXPECT_EQ(f.Mode, qmReadWrite);
        f.SetFileType(0x501);
        f.Header.Version = 0x100;
        for (int id : {7, 8}) {
            const qint64 start = f.BeginChunk();
            f.WriteInteger(-2);
            f.WriteByte(1);
            f.WriteString(id == 7 ? QString() : QString::fromUtf16(u"Ä\0x", 3));
            const qint64 size = f.SizeSince(start);
            // The size is known only after the body is written, so the code goes back to fill in
            // the chunk header. It must then return to the end, or the next chunk would overwrite
            // this body.
            f.DataFile.Seek(start);
            f.WriteChunkHeader(id, size);
            f.IncChunkCount();
            f.DataFile.Seek(f.DataFile.Size());
        }
        f.close();
        EXPECT_EQ(f.Mode, qmClosed);
    }
    const QByteArray expected = Bytes()
                                    .Header(0x100, 0x501, 2)
                                    .Chunk(7, Bytes().I32(-2).U8(1).Str(""))
                                    .Chunk(8, Bytes().I32(-2).U8(1).Str(QByteArray("\xC4\0x", 3)));
    EXPECT_EQ(ReadBytes(Path()), expected);

    c_qyfile r(Path(), qmRead);
    EXPECT_EQ(r.ChunkCount, 2);
    EXPECT_EQ(r.Header.Version, 0x100u);
    TChunkHeader h;
    r.ReadChunkHeader(h);
    EXPECT_EQ(h.Id, 7);
    // 12 bytes of chunk header plus 9 of body: 4 for the integer, 1 for the byte and 4 for the
    // length of the empty string.
    EXPECT_EQ(h.Size, 12 + 9);
    // The second chunk starts at 32 + 21 = 53, after the file header and the whole first chunk.
    r.DataFile.Seek(32 + h.Size);
    r.ReadChunkHeader(h);
    std::int32_t i = 0;
    std::uint8_t b = 0;
    QString s;
    r.ReadInteger(i);
    r.ReadByte(b);
    r.ReadString(s);
    EXPECT_EQ(i, -2);
    EXPECT_EQ(b, 1);
    EXPECT_EQ(s, QString("Ä"));  // cut at the zero byte
}

TEST_F(QyFileTest, ErrorCodesAndMessage) {
    const QByteArray header = Bytes().Header(1, 0x501, 1);
    // One byte short of a full header gives -8, while the next case has all 32 bytes but a wrong
    // signature and gives -4.
    EXPECT_EQ(OpenError(QByteArray(31, 'x')), -8);
    EXPECT_EQ(OpenError(Bytes().Raw("QYSX").Raw(QByteArray(28, '\0'))), -4);
    EXPECT_EQ(OpenError(Bytes().Raw(header).Raw("CHNX").I32(1).I32(16).I32(0)), -5);
    // A size below 12 would have readers meet the same chunk forever.
    EXPECT_EQ(OpenError(Bytes().Raw(header).Raw("CHNK").I32(1).I32(11).I32(0)), -5);
    EXPECT_EQ(OpenError(Bytes().Raw(header).Raw("CHNK").I32(1).I32(0).I32(0)), -5);
    EXPECT_EQ(OpenError(Bytes().Raw(header).Raw("CHNK").I32(1)), -8);                    // header cut short
    EXPECT_EQ(OpenError(Bytes().Raw(header).Chunk(1, Bytes().I32(-1))), -8);             // negative length
    // The string claims 5 bytes and 4 are left in the file.
    EXPECT_EQ(OpenError(Bytes().Raw(header).Chunk(1, Bytes().I32(5).Raw("abcd"))), -8);  // past the end
    EXPECT_EQ(OpenError(Bytes().Raw(header).Chunk(1, Bytes().Str("ok"))), 0);
    // The file itself is valid in these two cases, so the code -1 comes from the mode.
    EXPECT_EQ(OpenError(header, 4), -1);
    EXPECT_EQ(OpenError(header, qmClosed), -1);
    EXPECT_EQ(OpenErrorOf(Path("fehlt.qy"), qmRead), -3);
    EXPECT_EQ(OpenErrorOf(Path("fehlt.qy"), qmReadWrite), -3);
    EXPECT_EQ(OpenErrorOf(Dir.path(), qmRead), -3);  // a folder is no file
    // Creating inside a missing folder gives -7, whereas opening a missing file gives -3.
    EXPECT_EQ(OpenErrorOf(Path("fehlt/neu.qy"), qmCreate), -7);
    EXPECT_EQ(OpenErrorOf(Dir.path(), qmCreate), -7);

    try {
        c_qyfile f(Path("fehlt.qy"), qmRead);
        // Without this the test would pass silently if the constructor did not throw.
        FAIL();
    } catch (const EQyFileError& e) {
        EXPECT_EQ(e.FileName, Path("fehlt.qy"));
        EXPECT_EQ(e.Message(), "\nBei der Arbeit mit der Datei \"" + Path("fehlt.qy") +
                                   "\" trat folgender Fehler auf:\n\nDatei kann nicht gefunden werden!");
    }
    const struct {
        int code;
        const char* text;
    } texts[] = {{0, "kein Fehler"},
                 {-2, "Datei kann nicht geöffnet werden!"},
                 {-6, "Falsches Dateiformat!"},
                 {-9, "Fehler beim Schreiben der Datei!"},
                 {-10, "Unbekannter Fehler!"},
                 {1, "Unbekannter Fehler!"}};
    for (const auto& t : texts) EXPECT_EQ(c_qyfile::ErrorText(t.code), QString::fromUtf8(t.text));
}

TEST_F(QyFileTest, HeaderRewriteRules) {
    // Created without a finished chunk: the header of the creation stays.
    {
        // The type set here is lost: no chunk was counted, so the file on disk still has type 0
        // and no chunks.
        c_qyfile f(Path(), qmCreate);
        f.SetFileType(0x501);
        f.close();
    }
    EXPECT_EQ(ReadBytes(Path()), Bytes().Header(0x00010001, 0, 0).Data());

    // Opened for reading and writing: the header is written again on close.
    WriteBytes(Path(), Bytes().Header(0x100, 0x501, 1).Chunk(1, ""));
    {
        // Only the type changes; version, chunk count and the chunk itself must survive the
        // rewrite.
        c_qyfile f(Path(), qmReadWrite);
        f.SetFileType(0x401);
        f.close();
    }
    EXPECT_EQ(ReadBytes(Path()), Bytes().Header(0x100, 0x401, 1).Chunk(1, "").Data());
    {  // also by the destructor, which never throws
        c_qyfile f(Path(), qmReadWrite);
        f.SetFileType(0x777);
    }
    EXPECT_EQ(ReadBytes(Path()), Bytes().Header(0x100, 0x777, 1).Chunk(1, "").Data());
}

TEST_F(QyFileTest, ACreatedFileReplacesTheOldOneOnlyWhenClosed) {
    WriteBytes(Path(), "old");
    {  // given up before close(): thrown away
        c_qyfile f(Path(), qmCreate);
        const qint64 start = f.BeginChunk();
        f.WriteChunkHeader(1, f.SizeSince(start));
        // Even a finished and counted chunk does not save the file, because for a created file the
        // destructor does not stand in for close().
        f.IncChunkCount();
    }
    EXPECT_EQ(ReadBytes(Path()), "old");

    AtomicFile::SetRenameFailureForTesting(true);
    c_qyfile f(Path(), qmCreate);
    f.IncChunkCount();
    try {
        f.close();
        FAIL();
    } catch (const EQyFileError& e) {
        EXPECT_EQ(e.ErrorCode, -9);
    }
    // A failed close() still leaves the object closed, and the old file keeps its content.
    EXPECT_EQ(f.Mode, qmClosed);
    EXPECT_EQ(ReadBytes(Path()), "old");
    // Hidden files are listed as well, so a temporary file left behind under a dotted name would
    // be noticed.
    EXPECT_EQ(QDir(Dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"test.qy"});
}
