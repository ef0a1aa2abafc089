/*
 * Gives the process its printer and lets the two dialog components work on it. A test printer
 * takes precedence; otherwise the real one is made on demand and freed by a Qt post routine.
 */
#include "platform/print/Printer.h"

#include "platform/print/QtPrinter.h"

#include <QCoreApplication>

#include <memory>

namespace {

// Not owned: whoever sets it keeps it alive until it is replaced.
TPrinter* gTestPrinter = nullptr;

std::unique_ptr<TPrinter>& RealPrinter() {
    static std::unique_ptr<TPrinter> printer;
    return printer;
}

// Qt's printer settings must go while the application still exists.
void FreeRealPrinter() { RealPrinter().reset(); }

}  // namespace

TPrinter::~TPrinter() = default;

TPrinter& Printer() {
    if (gTestPrinter) return *gTestPrinter;
    std::unique_ptr<TPrinter>& real = RealPrinter();
    if (!real) {
        real = std::make_unique<TQtPrinter>();
        qAddPostRoutine(FreeRealPrinter);
    }
    return *real;
}

void SetPrinterForTesting(TPrinter* printer) { gTestPrinter = printer; }

bool TPrintDialog::Execute() { return Printer().ExecutePrintDialog(Owner, Copies); }

bool TPrinterSetupDialog::Execute() { return Printer().ExecuteSetupDialog(Owner); }
