/*
 * Gives a QDialog the life cycle and key handling of a form. A showing passes showEvent, which
 * makes sure Create has run, prepares buttons and position and calls FormShow; FormActivate
 * follows once per showing. A modal result closes the form through closeEvent, where
 * FormCloseQuery and FormClose can refuse, and hideEvent then ends the loop of ShowModal. Keys
 * reach KeyDown and KeyUp through eventFilter with key preview on, otherwise through keyPressEvent
 * and keyReleaseEvent; DialogKey serves the default and cancel buttons afterwards.
 */
#include "platform/ui/Forms.h"

#include "platform/system/Application.h"
#include "platform/system/Exceptions.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Help.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCloseEvent>
#include <QEventLoop>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QWhatsThis>
#include <QWindow>

#include <algorithm>

namespace {
// Marks a button whose click is already connected, so that the repeated runs of PrepareButtons add
// no second connection.
const char* const BoundProperty = "_lvxModalResultBound";

// In what's-this mode Qt asks the control under the pointer whether it has
// help (QueryWhatsThis: the cursor says so) and hands it the click
// (WhatsThis). Controls with a help context answer for themselves here; the
// mode, which Qt keeps after an answered click, ends with the topic shown.
class TWhatsThisFilter : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* event) override {
        const QEvent::Type type = event->type();
        if (type != QEvent::QueryWhatsThis && type != QEvent::WhatsThis) return false;
        auto* control = qobject_cast<QWidget*>(watched);
        const int context = control ? HelpContextOf(control) : 0;
        // Without a context the event travels on, so that a what's-this text of the control's own
        // can still answer.
        if (!context) return false;
        event->accept();
        if (type == QEvent::WhatsThis) {
            QWhatsThis::leaveWhatsThisMode();
            Help::ShowContext(context);
        }
        return true;
    }
};

void InstallWhatsThisFilter() {
    // One filter serves all forms. It belongs to qApp and goes with it; the QPointer then turns
    // null and a later application object gets a new filter.
    static QPointer<TWhatsThisFilter> filter;
    if (filter || !qApp) return;
    filter = new TWhatsThisFilter;
    filter->setParent(qApp);
    qApp->installEventFilter(filter);
}
}  // namespace

int HelpContextOf(const QWidget* control) {
    // Climbs from the control to its window, and the first context other than 0 wins; the form's
    // HelpContext comes last. A label answers with its buddy's topic first, so the label beside an
    // edit with context 120 gives 120 as well.
    for (const QWidget* w = control; w; w = w->parentWidget()) {
        if (const auto* label = qobject_cast<const QLabel*>(w); label && label->buddy())
            if (const int context = label->buddy()->property("helpContext").toInt()) return context;
        if (const int context = w->property("helpContext").toInt()) return context;
        if (w->isWindow()) {
            const auto* form = qobject_cast<const TForm*>(w);
            return form ? form->HelpContext() : 0;
        }
    }
    return 0;
}

TForm::TForm(Qt::WindowFlags flags) : QDialog(nullptr, flags) {
    setAttribute(Qt::WA_DeleteOnClose, false);
    setSizeGripEnabled(false);
}

TForm::~TForm() {
    if (FKeyPreview && qApp) qApp->removeEventFilter(this);
    // If the form is deleted while modal, this ends the loop. ShowModal then finds alive null,
    // touches no member and answers mrCancel.
    if (FModalLoop) FModalLoop->exit();
}

void TForm::Create() {
    if (FCreated) return;
    // Set before FormCreate, so that a showing started in there does not run it a second time
    // through showEvent.
    FCreated = true;
    PrepareButtons();
    FormCreate();
}

void TForm::Show() {
    Create();
    show();
    raise();
    activateWindow();
    // Activates before Show returns; the call that showEvent queued then finds nothing pending.
    DoActivate(FShowing);
}

void TForm::Close() { close(); }

int TForm::ShowModal() {
    if (FModalLoop) throw Exception(QStringLiteral("Das Fenster wird bereits modal angezeigt"));
    if (isVisible()) throw Exception(QStringLiteral("Ein sichtbares Fenster kann nicht modal gemacht werden"));
    Create();
    // A result set during FormCreate is dropped here. Once FModalLoop is set, SetModalResult
    // closes the form as well.
    FModalResult = mrNone;
    QEventLoop loop;
    FModalLoop = &loop;
    QPointer<TForm> alive(this);
    setWindowModality(Qt::ApplicationModal);
    show();
    raise();
    activateWindow();
    DoActivate(FShowing);
    // FormShow or FormActivate may already have closed or deleted the form. The loop must not
    // start then, because an exit() called before exec() does not stop it.
    if (alive && isVisible()) loop.exec(QEventLoop::DialogExec);
    if (!alive) return mrCancel;
    FModalLoop = nullptr;
    if (isVisible()) hide();
    setWindowModality(Qt::NonModal);
    // A form hidden without a result, for example by hide(), counts as cancelled.
    const int result = FModalResult == mrNone ? int(mrCancel) : FModalResult;
    if (FFreeAfterModal) {
        FFreeAfterModal = false;
        deleteLater();
    }
    return result;
}

void TForm::SetModalResult(int result) {
    // Outside ShowModal the result is only stored and the form stays open.
    FModalResult = result;
    if (result != mrNone && FModalLoop) Close();
}

// accept() and reject() of QDialog end here and so take the same way through closeEvent as other
// closings, where FormCloseQuery can still refuse.
void TForm::done(int result) {
    // QDialog's Rejected is 0, its Accepted matches mrOk.
    FModalResult = result == QDialog::Rejected ? int(mrCancel) : result;
    Close();
}

void TForm::Release() {
    // A form that does not own itself is only hidden and can be shown again. One that does is
    // deleted, but while modal only after ShowModal has finished with it.
    if (!FOwnsItself) {
        hide();
        return;
    }
    if (FModalLoop) {
        FFreeAfterModal = true;
        hide();
        return;
    }
    deleteLater();
}

void TForm::SetKeyPreview(bool on) {
    if (on == FKeyPreview) return;
    FKeyPreview = on;
    if (on)
        qApp->installEventFilter(this);
    else
        qApp->removeEventFilter(this);
}

void TForm::SetBorderIcons(TBorderIcons icons) {
    FBorderIcons = icons;
    setWindowFlag(Qt::WindowContextHelpButtonHint, (icons & biHelp) != 0);
    if (icons & biHelp) InstallWhatsThisFilter();
}

void TForm::SetFormStyle(TFormStyle style) {
    FFormStyle = style;
    ApplyFormStyle();
}

void TForm::ApplyFormStyle() {
    // The flag is set on the native window, since QWidget's setWindowFlag would hide a visible
    // form. Before that window exists nothing happens here, and showEvent applies the style later.
    if (QWindow* window = windowHandle()) window->setFlag(Qt::WindowStaysOnTopHint, FFormStyle == fsStayOnTop);
}

void TForm::SetPopupParent(QWidget* parent) {
    FPopupParent = parent;
    ApplyPopupParent();
}

void TForm::ApplyPopupParent() {
    QWindow* window = windowHandle();
    if (!window || !FPopupParent) return;
    QWidget* top = FPopupParent->window();
    if (top == this) return;
    // winId() makes the parent's native window if it has none yet; without it there would be
    // nothing to be transient for.
    if (!top->windowHandle()) top->winId();
    window->setTransientParent(top->windowHandle());
}

QPushButton* TForm::DefaultButton() const {
    for (QPushButton* button : findChildren<QPushButton*>())
        if (button->isDefault()) return button;
    return nullptr;
}

void TForm::SetDefaultButton(QPushButton* button) {
    // The others lose the mark first, because DefaultButton returns the first marked button it
    // finds. Null leaves the form without a default button.
    for (QPushButton* other : findChildren<QPushButton*>())
        if (other != button && other->isDefault()) other->setDefault(false);
    if (button) {
        button->setAutoDefault(false);
        button->setDefault(true);
    }
}

QAbstractButton* TForm::CancelButton() const { return FCancelButton; }

void TForm::SetCancelButton(QAbstractButton* button) { FCancelButton = button; }

void TForm::SetButtonModalResult(QAbstractButton* button, int result) {
    button->setProperty("modalResult", result);
    // The click handler reads the property at the time of the click, so a later call only has to
    // store the new result.
    if (button->property(BoundProperty).toBool()) return;
    button->setProperty(BoundProperty, true);
    QPointer<QAbstractButton> guard(button);
    connect(button, &QAbstractButton::clicked, this, Handler([this, guard] {
                if (guard) SetModalResult(guard->property("modalResult").toInt());
            }));
}

// Runs in Create and again at each showing, so that buttons added in between are bound too. A
// cancel button already set is kept.
void TForm::PrepareButtons() {
    // A focused push button must not take Enter from the default button.
    for (QPushButton* button : findChildren<QPushButton*>()) button->setAutoDefault(false);
    for (QAbstractButton* button : findChildren<QAbstractButton*>()) {
        if (!FCancelButton && button->property("cancel").toBool()) FCancelButton = button;
        const QVariant result = button->property("modalResult");
        if (result.isValid() && !button->property(BoundProperty).toBool()) SetButtonModalResult(button, result.toInt());
    }
}

void TForm::PlaceOnScreen() {
    // poOwnerFormCenter without a popup parent falls back to the primary screen. In an area that
    // begins at 100 and is 1000 wide, a form 400 wide goes to 100 + 300 = 400, one 1200 wide to
    // 100.
    if (FPosition == poDesigned) return;
    QRect area;
    if (FPosition == poOwnerFormCenter && FPopupParent)
        area = FPopupParent->window()->frameGeometry();
    else if (QScreen* screen = FPopupParent ? FPopupParent->screen() : QGuiApplication::primaryScreen())
        area = screen->geometry();
    if (area.isEmpty()) return;
    // A form larger than the area stays at its left or top edge.
    const int left = area.left() + std::max(0, (area.width() - width()) / 2);
    const int top = area.top() + std::max(0, (area.height() - height()) / 2);
    move(left, top);
}

void TForm::DoActivate(int showing) {
    // A queued call can be late: if the form was hidden and shown again meanwhile, its number, say
    // 3, no longer equals FShowing, now 4, and it does nothing. The pending flag is cleared before
    // FormActivate so that an activation raised in there does not repeat it.
    if (!FActivatePending || showing != FShowing || !isVisible()) return;
    FActivatePending = false;
    Guarded([this] { FormActivate(); });
}

bool TForm::event(QEvent* event) {
    if (event->type() == QEvent::WindowActivate && FActivatePending)
        DoActivate(FShowing);
    else if (event->type() == QEvent::WindowDeactivate)
        FKeysDown.clear();
    return QDialog::event(event);
}

void TForm::showEvent(QShowEvent* event) {
    // Spontaneous events come from the window system, for example when a minimised window is
    // restored, and do not count as a new showing.
    if (!event->spontaneous()) {
        Guarded([this] { Create(); });
        PrepareButtons();
        ApplyPopupParent();
        ApplyFormStyle();
        PlaceOnScreen();
        ++FShowing;
        FActivatePending = true;
        FKeysDown.clear();
        Guarded([this] { FormShow(); });
        // Shown without Show()/ShowModal(): activation follows from the loop.
        QMetaObject::invokeMethod(
            this, [this, showing = FShowing] { DoActivate(showing); }, Qt::QueuedConnection);
    }
    QDialog::showEvent(event);
}

void TForm::hideEvent(QHideEvent* event) {
    if (!event->spontaneous()) {
        FActivatePending = false;
        FKeysDown.clear();
        Guarded([this] { FormHide(); });
        // An accepted close hides the form as well, so this one place ends the modal loop for
        // closing and hiding alike.
        if (FModalLoop) FModalLoop->exit();
    }
    QDialog::hideEvent(event);
}

void TForm::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    Guarded([this] { FormResize(); });
}

void TForm::closeEvent(QCloseEvent* event) {
    bool canClose = true;
    Guarded([&] { FormCloseQuery(canClose); });
    TCloseAction action = caHide;
    if (canClose) Guarded([&] { FormClose(action); });
    if (!canClose || action == caNone) {
        event->ignore();
        // A refused result is taken back. Otherwise, after a refused mrOk, closing by the title
        // bar would still answer mrOk instead of mrCancel.
        if (FModalLoop) FModalResult = mrNone;
        return;
    }
    if (action == caMinimize) {
        event->ignore();
        showMinimized();
        return;
    }
    event->accept();
    if (FModalLoop && FModalResult == mrNone) FModalResult = mrCancel;
    if (action == caFree && FOwnsItself) {
        // A modal caller reads the result first.
        if (FModalLoop)
            FFreeAfterModal = true;
        else
            deleteLater();
    }
}

bool TForm::KeyDown(QKeyEvent* event, QWidget* receiver) {
    int key = event->key();
    // Noted before a handler can change key, because KeyUp looks for the key of the event.
    FKeysDown.insert(key);
    Guarded([&] { FormKeyDown(key, event->modifiers()); });
    // A handler uses up the key by setting it to 0; below, a null character does the same.
    if (key == 0) return true;
    const auto mods = event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    if (key == Qt::Key_F1 && mods == Qt::NoModifier) {
        // The receiver's own context comes before the form's. With none at all, F1 goes on like an
        // ordinary key.
        if (const int context = HelpContextOf(receiver ? receiver : this)) {
            Help::ShowContext(context);
            return true;
        }
    } else if (key == Qt::Key_F1 && mods == Qt::ShiftModifier && (FBorderIcons & biHelp)) {
        QWhatsThis::enterWhatsThisMode();
        return true;
    }
    const QString text = event->text();
    // FormKeyPress gets printable characters, and Enter and Escape through the branch below;
    // cursor keys pass without it.
    if (!text.isEmpty() && text.at(0).isPrint()) {
        QChar c = text.at(0);
        Guarded([&] { FormKeyPress(c); });
        if (c.isNull()) return true;
    } else if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Escape) {
        // These characters reach FormKeyPress too (as #13 and #27).
        QChar c(key == Qt::Key_Escape ? 27 : 13);
        Guarded([&] { FormKeyPress(c); });
        if (c.isNull()) return true;
    }
    return false;
}

bool TForm::KeyUp(QKeyEvent* event) {
    // Repeated releases of a held key are swallowed and leave it in FKeysDown, so FormKeyUp comes
    // once, at the real release.
    if (event->isAutoRepeat()) return true;
    int key = event->key();
    // Only the release of a key pressed here: the Escape that closed a dialog
    // over this form must not act again.
    if (!FKeysDown.erase(key)) return false;
    Guarded([&] { FormKeyUp(key, event->modifiers()); });
    return key == 0;
}

bool TForm::DialogKey(QKeyEvent* event) {
    const int key = event->key();
    // Enter on the keypad carries KeypadModifier, which is taken off so that it works like the
    // main one. Shift+Enter still does not press the button.
    const auto mods = event->modifiers() & ~Qt::KeypadModifier;
    if ((key == Qt::Key_Return || key == Qt::Key_Enter) && mods == Qt::NoModifier) {
        QPushButton* button = DefaultButton();
        if (button && button->isVisible() && button->isEnabled()) {
            button->click();
            return true;
        }
    } else if (key == Qt::Key_Escape && mods == Qt::NoModifier) {
        QAbstractButton* button = FCancelButton;
        if (button && button->isVisible() && button->isEnabled()) {
            button->click();
            return true;
        }
    }
    return false;
}

bool TForm::FirstDelivery(QObject* watched, QEvent* event) {
    // A key a control ignores travels on to its parents as the same event.
    const auto* key = static_cast<const QKeyEvent*>(event);
    // If an edit ignores a key, its panel gets the same event next; the panel is an ancestor of
    // the edit, so the answer is false and KeyDown does not run twice. The address alone would not
    // do, since a later event can lie at the same place; hence the type, the key and the ancestry
    // are compared too.
    if (event == FPreviewEvent && FPreviewReceiver && event->type() == FPreviewType && key->key() == FPreviewKey) {
        auto* receiver = qobject_cast<QWidget*>(FPreviewReceiver.data());
        auto* w = qobject_cast<QWidget*>(watched);
        if (receiver && w && w != receiver && w->isAncestorOf(receiver)) return false;
    }
    FPreviewEvent = event;
    FPreviewType = event->type();
    FPreviewKey = key->key();
    FPreviewReceiver = watched;
    return true;
}

bool TForm::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (FKeyPreview && (type == QEvent::KeyPress || type == QEvent::KeyRelease)) {
        auto* w = qobject_cast<QWidget*>(watched);
        // The filter sees the keys of all windows and also those sent to QWindow objects; the cast
        // and the window test leave only this form's widgets.
        if (w && w->window() == this && FirstDelivery(watched, event)) {
            auto* key = static_cast<QKeyEvent*>(event);
            const bool swallowed = type == QEvent::KeyPress ? KeyDown(key, w) : KeyUp(key);
            if (swallowed) {
                event->accept();
                return true;
            }
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TForm::keyPressEvent(QKeyEvent* event) {
    // With key preview on, eventFilter has already run KeyDown for this press, and a call here
    // would run the handlers twice.
    if (!FKeyPreview && KeyDown(event, focusWidget())) {
        event->accept();
        return;
    }
    if (DialogKey(event)) {
        event->accept();
        return;
    }
    // Not QDialog's handling: Escape would reject the form.
    event->ignore();
}

void TForm::keyReleaseEvent(QKeyEvent* event) {
    // As with presses, KeyUp runs here only when eventFilter has not done it.
    if (!FKeyPreview && KeyUp(event)) {
        event->accept();
        return;
    }
    event->ignore();
}
