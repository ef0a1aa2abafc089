#include "core/CommentsBox.h"

#include "core/Show.h"
#include "core/Tools.h"
#include "platform/graphics/Colors.h"
#include "platform/graphics/Graphics.h"
#include "platform/system/Application.h"

#include <QAction>
#include <QPalette>
#include <QScreen>
#include <QWindow>

namespace {
// Normal style while a font or colour dialog is open, so the dialog can come
// in front of this window; stay-on-top again afterwards, whatever happened.
class NormalStyleWhileOpen {
public:
    explicit NormalStyleWhileOpen(TForm& form) : FForm(form) { FForm.SetFormStyle(fsNormal); }
    ~NormalStyleWhileOpen() { FForm.SetFormStyle(fsStayOnTop); }
    NormalStyleWhileOpen(const NormalStyleWhileOpen&) = delete;
    NormalStyleWhileOpen& operator=(const NormalStyleWhileOpen&) = delete;

private:
    TForm& FForm;
};
}  // namespace

TCommentsBoxForm::TCommentsBoxForm(TShowForm& show)
    : TForm(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::MSWindowsFixedSizeDialogHint),
      FShowForm(&show) {
    // Title bar and thin border only: no system menu, close box, sizing or
    // minimise and maximise boxes.
    setFont(DefaultFormFont());
    setupUi(this);
    ::CommentsBoxForm = this;
    setFixedSize(size());
    SetPopupParent(&show);
    connect(Font1, &QAction::triggered, this, Handler([this] { Font1Click(); }));
    connect(Vordergrundfarbe1, &QAction::triggered, this, Handler([this] { Vordergrundfarbe1Click(); }));
    connect(Hintergrundfarbe1, &QAction::triggered, this, Handler([this] { Hintergrundfarbe1Click(); }));
    connect(Schliessen, &QAction::triggered, this, Handler([this] { SchliessenClick(); }));
}

TCommentsBoxForm::~TCommentsBoxForm() {
    // However the window went, the show never keeps a pointer to it.
    if (::CommentsBoxForm == this) ::CommentsBoxForm = nullptr;
}

void TCommentsBoxForm::FormCreate() {
    SetFormStyle(fsStayOnTop);
    Show();  // visible when created
}

void TCommentsBoxForm::FormShow() {
    // The designed place, where it fits the screen with the window's frame.
    const TShowForm* show = FShowForm.data();
    const QScreen* area = show ? show->screen() : screen();
    if (!area) return;
    const QMargins frame = windowHandle() ? windowHandle()->frameMargins() : QMargins();
    const QRect designed(area->geometry().topLeft() + QPoint(542, 451), size().grownBy(frame));
    move(FitWindowIntoArea(designed, area->availableGeometry()).topLeft());
}

void TCommentsBoxForm::SetComment(const QString& comment) { CommentsMemo->setPlainText(LfLineBreaks(comment)); }

QString TCommentsBoxForm::Comment() const { return CommentsMemo->toPlainText(); }

void TCommentsBoxForm::Font1Click() {
    TShowForm* show = FShowForm.data();
    if (!show) return;
    const NormalStyleWhileOpen normal(*this);
    if (show->FontDialog1.Execute(show)) CommentsMemo->setFont(show->FontDialog1.Font);
}

void TCommentsBoxForm::Vordergrundfarbe1Click() { ChooseMemoColour(QPalette::Text); }

void TCommentsBoxForm::Hintergrundfarbe1Click() { ChooseMemoColour(QPalette::Base); }

void TCommentsBoxForm::ChooseMemoColour(QPalette::ColorRole role) {
    TShowForm* show = FShowForm.data();
    if (!show) return;
    const NormalStyleWhileOpen normal(*this);
    if (show->ColorDialog1.Execute(show)) {
        QPalette palette = CommentsMemo->palette();
        palette.setColor(role, ToQColor(show->ColorDialog1.Color));
        CommentsMemo->setPalette(palette);
    }
}

void TCommentsBoxForm::SchliessenClick() { AskShowToClose(); }

void TCommentsBoxForm::FormClose(TCloseAction& Action) {
    // No close box, but the window manager can still close the window
    // (Alt+F4): that counts as the menu's Schließen. When the show closes
    // it, it has already let go of this window and nothing more happens.
    Action = caFree;
    AskShowToClose();
}

void TCommentsBoxForm::AskShowToClose() {
    QMetaObject::invokeMethod(this, Handler([this] {
                                  TShowForm* show = FShowForm.data();
                                  if (show && ::CommentsBoxForm == this) show->CloseCommentsBox();
                              }),
                              Qt::QueuedConnection);
}
