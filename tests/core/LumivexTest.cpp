/*
 * Checks how TLumivex documents are loaded, saved, ordered and sorted. The file tests build the
 * expected or faulty bytes by hand with Bytes, SettingsBody and Entry, then compare them with what
 * SaveToFile wrote or feed them to LoadFromFile. The fixture gives each test its own directory, a
 * recorder for message boxes and freshly reset settings. The later tests work in memory on the
 * play order, the position in it and the sort comparators.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <numeric>

#include "DocumentBytes.h"
#include "common/LogRecorder.h"
#include "common/TestSupport.h"
#include "core/QyFile.h"
#include "core/Setup.h"
#include "platform/system/AtomicFile.h"

namespace {

// The five switches and the background colour keep the defaults of a new record: all switches on,
// colour 0.
TPicInfoObject Picture(const QString& name, const QString& comment = {}) {
    TPicInfoObject p;
    p.FileName = name;
    p.Comment = comment;
    return p;
}

// The settings chunk body for a document of the given values.
QByteArray SettingsBody(std::int32_t pause, bool random, const QByteArray& music) {
    // With no music the body is 17 bytes: 4 for the pause, 7 switches, 4 for the length of the
    // empty string and 2 more switches. The play switch follows from the music name, so a body
    // with a name but music off can't be built here.
    return Bytes()
        .I32(pause)
        .U8(random)            // RandomOrder
        .U8(1)                 // ShowFilenameInNavigationBar
        .U8(0)                 // ShowNoDescription
        .U8(1)                 // StartFullScreen
        .U8(1)                 // ShowNavigationBar
        .U8(0)                 // ShowCommentsBox
        .U8(!music.isEmpty())  // PlayMusic
        .Str(music)
        .U8(1)   // AutoRewind
        .U8(0);  // UseBlendings
}

// Bits 4 to 0 of flags become one byte each, in the order ShowImage, ZoomImage, KeepProportions,
// CenterImage, ShowComment. So 0b10110 writes 1, 0, 1, 1, 0: no zoom and no comment.
QByteArray Entry(const QByteArray& name, const QByteArray& comment, std::uint8_t flags, std::int32_t color) {
    Bytes b;
    b.Str(name).Str(comment);
    for (int bit = 4; bit >= 0; --bit) b.U8((flags >> bit) & 1);
    return b.I32(color);
}

// The sorted copy must read 0, 1, 2 and so on, which rules out gaps, duplicates and values out of
// range. {2, 0, 2} sorts to {0, 2, 2} and fails at index 1; an empty order passes.
bool IsPermutation(const std::vector<int>& order) {
    std::vector<int> sorted = order;
    std::sort(sorted.begin(), sorted.end());
    for (std::size_t i = 0; i < sorted.size(); ++i)
        if (sorted[i] != int(i)) return false;
    return true;
}

// Caps the process's address space a little above what it uses, so that an
// allocation far beyond a file's size fails as it would on a small machine
// instead of being granted lazily by the kernel.
class AddressSpaceCap {
public:
    // The headroom is in bytes and comes on top of the address space in use when the object is
    // made. The first number in statm is that size in pages; if it can't be read, pages stays 0
    // and the old limit is set again unchanged.
    explicit AddressSpaceCap(std::int64_t headroom) {
        ::getrlimit(RLIMIT_AS, &FOld);
        long pages = 0;
        if (std::FILE* statm = std::fopen("/proc/self/statm", "r")) {
            if (std::fscanf(statm, "%ld", &pages) != 1) pages = 0;
            std::fclose(statm);
        }
        rlimit cap = FOld;
        // With 50000 pages of 4096 bytes in use, the limit is 204,800,000 bytes plus the headroom.
        const auto wanted = rlim_t(std::int64_t(pages) * ::sysconf(_SC_PAGESIZE) + headroom);
        // Only the soft limit is lowered, and not beyond the hard one. An ordinary process may
        // raise its soft limit again up to the hard one, which the destructor relies on; a lowered
        // hard limit could not be undone.
        if (pages > 0 && (cap.rlim_max == RLIM_INFINITY || wanted < cap.rlim_max)) cap.rlim_cur = wanted;
        ::setrlimit(RLIMIT_AS, &cap);
    }
    ~AddressSpaceCap() { ::setrlimit(RLIMIT_AS, &FOld); }
    // A copy would put the old limit back when it dies, ending the cap while the first object is
    // still in use.
    AddressSpaceCap(const AddressSpaceCap&) = delete;
    AddressSpaceCap& operator=(const AddressSpaceCap&) = delete;

private:
    rlimit FOld{};
};

// Lists the pictures in the order they are stored, not in the order they are played.
QStringList Names(const TLumivex& doc) {
    QStringList names;
    for (int i = 0; i < doc.Count(); ++i) names << doc.GetItem(i)->FileName;
    return names;
}

}  // namespace

class LumivexTest : public ::testing::Test {
protected:
    // A new directory for each test, deleted with its contents when the fixture goes, so files of
    // the same name don't meet.
    QTemporaryDir Dir;
    MessageRecorder Messages;
    QString Path(const QString& name = "show.lvx") const { return Dir.filePath(name); }
    // New documents take their values from the global Std settings, so a change made by an earlier
    // test must not reach this one.
    void SetUp() override { ResetSettings(); }
    // The switch is shared by the whole process. It is cleared here too because a failed ASSERT
    // leaves a test before its own clean-up line.
    void TearDown() override { AtomicFile::SetRenameFailureForTesting(false); }
    QStringList Texts() const {
        QStringList t;
        for (const auto& b : Messages.Boxes) t << b.text;
        return t;
    }
};

// Two pictures, an umlaut comment, music: byte for byte as the tables say.
TEST_F(LumivexTest, GoldenDocumentBytes) {
    // The comment literal is split before its last letter because a hex escape takes in every hex
    // digit that follows: \xDF and e written together would be read as one escape.
    const QByteArray golden = Bytes()
                                  .Header(0x100, 0x501, 2)
                                  .Chunk(0x100, SettingsBody(3000, false, "C:\\Musik\\Lied.mid"))
                                  .Chunk(0x101, Bytes()
                                                    .I32(2)
                                                    .Raw(Entry("C:\\Bilder\\Strand.jpg",
                                                               "Sch\xF6ne Gr\xFC\xDF"
                                                               "e",
                                                               0b10110, 0x00FF8040))
                                                    .Raw(Entry("Bilder\\a.png", "", 0b01001, 0)));

    TLumivex doc;
    doc.Pause = 3000;
    doc.StartFullScreen = true;
    doc.ShowCommentsBox = false;
    doc.PlayMusic = true;
    doc.MusicFileName = "C:\\Musik\\Lied.mid";
    doc.AutoRewind = true;
    doc.UseBlendings = false;
    TPicInfoObject a = Picture("C:\\Bilder\\Strand.jpg", "Schöne Grüße");
    // These two switches off give the bits 0b10110 of the first golden entry; the three switched
    // off in b give 0b01001.
    a.ZoomImage = a.ShowComment = false;
    a.BgColor = 0x00FF8040;
    TPicInfoObject b = Picture("Bilder\\a.png");
    b.ShowImage = b.KeepProportions = b.CenterImage = false;
    doc.Add(a);
    doc.Add(b);
    ASSERT_TRUE(doc.SaveToFile(Path()));
    EXPECT_EQ(ReadBytes(Path()), golden);
    EXPECT_TRUE(doc.FileName.isEmpty());  // saving leaves it

    WriteBytes(Path("golden.lvx"), golden);
    TLumivex loaded;
    // Set to something other than -1 so that the check below shows the load resetting it.
    loaded.Position = 1;
    ASSERT_TRUE(loaded.LoadFromFile(Path("golden.lvx")));
    EXPECT_TRUE(Messages.Boxes.empty());
    EXPECT_EQ(loaded.Count(), 2);
    EXPECT_EQ(loaded.Position, -1);
    EXPECT_EQ(loaded.FileName, Path("golden.lvx"));
    EXPECT_EQ(loaded.Pause, 3000);
    EXPECT_FALSE(loaded.RandomOrder);
    EXPECT_TRUE(loaded.ShowFilenameInNavigationBar);
    EXPECT_FALSE(loaded.ShowNoDescription);
    EXPECT_TRUE(loaded.StartFullScreen);
    EXPECT_TRUE(loaded.ShowNavigationBar);
    EXPECT_FALSE(loaded.ShowCommentsBox);
    EXPECT_TRUE(loaded.PlayMusic);
    EXPECT_EQ(loaded.MusicFileName, "C:\\Musik\\Lied.mid");
    EXPECT_TRUE(loaded.AutoRewind);
    EXPECT_FALSE(loaded.UseBlendings);
    const TPicInfoObject* p = loaded.GetItem(0);
    EXPECT_EQ(p->FileName, "C:\\Bilder\\Strand.jpg");  // as stored, backslashes and drive
    EXPECT_EQ(p->Comment, "Schöne Grüße");
    EXPECT_TRUE(p->ShowImage && !p->ZoomImage && p->KeepProportions && p->CenterImage && !p->ShowComment);
    EXPECT_EQ(p->BgColor, 0x00FF8040);
    p = loaded.GetItem(1);
    EXPECT_EQ(p->FileName, "Bilder\\a.png");
    EXPECT_TRUE(!p->ShowImage && p->ZoomImage && !p->KeepProportions && !p->CenterImage && p->ShowComment);
    EXPECT_EQ(loaded.Order(), (std::vector<int>{0, 1}));
}

TEST_F(LumivexTest, SettingsChunkIs29BytesAndAnEmptyEntry17) {
    TLumivex doc;
    doc.Add(TPicInfoObject());
    ASSERT_TRUE(doc.SaveToFile(Path()));
    const QByteArray bytes = ReadBytes(Path());
    // The file header takes 32 bytes: 4 for the mark, four numbers of 4 bytes and 12 zero bytes.
    // With the settings chunk (29), the picture chunk's header (12), the count (4) and one entry
    // (17) that makes 94.
    ASSERT_EQ(bytes.size(), 32 + 29 + 12 + 4 + 17);
    // The length stored in a chunk includes its own 12-byte header, so a settings body of 17 bytes
    // is announced as 29.
    EXPECT_EQ(bytes.mid(32, 12), Bytes().Raw("CHNK").I32(0x100).I32(29).Data());
    EXPECT_EQ(bytes.mid(32 + 29, 12), Bytes().Raw("CHNK").I32(0x101).I32(12 + 4 + 17).Data());
    EXPECT_EQ(bytes.mid(32 + 29 + 12), Bytes().I32(1).Raw(Entry("", "", 0b11111, 0)).Data());
}

TEST_F(LumivexTest, OldFormatGoldenBytes) {
    // The old format has no chunks: after the mark come two version bytes, the pause, six
    // switches, the picture count and the entries. The entries are laid out as in the new format.
    const QByteArray head = Bytes().Raw("TMLV").U8(0x02).U8(0x01).I32(7000).U8(1).U8(0).U8(1).U8(0).U8(0).U8(1);
    WriteBytes(Path("alt.lvx"), Bytes()
                                    .Raw(head)
                                    .I32(2)
                                    .Raw(Entry("D:\\x.bmp", "\x80 5", 0b00100, 0xFF))
                                    .Raw(Entry("y.pcx", QByteArray("ab\0c", 4), 0b11111, 1)));
    TLumivex doc;
    // Switched on beforehand so that the check below proves the load turns it off, though the file
    // says nothing about music.
    doc.PlayMusic = true;
    ASSERT_TRUE(doc.LoadFromFile(Path("alt.lvx")));
    EXPECT_TRUE(Messages.Boxes.empty());
    EXPECT_EQ(doc.FileName, Path("alt.lvx"));
    EXPECT_EQ(doc.Pause, 7000);
    EXPECT_TRUE(doc.RandomOrder);
    EXPECT_FALSE(doc.ShowFilenameInNavigationBar);
    EXPECT_TRUE(doc.ShowNoDescription);
    EXPECT_FALSE(doc.StartFullScreen);
    EXPECT_FALSE(doc.ShowNavigationBar);
    EXPECT_TRUE(doc.ShowCommentsBox);
    // No music and no transition switch in the old format.
    EXPECT_FALSE(doc.PlayMusic);
    EXPECT_FALSE(doc.AutoRewind);
    EXPECT_TRUE(doc.UseBlendings);
    ASSERT_EQ(doc.Count(), 2);
    // Byte 0x80 is the euro sign in Windows-1252; read as Latin-1 it would be a control character.
    EXPECT_EQ(doc.GetItem(0)->Comment, "€ 5");
    EXPECT_EQ(doc.GetItem(0)->BgColor, 0xFF);
    EXPECT_TRUE(!doc.GetItem(0)->ShowImage && doc.GetItem(0)->KeepProportions && !doc.GetItem(0)->ShowComment);
    // The stored comment is four bytes long with a zero byte in third place, and the text ends
    // there. The declared length must still be skipped in full, or the switches would be read from
    // the wrong bytes.
    EXPECT_EQ(doc.GetItem(1)->Comment, "ab");
    // The file asks for random order, so only the set of indices can be checked, not their
    // sequence.
    EXPECT_TRUE(IsPermutation(doc.Order()));
}

TEST_F(LumivexTest, LoadFailures) {
    const QByteArray head = Bytes().Raw("TMLV").U8(0x02).U8(0x01).I32(7000).U8(1).U8(0).U8(1).U8(0).U8(0).U8(1);
    const struct {
        const char* what;
        QByteArray bytes;  // empty: no file at all
        QString message;   // %1: the path
        int pictures;      // left in the document
    } cases[] = {
        {"missing", {}, "Die Datei \"%1\" wurde nicht gefunden.", 0},
        {"foreign", "Hallo Welt, kein Dokument", "Die Datei \"%1\" ist keine Tamo-Software Lumivex-Datei!", 0},
        {"new format cut short", Bytes().Header(0x100, 0x501, 2).Chunk(0x100, SettingsBody(1, 0, "")).Raw("CHNK"),
         "Die Datei \"%1\" ist keine Tamo-Software Lumivex-Datei!", 0},
        {"old version 0x0103", Bytes().Raw("TMLV").U8(0x03).U8(0x01).I32(1),
         "Die Datei \"%1\" ist eine Tamo-Software Lumivex-Datei, hat aber eine falsche Version!", 0},
        {"old shorter than 6 bytes", "TMLV", "Fehler beim Laden der Datei \"%1\".", 0},
        {"old cut in the second entry", Bytes().Raw(head).I32(3).Raw(Entry("a.jpg", "", 0, 0)).Str("b.jpg"),
         "Fehler beim Laden der Datei \"%1\".", 1},
        {"old length past the end", Bytes().Raw(head).I32(1).I32(0x7FFFFFF0).Raw("abc"),
         "Fehler beim Laden der Datei \"%1\".", 0},
        {"old negative length", Bytes().Raw(head).I32(1).I32(-1).Raw(QByteArray(20, '\0')),
         "Fehler beim Laden der Datei \"%1\".", 0},
        // A huge count and no data: refused at once, nothing allocated for it.
        {"new huge count", Bytes().Header(0x100, 0x501, 1).Chunk(0x101, Bytes().I32(0x7FFFFFFF)),
         "Die Datei \"%1\" ist keine Tamo-Software Lumivex-Datei!", 0},
        {"old huge count", Bytes().Raw(head).I32(0x7FFFFFFF), "Fehler beim Laden der Datei \"%1\".", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The case's index in the table gives each case its own file name, so the missing file
        // can't be one left by another case.
        const QString path = Path(QString("f%1.lvx").arg(&c - cases));
        if (!c.bytes.isEmpty()) WriteBytes(path, c.bytes);
        Messages.Boxes.clear();
        TLumivex doc;
        // Gives the document old contents first. After a failed load neither this picture nor the
        // music may remain.
        doc.Add(Picture("vorher.jpg"));
        doc.PlayMusic = true;
        doc.MusicFileName = "m.mid";
        EXPECT_FALSE(doc.LoadFromFile(path));
        ASSERT_EQ(Texts(), QStringList{c.message.arg(path)});
        // Entries read completely before the error stay in the document. The old file cut in its
        // second entry therefore leaves one picture, and the play order must have the same length.
        EXPECT_EQ(doc.Count(), c.pictures);
        EXPECT_EQ(int(doc.Order().size()), c.pictures);
        EXPECT_EQ(doc.Position, -1);
        EXPECT_FALSE(doc.PlayMusic);
        EXPECT_TRUE(doc.MusicFileName.isEmpty());
        EXPECT_FALSE(doc.AutoRewind);
        EXPECT_TRUE(doc.UseBlendings);
        // A file that exists gives the document its path even when its contents are refused; a
        // missing file leaves the name as it was, here empty.
        EXPECT_EQ(doc.FileName, c.bytes.isEmpty() ? QString() : path);
    }
}

TEST_F(LumivexTest, AnotherContainerTypeIsRefusedSilently) {
    // The container is well formed, but its file type is 0x401 where a document has 0x501. That
    // sets it apart from a foreign file, which brings up a message.
    WriteBytes(Path("preset.HTMLPreset"), Bytes().Header(1, 0x401, 1).Chunk(256, QByteArray(40, '\0')));
    TLumivex doc;
    doc.Add(Picture("a.jpg"));
    doc.FileName = "vorher.lvx";
    doc.Pause = 1234;
    EXPECT_FALSE(doc.LoadFromFile(Path("preset.HTMLPreset")));
    EXPECT_TRUE(Messages.Boxes.empty());
    // The refusal still empties the picture list, while the name and the pause stay as they were.
    EXPECT_EQ(doc.Count(), 0);
    EXPECT_EQ(doc.FileName, "vorher.lvx");
    EXPECT_EQ(doc.Pause, 1234);
}

TEST_F(LumivexTest, SettingsChunkAfterThePicturesStillSetsThePlayOrder) {
    Bytes pictures;
    pictures.I32(50);
    for (int i = 0; i < 50; ++i) pictures.Raw(Entry(QByteArray::number(i) + ".jpg", "", 0b11111, 0));
    // An unknown chunk between them is skipped.
    WriteBytes(Path(), Bytes()
                           .Header(0x100, 0x501, 3)
                           .Chunk(0x101, pictures)
                           .Chunk(0x4711, "unbekannt")
                           .Chunk(0x100, SettingsBody(100, false, "")));
    TLumivex doc;
    // If the play order were settled before the settings chunk is read, it would follow this
    // switch and come out shuffled. With 50 pictures a shuffle practically never yields 0 to 49 in
    // sequence.
    doc.SetRandomOrder(true);  // as the document stood before the load
    ASSERT_TRUE(doc.LoadFromFile(Path()));
    EXPECT_FALSE(doc.RandomOrder);
    std::vector<int> inOrder(50);
    std::iota(inOrder.begin(), inOrder.end(), 0);
    EXPECT_EQ(doc.Order(), inOrder);
    EXPECT_EQ(doc.Pause, 100);
    EXPECT_EQ(doc.GetItem(49)->FileName, "49.jpg");
}

TEST_F(LumivexTest, NamesOutsideWindows1252TravelInTheUtf8Chunk) {
    // One character outside the 16-bit range, which QString holds as two units. The Windows-1252
    // name must still show a single question mark for it.
    const QString emoji = QString::fromUtf8("\xF0\x9F\x98\x80.png");
    TLumivex doc;
    doc.PlayMusic = true;
    doc.MusicFileName = "/home/ö/Песня.mid";
    doc.Add(Picture("/home/ö/Фото.jpg", "Привет"));
    doc.Add(Picture(emoji));
    doc.Add(Picture("plain.bmp", "ä"));
    ASSERT_TRUE(doc.SaveToFile(Path()));

    const QByteArray bytes = ReadBytes(Path());
    // The ö fits Windows-1252 as 0xF6, while each of the five Cyrillic letters becomes a question
    // mark. The pause of 5000 and the switches are those of a new document after the reset.
    const QByteArray settings = SettingsBody(5000, false, "/home/\xF6/?????.mid");
    QByteArray expectedSettings = settings;
    expectedSettings[expectedSettings.size() - 1] = 1;  // UseBlendings stays on here
    Bytes utf8;
    // The chunk holds the picture count, the music name and then a name and comment for each
    // picture. Pictures whose text fits Windows-1252 are included too, since entries are matched
    // by position.
    utf8.I32(3).Str(doc.MusicFileName.toUtf8());
    for (int i = 0; i < 3; ++i) utf8.Str(doc.GetItem(i)->FileName.toUtf8()).Str(doc.GetItem(i)->Comment.toUtf8());
    EXPECT_EQ(bytes, Bytes()
                         .Header(0x100, 0x501, 3)
                         .Chunk(0x100, expectedSettings)
                         .Chunk(0x101, Bytes()
                                           .I32(3)
                                           .Raw(Entry("/home/\xF6/????.jpg", "??????", 0b11111, 0))
                                           .Raw(Entry("?.png", "", 0b11111, 0))
                                           .Raw(Entry("plain.bmp", "\xE4", 0b11111, 0)))
                         .Chunk(0x102, utf8)
                         .Data());

    TLumivex loaded;
    ASSERT_TRUE(loaded.LoadFromFile(Path()));
    EXPECT_EQ(loaded.MusicFileName, doc.MusicFileName);
    EXPECT_EQ(Names(loaded), (QStringList{"/home/ö/Фото.jpg", emoji, "plain.bmp"}));
    EXPECT_EQ(loaded.GetItem(0)->Comment, "Привет");
    EXPECT_EQ(loaded.GetItem(2)->Comment, "ä");

    // Everything fits: two chunks, as the Windows program writes them.
    loaded.GetItem(0)->FileName = "a.jpg";
    loaded.GetItem(0)->Comment.clear();
    loaded.GetItem(1)->FileName = "b.jpg";
    loaded.MusicFileName = "m.mid";
    ASSERT_TRUE(loaded.SaveToFile(Path("fits.lvx")));
    // The chunk count stands at offset 16, after the mark and three numbers of 4 bytes. Two chunks
    // mean that no UTF-8 chunk was written; the ä still in the third comment doesn't call for one.
    EXPECT_EQ(ReadBytes(Path("fits.lvx")).mid(16, 4), Bytes().I32(2).Data());

    // A UTF-8 chunk whose count does not match is passed over.
    WriteBytes(Path("mismatch.lvx"), Bytes()
                                         .Header(0x100, 0x501, 2)
                                         .Chunk(0x101, Bytes().I32(1).Raw(Entry("?.jpg", "", 0b11111, 0)))
                                         .Chunk(0x102, Bytes().I32(2).Str("").Str("x").Str("").Str("y").Str("")));
    // A chunk that doesn't match is no error: the load succeeds with the Windows-1252 names,
    // question mark included.
    ASSERT_TRUE(loaded.LoadFromFile(Path("mismatch.lvx")));
    EXPECT_EQ(Names(loaded), QStringList{"?.jpg"});
}

// A UTF-8 chunk whose size claims far more than the file holds, with a count
// to match the claim (a 100-byte file asking for gigabytes): passed over,
// nothing reserved for the count.
TEST_F(LumivexTest, Utf8ChunkClaimingMoreThanTheFileHoldsIsPassedOver) {
    // The two false numbers agree with each other. Two empty strings per picture take 8 bytes, and
    // 0x0FFFFFFC times 8 plus 16 bytes for chunk header and count is the claimed 0x7FFFFFF0. A
    // count checked only against the claimed size would therefore pass; it has to be held against
    // the bytes really there.
    WriteBytes(Path(), Bytes()
                           .Header(0x100, 0x501, 2)
                           .Chunk(0x101, Bytes().I32(1).Raw(Entry("?.jpg", "", 0b11111, 0)))
                           .Raw("CHNK")
                           .I32(0x102)
                           .I32(0x7FFFFFF0)
                           .I32(0x0FFFFFFC)
                           .Str("")
                           .Str("x"));
    TLumivex doc;
    {
        // One GiB is ample for this tiny file but too little for some 268 million records. The
        // block ends the cap right after the load, so the checks that follow run under the old
        // limit.
        const AddressSpaceCap cap(std::int64_t(1) << 30);
        ASSERT_TRUE(doc.LoadFromFile(Path()));
    }
    EXPECT_TRUE(Messages.Boxes.empty());
    EXPECT_EQ(Names(doc), QStringList{"?.jpg"});
}

TEST_F(LumivexTest, SaveFailures) {
    TLumivex doc;
    doc.Add(Picture("a.jpg"));
    // The two failures reach the caller in different ways: a file that can't be created throws and
    // shows no box, while a failed rename returns false and shows one.
    try {
        doc.SaveToFile(Path("fehlt/show.lvx"));
        FAIL() << "a file that cannot be created reaches the caller";
    } catch (const EQyFileError& e) {
        EXPECT_EQ(e.ErrorCode, -7);
    }
    EXPECT_TRUE(Messages.Boxes.empty());

    // The rename over the old document fails: the old one stays whole.
    WriteBytes(Path(), "alter Inhalt");
    AtomicFile::SetRenameFailureForTesting(true);
    // Must exist before the save, since the warning is written during that call.
    LogRecorder log("lumivex.core");
    EXPECT_FALSE(doc.SaveToFile(Path()));
    AtomicFile::SetRenameFailureForTesting(false);
    EXPECT_EQ(Texts(), QStringList{"Fehler beim Speichern der Datei \"" + Path() + "\""});
    // The box says what failed, the log why.
    EXPECT_EQ(log.Warnings.join(u'\n').toStdString(),
              ("Datei " + Path() + " nicht gespeichert: Bei der Arbeit mit der Datei \"" + Path() +
               "\" trat folgender Fehler auf: Fehler beim Schreiben der Datei!")
                  .toStdString());
    EXPECT_EQ(ReadBytes(Path()), "alter Inhalt");
    // Hidden files are listed as well, so a temporary file left behind by the failed save would
    // show up here.
    EXPECT_EQ(QDir(Dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"show.lvx"});
}

TEST_F(LumivexTest, RelativePathIsStoredAbsolute) {
    TLumivex doc;
    doc.Add(Picture("a.jpg"));
    ASSERT_TRUE(doc.SaveToFile(Path()));
    const QString old = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(Dir.path()));
    TLumivex loaded;
    const bool ok = loaded.LoadFromFile("show.lvx");
    // The current directory belongs to the whole process. It is put back before the result is
    // asserted, because a failed ASSERT would return at once and leave later tests in a directory
    // that is about to be deleted.
    QDir::setCurrent(old);
    ASSERT_TRUE(ok);
    EXPECT_EQ(loaded.FileName, QFileInfo(Path()).absoluteFilePath());
}

TEST_F(LumivexTest, NewDocumentTakesTheStdSettings) {
    // Each value differs from what ResetSettings gives, so a document that ignored the Std
    // settings would fail every one of these checks.
    StdPause = 1500;
    StdRandomOrder = true;
    StdShowFilenameInNavigationBar = false;
    StdShowNoDescription = true;
    StdStartFullScreen = false;
    StdShowNavigationBar = false;
    StdShowCommentsBox = true;
    TLumivex doc;
    // Resetting before the checks shows that the document took the values when it was created and
    // doesn't look them up later.
    ResetSettings();
    EXPECT_EQ(doc.Pause, 1500);
    EXPECT_TRUE(doc.RandomOrder);
    EXPECT_FALSE(doc.ShowFilenameInNavigationBar);
    EXPECT_TRUE(doc.ShowNoDescription);
    EXPECT_FALSE(doc.StartFullScreen);
    EXPECT_FALSE(doc.ShowNavigationBar);
    EXPECT_TRUE(doc.ShowCommentsBox);
    EXPECT_FALSE(doc.PlayMusic);
    EXPECT_TRUE(doc.MusicFileName.isEmpty());
    EXPECT_TRUE(doc.AutoRewind);
    EXPECT_TRUE(doc.UseBlendings);
    EXPECT_EQ(doc.Position, -1);
    EXPECT_EQ(doc.Count(), 0);

    const TPicInfoObject p;
    EXPECT_TRUE(p.ShowImage && p.ZoomImage && p.KeepProportions && p.CenterImage && p.ShowComment);
    EXPECT_EQ(p.BgColor, 0);
    EXPECT_TRUE(p.FileName.isEmpty() && p.Comment.isEmpty());
}

TEST_F(LumivexTest, PlayOrderAndPosition) {
    TLumivex doc;
    EXPECT_EQ(doc.CurrentPicture(), nullptr);
    // In an empty document the step fails, yet the position still moves from -1 to 0, where there
    // is no picture.
    EXPECT_FALSE(doc.NextPicture());
    EXPECT_EQ(doc.Position, 0);
    EXPECT_EQ(doc.CurrentPicture(), nullptr);

    doc.SetItem(2, Picture("c.jpg"));  // grows with default records
    ASSERT_EQ(doc.Count(), 3);
    EXPECT_EQ(doc.GetItem(0)->FileName, "");
    EXPECT_TRUE(doc.GetItem(0)->ShowImage);
    // A negative index is ignored, unlike one past the end, which makes the list grow. The next
    // line shows that no fourth record appeared.
    doc.SetItem(-1, Picture("x"));
    EXPECT_EQ(doc.GetItem(3), nullptr);
    EXPECT_EQ(doc.GetItem(-1), nullptr);
    EXPECT_EQ(doc.Order(), (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(doc.GetOrder(3), -1);
    doc.SetOrder(3, 0);  // outside: nothing
    EXPECT_EQ(doc.Add(Picture("d.jpg")), 3);

    // From -1 four steps reach positions 0 to 3. The fifth wraps to 0 and returns false, so false
    // means that the end was passed, not that nothing moved; stepping back from 0 wraps to 3 in
    // the same way.
    doc.Position = -1;
    EXPECT_TRUE(doc.NextPicture());
    EXPECT_TRUE(doc.NextPicture());
    EXPECT_TRUE(doc.NextPicture());
    EXPECT_TRUE(doc.NextPicture());
    EXPECT_EQ(doc.CurrentPicture()->FileName, "d.jpg");
    EXPECT_FALSE(doc.NextPicture());
    EXPECT_EQ(doc.Position, 0);
    EXPECT_FALSE(doc.PrevPicture());
    EXPECT_EQ(doc.Position, 3);

    // Position is 3 at this point, so the entry changed is the one CurrentPicture goes through.
    doc.SetOrder(3, 99);  // an order entry pointing nowhere gives no picture
    EXPECT_EQ(doc.CurrentPicture(), nullptr);

    // The copy is the document's own.
    TPicInfoObject mine = Picture("mein.jpg");
    doc.SetItem(0, mine);
    mine.FileName = "geändert";
    EXPECT_EQ(doc.GetItem(0)->FileName, "mein.jpg");

    doc.Clear();
    EXPECT_EQ(doc.Count(), 0);
    EXPECT_TRUE(doc.Order().empty());
    EXPECT_EQ(doc.Position, -1);
}

TEST_F(LumivexTest, ShuffledOrderIsANewPermutationAtEachGrowth) {
    TLumivex doc;
    doc.SetRandomOrder(true);
    std::vector<std::vector<int>> seen;
    for (int i = 0; i < 40; ++i) {
        doc.Add(Picture(QString::number(i)));
        ASSERT_EQ(int(doc.Order().size()), i + 1);
        ASSERT_TRUE(IsPermutation(doc.Order()));
    }
    const std::vector<int> before = doc.Order();
    doc.Add(Picture("x"));
    // Adding the new index at the end of the old order would leave the first 40 places as they
    // were. A fresh shuffle repeats them only by a chance far too small to matter.
    EXPECT_NE(std::vector<int>(doc.Order().begin(), doc.Order().begin() + 40), before);
    doc.SetRandomOrder(false);
    std::vector<int> inOrder(41);
    std::iota(inOrder.begin(), inOrder.end(), 0);
    EXPECT_EQ(doc.Order(), inOrder);

    // Many additions at once: one order for all of them.
    doc.SetRandomOrder(true);
    // Additions between BeginUpdate and EndUpdate are checked only after the closing call. The 41
    // pictures already there plus 100 make 141, and the order must cover them all.
    doc.BeginUpdate();
    for (int i = 0; i < 100; ++i) doc.Add(Picture("y"));
    doc.EndUpdate();
    EXPECT_EQ(doc.Count(), 141);
    EXPECT_TRUE(IsPermutation(doc.Order()));
}

TEST_F(LumivexTest, SortComparators) {
    // Both .jpg names share an extension once case is folded, so the extension sorts must fall
    // back on the name: A.jpg before c.JPG going up, the reverse going down.
    const QStringList names = {"b.png", "A.jpg", "c.JPG", "a.bmp"};
    const struct {
        TLumivex::TCompare compare;
        QStringList expected;
    } cases[] = {
        {TLumivex::CompareExtUp, {"a.bmp", "A.jpg", "c.JPG", "b.png"}},
        {TLumivex::CompareExtDown, {"b.png", "c.JPG", "A.jpg", "a.bmp"}},
        {TLumivex::CompareNameUp, {"a.bmp", "A.jpg", "b.png", "c.JPG"}},
        {TLumivex::CompareNameDown, {"c.JPG", "b.png", "A.jpg", "a.bmp"}},
    };
    for (const auto& c : cases) {
        TLumivex doc;
        for (const QString& n : names) doc.Add(Picture(n));
        doc.Position = 2;
        doc.Sort(c.compare);
        EXPECT_EQ(Names(doc), c.expected);
        // The position is a place in the play order and doesn't follow the picture that was there
        // before the sort.
        EXPECT_EQ(doc.Position, 2);
        EXPECT_EQ(doc.Order(), (std::vector<int>{0, 1, 2, 3}));
    }

    // Windows-1252 byte order; only a to z fold; '/' and '\' separate, ':'
    // is a drive only at index 1.
    const auto name = [](const QString& a, const QString& b) {
        // The comparators take whole records, so the names are wrapped; only the sign of the
        // result counts, with 0 for equal.
        return TLumivex::CompareNameUp(Picture(a), Picture(b));
    };
    const auto ext = [](const QString& a, const QString& b) { return TLumivex::CompareExtUp(Picture(a), Picture(b)); };
    EXPECT_EQ(name("abc", "ABC"), 0);
    EXPECT_LT(name("ab", "abc"), 0);
    // The small z is folded to Z before comparing, which gives the 0x5A.
    EXPECT_LT(name("z", "ä"), 0);             // 0x5A < 0xE4
    EXPECT_LT(name("Ä", "ä"), 0);             // 0xC4 < 0xE4: no folding beyond a-z
    EXPECT_GT(name("_", "a"), 0);             // 'a' counts as 'A' (0x41), below '_' (0x5F)
    EXPECT_LT(name("z", "€"), 0);             // 0x80
    EXPECT_LT(name("ÿ", "Ж"), 0);             // outside the code page: after every byte
    // By name alone b would come after a, so a result below zero can only come from the extension.
    // Taking the last dot without regard to the separator would give an extension starting with
    // .d, which sorts after .bmp.
    EXPECT_LT(ext("b.d\\file", "a.bmp"), 0);  // no extension after '\': "" < ".bmp"
    EXPECT_LT(ext("b.d/file", "a.bmp"), 0);   // nor after '/'
    EXPECT_LT(ext("C:.b", "a.c"), 0);         // the drive, then ".b"
    // If the colon separated here, the extension would be empty and sort first. The names a and x
    // would also give the opposite sign, so only .z:c against .bmp explains the result.
    EXPECT_GT(ext("a.z:c", "x.bmp"), 0);      // ':' past index 1 is part of the name: ".z:c"
}
