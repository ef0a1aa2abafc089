#include "platform/ui/MainForm.h"

#include "platform/ui/Forms.h"

#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QThread>
#include <QTimer>
#include <QWidget>

#include <memory>

namespace Application {
namespace {

// Notes when the main form closes and ends the message loop then. The
// check waits for the loop: a close that the form refuses, or a window
// that is hidden and shown again to change its mode, ends nothing. A close
// handler may run loops of its own (a question box); the form hides only
// after them, so the hiding that follows a close is checked again.
class TMainFormWatch : public QObject {
public:
    explicit TMainFormWatch(QWidget* form) : FForm(form) {
        form->installEventFilter(this);
        FRecheck.setSingleShot(true);
        connect(&FRecheck, &QTimer::timeout, this, [this] { EndLoopIfClosed(); });
        connect(
            form, &QObject::destroyed, this, [this] { EndLoopIfClosed(); }, Qt::QueuedConnection);
    }
    ~TMainFormWatch() override {
        if (FForm) FForm->removeEventFilter(this);
    }
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == FForm) {
            if (event->type() == QEvent::Close) {
                FClosing = true;
                FCloseLevel = QThread::currentThread()->loopLevel();
                CheckLater();
            } else if (event->type() == QEvent::Hide && FClosing) {
                CheckLater();
            } else if (event->type() == QEvent::Show) {
                FClosing = false;
            }
        }
        return false;
    }
    // Closed: freed, or asked to close and not visible since.
    bool Closed() const {
        const QWidget* form = FForm.data();
        return form == nullptr || (FClosing && form->isHidden());
    }

private:
    void CheckLater() {
        QMetaObject::invokeMethod(
            this, [this] { EndLoopIfClosed(); }, Qt::QueuedConnection);
    }
    void EndLoopIfClosed();
    QPointer<QWidget> FForm;
    bool FClosing = false;
    int FCloseLevel = 0;  // loop depth at which the close was asked
    QTimer FRecheck;
};

struct TState {
    QPointer<QWidget> Form;
    std::unique_ptr<TMainFormWatch> Watch;
    bool Looping = false;  // Run's loop is running
};

TState& State() {
    static TState state;
    return state;
}

void TMainFormWatch::EndLoopIfClosed() {
    if (!State().Looping || State().Watch.get() != this) return;
    if (Closed()) {
        QCoreApplication::quit();
        return;
    }
    if (!FClosing) return;
    if (QThread::currentThread()->loopLevel() > FCloseLevel) {
        // Still inside the close handler's own loop: look again once it is over.
        FRecheck.start(50);
        return;
    }
    FClosing = false;  // the close was refused
}

}  // namespace

QWidget* MainForm() { return State().Form.data(); }

void SetMainForm(QWidget* form) {
    TState& s = State();
    if (s.Form == form && (s.Watch || !form)) return;
    s.Watch.reset();
    s.Form = form;
    if (form) s.Watch = std::make_unique<TMainFormWatch>(form);
}

int Run(QWidget* form) {
    if (!form) return 0;
    SetMainForm(form);
    TState& s = State();
    if (s.Watch->Closed()) return 0;
    // Only the main form's end ends the program, not the last window that
    // closes (a logo before the main form, a dialog without an owner).
    const bool quitOnLast = QApplication::quitOnLastWindowClosed();
    QApplication::setQuitOnLastWindowClosed(false);
    if (auto* tform = qobject_cast<TForm*>(form))
        tform->Show();
    else
        form->show();
    int code = 0;
    if (s.Watch && !s.Watch->Closed()) {
        s.Looping = true;
        code = QApplication::exec();
        s.Looping = false;
    }
    QApplication::setQuitOnLastWindowClosed(quitOnLast);
    return code;
}

}  // namespace Application
