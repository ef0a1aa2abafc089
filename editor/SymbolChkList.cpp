/*
 * A list box whose lines carry a check symbol, an optional object and a text. The model holds the
 * lines, the delegate draws them, and the control keeps selection, checking and dragging together.
 * User input runs through UserAction, which reports a changed selection by OnClick, while changes
 * made by code stay silent. The line at a press is looked up after the owner's handlers have run,
 * because these may change the lines or destroy the list. Dragging is done here with plain mouse
 * events: a press arms it, movement starts it, and EndDrag finishes it.
 */
#include "editor/SymbolChkList.h"

#include <QAbstractListModel>
#include <QApplication>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionFocusRect>
#include <QStyledItemDelegate>

#include <algorithm>

#include "platform/system/Application.h"
#include "platform/ui/ImageList.h"

EListError::EListError(int index)
    : Exception(QStringLiteral("Listen-Index außerhalb des gültigen Bereiches (%1)").arg(index)) {}

// --- Model ------------------------------------------------------------------

class TSymbolCheckListModel : public QAbstractListModel {
public:
    struct Line {
        QString Text;
        // Kept in the line itself: a line without a stored state or object
        // reads as unchecked with none.
        TCheckListBoxDataWrapper Wrapper;
    };
    // Read directly by the control. Changes in number or order go through the methods below, whose
    // begin and end calls keep the view and its selection in step with the rows.
    std::vector<Line> Lines;

    int rowCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : int(Lines.size()); }
    // Check states are not offered through a Qt role; the delegate asks the control for them.
    QVariant data(const QModelIndex& index, int role) const override {
        if (!index.isValid() || index.row() >= int(Lines.size())) return {};
        if (role == Qt::DisplayRole) return Lines[std::size_t(index.row())].Text;
        return {};
    }
    Qt::ItemFlags flags(const QModelIndex& index) const override {
        return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
    }

    // The place may equal the number of lines, which appends. The control checks the range
    // beforehand.
    void Insert(int at, QString text, std::shared_ptr<void> object) {
        beginInsertRows({}, at, at);
        Line line{std::move(text), {}};
        line.Wrapper.Data = std::move(object);
        Lines.insert(Lines.begin() + at, std::move(line));
        endInsertRows();
    }
    // Announces the whole batch as one insertion: two lines added to three are rows 3 to 4. An
    // empty batch has to return first, as its last row would lie before its first. Texts and
    // objects are moved out of the given vector.
    void Append(std::vector<TSymbolCheckListBox::TNewLine>& lines) {
        if (lines.empty()) return;
        const int first = int(Lines.size());
        beginInsertRows({}, first, first + int(lines.size()) - 1);
        Lines.reserve(Lines.size() + lines.size());
        for (auto& l : lines) {
            Line& line = Lines.emplace_back();
            line.Text = std::move(l.Text);
            line.Wrapper.Data = std::move(l.Object);
            line.Wrapper.State = l.State;
        }
        endInsertRows();
    }
    // Both ends are included, while erase excludes its end, hence the + 1: rows 2 to 4 remove
    // three lines.
    void Remove(int first, int last) {
        beginRemoveRows({}, first, last);
        Lines.erase(Lines.begin() + first, Lines.begin() + last + 1);
        endRemoveRows();
    }
    // A model reset also makes the view drop its selection and current line.
    void Reset() {
        beginResetModel();
        Lines.clear();
        endResetModel();
    }
    void Changed(int row) {
        const QModelIndex i = index(row);
        emit dataChanged(i, i);
    }
    void MoveLine(int from, int to) {
        // Qt's destination is the row before which the line lands.
        beginMoveRows({}, from, from, {}, to > from ? to + 1 : to);
        Line line = std::move(Lines[std::size_t(from)]);
        Lines.erase(Lines.begin() + from);
        Lines.insert(Lines.begin() + to, std::move(line));
        endMoveRows();
    }
};

// --- Drawing ------------------------------------------------------------------

class TSymbolCheckDelegate : public QStyledItemDelegate {
public:
    explicit TSymbolCheckDelegate(TSymbolCheckListBox* list) : QStyledItemDelegate(list), FList(list) {}

    // The height is the same for each line, which setUniformItemSizes relies on.
    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override {
        return QSize(std::max(1, FList->viewport()->width()), FList->FRowHeight);
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        const QRect line = option.rect;
        const int checkWidth = FList->GetCheckWidth();
        // The symbol area shows the list's background; selection colours and
        // the focus frame cover the text part only.
        const QRect area(line.left(), line.top(), checkWidth, line.height());
        const QRect text = line.adjusted(checkWidth, 0, 0, 0);
        const QPalette& pal = option.palette;
        const bool selected = option.state & QStyle::State_Selected;
        // The inactive colours appear when the window is active but the focus is in another
        // control; in an inactive window the list keeps the active colours.
        const QPalette::ColorGroup group =
            FList->isEnabled() ? (FList->hasFocus() || !FList->isActiveWindow() ? QPalette::Active : QPalette::Inactive)
                               : QPalette::Disabled;
        painter->fillRect(text, selected ? pal.brush(group, QPalette::Highlight) : pal.brush(group, QPalette::Base));
        DrawCheckSymbol(*painter, area, FList->GetState(index.row()));
        painter->setFont(FList->font());
        painter->setPen(pal.color(group, selected ? QPalette::HighlightedText : QPalette::Text));
        painter->drawText(text.adjusted(2, 0, 0, 0), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
                          index.data(Qt::DisplayRole).toString());
        if ((option.state & QStyle::State_HasFocus) && FList->hasFocus()) {
            QStyleOptionFocusRect focus;
            focus.initFrom(FList);
            focus.rect = text;
            // Many styles draw the focus frame only when the keyboard flag is set, so it is added
            // whatever brought the focus here.
            focus.state |= QStyle::State_KeyboardFocusChange | QStyle::State_HasFocus;
            focus.backgroundColor = pal.color(group, selected ? QPalette::Highlight : QPalette::Base);
            FList->style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, painter, FList);
        }
    }

    void DrawCheckSymbol(QPainter& painter, const QRect& area, TCheckBoxState state) const {
        // Halves cut toward zero, as the area may be smaller than the symbol.
        const int left = area.left() + (area.width() - FList->FCheckWidth) / 2;
        const int top = area.top() + (area.height() - FList->FCheckHeight) / 2;
        if (TImageList* images = FList->FImages) {
            // Fixes the order of an image list given to SetImages: checked, unchecked, grayed.
            const int image = state == cbChecked ? 0 : state == cbUnchecked ? 1 : 2;
            images->Draw(painter, left, top, image);
            return;
        }
        QStyleOptionButton box;
        box.initFrom(FList);
        box.rect = QRect(left, top, FList->FCheckWidth, FList->FCheckHeight);
        // initFrom took over focus and hover from the whole list; left in, they would make each
        // box look focused or hovered.
        box.state &= ~(QStyle::State_HasFocus | QStyle::State_MouseOver);
        box.state |= state == cbChecked  ? QStyle::State_On
                     : state == cbGrayed ? QStyle::State_NoChange
                                         : QStyle::State_Off;
        FList->style()->drawPrimitive(QStyle::PE_IndicatorCheckBox, &box, &painter, FList);
    }

private:
    TSymbolCheckListBox* FList;
};

// --- The control ----------------------------------------------------------------

TSymbolCheckListBox::TSymbolCheckListBox(QWidget* parent) : QListView(parent), FModel(new TSymbolCheckListModel) {
    // The list becomes the model's parent and so deletes it.
    FModel->setParent(this);
    setModel(FModel);
    setItemDelegate(new TSymbolCheckDelegate(this));
    setUniformItemSizes(true);
    setResizeMode(QListView::Adjust);
    // Makes the scroll bar count lines instead of pixels; TopIndex and SetTopIndex depend on it.
    setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    // Right presses reach the press handling; the popup is the owner's.
    setContextMenuPolicy(Qt::PreventContextMenu);
    // OnMouseMove is thus called for movement without a held button too.
    setMouseTracking(true);
    setAutoScroll(false);
    setTabKeyNavigation(false);
    // Notes a change only while UserAction runs, which is what keeps SetItemIndex and the other
    // setters from causing OnClick.
    auto changed = [this] {
        if (FUserAction) FSelectionChanged = true;
    };
    // setModel gives the view a new selection model, so these connections have to follow it.
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this, changed);
    connect(selectionModel(), &QItemSelectionModel::currentChanged, this, changed);
    // In this order, because the row height takes the symbol's height into account.
    UpdateCheckSize();
    UpdateItemHeight();
}

TSymbolCheckListBox::~TSymbolCheckListBox() = default;

// Throws for an index outside 0 to Count() - 1, so on an empty list it throws for any index.
void TSymbolCheckListBox::CheckIndex(int index) const {
    if (index < 0 || index >= Count()) throw EListError(index);
}

int TSymbolCheckListBox::Count() const { return int(FModel->Lines.size()); }

QString TSymbolCheckListBox::Item(int index) const {
    CheckIndex(index);
    return FModel->Lines[std::size_t(index)].Text;
}

void TSymbolCheckListBox::SetItem(int index, const QString& text) {
    CheckIndex(index);
    auto& line = FModel->Lines[std::size_t(index)];
    if (line.Text == text) return;
    line.Text = text;
    FModel->Changed(index);
}

int TSymbolCheckListBox::AddItem(const QString& text, std::shared_ptr<void> object) {
    const int at = Count();
    InsertItem(at, text, std::move(object));
    return at;
}

// Index Count() is allowed here, unlike in CheckIndex; AddItem appends that way.
void TSymbolCheckListBox::InsertItem(int index, const QString& text, std::shared_ptr<void> object) {
    if (index < 0 || index > Count()) throw EListError(index);
    FModel->Insert(index, text, std::move(object));
}

void TSymbolCheckListBox::AddItems(std::vector<TNewLine> lines) { FModel->Append(lines); }

void TSymbolCheckListBox::Delete(int index) { DeleteRange(index, index); }

// Both ends are checked before their order: valid ends in reverse order delete nothing, while one
// outside the list throws.
void TSymbolCheckListBox::DeleteRange(int first, int last) {
    CheckIndex(first);
    CheckIndex(last);
    if (last < first) return;
    FModel->Remove(first, last);
}

// The drag ends first, so OnEndDrag still finds the old lines.
void TSymbolCheckListBox::Clear() {
    CancelDrag();
    FModel->Reset();
}

void TSymbolCheckListBox::Move(int from, int to) {
    CheckIndex(from);
    CheckIndex(to);
    if (from == to) return;
    FModel->MoveLine(from, to);
}

const TCheckListBoxDataWrapper& TSymbolCheckListBox::GetWrapper(int index) const {
    CheckIndex(index);
    return FModel->Lines[std::size_t(index)].Wrapper;
}

// The reference is into the vector of lines and must not be kept across inserting, deleting or
// moving. Writing through it repaints nothing; SetState and SetChecked do that.
TCheckListBoxDataWrapper& TSymbolCheckListBox::GetWrapper(int index) {
    CheckIndex(index);
    return FModel->Lines[std::size_t(index)].Wrapper;
}

// The line keeps its share of the object; the pointer alone does not hold it alive.
void* TSymbolCheckListBox::GetItemData(int index) const { return GetWrapper(index).Data.get(); }

TCheckBoxState TSymbolCheckListBox::GetState(int index) const { return GetWrapper(index).State; }

void TSymbolCheckListBox::SetState(int index, TCheckBoxState state) {
    if (GetState(index) == state) return;
    GetWrapper(index).State = state;
    InvalidateCheck(index);
}

bool TSymbolCheckListBox::GetChecked(int index) const { return GetWrapper(index).GetChecked(); }

void TSymbolCheckListBox::SetChecked(int index, bool checked) {
    if (GetChecked(index) == checked) return;
    GetWrapper(index).SetChecked(checked);
    InvalidateCheck(index);
}

// With AllowGrayed a line goes from unchecked to grayed, checked and back to unchecked. Without it
// a grayed line still becomes checked. An index outside the list is ignored, which covers the
// space key when there is no current line.
void TSymbolCheckListBox::ToggleClickCheck(int index) {
    if (index < 0 || index >= Count()) return;
    switch (GetState(index)) {
    case cbUnchecked: SetState(index, AllowGrayed ? cbGrayed : cbChecked); break;
    case cbChecked: SetState(index, cbUnchecked); break;
    case cbGrayed: SetState(index, cbChecked); break;
    }
    // Set before the handler runs, so that it can tell which line was toggled.
    FClickCheckLine = index;
    ClickCheck();
}

void TSymbolCheckListBox::ClickCheck() {
    if (OnClickCheck) Guarded(OnClickCheck);
}

// Repaints the symbol strip alone, as the text does not change. Between BeginUpdate and EndUpdate
// nothing is needed, because EndUpdate repaints the whole viewport.
void TSymbolCheckListBox::InvalidateCheck(int index) {
    if (FUpdating) return;
    const QRect line = visualRect(FModel->index(index));
    if (line.isValid()) viewport()->update(QRect(line.left(), line.top(), GetCheckWidth(), line.height()));
}

// A null list goes back to the style's check box. The given list is switched to transparent
// drawing, which also affects other places that draw with it.
void TSymbolCheckListBox::SetImages(TImageList* images) {
    FImages = images;
    if (FImages) FImages->DrawingStyle = dsTransparent;
    UpdateCheckSize();
    UpdateItemHeight();
    viewport()->update();
}

void TSymbolCheckListBox::UpdateCheckSize() {
    if (FImages) {
        FCheckWidth = FImages->Width();
        FCheckHeight = FImages->Height();
    } else {
        FCheckWidth = style()->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, this);
        FCheckHeight = style()->pixelMetric(QStyle::PM_IndicatorHeight, nullptr, this);
    }
}

// The tallest part decides: a font height of 15, a text box of 12 and a symbol of 18 give rows of
// 18. An unchanged height returns before a new layout is asked for.
void TSymbolCheckListBox::UpdateItemHeight() {
    const int text = QFontMetrics(font()).boundingRect(QStringLiteral("Wg")).height();
    const int height = std::max({1, QFontMetrics(font()).height(), text, FCheckHeight});
    if (height == FRowHeight) return;
    FRowHeight = height;
    scheduleDelayedItemsLayout();
}

void TSymbolCheckListBox::changeEvent(QEvent* event) {
    QListView::changeEvent(event);
    if (event->type() == QEvent::FontChange) UpdateItemHeight();
    // A new style can bring another indicator size, so the symbol is measured again before the
    // rows.
    if (event->type() == QEvent::StyleChange) {
        UpdateCheckSize();
        UpdateItemHeight();
    }
}

void TSymbolCheckListBox::resizeEvent(QResizeEvent* event) {
    QListView::resizeEvent(event);
    // The size hint uses the viewport's width, so the lines have to be laid out again.
    scheduleDelayedItemsLayout();
}

// --- Selection ------------------------------------------------------------------

bool TSymbolCheckListBox::MultiSelect() const { return selectionMode() == QAbstractItemView::ExtendedSelection; }

void TSymbolCheckListBox::SetMultiSelect(bool multi) {
    if (multi == MultiSelect()) return;
    // Both values are read before the selection is cleared, since afterwards they could no longer
    // be found out.
    const int current = currentIndex().row();
    const bool currentSelected = current >= 0 && Selected(current);
    if (multi) {
        setSelectionMode(QAbstractItemView::ExtendedSelection);
    } else {
        // One selected line: the current one if it was selected.
        selectionModel()->clearSelection();
        setSelectionMode(QAbstractItemView::SingleSelection);
        if (currentSelected)
            selectionModel()->setCurrentIndex(FModel->index(current), QItemSelectionModel::ClearAndSelect);
        else
            selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
    }
}

// In single selection a current line that is not selected counts as none; in multiple selection
// the current line is enough.
int TSymbolCheckListBox::ItemIndex() const {
    const QModelIndex current = currentIndex();
    if (!current.isValid()) return -1;
    if (!MultiSelect() && !selectionModel()->isSelected(current)) return -1;
    return current.row();
}

// An index outside the list means no line and does not throw. In multiple selection just the
// current line moves and the selected lines stay.
void TSymbolCheckListBox::SetItemIndex(int index) {
    const QModelIndex target = index >= 0 && index < Count() ? FModel->index(index) : QModelIndex();
    if (MultiSelect()) {
        selectionModel()->setCurrentIndex(target, QItemSelectionModel::NoUpdate);
    } else if (target.isValid()) {
        selectionModel()->setCurrentIndex(target, QItemSelectionModel::ClearAndSelect);
    } else {
        selectionModel()->clearSelection();
        selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
    }
    // While lines are filled in, the view lays them out once afterwards.
    if (target.isValid() && FUpdating == 0) scrollTo(target);
}

bool TSymbolCheckListBox::Selected(int index) const {
    CheckIndex(index);
    return selectionModel()->isSelected(FModel->index(index));
}

// In multiple selection the current line stays where it is. In single selection, selecting also
// makes the line current, and deselecting a line that is not selected changes nothing.
void TSymbolCheckListBox::SetSelected(int index, bool selected) {
    CheckIndex(index);
    const QModelIndex i = FModel->index(index);
    if (!MultiSelect()) {
        if (selected)
            selectionModel()->setCurrentIndex(i, QItemSelectionModel::ClearAndSelect);
        else if (selectionModel()->isSelected(i))
            selectionModel()->clearSelection();
        return;
    }
    selectionModel()->select(i, selected ? QItemSelectionModel::Select : QItemSelectionModel::Deselect);
}

// Answers -1 in single selection, where no number of lines is kept.
int TSymbolCheckListBox::SelCount() const {
    if (!MultiSelect()) return -1;
    return int(selectionModel()->selectedRows().size());
}

std::vector<int> TSymbolCheckListBox::SelectedLines() const {
    std::vector<int> rows;
    for (const QModelIndex& i : selectionModel()->selectedRows()) rows.push_back(i.row());
    std::sort(rows.begin(), rows.end());
    return rows;
}

void TSymbolCheckListBox::SelectAll() {
    if (!MultiSelect() || Count() == 0) return;
    selectionModel()->select(QItemSelection(FModel->index(0), FModel->index(Count() - 1)), QItemSelectionModel::Select);
}

void TSymbolCheckListBox::ClearSelection() { selectionModel()->clearSelection(); }

int TSymbolCheckListBox::TopIndex() const { return Count() ? verticalScrollBar()->value() : 0; }

void TSymbolCheckListBox::SetTopIndex(int index) {
    // After lines were added the scroll bar may still have its old range and would cut the value;
    // the pending layout is done first.
    executeDelayedItemsLayout();
    verticalScrollBar()->setValue(index);
}

int TSymbolCheckListBox::ItemHeight() const { return FRowHeight; }

// Answers -1 for a point that lies on no line, such as the space below the last one.
int TSymbolCheckListBox::ItemAtPos(const QPoint& point) const {
    const QModelIndex i = indexAt(point);
    return i.isValid() ? i.row() : -1;
}

QRect TSymbolCheckListBox::ItemRect(int index) const {
    CheckIndex(index);
    return visualRect(FModel->index(index));
}

// Calls may nest; the outermost one stops the painting.
void TSymbolCheckListBox::BeginUpdate() {
    if (FUpdating++ == 0) viewport()->setUpdatesEnabled(false);
}

void TSymbolCheckListBox::EndUpdate() {
    // With two BeginUpdate calls the first EndUpdate takes the count from 2 to 1 and returns, and
    // the second turns painting on again. A call without a BeginUpdate does nothing.
    if (FUpdating == 0 || --FUpdating > 0) return;
    viewport()->setUpdatesEnabled(true);
    viewport()->update();
}

// --- User input -------------------------------------------------------------------

template <class Fn>
void TSymbolCheckListBox::UserAction(Fn&& fn) {
    // A count, not a flag, so that nested calls keep recording until the outer one ends.
    ++FUserAction;
    FSelectionChanged = false;
    std::forward<Fn>(fn)();
    --FUserAction;
    // Copied and reset before OnClick, which runs last and once, even if both the selection and
    // the current line changed. No member is used after it, as the handler may destroy the list.
    const bool changed = FSelectionChanged;
    FSelectionChanged = false;
    if (changed && OnClick) Guarded(OnClick);
}

// Shared by single and double presses. A double click toggles the symbol as well, so the two
// presses of a fast double click bring a two-state line back to where it was.
void TSymbolCheckListBox::Press(QMouseEvent* event, bool dblClick) {
    const QPoint pos = event->position().toPoint();
    const Qt::MouseButton button = event->button();
    // The inherited handling first: the list's own selection for the left
    // button (right and middle presses leave selection and current line),
    // then the owner's press event (whose popup is modal).
    QPointer<TSymbolCheckListBox> alive(this);
    if (button == Qt::LeftButton) {
        UserAction([&] {
            if (dblClick)
                QListView::mouseDoubleClickEvent(event);
            else
                QListView::mousePressEvent(event);
        });
        if (dblClick && OnDblClick) Guarded(OnDblClick);
    }
    if (!alive) return;
    if (OnMouseDown) Guarded([&] { OnMouseDown(button, event->modifiers(), pos.x(), pos.y()); });
    if (!alive) return;
    // Then a press in an existing line's symbol area toggles it.
    const int line = ItemAtPos(pos);
    // Holds for any mouse button. The distance is measured from the line's left edge: with a check
    // width of 16, 15 pixels still toggle and 16 do not.
    if (line >= 0 && pos.x() - ItemRect(line).left() < GetCheckWidth()) ToggleClickCheck(line);
    // The press only arms the drag; mouseMoveEvent starts it once the pointer has gone far enough,
    // so a plain click stays a click.
    if (button == Qt::LeftButton && !dblClick && DragMode == dmAutomatic && ItemAtPos(pos) >= 0) {
        FDragArmed = true;
        FDragStart = pos;
    }
    event->accept();
}

// Further presses during a drag are swallowed, so they can neither change the selection nor toggle
// a line.
void TSymbolCheckListBox::mousePressEvent(QMouseEvent* event) {
    if (FDragging) {
        event->accept();
        return;
    }
    Press(event, false);
}

void TSymbolCheckListBox::mouseDoubleClickEvent(QMouseEvent* event) {
    if (FDragging) {
        event->accept();
        return;
    }
    Press(event, true);
}

void TSymbolCheckListBox::mouseMoveEvent(QMouseEvent* event) {
    const QPoint pos = event->position().toPoint();
    if (OnMouseMove) Guarded([&] { OnMouseMove(event->modifiers(), pos.x(), pos.y()); });
    if (FDragging) {
        DragMove(pos);
        event->accept();
        return;
    }
    if (FDragArmed && (event->buttons() & Qt::LeftButton)) {
        // The distance is the sum of both directions: for a start distance of 10, a move by 6 and
        // 4 pixels starts the drag.
        if ((pos - FDragStart).manhattanLength() >= QApplication::startDragDistance()) {
            FDragArmed = false;
            FDragging = true;
            // An answer left from an earlier drag must not count; DragMove below asks afresh at
            // this position.
            FDragAccept = false;
            if (OnStartDrag) Guarded(OnStartDrag);
            DragMove(pos);
        }
        event->accept();
        return;
    }
    // Only a held left button extends the selection as the list does.
    if (event->buttons() & Qt::LeftButton)
        UserAction([&] { QListView::mouseMoveEvent(event); });
    else
        event->accept();
}

void TSymbolCheckListBox::mouseReleaseEvent(QMouseEvent* event) {
    FDragArmed = false;
    if (FDragging) {
        // Releasing another button does not end the drag.
        if (event->button() == Qt::LeftButton) EndDrag(true, event->position().toPoint());
        event->accept();
        return;
    }
    if (event->button() == Qt::LeftButton)
        UserAction([&] { QListView::mouseReleaseEvent(event); });
    else
        event->accept();
}

// The answer starts as false, so without an OnDragOver handler nothing can be dropped. The last
// answer is kept, because EndDrag does not ask again.
void TSymbolCheckListBox::DragMove(const QPoint& pos) {
    bool accept = false;
    if (OnDragOver) Guarded([&] { OnDragOver(pos.x(), pos.y(), accept); });
    FDragAccept = accept;
    viewport()->setCursor(accept ? Qt::DragMoveCursor : Qt::ForbiddenCursor);
}

void TSymbolCheckListBox::EndDrag(bool drop, const QPoint& pos) {
    if (!FDragging) return;
    // Cleared before the handlers run: if one of them opens a window, the lost focus calls
    // CancelDrag, which then finds no drag and returns.
    FDragging = false;
    FDragArmed = false;
    viewport()->unsetCursor();
    QPointer<TSymbolCheckListBox> alive(this);
    if (drop && FDragAccept && OnDragDrop) Guarded([&] { OnDragDrop(pos.x(), pos.y()); });
    // Runs after a drop as well as after a cancelled or refused drag, unless the drop handler
    // destroyed the list.
    if (alive && OnEndDrag) Guarded(OnEndDrag);
}

void TSymbolCheckListBox::CancelDrag() { EndDrag(false, {}); }

void TSymbolCheckListBox::focusOutEvent(QFocusEvent* event) {
    // Without the focus the list would no longer get the Escape key that cancels a drag.
    CancelDrag();
    QListView::focusOutEvent(event);
}

void TSymbolCheckListBox::keyPressEvent(QKeyEvent* event) {
    if (FDragging) {
        if (event->key() == Qt::Key_Escape) CancelDrag();
        event->accept();
        return;
    }
    int key = event->key();
    // The handler gets the key by reference and sets it to 0 to swallow it. Any other new value
    // matters just for the space test below; the list itself gets the event unchanged.
    if (OnKeyDown) Guarded([&] { OnKeyDown(key, event->modifiers()); });
    if (key == 0) {
        event->accept();
        return;
    }
    if (key == Qt::Key_Space && !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
        QChar c(u' ');
        // A handler that changes the character prevents the toggling; the key is used up either
        // way.
        if (OnKeyPress) Guarded([&] { OnKeyPress(c); });
        // Only the line with the focus toggles; the selection stays.
        if (c == QChar(u' ')) ToggleClickCheck(currentIndex().row());
        event->accept();
        return;
    }
    const QString text = event->text();
    // Here a handler stops the key by setting the character to null. Keys without printable text,
    // such as the arrows, skip OnKeyPress and go straight to the list.
    if (OnKeyPress && !text.isEmpty() && text.at(0).isPrint()) {
        QChar c = text.at(0);
        Guarded([&] { OnKeyPress(c); });
        if (c.isNull()) {
            event->accept();
            return;
        }
    }
    // Wrapped in UserAction so that selecting by keyboard causes OnClick just as the mouse does.
    UserAction([&] { QListView::keyPressEvent(event); });
}

// The painter is opened after the inherited painting has finished, so the owner's drawing lies on
// top of the lines.
void TSymbolCheckListBox::paintEvent(QPaintEvent* event) {
    QListView::paintEvent(event);
    if (OnPaintOver) {
        QPainter painter(viewport());
        Guarded([&] { OnPaintOver(painter); });
    }
}
