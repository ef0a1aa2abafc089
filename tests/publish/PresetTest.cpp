// The preset file against bytes put together from its tables, and the
// preset as outside input: damaged files, foreign files, values to reset.
#include <QFile>
#include <QListWidget>
#include <QTabWidget>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>

#include "PresetFields.h"
#include "TestSupport.h"
#include "core/QyFile.h"
#include "core/Setup.h"
#include "publish/HtmlAssistentUnit.h"

namespace {

// The low byte goes first, so 0x00010001 becomes 01 00 01 00. Building the numbers here keeps the
// expected bytes independent of the code that saves them.
QByteArray Le32(std::uint32_t v) {
    return ByteList({int(v & 0xFF), int((v >> 8) & 0xFF), int((v >> 16) & 0xFF), int(v >> 24)});
}
// The container's string: a 32-bit length and the bytes.
QByteArray Str(const QByteArray& bytes) { return Le32(std::uint32_t(bytes.size())) + bytes; }
// A flag takes a single byte, 1 or 0, with no padding after it.
QByteArray Flag(bool b) { return QByteArray(1, b ? '\1' : '\0'); }
// The size field counts the 12 bytes of tag, id and size as well as the body, so an empty chunk
// says 12. Chunk(256, DefaultColors()) comes to 12 + 40 = 52 bytes, a number the offsets in the
// damage test rely on.
QByteArray Chunk(std::int32_t id, const QByteArray& body) {
    return "CHNK" + Le32(std::uint32_t(id)) + Le32(std::uint32_t(body.size() + 12)) + body;
}
// The result is 32 bytes long: five fields of four bytes and 12 zero bytes. The type lies at
// offset 12 and the chunk count at offset 16, where the round-trip test reads it. The count is
// written as given and not compared with the chunks that follow, so a test can make it wrong on
// purpose.
QByteArray Header(std::uint32_t type, std::uint32_t count) {
    return "QYSF" + Le32(0) + Le32(0x00010001) + Le32(type) + Le32(count) + QByteArray(12, '\0');
}

// The colour chunk of the defaults: colours as R, G, B, 0.
QByteArray DefaultColors(const QByteArray& background = {}, const QByteArray& spareText = {}) {
    // Five colours fill the first 20 bytes, so the length of the background string starts at byte
    // 20 of the body. With both strings empty the body is 20 + 4 + 4 + 4 + 4 + 4 = 40 bytes.
    return ByteList({0xC0, 0xC0, 0xC0, 0, 0, 0, 0, 0, 0, 0, 0xEE, 0, 0xFF, 0xFF, 0xFF, 0, 0x85, 0x1A, 0x8B, 0}) +
           Str(background) + Le32(0) + Le32(3) + ByteList({0xC0, 0xC0, 0xC0, 0}) + Str(spareText);
}

// mainDir is a fixed path, while a new preset derives its folder from the home directory. A test
// that compares bytes has to put this value into MainDir first.
struct AlbumValues {
    QByteArray mainDir = "c:\\html-lumivex";
    QByteArray tabHeadLine = "Bilder";
    QByteArray picDir = "images";
    QByteArray background;
};

// The album-settings body of the defaults, in the chunk's order.
QByteArray DefaultAlbum(const AlbumValues& v = {}) {
    // Nothing in the body names a field, so a value added, dropped or moved here shifts all that
    // follows it. Letters beyond ASCII are Windows-1252 bytes. Some literals are split right after
    // such a byte because a hex escape swallows every hex digit behind it: "\xDFe" would be one
    // escape, not the two characters ß and e.
    return Str(v.tabHeadLine) +
           Str("Klicken Sie auf die Bilder, um sie in Originalgr\xF6\xDF"
               "e zu sehen.") +
           Str("") + Le32(5) + Le32(0) + Flag(false) + Flag(false) + Flag(true) + Le32(60) + Le32(60) + Flag(true) +
           Flag(true) + Le32(5) + Flag(true) + Flag(true) + Str(v.picDir) + Str("html") + Str(v.mainDir) + Flag(true) +
           Flag(true) + Str("index.htm") + Str("BMP;PNG;PCX;TGA;WMF;EMF;ICO;") + Str("JPG;JPEG;") + Str("Lumivex") +
           Str("") + Str("") + Flag(true) + Le32(3) + Flag(true) + Flag(false) + Le32(5) + Flag(true) +
           Str("[<A HREF=\"%s\">Voriges Bild</A>]") +
           Str("[<A HREF=\"%s\">Zur\xFC"
               "ck zur \xDC"
               "bersicht</A>]") +
           Str("[<A HREF=\"%s\">N\xE4"
               "chstes Bild</A>]") +
           Flag(false) + Flag(true) + Flag(false) + ByteList({1, 40}) + ByteList({1, 40});
}

// The bytes are read before dir goes out of scope, because QTemporaryDir removes its folder when
// it is destroyed.
QByteArray SavedBytes(THTMLPreset& preset) {
    QTemporaryDir dir;
    const QString path = dir.filePath("p.HTMLPreset");
    preset.SaveToFile(path);
    return ReadFileBytes(path);
}

// The process's peak resident size in KiB since the last ResetPeak.
long PeakKiB() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) return -1;
    // The line looks like "VmHWM:   1234 kB". Behind the six characters of the name, the first
    // word after trimming is the number, here 1234.
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:")) return line.mid(6).trimmed().split(' ').value(0).toLong();
    // A missing line gives -1, as does a status file that does not open. The caller has to rule
    // that out before it relies on a difference of two readings.
    return -1;
}
// Writing 5 to clear_refs makes Linux set the peak back to the current resident size. Without
// this, a higher peak from an earlier test would hide what a later step takes.
bool ResetPeak() {
    QFile refs(QStringLiteral("/proc/self/clear_refs"));
    return refs.open(QIODevice::WriteOnly) && refs.write("5") == 1;
}

// The recorder collects message boxes in Boxes, so a test can read the notice a load shows, or
// check that there was none.
class Preset : public ::testing::Test {
protected:
    QTemporaryDir dir;
    MessageRecorder messages;
    QString Write(const QByteArray& bytes) { return WriteFile(dir, "in.HTMLPreset", bytes); }
};

}  // namespace

TEST_F(Preset, SavedBytesFollowTheTables) {
    THTMLPreset colours;
    // A preset without album settings still writes chunk 257, with an empty body, and the count
    // stays 2. The 96 bytes are 32 of header, 52 of colours and 12 of bare chunk header.
    EXPECT_EQ(SavedBytes(colours), Header(0x401, 2) + Chunk(256, DefaultColors()) + Chunk(257, {}));
    EXPECT_EQ(SavedBytes(colours).size(), 96);

    TMyHTMLPreset album;
    EXPECT_EQ(album.MainDir, QDir::homePath() + "/html-lumivex");
    // The default just checked depends on the user's home folder, so the table's value replaces it
    // before the bytes are compared.
    album.MainDir = "c:\\html-lumivex";
    const QByteArray expected = Header(0x401, 2) + Chunk(256, DefaultColors()) + Chunk(257, DefaultAlbum());
    EXPECT_EQ(SavedBytes(album), expected);
    // 32 of header, 52 of colours, 12 of chunk header and 355 of album body. The fixed totals also
    // pin the builders above, should they and the saving code ever change together.
    EXPECT_EQ(expected.size(), 451);
    EXPECT_EQ(DefaultAlbum().size(), 355);
}

TEST_F(Preset, AHandMadeFileWithWindowsValuesLoads) {
    AlbumValues v;
    v.tabHeadLine = "Urlaub in K\xF6ln \x80";  // Windows-1252 letters, the euro sign
    v.mainDir = "D:\\Web\\Album";
    v.picDir = "bilder";
    const QByteArray file =
        Header(0x401, 2) + Chunk(256, DefaultColors("C:\\Bilder\\hg.gif", "frei")) + Chunk(257, DefaultAlbum(v));
    TMyHTMLPreset p;
    p.LoadFromFile(Write(file));
    EXPECT_EQ(p.TabHeadLine, QStringLiteral("Urlaub in Köln €"));
    EXPECT_EQ(p.PicDir, "bilder");
    EXPECT_EQ(p.SpareText, "frei");
    EXPECT_EQ(p.NavBack, QStringLiteral("[<A HREF=\"%s\">Zurück zur Übersicht</A>]"));
    // Windows paths mean nothing here: the main folder falls back, the
    // background picture goes.
    EXPECT_EQ(p.MainDir, DefaultMainDir());
    EXPECT_TRUE(p.BackgroundPicture.isEmpty());
    // Two values were reset, yet there is a single box. It lists the names after the sentence,
    // separated by carriage returns.
    ASSERT_EQ(messages.Boxes.size(), 1u);
    EXPECT_EQ(
        messages.Boxes[0].text,
        QStringLiteral("Einige Einstellungen der Datei %1 wurden zurückgesetzt:\r\rHintergrundbild\rHauptverzeichnis")
            .arg(dir.filePath("in.HTMLPreset")));
}

TEST_F(Preset, EveryFieldRoundTripsAlsoBeyondTheCodePage) {
    TMyHTMLPreset p;
    p.BGColor = RGBColor(1, 2, 3);
    p.VLinkColor = RGBColor(250, 251, 252);
    p.SpareNumber = -7;
    p.SpareColor1 = 0x00ABCDEF;
    p.BackgroundPicture = "/home/u/hg.png";
    p.TabHeadLine = QStringLiteral("Größe \"Maß\" & <b>");
    p.TabUserText2 = QStringLiteral("照片 aus Köln");  // no Windows-1252 form
    p.TabCols = 7;
    p.ThumbWidth = 120;
    p.ThumbHeight = 90;
    p.ShowPicNames = true;
    p.TabDevider = true;
    p.NavCenter = true;
    p.UseSubDirs = false;
    // Absolute paths are accepted for PicDir and HTMLDir while UseSubDirs is off. A value that
    // loading resets could not round-trip, and the empty message list below would fail too.
    p.PicDir = p.HTMLDir = p.MainDir = "/srv/album";
    p.NavPrev = "<A HREF=\"%s\">&lt;&lt;</A>";
    // The two settings cover both ends of the range, 0 and 100, and both values of the first
    // member.
    p.PictureCompression = {0, 100};
    p.ThumbCompression = {1, 0};
    const QString path = dir.filePath("rt.HTMLPreset");
    p.SaveToFile(path);

    const QByteArray bytes = ReadFileBytes(path);
    EXPECT_EQ(bytes.mid(16, 4), Le32(3));  // chunk 258 joined the two
    EXPECT_TRUE(bytes.contains("?? aus K\xF6ln"));

    TMyHTMLPreset loaded;
    loaded.LoadFromFile(path);
    EXPECT_EQ(PresetFields(loaded), PresetFields(p));
    EXPECT_TRUE(messages.Boxes.empty());

    // Without a string beyond the code page there is no third chunk.
    p.TabUserText2 = "aus Köln";
    p.SaveToFile(path);
    EXPECT_EQ(ReadFileBytes(path).mid(16, 4), Le32(2));
}

TEST_F(Preset, ChunksInAnyOrderUnknownOnesAndExtraBytesAreSkipped) {
    AlbumValues v;
    v.tabHeadLine = "Reise";
    // The album chunk stands before the colours, and both have bytes behind their last known
    // field, so the reader must move on by the chunk's size and not by what it has consumed. The
    // last chunk has id 0x102, which is 258, the id of the extra chunk in the round-trip test. Its
    // four bytes must neither stop the load nor disturb the strings from chunk 257.
    const QByteArray file = Header(0x401, 4) + Chunk(0x7777, "whatever") + Chunk(257, DefaultAlbum(v) + "more") +
                            Chunk(256, DefaultColors("hg.jpg") + "extra bytes") + Chunk(0x102, Le32(99));
    TMyHTMLPreset p;
    p.LoadFromFile(Write(file));
    EXPECT_EQ(p.TabHeadLine, "Reise");
    EXPECT_EQ(p.BackgroundPicture, "hg.jpg");
    EXPECT_EQ(p.BGColor, RGBColor(0xC0, 0xC0, 0xC0));
}

TEST_F(Preset, AFileWithoutAlbumSettingsKeepsThem) {
    THTMLPreset colours;
    colours.BGColor = RGBColor(9, 8, 7);
    // The explicit length of 12 keeps the zero byte and the five characters after it in the
    // string; without it the conversion would stop at "bg.png".
    colours.BackgroundPicture = QString::fromLatin1("bg.png\0x.svg", 12);
    const QString path = dir.filePath("c.HTMLPreset");
    colours.SaveToFile(path);

    TMyHTMLPreset p;
    p.TabCols = 9;
    p.MainFilename = "start.html";
    // The saved file does contain chunk 257, but with an empty body, and that must not put
    // defaults over the two values set above.
    p.LoadFromFile(path);
    EXPECT_EQ(p.BGColor, RGBColor(9, 8, 7));
    EXPECT_EQ(p.TabCols, 9);
    EXPECT_EQ(p.MainFilename, "start.html");
    // A stored zero byte ends the string.
    EXPECT_EQ(p.BackgroundPicture, "bg.png");
}

TEST_F(Preset, DamagedOrForeignFilesChangeNothing) {
    const QByteArray good = Header(0x401, 2) + Chunk(256, DefaultColors()) + Chunk(257, DefaultAlbum());
    QByteArray hugeString = good;
    // The offset is 32 of file header, 12 of chunk header and 20 of colours, which is the length
    // of the background string. The new length is just below 2^31, so adding a position to it in
    // 32 bits would overflow.
    hugeString.replace(32 + 12 + 20, 4, Le32(0x7FFFFFF0));
    // Cutting 30 bytes off removes the 7 bytes of flags and compression at the end and 23 of the
    // last link text, so the cut falls inside a string. Keeping 32 + 52 + 6 leaves the colour
    // chunk whole and half of the next chunk's header. A chunk of size 0 is smaller than its own
    // header, so a reader that steps by the size would stay on the same spot for the whole huge
    // count.
    const struct {
        const char* name;
        QByteArray bytes;
    } cases[] = {
        {"truncated in the album settings", good.left(good.size() - 30)},
        {"truncated in a chunk header", good.left(32 + 52 + 6)},
        {"a chunk of size 0, count 2^31-1", Header(0x401, 0x7FFFFFFF) + "CHNK" + Le32(256) + Le32(0)},
        {"count 2^31-1 past the chunks", Header(0x401, 0x7FFFFFFF) + Chunk(256, DefaultColors())},
        {"a string longer than the file", hugeString},
        {"wrong chunk tag", Header(0x401, 1) + "XXXX" + Le32(256) + Le32(12)},
        {"not a container", "MZ this is no preset at all, not at all"},
        {"empty", ""},
    };
    for (const auto& c : cases) {
        TMyHTMLPreset p;
        // None of the files holds these two values, so a field overwritten before the load fails
        // would show in the comparison.
        p.MainDir = "/keep";
        p.BGColor = RGBColor(1, 1, 1);
        const QStringList before = PresetFields(p);
        EXPECT_THROW(p.LoadFromFile(Write(c.bytes)), std::exception) << c.name;
        EXPECT_EQ(PresetFields(p), before) << c.name;
    }

    // A slide-show document is no preset.
    TLumivex doc;
    doc.Add(TPicInfoObject{});
    const QString docPath = dir.filePath("show.lvx");
    ASSERT_TRUE(doc.SaveToFile(docPath));
    TMyHTMLPreset p;
    const QStringList before = PresetFields(p);
    try {
        p.LoadFromFile(docPath);
        ADD_FAILURE() << "loaded a document";
    } catch (const EQyFileError& e) {
        // This error reaches the user, so its type, text and file name are checked, where the
        // damaged files above may raise any std::exception.
        EXPECT_TRUE(e.Message().contains("Diese Datei ist kein HTML-Preset!!!"));
        EXPECT_EQ(e.FileName, docPath);
    }
    EXPECT_EQ(PresetFields(p), before);
}

TEST_F(Preset, LinkFormatsOfHugeWidthAreResetWithoutFillingTheMemory) {
    QByteArray album = DefaultAlbum();
    // The search and the replacement both include the length prefix, so the string stays well
    // formed. Chunk works out its size from the changed body afterwards.
    album.replace(Str("[<A HREF=\"%s\">Voriges Bild</A>]"), Str("[<A HREF=\"%999999999s\">x</A>]"));
    // "%%" is a literal percent sign and the "s" behind it plain text, so the wide specifier is
    // the one that takes the link target. A check that merely searches for "%s" would be misled
    // here.
    album.replace(Str("[<A HREF=\"%s\">N\xE4"
                      "chstes Bild</A>]"),
                  Str("%%s%999999999s"));
    const QString file = Write(Header(0x401, 2) + Chunk(256, DefaultColors()) + Chunk(257, album));
    TMyHTMLPreset p;
    ASSERT_TRUE(ResetPeak());
    const long before = PeakKiB();
    p.LoadFromFile(file);
    const long extra = PeakKiB() - before;
    ASSERT_GE(before, 0);
    // The limit is 50 MiB in KiB. Formatting a link at that width would need about a thousand
    // million characters, far beyond it.
    EXPECT_LT(extra, 50 * 1024);
    const TMyHTMLPreset d;
    EXPECT_EQ(p.NavPrev, d.NavPrev);
    EXPECT_EQ(p.NavNext, d.NavNext);
    ASSERT_EQ(messages.Boxes.size(), 1u);
    EXPECT_TRUE(messages.Boxes[0].text.endsWith(
        QStringLiteral("Navigationslink „Voriges Bild“\rNavigationslink „Nächstes Bild“")));
}

TEST_F(Preset, ValuesAPresetMayNotHoldAreReset) {
    struct Case {
        const char* field;  // the name in the notice; nullptr: nothing reset
        std::function<void(TMyHTMLPreset&)> set;
        std::function<bool(const TMyHTMLPreset&)> check;
    };
    const TMyHTMLPreset d;
    // Folders and file names fall back to the default, a refused background picture becomes empty,
    // and numbers move to the nearest limit: 1000 becomes 100, and 1 << 30 becomes 2000. The
    // thumbnail shadow must leave a pixel of picture, so a height of 10 allows 9. The first member
    // of the compression becomes 1 when it is neither 0 nor 1, as {7, 50} gives {1, 50}. The
    // nullptr rows are values close to a refused one that must stay.
    const std::vector<Case> cases = {
        {"Unterverzeichnis für die Bilder", [](auto& p) { p.PicDir = "../../etc"; },
         [&](auto& p) { return p.PicDir == d.PicDir; }},
        {"Unterverzeichnis für die Bilder", [](auto& p) { p.PicDir = ".."; },
         [&](auto& p) { return p.PicDir == d.PicDir; }},
        {"Unterverzeichnis für die HTML-Seiten", [](auto& p) { p.HTMLDir = "a\\b"; },
         [&](auto& p) { return p.HTMLDir == d.HTMLDir; }},
        {"Unterverzeichnis für die HTML-Seiten", [](auto& p) { p.HTMLDir = ""; },
         [&](auto& p) { return p.HTMLDir == d.HTMLDir; }},
        {nullptr,
         [](auto& p) {
             p.UseSubDirs = false;
             p.PicDir = p.HTMLDir = "/srv/album";
         },
         [](auto& p) { return p.PicDir == "/srv/album"; }},
        {"Dateiname der Hauptseite", [](auto& p) { p.MainFilename = "../index.htm"; },
         [&](auto& p) { return p.MainFilename == d.MainFilename; }},
        {"Dateiname der Hauptseite", [](auto& p) { p.MainFilename = "index.php"; },
         [&](auto& p) { return p.MainFilename == d.MainFilename; }},
        {nullptr, [](auto& p) { p.MainFilename = "Start.HTML"; },
         [](auto& p) { return p.MainFilename == "Start.HTML"; }},
        {"Hauptverzeichnis", [](auto& p) { p.MainDir = "\\\\server\\web"; },
         [&](auto& p) { return p.MainDir == d.MainDir; }},
        {nullptr, [](auto& p) { p.MainDir = "web/album"; }, [](auto& p) { return p.MainDir == "web/album"; }},
        {"Hintergrundbild", [](auto& p) { p.BackgroundPicture = "/home/u/evil.svg"; },
         [](auto& p) { return p.BackgroundPicture.isEmpty(); }},
        {nullptr, [](auto& p) { p.BackgroundPicture = "/home/u/Wand.JPEG"; },
         [](auto& p) { return p.BackgroundPicture == "/home/u/Wand.JPEG"; }},
        {"Navigationslink „Voriges Bild“", [](auto& p) { p.NavPrev = "<A HREF=\"%d\">"; },
         [&](auto& p) { return p.NavPrev == d.NavPrev; }},
        {"Navigationslink „Zurück zur Übersicht“", [](auto& p) { p.NavBack = "Zurück"; },
         [&](auto& p) { return p.NavBack == d.NavBack; }},
        {"Navigationslink „Nächstes Bild“", [](auto& p) { p.NavNext = "%s%s"; },
         [&](auto& p) { return p.NavNext == d.NavNext; }},
        {"Spaltenanzahl der Tabelle", [](auto& p) { p.TabCols = 0; }, [](auto& p) { return p.TabCols == 1; }},
        {"Rahmenbreite der Tabelle", [](auto& p) { p.TabBorderWidth = -3; },
         [](auto& p) { return p.TabBorderWidth == 0; }},
        {"Rahmenbreite der Bilder", [](auto& p) { p.PicBorderWidth = 1000; },
         [](auto& p) { return p.PicBorderWidth == 100; }},
        {"Schattenbreite der Bilder", [](auto& p) { p.ShadowWidth = 0; }, [](auto& p) { return p.ShadowWidth == 1; }},
        {"Breite der Thumbnails", [](auto& p) { p.ThumbWidth = 1 << 30; },
         [](auto& p) { return p.ThumbWidth == 2000; }},
        {"Schattenbreite der Thumbnails",
         [](auto& p) {
             p.ThumbHeight = 10;
             p.ThumbShadowWidth = 10;
         },
         [](auto& p) { return p.ThumbShadowWidth == 9; }},
        {"JPEG-Kompression der Bilder",
         [](auto& p) {
             p.PictureCompression = {0, 200};
         },
         [](auto& p) {
             return p.PictureCompression == TJPEGCompression{0, 100};
         }},
        {"JPEG-Kompression der Thumbnails",
         [](auto& p) {
             p.ThumbCompression = {7, 50};
         },
         [](auto& p) {
             return p.ThumbCompression == TJPEGCompression{1, 50};
         }},
    };
    for (const Case& c : cases) {
        TMyHTMLPreset p;
        c.set(p);
        const QStringList reset = p.Sanitise();
        SCOPED_TRACE(c.field ? c.field : "nothing");
        // Comparing the whole list also shows that no other field was reset along with the one
        // under test.
        EXPECT_EQ(reset, c.field ? QStringList{QString::fromUtf8(c.field)} : QStringList{});
        EXPECT_TRUE(c.check(p));
    }
}

TEST(ExtensionLists, BothWays) {
    QListWidget box;
    // A semicolon ends an entry, it does not separate two. Text behind the last one is dropped, so
    // "BMP;PNG" gives just BMP, and ";;" gives two empty entries.
    const struct {
        const char* text;
        QStringList items;
    } cases[] = {{"BMP;PNG", {"BMP"}}, {";;", {"", ""}}, {"", {}}, {"JPG;JPEG;", {"JPG", "JPEG"}}};
    for (const auto& c : cases) {
        // The stale entry must be gone afterwards, even for the empty text, which adds nothing
        // itself.
        box.addItem("old");
        TMyHTMLPreset::ExtListToListBox(c.text, box);
        QStringList items;
        for (int i = 0; i < box.count(); ++i) items << box.item(i)->text();
        EXPECT_EQ(items, c.items) << c.text;
    }
    box.clear();
    EXPECT_EQ(TMyHTMLPreset::ListBoxToExtList(box), "");
    box.addItems({"TGA", "ICO"});
    // The closing semicolon is needed for the way back: without it ICO would be lost when the list
    // is read again.
    EXPECT_EQ(TMyHTMLPreset::ListBoxToExtList(box), "TGA;ICO;");
}

TEST(FindTabSheet, LastMatchWinsAndMissingRaises) {
    QTabWidget pages;
    pages.setObjectName("PageControl");
    // addTab hands the page to the tab widget, which deletes it, so neither page is deleted here.
    auto* first = new QWidget;
    auto* second = new QWidget;
    first->setObjectName("FilePage");
    second->setObjectName("FilePage");
    pages.addTab(first, "a");
    pages.addTab(second, "b");
    EXPECT_EQ(FindTabSheet(pages, "FilePage"), second);
    try {
        // The name differs from the pages' in case alone, so the search must be case-sensitive.
        // The error names both the sheet asked for and the tab widget's object name.
        FindTabSheet(pages, "filepage");
        ADD_FAILURE();
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), "Tabsheet filepage gibt es in PageControl nicht");
    }
}
