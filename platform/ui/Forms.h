#pragma once
// The form: base of every window and dialog of the programs.
//
// - The component tree comes from a Designer file in resources/forms (the
//   form class includes "ui_<Name>.h" and calls setupUi(this) in its
//   constructor).
// - FormCreate is a virtual step that the creator runs right after
//   construction (Create(), or CreateForm/MakeForm below), so a derived
//   class's variant runs. Showing a form that was never created runs it then.
// - FormActivate runs once per showing, not again when one of the form's own
//   dialogs closes.
// - Enter clicks only the default button, Escape only the cancel button (push
//   buttons never become default by focus). A button's dynamic property
//   "cancel" (bool) marks the cancel button, "modalResult" (int) the result it
//   gives; the "default" property of a push button marks the default button.
// - KeyPreview: the form sees the keys of its controls before they do.
//   FormKeyUp runs only for a key whose press this form received; released
//   auto-repeats are not passed on.
// - F1 shows the help topic of the focused control (dynamic property
//   "helpContext") or of the form. With the border icon biHelp, Shift+F1 (and
//   the title bar's help button, where the desktop draws one) starts
//   what's-this mode: the next click shows the topic of the clicked control.
// - Close actions: caNone keeps the form open, caHide hides it, caFree frees
//   it once closed if the form owns itself (CreateForm); a form held by its
//   creator (MakeForm, a stack object) is only hidden and its creator frees it.
//   Forms take no Qt parent, so there is always exactly one owner.
// - ShowModal runs a nested event loop and answers the modal result.
// - FormStyle stay-on-top is switched on the window itself, never through
//   setWindowFlags (which would re-create the window).
// - PopupParent: the window this form stays above (transient), without owning.
#include <QDialog>
#include <QPointer>
#include <QString>

#include "platform/ui/Dialogs.h"

#include <QEvent>

#include <memory>
#include <set>
#include <utility>

class QAbstractButton;
class QEventLoop;
class QPushButton;

enum TCloseAction { caNone, caHide, caFree, caMinimize };
enum TFormStyle { fsNormal, fsStayOnTop };
enum TPosition { poDesigned, poScreenCenter, poOwnerFormCenter };
// Title-bar icons beyond those the window kind brings. GNOME and Wayland
// draw no help button; Shift+F1 works everywhere.
enum TBorderIcon : unsigned { biHelp = 1u << 0 };
using TBorderIcons = unsigned;

// The help context of a control: its own, a label's buddy's, else that of
// the nearest parent, else its form's; 0 when there is none.
int HelpContextOf(const QWidget* control);

class TForm : public QDialog {
    Q_OBJECT
public:
    // flags: Qt::Dialog for dialogs, Qt::Window for main windows, plus hints
    // such as Qt::FramelessWindowHint for forms without a border.
    explicit TForm(Qt::WindowFlags flags = Qt::Dialog);
    ~TForm() override;

    // Runs FormCreate once. Called by the creator right after construction.
    void Create();
    bool Created() const { return FCreated; }

    void Show();
    void Hide() { hide(); }
    // Asks the form to close: FormCloseQuery, then FormClose with its action.
    void Close();
    int ShowModal();
    bool InModalLoop() const { return FModalLoop != nullptr; }
    int ModalResult() const { return FModalResult; }
    // A result other than mrNone ends a modal showing (through Close).
    void SetModalResult(int result);

    bool OwnsItself() const { return FOwnsItself; }
    // Frees a self-owned form once the event loop is back (the Release of
    // the class library); a form held by its creator is only hidden.
    void Release();

    QString Caption() const { return windowTitle(); }
    void SetCaption(const QString& caption) { setWindowTitle(caption); }
    int HelpContext() const { return FHelpContext; }
    void SetHelpContext(int context) { FHelpContext = context; }
    TBorderIcons BorderIcons() const { return FBorderIcons; }
    // Set before the form is first shown.
    void SetBorderIcons(TBorderIcons icons);
    bool KeyPreview() const { return FKeyPreview; }
    void SetKeyPreview(bool on);
    TFormStyle FormStyle() const { return FFormStyle; }
    void SetFormStyle(TFormStyle style);
    TPosition Position() const { return FPosition; }
    void SetPosition(TPosition position) { FPosition = position; }
    QWidget* PopupParent() const { return FPopupParent; }
    void SetPopupParent(QWidget* parent);

    QPushButton* DefaultButton() const;
    void SetDefaultButton(QPushButton* button);
    QAbstractButton* CancelButton() const;
    void SetCancelButton(QAbstractButton* button);
    // Clicking the button sets the form's modal result.
    void SetButtonModalResult(QAbstractButton* button, int result);

    // Whether this form received the press of a key not yet released.
    bool KeyIsDown(int key) const { return FKeysDown.count(key) != 0; }

    // Self-owned form: freed when it closes with caFree (or by Release).
    template <class F, class... Args>
    friend F* CreateForm(Args&&... args);
    // Creator-owned form: closing with caFree only hides it.
    template <class F, class... Args>
    friend std::unique_ptr<F> MakeForm(Args&&... args);

protected:
    // The handlers a form overrides. Key codes are Qt::Key values; setting
    // Key to 0 (or the character to QChar()) swallows the key.
    virtual void FormCreate() {}
    virtual void FormShow() {}
    virtual void FormActivate() {}
    virtual void FormHide() {}
    virtual void FormResize() {}
    virtual void FormCloseQuery(bool& CanClose) { (void)CanClose; }
    virtual void FormClose(TCloseAction& Action) { (void)Action; }
    virtual void FormKeyDown(int& Key, Qt::KeyboardModifiers Shift) { (void)Key, (void)Shift; }
    virtual void FormKeyPress(QChar& Key) { (void)Key; }
    virtual void FormKeyUp(int& Key, Qt::KeyboardModifiers Shift) { (void)Key, (void)Shift; }

    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;

public:
    // QDialog's own ending (accept, reject, done) goes through Close.
    void done(int result) override;
    void accept() override { done(mrOk); }
    void reject() override { done(mrCancel); }

private:
    // Runs a key through the form's handlers; true when it was swallowed.
    bool KeyDown(QKeyEvent* event, QWidget* receiver);
    bool KeyUp(QKeyEvent* event);
    bool DialogKey(QKeyEvent* event);
    bool FirstDelivery(QObject* watched, QEvent* event);
    void DoActivate(int showing);
    void PrepareButtons();
    void ApplyFormStyle();
    void ApplyPopupParent();
    void PlaceOnScreen();

    bool FCreated = false;
    bool FOwnsItself = false;
    bool FKeyPreview = false;
    bool FPlaced = false;
    bool FActivatePending = false;
    bool FFreeAfterModal = false;
    int FShowing = 0;  // counts showings, so a late activation knows its own
    int FHelpContext = 0;
    TBorderIcons FBorderIcons = 0;
    int FModalResult = 0;
    TFormStyle FFormStyle = fsNormal;
    TPosition FPosition = poDesigned;
    QPointer<QWidget> FPopupParent;
    QPointer<QAbstractButton> FCancelButton;
    QEventLoop* FModalLoop = nullptr;
    std::set<int> FKeysDown;
    // The key event last seen by the preview and its first receiver, so an
    // event that propagates to the parents is handled once.
    const QEvent* FPreviewEvent = nullptr;
    int FPreviewType = 0;
    int FPreviewKey = 0;
    QPointer<QObject> FPreviewReceiver;
};

template <class F, class... Args>
F* CreateForm(Args&&... args) {
    // The form owns itself from here: caFree or Release deletes it.
    auto form = std::make_unique<F>(std::forward<Args>(args)...);
    static_cast<TForm*>(form.get())->FOwnsItself = true;
    form->Create();
    return form.release();
}

template <class F, class... Args>
std::unique_ptr<F> MakeForm(Args&&... args) {
    auto form = std::make_unique<F>(std::forward<Args>(args)...);
    form->Create();
    return form;
}
