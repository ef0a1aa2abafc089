#include "platform/ui/MainForm.h"

#include <QPointer>
#include <QWidget>

namespace Application {
namespace {
QPointer<QWidget>& TheMainForm() {
    static QPointer<QWidget> form;
    return form;
}
}  // namespace

QWidget* MainForm() { return TheMainForm().data(); }
void SetMainForm(QWidget* form) { TheMainForm() = form; }
}  // namespace Application
