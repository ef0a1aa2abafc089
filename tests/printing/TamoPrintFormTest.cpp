/*
 * Checks the print dialog from its margin arithmetic up to finished jobs, with a fake printer and
 * recorded message boxes in place of real ones. FitMargins is tested alone with plain numbers. The
 * form tests share a fixture that installs a printer, builds the form on demand and puts the
 * shared resolution and memory cap back afterwards. Tests set the printer's answers and failures
 * first, then work the form's controls, and read the outcome from the printer's log and pages, the
 * preview bitmap and the box texts. The last tests drive the component, whose modal dialog is
 * reached through a timer.
 */
#include "printing/TamoPrintFormUnit.h"

#include "FakePrinter.h"
#include "PrintTestSupport.h"
#include "common/LogRecorder.h"
#include "common/TestSupport.h"
#include "core/Tools.h"
#include "platform/ui/Help.h"
#include "printing/IAmPrinting.h"
#include "printing/TamoPrint.h"
#include "printing/Units.h"

#include <gtest/gtest.h>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QTest>
#include <QTimer>

#include <functional>

#include <cmath>

namespace {

// Differs from the white sheet, the black frame and the silver outline, so that ColourBox finds
// the picture and nothing else of the page.
constexpr QRgb Red = qRgb(220, 20, 30);

// An A4 sheet with uneven unprintable borders (4.2, 5, 3 and 6 mm).
TFakePrinter::TDevice A4(int dpi = 100) { return TFakePrinter::Sheet("Fake A4", dpi, dpi, 210, 297, 4.2, 5, 3, 6); }

// Holds the fakes a form depends on. A test calls Create itself, after any change to the printer's
// devices, because the form reads the printer while it is being made.
class PrintFormTest : public ::testing::Test {
protected:
    // Runs before the test's body, so a test that needs another sheet, or no printer, replaces the
    // list before making its form or component.
    void SetUp() override { printer.Devices = {A4()}; }
    void TearDown() override {
        // The form goes first, while the printer and the message recorder still exist. The two
        // settings after it outlive the fixture: a 100 dpi resolution or a lowered cap would
        // otherwise reach the next test.
        form.reset();
        UseScreenResolution();
        GraphicsLimits::SetMemoryCap(GraphicsLimits::DefaultMemoryCap);
    }
    TTamoPrintForm& Create() {
        form = MakeForm<TTamoPrintForm>();
        return *form;
    }
    // Needs a form from Create. Setting the graphic alone does not go through the form's own
    // update, so PictureChanged has to follow it.
    void SetPicture(int w, int h, QRgb colour = Red) {
        form->Picture.SetGraphic(FlatBitmap(w, h, colour));
        form->PictureChanged();
    }
    // The box texts in the order of appearance. Comparing the whole list checks the wording and
    // also that no further box came up.
    std::vector<QString> Texts() const {
        std::vector<QString> texts;
        for (const MessageBoxRecord& r : boxes.Boxes) texts.push_back(r.text);
        return texts;
    }
    // Members are destroyed in reverse order, so the form, declared last, would go before the
    // fakes even without the reset in TearDown.
    TFakePrinter printer;
    MessageRecorder boxes;
    std::unique_ptr<TTamoPrintForm> form;
};

// Runs `during` once the modal window is up; a guard closes it after 5 s.
void WhileModal(const std::function<void(QWidget*)>& during) {
    // Must be queued before the call that opens the dialog: that call blocks, and its event loop
    // is what runs the timer. `during` may get a null widget if no modal window came up, which is
    // why callers test the pointer first.
    QTimer::singleShot(0, [during] { during(QApplication::activeModalWidget()); });
    // Without this a failed check inside `during` could leave the dialog open and the test waiting
    // for good, since an ASSERT there leaves only the lambda and skips the closing click.
    QTimer::singleShot(5000, [] {
        if (QWidget* w = QApplication::activeModalWidget()) w->close();
    });
}

}  // namespace

// ---------------------------------------------------------------- the fit

TEST(FitMargins, TheCasesOfTheSheet) {
    // A4 with 4.2, 5, 3 and 6 mm unprintable: the largest border m is 6 mm.
    const TSheet a4{210, 297, 202.8L, 286, 4.2L, 5, 3, 6};
    // 1 and 0 for the check boxes; margins in cm.
    const struct {
        // Shown by SCOPED_TRACE when a comparison in the loop fails.
        const char* name;
        // Paper size, printable size and the left, top, right and bottom borders, all in
        // millimetres, while the wanted margins are centimetres.
        TSheet sheet;
        // The picture's size. With proportions kept it is scaled to the sheet: 300 by 200 becomes
        // 198 by 132 mm between two 6 mm margins, and (297 - 132) / 2 = 82.5 mm gives the 8.25 cm
        // above and below.
        long double pw, ph;
        // Equal margins, proportions kept, centred. Uncentred, the spare room goes to the right or
        // the bottom: 100 by 400 is drawn 71.25 by 285 mm, so 210 - 6 - 71.25 = 132.75 mm stay on
        // the right.
        bool same, keep, center;
        // Left, top, right, bottom. The last value may be negative: in the last case m is 10 mm
        // and the height 290 mm, so 297 - 10 - 290 = -3 mm remain, and FitMargins returns that
        // unclamped.
        TMargins want;
    } cases[] = {
        // Landscape on portrait: spans the width between two margins of m, centred down.
        {"landscape centred", a4, 300, 200, true, true, true, {0.6L, 8.25L, 0.6L, 8.25L}},
        // Very tall: spans the height between two margins of m, centred across.
        {"tall centred", a4, 100, 400, true, true, true, {6.9375L, 0.6L, 6.9375L, 0.6L}},
        {"tall, not centred", a4, 100, 400, true, true, false, {0.6L, 0.6L, 13.275L, 0.6L}},
        // Without proportions: the largest border all round, or each border.
        {"stretched, equal", a4, 300, 200, true, false, false, {0.6L, 0.6L, 0.6L, 0.6L}},
        {"stretched", a4, 300, 200, false, false, false, {0.42L, 0.5L, 0.3L, 0.6L}},
        // Proportions without equal margins: from the printable area's corner.
        {"printable width", a4, 202.8L, 100, false, true, false, {0.42L, 0.5L, 0.3L, 19.2L}},
        // Height at full width between PaperHeight - 2m and PrintableHeight:
        // still the full width, and the bottom margin comes out below m.
        {"a hair taller", a4, 198, 285.5L, true, true, false, {0.6L, 0.6L, 0.6L, 0.55L}},
        // Top and bottom borders together below m: the bottom margin turns negative.
        {"negative bottom", TSheet{210, 297, 198, 295, 10, 1, 2, 1}, 190, 290, true, true, false, {1, 1, 1, -0.3L}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const TMargins m = FitMargins(c.sheet, c.pw, c.ph, c.same, c.keep, c.center);
        // A tolerance is needed because the millimetres go through divisions before they become
        // centimetres; 1e-12 still rejects any real difference in a margin.
        EXPECT_NEAR(static_cast<double>(m.Left), static_cast<double>(c.want.Left), 1e-12);
        EXPECT_NEAR(static_cast<double>(m.Top), static_cast<double>(c.want.Top), 1e-12);
        EXPECT_NEAR(static_cast<double>(m.Right), static_cast<double>(c.want.Right), 1e-12);
        EXPECT_NEAR(static_cast<double>(m.Bottom), static_cast<double>(c.want.Bottom), 1e-12);
    }
}

// ---------------------------------------------------------------- the form

TEST_F(PrintFormTest, StartsAtTwoAndAHalfCentimetresWithTheTreeOfSwitches) {
    Create();
    for (QDoubleSpinBox* edit : {form->opLeftEdit, form->opTopEdit, form->opRightEdit, form->opBottomEdit})
        EXPECT_EQ(edit->text(), QStringLiteral("2,50")) << edit->objectName().toStdString();
    // The long double behind the edit is checked as well, since the edit shows only two decimals.
    EXPECT_EQ(form->LeftMargin, 2.5L);
    EXPECT_EQ(form->BottomMargin, 2.5L);
    EXPECT_TRUE(boxes.Boxes.empty());
    // Only the whole centimetres are compared. The paper size is worked out from device pixels, so
    // the decimals depend on rounding: 827 pixels at 100 dpi, for instance, are 210.06 mm, not
    // 210.
    EXPECT_TRUE(form->PapersizeLabel->text().startsWith(QStringLiteral("Papiergröße: 21,")));
    EXPECT_EQ(form->PrinterNameEdit->text(), QStringLiteral("Fake A4"));
    EXPECT_EQ(form->PrinterNameEdit->toolTip(), QStringLiteral("Fake A4"));

    // A check box is enabled only when the switch above it is both on and in force. The last row
    // shows this: proportions stay checked, but without stretching neither that box nor centring
    // can be used. The margin edits work the other way round, as stretching computes the margins
    // itself.
    const struct {
        bool stretch, keep;
        bool keepEnabled, centerEnabled, sameEnabled, editsEnabled;
    } states[] = {
        {false, false, false, false, false, true},
        {true, false, true, false, true, false},
        {true, true, true, true, true, false},
        {false, true, false, false, false, true},
    };
    for (const auto& s : states) {
        SCOPED_TRACE(testing::Message() << "stretch " << s.stretch << " keep " << s.keep);
        form->StretchCheck->setChecked(s.stretch);
        form->KeepProportionsCheck->setChecked(s.keep);
        EXPECT_EQ(form->KeepProportionsCheck->isEnabled(), s.keepEnabled);
        EXPECT_EQ(form->CenterCheck->isEnabled(), s.centerEnabled);
        EXPECT_EQ(form->SameBordersCheck->isEnabled(), s.sameEnabled);
        for (QWidget* w : {static_cast<QWidget*>(form->BorderEditPanel), static_cast<QWidget*>(form->opLeftEdit),
                           static_cast<QWidget*>(form->opBottomEdit)})
            EXPECT_EQ(w->isEnabled(), s.editsEnabled) << w->objectName().toStdString();
    }
}

// Uses the sheet of the negative bottom case above. The fitted value is kept as it is, and only
// its display stops at zero.
TEST_F(PrintFormTest, FittingPutsTheMarginsIntoTheEditsNeverBelowZero) {
    printer.Devices = {TFakePrinter::Sheet("Rand", 100, 100, 210, 297, 10, 1, 2, 1)};
    Create();
    SetPicture(190, 290);
    form->StretchCheck->setChecked(true);
    form->KeepProportionsCheck->setChecked(true);
    // The field keeps the negative margin although the edit below shows 0,00. Writing the fitted
    // values into the edits must not pass for user input, which would store the zero or bring up
    // the border warning.
    EXPECT_LT(form->BottomMargin, 0);
    EXPECT_EQ(form->opBottomEdit->text(), QStringLiteral("0,00"));
    // The 10 mm border is 39.37 pixels at 100 dpi. The 39 whole pixels read back are 9.906 mm,
    // hence 0,99 and not 1,00.
    EXPECT_EQ(form->opLeftEdit->text(), QStringLiteral("0,99"));  // 39 pixels at 100 dpi
    EXPECT_TRUE(boxes.Boxes.empty());
    // An empty picture has no proportions to fit: the margins stay.
    const long double left = form->LeftMargin;
    form->Picture.SetGraphic(nullptr);
    form->PictureChanged();
    // Changing a switch asks for a new fit. With no picture there is no ratio to divide by, so the
    // margin noted above has to survive it.
    form->CenterCheck->setChecked(true);
    EXPECT_EQ(form->LeftMargin, left);
    EXPECT_TRUE(boxes.Boxes.empty());
}

// Covers both reasons for the warning: a margin smaller than its unprintable border, and opposite
// margins that together use up the sheet.
TEST_F(PrintFormTest, AMarginOutsideThePrintableAreaIsConfirmed) {
    Create();
    // The answer has to be set before the value, because the box comes up inside setValue.
    boxes.Answer(mrAbort);
    form->opLeftEdit->setValue(0.1);  // the left border is 4.2 mm
    ASSERT_EQ(boxes.Boxes.size(), 1u);
    const MessageBoxRecord& box = boxes.Boxes[0];
    EXPECT_EQ(box.type, mtWarning);
    EXPECT_EQ(box.buttons, TMsgDlgButtons(mbAbort | mbIgnore));
    EXPECT_EQ(box.text, QStringLiteral("Achtung, die eingestellten Seitenränder unterschreiten den bedruckbaren "
                                       "Bereich!\r\rKlicken Sie auf Abbrechen, um die alten Werte "
                                       "wiederherzustellen oder Ignorieren, um die neuen Eingaben zu verwenden und "
                                       "evtl. abgeschnittene Kanten in Kauf zu nehmen."));
    // Abort: the old value again, and restoring it runs no handler (no second box).
    EXPECT_EQ(form->opLeftEdit->text(), QStringLiteral("2,50"));
    EXPECT_EQ(form->LeftMargin, 2.5L);

    boxes.Answer(mrIgnore);
    // The right margin alone is far beyond the 3 mm border, so it is the sum of 21.1 cm that
    // brings up the box. With 18.4 the sum is 20.9 cm and the value is taken without one.
    form->opRightEdit->setValue(18.6);  // 2,5 + 18,6 reaches the sheet's 21 cm
    ASSERT_EQ(boxes.Boxes.size(), 2u);
    EXPECT_NEAR(static_cast<double>(form->RightMargin), 18.6, 1e-12);
    form->opRightEdit->setValue(18.4);  // inside again
    EXPECT_EQ(boxes.Boxes.size(), 2u);
    // Margins wider than the sheet, kept with Ignore: nothing drawn, no error.
    form->opLeftEdit->setValue(19);
    EXPECT_EQ(boxes.Boxes.size(), 3u);
    // Ignore keeps 19 cm on the left beside 18.4 cm on the right, so the picture's width would be
    // negative. The preview has to accept that state and leave the picture out.
    EXPECT_EQ(form->LeftMargin, 19);
    SetPicture(40, 30);
    form->RefreshPreview();
    EXPECT_EQ(boxes.Boxes.size(), 3u);
    EXPECT_TRUE(ColourBox(form->PreviewBitmap->ToQImage(), Red, 0).isEmpty());
}

// Typing must not be judged key by key, or a valid value could not be entered when its first
// digits are still too small.
TEST_F(PrintFormTest, ATypedMarginIsCheckedWhenItIsCommitted) {
    Create();
    form->Show();
    QDoubleSpinBox* edit = form->opLeftEdit;
    edit->setFocus();
    edit->selectAll();
    QTest::keyClicks(edit, QStringLiteral("0,5"));
    // Its first "0" alone would be outside the 4.2 mm border.
    EXPECT_TRUE(boxes.Boxes.empty());
    EXPECT_EQ(form->LeftMargin, 2.5L);
    // Return commits the text. 0,5 cm is 5 mm and clears the 4.2 mm border, so the margin changes
    // without a box.
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_TRUE(boxes.Boxes.empty());
    EXPECT_NEAR(static_cast<double>(form->LeftMargin), 0.5, 1e-12);
    // Text that is no number changes nothing.
    edit->selectAll();
    QTest::keyClicks(edit, QStringLiteral("x"));
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_NEAR(static_cast<double>(form->LeftMargin), 0.5, 1e-12);
    EXPECT_TRUE(boxes.Boxes.empty());
}

TEST_F(PrintFormTest, ThePrinterIsReadOncePerShowingNotAfterTheWarning) {
    Create();
    form->Show();
    // Taken after Show, so the reads for making and first showing the form are not counted. The
    // later checks compare with this number only.
    const int afterShowing = printer.CapsReads;
    boxes.Answer(mrAbort);
    // 2 mm is less than the 5 mm top border and so brings up the warning.
    form->opTopEdit->setValue(0.2);
    ASSERT_EQ(boxes.Boxes.size(), 1u);
    // The box closing gives the activation back to the dialog.
    QEvent deactivate(QEvent::WindowDeactivate), activate(QEvent::WindowActivate);
    // A recorded box takes no real window activation away, so the two events are sent by hand.
    // processEvents then runs whatever the form may have queued in answer to them, before the
    // count is compared.
    QCoreApplication::sendEvent(form.get(), &deactivate);
    QCoreApplication::sendEvent(form.get(), &activate);
    QCoreApplication::processEvents();
    EXPECT_EQ(printer.CapsReads, afterShowing);
    form->Hide();
    form->Show();
    QCoreApplication::processEvents();
    // A new showing has to read again, as the printer may have changed in between. How many reads
    // that takes is left open.
    EXPECT_GT(printer.CapsReads, afterShowing);
}

TEST_F(PrintFormTest, ZoomOutStopsAfterFourStepsAndFitRestoresTheFirstSize) {
    Create();
    form->Show();
    const QSize first = form->OnePagePreviewPaintBox->size();
    ASSERT_FALSE(first.isEmpty());
    for (int step = 1; step <= 4; ++step) {
        form->ZoomOutPreview->trigger();
        EXPECT_NEAR(static_cast<double>(form->Zoom), 1.0 - 0.2 * step, 1e-9) << step;
    }
    // A fifth step would bring the zoom to 0, a preview without size, so the action must leave it
    // at 0.2.
    form->ZoomOutPreview->trigger();
    EXPECT_NEAR(static_cast<double>(form->Zoom), 0.2, 1e-9);
    EXPECT_LT(form->OnePagePreviewPaintBox->height(), first.height() / 4);
    // Nine steps of 0.2 up from 0.2 end at 2.0.
    for (int step = 0; step < 9; ++step) form->ZoomInPreview->trigger();
    EXPECT_NEAR(static_cast<double>(form->Zoom), 2.0, 1e-9);  // no upper limit
    EXPECT_GT(form->OnePagePreviewPaintBox->height(), first.height());
    form->ZoomVisiblePreview->trigger();
    // Compared exactly, unlike the steps above: fitting sets the zoom anew, whereas repeated steps
    // of 0.2, which has no exact binary form, may leave a rounding error.
    EXPECT_EQ(form->Zoom, 1.0L);
    EXPECT_EQ(form->OnePagePreviewPaintBox->size(), first);
    EXPECT_TRUE(boxes.Boxes.empty());
}

TEST_F(PrintFormTest, PreviewShowsTheWholeSheetWithThePrintableAreaAndThePicture) {
    Create();
    form->Show();
    SetPicture(300, 200);
    form->opLeftEdit->setValue(3);
    form->opTopEdit->setValue(4);
    form->RefreshPreview();
    const QImage page = form->PreviewBitmap->ToQImage();
    ASSERT_FALSE(page.isNull());
    // The sheet's proportions, not the printable area's.
    const TPrinterTool& t = *form->PrinterTool;
    EXPECT_NEAR(double(page.width()) / page.height(), static_cast<double>(t.PaperWidth / t.PaperHeight), 0.005);
    EXPECT_EQ(form->OnePagePreviewPaintBox->size(), page.size());
    // Pixels per millimetre across, taken from the bitmap itself, so the checks hold for any size
    // the preview gets on the screen.
    const double perMM = page.width() / static_cast<double>(t.PaperWidth);
    const QRect picture = ColourBox(page, Red, 0);
    // The preview starts at the sheet's edge, so the 3 cm margin counts in full from pixel 0. On
    // the printed page the count starts at the printable area's corner instead.
    EXPECT_NEAR(picture.left(), 30 * perMM, 1);
    EXPECT_NEAR(picture.top(), 40 * page.height() / static_cast<double>(t.PaperHeight), 1);
    // QRect::right is the last column inside the box, so 1 is added to get the edge. The right
    // margin was not touched and is still 2.5 cm.
    EXPECT_NEAR(picture.right() + 1, page.width() - 25 * perMM, 1);
    // The printable area's outline in silver, the frame in black.
    const int outlineX = int(std::nearbyint(static_cast<double>(t.UnprintableLeft) * perMM));
    EXPECT_EQ(page.pixel(outlineX, page.height() / 2 + 1), qRgb(0xC0, 0xC0, 0xC0));
    EXPECT_EQ(page.pixel(0, page.height() / 2), qRgb(0, 0, 0));
    EXPECT_EQ(page.pixel(page.width() - 1, 3), qRgb(0, 0, 0));
    EXPECT_EQ(page.pixel(page.width() / 2, 2), qRgb(255, 255, 255));
}

TEST_F(PrintFormTest, APageOfNoSizeIsReportedAndTheDialogStaysUsable) {
    // Set before Create, so that the very first preview already meets the empty page.
    printer.Devices[0].PageWidth = 0;
    printer.Devices[0].PageHeight = 0;
    Create();
    ASSERT_FALSE(boxes.Boxes.empty());
    // The number of boxes is left open, since more than one refresh may run while the form is
    // made; each must give this same message.
    for (const QString& text : Texts()) EXPECT_EQ(text, QStringLiteral("Fehler bei der Anzeige der Vorschau!"));
    form->Show();
    form->StretchCheck->setChecked(true);
    EXPECT_FALSE(form->opLeftEdit->isEnabled());
    // The dialog must still close by its button after the failed previews.
    form->Button1->click();
    EXPECT_FALSE(form->isVisible());
}

TEST_F(PrintFormTest, APreviewBeyondMemoryIsReportedAndTheNextOneWorks) {
    Create();
    form->Show();
    ASSERT_TRUE(boxes.Boxes.empty());
    const QSize first = form->OnePagePreviewPaintBox->size();
    // Room for one and a half times the first preview at 3 bytes a pixel. Zoom 1.2 needs 1.44
    // times its pixels and fits, zoom 1.4 needs 1.96 times and does not, so exactly the second
    // step fails.
    GraphicsLimits::SetMemoryCap(std::int64_t(first.width()) * first.height() * 3 * 3 / 2);
    form->ZoomInPreview->trigger();
    form->ZoomInPreview->trigger();
    ASSERT_EQ(boxes.Boxes.size(), 1u);
    EXPECT_EQ(boxes.Boxes[0].text, QStringLiteral("Fehler bei der Anzeige der Vorschau!"));
    GraphicsLimits::SetMemoryCap(GraphicsLimits::DefaultMemoryCap);
    // Back at zoom 1 the bitmap must have its first width again, which shows that the failed
    // attempt left it usable.
    form->ZoomVisiblePreview->trigger();
    EXPECT_EQ(form->OnePagePreviewPaintBox->size(), first);
    EXPECT_EQ(form->PreviewBitmap->Width(), first.width());
}

TEST_F(PrintFormTest, HelpShowsTheContents) {
    Create();
    // The last request is kept outside the form, so one left by an earlier test has to be cleared
    // first.
    Help::ResetForTesting();
    form->Button3Click();
    EXPECT_EQ(Help::LastRequest().kind, Help::Request::Contents);
}

// ---------------------------------------------------------------- printing

TEST_F(PrintFormTest, CopiesArePagesOfOneJob) {
    Create();
    SetPicture(300, 200);
    form->Show();
    // Stands for the user's answer in the print dialog: the number of copies goes out by
    // reference, and the return value confirms.
    printer.PrintAnswer = [](int& copies) {
        copies = 3;
        return true;
    };
    std::vector<QString> labels;
    bool enabledWhilePrinting = true, closedWhilePrinting = false, progressClosed = false;
    // Called for the pages while the job is running, the only time at which the progress window
    // and the disabled dialog can be observed.
    printer.OnCanvas = [&](int) {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* progress = qobject_cast<TPrintingForm*>(w); progress && progress->isVisible()) {
                labels.push_back(progress->PageLabel->text());
                // As Alt+F4 or a window manager's button would ask it.
                EXPECT_FALSE(progress->windowFlags() & Qt::WindowCloseButtonHint);
                progress->close();
                // Stays true once the window was found closed on some page, so a later page cannot
                // hide it. closedWhilePrinting below works alike.
                progressClosed = progressClosed || !progress->isVisible();
            }
        enabledWhilePrinting = enabledWhilePrinting && form->isEnabled();
        form->Close();
        closedWhilePrinting = closedWhilePrinting || !form->isVisible();
        // While a page is drawn the unit conversions must use the printer's 100 dpi; after the job
        // they are back at the screen's, as checked further down.
        EXPECT_EQ(ResolutionX(), 100);
    };
    printer.Log.clear();
    form->PrintOnePageBtn->click();
    // NewPage stands between pages, not before the first, so three copies give two of them within
    // one BeginDoc and EndDoc.
    EXPECT_EQ(printer.Log,
              (std::vector<std::string>{"PrintDialog", "BeginDoc TamoPrint-Dokument", "NewPage", "NewPage", "EndDoc"}));
    EXPECT_EQ(labels, (std::vector<QString>{QStringLiteral("Seite 1 von 3"), QStringLiteral("Seite 2 von 3"),
                                            QStringLiteral("Seite 3 von 3")}));
    EXPECT_FALSE(enabledWhilePrinting);
    EXPECT_FALSE(closedWhilePrinting);
    EXPECT_FALSE(progressClosed);
    EXPECT_TRUE(form->isEnabled());
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(ResolutionX(), ScreenResolution());
    EXPECT_TRUE(boxes.Boxes.empty());
    // Looks through hidden windows too, so the progress window must have been destroyed, not just
    // hidden.
    for (QWidget* w : QApplication::topLevelWidgets()) EXPECT_EQ(qobject_cast<TPrintingForm*>(w), nullptr);

    // Each page: the picture between 2.5 cm margins, from the printable area's corner.
    ASSERT_EQ(printer.Pages.size(), 3u);
    const TPrinterTool& t = *form->PrinterTool;
    // PrintableWidth counts whole millimetres, so the page's true width in pixels differs a little
    // from it. This factor stretches the result to the real pixels: 800 pixels at 100 dpi are
    // 203.2 mm, and with 203 reported it would be 203.2 / 203.
    const long double scaleX = (printer.Devices[0].PageWidth * 25.4L / 100) / t.PrintableWidth;
    const long double scaleY = (printer.Devices[0].PageHeight * 25.4L / 100) / t.PrintableHeight;
    const auto px = [](long double mm, long double scale) { return std::nearbyint(mm * 100 / 25.4L * scale); };
    for (const QImage& page : printer.Pages) {
        const QRect box = ColourBox(page, Red, 0);
        // The page image begins at the printable area's corner, so the unprintable border is taken
        // off the 25 mm margin: a border of about 4.2 mm leaves some 20.8 mm.
        EXPECT_EQ(box.left(), px(25 - t.UnprintableLeft, scaleX));
        EXPECT_EQ(box.top(), px(25 - t.UnprintableTop, scaleY));
        // The width between two margins of 25 mm. It is rounded by itself, not as the difference
        // of two rounded edges.
        EXPECT_EQ(box.width(), px(t.PaperWidth - 50, scaleX));
        EXPECT_EQ(box.height(), px(t.PaperHeight - 50, scaleY));
    }
}

TEST_F(PrintFormTest, AnErrorWhileDrawingAbortsTheJob) {
    Create();
    SetPicture(30, 20);
    printer.PrintAnswer = [](int& copies) {
        copies = 3;
        return true;
    };
    // Page 1 is drawn and NewPage logged before the failure, so the log ends in Abort. No EndDoc
    // may follow, or the half-finished job would go to the printer.
    printer.FailOnPage = 2;
    printer.Log.clear();
    form->PrintOnePageBtnClick();
    EXPECT_EQ(printer.Log,
              (std::vector<std::string>{"PrintDialog", "BeginDoc TamoPrint-Dokument", "NewPage", "Abort"}));
    EXPECT_EQ(Texts(), std::vector<QString>{QStringLiteral("Fehler beim Drucken!")});
    EXPECT_EQ(ResolutionX(), ScreenResolution());
    EXPECT_TRUE(form->isEnabled());
}

TEST_F(PrintFormTest, NoJobForNoCopiesACancelledDialogOrAJobThatCannotBegin) {
    Create();
    SetPicture(30, 20);
    int copies = 0;
    bool confirm = true;
    // Captures by reference, so the changes to `copies` and `confirm` below take effect without
    // setting a new answer.
    printer.PrintAnswer = [&](int& c) {
        c = copies;
        return confirm;
    };
    printer.Log.clear();
    form->PrintOnePageBtnClick();
    confirm = false;
    copies = 2;
    form->PrintOnePageBtnClick();
    // One entry from zero copies confirmed, one from two copies cancelled. Neither gets as far as
    // BeginDoc, and neither is an error to report.
    EXPECT_EQ(printer.Log, (std::vector<std::string>{"PrintDialog", "PrintDialog"}));
    EXPECT_TRUE(boxes.Boxes.empty());

    confirm = true;
    printer.FailBegin = true;
    printer.Log.clear();
    form->PrintOnePageBtnClick();
    // A job that never began has nothing to abort, so neither Abort nor EndDoc follows the
    // attempt.
    EXPECT_EQ(printer.Log, (std::vector<std::string>{"PrintDialog", "BeginDoc TamoPrint-Dokument"}));
    EXPECT_EQ(Texts(), std::vector<QString>{QStringLiteral("Fehler beim Drucken!")});
    EXPECT_EQ(ResolutionX(), ScreenResolution());
}

// The user sees the same short message whatever went wrong; the cause itself must reach the log,
// in exactly one warning.
TEST_F(PrintFormTest, TheCauseOfAFailureGoesToTheLog) {
    Create();
    SetPicture(30, 20);
    printer.PrintAnswer = [](int& copies) {
        // Two copies, so that there is a second page for the drawing case to fail on.
        copies = 2;
        return true;
    };
    // As the printer layer words a queue that refuses the job.
    const QString refused =
        QStringLiteral("Der Druckauftrag kann nicht an Büro übergeben werden. Forbidden: not authorized");
    const struct {
        const char* name;
        std::function<void()> fail;
        QString cause;
    } cases[] = {
        {"handing over", [&] { printer.FailEnd = refused; }, refused},
        {"beginning", [&] { printer.FailBegin = true; }, QStringLiteral("kann nicht beginnen")},
        {"drawing", [&] { printer.FailOnPage = 2; }, QStringLiteral("page fails")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // All the cases share one printer, so the failure set by the case before is cleared first;
        // otherwise two would act at once.
        printer.FailEnd.clear();
        printer.FailBegin = false;
        printer.FailOnPage = 0;
        boxes.Boxes.clear();
        c.fail();
        // Made anew in each round, so the single warning expected below belongs to this case
        // alone.
        const LogRecorder warnings("lumivex.print");
        form->PrintOnePageBtnClick();
        EXPECT_EQ(Texts(), std::vector<QString>{QStringLiteral("Fehler beim Drucken!")});
        ASSERT_EQ(warnings.Warnings.size(), 1) << warnings.Warnings.join('\n').toStdString();
        EXPECT_TRUE(warnings.Warnings[0].contains(c.cause)) << warnings.Warnings[0].toStdString();
    }
}

// ---------------------------------------------------------------- the component

TEST_F(PrintFormTest, WithoutPrintersTheDialogDoesNotOpen) {
    // Undoes what SetUp installed. Execute must then answer false after one message, without
    // throwing at its caller.
    printer.Devices.clear();
    TTamoPrinter component;
    EXPECT_FALSE(component.Execute());
    EXPECT_EQ(Texts(),
              std::vector<QString>{QStringLiteral(
                  "Die Druckdialogbox kann nicht aufgerufen werden, da kein Druckertreiber installiert ist.")});
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

TEST_F(PrintFormTest, TheDialogWorksOnTheLentPictureAndGivesItBack) {
    TTamoPrinter component;
    // The component has a picture of its own before one is lent to it, so callers never get null
    // here.
    EXPECT_NE(component.Picture(), nullptr);
    TPicture picture;
    picture.SetGraphic(FlatBitmap(30, 20, Red));
    // Only the address is kept. Finding it in the dialog, and in the picture again afterwards,
    // shows that the graphic itself was handed over and back; a copy would have another address.
    const TGraphic* graphic = picture.Graphic();
    component.SetPicture(&picture);
    const TGraphic* seen = nullptr;
    WhileModal([&](QWidget* w) {
        auto* dialog = qobject_cast<TTamoPrintForm*>(w);
        ASSERT_NE(dialog, nullptr);
        seen = dialog->Picture.Graphic();
        EXPECT_EQ(dialog->Caption(), QStringLiteral("TamoPrint"));
        EXPECT_FALSE(ColourBox(dialog->PreviewBitmap->ToQImage(), Red, 0).isEmpty());
        // Ends the modal loop, without which Execute below would not return.
        dialog->Button1->click();
    });
    EXPECT_TRUE(component.Execute());
    EXPECT_EQ(seen, graphic);
    EXPECT_EQ(picture.Graphic(), graphic);
    EXPECT_EQ(component.Picture(), &picture);
    component.SetPicture(nullptr);
    // After null the component falls back to its own empty picture and no longer refers to the
    // lent one, which belongs to the caller.
    EXPECT_NE(component.Picture(), &picture);
    EXPECT_EQ(component.Picture()->Graphic(), nullptr);
    EXPECT_TRUE(boxes.Boxes.empty());
}

TEST_F(PrintFormTest, PrintingAPictureFile) {
    InitPictureLoading();
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("bild.bmp"));
    FlatBitmap(30, 20, Red)->SaveToFile(file);
    TTamoPrinter component;

    // The file does not exist: loading fails with a message, and no dialog may open without a
    // picture.
    PrintPictureFile(component, dir.filePath(QStringLiteral("fehlt.bmp")), QString(), nullptr);
    EXPECT_EQ(Texts(), std::vector<QString>{QStringLiteral("Fehler beim Laden des Bildes!")});
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);

    int width = 0;
    WhileModal([&](QWidget* w) {
        auto* dialog = qobject_cast<TTamoPrintForm*>(w);
        ASSERT_NE(dialog, nullptr);
        // Noted inside the dialog, because the component has its own empty picture back once the
        // call returns.
        width = dialog->Picture.Width();
        dialog->Close();
    });
    PrintPictureFile(component, file, QString(), nullptr);
    EXPECT_EQ(width, 30);
    EXPECT_EQ(component.Picture()->Graphic(), nullptr);  // its own empty picture again

    // Lack of memory while the dialog is made: a message of its own.
    printer.OnCaps = [] { throw EOutOfMemory(); };
    // The printer's capabilities are read while the dialog is made, so the exception leaves from
    // there. The box is the second one, after that for the missing file.
    PrintPictureFile(component, file, QString(), nullptr);
    ASSERT_EQ(boxes.Boxes.size(), 2u);
    EXPECT_EQ(boxes.Boxes[1].text, QStringLiteral("Zu wenig Arbeitsspeicher!"));
    EXPECT_EQ(component.Picture()->Graphic(), nullptr);
    // Other errors go on to the caller's default error message.
    printer.OnCaps = [] { throw EPrinter(QStringLiteral("kaputt")); };
    EXPECT_THROW(PrintPictureFile(component, file, QString(), nullptr), EPrinter);
    // The component must let go of the loaded picture on this way out too, although the exception
    // passes through.
    EXPECT_EQ(component.Picture()->Graphic(), nullptr);
}
