#pragma once
// The pause dialog: changes the pause between the pictures of the document
// being presented (ShowForm's FShow).
#include "platform/Forms.h"

#include "ui_SpeedChgForm.h"

class TSpeedChgForm : public TForm, public Ui::SpeedChgForm {
    Q_OBJECT
public:
    TSpeedChgForm();
    ~TSpeedChgForm() override;

    void PauseEditChange();
    void OKBtnClick();
    void CancelBtnClick();

    // "(2,5s)": the pause in seconds with one decimal, rounded half up, with
    // the locale's decimal separator and no group separators.
    static QString SecondsText(int milliseconds);

protected:
    void FormShow() override;
    void FormActivate() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void PauseEditKeyDown(int& Key);
    void PauseEditKeyPress(QChar& Key);
};

extern TSpeedChgForm* SpeedChgForm;
