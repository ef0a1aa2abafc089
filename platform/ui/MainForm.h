#pragma once
// The program's main form: message boxes without an active window sit over
// it, and the program ends when it closes.
#include "platform/system/Application.h"

class QWidget;

namespace Application {
QWidget* MainForm();
// From here on the form's closing is watched: once it has closed (and
// stayed hidden) or been freed, the message loop of Run ends.
void SetMainForm(QWidget* form);
// The message loop of the program: makes the form the main form, shows it
// and runs until it has closed. Returns at once without a form, and when
// the form closed before the loop (a document that could not be loaded);
// the program never waits without a window. Other windows closing never
// end it. Answers the loop's exit code (0 when it did not run).
int Run(QWidget* form);
}  // namespace Application
