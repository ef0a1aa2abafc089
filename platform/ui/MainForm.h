#pragma once
// The program's main form: message boxes without an active window sit over
// it, and the program ends when it closes.
#include "platform/system/Application.h"

class QWidget;

namespace Application {
QWidget* MainForm();
void SetMainForm(QWidget* form);
}  // namespace Application
