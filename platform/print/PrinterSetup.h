#pragma once
// The printer setup dialog: which printer prints, and its page through
// Qt's page setup dialog on a scratch printer. Nothing changes unless the
// user confirms with OK.
#include <QPrinter>

#include "platform/ui/Forms.h"
#include "ui_PrinterSetupForm.h"

class TQtPrinter;

class TPrinterSetupForm : public TForm, public Ui::PrinterSetupForm {
    Q_OBJECT
public:
    explicit TPrinterSetupForm(TQtPrinter& printer);
    ~TPrinterSetupForm() override;

    void PrinterComboChange();
    void PropertiesBtnClick();
    void OKBtnClick();
    void CancelBtnClick();

    // The settings the dialog would apply.
    const QPrinter& Scratch() const { return FScratch; }

private:
    TQtPrinter& FPrinter;
    QPrinter FScratch;
};
