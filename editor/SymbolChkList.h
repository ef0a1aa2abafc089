#pragma once
// The check-list box of the picture list: a list whose every line carries a
// check state, drawn as a symbol left of the line's text, and an object of
// its user's. A press in the symbol area or the space key toggles the line.
//
// Lines keep their state and object together in one record per line; the
// object lives as long as its line. The list-box members the main window and
// the assistants use (ItemIndex, SelCount, TopIndex...) keep their meaning:
// in the multiple-selection mode ItemIndex is the line with the focus mark,
// which need not be selected; with single selection it is the selected line,
// and SelCount is not available (-1).
#include <QListView>
#include <QPoint>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

#include "platform/system/Exceptions.h"

class TImageList;
class TSymbolCheckListModel;

enum TCheckBoxState { cbUnchecked, cbChecked, cbGrayed };

// An index the list does not hold.
class EListError : public Exception {
public:
    using Exception::Exception;
    explicit EListError(int index);
};

// The record of one line: its state and its user's object.
class TCheckListBoxDataWrapper {
public:
    std::shared_ptr<void> Data;
    TCheckBoxState State = cbUnchecked;

    void SetChecked(bool checked) { State = checked ? cbChecked : cbUnchecked; }
    bool GetChecked() const { return State == cbChecked; }
    static TCheckBoxState GetDefaultState() { return cbUnchecked; }
};

enum TDragMode { dmManual, dmAutomatic };

class TSymbolCheckListBox : public QListView {
    Q_OBJECT
public:
    explicit TSymbolCheckListBox(QWidget* parent = nullptr);
    ~TSymbolCheckListBox() override;

    // --- Lines ---------------------------------------------------------
    int Count() const;
    QString Item(int index) const;
    void SetItem(int index, const QString& text);
    // Appends a line; answers its index.
    int AddItem(const QString& text, std::shared_ptr<void> object = {});
    void InsertItem(int index, const QString& text, std::shared_ptr<void> object = {});
    // Appends many lines in one step.
    struct TNewLine {
        QString Text;
        std::shared_ptr<void> Object;
        TCheckBoxState State = cbUnchecked;
    };
    void AddItems(std::vector<TNewLine> lines);
    // Frees the line's record (and with it the object), then the line.
    void Delete(int index);
    // Lines first..last in one step.
    void DeleteRange(int first, int last);
    void Clear();
    // Takes the line out and inserts it at to, with its object and state.
    void Move(int from, int to);

    // The line's object (nullptr when it has none).
    void* GetItemData(int index) const;
    template <class T>
    T* Object(int index) const {
        return static_cast<T*>(GetItemData(index));
    }

    // --- Check states ----------------------------------------------------
    TCheckBoxState GetState(int index) const;
    void SetState(int index, TCheckBoxState state);
    bool GetChecked(int index) const;
    void SetChecked(int index, bool checked);
    // Unchecked → checked (grayed with AllowGrayed) → unchecked; grayed →
    // checked. Then ClickCheck. An index outside the list does nothing.
    void ToggleClickCheck(int index);
    // The line the user toggled last (for OnClickCheck), -1 before.
    int ClickCheckLine() const { return FClickCheckLine; }

    bool AllowGrayed = false;
    TImageList* Images() const { return FImages; }
    // Not owned. 0 checked, 1 unchecked, 2 grayed; without, the style's
    // check box is drawn.
    void SetImages(TImageList* images);
    int CheckWidth() const { return FCheckWidth; }
    int CheckHeight() const { return FCheckHeight; }
    // The width of the symbol area at the left of each line.
    int GetCheckWidth() const { return FCheckWidth + 2; }

    // --- Selection and scrolling -------------------------------------------
    bool MultiSelect() const;
    // Extended multiple selection, or one selected line. States, objects
    // and the selected line survive the switch.
    void SetMultiSelect(bool multi);
    int ItemIndex() const;
    void SetItemIndex(int index);
    bool Selected(int index) const;
    void SetSelected(int index, bool selected);
    int SelCount() const;
    // The selected lines in list order.
    std::vector<int> SelectedLines() const;
    void SelectAll();
    void ClearSelection();
    int TopIndex() const;
    void SetTopIndex(int index);
    int ItemHeight() const;
    // The line at a point of the client area, -1 over no line.
    int ItemAtPos(const QPoint& point) const;
    QRect ItemRect(int index) const;

    // Suspends repainting while many lines change.
    void BeginUpdate();
    void EndUpdate();

    // --- Dragging inside the list -------------------------------------------
    // Automatic: a press on a line and a move past the platform's distance
    // drag that line inside the list; the selection does not follow.
    TDragMode DragMode = dmManual;
    bool Dragging() const { return FDragging; }
    void CancelDrag();

    // --- Events (each runs under Guarded) -----------------------------------
    // A user's change of the selection or the current line (never a change
    // made through these members).
    std::function<void()> OnClick;
    std::function<void()> OnClickCheck;
    std::function<void()> OnDblClick;
    std::function<void(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y)> OnMouseDown;
    std::function<void(Qt::KeyboardModifiers shift, int x, int y)> OnMouseMove;
    // Setting key to 0 swallows it.
    std::function<void(int& key, Qt::KeyboardModifiers shift)> OnKeyDown;
    std::function<void(QChar& key)> OnKeyPress;
    std::function<void()> OnStartDrag;
    // Answers whether a drop at (x, y) would be taken.
    std::function<void(int x, int y, bool& accept)> OnDragOver;
    std::function<void(int x, int y)> OnDragDrop;
    std::function<void()> OnEndDrag;
    // Paints over the lines (marks drawn on the list's surface).
    std::function<void(QPainter& painter)> OnPaintOver;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    friend class TSymbolCheckDelegate;
    // The line's record; raises EListError for an index outside the list.
    const TCheckListBoxDataWrapper& GetWrapper(int index) const;
    TCheckListBoxDataWrapper& GetWrapper(int index);
    void CheckIndex(int index) const;
    void ClickCheck();
    void InvalidateCheck(int index);
    void UpdateCheckSize();
    void UpdateItemHeight();
    void Press(QMouseEvent* event, bool dblClick);
    // Runs a piece of the inherited handling and reports a selection change.
    template <class Fn>
    void UserAction(Fn&& fn);
    void DragMove(const QPoint& pos);
    void EndDrag(bool drop, const QPoint& pos);

    TSymbolCheckListModel* FModel;
    TImageList* FImages = nullptr;
    int FCheckWidth = 0;
    int FCheckHeight = 0;
    int FRowHeight = 13;
    int FUpdating = 0;
    int FUserAction = 0;
    int FClickCheckLine = -1;
    bool FSelectionChanged = false;
    // Automatic dragging: where the press was, and whether the drag runs.
    bool FDragArmed = false;
    bool FDragging = false;
    bool FDragAccept = false;
    QPoint FDragStart;
};
