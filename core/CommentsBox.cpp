#include "core/CommentsBox.h"
#include "ui_CommentsBoxForm.h"

#include "core/Show.h"
#include "platform/graphics/Colors.h"
#include "platform/graphics/Graphics.h"
#include "platform/system/Application.h"

#include <QAction>
#include <QPalette>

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

TCommentsBoxForm::TCommentsBoxForm()
    : TForm(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::MSWindowsFixedSizeDialogHint),
      ui(std::make_unique<Ui::CommentsBoxForm>()) {
    // Title bar and thin border only: no system menu, close box, sizing or
    // minimise and maximise boxes.
    setFont(DefaultFormFont());
    ui->setupUi(this);
    CommentsMemo = ui->CommentsMemo;
    MainMenu1 = ui->MainMenu1;
    Ansicht = ui->Ansicht;
    Font1 = ui->Font1;
    Vordergrundfarbe1 = ui->Vordergrundfarbe1;
    Hintergrundfarbe1 = ui->Hintergrundfarbe1;
    N1 = ui->N1;
    Schliessen = ui->Schliessen;
    setFixedSize(size());
    move(542, 451);
    if (::ShowForm) SetPopupParent(::ShowForm);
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

void TCommentsBoxForm::SetComment(const QString& comment) {
    QString text = comment;
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    CommentsMemo->setPlainText(text);
}

QString TCommentsBoxForm::Comment() const { return CommentsMemo->toPlainText(); }

void TCommentsBoxForm::Font1Click() {
    const NormalStyleWhileOpen normal(*this);
    if (::ShowForm && ::ShowForm->FontDialog1.Execute(::ShowForm)) CommentsMemo->setFont(::ShowForm->FontDialog1.Font);
}

void TCommentsBoxForm::Vordergrundfarbe1Click() {
    const NormalStyleWhileOpen normal(*this);
    if (::ShowForm && ::ShowForm->ColorDialog1.Execute(::ShowForm)) {
        QPalette palette = CommentsMemo->palette();
        palette.setColor(QPalette::Text, ToQColor(::ShowForm->ColorDialog1.Color));
        CommentsMemo->setPalette(palette);
    }
}

void TCommentsBoxForm::Hintergrundfarbe1Click() {
    const NormalStyleWhileOpen normal(*this);
    if (::ShowForm && ::ShowForm->ColorDialog1.Execute(::ShowForm)) {
        QPalette palette = CommentsMemo->palette();
        palette.setColor(QPalette::Base, ToQColor(::ShowForm->ColorDialog1.Color));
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
                                  if (::CommentsBoxForm == this && ::ShowForm) ::ShowForm->CloseCommentsBox();
                              }),
                              Qt::QueuedConnection);
}
