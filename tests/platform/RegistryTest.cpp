/*
 * Runs the registry replacement against a temporary config folder: which file a key path maps to,
 * what text a closed key leaves on disk, and how that text is read back. Each fixture test points
 * XDG_CONFIG_HOME at its own folder, and SettingsStore and TRegistry find their files below it. A
 * key has to be opened before values can be written, and the file is compared after CloseKey. The
 * last test lets two instances work on one file, to show that changes are merged into it.
 */
#include <gtest/gtest.h>

#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "platform/system/Registry.h"

namespace {
const QString Key = QStringLiteral("\\Software\\Tamo-Software\\Lumivex\\2.0 (Shareware)");

}  // namespace

class RegistryTest : public ::testing::Test {
protected:
    QTemporaryDir Config;
    QByteArray Saved;
    void SetUp() override {
        Saved = qgetenv("XDG_CONFIG_HOME");
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(Config.path()));
    }
    void TearDown() override { qputenv("XDG_CONFIG_HOME", Saved); }
    QString Folder() const { return Config.path() + "/Tamo-Software/Lumivex/"; }
};

TEST_F(RegistryTest, KeyPathsNameFilesInsideTheFolderOnly) {
    EXPECT_EQ(SettingsStore::Folder(), Folder());
    // The common part is matched without regard to case and dropped; a key outside it keeps its
    // whole path. "a/b%c" becomes "a%2Fb%25c": a slash would start a subfolder, and an unescaped
    // percent sign could make two keys share one file. A leading dot is encoded too, so no name is
    // hidden or climbs out.
    const struct {
        QString key, file;
    } cases[] = {
        {Key, "2.0 (Shareware).reg"},
        {"software\\TAMO-Software\\lumivex\\2.0 (Shareware)\\", "2.0 (Shareware).reg"},
        {"\\Software\\Tamo-Software\\Lumivex\\a\\b", "a%5Cb.reg"},
        {"\\Software\\Tamo-Software\\Lumivex\\..\\..\\x", "%2E.%5C..%5Cx.reg"},
        {"\\Software\\Tamo-Software\\Lumivex\\a/b%c", "a%2Fb%25c.reg"},
        {"\\Software\\Tamo-Software\\Lumivex", "%5CSoftware%5CTamo-Software%5CLumivex.reg"},
        {"\\Software\\Andere", "%5CSoftware%5CAndere.reg"},
        {"\\.hidden", "%5C%2Ehidden.reg"},
    };
    for (const auto& c : cases) EXPECT_EQ(SettingsStore::FileForKey(c.key), Folder() + c.file) << c.key.toStdString();

    qputenv("XDG_CONFIG_HOME", "relative/path");  // not absolute: ignored
    EXPECT_EQ(SettingsStore::Folder(), QDir::homePath() + "/.config/Tamo-Software/Lumivex/");
}

TEST_F(RegistryTest, OpensWithCreateOnlyAndWritesTypedLinesOnClose) {
    TRegistry reg;
    EXPECT_FALSE(reg.OpenKey(Key, false));
    // The failed OpenKey left no key open, so the write has to be refused.
    EXPECT_FALSE(reg.WriteInteger("LogoPause", 1));
    ASSERT_TRUE(reg.OpenKey(Key, true));
    EXPECT_TRUE(reg.KeyExists(Key));
    EXPECT_TRUE(reg.WriteInteger("LogoPause", 5000));
    EXPECT_TRUE(reg.WriteInteger("Negativ", -1));
    EXPECT_TRUE(reg.WriteBool("ShowTips", true));
    EXPECT_TRUE(reg.WriteString("Text", "a \"b\" \\ c\nd\te\x01"));
    EXPECT_TRUE(reg.WriteString("Leer", ""));
    ASSERT_TRUE(reg.CloseKey());

    // Lines stand in the order of writing. 5000 is 0x1388, and -1 is stored as its 32 bit pattern
    // ffffffff.
    EXPECT_EQ(ReadFileBytes(Folder() + "2.0 (Shareware).reg"),
              "[HKEY_CURRENT_USER\\Software\\Tamo-Software\\Lumivex\\2.0 (Shareware)]\n"
              "\"LogoPause\"=dword:00001388\n"
              "\"Negativ\"=dword:ffffffff\n"
              "\"ShowTips\"=dword:00000001\n"
              "\"Text\"=\"a \\\"b\\\" \\\\ c\\nd\\te\\x01\"\n"
              "\"Leer\"=\"\"\n");

    TRegistry again;
    ASSERT_TRUE(again.OpenKey(Key, false));
    EXPECT_EQ(again.ReadInteger("logopause"), 5000);  // names without regard to case
    EXPECT_EQ(again.ReadInteger("Negativ"), -1);
    EXPECT_EQ(again.ReadBool("ShowTips"), true);
    EXPECT_EQ(again.ReadString("Text"), QString("a \"b\" \\ c\nd\te\x01"));
    EXPECT_EQ(again.ReadString("Leer"), QString(""));
    // Numbers and strings are kept apart; a missing value is no value.
    EXPECT_EQ(again.ReadString("LogoPause"), std::nullopt);
    EXPECT_EQ(again.ReadInteger("Text"), std::nullopt);
    EXPECT_EQ(again.ReadInteger("Fehlt"), std::nullopt);
    EXPECT_FALSE(again.ValueExists("Fehlt"));
    EXPECT_TRUE(again.ValueExists("TEXT"));
}

TEST_F(RegistryTest, DamagedLinesAreSkippedAndChangesMergeIntoTheFile) {
    QDir().mkpath(Folder());
    QFile f(Folder() + "2.0 (Shareware).reg");
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // Only A and E are well formed: B is not hexadecimal, C lacks its closing quote and D has nine
    // digits, more than 32 bits hold.
    f.write(
        "[HKEY_CURRENT_USER\\x]\r\n"
        "\"A\"=dword:0000000a\r\n"
        "\"B\"=dword:zz\n"
        "\"C\"=\"offen\n"
        "Unsinn\n"
        "\"D\"=dword:123456789\n"
        "\"E\"=\"ok\"\n");
    f.close();

    TRegistry first;
    ASSERT_TRUE(first.OpenKey(Key, false));
    EXPECT_EQ(first.GetValueNames(), (QStringList{"A", "E"}));
    EXPECT_EQ(first.ReadInteger("A"), 10);
    first.WriteInteger("F", 6);

    {  // another instance writes meanwhile
        // No CloseKey here: the changes must be in the file once this block ends.
        TRegistry second;
        ASSERT_TRUE(second.OpenKey(Key, false));
        second.WriteString("G", "von nebenan");
        EXPECT_TRUE(second.DeleteValue("A"));
    }
    ASSERT_TRUE(first.CloseKey());

    TRegistry check;
    ASSERT_TRUE(check.OpenKey(Key, false));
    // A was known to the first instance and still does not come back; F joins at the end when the
    // first one closes.
    EXPECT_EQ(check.GetValueNames(), (QStringList{"E", "G", "F"}));
}
