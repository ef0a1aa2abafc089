#pragma once
// The small window that shows which copy is being printed. It has no close
// button, and while the job runs a request to close it (the window
// manager's, Alt+F4) is refused: the job ends it.
#include "platform/ui/Forms.h"
#include "ui_PrintingForm.h"

class TPrintingForm : public TForm, public Ui::PrintingForm {
    Q_OBJECT
public:
    TPrintingForm();
    // The job has ended: the window closes.
    void JobEnded();

protected:
    void FormCloseQuery(bool& CanClose) override;

private:
    bool FJobEnded = false;
};
