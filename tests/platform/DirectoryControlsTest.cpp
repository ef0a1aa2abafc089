// The folder tree and the places box.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "platform/ui/DirectoryControls.h"

// The list keeps a folder of its own, so the process's current folder has to be the same at the
// end.
TEST(DirectoryListBox, TakesOnlyExistingFoldersAndLeavesTheProcessFolder) {
    QTemporaryDir dir;
    QDir().mkpath(dir.filePath("a/b"));
    QFile(dir.filePath("file")).open(QIODevice::WriteOnly);
    const QString current = QDir::currentPath();
    TDirectoryListBox list;
    EXPECT_EQ(list.Directory(), QDir::homePath());
    int changes = 0;
    list.OnChange = [&] { ++changes; };

    // The trailing slash is dropped, so the next call names the same folder: it succeeds but is no
    // change.
    EXPECT_TRUE(list.SetDirectory(dir.filePath("a/b/")));
    EXPECT_EQ(list.Directory(), dir.filePath("a/b"));
    EXPECT_TRUE(list.SetDirectory(dir.filePath("a/b")));
    EXPECT_FALSE(list.SetDirectory(dir.filePath("file")));
    EXPECT_FALSE(list.SetDirectory(dir.filePath("missing")));
    EXPECT_FALSE(list.SetDirectory(QString()));
    EXPECT_EQ(list.Directory(), dir.filePath("a/b"));
    // Of the five calls only the first moved the list; refused folders and a repeated one do not
    // notify.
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
    // The home folder and "/" both contain this path; the longer, closer place wins.
    EXPECT_EQ(drive.PlaceOf(QDir::homePath() + "/Bilder"), QDir::homePath());
    // If home is "/" itself, the two places are the same and there is nothing to tell apart.
    if (QDir::homePath() != "/") {
        // With home /home/anna, the path /home/annax is a sibling and belongs to "/".
        EXPECT_EQ(drive.PlaceOf(QDir::homePath() + "x"), "/");  // a prefix of the name is no place
        list.SetDirectory("/");
        drive.FollowDirectory();
        EXPECT_EQ(drive.currentData().toString(), "/");
    }
}
