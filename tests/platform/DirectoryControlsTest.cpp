// The folder tree and the places box.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileSystemModel>
#include <QSignalSpy>
#include <QTemporaryDir>

#include "platform/ui/DirectoryControls.h"

TEST(DirectoryListBox, TakesOnlyExistingFoldersAndLeavesTheProcessFolder) {
    QTemporaryDir dir;
    QDir().mkpath(dir.filePath("a/b"));
    QFile(dir.filePath("file")).open(QIODevice::WriteOnly);
    // Kept to show at the end that choosing folders in the list does not move the process's
    // working folder.
    const QString current = QDir::currentPath();
    TDirectoryListBox list;
    EXPECT_EQ(list.Directory(), QDir::homePath());
    int changes = 0;
    // Hooked up after construction, so the home folder the list starts with is not counted as a
    // change.
    list.OnChange = [&] { ++changes; };

    // The trailing slash is dropped from the stored name. The next call names the same folder
    // without it and succeeds too, but raises no second OnChange; with the three refusals also
    // silent, the count stays at 1.
    EXPECT_TRUE(list.SetDirectory(dir.filePath("a/b/")));
    EXPECT_EQ(list.Directory(), dir.filePath("a/b"));
    EXPECT_TRUE(list.SetDirectory(dir.filePath("a/b")));
    EXPECT_FALSE(list.SetDirectory(dir.filePath("file")));
    EXPECT_FALSE(list.SetDirectory(dir.filePath("missing")));
    EXPECT_FALSE(list.SetDirectory(QString()));
    EXPECT_EQ(list.Directory(), dir.filePath("a/b"));
    EXPECT_EQ(changes, 1);

    // Re-read after the folder went away: its nearest parent.
    QDir(dir.filePath("a/b")).removeRecursively();
    list.Update();
    EXPECT_EQ(list.Directory(), dir.filePath("a"));
    EXPECT_EQ(QDir::currentPath(), current);
}

TEST(DriveComboBox, ShowsThePlaceOfTheListsFolder) {
    TDriveComboBox drive;
    TDirectoryListBox list;
    drive.SetDirList(&list);
    const QStringList places = TDriveComboBox::Places();
    ASSERT_GE(places.size(), 1);
    EXPECT_EQ(places.first(), QDir::homePath());
    EXPECT_TRUE(places.contains("/"));
    EXPECT_EQ(drive.currentData().toString(), QDir::homePath());
    EXPECT_EQ(drive.PlaceOf(QDir::homePath() + "/Bilder"), QDir::homePath());
    if (QDir::homePath() != "/") {
        // With a home of /home/u this asks for /home/ux: it starts with the same characters but
        // does not lie below the home folder, so it belongs to the root. If the home is the root
        // itself, there is no such difference to test.
        EXPECT_EQ(drive.PlaceOf(QDir::homePath() + "x"), "/");  // a prefix of the name is no place
        list.SetDirectory("/");
        drive.FollowDirectory();
        EXPECT_EQ(drive.currentData().toString(), "/");
    }
}

TEST(DirectoryListBox, ANewFolderIsShownAtOnceInTheTreeAsItWasRead) {
    QTemporaryDir dir;
    for (const char* name : {"a", "b", "c", "d"}) QDir().mkpath(dir.filePath(QString::fromLatin1(name)));
    TDirectoryListBox list;
    list.resize(200, 80);
    auto* model = qobject_cast<QFileSystemModel*>(list.model());
    ASSERT_NE(model, nullptr);
    // The model reads folders in the background. The spy exists before SetDirectory starts the
    // reading, so no signal is missed.
    QSignalSpy loaded(model, &QFileSystemModel::directoryLoaded);
    ASSERT_TRUE(list.SetDirectory(dir.filePath("c")));
    const QModelIndex parent = model->index(dir.path());
    // The signal can also come for another folder, so the row count decides, not the signal. If
    // none arrives for 5 seconds, wait() returns false and the ASSERT below reports the failure
    // instead of the loop running on.
    while (model->rowCount(parent) < 4 && loaded.wait(5000)) {}
    ASSERT_EQ(model->rowCount(parent), 4);

    QDir().mkpath(dir.filePath("neu"));
    ASSERT_TRUE(list.SetDirectory(dir.filePath("neu")));
    list.Update();
    // Nothing is read again: the siblings are there and the new folder is
    // current, without waiting for the file system.
    auto* now = qobject_cast<QFileSystemModel*>(list.model());
    // Taken right after Update() with no event loop in between. The model is also asked for anew,
    // so the checks hold for whichever one the list uses now.
    const QModelIndex current = list.currentIndex();
    ASSERT_TRUE(current.isValid());
    EXPECT_EQ(now->filePath(current), dir.filePath("neu"));
    // The four folders a to d plus neu.
    EXPECT_EQ(now->rowCount(now->index(dir.path())), 5);
}

TEST(DriveComboBox, ALongPlaceIsShortenedInItsMiddle) {
    // QDir::homePath() follows HOME, which counts for the whole process. Only EXPECTs stand
    // between here and the line that restores it, so a failed check does not skip the restoring.
    const QByteArray oldHome = qgetenv("HOME");
    QTemporaryDir dir;
    const QString home = dir.filePath("ein-sehr-langer-benutzername/persoenlicher-ordner");
    QDir().mkpath(home);
    qputenv("HOME", QFile::encodeName(home));
    {
        // Built after HOME was changed, so that its current entry is the long folder.
        TDriveComboBox drive;
        drive.resize(320, drive.sizeHint().height());
        const QString whole = drive.currentText();
        const QString shown = drive.ShownCaption();
        EXPECT_LT(shown.size(), whole.size());
        EXPECT_TRUE(shown.startsWith("Persönlicher Ordner (/")) << shown.toStdString();
        EXPECT_TRUE(shown.contains(QChar(0x2026))) << shown.toStdString();
        EXPECT_TRUE(shown.endsWith("ordner)")) << shown.toStdString();
        // With room for the whole text the caption is no longer cut: it follows the present width.
        drive.resize(2000, drive.height());
        EXPECT_EQ(drive.ShownCaption(), whole);
    }
    qputenv("HOME", oldHome);
}
