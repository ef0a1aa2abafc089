// The create-directory dialog, shown modally and answered by a click.
#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTimer>

#include "common/TestSupport.h"
#include "core/FormChecks.h"
#include "publish/CreateDirDlgUnit.h"

namespace {

// Drives the dialog through its real modal loop and compares what a caller sees afterwards: the
// result code, the text left in the edit, the message boxes, and the folders on disk. Answer()
// puts the start folder into the edit, queues the typing and the click, and only then calls
// ShowModal, which blocks until that queued step closes the dialog. Its findings come back as an
// Outcome, so the tests can check them after the message recorder is gone.
struct Outcome {
    int result;
    QString edit;
    std::vector<MessageBoxRecord> boxes;
};

// The dialog as a caller shows it: the start folder in the edit, then the
// typed name and a click on OK or Cancel.
Outcome Answer(TCreateDirDlg& dlg, const QString& start, const QString& typed, bool ok = true) {
    // Has to exist before the dialog is shown, so that a message raised by the click is recorded.
    MessageRecorder boxes;
    dlg.DirNameEdit->setText(start);
    // Queued before ShowModal because nothing after that call runs until the dialog closes. The
    // captured references stay valid, as this function is still waiting while the step runs.
    QTimer::singleShot(0, &dlg, [&] {
        dlg.DirNameEdit->setText(typed);
        (ok ? dlg.OKBtn : dlg.CancelBtn)->click();
    });
    const int result = dlg.ShowModal();
    return {result, dlg.DirNameEdit->text(), boxes.Boxes};
}

}  // namespace

TEST(CreateDirDlg, MakesTheTypedFolder) {
    QTemporaryDir dir;
    const QString base = dir.path();
    QDir().mkpath(dir.filePath("Alt"));
    // A plain file as parent makes creation fail for any user, even one whom permissions would not
    // stop.
    WriteFile(dir, "Datei", "a file");
    const QByteArray oldHome = qgetenv("HOME");
    // The home folder does not exist yet, so the "~" case also has to make it.
    qputenv("HOME", QFile::encodeName(dir.filePath("home")));
    const struct {
        const char* name;
        QString typed;
        QString folder;  // what the edit ends as, and exists
        bool message;
    } cases[] = {
        {"relative", QStringLiteral("Neu"), base + "/Neu", false},
        {"relative with parents", QStringLiteral("Neu/a/b"), base + "/Neu/a/b", false},
        {"absolute with missing parents", base + "/CD/Neu", base + "/CD/Neu", false},
        {"home", QStringLiteral("~/Bilder"), dir.filePath("home/Bilder"), false},
        {"empty", QString(), base + "/", false},
        {"existing bare name", QStringLiteral("Alt"), base + "/Alt", false},
        {"parent is a file", QStringLiteral("Datei/Neu"), base + "/Datei/Neu", true},
    };
    // One dialog for all, as the editor keeps it.
    auto dlg = MakeForm<TCreateDirDlg>();
    for (const auto& c : cases) {
        const Outcome out = Answer(*dlg, base, c.typed);
        // The result is mrOk even when the folder could not be made; the failure shows only in the
        // message and on disk.
        EXPECT_EQ(out.result, mrOk) << c.name;
        // The start folder is taken over anew at each showing, and the typed text must not replace
        // it.
        EXPECT_EQ(dlg->BaseDir(), base) << c.name;
        EXPECT_EQ(out.edit, c.folder) << c.name;
        EXPECT_EQ(QFileInfo(c.folder).isDir(), !c.message) << c.name;
        // An ASSERT, because the lines below read the first box.
        ASSERT_EQ(out.boxes.size(), c.message ? 1u : 0u) << c.name;
        if (c.message) {
            EXPECT_EQ(out.boxes[0].text, "Das Verzeichnis " + c.folder + " konnte nicht erstellt werden.");
            EXPECT_EQ(out.boxes[0].type, mtError);
        }
    }
    qputenv("HOME", oldHome);
}

TEST(CreateDirDlg, CancelMakesNothing) {
    QTemporaryDir dir;
    auto dlg = MakeForm<TCreateDirDlg>();
    const Outcome out = Answer(*dlg, dir.path(), QStringLiteral("Neu"), false);
    EXPECT_EQ(out.result, mrCancel);
    // Cancel leaves the text as typed; it is not completed to a full path.
    EXPECT_EQ(out.edit, "Neu");
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
}

TEST(CreateDirDlg, ItsButtonsCarryGlyphs) {
    auto dlg = MakeForm<TCreateDirDlg>();
    EXPECT_FALSE(dlg->OKBtn->icon().isNull());
    EXPECT_FALSE(dlg->CancelBtn->icon().isNull());
    EXPECT_EQ(CutCaptions(*dlg), "");
}
