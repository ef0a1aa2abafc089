#include "platform/ui/MainForm.h"

#include "platform/ui/Forms.h"

#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QWidget>

#include <memory>

namespace Application {
namespace {

// Notes when the main form closes and ends the message loop then. The
// check waits for the loop: a close that the form refuses, or a window
// that is hidden and shown again to change its mode, ends nothing.
class TMainFormWatch : public QObject {
public:
    explicit TMainFormWatch(QWidget* form) : FForm(form) {
        form->installEventFilter(this);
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
                QMetaObject::invokeMethod(
                    this, [this] { EndLoopIfClosed(); }, Qt::QueuedConnection);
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
    void EndLoopIfClosed();
    QPointer<QWidget> FForm;
    bool FClosing = false;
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
    if (State().Looping && State().Watch.get() == this && Closed()) QCoreApplication::quit();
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
