/*
 * Writes real files in a temporary folder and checks three things afterwards: the content, the
 * permission bits and the folder listing, where a leftover temporary file would show up as an
 * extra entry. The long way is Open(), writing to Device(), then Commit(); WriteFile() does the
 * same job in one call. The switch that makes the rename fail is static, so it outlives any single
 * AtomicFile and the fixture turns it off after each test.
 */
#include <gtest/gtest.h>

#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <sys/stat.h>

#include "platform/system/AtomicFile.h"

namespace {

// The mask drops the file type and keeps the permission, setuid, setgid and sticky bits. The
// struct starts zeroed, so a stat that fails gives 0, which matches none of the expected modes.
mode_t Mode(const QString& path) {
    struct stat st {};
    ::stat(QFile::encodeName(path).constData(), &st);
    return st.st_mode & 07777;
}

}  // namespace

class AtomicFileTest : public ::testing::Test {
protected:
    QTemporaryDir Dir;
    QString Path(const QString& name) const { return Dir.filePath(name); }
    // Runs even when an ASSERT leaves the test early, so a failing test cannot hand the simulated
    // rename failure on to the next one.
    void TearDown() override { AtomicFile::SetRenameFailureForTesting(false); }
};

TEST_F(AtomicFileTest, ReplacesWholeAndKeepsPermissionBits) {
    const QString target = Path("doc.lvx");
    WriteFileBytes(target, "old");
    // 0640 is not what a new file gets under the common umask 022 (0644), so the check below can
    // tell kept bits from fresh ones.
    ASSERT_EQ(::chmod(QFile::encodeName(target).constData(), 0640), 0);

    AtomicFile file(target);
    ASSERT_TRUE(file.Open());
    file.Device().write("new text");
    EXPECT_EQ(ReadFileBytes(target, "<missing>"), "old");  // nothing visible before the commit
    ASSERT_TRUE(file.Commit());
    EXPECT_EQ(ReadFileBytes(target, "<missing>"), "new text");
    EXPECT_EQ(Mode(target), 0640u);
    EXPECT_EQ(FolderEntries(Dir.path()), QStringList{"doc.lvx"});
}

TEST_F(AtomicFileTest, NewFileGetsTheUsualPermissions) {
    // The umask belongs to the whole process, so it is put back before anything else runs. 0666
    // without the bits of 022 gives the expected 0644.
    const mode_t old = ::umask(022);
    EXPECT_TRUE(AtomicFile::WriteFile(Path("neu.ini"), "x"));
    ::umask(old);
    EXPECT_EQ(Mode(Path("neu.ini")), 0644u);
}

TEST_F(AtomicFileTest, SymlinkKeepsBeingALinkAndItsTargetIsReplaced) {
    ASSERT_TRUE(QDir(Dir.path()).mkdir("real"));
    WriteFileBytes(Path("real/doc.lvx"), "old");
    ASSERT_EQ(::chmod(QFile::encodeName(Path("real/doc.lvx")).constData(), 0600), 0);
    ASSERT_TRUE(QFile::link("real/doc.lvx", Path("link.lvx")));     // relative link
    ASSERT_TRUE(QFile::link(Path("link.lvx"), Path("link2.lvx")));  // a chain

    // The write has to follow link2.lvx to link.lvx and on to real/doc.lvx; a rename onto the
    // link's own path would replace the link with a plain file.
    ASSERT_TRUE(AtomicFile::WriteFile(Path("link2.lvx"), "new"));
    EXPECT_TRUE(QFileInfo(Path("link.lvx")).isSymLink());
    EXPECT_TRUE(QFileInfo(Path("link2.lvx")).isSymLink());
    EXPECT_EQ(ReadFileBytes(Path("real/doc.lvx"), "<missing>"), "new");
    EXPECT_EQ(Mode(Path("real/doc.lvx")), 0600u);
    EXPECT_EQ(FolderEntries(Path("real")), QStringList{"doc.lvx"});

    // A dangling link gets the file it points to.
    ASSERT_TRUE(QFile::link("real/later.lvx", Path("dangling.lvx")));
    ASSERT_TRUE(AtomicFile::WriteFile(Path("dangling.lvx"), "created"));
    EXPECT_TRUE(QFileInfo(Path("dangling.lvx")).isSymLink());
    EXPECT_EQ(ReadFileBytes(Path("real/later.lvx"), "<missing>"), "created");
}

TEST_F(AtomicFileTest, FailuresLeaveTheOldFileAndNoTemporaryFile) {
    const QString target = Path("doc.lvx");
    WriteFileBytes(target, "old");

    AtomicFile::SetRenameFailureForTesting(true);
    AtomicFile failing(target);
    ASSERT_TRUE(failing.Open());
    failing.Device().write("new");
    EXPECT_FALSE(failing.Commit());
    EXPECT_NE(failing.Error(), 0);
    EXPECT_FALSE(failing.ErrorString().isEmpty());
    AtomicFile::SetRenameFailureForTesting(false);
    EXPECT_EQ(ReadFileBytes(target, "<missing>"), "old");
    EXPECT_EQ(FolderEntries(Dir.path()), QStringList{"doc.lvx"});

    {  // given up half way (an exception, say): the destructor throws it away
        // No Commit() follows, so leaving the block is what ends this write.
        AtomicFile abandoned(target);
        ASSERT_TRUE(abandoned.Open());
        abandoned.Device().write("half");
    }
    EXPECT_EQ(ReadFileBytes(target, "<missing>"), "old");
    EXPECT_EQ(FolderEntries(Dir.path()), QStringList{"doc.lvx"});
}

TEST_F(AtomicFileTest, RefusesWhatCannotBeAFile) {
    ASSERT_TRUE(QDir(Dir.path()).mkdir("folder"));
    // In turn: the parent folder does not exist, the target is itself a folder, and there is no
    // name at all. Open() already refuses each, before any data is written.
    const QString targets[] = {Path("missing/doc.lvx"), Path("folder"), QString()};
    for (const QString& target : targets) {
        AtomicFile file(target);
        EXPECT_FALSE(file.Open()) << target.toStdString();
        EXPECT_NE(file.Error(), 0);
    }
    // The path exists but is a device, not a regular file. A rename onto it would put a plain file
    // in the device's place.
    EXPECT_FALSE(AtomicFile::WriteFile("/dev/null", "x"));
}
