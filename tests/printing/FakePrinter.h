/*
 * Simulates a printer for tests: the job's calls go to Log and each page is painted into a QImage.
 * Constructing the object installs it as the printer under test and destroying it installs null,
 * so it has to outlive the code that prints. BeginDoc and NewPage open a page, Canvas hands out
 * its canvas, and NewPage and EndDoc close it into Pages, while Abort drops it. Devices needs an
 * entry at Index before a size or capability is read or a page is started.
 */
#pragma once
// A printer for the tests: devices described in millimetres, scripted
// dialog answers, the job's calls in a log, and every page drawn into an
// image.
#include <QImage>
#include <QPainter>
#include <QString>
#include <QStringList>

#include <cmath>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/graphics/Graphics.h"
#include "platform/print/Printer.h"

class TFakePrinter : public TPrinter {
public:
    // What GetDeviceCaps and the page size answer for one printer.
    struct TDevice {
        QString Name;
        int DpiX = 0, DpiY = 0;
        int PhysicalWidth = 0, PhysicalHeight = 0;
        int OffsetX = 0, OffsetY = 0;
        int PageWidth = 0, PageHeight = 0;
        int HorzSize = 0, VertSize = 0;
    };
    // A sheet of w × h mm with unprintable borders, in whole pixels as a
    // device reports them.
    static TDevice Sheet(const QString& name, int dpiX, int dpiY, double w, double h, double left, double top,
                         double right, double bottom) {
        // Rounds to the nearest pixel: 210 mm at 300 dpi is 2480.3 and gives 2480, 297 mm is
        // 3507.9 and gives 3508.
        const auto px = [](double mm, int dpi) { return int(std::nearbyint(mm * dpi / 25.4)); };
        TDevice d;
        d.Name = name;
        d.DpiX = dpiX;
        d.DpiY = dpiY;
        d.PhysicalWidth = px(w, dpiX);
        d.PhysicalHeight = px(h, dpiY);
        d.OffsetX = px(left, dpiX);
        d.OffsetY = px(top, dpiY);
        // The printable width is what both rounded borders leave, so the three parts add up to the
        // physical width. With 5 mm borders at 300 dpi: 2480 - 59 - 59 = 2362.
        d.PageWidth = d.PhysicalWidth - d.OffsetX - px(right, dpiX);
        d.PageHeight = d.PhysicalHeight - d.OffsetY - px(bottom, dpiY);
        // Whole millimetres, taken from the rounded pixels: 2362 pixels at 300 dpi are 199.98 mm
        // and are reported as 200.
        d.HorzSize = int(std::nearbyint(d.PageWidth * 25.4 / dpiX));
        d.VertSize = int(std::nearbyint(d.PageHeight * 25.4 / dpiY));
        return d;
    }

    TFakePrinter() { SetPrinterForTesting(this); }
    ~TFakePrinter() override { SetPrinterForTesting(nullptr); }
    // A copy's destructor would uninstall the printer while the first object is still in use.
    TFakePrinter(const TFakePrinter&) = delete;
    TFakePrinter& operator=(const TFakePrinter&) = delete;

    std::vector<TDevice> Devices;
    int Index = 0;
    std::vector<std::string> Log;  // the job's calls and the dialogs
    int CapsReads = 0;
    std::vector<QImage> Pages;  // finished pages

    // Dialog answers; without one the dialog counts as cancelled.
    std::function<bool(int& copies)> PrintAnswer;
    std::function<bool(TFakePrinter& printer)> SetupAnswer;
    // Hooks into the job.
    bool FailBegin = false;
    QString FailEnd;                         // EndDoc raises this text
    // Pages count from 1 within a job, so the default 0 matches none of them.
    int FailOnPage = 0;                      // Canvas() raises while this page is drawn
    std::function<void(int page)> OnCanvas;  // each time a page's canvas is asked for
    std::function<void()> OnCaps;            // before each capability is read

    QStringList Printers() override {
        QStringList names;
        for (const TDevice& d : Devices) names << d.Name;
        return names;
    }
    int PrinterIndex() override { return Index; }
    void SetPrinterIndex(int index) override { Index = index; }
    int GetDeviceCaps(TDeviceCap cap) override {
        // The hook runs before the device is looked up, so a change it makes to Index or Devices
        // already counts for this read.
        if (OnCaps) OnCaps();
        ++CapsReads;
        const TDevice& d = Devices.at(std::size_t(Index));
        switch (cap) {
        case LOGPIXELSX: return d.DpiX;
        case LOGPIXELSY: return d.DpiY;
        case PHYSICALWIDTH: return d.PhysicalWidth;
        case PHYSICALHEIGHT: return d.PhysicalHeight;
        case HORZSIZE: return d.HorzSize;
        case VERTSIZE: return d.VertSize;
        case PHYSICALOFFSETX: return d.OffsetX;
        case PHYSICALOFFSETY: return d.OffsetY;
        }
        return 0;
    }
    int PageWidth() override { return Devices.at(std::size_t(Index)).PageWidth; }
    int PageHeight() override { return Devices.at(std::size_t(Index)).PageHeight; }

    void BeginDoc() override {
        Log.push_back("BeginDoc " + Title.toStdString());
        // Raised before any state changes: the call is in the log, but no page is open and
        // Printing() keeps its value.
        if (FailBegin) throw EPrinter(QStringLiteral("kann nicht beginnen"));
        FAborted = false;
        FPrinting = true;
        FPage = 1;
        StartPage();
    }
    void NewPage() override {
        Log.push_back("NewPage");
        FinishPage();
        ++FPage;
        StartPage();
    }
    void EndDoc() override {
        Log.push_back("EndDoc");
        FinishPage();
        FPrinting = false;
        // Raised last, so the final page is already in Pages and Printing() is false when the
        // caller sees the error.
        if (!FailEnd.isEmpty()) throw EPrinter(FailEnd);
    }
    void Abort() override {
        Log.push_back("Abort");
        // The canvas was built on the raw painter pointer, so it goes first. The unfinished image
        // is not added to Pages.
        FCanvas.reset();
        FPainter.reset();
        FPrinting = false;
        FAborted = true;
    }
    bool Printing() const override { return FPrinting; }
    bool Aborted() const override { return FAborted; }
    TCanvas& Canvas() override {
        if (OnCanvas) OnCanvas(FPage);
        if (FPage == FailOnPage) throw std::runtime_error("page fails");
        return *FCanvas;
    }

    bool ExecutePrintDialog(QWidget*, int& copies) override {
        Log.push_back("PrintDialog");
        return PrintAnswer && PrintAnswer(copies);
    }
    bool ExecuteSetupDialog(QWidget*) override {
        Log.push_back("SetupDialog");
        return SetupAnswer && SetupAnswer(*this);
    }

private:
    void StartPage() {
        // The size is read anew for each page, so a changed Index takes effect from the next page
        // on. A new QImage has undefined contents, hence the white fill.
        FImage = QImage(PageWidth(), PageHeight(), QImage::Format_RGB888);
        FImage.fill(Qt::white);
        FPainter = std::make_unique<QPainter>(&FImage);
        FCanvas = std::make_unique<TCanvas>(FPainter.get(), FImage.size());
    }
    void FinishPage() {
        FCanvas.reset();
        // Destroying the painter ends the painting before the image is shared with Pages.
        FPainter.reset();
        Pages.push_back(FImage);
    }

    bool FPrinting = false;
    bool FAborted = false;
    int FPage = 0;
    QImage FImage;
    std::unique_ptr<QPainter> FPainter;
    std::unique_ptr<TCanvas> FCanvas;
};
