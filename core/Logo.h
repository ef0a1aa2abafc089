#pragma once
// The logo window: a picture in a borderless window in the middle of the
// screen, until the logo pause has passed, the picture is clicked or a key
// is released.
#include "platform/system/Timer.h"
#include "platform/ui/Forms.h"
#include "ui_LogoForm.h"

#include <memory>

class TBitmap;

class TLogoForm : public TForm, public Ui::LogoForm {
    Q_OBJECT
public:
    TLogoForm();
    ~TLogoForm() override;

    // Shows the bitmap at its own size (plus the panel's frame) and returns
    // when the window has closed.
    void ShowLogo(const TBitmap& bitmap);

    void LogoTimerTimer();
    void LogoImageClick();

    // Off and 5000 ms as designed; FormCreate sets it to the logo pause and
    // switches it on. Switch it off to keep the logo until a click or a key.
    const std::unique_ptr<TTimer> LogoTimer;

    // Width and height of the frame around the picture, each side.
    static constexpr int FrameWidth = 2;

protected:
    void FormCreate() override;
    void FormClose(TCloseAction& Action) override;
    void FormKeyUp(int& Key, Qt::KeyboardModifiers Shift) override;
};

// The logo window while one is shown, else nullptr.
extern TLogoForm* LogoForm;
