#pragma once
// The pause dialog: changes the pause between the pictures of the document
// a show window presents.
#include "platform/ui/Forms.h"
#include "ui_SpeedChgForm.h"

class TLumivex;
class TShowForm;

class TSpeedChgForm : public TForm, public Ui::SpeedChgForm {
    Q_OBJECT
public:
    TSpeedChgForm();
    ~TSpeedChgForm() override;

    // Shows the dialog modally over the show window for the document it
    // presents: its pause when the dialog opens, stored there on OK.
    // Answers the modal result.
    int Execute(TShowForm& show);

    void PauseEditChange();
    void OKBtnClick();
    void CancelBtnClick();

    // "(2,5s)": the pause in seconds with one decimal, rounded half up, with
    // the locale's decimal separator and no group separators.
    static QString SecondsText(int milliseconds);

protected:
    void FormActivate() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    TLumivex* FShow = nullptr;  // the document while Execute runs
    void PauseEditKeyDown(int& Key);
    void PauseEditKeyPress(QChar& Key);
};

extern TSpeedChgForm* SpeedChgForm;
