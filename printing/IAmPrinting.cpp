#include "printing/IAmPrinting.h"

#include "platform/graphics/Graphics.h"

TPrintingForm::TPrintingForm()
    // A title bar without buttons: printing ends it, not the user.
    : TForm(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::MSWindowsFixedSizeDialogHint) {
    setFont(DefaultFormFont());
    setupUi(this);
    setFixedSize(size());
    SetPosition(poScreenCenter);
}
