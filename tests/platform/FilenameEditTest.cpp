/*
 * Checks the file name field: how its filter text becomes a Qt filter, what a browse hands to the
 * open dialog, and what comes back. A DialogAnswer registers a handler through
 * TOpenDialog::SetAnswerForTesting, copies each dialog it is asked about and either picks a name
 * or cancels. It has to exist before the first browse, and its destructor replaces the handler
 * with an empty one.
 */
#include "platform/ui/FilenameEdit.h"

#include "platform/ui/OpenDialog.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QToolButton>

#include <optional>

namespace {

// Answers the browse dialog in place of the real one and records what it
// was opened with.
struct DialogAnswer {
    std::optional<TOpenDialog> seen;
    QString pick;  // empty: cancelled
    DialogAnswer() {
        // The handler captures this, so the object must stay where it was built for as long as the
        // handler is registered.
        TOpenDialog::SetAnswerForTesting([this](TOpenDialog& dialog) {
            seen = dialog;
            if (pick.isEmpty()) return false;
            dialog.FileName = pick;
            return true;
        });
    }
    ~DialogAnswer() { TOpenDialog::SetAnswerForTesting({}); }
};

}  // namespace

TEST(FilenameEdit, FilterPatternsMatchNamesInAnyCase) {
    const QString filter = TFilenameEdit::QtFilter(QStringLiteral("Mididateien|*.MID;*.RMI"));
    EXPECT_EQ(filter, QStringLiteral("Mididateien (*.[mM][iI][dD] *.[rR][mM][iI])"));
    const QStringList patterns = {QStringLiteral("*.[mM][iI][dD]"), QStringLiteral("*.[rR][mM][iI]")};
    for (const char* name : {"song.mid", "SONG.MID", "Lied.Mid", "a.rmi", "B.RmI"})
        EXPECT_TRUE(QDir::match(patterns, QString::fromLatin1(name))) << name;
    for (const char* name : {"song.midi", "song.mp3", "mid", "a.rm"})
        EXPECT_FALSE(QDir::match(patterns, QString::fromLatin1(name))) << name;
    // Pairs of description and pattern are joined with ";;", and "*.*" has no letters to expand,
    // so it passes through unchanged.
    EXPECT_EQ(TFilenameEdit::QtFilter(QStringLiteral("Bilder|*.JPG|Alle Dateien|*.*")),
              QStringLiteral("Bilder (*.[jJ][pP][gG]);;Alle Dateien (*.*)"));
}

TEST(FilenameEdit, TheNameIsChosenNotTypedAndStaysAsStoredUntilAFileIsPicked) {
    QTemporaryDir dir;
    TFilenameEdit edit;
    edit.DialogTitle = QStringLiteral("Musikdatei auswählen");
    edit.Filter = QStringLiteral("Mididateien|*.MID;*.RMI");
    EXPECT_TRUE(edit.Edit()->isReadOnly());
    const QString stored = QStringLiteral("C:\\Musik\\Alt.MID");
    edit.SetFileName(stored);

    DialogAnswer answer;
    edit.Button()->click();  // cancelled
    ASSERT_TRUE(answer.seen);
    EXPECT_EQ(answer.seen->Title, QStringLiteral("Musikdatei auswählen"));
    EXPECT_EQ(answer.seen->Filter, TFilenameEdit::QtFilter(edit.Filter));
    EXPECT_TRUE(answer.seen->InitialDir.isEmpty());  // a Windows name names no folder here
    EXPECT_EQ(edit.FileName(), stored);

    answer.pick = dir.filePath(QStringLiteral("neu.mid"));
    int changes = 0;
    // Connected only after the stored name was set and a browse was cancelled, so the count covers
    // just the pick.
    QObject::connect(&edit, &TFilenameEdit::Change, [&] { ++changes; });
    EXPECT_TRUE(edit.Browse());
    EXPECT_EQ(edit.FileName(), answer.pick);
    EXPECT_EQ(changes, 1);

    // The next browse starts where the chosen file lies.
    answer.pick.clear();
    // With pick cleared this browse is cancelled, but seen is still overwritten, so InitialDir
    // below belongs to this call.
    edit.Browse();
    EXPECT_EQ(answer.seen->InitialDir, dir.path());
}
