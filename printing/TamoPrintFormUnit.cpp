/*
 * Lays a picture out on the current printer's sheet, previews it and prints it in one or more
 * copies. The margin fields, in centimetres, are the shared state: they come from FitMargins while
 * the picture is stretched and from the edits otherwise, and DrawPage reads them for preview and
 * paper alike. UpdateLayout rereads the printer, refits the margins and redraws the preview, so
 * the option handlers end in it. The unit conversions depend on a process-wide resolution: the
 * printer's after a Refresh, the screen's once RenderPreview or a print run has finished.
 */
#include "printing/TamoPrintFormUnit.h"

#include "core/Tools.h"
#include "platform/system/Application.h"
#include "platform/system/Logging.h"
#include "platform/system/QuitSignals.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Help.h"
#include "platform/ui/PaintBox.h"
#include "printing/IAmPrinting.h"
#include "printing/Units.h"

#include <QAction>
#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QLocale>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalBlocker>

#include <algorithm>

// The icons are in this static library: registered before the form uses
// them (at global scope, where the macro declares its function).
static void InitPrintIcons() { Q_INIT_RESOURCE(PrintIcons); }

namespace {

// Two decimals with the separator of the user's locale: 21 cm shows as "21,00" in German.
QString Centimetres(long double value) { return QLocale().toString(static_cast<double>(value), 'f', 2); }

// Ends the printing state whichever way the copies end.
class TPrintingScope {
public:
    // PrintCopies lets messages through between pages. The disabled form keeps a click from
    // starting a second run inside the first, and the flag makes FormCloseQuery refuse to close.
    TPrintingScope(bool& printing, QWidget& form) : FPrinting(printing), FForm(form) {
        FPrinting = true;
        FForm.setEnabled(false);
    }
    ~TPrintingScope() {
        FForm.setEnabled(true);
        FPrinting = false;
        // PrintCopies works at the printer's resolution; the screen's is put back here, on early
        // returns and exceptions too.
        UseScreenResolution();
    }
    TPrintingScope(const TPrintingScope&) = delete;
    TPrintingScope& operator=(const TPrintingScope&) = delete;

private:
    bool& FPrinting;
    QWidget& FForm;
};

}  // namespace

TSheet TSheet::Of(const TPrinterTool& Tool) {
    // Matched by position, so the order must follow TSheet's fields. The values stay in
    // millimetres.
    return {Tool.PaperWidth,      Tool.PaperHeight,    Tool.PrintableWidth,   Tool.PrintableHeight,
            Tool.UnprintableLeft, Tool.UnprintableTop, Tool.UnprintableRight, Tool.UnprintableBottom};
}

// Takes the sheet in millimetres and answers margins in centimetres, hence the factors 0.1. Only
// the ratio of the picture's sizes counts. Both must be above 0 with KeepProportions, as each can
// be a divisor. Example: a 4:3 picture, centred on a 210 x 297 sheet with 5 unprintable all round,
// gets W = 200 and H = 150, so left and right are 0.5 and top and bottom 7.35.
TMargins FitMargins(const TSheet& Sheet, long double PictureWidth, long double PictureHeight, bool SameBorders,
                    bool KeepProportions, bool Center) {
    // Equal margins take the widest unprintable edge, the smallest width that clears all four.
    const long double m =
        std::max({Sheet.UnprintableLeft, Sheet.UnprintableRight, Sheet.UnprintableTop, Sheet.UnprintableBottom});
    TMargins out{};
    if (KeepProportions) {
        long double W = SameBorders ? Sheet.PaperWidth - 2 * m : Sheet.PrintableWidth;
        long double H = PictureHeight / PictureWidth * W;
        // Compared with the printable height also with equal margins, as it
        // always was: a picture a little taller keeps the full width.
        if (H <= Sheet.PrintableHeight) {
            // Center moves the picture only along the side that has room left; the other side is
            // filled from edge to edge of the allowed width.
            out.Top = Center        ? (Sheet.PaperHeight - H) * 0.5L * 0.1L
                      : SameBorders ? m * 0.1L
                                    : Sheet.UnprintableTop * 0.1L;
            out.Left = SameBorders ? m * 0.1L : Sheet.UnprintableLeft * 0.1L;
        } else {
            // Too tall at full width: the height is filled instead and the width follows from it.
            H = SameBorders ? Sheet.PaperHeight - 2 * m : Sheet.PrintableHeight;
            W = PictureWidth / PictureHeight * H;
            out.Left = Center        ? (Sheet.PaperWidth - W) * 0.5L * 0.1L
                       : SameBorders ? m * 0.1L
                                     : Sheet.UnprintableLeft * 0.1L;
            out.Top = SameBorders ? m * 0.1L : Sheet.UnprintableTop * 0.1L;
        }
        // Right and bottom are what the sheet has left, so the four margins enclose exactly W x H.
        // They can be negative: with equal margins of 10, 3 unprintable at top and bottom and H =
        // 291 on a 297 sheet, an uncentred picture gets 297 - (10 + 291) = -4, a bottom of -0.4.
        out.Right = (Sheet.PaperWidth - (out.Left * 10 + W)) * 0.1L;
        out.Bottom = (Sheet.PaperHeight - (out.Top * 10 + H)) * 0.1L;
    } else if (SameBorders) {
        out = {m * 0.1L, m * 0.1L, m * 0.1L, m * 0.1L};
    } else {
        out = {Sheet.UnprintableLeft * 0.1L, Sheet.UnprintableTop * 0.1L, Sheet.UnprintableRight * 0.1L,
               Sheet.UnprintableBottom * 0.1L};
    }
    return out;
}

// For values set by the program: with the signals blocked the change handler doesn't run, so no
// margin question appears and no extra preview is drawn.
void SetSpinValueQuiet(QDoubleSpinBox* Edit, long double Value) {
    const QSignalBlocker quiet(Edit);
    Edit->setValue(static_cast<double>(Value));
}

// ---------------------------------------------------------------- the form

TTamoPrintForm::TTamoPrintForm()
    : TForm(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint), PrintDialog(this), PrinterSetupDialog(this) {
    InitPrintIcons();
    setFont(DefaultFormFont());
    setupUi(this);
    // Has to follow setupUi, which gives the form the size that is frozen here.
    setFixedSize(size());
    SetPosition(poScreenCenter);
    // The name shows in full as its hint; the edit only looks like a label.
    PrinterNameEdit->setBackgroundRole(QPalette::Button);
    PrinterNameEdit->setAutoFillBackground(true);
    QPalette palette = PrinterNameEdit->palette();
    // A text field is filled with the Base colour, so that one has to become the button colour as
    // well.
    palette.setColor(QPalette::Base, palette.color(QPalette::Button));
    PrinterNameEdit->setPalette(palette);

    OnePagePreviewPaintBox->OnPaint = [this](QPainter& painter, const QRect&) { OnePagePreviewPaintBoxPaint(painter); };
    // The handlers can run before FormCreate has made PrinterTool; the margin handlers and
    // UpdateLayout return early until then.
    connect(opLeftEdit, &QDoubleSpinBox::valueChanged, this, Handler([this] { opLeftEditChange(); }));
    connect(opRightEdit, &QDoubleSpinBox::valueChanged, this, Handler([this] { opRightEditChange(); }));
    connect(opTopEdit, &QDoubleSpinBox::valueChanged, this, Handler([this] { opTopEditChange(); }));
    connect(opBottomEdit, &QDoubleSpinBox::valueChanged, this, Handler([this] { opBottomEditChange(); }));
    connect(StretchCheck, &QCheckBox::toggled, this, Handler([this] { StretchCheckClick(); }));
    connect(KeepProportionsCheck, &QCheckBox::toggled, this, Handler([this] { KeepProportionsCheckClick(); }));
    connect(CenterCheck, &QCheckBox::toggled, this, Handler([this] { CenterCheckClick(); }));
    connect(SameBordersCheck, &QCheckBox::toggled, this, Handler([this] { SameBordersCheckClick(); }));
    connect(PrinterSetupBtn, &QPushButton::clicked, this, Handler([this] { PrinterSetupBtnClick(); }));
    connect(PrintOnePageBtn, &QPushButton::clicked, this, Handler([this] { PrintOnePageBtnClick(); }));
    connect(ZoomInPreview, &QAction::triggered, this, Handler([this] { ZoomInPreviewClick(); }));
    connect(ZoomOutPreview, &QAction::triggered, this, Handler([this] { ZoomOutPreviewClick(); }));
    connect(ZoomVisiblePreview, &QAction::triggered, this, Handler([this] { ZoomVisiblePreviewClick(); }));
    connect(Button1, &QPushButton::clicked, this, Handler([this] { Button1Click(); }));
    connect(Button2, &QPushButton::clicked, this, Handler([this] { Button2Click(); }));
    connect(Button3, &QPushButton::clicked, this, Handler([this] { Button3Click(); }));
}

TTamoPrintForm::~TTamoPrintForm() = default;

void TTamoPrintForm::FormCreate() {
    // An empty bitmap until the first preview is ready; the paint handler skips it.
    PreviewBitmap = std::make_unique<TBitmap>();
    PreviewBitmap->SetPixelFormat(pf24bit);
    Zoom = 1.0L;
    // Without a printer there is no form: the error leaves the creation.
    PrinterTool = std::make_unique<TPrinterTool>();
    // Through the change handlers, so each margin is checked as typed.
    opLeftEdit->setValue(2.5);
    opTopEdit->setValue(2.5);
    opRightEdit->setValue(2.5);
    opBottomEdit->setValue(2.5);
    StretchCheckClick();
    UpdateLayout();
}

// Rereads the printer on activation, so a change made elsewhere shows up here.
void TTamoPrintForm::FormActivate() { UpdateLayout(); }

// The preview's size derives from the scroll box's area, so it is rendered anew and not just
// repainted.
void TTamoPrintForm::FormResize() { RefreshPreview(); }

// A request to close can arrive while PrintCopies processes messages, when its loop still uses
// this form.
void TTamoPrintForm::FormCloseQuery(bool& CanClose) {
    if (FPrinting) CanClose = false;
}

// BandSource reuses FSource as long as it is set, so without this call the former picture would go
// on being drawn. To be called whenever Picture gets new content; it doesn't redraw by itself.
void TTamoPrintForm::PictureChanged() { FSource.reset(); }

// Raises ENoPrinterException when the last printer has gone. Margins typed by the user stay as
// they are unless the picture is stretched.
void TTamoPrintForm::UpdateLayout() {
    if (!PrinterTool) return;
    PrinterTool->Refresh();
    const TPrinterTool& tool = *PrinterTool;
    PrinterNameEdit->setText(tool.PrinterName);
    PrinterNameEdit->setToolTip(tool.PrinterName);
    PapersizeLabel->setText(QStringLiteral("Papiergröße: %1 x %2 cm")
                                .arg(Centimetres(tool.PaperWidth * 0.1L), Centimetres(tool.PaperHeight * 0.1L)));
    if (StretchCheck->isChecked()) {
        const bool keep = KeepProportionsCheck->isChecked();
        const int pw = Picture.Width(), ph = Picture.Height();
        // An empty picture has no proportions to keep: the margins stay.
        if (!keep || (pw > 0 && ph > 0)) {
            const TMargins fit = FitMargins(TSheet::Of(tool), PixelToMMX(pw), PixelToMMY(ph),
                                            SameBordersCheck->isChecked(), keep, CenterCheck->isChecked());
            // The fields keep the unrounded fit and are what DrawPage uses; the edits only display
            // it.
            LeftMargin = fit.Left;
            TopMargin = fit.Top;
            RightMargin = fit.Right;
            BottomMargin = fit.Bottom;
            // The edits keep their range: a negative margin shows as 0.
            SetSpinValueQuiet(opLeftEdit, LeftMargin);
            SetSpinValueQuiet(opTopEdit, TopMargin);
            SetSpinValueQuiet(opRightEdit, RightMargin);
            SetSpinValueQuiet(opBottomEdit, BottomMargin);
        }
    }
    RefreshPreview();
}

// Draws the picture between the four margins, measured in millimetres and scaled to the page's
// pixels. It stretches to whatever the margins leave; proportions are kept only because FitMargins
// chose them so. Raises an exception when the sheet or its printable area has no size.
void TTamoPrintForm::DrawPage(TCanvas& Canvas, int PageWidth, int PageHeight, bool Preview) {
    if (!PrinterTool) return;
    const TPrinterTool& t = *PrinterTool;
    long double ox = 0, oy = 0, scaleX = 0, scaleY = 0;
    if (Preview) {
        // The whole sheet onto the canvas.
        if (t.PaperWidth <= 0 || t.PaperHeight <= 0) throw Exception(QStringLiteral("Seitengröße 0!"));
        scaleX = PixelToMMX(PageWidth) / t.PaperWidth;
        scaleY = PixelToMMY(PageHeight) / t.PaperHeight;
    } else {
        // The printable area onto the page, whose (0, 0) is the area's corner.
        if (t.PrintableWidth <= 0 || t.PrintableHeight <= 0) throw Exception(QStringLiteral("Seitengröße 0!"));
        // Margins count from the sheet's edge, the printer's pixels from the printable corner.
        // With 5 mm unprintable, a margin of 2.5 cm starts at 20 mm, pixel 472 on a page of 4724
        // pixels for 200 mm. A margin of 0.3 cm gives -2 mm, and that strip is cut off.
        ox = t.UnprintableLeft;
        oy = t.UnprintableTop;
        scaleX = PixelToMMX(PageWidth) / t.PrintableWidth;
        scaleY = PixelToMMY(PageHeight) / t.PrintableHeight;
    }
    const auto px = [&](long double mm) { return RoundToPixels(MMToPixelX(mm) * scaleX); };
    const auto py = [&](long double mm) { return RoundToPixels(MMToPixelY(mm) * scaleY); };
    if (Preview) {
        // The silver frame marks the printable area. It is drawn before the picture, which may
        // cover it.
        const int x1 = px(t.UnprintableLeft), y1 = py(t.UnprintableTop);
        const int x2 = px(t.PaperWidth - t.UnprintableRight), y2 = py(t.PaperHeight - t.UnprintableBottom);
        Canvas.PenColor = clSilver;
        Canvas.PenWidth = 1;
        Canvas.BrushStyle = bsClear;
        Canvas.Rectangle(QRect(x1, y1, x2 - x1, y2 - y1));
    }
    const int left = px(LeftMargin * 10 - ox);
    const int top = py(TopMargin * 10 - oy);
    // An extent, not a position, so the offset ox isn't subtracted here.
    const int width = px(t.PaperWidth - (LeftMargin + RightMargin) * 10);
    const int height = py(t.PaperHeight - (TopMargin + BottomMargin) * 10);
    if (width <= 0 || height <= 0) return;  // margins wider than the sheet, kept with "Ignorieren"
    // FSource keeps the converted copy between calls, so previews and printed copies share one
    // conversion. An empty picture draws nothing.
    if (TBitmap* source = BandSource(Picture, FSource)) DrawBitmapBanded(*source, left, top, width, height, Canvas);
}

// Errors end here: the paint box shrinks to nothing and a general message appears, so the texts of
// the exceptions raised inside aren't shown.
void TTamoPrintForm::RenderPreview() {
    try {
        // From the area without scroll bars, so zoom 1.0 gives the first size again.
        const QSize area = OnePagePreviewScrollBox->maximumViewportSize();
        const int boxWidth = RoundToPixels(area.width() * Zoom);
        const int boxHeight = RoundToPixels(area.height() * Zoom);
        TPrinter& printer = TPrinterTool::Printer();
        if (!PrinterTool || printer.PageWidth() <= 0 || printer.PageHeight() <= 0 || PrinterTool->PaperWidth <= 0 ||
            PrinterTool->PaperHeight <= 0)
            throw Exception(QStringLiteral("Seitengröße 0!"));
        // The sheet's proportions: the preview shows the whole sheet.
        const long double paperWidth = PrinterTool->PaperWidth, paperHeight = PrinterTool->PaperHeight;
        int w = 0, h = 0;
        // The longer side of the sheet takes the box's size and the other follows: 210 x 297 in a
        // box 594 high gives 420 x 594.
        if (paperWidth < paperHeight) {
            h = boxHeight;
            w = RoundToPixels(h * paperWidth / paperHeight);
        } else {
            w = boxWidth;
            h = RoundToPixels(w * paperHeight / paperWidth);
        }
        PreviewBitmap = std::make_unique<TBitmap>();  // an old preview never shows at a new place
        PreviewBitmap->SetPixelFormat(pf24bit);
        // Built aside and moved into place only when finished, so a failure halfway leaves the
        // empty bitmap and not a partial page.
        auto bitmap = std::make_unique<TBitmap>();
        bitmap->SetPixelFormat(pf24bit);
        bitmap->SetSize(w, h);
        // UpdateLayout leaves the printer's resolution behind; DrawPage is to convert with the
        // screen's.
        UseScreenResolution();
        TCanvas& canvas = bitmap->Canvas();
        DrawPage(canvas, w, h, true);
        // The sheet's edge comes last, so that the picture can't paint over it.
        canvas.PenColor = clBlack;
        canvas.PenWidth = 1;
        canvas.BrushStyle = bsClear;
        canvas.Rectangle(QRect(0, 0, w, h));
        canvas.Release();
        PreviewBitmap = std::move(bitmap);
        // The scroll box centres it while it is smaller than its client area.
        OnePagePreviewPaintBox->resize(w, h);
    } catch (...) {
        OnePagePreviewPaintBox->resize(0, 0);
        ShowMessage(QStringLiteral("Fehler bei der Anzeige der Vorschau!"));
    }
    OnePagePreviewPaintBox->update();
}

// Renders only while the print page is the current tab.
void TTamoPrintForm::RefreshPreview() {
    if (!PrinterTool) return;  // not yet created
    if (PageControl->currentWidget() && PageControl->currentWidget()->objectName() == QLatin1String("PrintOnePagePage"))
        RenderPreview();
}

// Drawn unscaled, since RenderPreview gave the paint box the bitmap's size.
void TTamoPrintForm::OnePagePreviewPaintBoxPaint(QPainter& painter) {
    if (!PreviewBitmap || PreviewBitmap->Empty()) return;
    const QImage pixels = PreviewBitmap->View();
    if (!pixels.isNull()) painter.drawImage(QPoint(0, 0), pixels);
}

// True only for "Ignorieren"; any other answer counts as a refusal.
bool TTamoPrintForm::ConfirmMarginsOutside() {
    return MessageDlg(QStringLiteral("Achtung, die eingestellten Seitenränder unterschreiten den bedruckbaren "
                                     "Bereich!\r\rKlicken Sie auf Abbrechen, um die alten Werte wiederherzustellen "
                                     "oder Ignorieren, um die neuen Eingaben zu verwenden und evtl. abgeschnittene "
                                     "Kanten in Kauf zu nehmen."),
                      mtWarning, mbAbort | mbIgnore) == mrIgnore;
}

// All lengths are in centimetres. Margin changes only when the value is accepted; otherwise the
// edit goes back to it.
void TTamoPrintForm::MarginChange(QDoubleSpinBox* Edit, long double& Margin, long double LowerBound,
                                  long double Opposite, long double SheetLength) {
    // The edit reports a value only once a number is committed (no keyboard
    // tracking), so "0,5" is checked as 0,5 and never as its first "0".
    const long double value = Edit->value();
    // The two margins must leave some width: on a 21 cm sheet 2.5 beside 18.5 already asks, as
    // nothing would remain. A value equal to the lower bound passes.
    const bool inside = value >= LowerBound && value + Opposite < SheetLength;
    if (inside || ConfirmMarginsOutside()) {
        Margin = value;
        RefreshPreview();
    } else {
        // Quietly, or putting the old value back would run this check again and could ask a second
        // time.
        SetSpinValueQuiet(Edit, Margin);
    }
}

// The four margin handlers differ only in their bound, the opposite margin and the sheet's side,
// converted from millimetres.
void TTamoPrintForm::opLeftEditChange() {
    if (!PrinterTool) return;
    MarginChange(opLeftEdit, LeftMargin, PrinterTool->UnprintableLeft * 0.1L, RightMargin,
                 PrinterTool->PaperWidth * 0.1L);
}

void TTamoPrintForm::opRightEditChange() {
    if (!PrinterTool) return;
    MarginChange(opRightEdit, RightMargin, PrinterTool->UnprintableRight * 0.1L, LeftMargin,
                 PrinterTool->PaperWidth * 0.1L);
}

void TTamoPrintForm::opTopEditChange() {
    if (!PrinterTool) return;
    MarginChange(opTopEdit, TopMargin, PrinterTool->UnprintableTop * 0.1L, BottomMargin,
                 PrinterTool->PaperHeight * 0.1L);
}

void TTamoPrintForm::opBottomEditChange() {
    if (!PrinterTool) return;
    MarginChange(opBottomEdit, BottomMargin, PrinterTool->UnprintableBottom * 0.1L, TopMargin,
                 PrinterTool->PaperHeight * 0.1L);
}

// While stretched, the margins are computed and can't be typed. Switching it off leaves the last
// fitted ones as the starting point.
void TTamoPrintForm::StretchCheckClick() {
    const bool stretch = StretchCheck->isChecked();
    KeepProportionsCheck->setEnabled(stretch);
    // FitMargins looks at Center only when it keeps the proportions, so the box is disabled
    // otherwise.
    CenterCheck->setEnabled(stretch && KeepProportionsCheck->isChecked());
    SameBordersCheck->setEnabled(stretch);
    SetEnabledRecursive(BorderEditPanel, !stretch);
    UpdateLayout();
}

void TTamoPrintForm::KeepProportionsCheckClick() {
    CenterCheck->setEnabled(StretchCheck->isChecked() && KeepProportionsCheck->isChecked());
    UpdateLayout();
}

void TTamoPrintForm::CenterCheckClick() { UpdateLayout(); }

void TTamoPrintForm::SameBordersCheckClick() { UpdateLayout(); }

void TTamoPrintForm::PrinterSetupBtnClick() {
    if (PrinterTool) PrinterTool->Setup(PrinterSetupDialog);
    UpdateLayout();
}

void TTamoPrintForm::PrintOnePageBtnClick() {
    if (!PrintDialog.Execute()) return;
    // The printer may have changed in the dialog; fitted margins follow it.
    UpdateLayout();
    PrintCopies(PrintDialog.Copies);
}

namespace {

// The message box says only "Fehler beim Drucken!"; the cause (the printer
// layer's text, with the reason CUPS gave) goes to the terminal or journal.
void LogPrintFailure() { LogCurrentException(lcPrint, QStringLiteral("Fehler beim Drucken")); }

}  // namespace

// Prints the copies as pages of a single job, drawing each one anew. Needs PrinterTool, so
// FormCreate must have succeeded. Failures are logged and reported here, not passed on.
void TTamoPrintForm::PrintCopies(int Copies) {
    // Declared first and so destroyed last, after the progress window.
    const TPrintingScope printing(FPrinting, *this);
    // The preview just left the screen's resolution behind.
    SetResolution(PrinterTool->DpiX, PrinterTool->DpiY);
    if (Copies <= 0) return;  // no job for no copies
    TPrinter& printer = TPrinterTool::Printer();
    const std::unique_ptr<TPrintingForm> progress = MakeForm<TPrintingForm>();
    progress->SetPopupParent(this);
    progress->Show();
    printer.Title = QStringLiteral("TamoPrint-Dokument");
    try {
        printer.BeginDoc();
    } catch (...) {
        LogPrintFailure();
        // Before the message: the progress window refuses to close until it is told that the job
        // has ended.
        progress->JobEnded();
        ShowMessage(QStringLiteral("Fehler beim Drucken!"));
        return;
    }
    for (int copy = 1; copy <= Copies; ++copy) {
        progress->PageLabel->setText(QStringLiteral("Seite %1 von %2").arg(copy).arg(Copies));
        // Lets the new page number be painted and pending events be handled, as the loop otherwise
        // keeps the program busy.
        Application::ProcessMessages();
        // The program is asked to end: the job goes, unsent and unwritten.
        if (QuitSignals::Requested()) {
            printer.Abort();
            break;
        }
        try {
            DrawPage(printer.Canvas(), printer.PageWidth(), printer.PageHeight(), false);
            // Only between copies: three copies take two page breaks, and no blank sheet follows
            // the last.
            if (copy < Copies) printer.NewPage();
        } catch (...) {
            LogPrintFailure();
            ShowMessage(QStringLiteral("Fehler beim Drucken!"));
            printer.Abort();
            break;
        }
    }
    bool handedOver = true;
    // After an abort there is no job left to end.
    if (!printer.Aborted()) {
        try {
            printer.EndDoc();
        } catch (...) {
            LogPrintFailure();
            handedOver = false;
        }
    }
    progress->JobEnded();
    // Held back until the progress window has closed.
    if (!handedOver) ShowMessage(QStringLiteral("Fehler beim Drucken!"));
}

void TTamoPrintForm::ZoomInPreviewClick() {
    Zoom = Zoom + 0.2L;
    RefreshPreview();
}

void TTamoPrintForm::ZoomOutPreviewClick() {
    // Steps down only from above 0.4, so the zoom never reaches 0, where the preview would have no
    // size.
    if (Zoom > 0.4L) {
        Zoom = Zoom - 0.2L;
        RefreshPreview();
    }
}

void TTamoPrintForm::ZoomVisiblePreviewClick() {
    Zoom = 1.0L;
    RefreshPreview();
}

void TTamoPrintForm::Button1Click() { Close(); }

void TTamoPrintForm::Button2Click() { Close(); }

void TTamoPrintForm::Button3Click() { Help::ShowContents(); }
