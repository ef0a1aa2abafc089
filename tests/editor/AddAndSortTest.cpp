// Adding pictures with their questions, dropped files, the sorts, the sort
// mode's drags and the auto-scroll.
#include <QApplication>
#include <QDropEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QTest>

#include "WindowFixture.h"

namespace {

// Sends a mouse event to the list's viewport.
void Mouse(TSymbolCheckListBox* list, QEvent::Type type, QPoint pos, Qt::MouseButtons buttons,
           Qt::MouseButton button = Qt::NoButton) {
    // `button` is the one that changed and `buttons` those held afterwards. A move therefore
    // passes no `button`, and a release passes Qt::NoButton as `buttons`.
    QMouseEvent event(type, pos, list->viewport()->mapToGlobal(pos), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(list->viewport(), &event);
}

// Drops URLs on a widget as a file manager would; answers whether it was taken.
bool Drop(QWidget* target, const QList<QUrl>& urls, Qt::DropActions actions, Qt::DropAction proposed) {
    // The events only point to this data, so it has to outlive both of them.
    QMimeData data;
    data.setUrls(urls);
    QDragEnterEvent enter(QPoint(5, 5), actions, &data, Qt::NoButton, Qt::NoModifier);
    enter.setDropAction(proposed);
    QApplication::sendEvent(target, &enter);
    // A refused enter means that no drop would follow, so none is sent.
    if (!enter.isAccepted()) return false;
    QDropEvent drop(QPointF(5, 5), actions, &data, Qt::NoButton, Qt::NoModifier);
    drop.setDropAction(proposed);
    QApplication::sendEvent(target, &drop);
    return drop.isAccepted();
}

}  // namespace

// Each case loads `present`, adds `files` while a sink plays back `answers`, and compares the
// lines that were appended and the number of questions. All covers the remaining files, as with
// the second b.jpg, which comes in unasked. Abort stops the run but keeps what was already added,
// here 1.jpg.
TEST_F(WindowFixture, TheQuestionsAnswerPerFileAndForTheRest) {
    struct Case {
        const char* name;
        QStringList present, files;
        std::vector<int> answers;
        QStringList added;
        int questions;
    };
    const Case cases[] = {
        {"duplicate left out", {"b.jpg"}, {"a.jpg", "b.jpg", "c.jpg"}, {mrNo}, {"a.jpg", "c.jpg"}, 1},
        {"duplicates all",
         {"b.jpg"},
         {"a.jpg", "b.jpg", "c.jpg", "b.jpg"},
         {mrAll},
         {"a.jpg", "b.jpg", "c.jpg", "b.jpg"},
         1},
        {"type all", {}, {"Bild.gif", "x.doc", "d.png"}, {mrAll}, {"Bild.gif", "x.doc", "d.png"}, 1},
        {"abort at the second", {}, {"1.jpg", "2.gif", "3.jpg", "4.jpg", "5.jpg"}, {mrAbort}, {"1.jpg"}, 1},
        // The type is asked also after No, and No keeps the file out.
        {"both questions", {"e.gif"}, {"e.gif"}, {mrNo, mrYes}, {}, 2},
        {"both yes", {"e.gif"}, {"e.gif"}, {mrYes, mrYes}, {"e.gif"}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        form->NewLumivexClick();
        // The check is off while the list is prepared, so that the questions about duplicates come
        // only from the Add under test.
        DoublePicsCheck = false;
        if (!c.present.isEmpty()) {
            boxes.Answer(mrYes);
            Add(c.present);
        }
        DoublePicsCheck = true;
        // Lines from this index on are the new ones, which keeps the prepared pictures out of the
        // comparison.
        const int before = form->PicListBox->Count();
        std::size_t next = 0;
        std::vector<MessageBoxRecord> asked;
        // Answers are used up in order, and any further question gets Yes. A superfluous question
        // thus does not block the run but shows in the count.
        SetMessageSink([&](const MessageBoxRecord& r) {
            asked.push_back(r);
            return next < c.answers.size() ? c.answers[next++] : int(mrYes);
        });
        Add(c.files);
        // The sink above refers to locals of this round, so it is replaced before they go. The new
        // one records into `boxes` and always answers Yes.
        SetMessageSink([this](const MessageBoxRecord& r) {
            boxes.Boxes.push_back(r);
            return int(mrYes);
        });
        EXPECT_EQ(int(asked.size()), c.questions);
        QStringList added;
        for (int i = before; i < form->PicListBox->Count(); ++i)
            added << QFileInfo(form->Record(i)->FileName).fileName();
        EXPECT_EQ(added, c.added);
        for (const MessageBoxRecord& r : asked) EXPECT_EQ(r.buttons, TMsgDlgButtons(mbYes | mbNo | mbAbort | mbAll));
    }
}

TEST_F(WindowFixture, QuestionTextsNameTheFileAndItsExtension) {
    DoublePicsCheck = true;
    Add({"Bild.gif"});
    // An assertion rather than an expectation, because the next line indexes the vector.
    ASSERT_EQ(boxes.Boxes.size(), 1u);
    EXPECT_EQ(boxes.Boxes[0].text, QStringLiteral("Die Datei \"%1\" hat eine Erweiterung (\".gif\"), die keinem "
                                                  "Unterstützten Dateiformat zuzuordnen werden kann.\r\rSoll sie "
                                                  "dennoch hinzugefügt werden?")
                                       .arg(dir.filePath("Bild.gif")));
    // The file was let in by the Yes to the first question, so it is now a duplicate as well. That
    // question comes before the one about the extension, hence index 1.
    Add({"Bild.gif"});
    EXPECT_EQ(
        boxes.Boxes[1].text,
        QStringLiteral("Die Datei \"%1\" ist schon in der Liste vorhanden.\r\rSoll sie dennoch hinzugefügt werden?")
            .arg(dir.filePath("Bild.gif")));
    EXPECT_EQ(boxes.Boxes[1].type, mtConfirmation);
}

// Case does not matter, and only a dot in the file name itself counts, not the one in "/x.y/Bild".
// A name that is nothing but ".jpg" passes, while the empty extension of "a.." does not.
TEST(SupportedExtension, OnlyTheNineKnownOnes) {
    const std::pair<const char*, bool> cases[] = {
        {"a.JPG", true},     {"a..", false},       {"a", false},    {".jpg", true},
        {"Bild.gif", false}, {"/x.y/Bild", false}, {"b.tga", true}, {"C:\\Bilder\\c.Emf", true},
    };
    for (const auto& [name, supported] : cases) EXPECT_EQ(IsSupportedExtension(name), supported) << name;
}

// The white background goes by extension in either case, while c.png keeps the default colour.
TEST_F(WindowFixture, MetafilesGetAWhiteBackground) {
    Add({"a.wmf", "b.EMF", "c.png"});
    EXPECT_EQ(form->Record(0)->BgColor, clWhite);
    EXPECT_EQ(form->Record(1)->BgColor, clWhite);
    EXPECT_EQ(form->Record(2)->BgColor, DefaultBgColor);
    EXPECT_TRUE(form->PicListBox->GetChecked(2));
    EXPECT_EQ(form->PicListBox->SelCount(), 0);  // new lines are not selected
}

TEST_F(WindowFixture, DroppedLocalFilesAreAppendedOnBothTargets) {
    Pictures(1);
    const QList<QUrl> urls{QUrl::fromLocalFile(dir.filePath("a.jpg")), QUrl("https://example.org/b.jpg"),
                           QUrl::fromLocalFile(dir.filePath("c.png"))};
    // The web address between the two local files is passed over without spoiling the drop, so
    // each accepted drop adds two lines.
    EXPECT_TRUE(Drop(form->PicListBox->viewport(), urls, Qt::CopyAction | Qt::MoveAction, Qt::MoveAction));
    EXPECT_TRUE(Drop(form->PreviewImagePanel, urls, Qt::LinkAction, Qt::LinkAction));
    EXPECT_EQ(Lines(), (QStringList{"1. b1.jpg", "2. a.jpg", "3. c.png", "4. a.jpg", "5. c.png"}));
    // The list takes no links; a drag out of the preview turns both off.
    EXPECT_FALSE(Drop(form->PicListBox->viewport(), urls, Qt::LinkAction, Qt::LinkAction));
    // One picture at the start and two from each accepted drop make five; the refused one added
    // nothing.
    EXPECT_EQ(form->PicListBox->Count(), 5);
}

TEST_F(WindowFixture, SortsCompareTheStoredNamesWithTheirFolders) {
    // Sorting an empty list must be harmless.
    form->SortNameUpClick();
    EXPECT_EQ(form->FShow->Count(), 0);
    Add({"B/a.jpg", "A/z.jpg", "A/b.png"});
    Select({0});
    // Whole paths are compared, so A/b.png and A/z.jpg come before B/a.jpg although "a.jpg" alone
    // would be first.
    form->SortNameUpClick();
    EXPECT_EQ(Lines(), (QStringList{"1. b.png", "2. z.jpg", "3. a.jpg"}));
    // Both keys run downwards: png comes before jpg, and within jpg B/a.jpg comes before A/z.jpg.
    form->SortExtDownClick();  // by extension, then by name with folder
    EXPECT_EQ(Lines(), (QStringList{"1. b.png", "2. a.jpg", "3. z.jpg"}));
    form->SortNameDownClick();
    EXPECT_EQ(Lines(), (QStringList{"1. a.jpg", "2. z.jpg", "3. b.png"}));
    // The line selected before the first sort must not stay selected, and what depends on a
    // selection is disabled with it.
    EXPECT_EQ(form->PicListBox->SelCount(), 0);
    EXPECT_FALSE(form->ShowImageCheck->isEnabled());
    EXPECT_EQ(form->FShow->Count(), 0);
}

TEST_F(WindowFixture, SortModeDragsMoveTheLineAndLeaveNoMark) {
    Pictures(5);
    form->SortModeClick();
    EXPECT_TRUE(form->SortModeBtn->isChecked());
    EXPECT_FALSE(form->PicListBox->MultiSelect());
    // Looks idle, but an explicit resize keeps Qt from adjusting the window to its size hint when
    // it is first shown.
    form->resize(form->size());
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form));
    TSymbolCheckListBox* list = form->PicListBox;
    // The middle of a row, counted from 0, whereas the captions in the list count from 1.
    const auto at = [list](int line) { return QPoint(60, list->ItemRect(line).center().y()); };
    struct Case {
        int from, to;
        QStringList lines;
    };
    // The second case starts from the result of the first and undoes it. The dragged line ends up
    // at the index of the target in both directions: from 4 to 1 b5.jpg becomes row 1, and from 1
    // to 4 it is last again.
    const Case cases[] = {
        {4, 1, {"1. b1.jpg", "2. b5.jpg", "3. b2.jpg", "4. b3.jpg", "5. b4.jpg"}},
        {1, 4, {"1. b1.jpg", "2. b2.jpg", "3. b3.jpg", "4. b4.jpg", "5. b5.jpg"}},
    };
    for (const Case& c : cases) {
        Mouse(list, QEvent::MouseButtonPress, at(c.from), Qt::LeftButton, Qt::LeftButton);
        // Two pixels fall short of Qt's default start distance of ten and twelve exceed it, so the
        // drag begins as it would under a real hand.
        Mouse(list, QEvent::MouseMove, at(c.from) + QPoint(0, 2), Qt::LeftButton);
        Mouse(list, QEvent::MouseMove, at(c.from) + QPoint(0, 12), Qt::LeftButton);
        // Over the dragged line itself the drop is refused.
        Mouse(list, QEvent::MouseMove, at(c.from), Qt::LeftButton);
        EXPECT_TRUE(list->Dragging());
        EXPECT_EQ(list->viewport()->cursor().shape(), Qt::ForbiddenCursor);
        Mouse(list, QEvent::MouseMove, at(c.to), Qt::LeftButton);
        EXPECT_EQ(list->viewport()->cursor().shape(), Qt::DragMoveCursor);
        // The mark: a black line along the bottom of the target.
        const QImage marked = list->viewport()->grab().toImage();
        EXPECT_EQ(marked.pixelColor(100, list->ItemRect(c.to).bottom()), QColor(Qt::black));
        Mouse(list, QEvent::MouseButtonRelease, at(c.to), Qt::NoButton, Qt::LeftButton);
        EXPECT_EQ(Lines(), c.lines);
        EXPECT_EQ(list->ItemIndex(), c.to);
        // -1 stands for no marked row; the second grab checks that the line is gone from the
        // screen too.
        EXPECT_EQ(form->DropLineRow(), -1);
        const QImage after = list->viewport()->grab().toImage();
        EXPECT_NE(after.pixelColor(100, list->ItemRect(c.to).bottom()), QColor(Qt::black));
    }
    // Escape ends a drag without moving anything.
    Mouse(list, QEvent::MouseButtonPress, at(0), Qt::LeftButton, Qt::LeftButton);
    Mouse(list, QEvent::MouseMove, at(3), Qt::LeftButton);
    QTest::keyClick(list, Qt::Key_Escape);
    // The release still arrives after Escape and must not count as a drop.
    Mouse(list, QEvent::MouseButtonRelease, at(3), Qt::NoButton, Qt::LeftButton);
    // The last case restored the original order, so its lines are also what a cancelled drag has
    // to leave.
    EXPECT_EQ(Lines(), cases[1].lines);
    EXPECT_FALSE(list->Dragging());
}

// With a height of 160 and rows of 16, y = 5 lies in the upper band and y = 150 in the lower one.
// Each step is fed the interval of the one before, as successive timer ticks would do.
TEST(AutoScroll, IntervalsHalveInTheBandsAndStartOverOutside) {
    const QSize client(179, 160);
    const int item = 16;
    int interval = 1000;
    std::vector<int> seen;
    for (int i = 0; i < 7; ++i) {
        const TAutoScrollStep step = AutoScrollStep(interval, QPoint(20, 5), client, item);
        EXPECT_EQ(step.Lines, -1);
        interval = step.Interval;
        seen.push_back(interval);
    }
    // Halving is in whole numbers, so 125 gives 62 and then 31, where it stops.
    EXPECT_EQ(seen, (std::vector<int>{500, 250, 125, 62, 31, 31, 31}));
    EXPECT_EQ(AutoScrollStep(50, QPoint(20, 0), client, item).Interval, 50);  // the first tick keeps 50
    const TAutoScrollStep down = AutoScrollStep(1000, QPoint(0, 150), client, item);
    EXPECT_EQ(down.Lines, +1);
    EXPECT_EQ(down.Interval, 500);
    // The middle of the list counts as outside, and so does leaving it on any side. x = 179 equals
    // the width and is already beyond the last pixel. Each time the interval returns to 1000, so
    // that scrolling starts slowly again.
    for (QPoint outside : {QPoint(20, 80), QPoint(179, 5), QPoint(-1, 5), QPoint(20, 161), QPoint(20, -1)}) {
        const TAutoScrollStep step = AutoScrollStep(125, outside, client, item);
        EXPECT_EQ(step.Lines, 0);
        EXPECT_EQ(step.Interval, 1000);
    }
}

TEST_F(WindowFixture, TheTimerScrollsAFocusedListOnly) {
    Pictures(60);
    form->show();
    // After the logo of the first activation the window takes the focus back.
    QTRY_VERIFY(form->FirstActivationDone());
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form));
    TSymbolCheckListBox* list = form->PicListBox;
    list->SetTopIndex(20);
    // Three pixels below the upper edge, which is inside the band that scrolls up.
    const QPoint top = list->viewport()->mapToGlobal(QPoint(30, 3));
    // The faked position is shared by all forms, so it has to be cleared at the end. No assertion
    // that could leave the test early stands in between.
    TQxForm::SetCursorPosForTesting([top] { return top; });
    // With the focus elsewhere the same cursor position must not scroll.
    form->CommentsMemo->setFocus();
    form->ScrollPicListBoxTimerTimer();
    EXPECT_EQ(list->TopIndex(), 20);
    list->setFocus();
    // The ticks are called by hand, one line each, so two of them lead from 20 to 18 without
    // waiting for the timer.
    form->ScrollPicListBoxTimerTimer();
    form->ScrollPicListBoxTimerTimer();
    EXPECT_EQ(list->TopIndex(), 18);
    EXPECT_EQ(form->ScrollPicListBoxTimer.Interval(), 50);
    TQxForm::SetCursorPosForTesting({});
}
