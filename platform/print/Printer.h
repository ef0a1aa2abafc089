#pragma once
// The printer object of the class library: the list of printers with the
// current one, what the current printer measures, one job at a time, and
// the print and printer-setup dialogs that work on it. One per process; tests
// put their own in its place.
#include <QString>
#include <QStringList>

#include "platform/system/Exceptions.h"

class QWidget;
class TCanvas;

// The device capabilities the printing code asks for, in the device's pixels
// unless named otherwise.
enum TDeviceCap {
    LOGPIXELSX,       // pixels per inch across
    LOGPIXELSY,       // pixels per inch down
    PHYSICALWIDTH,    // the whole sheet
    PHYSICALHEIGHT,   //
    HORZSIZE,         // the printable area in whole millimetres
    VERTSIZE,         //
    PHYSICALOFFSETX,  // the sheet's edge to the printable area
    PHYSICALOFFSETY,  //
};

// A job that cannot begin or be handed over.
class EPrinter : public Exception {
public:
    using Exception::Exception;
};

class TPrinter {
public:
    virtual ~TPrinter();

    // The names the printer list shows; on Linux always at least the PDF
    // printer, last.
    virtual QStringList Printers() = 0;
    virtual int PrinterIndex() = 0;
    virtual void SetPrinterIndex(int index) = 0;
    virtual int GetDeviceCaps(TDeviceCap cap) = 0;
    // The printable area in pixels: what a page's canvas covers, with (0, 0)
    // at the area's top left corner.
    virtual int PageWidth() = 0;
    virtual int PageHeight() = 0;

    QString Title;
    // Raises EPrinter when the job cannot begin (nothing is written then).
    virtual void BeginDoc() = 0;
    virtual void NewPage() = 0;
    // Hands the job over; raises EPrinter when that fails.
    virtual void EndDoc() = 0;
    // Throws the job away: nothing is printed, no file is replaced.
    virtual void Abort() = 0;
    virtual bool Printing() const = 0;
    // The last job was aborted (until the next BeginDoc).
    virtual bool Aborted() const = 0;
    // The page being printed; valid between BeginDoc and EndDoc or Abort.
    virtual TCanvas& Canvas() = 0;

    // The platform's dialogs on this printer. The print dialog answers the
    // number of copies chosen; both answer false when cancelled.
    virtual bool ExecutePrintDialog(QWidget* owner, int& copies) = 0;
    virtual bool ExecuteSetupDialog(QWidget* owner) = 0;
};

// The process's printer; the real one is made on first use.
TPrinter& Printer();
// Tests: another printer in its place; null brings the real one back.
void SetPrinterForTesting(TPrinter* printer);

// The print dialog as a form's component: Copies holds the choice of the
// last confirmed showing.
class TPrintDialog {
public:
    explicit TPrintDialog(QWidget* owner = nullptr) : Owner(owner) {}
    QWidget* Owner;
    int Copies = 1;
    bool Execute();
};

class TPrinterSetupDialog {
public:
    explicit TPrinterSetupDialog(QWidget* owner = nullptr) : Owner(owner) {}
    QWidget* Owner;
    bool Execute();
};
