/*
 * Drives the wallpaper settings dialog through its buttons and checks what reaches the settings,
 * the wallpaper backend, the autostart folder and the message boxes. The fixture redirects program
 * folder, configuration and data paths into a temporary directory and replaces the backend with a
 * recorder, so the real desktop is not changed. A test builds a context with Titled, makes the
 * dialog from it, clicks, and then reads the recorded calls or the files. Settings and overrides
 * are process-wide, so TearDown has to put them back for the next test.
 */
#include "editor/WinBackgroundUnit.h"

#include "common/DesktopEntryReader.h"
#include "common/TestSupport.h"
#include "core/Setup.h"
#include "core/Tools.h"
#include "editor/Parameters.h"
#include "platform/devices/Wallpaper.h"
#include "platform/system/Application.h"
#include "platform/system/Exceptions.h"
#include "platform/ui/Help.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QImage>
#include <QPointer>
#include <QTemporaryDir>
#include <QTimer>

#include <utility>
#include <vector>

namespace {

class WinBackgroundFixture : public ::testing::Test {
protected:
    void SetUp() override {
        InitPictureLoading();
        ResetSettings();
        Help::ResetForTesting();
        Application::SetProgramDirForTesting(Dir.filePath("prog"));
        QDir().mkpath(Dir.filePath("prog"));
        // The environment is saved before it is overwritten. The autostart entry is written below
        // XDG_CONFIG_HOME, so this redirection is what keeps it out of the user's own folder.
        SavedConfig = qgetenv("XDG_CONFIG_HOME");
        SavedData = qgetenv("XDG_DATA_HOME");
        SavedHome = qgetenv("HOME");
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(Dir.filePath("config")));
        qputenv("XDG_DATA_HOME", QFile::encodeName(Dir.filePath("data")));
        SetWallpaperScreenSizeForTesting(QSize(32, 24));
        // The first platform argument becomes the program path in the autostart entry's Exec line,
        // as the autostart test checks.
        SetPlatformArgumentsForTesting({"/usr/lib/lumivex/Lumivex"});
        Wallpaper::SetBackendForTesting([this](const QString& path, bool persist) {
            // Recorded before the possible throw, so a failing run leaves its entry too. Handed
            // and During grow together: the same index means the same call.
            Handed.emplace_back(path, persist);
            // What the settings were while the wallpaper was set.
            During.emplace_back(BackgroundLumivexPrefs, BackgroundSaveChange);
            if (Throw) throw Exception(QStringLiteral("Der Desktop ist weg"));
            return true;
        });
        Bitmap = Dir.filePath("Reise/strand.bmp");
        QDir().mkpath(Dir.filePath("Reise"));
        QImage image(8, 6, QImage::Format_RGB32);
        image.fill(Qt::red);
        ASSERT_TRUE(image.save(Bitmap, "BMP"));
    }
    void TearDown() override {
        // The backend captures this fixture and must be gone before the fixture is destroyed.
        Wallpaper::SetBackendForTesting({});
        SetWallpaperScreenSizeForTesting({});
        SetPlatformArgumentsForTesting({});
        qputenv("XDG_CONFIG_HOME", SavedConfig);
        qputenv("XDG_DATA_HOME", SavedData);
        qputenv("HOME", SavedHome);
        Application::SetProgramDirForTesting({});
        ResetSettings();
    }
    // One selected line in a multiple-selection list with a current picture: the state in which
    // changing now is enabled. Tests vary single fields from there. showFileName is the document's
    // name, and its folder decides where the picture is looked for.
    TWallpaperSetupContext Titled(const QString& showFileName) {
        TWallpaperSetupContext context;
        context.SelCount = 1;
        context.MultiSelect = true;
        TPicInfoObject record;
        record.FileName = QStringLiteral("C:\\Eigene Bilder\\strand.bmp");  // found beside the document
        context.Current = record;
        context.ShowFileName = showFileName;
        return context;
    }
    QString Autostart() const { return Dir.filePath("config/autostart/Lumivex - Hintergrundbild wechseln.desktop"); }

    QTemporaryDir Dir;
    QByteArray SavedConfig, SavedData, SavedHome;
    QString Bitmap;
    // The path given to the backend, with its persist flag.
    std::vector<std::pair<QString, bool>> Handed;
    // BackgroundLumivexPrefs and BackgroundSaveChange, in this order, as they stood during the
    // call.
    std::vector<std::pair<bool, bool>> During;
    bool Throw = false;
};

}  // namespace

TEST_F(WinBackgroundFixture, ChangeNowNeedsTheLineWithTheFocus) {
    struct Case {
        bool multiSelect;
        int selCount;
        bool current;
        bool enabled;
    };
    // A current picture is needed in both modes. In multiple selection at least one line must be
    // selected as well, so a count of 0 disables the button although a picture is current; in
    // single selection the count is -1 and does not matter.
    const Case cases[] = {
        {false, -1, true, true},  // a single-selection list: its current line
        {false, -1, false, false}, {true, 2, true, true}, {true, 0, true, false}, {true, 3, false, false},
    };
    for (const Case& c : cases) {
        TWallpaperSetupContext context = Titled(Dir.filePath("Reise/Reise.lvx"));
        context.MultiSelect = c.multiSelect;
        context.SelCount = c.selCount;
        if (!c.current) context.Current.reset();
        auto dialog = MakeForm<TWinBackgroundSetupDlg>(context);
        EXPECT_EQ(dialog->ChangeWinBackgroundNow->isEnabled(), c.enabled)
            << c.multiSelect << " " << c.selCount << " " << c.current;
    }
}

TEST_F(WinBackgroundFixture, OkStoresTheChoiceAndCancelKeepsTheSettings) {
    for (const bool ok : {false, true}) {
        // Both rounds start from the same values and make the same clicks, which reverse both
        // choices. After OK the settings are therefore true and false; after Cancel they are still
        // false and true.
        BackgroundLumivexPrefs = false;
        BackgroundSaveChange = true;
        auto dialog = MakeForm<TWinBackgroundSetupDlg>(Titled(Dir.filePath("Reise/Reise.lvx")));
        dialog->Show();
        EXPECT_TRUE(dialog->WindowsPrefsCheck->isChecked());
        EXPECT_FALSE(dialog->LumivexPrefsCheck->isChecked());
        EXPECT_TRUE(dialog->SaveChangeCheck->isChecked());
        dialog->LumivexPrefsCheck->click();
        dialog->SaveChangeCheck->click();
        (ok ? dialog->OKBtn : dialog->CancelBtn)->click();
        EXPECT_TRUE(dialog->isHidden());
        EXPECT_EQ(BackgroundLumivexPrefs, ok);
        EXPECT_EQ(BackgroundSaveChange, !ok);
    }
}

TEST_F(WinBackgroundFixture, ChangeNowTriesTheDialogsChoiceWithoutStoringIt) {
    for (const bool fails : {false, true}) {
        Handed.clear();
        During.clear();
        Throw = fails;
        // Made anew in each round, so the box counts start from zero.
        MessageRecorder boxes;
        // The stored values are the opposite of what is clicked below, so the two cannot be
        // mistaken for each other.
        BackgroundLumivexPrefs = true;
        BackgroundSaveChange = false;
        auto dialog = MakeForm<TWinBackgroundSetupDlg>(Titled(Dir.filePath("Reise/Reise.lvx")));
        dialog->Show();
        dialog->WindowsPrefsCheck->click();
        dialog->SaveChangeCheck->click();
        dialog->ChangeWinBackgroundNow->click();
        // The bitmap itself, with the dialog's "permanently", found beside the document.
        ASSERT_EQ(Handed.size(), 1u);
        EXPECT_EQ(Handed[0], std::make_pair(Bitmap, true));
        // While the backend runs, the settings hold the dialog's choice, false and true.
        // Afterwards they are back at true and false, and this must also happen when the backend
        // throws.
        EXPECT_EQ(During[0], std::make_pair(false, true));
        EXPECT_TRUE(BackgroundLumivexPrefs);
        EXPECT_FALSE(BackgroundSaveChange);
        ASSERT_EQ(boxes.Boxes.size(), fails ? 1u : 0u);
        if (fails) {
            EXPECT_EQ(boxes.Boxes[0].kind, MessageBoxRecord::Error);
        }
        // Cancel must not bring in the values that were only tried.
        dialog->CancelBtn->click();
        EXPECT_TRUE(BackgroundLumivexPrefs);
        EXPECT_FALSE(BackgroundSaveChange);
    }
}

TEST_F(WinBackgroundFixture, AnUntitledDocumentFindsItsPicturesInTheProgramFolder) {
    // The picture now exists in both folders, so the recorded path tells which one was searched. A
    // document name without a folder leads to the program folder.
    QFile::copy(Bitmap, Dir.filePath("prog/strand.bmp"));
    BackgroundLumivexPrefs = false;
    auto dialog = MakeForm<TWinBackgroundSetupDlg>(Titled("Unbenannt.lvx"));
    dialog->Show();
    dialog->ChangeWinBackgroundNow->click();
    ASSERT_EQ(Handed.size(), 1u);
    EXPECT_EQ(Handed[0].first, Dir.filePath("prog/strand.bmp"));
}

TEST_F(WinBackgroundFixture, AutostartNeedsASavedDocumentAndIsWrittenAgainOnRequest) {
    MessageRecorder boxes;
    {
        auto dialog = MakeForm<TWinBackgroundSetupDlg>(Titled("Unbenannt.lvx"));
        dialog->Show();
        dialog->AutoBackgroundBtn->click();
        EXPECT_TRUE(dialog->isVisible());
    }
    ASSERT_EQ(boxes.Boxes.size(), 1u);
    EXPECT_EQ(boxes.Boxes[0].kind, MessageBoxRecord::Show);
    EXPECT_EQ(boxes.Boxes[0].text, "Sie müssen die aktuelle Lumivex erst abspeichern!");
    // Refusing must happen before anything is created, the folder included.
    EXPECT_FALSE(QFileInfo::exists(Dir.filePath("config/autostart")));

    // The blank in the name tests the quoting of the Exec line: once split again, the document has
    // to come back as one argument directly behind -b.
    const QString document = Dir.filePath("Reise/Annas Reise.lvx");
    auto dialog = MakeForm<TWinBackgroundSetupDlg>(Titled(document));
    dialog->Show();
    dialog->AutoBackgroundBtn->click();
    // The second click reports success again but replaces the entry: three boxes in all, one
    // refusal and two successes, yet only one file in the folder.
    dialog->AutoBackgroundBtn->click();
    EXPECT_TRUE(dialog->isVisible());
    ASSERT_EQ(boxes.Boxes.size(), 3u);
    const QString success =
        "Das automatische Wechseln der Hintergrundbilder wurde im Autostartordner eingerichtet.\r\rZum deaktivieren "
        "dieser Einstellung, löschen Sie einfach den Eintrag aus dem Autostartordner (" +
        Dir.filePath("config/autostart") + ").";
    EXPECT_EQ(boxes.Boxes[1].text, success);
    EXPECT_EQ(boxes.Boxes[2].text, success);
    EXPECT_EQ(QDir(Dir.filePath("config/autostart")).entryList(QDir::Files | QDir::Hidden),
              QStringList{"Lumivex - Hintergrundbild wechseln.desktop"});
    const auto argv = DesktopEntryReader::SplitExec(DesktopEntryReader::ReadEntry(Autostart()).value("Exec"));
    EXPECT_EQ(argv, (QStringList{"/usr/lib/lumivex/Lumivex", "-b" + document}));
}

TEST_F(WinBackgroundFixture, WithoutAnAutostartFolderNoLinkIsMade) {
    MessageRecorder boxes;
    // An empty XDG_CONFIG_HOME means the .config folder below HOME, so HOME has to be emptied too
    // before no folder is left.
    qputenv("XDG_CONFIG_HOME", "");
    qputenv("HOME", "");
    auto dialog = MakeForm<TWinBackgroundSetupDlg>(Titled(Dir.filePath("Reise/Reise.lvx")));
    dialog->Show();
    dialog->AutoBackgroundBtn->click();
    ASSERT_EQ(boxes.Boxes.size(), 1u);
    EXPECT_EQ(boxes.Boxes[0].text,
              "Beim Einrichten des automatischen Hintergrundbildwechsels im Autostartordner trat ein Fehler auf!");
    EXPECT_FALSE(QFileInfo::exists(AutostartLinkName));
}

TEST_F(WinBackgroundFixture, ShownModallyItFreesItselfAndHelpShowsItsTopic) {
    // Held by a plain pointer because the dialog frees itself after ShowModal; an owning pointer
    // would delete it a second time. The QPointer turns null once that has happened.
    TWinBackgroundSetupDlg* const created = CreateForm<TWinBackgroundSetupDlg>(Titled("Unbenannt.lvx"));
    QPointer<TWinBackgroundSetupDlg> dialog = created;
    // Queued before ShowModal blocks, and run by its event loop. Cancel has to come last, since it
    // ends that loop.
    QTimer::singleShot(0, [created] {
        created->HelpBtn->click();
        created->CancelBtn->click();
    });
    EXPECT_EQ(created->ShowModal(), mrCancel);
    EXPECT_EQ(Help::LastRequest().kind, Help::Request::Context);
    EXPECT_EQ(Help::LastRequest().context, 800);
    // Deferred deletion waits for an event loop, and none is running here any more, so the event
    // is delivered by hand.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(dialog.isNull());
}
