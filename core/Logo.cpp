#include "core/Logo.h"

#include "core/Setup.h"
#include "platform/graphics/Graphics.h"
#include "platform/system/Application.h"
#include "platform/system/Timer.h"

#include <QGuiApplication>
#include <QScreen>

#include <algorithm>

TLogoForm* LogoForm = nullptr;

TLogoForm::TLogoForm() : TForm(Qt::Dialog | Qt::FramelessWindowHint), LogoTimer(std::make_unique<TTimer>()) {
    setFont(DefaultFormFont());
    setupUi(this);
    ::LogoForm = this;
    SetFormStyle(fsStayOnTop);
    SetPosition(poScreenCenter);
    LogoImage->SetStretch(true);
    LogoTimer->SetEnabled(false);
    LogoTimer->SetInterval(5000);
    LogoTimer->OnTimer = [this] { LogoTimerTimer(); };
    connect(LogoImage, &TImage::Click, this, Handler([this] { LogoImageClick(); }));
}

TLogoForm::~TLogoForm() {
    LogoTimer->SetEnabled(false);
    if (::LogoForm == this) ::LogoForm = nullptr;
}

void TLogoForm::FormCreate() {
    LogoTimer->SetInterval(LogoPause);
    LogoTimer->SetEnabled(true);
}

void TLogoForm::ShowLogo(const TBitmap& bitmap) {
    LogoImage->Picture().SetGraphic(std::make_unique<TBitmap>(bitmap));
    LogoImage->PictureChanged();
    const int width = bitmap.Width() + 2 * FrameWidth;
    const int height = bitmap.Height() + 2 * FrameWidth;
    setFixedSize(width, height);
    // A window larger than the screen keeps to its left or top edge.
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->geometry();
        move(area.left() + std::max(0, (area.width() - width) / 2),
             area.top() + std::max(0, (area.height() - height) / 2));
    }
    ShowModal();
}

void TLogoForm::LogoTimerTimer() { Close(); }

void TLogoForm::LogoImageClick() { Close(); }

void TLogoForm::FormKeyUp(int& Key, Qt::KeyboardModifiers Shift) {
    (void)Key, (void)Shift;
    // The form passes on only releases of keys pressed in this window, so the
    // Enter that closed a file dialog before does not close the logo.
    Close();
}

void TLogoForm::FormClose(TCloseAction& Action) {
    LogoTimer->SetEnabled(false);
    Action = caFree;
}
