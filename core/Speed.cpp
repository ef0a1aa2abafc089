#include "core/Speed.h"

#include "core/Setup.h"
#include "core/Show.h"
#include "platform/graphics/Graphics.h"
#include "platform/system/Application.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QLocale>

#include <cstdlib>

TSpeedChgForm* SpeedChgForm = nullptr;

TSpeedChgForm::TSpeedChgForm() : TForm(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint) {
    setFont(DefaultFormFont());
    setupUi(this);
    ::SpeedChgForm = this;
    setFixedSize(size());
    SetFormStyle(fsStayOnTop);
    SetPosition(poScreenCenter);

    // Designer files know point sizes only; these fonts are designed in pixels.
    QFont big(QStringLiteral("Arial"));
    big.setPixelSize(24);
    PauseEdit->setFont(big);
    Label2->setFont(big);
    PauseEdit->setGroupSeparatorShown(false);
    // Labels size themselves to their text, which the fonts here draw a
    // little wider than the designed ones; the seconds follow the caption.
    Label1->resize(Label1->sizeHint());
    Label2->resize(Label2->sizeHint());
    SecondsLabel->setGeometry(Label1->geometry().right() + 3, Label1->y(), width() - Label1->geometry().right() - 3,
                              Label1->height());
    SetDefaultButton(OKBtn);
    SetCancelButton(CancelBtn);

    // The spin box hands its keys to its line edit; both are watched so the
    // Enter is taken whichever sees it first.
    PauseEdit->installEventFilter(this);
    if (auto* edit = PauseEdit->findChild<QLineEdit*>()) edit->installEventFilter(this);

    connect(PauseEdit, &QSpinBox::valueChanged, this, Handler([this] { PauseEditChange(); }));
    connect(OKBtn, &QPushButton::clicked, this, Handler([this] { OKBtnClick(); }));
    connect(CancelBtn, &QPushButton::clicked, this, Handler([this] { CancelBtnClick(); }));
}

TSpeedChgForm::~TSpeedChgForm() {
    if (::SpeedChgForm == this) ::SpeedChgForm = nullptr;
}

QString TSpeedChgForm::SecondsText(int milliseconds) {
    const long long magnitude = std::llabs(static_cast<long long>(milliseconds));
    const long long tenths = (magnitude + 50) / 100;
    const QString sign = milliseconds < 0 && tenths > 0 ? QStringLiteral("-") : QString();
    return QStringLiteral("(%1%2%3%4s)")
        .arg(sign, QString::number(tenths / 10), QLocale().decimalPoint(), QString::number(tenths % 10));
}

int TSpeedChgForm::Execute(TShowForm& show) {
    // Over the show window, wherever the dialog was created from.
    SetPopupParent(&show);
    FShow = show.FShow;
    const int result = ShowModal();
    FShow = nullptr;
    return result;
}

void TSpeedChgForm::FormActivate() {
    if (FShow) PauseEdit->setValue(FShow->Pause);
    PauseEditChange();
}

void TSpeedChgForm::PauseEditChange() { SecondsLabel->setText(SecondsText(PauseEdit->value())); }

void TSpeedChgForm::OKBtnClick() {
    PauseEdit->interpretText();
    if (FShow) FShow->Pause = PauseEdit->value();
    const bool modal = InModalLoop();
    SetModalResult(mrOk);
    if (!modal) Close();
}

void TSpeedChgForm::CancelBtnClick() {
    const bool modal = InModalLoop();
    SetModalResult(mrCancel);
    if (!modal) Close();
}

void TSpeedChgForm::PauseEditKeyDown(int& Key) {
    if (Key == Qt::Key_Return || Key == Qt::Key_Enter) {
        Key = 0;
        OKBtnClick();
    }
}

// The edit must not beep at the Enter character.
void TSpeedChgForm::PauseEditKeyPress(QChar& Key) {
    if (Key == QChar(13)) Key = QChar();
}

bool TSpeedChgForm::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress && watched != this) {
        auto* keyEvent = static_cast<QKeyEvent*>(event);
        int key = keyEvent->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            QChar c(13);
            Guarded([&] {
                PauseEditKeyDown(key);
                PauseEditKeyPress(c);
            });
            if (key == 0) {
                event->accept();
                return true;
            }
        }
    }
    return TForm::eventFilter(watched, event);
}
