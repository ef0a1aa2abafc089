#include "editor/DYKForm.h"

#include "platform/graphics/Graphics.h"
#include "platform/system/Application.h"

#include <QIcon>
#include <QScrollBar>
#include <QTextCursor>

static void InitFormResources() { Q_INIT_RESOURCE(DidYouKnow); }

TDidYouKnowForm::TDidYouKnowForm()
    : TForm(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
            Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint) {
    setFont(DefaultFormFont());
    setupUi(this);
    setFixedSize(size());
    SetPosition(poScreenCenter);

    // Designer files know point sizes only; the heading is designed in pixels.
    QFont heading(QStringLiteral("Liberation Sans"));
    heading.setPixelSize(16);
    heading.setBold(true);
    DidYouKnowLabel->setFont(heading);

    // The panel in the window colour, as the text box on it.
    QPalette panel = Panel3->palette();
    panel.setColor(QPalette::Window, panel.color(QPalette::Base));
    Panel3->setPalette(panel);

    InitFormResources();
    const QIcon bulb(QStringLiteral(":/tips/bulb.svg"));
    Image1->setPixmap(bulb.pixmap(Image1->size(), devicePixelRatioF()));
    NextBtn->setIcon(QIcon::fromTheme(QStringLiteral("go-next"), QIcon(QStringLiteral(":/tips/next.svg"))));
    CloseBtn->setIcon(QIcon::fromTheme(QStringLiteral("window-close"), QIcon(QStringLiteral(":/tips/close.svg"))));

    // Read-only text that only the mouse selects: no caret, and the keys
    // stay with the buttons.
    DidYouKnowEdit->setTextInteractionFlags(Qt::TextSelectableByMouse);
    DidYouKnowEdit->setFocusPolicy(Qt::NoFocus);
    // The tips' own line breaks were set for the box's full width: Qt's
    // default inner margin of four pixels breaks their longest lines again.
    DidYouKnowEdit->document()->setDocumentMargin(0);

    connect(NextBtn, &QPushButton::clicked, this, Handler([this] { NextBtnClick(); }));
    connect(CloseBtn, &QPushButton::clicked, this, Handler([this] { CloseBtnClick(); }));
}

void TDidYouKnowForm::ShowTipNumber(int n) {
    if (!FTips) return;
    if (n < 0 || n >= TipCount()) {
        if (TipCount() > 0) ShowTipNumber(0);
        return;
    }
    FCurrentTip = n;
    DidYouKnowEdit->setPlainText(SplitTipText(FTips->at(n)).join(QLatin1Char('\n')));
    SetTitle(FTitle);
    DidYouKnowEdit->moveCursor(QTextCursor::Start);
    DidYouKnowEdit->verticalScrollBar()->setValue(0);
}

void TDidYouKnowForm::NextTip() {
    if (FCurrentTip < TipCount() - 1)
        ShowTipNumber(FCurrentTip + 1);
    else
        ShowTipNumber(0);
}

void TDidYouKnowForm::SetTitle(const QString& title) {
    FTitle = title;
    if (FShowTipNr)
        SetCaption(QStringLiteral("%1 (%2 von %3)").arg(title).arg(FCurrentTip + 1).arg(TipCount()));
    else
        SetCaption(title);
}

void TDidYouKnowForm::NextBtnClick() { NextTip(); }

void TDidYouKnowForm::CloseBtnClick() { Close(); }
