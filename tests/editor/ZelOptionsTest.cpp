/*
 * Drives the show options dialog as a user would and checks what it reads from a show and writes
 * back to it. The fixture keeps one show of 12 pictures and one dialog; a test sets fields of the
 * show, hands its clicks to Run, and looks at the show once the dialog has closed. Widget states
 * have to be copied out during the showing, while results are checked after it. File dialogs are
 * answered by a callback and help requests are recorded, so no outside window is needed.
 */
#include "editor/ZelOptions.h"

#include "core/Setup.h"
#include "editor/Config.h"
#include "platform/ui/Help.h"
#include "platform/ui/OpenDialog.h"

#include "common/ModalSupport.h"
#include "common/TestSupport.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <algorithm>
#include <functional>
#include <iterator>
#include <numeric>
#include <vector>

namespace {

// One dialog object serves every Run of a test, so a second showing also proves that the dialog
// loads the show afresh.
class ZelOptionsFixture : public ::testing::Test {
protected:
    void SetUp() override {
        ResetSettings();
        Help::ResetForTesting();
        for (int i = 0; i < 12; ++i) {
            TPicInfoObject picture;
            picture.FileName = QStringLiteral("bild%1.jpg").arg(i);
            show.Add(picture);
        }
        // Set after the pictures are added, so that each test begins with the play order 0 to 11.
        show.SetRandomOrder(false);
        dialog = MakeForm<TZelOptionsDlg>();
    }
    void TearDown() override {
        dialog.reset();
        // The answers capture locals of the test by reference; left in place, one could be called
        // by a later test after those locals are gone.
        TOpenDialog::SetAnswerForTesting({});
    }
    // Execute blocks until the dialog closes, so the callback has to be registered first. It must
    // close the dialog itself, by OK, Cancel or Escape, or Run does not return. The result is the
    // dialog's modal result, such as mrOk.
    int Run(const std::function<void(TZelOptionsDlg&)>& during) {
        WhenShown<TZelOptionsDlg>(during);
        return dialog->Execute(show);
    }
    // Compares the play order with 0, 1, 2 and so on up to Count() - 1.
    bool InListOrder() const {
        std::vector<int> identity(size_t(show.Count()));
        std::iota(identity.begin(), identity.end(), 0);
        return show.Order() == identity;
    }
    TLumivex show;
    std::unique_ptr<TZelOptionsDlg> dialog;
};

// The document's Boolean fields with their check boxes.
const struct {
    const char* control;
    // A pointer to member, so that one loop can read, flip and compare the field of any show. The
    // order of the entries matters: PlayMusicCheck stands before AutoRewindCheck, which it
    // enables, and the first test clicks backwards through the table.
    bool TLumivex::*field;
} Bound[] = {
    {"RandomOrderCheck", &TLumivex::RandomOrder},
    {"ShowNoDescriptionCheck", &TLumivex::ShowNoDescription},
    {"StartFullScreenCheck", &TLumivex::StartFullScreen},
    {"ShowNavigationBarCheck", &TLumivex::ShowNavigationBar},
    {"ShowCommentsBoxCheck", &TLumivex::ShowCommentsBox},
    {"ShowFilenameInNavigationBarCheck", &TLumivex::ShowFilenameInNavigationBar},
    {"PlayMusicCheck", &TLumivex::PlayMusic},
    {"AutoRewindCheck", &TLumivex::AutoRewind},
    {"UseBlendingsCheck", &TLumivex::UseBlendings},
};

}  // namespace

TEST_F(ZelOptionsFixture, EachControlShowsTheDocumentAndOkWritesItBack) {
    // Moves each field off its default, so that a box which merely shows its default is noticed.
    // The two fields set next are exceptions with fixed values.
    for (const auto& b : Bound) show.*b.field = !(show.*b.field);
    show.RandomOrder = false;  // the order is checked below
    show.PlayMusic = true;     // its panel enabled
    show.Pause = 3300;
    show.MusicFileName = QStringLiteral("C:\\Musik\\Lied.MID");
    std::vector<bool> stored, shown;
    // Taken after all assignments, because both the boxes shown and the fields written are
    // measured against these values.
    for (const auto& b : Bound) stored.push_back(show.*b.field);
    int pause = 0;
    QString music;
    EXPECT_EQ(Run([&](TZelOptionsDlg& d) {
                  for (const auto& b : Bound)
                      shown.push_back(d.findChild<QAbstractButton*>(QString::fromLatin1(b.control))->isChecked());
                  // Read before the clicks and before setValue, so these are the values the dialog
                  // loaded.
                  pause = d.PauseSpinEdit->Value();
                  music = d.MusicFilenameEdit->FileName();
                  // Dependants before the box that enables them.
                  for (auto b = std::rbegin(Bound); b != std::rend(Bound); ++b)
                      d.findChild<QAbstractButton*>(QString::fromLatin1(b->control))->click();
                  d.PauseSpinEdit->setValue(800);
                  d.OKBtn->click();
              }),
              mrOk);
    EXPECT_EQ(shown, stored);
    EXPECT_EQ(pause, 3300);
    EXPECT_EQ(music, QStringLiteral("C:\\Musik\\Lied.MID"));
    // Each box was clicked once, so each field must now be the opposite of its stored value:
    // RandomOrder went from false to true, PlayMusic from true to false.
    for (size_t i = 0; i < std::size(Bound); ++i) EXPECT_NE(show.*Bound[i].field, stored[i]) << Bound[i].control;
    EXPECT_EQ(show.Pause, 800);
    // The stored name stays as stored, also with the music now off.
    EXPECT_FALSE(show.PlayMusic);
    EXPECT_EQ(show.MusicFileName, QStringLiteral("C:\\Musik\\Lied.MID"));
    // Through SetRandomOrder: a play order of its own, and list order again after.
    EXPECT_TRUE(show.RandomOrder);
    std::vector<int> sorted = show.Order();
    std::sort(sorted.begin(), sorted.end());
    ASSERT_EQ(sorted.size(), size_t(show.Count()));
    EXPECT_FALSE(InListOrder());  // 12 pictures: list order by chance once in 479 million
    // The box opens checked this time, so the one click turns random order off.
    Run([](TZelOptionsDlg& d) {
        d.RandomOrderCheck->click();
        d.OKBtn->click();
    });
    EXPECT_TRUE(InListOrder());
}

TEST_F(ZelOptionsFixture, MusicOffDisablesItsPanelAndKeepsTheName) {
    show.PlayMusic = false;
    show.MusicFileName = QStringLiteral("/musik/lied.mid");
    std::vector<bool> atOpen, afterOn, afterOff;
    // Five flags in a fixed order; the expected vectors below have the length 5 and must grow with
    // this list.
    auto states = [](TZelOptionsDlg& d) {
        return std::vector<bool>{d.MusicPanel->isEnabled(), d.MusicFilenameLabel->isEnabled(),
                                 d.MusicFilenameEdit->isEnabled(), d.MusicFilenameEdit->Button()->isEnabled(),
                                 d.AutoRewindCheck->isEnabled()};
    };
    Run([&](TZelOptionsDlg& d) {
        atOpen = states(d);
        // The panel has to follow the box at once, before OK. The second click leaves the music
        // off again, so OK stores it off and the name must still survive.
        d.PlayMusicCheck->click();
        afterOn = states(d);
        d.PlayMusicCheck->click();
        afterOff = states(d);
        d.OKBtn->click();
    });
    EXPECT_EQ(atOpen, std::vector<bool>(5, false));
    EXPECT_EQ(afterOn, std::vector<bool>(5, true));
    EXPECT_EQ(afterOff, std::vector<bool>(5, false));
    EXPECT_EQ(show.MusicFileName, QStringLiteral("/musik/lied.mid"));
}

TEST_F(ZelOptionsFixture, PickingMusicKeepsTheEditsOfThisShowing) {
    QTemporaryDir dir;
    const QString picked = dir.filePath(QStringLiteral("neu.mid"));
    TOpenDialog seen;
    // The file dialog takes the focus and gives it back, as the real one does.
    TOpenDialog::SetAnswerForTesting([&](TOpenDialog& open) {
        // Copied before the answer fills in FileName, so it holds the title and filter the options
        // dialog asked with.
        seen = open;
        QDialog chooser;
        // Queued before exec, whose event loop then runs it and closes the chooser.
        QTimer::singleShot(0, &chooser, &QDialog::accept);
        chooser.exec();
        open.FileName = picked;
        return true;
    });
    show.PlayMusic = true;
    Run([&](TZelOptionsDlg& d) {
        // Both edits come before the file dialog: if the options were loaded again when the focus
        // returns, 4200 and the changed box would be lost.
        d.PauseSpinEdit->setValue(4200);
        d.UseBlendingsCheck->click();
        d.MusicFilenameEdit->Button()->click();
        // Delivers events still pending from the focus change before OK takes the values.
        QApplication::processEvents();
        d.OKBtn->click();
    });
    EXPECT_EQ(seen.Title, QStringLiteral("Musikdatei auswählen"));
    EXPECT_EQ(seen.Filter, QStringLiteral("Mididateien (*.mid *.rmi)|*.MID;*.RMI"));
    EXPECT_EQ(show.MusicFileName, picked);
    EXPECT_EQ(show.Pause, 4200);
    EXPECT_FALSE(show.UseBlendings);
}

TEST_F(ZelOptionsFixture, TheMusicDialogStartsAtTheMusicElseAtTheDocument) {
    QTemporaryDir dir;
    QDir(dir.path()).mkpath("Shows/Musik");
    WriteFile(dir, "Shows/Musik/Lied.MID", "MThd");
    WriteFile(dir, "Shows/Reise.lvx", "");
    const QString document = dir.filePath("Shows/Reise.lvx");
    // The expected folder follows from the files created above. For example, Musik/Fehlt.mid does
    // not exist, so the dialog starts at the document's folder Shows and not at Shows/Musik.
    const struct {
        const char* name;
        QString documentFile, musicFile, expected;
    } cases[] = {
        {"music in its own folder", document, dir.filePath("Shows/Musik/Lied.MID"), dir.filePath("Shows/Musik")},
        {"music of an untitled show", "", dir.filePath("Shows/Musik/Lied.MID"), dir.filePath("Shows/Musik")},
        {"a Windows name found beside the document", dir.filePath("Shows/Musik/Reise.lvx"), "C:\\Alt\\Lied.mid",
         dir.filePath("Shows/Musik")},
        {"music missing", document, "Musik/Fehlt.mid", dir.filePath("Shows")},
        {"no music", document, "", dir.filePath("Shows")},
        {"an untitled show without music", "", "", DefaultStartFolder()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        show.FileName = c.documentFile;
        show.MusicFileName = c.musicFile;
        show.PlayMusic = true;
        // If the button never opens the file dialog, this text remains and the comparison fails
        // with it.
        QString start = "<not asked>";
        TOpenDialog::SetAnswerForTesting([&](TOpenDialog& open) {
            start = open.InitialDir;
            // False stands for a cancelled file dialog, so no name is picked.
            return false;
        });
        Run([](TZelOptionsDlg& d) {
            d.MusicFilenameEdit->Button()->click();
            d.CancelBtn->click();
        });
        EXPECT_EQ(start.toStdString(), c.expected.toStdString());
    }
}

TEST_F(ZelOptionsFixture, CancelChangesNothingAndAnEmptiedPauseIsOne) {
    Run([](TZelOptionsDlg& d) {
        d.PauseSpinEdit->setValue(100);
        d.ShowCommentsBoxCheck->click();
        // Sent to the spin box and not to the dialog: Escape must close the dialog from inside the
        // field too.
        QTest::keyClick(d.PauseSpinEdit, Qt::Key_Escape);
    });
    // 5000 is the pause of a new show; the 100 typed before Escape is dropped.
    EXPECT_EQ(show.Pause, 5000);
    EXPECT_FALSE(show.ShowCommentsBox);

    Run([](TZelOptionsDlg& d) {
        // The text is deleted in the inner line edit, because setValue can only set a number and
        // never leave the field empty.
        auto* line = d.PauseSpinEdit->findChild<QLineEdit*>();
        d.PauseSpinEdit->setFocus();
        line->selectAll();
        QTest::keyClick(line, Qt::Key_Delete);
        d.OKBtn->click();
    });
    EXPECT_EQ(show.Pause, 1);
}

TEST_F(ZelOptionsFixture, TheOnePageHasNoTabAndItsHelpIsTopic100) {
    bool tabHidden = false;
    Run([&](TZelOptionsDlg& d) {
        // isHidden tells whether the tab bar itself was hidden, whatever the state of its parents.
        tabHidden = d.PageControl->tabBar()->isHidden();
        d.HelpBtn->click();
        d.CancelBtn->click();
    });
    EXPECT_TRUE(tabHidden);
    EXPECT_EQ(Help::LastRequest().context, 100);
    EXPECT_TRUE(dialog->windowFlags() & Qt::WindowContextHelpButtonHint);
}
