#pragma once
// The real printer: the CUPS queues and, always last, a printer that prints
// to a PDF file, over Qt's printer settings. Jobs are drawn with Qt's PDF
// writer into a spool of ours (PrintSpool.h), so that aborting one prints
// nothing and replaces no file.
#include <QMarginsF>
#include <QPrinter>

#include <functional>
#include <memory>
#include <optional>

#include "platform/print/Printer.h"

class QPainter;
class QPdfWriter;
class TPrintSpool;

// The PDF printer in the list (Qt's own German name for it), and the file
// it proposes.
QString PdfPrinterName();
QString ProposedPdfFileName();

struct TQtPrinterOptions {
    // Every printer works at this resolution: Qt's 1200 dpi for the PDF
    // printer would make bands of a few rows and a huge file.
    int Resolution = 600;
    // In place of the printers' own smallest margins, in millimetres (tests
    // give the PDF printer an unprintable border this way).
    std::optional<QMarginsF> MinimumMargins;
};

class TQtPrinter : public TPrinter {
public:
    explicit TQtPrinter(TQtPrinterOptions options = {});
    ~TQtPrinter() override;

    QStringList Printers() override;
    int PrinterIndex() override { return FIndex; }
    void SetPrinterIndex(int index) override;
    int GetDeviceCaps(TDeviceCap cap) override;
    int PageWidth() override;
    int PageHeight() override;

    void BeginDoc() override;
    void NewPage() override;
    void EndDoc() override;
    void Abort() override;
    bool Printing() const override { return FPainter != nullptr; }
    bool Aborted() const override { return FAborted; }
    TCanvas& Canvas() override;

    bool ExecutePrintDialog(QWidget* owner, int& copies) override;
    bool ExecuteSetupDialog(QWidget* owner) override;

    // Qt's settings of the current printer: page layout, output file.
    const QPrinter& QtPrinter() const { return FPrinter; }
    bool IsPdf(int index) const { return index == FQueues.size(); }
    // Sets a printer up for the list entry at index, at our resolution with
    // the smallest margins it allows; the setup dialog's scratch printer too.
    void Configure(QPrinter& printer, int index) const;
    // Takes the choice of the setup dialog: the printer and its page.
    void ApplySetup(int index, const QPageLayout& layout);
    // The page setup dialog ("Eigenschaften") on a printer.
    bool ExecutePageSetup(QWidget* owner, QPrinter& printer);

    // Tests: answers in place of Qt's print and page setup dialogs; they may
    // change the printer as the user would (output file, copies, page).
    using TDialogAnswer = std::function<bool(QPrinter& printer)>;
    void SetPrintDialogAnswer(TDialogAnswer answer) { FPrintAnswer = std::move(answer); }
    void SetPageSetupAnswer(TDialogAnswer answer) { FPageSetupAnswer = std::move(answer); }

private:
    void ApplyMargins(QPrinter& printer) const;
    // The entry of the list that the printer's settings name.
    int IndexOf(const QPrinter& printer);
    void EndJob();

    TQtPrinterOptions FOptions;
    QStringList FQueues;
    int FIndex = 0;
    QPrinter FPrinter;
    bool FAborted = false;
    std::unique_ptr<TPrintSpool> FSpool;
    std::unique_ptr<QPdfWriter> FWriter;
    std::unique_ptr<QPainter> FPainter;
    std::unique_ptr<TCanvas> FCanvas;
    TDialogAnswer FPrintAnswer;
    TDialogAnswer FPageSetupAnswer;
};
