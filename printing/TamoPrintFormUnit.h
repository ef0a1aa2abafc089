#pragma once
// The print dialog: four page margins in centimetres, or the picture fitted
// to the sheet; a zoomable preview of the page; the printer's choice and
// setup; printing any number of copies, one page each.
#include "platform/graphics/Graphics.h"
#include "platform/print/Printer.h"
#include "platform/ui/Forms.h"
#include "printing/PrinterTools.h"
#include "ui_TamoPrintForm.h"

#include <memory>

class QDoubleSpinBox;

// The sheet as the fit sees it, in millimetres.
struct TSheet {
    long double PaperWidth, PaperHeight;
    long double PrintableWidth, PrintableHeight;
    long double UnprintableLeft, UnprintableTop, UnprintableRight, UnprintableBottom;
    static TSheet Of(const TPrinterTool& Tool);
};

// Page margins in centimetres.
struct TMargins {
    long double Left, Top, Right, Bottom;
};

// The margins that fit a picture of PictureWidth × PictureHeight
// millimetres (at the printer's resolution) to the sheet. With proportions
// kept the picture spans the width, or the height when it would be taller
// than the printable area; equal margins use the largest unprintable margin
// all round; centring centres it in the other direction. The far margins
// take up the rest and may come out negative. Needs a picture size above 0
// only when proportions are kept.
TMargins FitMargins(const TSheet& Sheet, long double PictureWidth, long double PictureHeight, bool SameBorders,
                    bool KeepProportions, bool Center);

// Sets an edit's value without its change handler running.
void SetSpinValueQuiet(QDoubleSpinBox* Edit, long double Value);

class TTamoPrintForm : public TForm, public Ui::TamoPrintForm {
    Q_OBJECT
public:
    TTamoPrintForm();
    ~TTamoPrintForm() override;

    TPrintDialog PrintDialog;
    TPrinterSetupDialog PrinterSetupDialog;

    long double Zoom = 1.0L;
    // The picture laid out, previewed and printed. Call PictureChanged after
    // giving it another graphic.
    TPicture Picture;
    void PictureChanged();
    std::unique_ptr<TBitmap> PreviewBitmap;
    std::unique_ptr<TPrinterTool> PrinterTool;
    // Centimetres from the sheet's edges to the picture's.
    long double LeftMargin = 0, TopMargin = 0, RightMargin = 0, BottomMargin = 0;

    void UpdateLayout();
    void DrawPage(TCanvas& Canvas, int PageWidth, int PageHeight, bool Preview);
    void RenderPreview();
    void RefreshPreview();
    bool ConfirmMarginsOutside();

    void OnePagePreviewPaintBoxPaint(QPainter& painter);
    void opLeftEditChange();
    void opRightEditChange();
    void opTopEditChange();
    void opBottomEditChange();
    void StretchCheckClick();
    void KeepProportionsCheckClick();
    void CenterCheckClick();
    void SameBordersCheckClick();
    void PrinterSetupBtnClick();
    void PrintOnePageBtnClick();
    void ZoomInPreviewClick();
    void ZoomOutPreviewClick();
    void ZoomVisiblePreviewClick();
    void Button1Click();
    void Button2Click();
    void Button3Click();

protected:
    void FormCreate() override;
    void FormActivate() override;
    void FormResize() override;
    void FormCloseQuery(bool& CanClose) override;

private:
    void MarginChange(QDoubleSpinBox* Edit, long double& Margin, long double LowerBound, long double Opposite,
                      long double SheetLength);
    void PrintCopies(int Copies);

    // The 24-bit copy the bands are cut from when the picture is no 24-bit
    // bitmap: made once while the dialog is open.
    std::unique_ptr<TBitmap> FSource;
    bool FPrinting = false;
};
