#include "printing/IAmPrinting.h"

#include "platform/graphics/Graphics.h"

TPrintingForm::TPrintingForm()
    // A title bar without buttons: printing ends it, not the user. A window
    // manager that draws a close button all the same gets its request
    // refused until the job has ended.
    : TForm(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::MSWindowsFixedSizeDialogHint) {
    setFont(DefaultFormFont());
    setupUi(this);
    setFixedSize(size());
    SetPosition(poScreenCenter);
}

void TPrintingForm::JobEnded() {
    FJobEnded = true;
    Close();
}

void TPrintingForm::FormCloseQuery(bool& CanClose) { CanClose = FJobEnded; }
