/*
 * Loads a stored picture and shows it in the modal print dialog. PrintPictureFile points the
 * printer component at a local picture for one call, and Execute moves that picture's graphic into
 * the form and back. Destructors undo both loans, so the component and the picture are restored on
 * an exception too.
 */
#include "printing/TamoPrint.h"

#include "core/Tools.h"
#include "platform/print/Printer.h"
#include "platform/system/Exceptions.h"
#include "platform/ui/Dialogs.h"
#include "printing/PrinterTools.h"
#include "printing/TamoPrintFormUnit.h"

#include <new>

namespace {

// The dialog works on the printer's picture and hands it back whatever
// happens: lent, not copied, so a large picture is held once.
class TLentPicture {
public:
    TLentPicture(TPicture& owner, TPicture& borrower) : FOwner(owner), FBorrower(borrower) {
        FBorrower.SetGraphic(FOwner.TakeGraphic());
    }
    // Moves back whatever graphic the borrower holds at this moment, so both pictures must still
    // be alive here.
    ~TLentPicture() { FOwner.SetGraphic(FBorrower.TakeGraphic()); }
    TLentPicture(const TLentPicture&) = delete;
    TLentPicture& operator=(const TLentPicture&) = delete;

private:
    TPicture& FOwner;
    TPicture& FBorrower;
};

class TBorrowedPicture {
public:
    TBorrowedPicture(TTamoPrinter& printer, TPicture& picture) : FPrinter(printer) { FPrinter.SetPicture(&picture); }
    ~TBorrowedPicture() { FPrinter.SetPicture(nullptr); }
    TBorrowedPicture(const TBorrowedPicture&) = delete;
    TBorrowedPicture& operator=(const TBorrowedPicture&) = delete;

private:
    TTamoPrinter& FPrinter;
};

}  // namespace

TTamoPrinter::TTamoPrinter() = default;
TTamoPrinter::~TTamoPrinter() = default;

bool TTamoPrinter::Execute(QWidget* owner) {
    if (TPrinterTool::Printer().Printers().isEmpty()) {
        ShowMessage(
            QStringLiteral("Die Druckdialogbox kann nicht aufgerufen werden, da kein Druckertreiber installiert ist."));
        return false;
    }
    const std::unique_ptr<TTamoPrintForm> form = MakeForm<TTamoPrintForm>();
    if (owner) form->SetPopupParent(owner);
    // Declared after the form, so it is destroyed first and takes the graphic back while
    // form->Picture still exists.
    const TLentPicture lent(*FPicture, form->Picture);
    form->PictureChanged();
    form->ShowModal();
    return true;
}

void PrintPictureFile(TTamoPrinter& printer, const QString& storedName, const QString& referenceFile, QWidget* owner) {
    TPicture loaded;
    if (LoadPicture(storedName, referenceFile, loaded) != lpOK) {
        ShowMessage(QStringLiteral("Fehler beim Laden des Bildes!"));
        return;
    }
    try {
        // Lives inside the try block: the printer is back on its own empty picture before a
        // handler shows its message, and before loaded is destroyed.
        const TBorrowedPicture borrowed(printer, loaded);
        printer.Execute(owner);
    } catch (const EOutOfMemory&) {
        ShowMessage(QStringLiteral("Zu wenig Arbeitsspeicher!"));
    } catch (const std::bad_alloc&) {
        ShowMessage(QStringLiteral("Zu wenig Arbeitsspeicher!"));
    }
}
