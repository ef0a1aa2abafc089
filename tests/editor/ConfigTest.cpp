// The main window: the picture list and its records, the per-picture
// settings, the document commands and the show start.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "TestSupport.h"
#include "core/Setup.h"
#include "core/Show.h"
#include "core/Speed.h"
#include "core/Tools.h"
#include "editor/Config.h"
#include "platform/system/Application.h"
#include "publish/CDAssistentUnit.h"

#include "WindowFixture.h"

// --- The list -------------------------------------------------------------------

TEST_F(WindowFixture, DeletingRenumbersTheRestInBothModes) {
    // The three entries share one file name on purpose: duplicates are kept apart only by their
    // number, so deleting the middle one must turn "3." into "2." and leave no gap.
    Add({"a.jpg", "a.jpg", "a.jpg"});
    EXPECT_EQ(Lines(), (QStringList{"1. a.jpg", "2. a.jpg", "3. a.jpg"}));
    Select({1});
    form->DeletePictureClick();
    EXPECT_EQ(Lines(), (QStringList{"1. a.jpg", "2. a.jpg"}));

    // Ten pictures give two-digit numbers too. Removing indexes 2 and 3 takes out b3 and b4, so b5
    // moves up to index 2 and is renumbered from 5 to 3.
    form->NewLumivexClick();
    Pictures(10);
    Select({2, 3});
    form->DeletePictureClick();
    EXPECT_EQ(form->PicListBox->Count(), 8);
    for (int i = 0; i < 8; ++i) EXPECT_TRUE(form->PicListBox->Item(i).startsWith(QString::number(i + 1) + ". "));
    EXPECT_EQ(form->PicListBox->Item(2), QStringLiteral("3. b5.jpg"));
    // Nothing is selected after the delete, which also empties the size label, but a current line
    // has to remain for keyboard use.
    EXPECT_EQ(form->PicListBox->SelCount(), 0);
    EXPECT_GE(form->PicListBox->ItemIndex(), 0);  // the focus mark stays on a line
    EXPECT_TRUE(form->ImageSizeLabel->text().isEmpty());

    form->NewLumivexClick();
    Pictures(5);
    form->SortModeClick();
    // Sort mode works with a single current line instead of a selection. Index 4 is the last of
    // five, so after the delete the mark has to fall back to index 3, the new last line.
    form->PicListBox->SetItemIndex(4);
    form->DeletePictureClick();
    EXPECT_EQ(form->PicListBox->Count(), 4);
    EXPECT_EQ(form->PicListBox->ItemIndex(), 3);
    // Mark all and reverse do nothing in sort mode.
    form->MarkAllPicsClick();
    EXPECT_EQ(form->PicListBox->ItemIndex(), 3);
}

// Pins down which records an edit in the window applies to. Each case builds a selection and a
// current line separately, because the two can disagree, and then checks the targets and where the
// current line ends up.
TEST_F(WindowFixture, TargetsFollowTheSelectionTerms) {
    Pictures(5);
    struct Case {
        bool sortMode;
        std::vector<int> selected;
        int current;
        std::vector<int> targets;
        int currentAfter;
    };
    // Outside sort mode only selected lines are targets: with nothing selected and the current
    // line at 2, there are none. In sort mode the current line alone decides, and -1 gives no
    // target.
    const Case cases[] = {
        {false, {2}, 2, {2}, 2},
        // Ctrl took the focus line out of the selection: the one line left
        // is the target and becomes the current line.
        {false, {3}, 0, {3}, 3},
        {false, {1, 3}, 3, {1, 3}, 3},
        {false, {}, 2, {}, 2},
        {true, {4}, 4, {4}, 4},
        {true, {}, -1, {}, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "sort " << c.sortMode << " current " << c.current);
        // SortModeClick toggles, so it is called only when the mode differs. Over this table that
        // happens once, at the first sort mode case.
        if (form->SortModeOn() != c.sortMode) form->SortModeClick();
        TSymbolCheckListBox* list = form->PicListBox;
        list->ClearSelection();
        if (c.sortMode) {
            list->SetItemIndex(c.current);
        } else {
            for (int l : c.selected) list->SetSelected(l, true);
            list->selectionModel()->setCurrentIndex(list->model()->index(c.current, 0), QItemSelectionModel::NoUpdate);
        }
        form->PicListBoxClick();
        // The comparison is by pointer and order, so the targets must be the list's own record
        // objects in line order, not copies with equal contents.
        std::vector<TPicInfoObject*> expected;
        for (int l : c.targets) expected.push_back(form->Record(l));
        EXPECT_EQ(form->TargetRecords(), expected);
        EXPECT_EQ(list->ItemIndex(), c.currentAfter);
    }
}

// Each control depends on those before it: without a selection, or with showing off, the dependent
// boxes are all disabled. Zoom then chooses between the last two cases: on, it enables keeping the
// proportions; off, it enables centring.
TEST_F(WindowFixture, ControlsAreEnabledByTheSelectionAndTheBoxes) {
    Pictures(2);
    struct Case {
        bool selection, show, zoom;
        bool zoomOn, keepOn, centerOn, commentOn, colorOn;
    };
    const Case cases[] = {
        {false, true, true, false, false, false, false, false},
        {true, false, true, false, false, false, false, false},
        {true, true, true, true, true, false, true, true},
        {true, true, false, true, false, true, true, true},
    };
    for (const Case& c : cases) {
        // Selecting a line loads the boxes from its record, so the boxes are set only after the
        // selection; the other way round, the record's values would replace those of the case.
        Select({});
        if (c.selection) Select({0});
        form->ShowImageCheck->setChecked(c.show);
        form->ZoomImageCheck->setChecked(c.zoom);
        // setChecked sends no change signal when the box already has that state, so the refresh is
        // called directly and does not depend on what the previous case left behind.
        form->UpdatePictureControls();
        EXPECT_EQ(form->ShowImageCheck->isEnabled(), c.selection);
        EXPECT_EQ(form->ZoomImageCheck->isEnabled(), c.zoomOn);
        EXPECT_EQ(form->KeepProportionsCheck->isEnabled(), c.keepOn);
        EXPECT_EQ(form->CenterImageCheck->isEnabled(), c.centerOn);
        EXPECT_EQ(form->ShowCommentCheck->isEnabled(), c.commentOn);
        EXPECT_EQ(form->BgColorBtn->isEnabled(), c.colorOn);
        // The colour panel and the comment field stay enabled in each case, even with no picture
        // selected.
        EXPECT_TRUE(form->BGColorPanel->isEnabled());
        EXPECT_TRUE(form->CommentsMemo->isEnabled());
    }
}

// Editing goes from a box to all target records, and selecting goes from the record back to the
// box. Both directions are checked, with a fourth picture left out of the selection to show that
// the edit stops at the targets.
TEST_F(WindowFixture, BoxesWriteEveryTargetAndShowTheRecordOfOne) {
    Pictures(4);
    Select({0, 1, 2});
    form->ShowImageCheck->setChecked(false);
    form->ZoomImageCheck->setChecked(false);
    for (int i : {0, 1, 2}) {
        EXPECT_FALSE(form->Record(i)->ShowImage);
        // The symbol in the list has to change together with the record's ShowImage, since
        // counting reads the symbols while deleting reads the records.
        EXPECT_FALSE(form->PicListBox->GetChecked(i));
        EXPECT_FALSE(form->Record(i)->ZoomImage);
    }
    EXPECT_TRUE(form->Record(3)->ShowImage);
    // Record 3 still has its picture shown and record 1 does not, so moving between them has to
    // switch the box on and off again.
    Select({3});
    EXPECT_TRUE(form->ShowImageCheck->isChecked());
    Select({1});
    EXPECT_FALSE(form->ShowImageCheck->isChecked());
    EXPECT_FALSE(form->ZoomImageCheck->isChecked());
}

TEST_F(WindowFixture, CommentsGoToTheTargetsOnlyWhenTyped) {
    Pictures(4);
    form->Record(3)->Comment = QStringLiteral("erste Zeile\nzweite");  // a lone line feed, as stored
    Select({0, 1, 2});
    // Real key events are sent to the field, so the change counts as typing, unlike text that the
    // window loads when the selection changes.
    form->CommentsMemo->setFocus();
    QTest::keyClicks(form->CommentsMemo, QStringLiteral("Urlaub"));
    for (int i : {0, 1, 2}) EXPECT_EQ(form->Record(i)->Comment, QStringLiteral("Urlaub"));

    // Selecting and deselecting lines loads and clears the field, never a record.
    form->Record(0)->Comment = QStringLiteral("eins");
    Select({0});
    form->PicListBox->SetSelected(1, true);
    form->PicListBoxClick();
    Select({3});
    Select({});
    // The three records hold different texts, so a write from the field during any of the
    // selections above would show up. In record 3 even writing back the same text would replace
    // the lone line feed with CR LF.
    EXPECT_EQ(form->Record(0)->Comment, QStringLiteral("eins"));
    EXPECT_EQ(form->Record(1)->Comment, QStringLiteral("Urlaub"));
    EXPECT_EQ(form->Record(3)->Comment, QStringLiteral("erste Zeile\nzweite"));

    // Typed lines are stored with CR LF.
    Select({2});
    form->CommentsMemo->clear();
    QTest::keyClicks(form->CommentsMemo, QStringLiteral("a"));
    QTest::keyClick(form->CommentsMemo, Qt::Key_Return);
    QTest::keyClicks(form->CommentsMemo, QStringLiteral("b"));
    EXPECT_EQ(form->Record(2)->Comment, QStringLiteral("a\r\nb"));
}

// Loading a comment into the field must not change how its line breaks are stored. The document is
// saved before and after the line is visited, and the two files are compared byte for byte.
TEST_F(WindowFixture, ASelectedCommentWithALoneLineFeedSavesByteIdentical) {
    Pictures(2);
    form->Record(1)->Comment = QStringLiteral("oben\nunten");
    const QString before = SaveAs("vorher.lvx");
    Select({1});
    Select({0});
    const QString after = SaveAs("nachher.lvx");
    const QByteArray a = ReadFileBytes(before), b = ReadFileBytes(after);
    // Two failed reads would both be empty and compare equal, so the first file is checked for
    // content before the comparison.
    ASSERT_FALSE(a.isEmpty());
    EXPECT_EQ(a, b);
    EXPECT_TRUE(a.contains("oben\nunten"));
}

TEST_F(WindowFixture, ToggledSymbolsAlwaysUpdateTheirRecords) {
    Pictures(3);
    Select({0, 1});
    // Ctrl+click on the third line's symbol while two lines are selected.
    const QRect r = form->PicListBox->ItemRect(2);
    QTest::mouseClick(form->PicListBox->viewport(), Qt::LeftButton, Qt::ControlModifier, QPoint(8, r.center().y()));
    EXPECT_FALSE(form->PicListBox->GetChecked(2));
    EXPECT_FALSE(form->Record(2)->ShowImage);
    EXPECT_EQ(form->CountPictures(1), 2);
    // Deleting goes by the cleared ShowImage and not by the selection: the two selected lines stay
    // and the unselected third one goes.
    form->DeleteUncheckedClick();
    EXPECT_EQ(Lines(), (QStringList{"1. b1.jpg", "2. b2.jpg"}));

    // The box follows when the toggled line is the one selected.
    Select({1});
    form->PicListBox->setFocus();
    QTest::keyClick(form->PicListBox, Qt::Key_Space);
    EXPECT_FALSE(form->ShowImageCheck->isChecked());
    EXPECT_FALSE(form->Record(1)->ShowImage);
}

// Puts symbols and records out of step on purpose, to show which of the two each command reads.
// The symbols end up as on, off, on, on, and the records as on, on, on, off.
TEST_F(WindowFixture, CountsReverseAndDeleteCrossedGoByTheirOwnRules) {
    EXPECT_EQ(form->CountPictures(0), 0);
    Pictures(4);
    form->PicListBox->SetChecked(1, false);  // the symbol only: counting reads symbols
    form->Record(3)->ShowImage = false;      // the record only: deleting reads records
    form->PicListBox->SetChecked(3, true);
    // Argument 0 counts all lines, 1 the checked and 2 the unchecked ones; 3 is no known choice
    // and gives 0. With one symbol off among four lines, that makes 4, 3, 1 and 0.
    EXPECT_EQ(form->CountPictures(0), 4);
    EXPECT_EQ(form->CountPictures(1), 3);
    EXPECT_EQ(form->CountPictures(2), 1);
    EXPECT_EQ(form->CountPictures(3), 0);

    form->ReverseCheckMarkClick();
    form->ReverseCheckMarkClick();
    for (int i = 0; i < 4; ++i) EXPECT_EQ(form->PicListBox->GetChecked(i), form->Record(i)->ShowImage);
    form->DeleteUncheckedClick();
    EXPECT_EQ(Lines(), (QStringList{"1. b1.jpg", "2. b2.jpg", "3. b3.jpg"}));
}

TEST_F(WindowFixture, APressBelowTheLinesClearsTheSelectionAndRefreshes) {
    Pictures(3);
    Select({1});
    EXPECT_TRUE(form->ShowImageCheck->isEnabled());
    const QRect last = form->PicListBox->ItemRect(2);
    // The point lies 30 pixels below the last line and so hits no item. The press must both clear
    // the selection and refresh the controls that depend on it.
    QTest::mouseClick(form->PicListBox->viewport(), Qt::LeftButton, {}, QPoint(60, last.bottom() + 30));
    EXPECT_EQ(form->PicListBox->SelCount(), 0);
    EXPECT_FALSE(form->ShowImageCheck->isEnabled());
}

// The entries are brought up to date by the handlers that run when a menu opens, so those are
// called by hand after each change of selection or mode; without the call the old state would
// still be there.
TEST_F(WindowFixture, MenusAreEnabledWhenTheyOpen) {
    Pictures(2);
    Select({});
    form->PictureMenuClick();
    form->PicListBoxPopUpMenuPopup();
    EXPECT_FALSE(form->DeletePicture->isEnabled());
    EXPECT_FALSE(form->SortSubMenu->menuAction()->isEnabled());
    EXPECT_FALSE(form->PrintPicture->isEnabled());
    EXPECT_FALSE(form->Bildentfernen1->isEnabled());
    Select({1});
    form->PictureMenuClick();
    form->PicListBoxPopUpMenuPopup();
    EXPECT_TRUE(form->DeletePicture->isEnabled());
    EXPECT_TRUE(form->PrintPicture->isEnabled());
    EXPECT_TRUE(form->StartApp->isEnabled());
    form->SortModeClick();
    form->PictureMenuClick();
    EXPECT_FALSE(form->MarkAllPics->isEnabled());
    EXPECT_FALSE(form->PrintPicture->isEnabled());  // the selection count is not known there
    // The wallpaper command needs only a current line, so it stays available in sort mode, where
    // printing is not. An emptied list has no current line and disables it.
    form->OptionsMenuClick();
    EXPECT_TRUE(form->WinBackground->isEnabled());
    form->NewLumivexClick();
    form->OptionsMenuClick();
    EXPECT_FALSE(form->WinBackground->isEnabled());
}

TEST_F(WindowFixture, CtrlAInTheCommentSelectsItsTextNotThePictures) {
    Pictures(3);
    Select({0});
    // Qt matches shortcuts against the active window and its focus widget, so the window is really
    // shown and exposed before Ctrl+A is sent.
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form));
    EXPECT_EQ(form->focusWidget(), form->PicListBox);
    QTest::keyClicks(form->CommentsMemo, QStringLiteral("Text"));
    form->CommentsMemo->setFocus();
    QTest::keyClick(form->CommentsMemo, Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(form->CommentsMemo->textCursor().selectedText(), QStringLiteral("Text"));
    // Had the key reached the list, all three pictures would be selected here. The same key sent
    // to the list further down does select all three.
    EXPECT_EQ(form->PicListBox->SelCount(), 1);
    form->PicListBox->setFocus();
    QTest::keyClick(form->PicListBox, Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(form->PicListBox->SelCount(), 3);
}

// --- Document commands ------------------------------------------------------------

TEST_F(WindowFixture, SavingAndOpeningSetTheCaptionAndLeaveTheDocumentEmpty) {
    EXPECT_EQ(form->Caption(), QStringLiteral("Lumivex [Unbenannt.lvx]"));
    Pictures(3);
    // Save while untitled asks for a name.
    const QString path = dir.filePath("Urlaub.lvx");
    int dialogs = 0;
    // Stands in for the file dialog: it sets the chosen name, and returning true counts as OK. The
    // counter tells a save that asks for a name from one that does not.
    TOpenDialog::SetAnswerForTesting([&](TOpenDialog& d) {
        ++dialogs;
        d.FileName = path;
        return true;
    });
    form->SaveLumivexClick();
    EXPECT_EQ(dialogs, 1);
    EXPECT_EQ(form->Caption(), QStringLiteral("Lumivex [Urlaub.lvx]"));
    // FShow holds the pictures only while a command works with them. Between commands the list
    // owns them, so a count above 0 here would mean that the hand-over was not undone.
    EXPECT_EQ(form->FShow->Count(), 0);
    EXPECT_EQ(form->SaveDialog1.InitialDir, dir.path());
    form->Record(0)->Comment = QStringLiteral("neu");
    // The document has a name now, so this save must not ask again and the counter stays at 1.
    // That it really writes is seen when the file is reopened with the comment "neu".
    form->SaveLumivexClick();
    EXPECT_EQ(dialogs, 1);
    EXPECT_EQ(form->FShow->Count(), 0);

    form->NewLumivexClick();
    EXPECT_EQ(form->PicListBox->Count(), 0);
    form->OpenShowFile(path);
    EXPECT_EQ(form->FShow->Count(), 0);
    EXPECT_EQ(Lines(), (QStringList{"1. b1.jpg", "2. b2.jpg", "3. b3.jpg"}));
    EXPECT_EQ(form->Record(0)->Comment, QStringLiteral("neu"));
    EXPECT_EQ(form->PicListBox->SelectedLines(), (std::vector<int>{0}));
    EXPECT_FALSE(form->Untitled());
    EXPECT_TRUE(boxes.Boxes.empty());
}

TEST_F(WindowFixture, NewBringsBackTheStandardShowSettings) {
    StdPause = 1234;
    StdRandomOrder = true;
    // The document's values are set to differ from the standard ones first, so the equality
    // checked below can only come from the New command.
    form->FShow->Pause = 9999;
    form->FShow->RandomOrder = false;
    Pictures(1);
    form->NewLumivexClick();
    EXPECT_EQ(form->FShow->Pause, 1234);
    EXPECT_TRUE(form->FShow->RandomOrder);
    EXPECT_TRUE(form->Untitled());
    EXPECT_EQ(form->PicListBox->Count(), 0);
}

TEST_F(WindowFixture, TheOpenDialogStartsInThePreviousDocumentsFolder) {
    QDir(dir.path()).mkpath("X");
    QDir(dir.path()).mkpath("Y");
    Pictures(1);
    const QString x = SaveAs("X/x.lvx");
    const QString y = SaveAs("Y/y.lvx");
    form->NewLumivexClick();
    QString start;
    Choose(x, &start);
    form->OpenLumivexClick();
    Choose(y, &start);
    form->OpenLumivexClick();
    // At this point x and then y have been opened. The third dialog is expected to start in X, the
    // folder of the document before the current one, not in Y.
    Choose(x, &start);
    form->OpenLumivexClick();
    EXPECT_EQ(start, dir.filePath("X"));
}

TEST_F(WindowFixture, ADocumentThatCouldNotBeReadWholeStaysUntitled) {
    // A container of another kind: said in the document's error box.
    // The container header: signature, reserved, version, file type 0x401
    // (a colour preset), no chunks.
    WriteFile(dir, "Farben.lvx",
              QByteArray("QYSF") + ByteList({0, 0, 0, 0, 1, 0, 1, 0, 0x01, 0x04, 0, 0}) + QByteArray(16, '\0'));
    form->OpenShowFile(dir.filePath("Farben.lvx"));
    ASSERT_EQ(boxes.Boxes.size(), 1u);
    EXPECT_EQ(
        boxes.Boxes[0].text,
        QStringLiteral("Die Datei \"%1\" ist keine Tamo-Software Lumivex-Datei!").arg(dir.filePath("Farben.lvx")));
    EXPECT_EQ(boxes.Boxes[0].type, mtError);
    EXPECT_TRUE(form->Untitled());

    // A cut document: Save asks for a name instead of overwriting it.
    Pictures(3);
    const QString path = SaveAs("Urlaub.lvx");
    QByteArray bytes = ReadFileBytes(path);
    // Dropping the last 10 bytes leaves a file that begins as a proper document but ends too
    // early.
    WriteFileBytes(path, bytes.left(bytes.size() - 10));
    const QByteArray cut = ReadFileBytes(path);
    form->OpenShowFile(path);
    EXPECT_TRUE(form->Untitled());
    int dialogs = 0;
    // Returning false cancels the dialog, so the save must end without writing. The file then
    // still has to equal the cut bytes read above.
    TOpenDialog::SetAnswerForTesting([&](TOpenDialog&) {
        ++dialogs;
        return false;
    });
    form->SaveLumivexClick();
    EXPECT_EQ(dialogs, 1);
    EXPECT_EQ(ReadFileBytes(path), cut);
}

TEST_F(WindowFixture, SaveAsKeepsTheOldNameWhenTheFileCannotBeCreated) {
    Pictures(2);
    const QString good = SaveAs("gut.lvx");
    // The folder "fehlt" does not exist, so the file cannot be created. Caption and file name may
    // change only once the writing has succeeded, and FShow must be emptied on the failing path
    // too.
    Choose(dir.filePath("fehlt/neu.lvx"));
    Guarded([&] { form->SaveLumivexAsClick(); });
    ASSERT_EQ(boxes.Boxes.size(), 1u);
    EXPECT_EQ(boxes.Boxes[0].kind, MessageBoxRecord::Error);
    EXPECT_EQ(form->Caption(), QStringLiteral("Lumivex [gut.lvx]"));
    EXPECT_EQ(form->FShowFileName, good);
    EXPECT_EQ(form->FShow->Count(), 0);
}

TEST_F(WindowFixture, TheShowRunsModallyOverACopyOfTheListAndBothWindowsGo) {
    form->StartLumivexClick();
    ASSERT_EQ(boxes.Boxes.size(), 1u);
    EXPECT_EQ(boxes.Boxes[0].text,
              QStringLiteral("Sie müssen mindestens 1 Bild in der Liste haben, um eine Lumivex starten zu können."));
    EXPECT_EQ(form->FShow->Count(), 0);

    Pictures(3);
    form->Record(1)->ShowImage = false;
    const QString path = SaveAs("Show.lvx");
    int runs = 0;
    // Takes the place of the modal loop, so the checks inside run while the show is on: both
    // windows exist and FShow is filled. Throwing from here tests that the clean-up also happens
    // when the show ends with an exception.
    TQxForm::SetModalRunnerForTesting([&](TForm& shown) {
        ++runs;
        EXPECT_EQ(&shown, ShowForm.data());
        EXPECT_NE(SpeedChgForm, nullptr);
        EXPECT_TRUE(ShowForm->Running());
        EXPECT_EQ(ShowForm->FShow, form->FShow.get());
        EXPECT_EQ(form->FShow->Count(), 3);  // pictures that take no part are handed over too
        EXPECT_EQ(form->FShow->FileName, path);
        throw Exception(QStringLiteral("Fehler im Fenster"));
        // This return is never reached; it gives the lambda its int result.
        return int(mrCancel);
    });
    Guarded([&] { form->StartLumivexClick(); });
    EXPECT_EQ(runs, 1);
    // Both windows are gone and FShow is empty again despite the exception, while the list keeps
    // its three pictures because the show ran on a copy.
    EXPECT_TRUE(ShowForm.isNull());
    EXPECT_EQ(SpeedChgForm, nullptr);
    EXPECT_EQ(form->FShow->Count(), 0);
    EXPECT_EQ(form->PicListBox->Count(), 3);
}

TEST_F(WindowFixture, WallpaperButtonWantsACurrentLine) {
    form->WinBackGroundBtnClick();
    ASSERT_EQ(boxes.Boxes.size(), 1u);
    EXPECT_EQ(boxes.Boxes[0].text, QStringLiteral("Sie müssen ein Bild markieren!"));
}

// --- Opening pictures in the desktop's programs ---------------------------------------

TEST(OpenKind, ProgramsScriptsAndDesktopEntriesAsk) {
    QTemporaryDir dir;
    // The execute bit is added to the permissions the file already has, so it stays readable by
    // its owner.
    const auto make = [&](const QString& name, const QByteArray& data, bool executable) {
        const QString path = WriteFile(dir, name, data);
        if (executable) QFile::setPermissions(path, QFile::permissions(path) | QFile::ExeOwner);
        return path;
    };
    QFile::copy(TestDataPath("jpeg/hopper.jpg"), dir.filePath("bild.jpg"));
    struct Case {
        QString path;
        TOpenKind kind;
    };
    // Each reason to ask is tested apart from the others: the execute bit alone is enough for
    // plain text, while the desktop entry and the MZ file ask without it. Only the picture and the
    // plain text file open directly.
    const Case cases[] = {
        {dir.filePath("bild.jpg"), TOpenKind::Open},
        {make("notiz.txt", "Hallo\n", false), TOpenKind::Open},
        {make("lauf.sh", "#!/bin/sh\necho hallo\n", true), TOpenKind::Ask},
        {make("ohne-endung", "#!/bin/sh\necho hallo\n", true), TOpenKind::Ask},
        {make("start.desktop", "[Desktop Entry]\nType=Application\nExec=xterm\n", false), TOpenKind::Ask},
        {make("setup.exe", QByteArray("MZ") + QByteArray(200, '\0'), false), TOpenKind::Ask},
        {make("daten.bin", "Nur Text, aber ausführbar\n", true), TOpenKind::Ask},
    };
    for (const Case& c : cases) EXPECT_EQ(ClassifyFileToOpen(c.path), c.kind) << c.path.toStdString();
}

TEST_F(WindowFixture, OpeningPicturesHandsAbsoluteUrlsOverAndAsksBeforePrograms) {
    QFile::copy(TestDataPath("jpeg/hopper.jpg"), dir.filePath("bild.jpg"));
    WriteFile(dir, "lauf.sh", "#!/bin/sh\n");
    QFile::setPermissions(dir.filePath("lauf.sh"), QFile::permissions(dir.filePath("lauf.sh")) | QFile::ExeOwner);
    // Stored as bare names in a document beside them.
    TLumivex show;
    // One name for each outcome: a picture that opens, a file that does not exist, and a script
    // that has to be confirmed first.
    for (const char* name : {"bild.jpg", "fehlt.jpg", "lauf.sh"}) {
        TPicInfoObject pic;
        pic.FileName = QString::fromLatin1(name);
        show.Add(pic);
    }
    ASSERT_TRUE(show.SaveToFile(dir.filePath("Bilder.lvx")));
    form->OpenShowFile(dir.filePath("Bilder.lvx"));
    std::vector<QUrl> opened;
    TQxForm::SetUrlOpenerForTesting([&](const QUrl& url) {
        opened.push_back(url);
        return true;
    });
    form->PicListBox->SelectAll();
    boxes.Answer(mrNo);
    form->PicListBoxDblClick();
    // With No as the answer only the picture is opened. The missing file is passed over without a
    // box, so the single box is the question about the script.
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], QUrl::fromLocalFile(dir.filePath("bild.jpg")));
    ASSERT_EQ(boxes.Boxes.size(), 1u);
    EXPECT_TRUE(boxes.Boxes[0].text.contains(dir.filePath("lauf.sh")));
    boxes.Answer(mrYes);
    form->PicListBoxDblClick();
    // Yes opens the picture a second time and then the script, so the list of URLs grows from 1 to
    // 3 and the script is at index 2.
    ASSERT_EQ(opened.size(), 3u);
    EXPECT_EQ(opened[2].toLocalFile(), dir.filePath("lauf.sh"));
}

TEST_F(WindowFixture, TheCDAssistantWorksOnTheWindowsListAndItsDeletesAreSeen) {
    Pictures(3);
    int shown = 0;
    TQxForm::SetModalRunnerForTesting([&](TForm& dialog) {
        ++shown;
        EXPECT_NE(dynamic_cast<TCDAssistentDlg*>(&dialog), nullptr);
        // What the delete mode does to the list.
        form->PicListBox->Delete(0);
        // Deleting a line does not renumber the others, so the range from 0 to the new last line
        // is numbered again. Otherwise the lines would still read 2 and 3.
        form->RenumberEntries(0, form->PicListBox->Count() - 1);
        return int(mrOk);
    });
    form->CDAssistentClick();
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(Lines(), (QStringList{"1. b2.jpg", "2. b3.jpg"}));
    EXPECT_GE(form->PicListBox->ItemIndex(), 0);
}
