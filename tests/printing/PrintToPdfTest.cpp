// Printing for real: the PDF printer writes a file, which poppler reads back.
#include "PrintTestSupport.h"
#include "common/TestSupport.h"
#include "platform/print/QtPrinter.h"
#include "platform/system/QuitSignals.h"
#include "printing/TamoPrintFormUnit.h"
#include "printing/Units.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QRegularExpression>
#include <QSpinBox>
#include <QTimer>

#include <cmath>
#include <optional>

namespace {

// Its grey is 90, which differs from it by 130 in the red channel. ColourBox with its tolerance of
// 40 therefore finds neither that grey nor white paper.
constexpr QRgb Red = qRgb(220, 20, 30);
const QMarginsF SmallestMargins(4.2, 5, 3, 6);  // mm: left, top, right, bottom

// Runs a poppler tool; its standard output, or nothing when it failed.
std::optional<QByteArray> Run(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.start(program, arguments);
    // A tool that does not start, runs longer than 20 seconds, crashes or returns a nonzero code
    // gives the same empty result.
    if (!process.waitForFinished(20000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        process.kill();
        return std::nullopt;
    }
    return process.readAllStandardOutput();
}

// pdftoppm's picture of the first page at dpi.
QImage Rasterise(const QString& pdf, int dpi) {
    // The picture lands beside the PDF as "seite.pdf.page.png". Tests that list the directory's
    // files must therefore not rasterise first.
    const QString base = pdf + QStringLiteral(".page");
    // On failure this returns a null image before the read below, so a picture left from an
    // earlier run is not mistaken for the new one.
    if (!Run(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QString::number(dpi), QStringLiteral("-f"),
                                          QStringLiteral("1"), QStringLiteral("-l"), QStringLiteral("1"),
                                          QStringLiteral("-png"), QStringLiteral("-singlefile"), pdf, base}))
        return {};
    return QImage(base + QStringLiteral(".png")).convertToFormat(QImage::Format_RGB32);
}

struct TImageEntry {
    int page, width, height;
};
// The images pdfimages lists: the bands.
std::vector<TImageEntry> Images(const QString& pdf) {
    std::vector<TImageEntry> images;
    const std::optional<QByteArray> out = Run(QStringLiteral("pdfimages"), {QStringLiteral("-list"), pdf});
    if (!out) return images;
    // The first two lines are the table's heading and its rule. A row starting "1 0 image 1240
    // 128" gives page 1, width 1240 and height 128.
    for (const QString& line : QString::fromUtf8(*out).split(QLatin1Char('\n')).mid(2)) {
        const QStringList f = line.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
        // The size check also skips the blank last line; the type check leaves out masks.
        if (f.size() > 4 && f[2] == QLatin1String("image"))
            images.push_back({f[0].toInt(), f[3].toInt(), f[4].toInt()});
    }
    return images;
}

int PageCount(const QString& pdf) {
    const std::optional<QByteArray> out = Run(QStringLiteral("pdfinfo"), {pdf});
    // -1 cannot be confused with a page count, so a missing tool fails the comparison.
    if (!out) return -1;
    const QRegularExpressionMatch m =
        QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(QString::fromUtf8(*out));
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

// Runs the print form against a real TQtPrinter with the PDF entry selected; the test parameter is
// the resolution. SetUp scripts the print dialog, Create builds a form with a red picture, and the
// tests press the print button and examine the file at target.
class PrintToPdf : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override {
        dpi = GetParam();
        printer = std::make_unique<TQtPrinter>(TQtPrinterOptions{dpi, SmallestMargins});
        // Installed before any form is made. The pointer is not owning, so TearDown takes it back
        // while the printer still exists.
        SetPrinterForTesting(printer.get());
        printer->SetPrinterIndex(int(printer->Printers().size()) - 1);
        target = dir.filePath(QStringLiteral("seite.pdf"));
        // Runs at print time and reads the members through this, so a test may change target,
        // copies or colourMode right up to the button click.
        printer->SetPrintDialogAnswer([this](QPrinter& p) {
            p.setOutputFileName(target);
            p.setCopyCount(copies);
            p.setColorMode(colourMode);
            // Deliberately far from SmallestMargins, so that a job which kept them would be
            // noticed.
            p.setPageMargins(QMarginsF(20, 20, 20, 20), QPageLayout::Millimeter);  // the dialog's own choice
            return true;
        });
    }
    void TearDown() override {
        // The form goes while its printer is still installed. The resolution and the memory cap
        // are shared by the whole process, and a value left behind would reach later tests.
        form.reset();
        SetPrinterForTesting(nullptr);
        UseScreenResolution();
        GraphicsLimits::SetMemoryCap(GraphicsLimits::DefaultMemoryCap);
    }
    TTamoPrintForm& Create(int w, int h) {
        form = MakeForm<TTamoPrintForm>();
        form->Picture.SetGraphic(FlatBitmap(w, h, Red));
        // The graphic is set directly on Picture, so the form has to be told before its layout is
        // computed.
        form->PictureChanged();
        form->UpdateLayout();
        return *form;
    }

    // Where the picture must lie on the sheet, in the sheet's pixels: the
    // margins in cm over the sheet in mm, mapped onto the printable area
    // whose size the device reports in whole millimetres.
    QRect Expected() const {
        const QRect area = printer->QtPrinter().pageLayout().paintRectPixels(dpi);
        const long double mmPerPixel = 25.4L / dpi;
        // The sheet is a whole number of pixels, so its size in mm shifts a little: 210 mm at 150
        // dpi is 1240 pixels, or 209.97 mm.
        const long double sheetW = std::nearbyint(210 / mmPerPixel) * mmPerPixel;
        const long double sheetH = std::nearbyint(297 / mmPerPixel) * mmPerPixel;
        // Corrects for the size reported in whole millimetres. A printable width of 1198 pixels at
        // 150 dpi is 202.86 mm, reported as 203, which gives a scale of 0.9993.
        const long double scaleX = area.width() * mmPerPixel / std::nearbyint(area.width() * mmPerPixel);
        const long double scaleY = area.height() * mmPerPixel / std::nearbyint(area.height() * mmPerPixel);
        const auto px = [&](long double mm, long double scale) { return int(std::nearbyint(mm / mmPerPixel * scale)); };
        const long double l = form->LeftMargin * 10, t = form->TopMargin * 10;
        const long double r = form->RightMargin * 10, b = form->BottomMargin * 10;
        // Margins count from the sheet's edge, but the scale applies from the printable area's
        // corner, so the offset is taken off first and added back in pixels. With that scale, a 25
        // mm margin and an area starting at pixel 25: 20.77 mm become 123 pixels, and the picture
        // starts at 148.
        return QRect(area.left() + px(l - area.left() * mmPerPixel, scaleX),
                     area.top() + px(t - area.top() * mmPerPixel, scaleY), px(sheetW - l - r, scaleX),
                     px(sheetH - t - b, scaleY));
    }

    int dpi = 0;
    int copies = 1;
    QPrinter::ColorMode colourMode = QPrinter::Color;
    QTemporaryDir dir;
    QString target;
    std::unique_ptr<TQtPrinter> printer;
    std::unique_ptr<TTamoPrintForm> form;
    MessageRecorder boxes;
};

}  // namespace

TEST_P(PrintToPdf, ThePictureLiesWhereTheMarginsPutIt) {
    const struct {
        const char* name;
        int w, h;
        bool stretch, same, keep, center;
        // Without a value the form keeps the margins it comes up with.
        std::optional<std::array<double, 4>> typed;  // left, top, right, bottom in cm
    } cases[] = {
        {"2,50 cm all round", 400, 300, false, false, false, false, std::nullopt},
        {"typed, uneven", 400, 300, false, false, false, false, std::array{1.5, 3.0, 2.25, 4.1}},
        {"stretched, equal margins", 400, 300, true, true, false, false, std::nullopt},
        {"stretched to the printable area", 400, 300, true, false, false, false, std::nullopt},
        {"landscape, proportions, centred", 600, 300, true, true, true, true, std::nullopt},
        {"tall, proportions, centred", 200, 500, true, true, true, true, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Create(c.w, c.h);
        form->StretchCheck->setChecked(c.stretch);
        form->SameBordersCheck->setChecked(c.same);
        form->KeepProportionsCheck->setChecked(c.keep);
        form->CenterCheck->setChecked(c.center);
        if (c.typed) {
            // Typed after the check boxes are set, so the entered margins are the last change
            // before printing.
            form->opLeftEdit->setValue((*c.typed)[0]);
            form->opTopEdit->setValue((*c.typed)[1]);
            form->opRightEdit->setValue((*c.typed)[2]);
            form->opBottomEdit->setValue((*c.typed)[3]);
            // The field shows the decimal comma and keeps both decimals.
            EXPECT_EQ(form->opRightEdit->text(), QStringLiteral("2,25"));
        }
        // A message here comes from building the form, not from printing. The streamed text is
        // evaluated only on failure, when Boxes has a first element.
        ASSERT_TRUE(boxes.Boxes.empty()) << boxes.Boxes[0].text.toStdString();
        form->PrintOnePageBtnClick();
        ASSERT_TRUE(boxes.Boxes.empty()) << boxes.Boxes[0].text.toStdString();

        const QImage sheet = Rasterise(target, dpi);
        ASSERT_FALSE(sheet.isNull());
        // Confirms the sheet's scale before positions are compared: 1240 pixels at 150 dpi, 2480
        // at 300.
        EXPECT_EQ(sheet.width(), int(std::nearbyint(210 / 25.4 * dpi)));
        const QRect want = Expected();
        const QRect got = ColourBox(sheet, Red);
        // Two pixels of play for each edge, since position and size are rounded separately and the
        // page is rasterised again.
        EXPECT_NEAR(got.left(), want.left(), 2);
        EXPECT_NEAR(got.top(), want.top(), 2);
        EXPECT_NEAR(got.right(), want.right(), 2);
        EXPECT_NEAR(got.bottom(), want.bottom(), 2);
        if (c.keep && c.center) {
            // Centred: equal margins on the side it does not fill, as far as
            // the printable area's whole millimetres let the page be mapped.
            const double halfMM = dpi / 25.4 / 2 + 2;
            // The wide picture leaves room above and below, the tall one at the sides. bottom()
            // and right() are the last pixels inside the box, hence the - 1 when counting the
            // blank ones beyond. At 150 dpi the allowance is 2.95 + 2, just under 5 pixels.
            if (c.w > c.h)
                EXPECT_NEAR(got.top(), sheet.height() - 1 - got.bottom(), halfMM);
            else
                EXPECT_NEAR(got.left(), sheet.width() - 1 - got.right(), halfMM);
        }

        // The bands, each as wide as the picture, together as high.
        const std::vector<TImageEntry> bands = Images(target);
        // An empty list also means that pdfimages failed, and the loop below would then check
        // nothing.
        ASSERT_FALSE(bands.empty());
        int height = 0;
        for (const TImageEntry& band : bands) {
            // Compared without tolerance: these are the sizes of the embedded images, untouched by
            // rasterising.
            EXPECT_EQ(band.width, want.width());
            height += band.height;
        }
        // A missing band or rows sent twice would change this sum even where the page looks right.
        EXPECT_EQ(height, want.height());
        // Create builds the new form before it lets go of the old one; resetting here keeps two
        // forms from existing at once.
        form.reset();
    }
}

TEST_P(PrintToPdf, TheSheetAndTheDialogsAftermath) {
    Create(40, 30);
    EXPECT_EQ(form->PapersizeLabel->text(), QStringLiteral("Papiergröße: 21,00 x 29,70 cm"));
    EXPECT_EQ(form->PrinterNameEdit->text(), QStringLiteral("In PDF-Datei drucken"));
    EXPECT_EQ(printer->GetDeviceCaps(PHYSICALWIDTH), int(std::nearbyint(210 / 25.4 * dpi)));
    // The tolerance is one device pixel in mm: 0.17 at 150 dpi, 0.08 at 300.
    EXPECT_NEAR(static_cast<double>(form->PrinterTool->UnprintableLeft), 4.2, 25.4 / dpi);
    EXPECT_NEAR(static_cast<double>(form->PrinterTool->UnprintableBottom), 6, 1);

    copies = 3;
    form->PrintOnePageBtnClick();
    EXPECT_TRUE(boxes.Boxes.empty());
    // The copies become pages of one file, three for the three asked for in the dialog.
    EXPECT_EQ(PageCount(target), 3);
    EXPECT_EQ(form->PrintDialog.Copies, 3);
    // One copy a page: the printer itself prints each page once, within the
    // smallest margins whatever the dialog chose.
    EXPECT_EQ(printer->QtPrinter().copyCount(), 1);
    // The scripted dialog had set 20 mm on all sides, so these values show that the job put the
    // smallest margins back.
    const QMarginsF margins = printer->QtPrinter().pageLayout().margins(QPageLayout::Millimeter);
    EXPECT_NEAR(margins.left(), 4.2, 0.01);
    EXPECT_NEAR(margins.bottom(), 6, 0.01);
    // The job must not leave the process at the printer's resolution, because screen layout
    // depends on it.
    EXPECT_EQ(ResolutionX(), ScreenResolution());
}

TEST_P(PrintToPdf, GreyscaleReachesThePageAndColourComesBack) {
    Create(400, 300);
    // One form and one printer serve all three jobs. The second pass shows whether grey sticks,
    // the third whether grey still works after colour.
    for (const QPrinter::ColorMode mode : {QPrinter::GrayScale, QPrinter::Color, QPrinter::GrayScale}) {
        SCOPED_TRACE(mode);
        colourMode = mode;
        form->PrintOnePageBtnClick();
        ASSERT_TRUE(boxes.Boxes.empty());
        const QImage sheet = Rasterise(target, dpi);
        ASSERT_FALSE(sheet.isNull());
        // The middle of the picture lies far from its edges, where rasterising could blend it with
        // the paper.
        const QRgb middle = sheet.pixel(Expected().center());
        if (mode == QPrinter::GrayScale) {
            // Grey 90 is outside the tolerance around Red, so an empty box means that no red was
            // left anywhere on the page.
            EXPECT_TRUE(ColourBox(sheet, Red).isEmpty());
            EXPECT_TRUE(Near(middle, qRgb(qGray(Red), qGray(Red), qGray(Red)), 3)) << std::hex << middle;
        } else {
            EXPECT_TRUE(Near(middle, Red, 3)) << std::hex << middle;
        }
    }
}

TEST_P(PrintToPdf, AQuitRequestEndsTheJobWithoutAMessage) {
    Create(400, 300);
    // A recognisable old file: a job that was committed in spite of the request would replace it.
    WriteFileBytes(target, "alt");
    copies = 3;
    // Arrives while the first copy waits for its turn, as a signal would.
    QTimer::singleShot(0, [] { QuitSignals::SetRequestedForTesting(true); });
    form->PrintOnePageBtnClick();
    // The request is global, so it is withdrawn before the checks and cannot reach the next test.
    QuitSignals::SetRequestedForTesting(false);
    EXPECT_TRUE(boxes.Boxes.empty());
    EXPECT_EQ(ReadFileBytes(target), QByteArray("alt"));
    // Hidden files count as well, so a spool file left by the abandoned job would be found.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("seite.pdf")});
}

// The memory cap drops only after Create, when the picture of 400 * 300 * 3 = 360000 bytes already
// exists, so drawing is what fails. TearDown restores the cap.
TEST_P(PrintToPdf, AFailedJobLeavesTheOldFile) {
    Create(400, 300);
    WriteFileBytes(target, "alt");
    // The bands cannot be made.
    GraphicsLimits::SetMemoryCap(1000);
    copies = 2;
    form->PrintOnePageBtnClick();
    // The preview fails first and the job second, each with its own message; the order of the
    // boxes matters below.
    ASSERT_EQ(boxes.Boxes.size(), 2u);
    EXPECT_EQ(boxes.Boxes[0].text, QStringLiteral("Fehler bei der Anzeige der Vorschau!"));
    EXPECT_EQ(boxes.Boxes[1].text, QStringLiteral("Fehler beim Drucken!"));
    EXPECT_EQ(ReadFileBytes(target), QByteArray("alt"));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("seite.pdf")});
}

TEST_P(PrintToPdf, AJobThatCannotBeginWritesNothing) {
    Create(40, 30);
    // The folder does not exist. The dialog's answer reads target when the button is clicked, so
    // changing it after Create is enough.
    target = dir.filePath(QStringLiteral("fehlt/seite.pdf"));
    form->PrintOnePageBtnClick();
    ASSERT_EQ(boxes.Boxes.size(), 1u);
    EXPECT_EQ(boxes.Boxes[0].text, QStringLiteral("Fehler beim Drucken!"));
    // Folders are listed too: neither a file nor the missing folder may have been created.
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).isEmpty());
    // After the error the form has to accept input again.
    EXPECT_TRUE(form->isEnabled());
}

// Each TEST_P above runs once at 150 and once at 300 dpi.
INSTANTIATE_TEST_SUITE_P(Resolutions, PrintToPdf, ::testing::Values(150, 300));

TEST(PdfPrinter, TheDialogOffersCopiesButNoChoiceOfPages) {
    TQtPrinter printer;
    printer.SetPrinterIndex(int(printer.Printers().size()) - 1);
    QTemporaryDir dir;
    bool inspected = false;
    // The real dialog blocks inside ExecutePrintDialog, so its inspection is queued first and runs
    // from the dialog's event loop.
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        const auto* tabs = dialog->findChild<QWidget*>(QStringLiteral("tabs"));
        ASSERT_NE(tabs, nullptr);
        // From/to, a list of pages, odd or even pages, collating.
        for (const char* name :
             {"printRange", "from", "to", "pagesRadioButton", "pagesLineEdit", "pageSetCombo", "collate"}) {
            // Looked up by the object names in Qt's own dialog. A name that no longer exists fails
            // here instead of passing as hidden.
            const auto* widget = dialog->findChild<QWidget*>(QLatin1String(name));
            ASSERT_NE(widget, nullptr) << name;
            // isVisibleTo asks whether the widget would show if tabs did, so it does not matter
            // whether tabs itself is on screen.
            EXPECT_FALSE(widget->isVisibleTo(tabs)) << name;
        }
        auto* copies = dialog->findChild<QSpinBox*>(QStringLiteral("copies"));
        ASSERT_NE(copies, nullptr);
        EXPECT_TRUE(copies->isVisibleTo(tabs));
        copies->setValue(3);
        dialog->findChild<QLineEdit*>(QStringLiteral("filename"))->setText(dir.filePath(QStringLiteral("x.pdf")));
        // A failed ASSERT only leaves the lambda; this flag tells the test that all the checks
        // were reached.
        inspected = true;
        dialog->accept();
    });
    // Closes the dialog after ten seconds if the inspection stopped before accept().
    QTimer::singleShot(10000, [] {
        if (QWidget* w = QApplication::activeModalWidget()) w->close();
    });
    int copies = 1;
    EXPECT_TRUE(printer.ExecutePrintDialog(nullptr, copies));
    EXPECT_TRUE(inspected);
    EXPECT_EQ(copies, 3);
    EXPECT_EQ(printer.QtPrinter().printRange(), QPrinter::AllPages);
}

TEST(PdfPrinter, A4AtTheDefaultResolutionAndTheProposedFile) {
    TQtPrinter printer;
    const int pdf = int(printer.Printers().size()) - 1;
    EXPECT_EQ(printer.Printers().back(), QStringLiteral("In PDF-Datei drucken"));
    printer.SetPrinterIndex(pdf);
    // The proposed name has to be set before the dialog opens. Returning false counts as Cancel,
    // which ExecutePrintDialog passes on.
    printer.SetPrintDialogAnswer([](QPrinter& p) {
        EXPECT_EQ(p.outputFileName(), ProposedPdfFileName());
        EXPECT_TRUE(p.outputFileName().endsWith(QStringLiteral("/TamoPrint-Dokument.pdf")));
        return false;
    });
    int copies = 1;
    EXPECT_FALSE(printer.ExecutePrintDialog(nullptr, copies));
    // 600 dpi for every printer, the sheet from its millimetres (not from
    // whole points, which would make A4 4958 pixels wide).
    EXPECT_EQ(printer.GetDeviceCaps(LOGPIXELSX), 600);
    // 210 / 25.4 * 600 is 4960.6 and 297 / 25.4 * 600 is 7015.7, both rounded up.
    EXPECT_EQ(printer.GetDeviceCaps(PHYSICALWIDTH), 4961);
    EXPECT_EQ(printer.GetDeviceCaps(PHYSICALHEIGHT), 7016);
    // The PDF printer prints to the sheet's edges; Qt's printable area goes
    // through whole points.
    EXPECT_EQ(printer.GetDeviceCaps(PHYSICALOFFSETX), 0);
    // A4 is 595 whole points wide, and 595 / 72 * 600 gives 4958. That is 209.9 mm, so HORZSIZE
    // still reads 210.
    EXPECT_EQ(printer.PageWidth(), 4958);
    EXPECT_EQ(printer.GetDeviceCaps(HORZSIZE), 210);
}
