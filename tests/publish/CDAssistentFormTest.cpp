// The assistant's window on the offscreen platform: radios by the list's
// counts, the button rules, paging, activation, Escape and the busy flag.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QListWidget>
#include <QTemporaryDir>
#include <QTimer>

#include "CDAssistentTestList.h"
#include "common/TestSupport.h"
#include "publish/CDAssistentUnit.h"
#include "publish/CreateDirDlgUnit.h"

namespace {

// Writes data at path, making the folders on the way.
QString Put(const QString& path, const QByteArray& data) {
    // mkpath also succeeds when the folder is already there, so several files can be put into one
    // folder in turn, as the victim folder below needs.
    QDir().mkpath(QFileInfo(path).path());
    return WriteFileBytes(path, data);
}

// The assistant works on the fixture's own list and folder dialog, so a test can read its effects
// straight from them. Whatever Open does not supply, such as the list's FileName or ready-made
// lines, has to be set before Open, because showing the window already evaluates the list.
class CDAssistentForm : public ::testing::Test {
protected:
    // Shows the assistant over a list of the given check symbols.
    void Open(std::initializer_list<bool> checks, bool show = true) {
        // Names run on from the present count: after two lines the next is p2.jpg. The paths are
        // only entered in the list; no file is written, so a test that needs one on disk makes it
        // itself.
        for (bool checked : checks) list.Add(dir.filePath(QStringLiteral("p%1.jpg").arg(list.Count())), checked);
        dlg = MakeForm<TCDAssistentDlg>(list, *createDir);
        // Without show the window stays hidden for a test that runs ShowModal itself.
        if (!show) return;
        dlg->Show();
        // Lets the events that Show left waiting run, so that a test meets the window after its
        // first activation. A message box raised on the way comes before Open returns, hence a
        // recorder has to stand before the call.
        QApplication::processEvents();
    }
    // The window goes first, while the list and the folder dialog it works on still exist. The
    // sink is cleared because a test may have installed one that refers to its own local
    // variables, and a later test must not call it.
    void TearDown() override {
        dlg.reset();
        SetMessageSink({});
    }
    // The key goes to a button, as it would to a child with the focus, and has to find its way to
    // the window from there. sendEvent handles it before returning, so the caller can look at the
    // window's state on the next line.
    void Escape() {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier, QStringLiteral("\x1b"));
        QApplication::sendEvent(dlg->NextBtn, &press);
    }
    struct Buttons {
        bool back, next, cancel;
        bool operator==(const Buttons&) const = default;
    };
    Buttons Enabled() const {
        return {dlg->BackBtn->isEnabled(), dlg->NextBtn->isEnabled(), dlg->CancelBtn->isEnabled()};
    }

    QTemporaryDir dir;
    TTestPictureList list;
    // Made together with the fixture and owned by it, so a test can arm a timer on this dialog
    // before the assistant opens it.
    std::unique_ptr<TCreateDirDlg> createDir = MakeForm<TCreateDirDlg>();
    // Declared last and so destroyed first, which keeps the order right even if TearDown has not
    // emptied it.
    std::unique_ptr<TCDAssistentDlg> dlg;
};

}  // namespace

TEST_F(CDAssistentForm, ActionsAreOfferedByTheCountsOfTheList) {
    // Copying needs a checked line, deleting an unchecked one, burning any line at all. With
    // {true, false} there is one of each, so all three are offered.
    const struct {
        std::initializer_list<bool> checks;
        bool burn, copy, erase;
    } cases[] = {
        {{true, true}, true, true, false},
        {{false, false}, true, false, true},
        {{true, false}, true, true, true},
    };
    MessageRecorder boxes;
    for (const auto& c : cases) {
        // Open adds to what is there: without clearing, the second case would see two checked and
        // two unchecked lines and offer everything.
        list.Lines.clear();
        Open(c.checks);
        EXPECT_EQ(dlg->CDBurnCheck->isEnabled(), c.burn);
        EXPECT_EQ(dlg->CopyPicturesCheck->isEnabled(), c.copy);
        EXPECT_EQ(dlg->DeletePicturesCheck->isEnabled(), c.erase);
        EXPECT_TRUE(dlg->NextBtn->isEnabled());
        EXPECT_TRUE(dlg->CDBurnCheck->isChecked());
        EXPECT_TRUE(dlg->CopyGreenPicturesCheck->isChecked());
    }
    EXPECT_TRUE(boxes.Boxes.empty());
}

TEST_F(CDAssistentForm, AnEmptyListIsToldAndCannotGoOn) {
    // Has to exist before Open, as the box appears while the window is being shown. Exactly one is
    // expected, so handling further events must not tell the user again.
    MessageRecorder boxes;
    Open({});
    EXPECT_FALSE(dlg->NextBtn->isEnabled());
    EXPECT_FALSE(dlg->CDBurnCheck->isEnabled());
    ASSERT_EQ(boxes.Boxes.size(), 1u);
    EXPECT_EQ(boxes.Boxes[0].text,
              "Sie können den Assistenten erst benutzen, wenn Sie mindestens ein Bild in der Liste haben");
    EXPECT_EQ(boxes.Boxes[0].helpContext, 411);
    EXPECT_EQ(boxes.Boxes[0].type, mtInformation);
}

TEST_F(CDAssistentForm, ButtonRulesByPageName) {
    Open({true, false});
    // Pages are entered by GotoPage, so the buttons are judged by the page alone and not by the
    // way there. The last entry also matters: the check after the loop expects to be still on that
    // page.
    const struct {
        const char* page;
        Buttons buttons;
    } cases[] = {
        {"StartPage", {false, true, true}},
        {"ChooseActionPage", {true, true, true}},
        {"BurnCDChooseDirPage", {true, true, true}},
        {"ConfirmCreateLumivexPage", {true, false, true}},
        {"ConfirmDeletePicturesPage", {true, false, true}},
        {"CreateLumivexWorkingPage", {false, false, false}},
        {"DeleteFilesWorkingPage", {false, false, false}},
    };
    for (const auto& c : cases) {
        dlg->GotoPage(QString::fromLatin1(c.page));
        EXPECT_EQ(dlg->ActivePageName(), c.page);
        EXPECT_TRUE(Enabled() == c.buttons) << c.page;
    }
    // An unknown or differently spelt name keeps the page; the rules still run.
    dlg->NextBtn->setEnabled(true);
    dlg->GotoPage(QStringLiteral("confirmcopypicturespage"));
    EXPECT_EQ(dlg->ActivePageName(), "DeleteFilesWorkingPage");
    EXPECT_FALSE(dlg->NextBtn->isEnabled());
}

TEST_F(CDAssistentForm, NextAndBack) {
    Open({true, false});
    // An empty folder, because Next on the burn page turns down one that holds foreign files and
    // would stay where it is.
    QDir().mkpath(dir.filePath("cd"));
    dlg->DirectoryListBox1->SetDirectory(dir.filePath("cd"));
    dlg->NextBtnClick();
    EXPECT_EQ(dlg->ActivePageName(), "ChooseActionPage");
    const struct {
        QRadioButton* TCDAssistentDlg::*radio;
        const char* choose;
        // Null for deleting, which has no folder page: Next leads from the choice straight to the
        // confirmation, and one Back returns.
        const char* confirm;  // after Next on the folder page
    } cases[] = {
        {&TCDAssistentDlg::CDBurnCheck, "BurnCDChooseDirPage", "ConfirmCreateLumivexPage"},
        {&TCDAssistentDlg::CopyPicturesCheck, "CopyPicturesChooseDirPage", "ConfirmCopyPicturesPage"},
        {&TCDAssistentDlg::DeletePicturesCheck, "ConfirmDeletePicturesPage", nullptr},
    };
    // Each round starts and ends on ChooseActionPage, so the cases do not depend on their order.
    // Copying, for instance, goes to the folder page, to the confirmation, back to the folder page
    // and back to the choice.
    for (const auto& c : cases) {
        ((*dlg).*(c.radio))->setChecked(true);
        dlg->NextBtnClick();
        EXPECT_EQ(dlg->ActivePageName(), c.choose);
        if (c.confirm) {
            dlg->NextBtnClick();
            EXPECT_EQ(dlg->ActivePageName(), c.confirm);
            dlg->BackBtnClick();
            EXPECT_EQ(dlg->ActivePageName(), c.choose);
        }
        dlg->BackBtnClick();
        EXPECT_EQ(dlg->ActivePageName(), "ChooseActionPage");
    }
    // The delete radio is still checked from the last round, yet the steps follow the page: Next
    // confirms the burn folder, and three Backs lead over the folder page and the choice to the
    // start.
    dlg->GotoPage(QStringLiteral("BurnCDChooseDirPage"));
    dlg->NextBtnClick();
    EXPECT_EQ(dlg->ShowDirLabel1->FileName(), dlg->DirectoryListBox1->Directory());
    dlg->BackBtnClick();
    dlg->BackBtnClick();
    dlg->BackBtnClick();
    EXPECT_EQ(dlg->ActivePageName(), "StartPage");
}

TEST_F(CDAssistentForm, TheCreateDirectoryDialogReturnsToItsPage) {
    Open({true});
    dlg->GotoPage(QStringLiteral("BurnCDChooseDirPage"));
    const QString made = dir.filePath("neu/cd");
    // The rounds build on each other. OK makes two levels at once, neu and cd; the cancelled and
    // the refused round must then leave the list on that folder.
    const struct {
        const char* name;
        QString typed;
        bool ok;
        QString folder;  // of the list afterwards
    } cases[] = {
        {"OK", made, true, made},
        {"Cancel", dir.filePath("nie"), false, made},
        {"refused", dir.filePath("p0.jpg/x"), true, made},
    };
    // A plain file at p0.jpg makes p0.jpg/x impossible as a folder, which is what the third round
    // needs.
    WriteFile(dir, "p0.jpg", "a file");
    MessageRecorder boxes;
    for (const auto& c : cases) {
        // The click below does not return until the folder dialog is closed, so the answer is
        // queued beforehand and runs inside the dialog's own event loop. For the same reason the
        // captured loop variable is still valid then.
        QTimer::singleShot(0, createDir.get(), [&] {
            createDir->DirNameEdit->setText(c.typed);
            (c.ok ? createDir->OKBtn : createDir->CancelBtn)->click();
        });
        dlg->CDBurnCreateDirBtn->click();
        EXPECT_EQ(dlg->DirectoryListBox1->Directory(), c.folder) << c.name;
        EXPECT_EQ(dlg->DirLabel1->FileName(), c.folder) << c.name;
        EXPECT_EQ(dlg->ActivePageName(), "BurnCDChooseDirPage") << c.name;  // no second activation
    }
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("nie")));
    EXPECT_EQ(boxes.Boxes.size(), 1u);  // the refused folder
}

TEST_F(CDAssistentForm, EscapeIsCancelWhileItIsEnabled) {
    Open({true}, false);
    bool openOnWorkingPage = false;
    // Runs once ShowModal has its loop. The first Escape meets a disabled Cancel and must leave
    // the window open; the second, on a page where Cancel is enabled, must end the loop with
    // mrCancel.
    QTimer::singleShot(0, dlg.get(), [&] {
        dlg->GotoPage(QStringLiteral("CreateLumivexWorkingPage"));
        Escape();
        openOnWorkingPage = dlg->isVisible();
        dlg->GotoPage(QStringLiteral("ChooseActionPage"));
        Escape();
    });
    // A way out of the modal loop after five seconds, should the second Escape leave the window
    // open, so that a failure does not hang the whole run.
    QTimer guard;
    QObject::connect(&guard, &QTimer::timeout, dlg.get(), [&] { dlg->Hide(); });
    guard.start(5000);
    EXPECT_EQ(dlg->ShowModal(), mrCancel);
    EXPECT_TRUE(guard.isActive());
    EXPECT_TRUE(openOnWorkingPage);
}

TEST_F(CDAssistentForm, BusyRefusesToCloseWhileCopying) {
    // Neither p0.jpg nor p1.jpg exists on disk, so each of the two copies fails and asks. That
    // gives two moments at which copying is under way and the test has control.
    Open({true, true});
    QDir().mkpath(dir.filePath("dest"));
    dlg->DirectoryListBox2->SetDirectory(dir.filePath("dest"));
    std::vector<bool> visibleWhenAsked;
    // Close is tried from within the question, with the copying still on the call stack; the
    // window must stay visible and busy. Yes then lets the second line be tried, hence two
    // entries. Boxes of another type are answered but not recorded.
    SetMessageSink([&](const MessageBoxRecord& r) {
        if (r.type == mtError) {
            dlg->Close();
            visibleWhenAsked.push_back(dlg->isVisible() && dlg->Busy());
        }
        return int(mrYes);
    });
    dlg->StartCopyPicturesBtn->click();
    EXPECT_EQ(visibleWhenAsked, std::vector<bool>({true, true}));
    EXPECT_FALSE(dlg->Busy());
    EXPECT_FALSE(dlg->isVisible());
}

TEST_F(CDAssistentForm, DeletingRenumbersTheRestAndCloses) {
    Open({true, false, true});
    // Only the unchecked line's file is written: it is the one to be deleted. Afterwards p2.jpg
    // has moved up from index 2 to 1, so the lines left are 0 and 1.
    const QString gone = WriteFile(dir, "p1.jpg", "x");
    MessageRecorder boxes;
    dlg->GotoPage(QStringLiteral("ConfirmDeletePicturesPage"));
    dlg->DeletePicturesBtn->click();
    EXPECT_FALSE(QFileInfo::exists(gone));
    EXPECT_EQ(list.Count(), 2);
    EXPECT_EQ(list.Renumbered, (std::vector<std::pair<int, int>>{{0, 1}}));
    ASSERT_EQ(boxes.Boxes.size(), 1u);
    EXPECT_EQ(boxes.Boxes[0].text, "Das Löschen wurde erfolgreich abgeschlossen.");
    EXPECT_FALSE(dlg->isVisible());
}

TEST_F(CDAssistentForm, WeiterTakesOnlyAFolderOfTheKitsOwn) {
    Open({true});
    const QString photos = dir.filePath("Bilder");
    Put(photos + "/Urlaub.lvx", "the open show");
    QDir().mkpath(dir.filePath("leer"));
    Put(dir.filePath("kit/Autorun.inf"), "[autorun]\r\n");
    QDir().mkpath(dir.filePath("kit/Pictures"));
    // A folder with other files is refused; an empty one and one that already looks like a kit,
    // with an Autorun.inf file and a Pictures folder, are accepted.
    const struct {
        QString folder;
        bool accepted;
    } cases[] = {{photos, false}, {dir.filePath("leer"), true}, {dir.filePath("kit"), true}};
    for (const auto& c : cases) {
        MessageRecorder boxes;
        dlg->GotoPage(QStringLiteral("BurnCDChooseDirPage"));
        // Asserted, because if the list box kept its former folder, Next would judge the wrong
        // one.
        ASSERT_TRUE(dlg->DirectoryListBox1->SetDirectory(c.folder));
        dlg->NextBtn->click();
        EXPECT_EQ(dlg->ActivePageName(), c.accepted ? "ConfirmCreateLumivexPage" : "BurnCDChooseDirPage")
            << c.folder.toStdString();
        ASSERT_EQ(boxes.Boxes.size(), c.accepted ? 0u : 1u);
        if (!c.accepted) {
            EXPECT_EQ(boxes.Boxes[0].text,
                      QStringLiteral("Das Verzeichnis \"%1\" ist nicht leer.\r\rDie Dateien für die Lumivex-CD "
                                     "brauchen ein eigenes Verzeichnis. Wählen Sie ein leeres Verzeichnis oder legen "
                                     "Sie mit \"neues Verzeichnis\" eines an.")
                          .arg(photos));
            EXPECT_EQ(boxes.Boxes[0].type, mtInformation);
        }
    }
    // Being refused must also mean that nothing in the folder was touched.
    EXPECT_EQ(ReadFileBytes(photos + "/Urlaub.lvx"), "the open show");
}

TEST_F(CDAssistentForm, ACraftedDocumentDeletesOnlyPicturesAndSaysWhatItLeft) {
    // A document from someone else: its unchecked lines name files outside
    // its folder, by relative, absolute and Windows paths.
    const QString victim = dir.filePath("victim");
    const QString notes = Put(victim + "/notes.txt", "notes");
    const QString key = Put(victim + "/secret.key", "key");
    const QString win = Put(victim + "/win.txt", "win");
    const QString picture = Put(victim + "/alt.jpg", "picture");
    const QString kept = Put(dir.filePath("show/bleibt.png"), "kept");
    // The lines take the way through a saved and reloaded document, so the names reach the list
    // just as reading such a file delivers them.
    TLumivex crafted;
    for (const auto& [name, show] :
         {std::pair{QStringLiteral("../victim/notes.txt"), false}, std::pair{key, false},
          std::pair{QStringLiteral("..\\victim\\win.txt"), false},
          std::pair{QStringLiteral("../victim/alt.jpg"), false}, std::pair{QStringLiteral("bleibt.png"), true}}) {
        TPicInfoObject record;
        record.FileName = name;
        record.ShowImage = show;
        crafted.Add(record);
    }
    const QString document = dir.filePath("show/fremd.lvx");
    ASSERT_TRUE(crafted.SaveToFile(document));
    TLumivex loaded;
    ASSERT_TRUE(loaded.LoadFromFile(document));
    list.FileName = document;
    for (int i = 0; i < loaded.Count(); ++i) list.Add(loaded.GetItem(i)->FileName, loaded.GetItem(i)->ShowImage);
    // The lines are already in the list from the document, so Open adds none.
    Open({});

    MessageRecorder boxes;
    dlg->NextBtnClick();
    dlg->DeletePicturesCheck->setChecked(true);
    dlg->NextBtnClick();
    ASSERT_EQ(dlg->ActivePageName(), "ConfirmDeletePicturesPage");
    QStringList listed;
    for (int i = 0; i < dlg->DeleteFilesList->count(); ++i) listed << dlg->DeleteFilesList->item(i)->text();
    // Of the four unchecked lines only the one with a picture's extension is offered. Its relative
    // name is joined to the document's folder as it stands, so the ".." remains in the path.
    EXPECT_EQ(listed, QStringList{dir.filePath("show/../victim/alt.jpg")});
    dlg->DeletePicturesBtn->click();

    EXPECT_FALSE(QFileInfo::exists(picture));
    for (const QString& file : {notes, key, win, kept}) EXPECT_TRUE(QFileInfo::exists(file)) << file.toStdString();
    EXPECT_EQ(list.Count(), 4);
    ASSERT_EQ(boxes.Boxes.size(), 1u);
    // The three others are named in list order: relative ones joined to the document's folder,
    // with '\' turned into '/', the absolute one unchanged. Their lines stay, so four of five are
    // left.
    EXPECT_EQ(boxes.Boxes[0].text,
              QStringLiteral("Das Löschen ist abgeschlossen.\r\rDiese Dateien sind keine Bilder und wurden nicht "
                             "gelöscht:\r%1\r%2\r%3")
                  .arg(dir.filePath("show/../victim/notes.txt"), key, dir.filePath("show/../victim/win.txt")));
}
