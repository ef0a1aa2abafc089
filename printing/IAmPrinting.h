#pragma once
// The small window that shows which copy is being printed.
#include "platform/ui/Forms.h"
#include "ui_PrintingForm.h"

class TPrintingForm : public TForm, public Ui::PrintingForm {
    Q_OBJECT
public:
    TPrintingForm();
};
