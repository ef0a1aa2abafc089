// The check-list box: which presses and keys toggle a line, what they leave
// of the selection, the symbol area and the per-line records.
#include <QApplication>
#include <QStyle>
#include <QTest>

#include "TestSupport.h"
#include "editor/SymbolChkList.h"
#include "platform/ui/ImageList.h"

namespace {

// The list is given a pointer to images, so images is declared first: members are destroyed in
// reverse order and the list goes before the pictures it draws from. The three counters are raised
// by the hooks set in SetUp, and tests reset them when they need a fresh count.
struct ListFixture : ::testing::Test {
    TImageList images{16, 16};
    std::unique_ptr<TSymbolCheckListBox> list = std::make_unique<TSymbolCheckListBox>();
    int checks = 0, clicks = 0, downs = 0;

    void SetUp() override {
        // Green becomes picture 0 and red picture 1. SelectionColoursCoverTheTextPartOnly relies
        // on this order when it expects green for a checked line.
        for (QColor c : {Qt::green, Qt::red}) {
            QImage img(16, 16, QImage::Format_ARGB32);
            img.fill(c);
            images.Add(img);
        }
        list->SetImages(&images);
        list->resize(180, 200);
        for (int i = 0; i < 5; ++i) list->AddItem(QStringLiteral("Zeile %1").arg(i + 1));
        // The hooks are attached after the lines are added, so the counters start from zero
        // whatever filling the list may report.
        list->OnClickCheck = [this] { ++checks; };
        list->OnClick = [this] { ++clicks; };
        list->OnMouseDown = [this](Qt::MouseButton, Qt::KeyboardModifiers, int, int) { ++downs; };
        list->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(list.get()));
    }
    // The height is taken from the row itself, because row height depends on font and pictures.
    // With 16-pixel pictures the symbol area is 18 wide, so x = 9 lies inside it and x = 60 on the
    // text.
    QPoint LinePoint(int line, int x) const { return QPoint(x, list->ItemRect(line).center().y()); }
    // The x of 5 is within the symbol column, so a press here misses only for want of a line. The
    // 20 pixels below the last row must still fit into the 200-pixel-high box.
    QPoint BelowLines() const { return QPoint(5, list->ItemRect(list->Count() - 1).bottom() + 20); }
};

}  // namespace

TEST_F(ListFixture, PressesToggleInTheSymbolAreaOfALineWithEveryButtonAndLeaveSelectionToTheLeftOne) {
    struct Case {
        Qt::MouseButton button;
        bool inSymbol;
        bool onLine;
        bool toggles;
        bool selectionKept;
    };
    // Each button is tried on the symbol, on the text and below the lines. Only the first of the
    // three toggles, with any button; the left one is alone in being free to change the selection.
    const Case cases[] = {
        {Qt::LeftButton, true, true, true, false},    {Qt::LeftButton, false, true, false, false},
        {Qt::LeftButton, true, false, false, false},  {Qt::RightButton, true, true, true, true},
        {Qt::RightButton, false, true, false, true},  {Qt::RightButton, true, false, false, true},
        {Qt::MiddleButton, true, true, true, true},   {Qt::MiddleButton, false, true, false, true},
        {Qt::MiddleButton, true, false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << "button " << int(c.button) << " symbol " << c.inSymbol << " line " << c.onLine);
        for (int i = 0; i < list->Count(); ++i) list->SetChecked(i, false);
        list->ClearSelection();
        list->SetSelected(0, true);
        list->SetItemIndex(0);
        checks = downs = 0;
        const QPoint p = c.onLine ? LinePoint(3, c.inSymbol ? 9 : 60) : BelowLines();
        QTest::mousePress(list->viewport(), c.button, {}, p);
        QTest::mouseRelease(list->viewport(), c.button, {}, p);
        EXPECT_EQ(downs, 1);
        EXPECT_EQ(list->GetChecked(3), c.toggles);
        EXPECT_EQ(checks, c.toggles ? 1 : 0);
        // For the left button nothing is asserted about the selection here;
        // OnlyTheUsersSelectionChangesReportAClick covers what a left click selects.
        if (c.selectionKept) {
            EXPECT_TRUE(list->Selected(0));
            EXPECT_EQ(list->ItemIndex(), 0);
        }
    }
}

TEST_F(ListFixture, DoubleClickOnTheSymbolTogglesTwiceAndReportsTheDoubleClick) {
    int dbl = 0;
    list->OnDblClick = [&] { ++dbl; };
    // The first press of a double click arrives as a press, the second as
    // the double click: both toggle.
    QTest::mousePress(list->viewport(), Qt::LeftButton, {}, LinePoint(2, 9));
    EXPECT_EQ(checks, 1);
    QMouseEvent second(QEvent::MouseButtonDblClick, LinePoint(2, 9), list->viewport()->mapToGlobal(LinePoint(2, 9)),
                       Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(list->viewport(), &second);
    EXPECT_EQ(checks, 2);
    EXPECT_FALSE(list->GetChecked(2));
    EXPECT_EQ(dbl, 1);
}

TEST_F(ListFixture, SpaceTogglesOnlyTheCurrentLineAndKeepsTheSelection) {
    for (int i : {1, 2, 3}) list->SetSelected(i, true);
    list->SetItemIndex(2);
    list->setFocus();
    QChar seen;
    // The hook receives the key by reference, so it can read it, as here, or replace it, as below.
    list->OnKeyPress = [&](QChar& key) { seen = key; };
    QTest::keyClick(list.get(), Qt::Key_Space);
    EXPECT_EQ(seen, QChar(u' '));
    EXPECT_EQ(checks, 1);
    EXPECT_FALSE(list->GetChecked(1));
    EXPECT_TRUE(list->GetChecked(2));
    EXPECT_FALSE(list->GetChecked(3));
    EXPECT_EQ(list->SelCount(), 3);

    // The key-press hook may take the blank away.
    list->OnKeyPress = [](QChar& key) { key = QChar(); };
    QTest::keyClick(list.get(), Qt::Key_Space);
    // Still checked from the first blank; a second toggle would have cleared it.
    EXPECT_TRUE(list->GetChecked(2));
}

TEST_F(ListFixture, SymbolAreaAndRowsFollowTheImagesOrTheStyle) {
    // 16-pixel pictures give an area two pixels wider than the picture, which leaves one free
    // pixel on either side.
    EXPECT_EQ(list->GetCheckWidth(), 18);
    EXPECT_GE(list->ItemHeight(), 16);
    EXPECT_GE(list->ItemHeight(), QFontMetrics(list->font()).height());
    list->SetImages(nullptr);
    EXPECT_EQ(list->CheckWidth(), list->style()->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, list.get()));
    EXPECT_EQ(list->CheckHeight(), list->style()->pixelMetric(QStyle::PM_IndicatorHeight, nullptr, list.get()));

    // A press just inside the 18-pixel area toggles, one pixel further does not.
    list->SetImages(&images);
    // The area covers x = 0 to 17. Separate lines are used so that each press has its own result,
    // and no release is sent because the press alone toggles.
    QTest::mousePress(list->viewport(), Qt::RightButton, {}, LinePoint(0, 17));
    QTest::mousePress(list->viewport(), Qt::RightButton, {}, LinePoint(1, 18));
    EXPECT_TRUE(list->GetChecked(0));
    EXPECT_FALSE(list->GetChecked(1));
}

TEST_F(ListFixture, SelectionColoursCoverTheTextPartOnly) {
    list->SetSelected(1, true);
    list->SetChecked(1, true);
    // The widget is painted into a picture, and single pixels are read along the middle of a row.
    // The 16-pixel symbol centred in 18 covers x = 1 to 16, so x = 0 shows bare background and x =
    // 9 the symbol.
    const QImage shot = list->viewport()->grab().toImage();
    const int y = list->ItemRect(1).center().y();
    const QColor highlight = list->palette().color(QPalette::Active, QPalette::Highlight);
    const QColor base = list->palette().color(QPalette::Active, QPalette::Base);
    EXPECT_EQ(shot.pixelColor(0, y), base);               // left of the symbol
    EXPECT_EQ(shot.pixelColor(9, y), QColor(Qt::green));  // the checked symbol, centred in the area
    EXPECT_EQ(shot.pixelColor(list->GetCheckWidth() + 1, y), highlight);
    EXPECT_EQ(shot.pixelColor(list->GetCheckWidth() + 1, list->ItemRect(2).center().y()), base);
}

TEST_F(ListFixture, ToggleCyclesWithGrayedAndIgnoresIndicesOutsideTheList) {
    list->AllowGrayed = true;
    std::vector<TCheckBoxState> seen;
    for (int i = 0; i < 3; ++i) {
        // With AllowGrayed the cycle from unchecked is grayed, checked, unchecked, so three
        // toggles come back to the start.
        list->ToggleClickCheck(0);
        seen.push_back(list->GetState(0));
    }
    EXPECT_EQ(seen, (std::vector<TCheckBoxState>{cbGrayed, cbChecked, cbUnchecked}));
    // Setting false leaves a grayed line grayed; true makes it checked.
    list->SetState(1, cbGrayed);
    list->SetChecked(1, false);
    EXPECT_EQ(list->GetState(1), cbGrayed);
    list->SetChecked(1, true);
    EXPECT_EQ(list->GetState(1), cbChecked);

    checks = 0;
    list->ToggleClickCheck(-1);
    // With five lines, 5 is the first index past the end. Toggling ignores such an index without a
    // report, whereas the accessors below throw for it.
    list->ToggleClickCheck(5);
    EXPECT_EQ(checks, 0);
    // Caught by hand because the message text, with the index in it, is compared too.
    try {
        list->GetState(5);
        ADD_FAILURE() << "no error";
    } catch (const EListError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Listen-Index außerhalb des gültigen Bereiches (5)"));
    }
    EXPECT_THROW(list->SetChecked(-1, true), EListError);
    EXPECT_THROW(list->GetItemData(7), EListError);
}

TEST_F(ListFixture, StatesAndObjectsStayWithTheirLinesThroughModeSwitchesMovesAndDeletes) {
    auto object = std::make_shared<int>(42);
    std::weak_ptr<int> watch = object;
    list->InsertItem(1, QStringLiteral("neu"), object);
    // From here the list holds the only strong reference, so watch expires exactly when the list
    // lets go of the object.
    object.reset();
    EXPECT_EQ(list->GetState(1), cbUnchecked);  // a new line with an object starts unchecked
    list->SetChecked(1, true);
    list->SetSelected(1, true);
    list->SetItemIndex(1);
    // Switching the mode there and back must not lose what is kept per line: neither the check
    // state nor the object.
    list->SetMultiSelect(false);
    list->SetMultiSelect(true);
    EXPECT_TRUE(list->GetChecked(1));
    EXPECT_EQ(*list->Object<int>(1), 42);

    // The inserted line makes six, so 4 is a valid target and the index the line has after the
    // move. Deleting it leaves the original five.
    list->Move(1, 4);
    EXPECT_EQ(list->Item(4), QStringLiteral("neu"));
    EXPECT_TRUE(list->GetChecked(4));
    EXPECT_EQ(*list->Object<int>(4), 42);
    list->Delete(4);
    EXPECT_TRUE(watch.expired());  // the line's object goes with it
    EXPECT_EQ(list->Count(), 5);
}

TEST_F(ListFixture, ModesAnswerCurrentLineAndSelectionCountAsAListBoxDoes) {
    list->SetItemIndex(3);
    EXPECT_EQ(list->ItemIndex(), 3);  // the focus mark, not selected
    EXPECT_FALSE(list->Selected(3));
    EXPECT_EQ(list->SelCount(), 0);
    list->SetSelected(1, true);
    list->SetSelected(2, true);
    EXPECT_EQ(list->SelectedLines(), (std::vector<int>{1, 2}));

    list->SetMultiSelect(false);
    // In single selection the count is -1, not 0 or 1, so callers have to look at the mode before
    // they read it as a number of lines.
    EXPECT_EQ(list->SelCount(), -1);
    EXPECT_EQ(list->ItemIndex(), -1);  // the current line was not selected
    // In single selection, making a line current also selects it, unlike the multiple selection
    // above.
    list->SetItemIndex(4);
    EXPECT_EQ(list->ItemIndex(), 4);
    EXPECT_TRUE(list->Selected(4));
    list->SetItemIndex(-1);
    EXPECT_EQ(list->ItemIndex(), -1);
}

TEST_F(ListFixture, OnlyTheUsersSelectionChangesReportAClick) {
    list->SetSelected(1, true);
    list->SetItemIndex(2);
    list->SelectAll();
    EXPECT_EQ(clicks, 0);
    list->ClearSelection();
    // x = 60 is on the text, so the click selects without toggling. A count of exactly 1 also
    // shows that ClearSelection did not report.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, LinePoint(3, 60));
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(list->SelectedLines(), (std::vector<int>{3}));
    list->setFocus();
    QTest::keyClick(list.get(), Qt::Key_Down);
    EXPECT_EQ(clicks, 2);
    EXPECT_EQ(list->ItemIndex(), 4);
}
