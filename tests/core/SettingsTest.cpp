/*
 * Runs the loading and saving of settings against throwaway folders and checks the global
 * variables, the registry key and the ini file that result. The fixture points the configuration
 * folder and the program folder at temporary directories before each test and restores them
 * afterwards. The settings are globals, so the tests plant values in them, call a load or save
 * function, and compare what changed. Loading is expected to overwrite only what it can read,
 * which is why unusual starting values such as 4321 or 777 appear.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "DocumentBytes.h"
#include "core/Setup.h"
#include "platform/system/Application.h"
#include "platform/system/Registry.h"

class SettingsTest : public ::testing::Test {
protected:
    QTemporaryDir Config;
    QTemporaryDir Program;
    QByteArray SavedConfig;
    QString SavedProgramDir;
    // The old values are saved before anything is redirected, and the reset comes last because the
    // settings outlive a test and would otherwise carry over from the one before.
    void SetUp() override {
        SavedConfig = qgetenv("XDG_CONFIG_HOME");
        SavedProgramDir = Application::ProgramDir();
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(Config.path()));
        // The slash is added because QTemporaryDir::path() ends without one; every program folder
        // set in these tests ends in a slash.
        Application::SetProgramDirForTesting(Program.path() + "/");
        ResetSettings();
    }
    void TearDown() override {
        qputenv("XDG_CONFIG_HOME", SavedConfig);
        Application::SetProgramDirForTesting(SavedProgramDir);
        ResetSettings();
    }
    // Asked anew on each call, so it follows the current configuration folder. File names are
    // appended to it directly.
    QString Store() const { return SettingsStore::Folder(); }
};

TEST_F(SettingsTest, NoKeyLeavesTheDefaultsAndCreatesIt) {
    LoadSettings();
    // Nothing has been saved yet, so it is loading that created the key.
    EXPECT_TRUE(TRegistry().KeyExists(SettingsKey));
    EXPECT_TRUE(ShowPreview && KeepPreviewProportions && SmoothScale && ConfirmExit && DoublePicsCheck && AnimateLogo);
    EXPECT_FALSE(HideMouseCursor);
    EXPECT_EQ(LogoPause, 5000);
    EXPECT_TRUE(BackgroundLumivexPrefs && DragFilenames && ConvertDescriptionsTags && SpeedUpJPEGPreview &&
                HTMLAddCopyright);
    EXPECT_FALSE(BackgroundSaveChange || ShowErrorInShow || DragManyPicsUseFilenames);
    EXPECT_EQ(StdPause, 5000);
    EXPECT_FALSE(StdRandomOrder || StdShowNoDescription || StdShowCommentsBox);
    EXPECT_TRUE(StdShowFilenameInNavigationBar && StdStartFullScreen && StdShowNavigationBar);

    ASSERT_TRUE(SaveSettings());
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey(SettingsKey, false));
    // The lists are compared in order, so a new setting must be entered here at the place where
    // saving writes it. ChooseNewLumivexAfterExit, which the ini file carries, is not among these
    // names.
    EXPECT_EQ(reg.GetValueNames(), (QStringList{"ShowPreview",
                                                "KeepPreviewProportions",
                                                "SmoothScale",
                                                "ConfirmExit",
                                                "DoublePicsCheck",
                                                "AnimateLogo",
                                                "HideMouseCursor",
                                                "LogoPause",
                                                "BackgroundLumivexPrefs",
                                                "BackgroundSaveChange",
                                                "DragFilenames",
                                                "ShowErrorInShow",
                                                "DragManyPicsUseFilenames",
                                                "ConvertDescriptionsTags",
                                                "SpeedUpJPEGPreview",
                                                "HTMLAddCopyright",
                                                "StdPause",
                                                "StdRandomOrder",
                                                "StdShowFilenameInNavigationBar",
                                                "StdShowNoDescription",
                                                "StdStartFullScreen",
                                                "StdShowNavigationBar",
                                                "StdShowCommentsBox"}));
    EXPECT_EQ(reg.ReadInteger("LogoPause"), 5000);
    EXPECT_EQ(reg.ReadInteger("ShowPreview"), 1);
    EXPECT_EQ(reg.ReadInteger("HideMouseCursor"), 0);
}

TEST_F(SettingsTest, AValueOfTheWrongTypeKeepsItsSettingAndTheRestIsRead) {
    {
        TRegistry reg;
        ASSERT_TRUE(reg.OpenKey(SettingsKey, true));
        // The text would parse as a number, yet it is not taken: the type of the stored value
        // decides, not its content.
        reg.WriteString("LogoPause", "1000");
        reg.WriteInteger("ShowPreview", 7);  // any number but 0 is true
        reg.WriteInteger("StdPause", 250);
        reg.WriteInteger("StdShowCommentsBox", 1);
        reg.WriteInteger("ShowTips", 0);  // other values of the key are left alone
    }
    // Neither the default 5000 nor the stored 1000, so the check below can tell a kept value from
    // a reset or a converted one.
    LogoPause = 4321;
    LoadSettings();
    EXPECT_EQ(LogoPause, 4321);
    EXPECT_TRUE(ShowPreview);
    EXPECT_EQ(StdPause, 250);
    EXPECT_TRUE(StdShowCommentsBox);

    SaveSettings();
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey(SettingsKey, false));
    EXPECT_EQ(reg.ReadInteger("LogoPause"), 4321);  // now a number again
    EXPECT_EQ(reg.ReadInteger("ShowTips"), 0);
}

TEST_F(SettingsTest, PlayerSettingsFileTable) {
    const QString path = Program.filePath("LumivexPlayer.ini");
    // Numbers may be hexadecimal in two spellings: 0x10 gives 16 and $20 gives 32. Text that is no
    // number, or nothing after the equals sign, leaves the 777 set before loading. The last row
    // shows that key names match in any case and that blanks around the equals sign are ignored.
    const struct {
        const char* line;
        int logoPause;
        bool smoothScale;
    } cases[] = {
        {"LogoPause=0x10", 16, true},    {"LogoPause=$20", 32, true},  {"LogoPause=abc", 777, true},
        {"LogoPause=", 777, true},       {"SmoothScale=2", 777, true}, {"SmoothScale=0", 777, false},
        {"smoothscale = 0", 777, false},
    };
    for (const auto& c : cases) {
        WriteBytes(path, QByteArray("[Player]\r\n") + c.line + "\r\n");
        // Set again for every row, since the row before may have changed them.
        LogoPause = 777;
        SmoothScale = true;
        ShowErrorInShow = false;
        LoadPlayerSettings(path);
        EXPECT_EQ(LogoPause, c.logoPause) << c.line;
        EXPECT_EQ(SmoothScale, c.smoothScale) << c.line;
        EXPECT_FALSE(ShowErrorInShow) << c.line;  // missing: stays
    }
    LogoPause = 5;
    LoadPlayerSettings(Program.filePath("fehlt.ini"));
    EXPECT_EQ(LogoPause, 5);
}

TEST_F(SettingsTest, EditorWritesThePlayerKeysAndKeepsTheRest) {
    const QString path = Program.filePath("LumivexPlayer.ini");
    // The file holds a comment, an unknown key inside the section and a foreign section, all of
    // which saving must preserve.
    WriteBytes(path, "; vom Benutzer\r\n[Player]\r\nLogoPause=1\r\nEigenes=ja\r\n[Anderes]\r\nx=1\r\n");
    SmoothScale = false;
    HideMouseCursor = true;
    ShowErrorInShow = true;
    LogoPause = 2500;
    ASSERT_TRUE(SavePlayerSettings(path));
    // The whole file is compared byte for byte: LogoPause is replaced where it stood, while the
    // missing keys go to the end of their section, ahead of the next one.
    EXPECT_EQ(ReadBytes(path),
              "; vom Benutzer\r\n[Player]\r\nLogoPause=2500\r\nEigenes=ja\r\nSmoothScale=0\r\n"
              "HideMouseCursor=1\r\nShowErrorInShow=1\r\nChooseNewLumivexAfterExit=0\r\n[Anderes]\r\nx=1\r\n");

    // Without this reset the values just saved would still be in the globals, and the load would
    // prove nothing.
    ResetSettings();
    ChooseNewLumivexAfterExit = false;
    LoadPlayerSettings(path);
    EXPECT_FALSE(SmoothScale);
    EXPECT_TRUE(HideMouseCursor);
    EXPECT_TRUE(ShowErrorInShow);
    EXPECT_EQ(LogoPause, 2500);

    // The folder does not exist, and saving reports failure instead of creating it.
    EXPECT_FALSE(SavePlayerSettings(Program.filePath("fehlt/LumivexPlayer.ini")));
}

TEST_F(SettingsTest, WhereThePlayerSettingsFileLives) {
    const QString own = Program.filePath("LumivexPlayer.ini");
    const QString xdg = Store() + "LumivexPlayer.ini";
    // Writing picks the program folder even before the file exists there; reading takes it only
    // once it does.
    EXPECT_EQ(PlayerSettingsPathForWriting(), own);
    EXPECT_EQ(PlayerSettingsPathForReading(), xdg);  // none in the program folder yet
    WriteBytes(own, "[Player]\r\n");
    EXPECT_EQ(PlayerSettingsPathForReading(), own);

    // A program folder that cannot be written: the store's folder, created.
    Application::SetProgramDirForTesting(Program.filePath("nicht/da") + "/");
    EXPECT_EQ(PlayerSettingsPathForWriting(), xdg);
    // Asking for the path to write has created the folder; the caller need not do so.
    EXPECT_TRUE(QFileInfo(Store()).isDir());
    EXPECT_EQ(PlayerSettingsPathForReading(), xdg);

    // An installed program folder, even one this user may write (root), is
    // the system's: the settings live per user, read and written.
    const QString installed = Program.filePath("usr/lib/lumivex");
    ASSERT_TRUE(QDir().mkpath(installed));
    // The file exists in the installed folder, so the checks below show that reading passes over
    // it as well.
    WriteBytes(installed + "/LumivexPlayer.ini", "[Player]\r\n");
    Application::SetProgramDirForTesting(installed + "/");
    EXPECT_EQ(PlayerSettingsPathForWriting(), xdg);
    EXPECT_EQ(PlayerSettingsPathForReading(), xdg);
}
