// Printing a large picture on A4 with the PDF printer, band by band, beside
// one drawImage of the picture scaled whole on the same printer; and the
// preview drawn again after a margin change.
#include <benchmark/benchmark.h>

#include <QDoubleSpinBox>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QTemporaryDir>

#include <cstdint>
#include <memory>

#include "BenchSupport.h"
#include "platform/graphics/Graphics.h"
#include "platform/print/QtPrinter.h"
#include "printing/PrinterTools.h"
#include "printing/TamoPrintFormUnit.h"
#include "printing/Units.h"

namespace {

std::unique_ptr<TBitmap> PhotoLike(int w, int h, TPixelFormat format) {
    auto bmp = std::make_unique<TBitmap>();
    bmp->FromQImage(Bench::PhotoLike(w, h), pf24bit);
    bmp->SetPixelFormat(format);
    return bmp;
}

const TPicture& BigPicture() {
    static const std::unique_ptr<TPicture> picture = [] {
        auto p = std::make_unique<TPicture>();
        p->SetGraphic(PhotoLike(6000, 4000, pf24bit));
        return p;
    }();
    return *picture;
}

// The picture between 2.5 cm margins on A4, in the printer's pixels.
QRect Destination(TPrinter& printer) {
    const int dpi = printer.GetDeviceCaps(LOGPIXELSX);
    const int margin = int(std::nearbyint(25 / 25.4 * dpi));
    return QRect(margin, margin, printer.PageWidth() - 2 * margin, printer.PageHeight() - 2 * margin);
}

struct TPdfPrinter {
    explicit TPdfPrinter(int dpi) : Printer(TQtPrinterOptions{dpi, std::nullopt}) {
        Printer.SetPrinterIndex(int(Printer.Printers().size()) - 1);
        File = Dir.filePath(QStringLiteral("bench.pdf"));
        Printer.SetPrintDialogAnswer([this](QPrinter& p) {
            p.setOutputFileName(File);
            return true;
        });
        int copies = 1;
        Printer.ExecutePrintDialog(nullptr, copies);
    }
    QTemporaryDir Dir;
    QString File;
    TQtPrinter Printer;
};

void PrintBanded(TPdfPrinter& pdf) {
    pdf.Printer.BeginDoc();
    const QRect dest = Destination(pdf.Printer);
    DrawPictureBanded(BigPicture(), dest.x(), dest.y(), dest.width(), dest.height(), pdf.Printer.Canvas());
    pdf.Printer.EndDoc();
}

void PrintWhole(TPdfPrinter& pdf) {
    pdf.Printer.BeginDoc();
    const QRect dest = Destination(pdf.Printer);
    auto* bitmap = static_cast<TBitmap*>(BigPicture().Graphic());
    // What printing without bands comes to: the picture at page resolution.
    const QImage whole = bitmap->View().scaled(dest.size(), Qt::IgnoreAspectRatio, Qt::FastTransformation);
    pdf.Printer.Canvas().Painter().drawImage(dest.topLeft(), whole);
    pdf.Printer.EndDoc();
}

void RunPrint(benchmark::State& state, void (*print)(TPdfPrinter&)) {
    BigPicture();
    TPdfPrinter pdf(int(state.range(0)));
    for (auto _ : state) print(pdf);
    state.counters["peak_MiB"] = Bench::PeakMiB([&] { print(pdf); });
    state.counters["file_MiB"] = double(QFileInfo(pdf.File).size()) / (1024.0 * 1024.0);
    UseScreenResolution();
}

void BM_PrintBanded6000x4000OnA4(benchmark::State& state) { RunPrint(state, PrintBanded); }
void BM_PrintWholeDrawImage6000x4000OnA4(benchmark::State& state) { RunPrint(state, PrintWhole); }

// The preview of the print dialog drawn again after a margin change, at
// zoom 1.0 and 5.0 (range 0, in tenths), for a 24-bit picture, which the
// bands are cut from directly, and a 32-bit one, whose 24-bit copy is made
// once while the dialog is open (range 1).
void BM_RenderPreviewAfterMarginChange(benchmark::State& state) {
    TPdfPrinter pdf(600);
    SetPrinterForTesting(&pdf.Printer);
    {
        auto form = MakeForm<TTamoPrintForm>();
        form->Picture.SetGraphic(PhotoLike(6000, 4000, state.range(1) == 24 ? pf24bit : pf32bit));
        form->PictureChanged();
        form->Show();
        form->Zoom = static_cast<long double>(state.range(0)) / 10;
        form->RefreshPreview();
        double margin = 2.5;
        for (auto _ : state) {
            margin = margin == 2.5 ? 2.6 : 2.5;
            form->opLeftEdit->setValue(margin);
        }
        state.counters["preview_px"] = double(form->PreviewBitmap->Width()) * form->PreviewBitmap->Height();
    }
    SetPrinterForTesting(nullptr);
    UseScreenResolution();
}

}  // namespace

BENCHMARK(BM_PrintBanded6000x4000OnA4)
    ->Arg(300)
    ->Arg(600)
    ->Arg(1200)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);
BENCHMARK(BM_PrintWholeDrawImage6000x4000OnA4)
    ->Arg(300)
    ->Arg(600)
    ->Arg(1200)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);
BENCHMARK(BM_RenderPreviewAfterMarginChange)
    ->Args({10, 24})
    ->Args({50, 24})
    ->Args({10, 32})
    ->Args({50, 32})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
