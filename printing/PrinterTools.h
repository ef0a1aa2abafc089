#pragma once
// What the current printer measures, and the banded drawing of a picture
// onto a printer page or a preview bitmap.
#include <QString>

#include <memory>
#include <vector>

#include "platform/system/Exceptions.h"

class TBitmap;
class TCanvas;
class TPicture;
class TPrinter;
class TPrinterSetupDialog;

class ENoPrinterException : public Exception {
public:
    ENoPrinterException() : Exception(QStringLiteral("Kein Drucker installiert!")) {}
};

// A snapshot of the current printer, in millimetres unless named otherwise.
// Reading it leaves the process-wide resolution at the printer's.
class TPrinterTool {
public:
    // Raises ENoPrinterException when no printer is installed.
    TPrinterTool();

    QString PrinterName;
    int DpiX = 0;
    int DpiY = 0;
    long double PaperWidth = 0;
    long double PaperHeight = 0;
    long double PrintableWidth = 0;   // whole millimetres, as the device reports them
    long double PrintableHeight = 0;  //
    long double UnprintableLeft = 0;
    long double UnprintableTop = 0;
    // These two take up the rounding of the printable size, so they may
    // come out a hair below 0.
    long double UnprintableRight = 0;
    long double UnprintableBottom = 0;

    static TPrinter& Printer();
    void Refresh();
    // Runs the dialog; reads the printer anew when the user confirms it.
    void Setup(TPrinterSetupDialog& Dialog);
    [[noreturn]] static void RaiseNoPrinter();
};

// The byte budget of one scaled band.
constexpr int MaxBandBytes = 512000;

// One band of the banded drawing: source rows [SourceRow, SourceRow +
// SourceRows) become destination rows [DestTop, DestTop + DestHeight) below
// the drawing's top. A source row drawn higher than a band may be is
// drawn by several bands, each with that row alone.
struct TBand {
    int SourceRow, SourceRows, DestTop, DestHeight;
    bool operator==(const TBand&) const = default;
};

// The bands for a source of SourceWidth × SourceHeight drawn at DestWidth ×
// DestHeight: each draws at most one destination row more than fits
// MaxBandBytes (at least one row), and they tile the destination exactly,
// without overlap or gap.
// Empty for sizes of 0 or less.
std::vector<TBand> PlanBands(int SourceWidth, int SourceHeight, int DestWidth, int DestHeight);

// The 24-bit pixels the bands of a picture are cut from: a 24-bit bitmap
// picture's own, else Copy, made from the picture (white behind transparent
// parts) while it is still null; null for an empty picture. Lack of memory
// (also the memory cap) raises EOutOfMemory.
TBitmap* BandSource(const TPicture& Picture, std::unique_ptr<TBitmap>& Copy);

// Draws Source scaled to DestWidth × DestHeight with its top left corner at
// (X, Y), band by band: besides the source only one scaled band of about
// MaxBandBytes is held, so a page at printer resolution never is. Scaling
// is nearest-neighbour, never smoothed. Nothing is drawn for sizes of 0 or
// less.
void DrawBitmapBanded(TBitmap& Source, int X, int Y, int DestWidth, int DestHeight, TCanvas& Canvas);
// The same for a picture of any class, through BandSource. Errors reach the caller; nothing is
// drawn then.
void DrawPictureBanded(const TPicture& Picture, int X, int Y, int DestWidth, int DestHeight, TCanvas& Canvas);

// A rectangle of a bitmap onto a canvas, one to one when the two sizes
// agree, else stretched without smoothing.
void StretchDIBToCanvas(int X, int Y, int DestWidth, int DestHeight, int XSrc, int YSrc, int SrcWidth, int SrcHeight,
                        TBitmap& Bitmap, TCanvas& Canvas);
