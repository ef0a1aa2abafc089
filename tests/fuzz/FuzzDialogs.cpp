// The message boxes for fuzz targets that run the document's own code: a
// fuzz build has no widgets, and a box would wait for an answer. Every box
// is answered with OK.
#include "platform/ui/Dialogs.h"

void ShowMessage(const QString&) {}

int MessageDlg(const QString&, TMsgDlgType, TMsgDlgButtons, int) { return mrOk; }
