/*
 * Checks the INI reader and writer against exact bytes: each test puts a file into its own
 * temporary folder, reads it through TIniFile or changes it, and compares values or the whole
 * file. Reading is tolerant of blanks, letter case, quotes and missing entries, where the caller's
 * default comes back. Writing changes just the line concerned, in Windows-1252 with CR LF, and
 * refuses names or values that could not be read back. The sample text is shared by the reading
 * and the writing test, so a change to it affects both.
 */
#include <gtest/gtest.h>

#include <tuple>

#include "TestSupport.h"

#include <QFile>
#include <QTemporaryDir>

#include "platform/system/IniFile.h"

namespace {

// Holds the awkward cases on purpose: a key twice in one section, the same section twice, a
// comment that looks like a key, and a line without an equals sign. The literal is split after
// \xDF because a hex escape takes in every hex digit that follows, and the next letter, e, is one.
const QByteArray Sample =
    "; Kommentar vor allem\r\n"
    "[Andere]\r\n"
    "SmoothScale=7\r\n"
    "\r\n"
    "[ player ]\n"  // LF alone and blanks inside the brackets
    "  smoothscale =  1  \r\n"
    "; LogoPause=99\r\n"
    "Quoted=\"  mit Blanks  \"\r\n"
    "Single='x'\r\n"
    "Half=\"x\r\n"
    "Titel=Gr\xFC\xDF"
    "e\r\n"
    "Leer=\r\n"
    "OhneGleich\r\n"
    "SmoothScale=0\r\n"
    "\r\n"
    "[Player]\r\n"
    "Zweite=1\r\n";

}  // namespace

class IniFileTest : public ::testing::Test {
protected:
    QTemporaryDir Dir;
    QString Path() const { return Dir.filePath("LumivexPlayer.ini"); }
};

TEST_F(IniFileTest, ReadsByTheProfileRules) {
    WriteFileBytes(Path(), Sample);
    const TIniFile ini(Path());
    const struct {
        QString section, key, expected;
    } cases[] = {
        {"Player", "SmoothScale", "1"},  // first key of that name, trimmed
        {"PLAYER", "SMOOTHSCALE", "1"},
        {"Andere", "smoothscale", "7"},
        {"Player", "LogoPause", "<def>"},  // a comment is no key
        {"Player", "Quoted", "  mit Blanks  "},
        {"Player", "Single", "x"},
        {"Player", "Half", "\"x"},
        {"Player", "Titel", "Grüße"},  // Windows-1252
        {"Player", "Leer", ""},
        {"Player", "OhneGleich", "<def>"},
        {"Player", "Zweite", "<def>"},  // only the first [Player] counts
        {"Fehlt", "SmoothScale", "<def>"},
    };
    // The default is a text that does not occur in the file, so an entry that is empty (Leer gives
    // "") can be told from one that is not found (OhneGleich gives the default).
    for (const auto& c : cases) EXPECT_EQ(ini.ReadString(c.section, c.key, "<def>"), c.expected) << c.key.toStdString();
    EXPECT_TRUE(ini.SectionExists("player"));
    EXPECT_FALSE(ini.SectionExists("Fehlt"));
    EXPECT_TRUE(ini.ValueExists("Player", "leer"));
    // A file that does not exist reads like an empty one.
    EXPECT_EQ(TIniFile(Dir.filePath("fehlt.ini")).ReadString("Player", "SmoothScale", "d"), "d");
}

TEST_F(IniFileTest, ValuesAreCutAt1023Characters) {
    WriteFileBytes(Path(), "[P]\r\nK=" + QByteArray(1500, 'x') + "\r\n");
    EXPECT_EQ(TIniFile(Path()).ReadString("P", "K", {}).size(), 1023);
}

TEST_F(IniFileTest, NumbersAndBooleans) {
    // 42 is the default and marks refused text. Decimal numbers must fit the signed range:
    // 2147483647 is taken, 2147483648 is not. Hex numbers may fill all 32 bits, so $FFFFFFFF is
    // read as the bit pattern of -1, while $100000000 needs a 33rd bit and is refused. Trailing
    // characters spoil the whole number; the leading digits of 12abc are not used.
    const struct {
        const char* text;
        std::int32_t expected;
    } cases[] = {
        {"5000", 5000},
        {"0x10", 16},
        {"0X1f", 31},
        {"$20", 32},
        {"-5", -5},
        {"+7", 7},
        {"$FFFFFFFF", -1},
        {"-2147483648", INT32_MIN},
        {"2147483647", INT32_MAX},
        {"2147483648", 42},
        {"$100000000", 42},
        {"abc", 42},
        {"0x", 42},
        {"$", 42},
        {"1 2", 42},
        {"12abc", 42},
        {"", 42},
        {"-", 42},
        {"0x-1", 42},
    };
    for (const auto& c : cases) {
        // Each case gets a new file and a new TIniFile, so nothing read for the case before can
        // answer.
        WriteFileBytes(Path(), QByteArray("[P]\r\nK=") + c.text + "\r\n");
        EXPECT_EQ(TIniFile(Path()).ReadInteger("P", "K", 42), c.expected) << c.text;
    }
    WriteFileBytes(Path(), "[P]\r\nZwei=2\r\nNull=0\r\nText=ja\r\n");
    const TIniFile ini(Path());
    EXPECT_TRUE(ini.ReadBool("P", "Zwei", false));
    EXPECT_FALSE(ini.ReadBool("P", "Null", true));
    EXPECT_TRUE(ini.ReadBool("P", "Text", true));  // no number: the default
    EXPECT_FALSE(ini.ReadBool("P", "Fehlt", false));
}

TEST_F(IniFileTest, WritingKeepsEveryOtherLineAndEndsLinesInCrLf) {
    WriteFileBytes(Path(), Sample);
    TIniFile ini(Path());
    // Finds "  smoothscale =  1  " in [ player ], the first match without regard to case. The line
    // is rewritten as smoothscale=0, without its blanks. The second SmoothScale in that section
    // and the later [Player] stay untouched.
    ASSERT_TRUE(ini.WriteInteger("PLAYER", "smoothSCALE", 0));      // replaced in place, name kept
    // The new key goes after the section's last entry but before the blank line that separates it
    // from the next section.
    ASSERT_TRUE(ini.WriteBool("Player", "HideMouseCursor", true));  // appended to the section
    ASSERT_TRUE(ini.WriteString("Player", "Titel", "Ärger"));
    // A blank line is put before the new section header.
    ASSERT_TRUE(ini.WriteString("Neu", "LogoPause", "5000"));  // a new section at the end
    // The whole file is compared, so any line changed by accident shows. The [ player ] header
    // ended in LF alone and now ends in CR LF, though no write was aimed at it.
    EXPECT_EQ(ReadFileBytes(Path(), "<missing>"),
              "; Kommentar vor allem\r\n"
              "[Andere]\r\n"
              "SmoothScale=7\r\n"
              "\r\n"
              "[ player ]\r\n"
              "smoothscale=0\r\n"
              "; LogoPause=99\r\n"
              "Quoted=\"  mit Blanks  \"\r\n"
              "Single='x'\r\n"
              "Half=\"x\r\n"
              "Titel=\xC4rger\r\n"
              "Leer=\r\n"
              "OhneGleich\r\n"
              "SmoothScale=0\r\n"
              "HideMouseCursor=1\r\n"
              "\r\n"
              "[Player]\r\n"
              "Zweite=1\r\n"
              "\r\n"
              "[Neu]\r\n"
              "LogoPause=5000\r\n");
}

TEST_F(IniFileTest, NewFileAndFailedWrites) {
    TIniFile ini(Path());
    ASSERT_TRUE(ini.WriteBool("Player", "SmoothScale", true));
    ASSERT_TRUE(ini.WriteInteger("Player", "LogoPause", -3));
    EXPECT_EQ(ReadFileBytes(Path(), "<missing>"), "[Player]\r\nSmoothScale=1\r\nLogoPause=-3\r\n");

    // Line breaks would change the file's structure, and names that reading
    // trims or takes for a comment or a section would be written where no
    // reading finds them: refused, file unchanged.
    for (const auto& [section, key, value] : {std::tuple{"Player", "LogoPause", "1\r\n[Evil]"},
                                              {"Player", "a=b", "1"},
                                              {"Player", ";LogoPause", "1"},
                                              {"Player", "[x", "]"},
                                              {"Player", " LogoPause", "1"},
                                              {" Player", "LogoPause", "1"},
                                              {"Player ", "LogoPause", "1"},
                                              {"Pla]yer", "LogoPause", "1"}}) {
        // Names the section and key in a failure message, as all cases share one EXPECT.
        SCOPED_TRACE(testing::Message() << section << " / " << key);
        EXPECT_FALSE(ini.WriteString(section, key, value));
    }
    // One comparison after the loop is enough: a single accepted write would have left its mark.
    EXPECT_EQ(ReadFileBytes(Path(), "<missing>"), "[Player]\r\nSmoothScale=1\r\nLogoPause=-3\r\n");

    // Several keys at once: all, or none when one of them is refused.
    EXPECT_FALSE(ini.WriteStrings("Player", {{"LogoPause", "5"}, {"a=b", "1"}}));
    // LogoPause comes before the refused name in the list and still has its old value, so nothing
    // is written until all names have passed.
    EXPECT_EQ(ReadFileBytes(Path(), "<missing>"), "[Player]\r\nSmoothScale=1\r\nLogoPause=-3\r\n");
    // logopause finds the existing key and keeps its spelling in the file; Neu is not there yet
    // and is appended.
    EXPECT_TRUE(ini.WriteStrings("Player", {{"logopause", "5"}, {"Neu", "x"}}));
    EXPECT_EQ(ReadFileBytes(Path(), "<missing>"), "[Player]\r\nSmoothScale=1\r\nLogoPause=5\r\nNeu=x\r\n");

    // The folder fehlt is not there, and writing does not create it.
    TIniFile nowhere(Dir.filePath("fehlt/LumivexPlayer.ini"));
    EXPECT_FALSE(nowhere.WriteBool("Player", "SmoothScale", true));
    EXPECT_EQ(ReadFileBytes(Dir.filePath("fehlt/LumivexPlayer.ini"), "<missing>"), "<missing>");
}
