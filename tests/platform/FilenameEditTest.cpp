#include "platform/ui/FilenameEdit.h"

#include "platform/ui/OpenDialog.h"

#include <gtest/gtest.h>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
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

TEST(FilenameEdit, TheDialogShowsPlainPatternsThatMatchAnyCase) {
    const QString filter = TFilenameEdit::DialogFilter(QStringLiteral("Mididateien|*.MID;*.RMI"));
    EXPECT_EQ(filter, QStringLiteral("Mididateien (*.mid *.rmi)|*.MID;*.RMI"));
    // Descriptions that name their patterns, and "all files", stay as written.
    EXPECT_EQ(TFilenameEdit::DialogFilter(QStringLiteral("Bilder (*.JPG)|*.JPG|Alle Dateien|*.*")),
              QStringLiteral("Bilder (*.JPG)|*.JPG|Alle Dateien|*.*"));

    QFileDialog dialog;
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setOption(QFileDialog::HideNameFilterDetails);
    dialog.setNameFilters(TOpenDialog::NameFilters(filter));
    auto* combo = dialog.findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
    ASSERT_NE(combo, nullptr);
    ASSERT_EQ(combo->count(), 1);
    EXPECT_EQ(combo->itemText(0), QStringLiteral("Mididateien (*.mid *.rmi)"));
    // What the dialog matches: the patterns in the filter's last brackets.
    const QString shown = dialog.nameFilters().first();
    const qsizetype open = shown.lastIndexOf(u'(');
    const QStringList patterns = shown.mid(open + 1, shown.size() - open - 2).split(u' ');
    for (const char* name : {"song.mid", "SONG.MID", "Lied.Mid", "a.rmi", "B.RmI"})
        EXPECT_TRUE(QDir::match(patterns, QString::fromLatin1(name))) << name;
    for (const char* name : {"song.midi", "song.mp3", "mid", "a.rm"})
        EXPECT_FALSE(QDir::match(patterns, QString::fromLatin1(name))) << name;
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
    EXPECT_EQ(answer.seen->Filter, TFilenameEdit::DialogFilter(edit.Filter));
    EXPECT_TRUE(answer.seen->InitialDir.isEmpty());  // a Windows name names no folder here

    // Without a folder of its own, where the owner says.
    edit.InitialDir = dir.path();
    edit.Browse();
    EXPECT_EQ(answer.seen->InitialDir, dir.path());
    edit.InitialDir.clear();
    EXPECT_EQ(edit.FileName(), stored);

    answer.pick = dir.filePath(QStringLiteral("neu.mid"));
    int changes = 0;
    QObject::connect(&edit, &TFilenameEdit::Change, [&] { ++changes; });
    EXPECT_TRUE(edit.Browse());
    EXPECT_EQ(edit.FileName(), answer.pick);
    EXPECT_EQ(changes, 1);

    // The next browse starts where the chosen file lies.
    answer.pick.clear();
    edit.Browse();
    EXPECT_EQ(answer.seen->InitialDir, dir.path());
}
