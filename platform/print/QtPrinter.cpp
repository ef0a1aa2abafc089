#include "platform/print/QtPrinter.h"

#include "platform/graphics/Graphics.h"
#include "platform/print/PrintSpool.h"
#include "platform/print/PrinterSetup.h"
#include "platform/system/Application.h"

#include <QDir>
#include <QEvent>
#include <QPageSetupDialog>
#include <QPainter>
#include <QPdfWriter>
#include <QPrintDialog>
#include <QPrinterInfo>
#include <QStandardPaths>

#include <cmath>

namespace {

int RoundToInt(long double value) { return static_cast<int>(std::lrint(value)); }

// A print is copies of one page: no pages to choose (from/to, a list, odd or
// even) and nothing to collate. Qt's dialog shows its page group again each
// time it is shown, whatever its options say, so it is hidden on showing.
class TOnePageDialogFilter : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show)
            for (const char* name : {"gbPrintRange", "collate"})
                if (auto* widget = watched->findChild<QWidget*>(QLatin1String(name))) widget->hide();
        return false;
    }
};

}  // namespace

QString PdfPrinterName() { return QStringLiteral("In PDF-Datei drucken"); }

QString ProposedPdfFileName() {
    QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (folder.isEmpty() || !QDir(folder).exists()) folder = QDir::homePath();
    return folder + QStringLiteral("/TamoPrint-Dokument.pdf");
}

TQtPrinter::TQtPrinter(TQtPrinterOptions options)
    : FOptions(std::move(options)), FQueues(QPrinterInfo::availablePrinterNames()), FPrinter(QPrinter::HighResolution) {
    // The queue CUPS calls the default, else the first one, else the PDF file.
    int index = int(FQueues.indexOf(QPrinterInfo::defaultPrinterName()));
    // indexOf answers -1 for a default that is missing or not in the list. With no queues size()
    // is 0, and entry 0 is then the PDF printer.
    if (index < 0) index = FQueues.isEmpty() ? int(FQueues.size()) : 0;
    SetPrinterIndex(index);
}

TQtPrinter::~TQtPrinter() {
    // The open job is dropped, not sent: its spool is destroyed uncommitted.
    if (Printing()) Abort();
}

QStringList TQtPrinter::Printers() { return FQueues + QStringList{PdfPrinterName()}; }

void TQtPrinter::SetPrinterIndex(int index) {
    if (Printing()) throw EPrinter(QStringLiteral("Der Drucker kann während des Druckens nicht gewechselt werden."));
    // An index equal to FQueues.size() is valid, as it names the PDF entry.
    if (index < 0 || index > FQueues.size()) throw EPrinter(QStringLiteral("Druckerindex außerhalb des Bereichs."));
    Configure(FPrinter, index);
    FIndex = index;
}

void TQtPrinter::Configure(QPrinter& printer, int index) const {
    if (IsPdf(index)) {
        printer.setOutputFormat(QPrinter::PdfFormat);
    } else {
        // A file name left from the PDF printer would make this one print to
        // a file as well.
        printer.setOutputFileName(QString());
        printer.setOutputFormat(QPrinter::NativeFormat);
        printer.setPrinterName(FQueues[index]);
    }
    // Resolution and margins come last because they apply to the format and queue just chosen; the
    // smallest margins depend on that printer.
    printer.setResolution(FOptions.Resolution);
    ApplyMargins(printer);
}

void TQtPrinter::ApplyMargins(QPrinter& printer) const {
    // Our own margins do the layout: the printer's page is its whole
    // printable area.
    QPageLayout layout = printer.pageLayout();
    if (FOptions.MinimumMargins) {
        // The unit goes first, since the margins that follow are read in it. The minimum goes
        // before the margins because a layout in standard mode refuses margins below its minimum.
        layout.setUnits(QPageLayout::Millimeter);
        layout.setMinimumMargins(*FOptions.MinimumMargins);
        layout.setMargins(*FOptions.MinimumMargins);
    } else {
        layout.setMargins(layout.minimumMargins());
    }
    printer.setPageLayout(layout);
}

int TQtPrinter::IndexOf(const QPrinter& printer) {
    // PDF output decides before the name does: a queue may still be named in the settings while
    // the job goes to a file.
    if (printer.outputFormat() == QPrinter::PdfFormat) return int(FQueues.size());
    qsizetype index = FQueues.indexOf(printer.printerName());
    if (index < 0) {
        // A queue that came after the list was read.
        FQueues = QPrinterInfo::availablePrinterNames();
        index = FQueues.indexOf(printer.printerName());
    }
    return index < 0 ? int(FQueues.size()) : int(index);
}

int TQtPrinter::GetDeviceCaps(TDeviceCap cap) {
    const int dpi = FPrinter.resolution();
    const QPageLayout layout = FPrinter.pageLayout();
    // The sheet from its size in millimetres: Qt's own pixel size of it goes
    // through whole points (A4 would be 4958 pixels wide at 600 dpi).
    const QRectF sheet = layout.fullRect(QPageLayout::Millimeter);
    const QRect area = layout.paintRectPixels(dpi);
    switch (cap) {
    case LOGPIXELSX:
    case LOGPIXELSY: return dpi;
    // A4 upright at 600 dpi: 210 * 600 / 25.4 is 4960.6, so 4961.
    case PHYSICALWIDTH: return RoundToInt(static_cast<long double>(sheet.width()) * dpi / 25.4L);
    case PHYSICALHEIGHT: return RoundToInt(static_cast<long double>(sheet.height()) * dpi / 25.4L);
    // The way back to millimetres: an area 4800 pixels wide at 600 dpi is 203.2 mm and is reported
    // as 203.
    case HORZSIZE: return RoundToInt(area.width() * 25.4L / dpi);
    case VERTSIZE: return RoundToInt(area.height() * 25.4L / dpi);
    // The area is measured from the sheet's corner, so its left and top are the margins in pixels.
    case PHYSICALOFFSETX: return area.left();
    case PHYSICALOFFSETY: return area.top();
    }
    return 0;
}

int TQtPrinter::PageWidth() { return FPrinter.pageLayout().paintRectPixels(FPrinter.resolution()).width(); }

int TQtPrinter::PageHeight() { return FPrinter.pageLayout().paintRectPixels(FPrinter.resolution()).height(); }

void TQtPrinter::BeginDoc() {
    if (Printing()) throw EPrinter(QStringLiteral("Es wird bereits gedruckt."));
    FAborted = false;
    std::unique_ptr<TPrintSpool> spool = IsPdf(FIndex)
                                             ? TPrintSpool::ToFile(FPrinter.outputFileName())
                                             : TPrintSpool::ToQueue(FQueues[FIndex], CupsJobOptions(FPrinter));
    auto writer = std::make_unique<QPdfWriter>(&spool->Device());
    writer->setResolution(FPrinter.resolution());
    writer->setPageLayout(FPrinter.pageLayout());
    writer->setTitle(Title);
    writer->setCreator(Application::Title());
    auto painter = std::make_unique<QPainter>();
    if (!painter->begin(writer.get())) throw EPrinter(QStringLiteral("Der Druckauftrag kann nicht begonnen werden."));
    FSpool = std::move(spool);
    FWriter = std::move(writer);
    FPainter = std::move(painter);
    FCanvas = std::make_unique<TCanvas>(FPainter.get(), QSize(PageWidth(), PageHeight()));
    // Qt's PDF writer knows no colour mode: the page is drawn in grey.
    FCanvas->Greyscale = FPrinter.colorMode() == QPrinter::GrayScale;
}

void TQtPrinter::NewPage() {
    if (!Printing()) throw EPrinter(QStringLiteral("Es wird nicht gedruckt."));
    // The same painter and canvas go on to the new page. After a failure the job is still open,
    // and Abort() or EndDoc() has to close it.
    if (!FWriter->newPage()) throw EPrinter(QStringLiteral("Es kann keine neue Seite begonnen werden."));
}

// Frees in order of use: the canvas draws with the painter, and the painter paints on the writer.
// FSpool is left to the caller, which commits or drops it. The null checks let Abort() run without
// a job.
void TQtPrinter::EndJob() {
    FCanvas.reset();
    if (FPainter && FPainter->isActive()) FPainter->end();
    FPainter.reset();
    FWriter.reset();
}

void TQtPrinter::EndDoc() {
    if (!Printing()) throw EPrinter(QStringLiteral("Es wird nicht gedruckt."));
    FCanvas.reset();
    // Ending the painter completes the PDF, so it must come before Commit. The result is kept here
    // because EndJob ignores it.
    const bool ended = FPainter->end();
    EndJob();
    // Moved into a local so that the spool is destroyed on return even when Commit throws;
    // Printing() is false by then and a new job can begin.
    const std::unique_ptr<TPrintSpool> spool = std::move(FSpool);
    if (!ended) throw EPrinter(QStringLiteral("Der Druckauftrag kann nicht abgeschlossen werden."));
    spool->Commit(Title);
}

void TQtPrinter::Abort() {
    EndJob();
    FSpool.reset();  // the spool file goes, unsent and never renamed
    FAborted = true;
}

TCanvas& TQtPrinter::Canvas() {
    if (!FCanvas) throw EPrinter(QStringLiteral("Es wird nicht gedruckt."));
    return *FCanvas;
}

bool TQtPrinter::ExecutePrintDialog(QWidget* owner, int& copies) {
    // A .pdf name turns any printer into the PDF printer: proposed only for it.
    if (IsPdf(FIndex) && FPrinter.outputFileName().isEmpty()) FPrinter.setOutputFileName(ProposedPdfFileName());
    FPrinter.setCopyCount(std::max(1, copies));
    bool confirmed = false;
    if (FPrintAnswer) {
        confirmed = FPrintAnswer(FPrinter);
    } else {
        QPrintDialog dialog(&FPrinter, owner);
        dialog.setOption(QAbstractPrintDialog::PrintSelection, false);
        dialog.setOption(QAbstractPrintDialog::PrintPageRange, false);
        dialog.setOption(QAbstractPrintDialog::PrintCurrentPage, false);
        dialog.setOption(QAbstractPrintDialog::PrintCollateCopies, false);
        TOnePageDialogFilter onePage;
        dialog.installEventFilter(&onePage);
        confirmed = dialog.exec() == QDialog::Accepted;
    }
    if (confirmed) {
        copies = FPrinter.copyCount();
        FPrinter.setPrintRange(QPrinter::AllPages);
        // Each copy is a page of the job; left at N, the queue would print
        // every page N times.
        FPrinter.setCopyCount(1);
        FIndex = IndexOf(FPrinter);
    }
    FPrinter.setResolution(FOptions.Resolution);
    ApplyMargins(FPrinter);
    return confirmed;
}

bool TQtPrinter::ExecuteSetupDialog(QWidget* owner) {
    auto form = MakeForm<TPrinterSetupForm>(*this);
    if (owner) form->SetPopupParent(owner);
    return form->ShowModal() == mrOk;
}

bool TQtPrinter::ExecutePageSetup(QWidget* owner, QPrinter& printer) {
    if (FPageSetupAnswer) return FPageSetupAnswer(printer);
    QPageSetupDialog dialog(&printer, owner);
    return dialog.exec() == QDialog::Accepted;
}

void TQtPrinter::ApplySetup(int index, const QPageLayout& layout) {
    // This goes first because it resets the printer through Configure, and because it throws
    // during a job before the page is touched. From layout only size and orientation are taken;
    // the margins are worked out again for the new page.
    SetPrinterIndex(index);
    FPrinter.setPageSize(layout.pageSize());
    FPrinter.setPageOrientation(layout.orientation());
    ApplyMargins(FPrinter);
}
