#pragma once
// The pause dialog: changes the pause between the pictures of the document
// being presented (ShowForm's FShow).
#include "platform/ui/Forms.h"

#include <memory>

class QLabel;
class QPushButton;
class QSpinBox;
namespace Ui {
class SpeedChgForm;
}

class TSpeedChgForm : public TForm {
    Q_OBJECT
public:
    // Components of the form description.
    QLabel* Label1 = nullptr;
    QSpinBox* PauseEdit = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* SecondsLabel = nullptr;
    QPushButton* OKBtn = nullptr;
    QPushButton* CancelBtn = nullptr;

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
    std::unique_ptr<Ui::SpeedChgForm> ui;
    void PauseEditKeyDown(int& Key);
    void PauseEditKeyPress(QChar& Key);
};

extern TSpeedChgForm* SpeedChgForm;
