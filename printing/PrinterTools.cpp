#include "printing/PrinterTools.h"

#include "platform/graphics/Graphics.h"
#include "platform/print/Printer.h"
#include "printing/Units.h"

#include <QImage>

#include <algorithm>
#include <cmath>
#include <new>

// ---------------------------------------------------------------- TPrinterTool

TPrinterTool::TPrinterTool() { Refresh(); }

TPrinter& TPrinterTool::Printer() { return ::Printer(); }

void TPrinterTool::RaiseNoPrinter() { throw ENoPrinterException(); }

void TPrinterTool::Refresh() {
    TPrinter& printer = Printer();
    const QStringList printers = printer.Printers();
    // Thrown before any field changes, so a failed Refresh keeps the earlier values. The
    // constructor calls Refresh too, so no TPrinterTool can be created without a printer.
    if (printers.isEmpty()) RaiseNoPrinter();
    const int index = printer.PrinterIndex();
    // An index outside the list leaves the name empty and is no error.
    PrinterName = index >= 0 && index < printers.size() ? printers[index] : QString();
    DpiX = printer.GetDeviceCaps(LOGPIXELSX);
    DpiY = printer.GetDeviceCaps(LOGPIXELSY);
    SetResolution(DpiX, DpiY);
    PaperWidth = PixelToMMX(printer.GetDeviceCaps(PHYSICALWIDTH));
    PaperHeight = PixelToMMY(printer.GetDeviceCaps(PHYSICALHEIGHT));
    // HORZSIZE and VERTSIZE are already in millimetres, unlike the paper size and offsets, which
    // come in device pixels.
    PrintableWidth = printer.GetDeviceCaps(HORZSIZE);
    PrintableHeight = printer.GetDeviceCaps(VERTSIZE);
    UnprintableLeft = PixelToMMX(printer.GetDeviceCaps(PHYSICALOFFSETX));
    UnprintableTop = PixelToMMY(printer.GetDeviceCaps(PHYSICALOFFSETY));
    // The device reports no right or bottom margin, so they are what remains: paper 210, left 5
    // and printable 200 leave 5.
    UnprintableRight = PaperWidth - (UnprintableLeft + PrintableWidth);
    UnprintableBottom = PaperHeight - (UnprintableTop + PrintableHeight);
}

void TPrinterTool::Setup(TPrinterSetupDialog& Dialog) {
    // A cancelled setup keeps the values as they are.
    if (Dialog.Execute()) Refresh();
}

// ---------------------------------------------------------------- banding

std::vector<TBand> PlanBands(int SourceWidth, int SourceHeight, int DestWidth, int DestHeight) {
    std::vector<TBand> bands;
    if (SourceWidth <= 0 || SourceHeight <= 0 || DestWidth <= 0 || DestHeight <= 0) return bands;
    const long double scaleX = static_cast<long double>(DestWidth) / SourceWidth;
    const long double scaleY = static_cast<long double>(DestHeight) / SourceHeight;
    const long double rowBytes = RoundExtended(SourceWidth * scaleX) * 3;
    // The bands are sized by what is drawn: destination rows of three bytes
    // a pixel that fit the budget, one at least when one row alone is larger.
    const int destRows = rowBytes > MaxBandBytes ? 1 : static_cast<int>(std::floor(MaxBandBytes / rowBytes));
    // Both edges of a source row rounded from its position, so the bands
    // neither overlap nor leave a row between them.
    const auto edge = [&](long double row) { return RoundToPixels(row * scaleY); };
    if (scaleY <= destRows) {
        // Whole source rows a band, as many as fit the budget to the
        // nearest row; a band that the rounding would make more than one
        // row too high takes fewer.
        const int rows = std::max(1, RoundToPixels(destRows / scaleY));
        for (int row = 0; row < SourceHeight;) {
            int take = std::min(rows, SourceHeight - row);
            const int top = edge(row);
            while (take > 1 && edge(static_cast<long double>(row) + take) - top > destRows + 1) --take;
            const int bottom = edge(static_cast<long double>(row) + take);
            bands.push_back({row, take, top, bottom - top});
            row += take;
        }
        return bands;
    }
    // One source row is drawn higher than a band may be (a small picture
    // much enlarged): each such row is drawn in several bands.
    for (int row = 0; row < SourceHeight; ++row) {
        const int bottom = edge(static_cast<long double>(row) + 1);
        for (int top = edge(row); top < bottom; top += destRows)
            bands.push_back({row, 1, top, std::min(destRows, bottom - top)});
    }
    return bands;
}

// The result is borrowed: it belongs either to Picture or to Copy, and both must outlive its use.
// A filled Copy is returned without a look at its origin, so keep one Copy for each picture.
TBitmap* BandSource(const TPicture& Picture, std::unique_ptr<TBitmap>& Copy) {
    TGraphic* graphic = Picture.Graphic();
    if (!graphic || graphic->Empty()) return nullptr;
    if (auto* bitmap = dynamic_cast<TBitmap*>(graphic); bitmap && bitmap->PixelFormat() == pf24bit) return bitmap;
    if (Copy) return Copy.get();
    const int w = graphic->Width(), h = graphic->Height();
    GraphicsLimits::CheckPictureSize(w, h);
    try {
        auto source = std::make_unique<TBitmap>();
        source->SetPixelFormat(pf24bit);
        source->SetSize(w, h);  // white, so transparent parts print as paper
        graphic->Draw(source->Canvas(), QRect(0, 0, w, h));
        source->Canvas().Release();
        // Copy is set only after drawing succeeded, so an exception leaves it empty.
        Copy = std::move(source);
        return Copy.get();
    } catch (const std::bad_alloc&) {
        throw EOutOfMemory();
    }
}

void StretchDIBToCanvas(int X, int Y, int DestWidth, int DestHeight, int XSrc, int YSrc, int SrcWidth, int SrcHeight,
                        TBitmap& Bitmap, TCanvas& Canvas) {
    QImage pixels = Bitmap.View();
    // Falls back to ToQImage when the bitmap offers no view.
    if (pixels.isNull()) pixels = Bitmap.ToQImage();
    Canvas.DrawImage(QRect(X, Y, DestWidth, DestHeight), pixels, QRect(XSrc, YSrc, SrcWidth, SrcHeight));
}

void DrawBitmapBanded(TBitmap& Source, int X, int Y, int DestWidth, int DestHeight, TCanvas& Canvas) {
    // The band loop reads three bytes a pixel. Other formats are converted in a local bitmap, and
    // the nested call then takes the direct path.
    if (Source.PixelFormat() != pf24bit) {
        TBitmap converted(Source);
        converted.SetPixelFormat(pf24bit);
        DrawBitmapBanded(converted, X, Y, DestWidth, DestHeight, Canvas);
        return;
    }
    const int width = Source.Width();
    try {
        for (const TBand& band : PlanBands(width, Source.Height(), DestWidth, DestHeight)) {
            // Neighbouring edges can round to the same destination row, which leaves the band no
            // height.
            if (band.DestHeight <= 0) continue;  // rows a reduction leaves out
            // The band's source rows in place, without a copy.
            const QImage rows(Source.ScanLine(band.SourceRow), width, band.SourceRows, Source.BytesPerScanLine(),
                              QImage::Format_BGR888);
            // The band is scaled to its final size here, so the transfer to the canvas below is
            // one to one.
            TBitmap scaled;
            scaled.SetPixelFormat(pf24bit);
            scaled.SetSize(DestWidth, band.DestHeight);
            scaled.Canvas().DrawImage(QRect(0, 0, DestWidth, band.DestHeight), rows, rows.rect());
            scaled.Canvas().Release();
            StretchDIBToCanvas(X, Y + band.DestTop, DestWidth, band.DestHeight, 0, 0, DestWidth, band.DestHeight,
                               scaled, Canvas);
        }
    } catch (const std::bad_alloc&) {
        // Bands drawn before memory ran out stay on the canvas.
        throw EOutOfMemory();
    }
}

void DrawPictureBanded(const TPicture& Picture, int X, int Y, int DestWidth, int DestHeight, TCanvas& Canvas) {
    if (DestWidth <= 0 || DestHeight <= 0) return;
    // Declared out here because source may point into it until drawing has ended.
    std::unique_ptr<TBitmap> copy;
    if (TBitmap* source = BandSource(Picture, copy)) DrawBitmapBanded(*source, X, Y, DestWidth, DestHeight, Canvas);
}
