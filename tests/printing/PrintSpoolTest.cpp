// The spool files of print jobs, and the printer setup dialog.
#include "platform/print/PrintSpool.h"

#include "common/TestSupport.h"
#include "platform/print/PrinterSetup.h"
#include "platform/print/QtPrinter.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QPushButton>
#include <QTimer>

namespace {

// One call of the sender, recorded while it runs: the spool file may be gone by the time a test
// looks.
struct TSent {
    QString queue, file, title;
    TCupsOptions options;
    QByteArray bytes;
    bool existed = false;
};

// Replaces the CUPS sender for the object's lifetime and records what it is given. The installed
// function captures this, so the object must stay where it was built.
class SenderScope {
public:
    explicit SenderScope(int job) {
        SetCupsSenderForTesting([this, job](const QString& queue, const QString& file, const QString& title,
                                            const TCupsOptions& options, QString& error) {
            Sent.push_back({queue, file, title, options, ReadFileBytes(file), QFileInfo::exists(file)});
            // Job number 0 plays the refusal and comes with an error text; any other number is
            // passed back as an accepted job.
            if (job == 0) error = QStringLiteral("Drucker nicht erreichbar");
            return job;
        });
    }
    ~SenderScope() { SetCupsSenderForTesting({}); }
    std::vector<TSent> Sent;
};

}  // namespace

// The first half commits and expects one job, the second lets the spool go without a commit and
// expects none.
TEST(PrintSpool, AQueueGetsTheWholeFileOnlyWhenCommitted) {
    SenderScope sender(42);
    QString spooled;
    {
        // The inner block ends the spool's life before the checks below, which expect its file to
        // be removed.
        const auto spool = TPrintSpool::ToQueue(QStringLiteral("Büro"), {{"media", "A4"}});
        spool->Device().write("%PDF-1.4 Seite");
        spooled = spool->SpoolFileName();
        EXPECT_FALSE(spooled.endsWith(QStringLiteral(".pdf"), Qt::CaseInsensitive));
        spool->Commit(QStringLiteral("TamoPrint-Dokument"));
    }
    ASSERT_EQ(sender.Sent.size(), 1u);
    const TSent& sent = sender.Sent[0];
    EXPECT_EQ(sent.queue, QStringLiteral("Büro"));
    EXPECT_EQ(sent.file, spooled);
    EXPECT_EQ(sent.title, QStringLiteral("TamoPrint-Dokument"));
    EXPECT_EQ(sent.bytes, QByteArray("%PDF-1.4 Seite"));
    // The extra parentheses keep the macro from splitting its argument at the comma inside the
    // braces.
    EXPECT_EQ(sent.options, (TCupsOptions{{"media", "A4"}}));
    EXPECT_FALSE(QFileInfo::exists(spooled));

    {
        const auto aborted = TPrintSpool::ToQueue(QStringLiteral("Büro"), {});
        aborted->Device().write("halb");
        spooled = aborted->SpoolFileName();
    }
    // Still the one job from the first half: destroying a spool that was not committed sends
    // nothing.
    EXPECT_EQ(sender.Sent.size(), 1u);
    EXPECT_FALSE(QFileInfo::exists(spooled));
}

TEST(PrintSpool, AQueueThatRefusesTheJobIsAnError) {
    SenderScope sender(0);
    const auto spool = TPrintSpool::ToQueue(QStringLiteral("Büro"), {});
    try {
        spool->Commit(QStringLiteral("T"));
        FAIL() << "no error";
    } catch (const EPrinter& e) {
        // The sender's own error text has to survive inside the exception's message.
        EXPECT_TRUE(e.Message().contains(QStringLiteral("Drucker nicht erreichbar"))) << e.what();
    }
}

TEST(PrintSpool, AFileIsReplacedOnlyWhenCommitted) {
    QTemporaryDir dir;
    const QString target = WriteFile(dir, QStringLiteral("alt.pdf"), "alt");
    {
        const auto spool = TPrintSpool::ToFile(target);
        spool->Device().write("abgebrochen");
    }
    // The text written above went somewhere other than the target, which still has its old
    // contents.
    EXPECT_EQ(ReadFileBytes(target), QByteArray("alt"));
    {
        const auto spool = TPrintSpool::ToFile(target);
        spool->Device().write("neu");
        spool->Commit(QString());
    }
    EXPECT_EQ(ReadFileBytes(target), QByteArray("neu"));
    // Hidden files are listed too, so a temporary file left beside the target by either spool
    // would show up here.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("alt.pdf")});
    // A missing folder and an empty name are reported when the spool is made, before anything is
    // written.
    EXPECT_THROW(TPrintSpool::ToFile(dir.filePath(QStringLiteral("fehlt/x.pdf"))), EPrinter);
    EXPECT_THROW(TPrintSpool::ToFile(QString()), EPrinter);
}

TEST(PrintSpool, JobOptionsAsQtsOwnEngineSendsThem) {
    const QPageLayout portrait(QPageSize(QPageSize::A5), QPageLayout::Portrait, QMarginsF());
    const QPageLayout landscape(QPageSize(QPageSize::A5), QPageLayout::Landscape, QMarginsF());
    const struct {
        QPrinter::DuplexMode duplex;
        // A reference, so both layouts have to be declared before the table and outlive it.
        const QPageLayout& page;
        const char* sides;
    } cases[] = {
        {QPrinter::DuplexNone, portrait, "one-sided"},
        {QPrinter::DuplexLongSide, landscape, "two-sided-long-edge"},
        {QPrinter::DuplexShortSide, portrait, "two-sided-short-edge"},
        {QPrinter::DuplexAuto, portrait, "two-sided-long-edge"},
        {QPrinter::DuplexAuto, landscape, "two-sided-short-edge"},
    };
    for (const auto& c : cases) {
        // The last argument is a flat list of names and values in turn; it comes back as pairs,
        // behind media and sides. An explicit duplex mode holds whatever the orientation, while
        // DuplexAuto picks the long edge for portrait and the short edge for landscape.
        const TCupsOptions options = CupsJobOptions(c.page, c.duplex, {"job-priority", "80", "number-up", "2"});
        EXPECT_EQ(options,
                  (TCupsOptions{{"media", "A5"}, {"sides", c.sides}, {"job-priority", "80"}, {"number-up", "2"}}))
            << c.sides;
    }
}

TEST(PrintSpool, JobOptionsCarryTheColourModeAndNoChoiceOfPages) {
    // As Qt's dialog leaves them for pages 1 to 1, odd pages only: with
    // copies as pages, a range would leave copies out.
    const QPageLayout a4(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF());
    // page-ranges and page-set are dropped together with their values, and number-up between them
    // stays.
    EXPECT_EQ(CupsJobOptions(a4, QPrinter::DuplexNone, {"page-ranges", "1", "number-up", "2", "page-set", "odd"}),
              (TCupsOptions{{"media", "A4"}, {"sides", "one-sided"}, {"number-up", "2"}}));

    QPrinter printer(QPrinter::HighResolution);
    const std::pair<QByteArray, QByteArray> monochrome{"print-color-mode", "monochrome"};
    printer.setColorMode(QPrinter::GrayScale);
    EXPECT_TRUE(CupsJobOptions(printer).contains(monochrome));
    printer.setColorMode(QPrinter::Color);
    EXPECT_FALSE(CupsJobOptions(printer).contains(monochrome));
}

TEST(PrinterSetup, AppliesThePrinterAndItsPageOnlyOnOK) {
    TQtPrinter printer(TQtPrinterOptions{300, QMarginsF(4.2, 5, 3, 6)});
    // The PDF printer is the last entry of the list.
    const int pdf = int(printer.Printers().size()) - 1;
    printer.SetPrinterIndex(pdf);
    // Answers in place of the page setup dialog. It changes the printer it is handed, which for
    // the form is the scratch one.
    printer.SetPageSetupAnswer([](QPrinter& scratch) {
        scratch.setPageSize(QPageSize(QPageSize::A5));
        scratch.setPageOrientation(QPageLayout::Landscape);
        return true;
    });
    {
        auto form = MakeForm<TPrinterSetupForm>(printer);
        EXPECT_EQ(form->Caption(), QStringLiteral("Druckereinrichtung"));
        EXPECT_EQ(form->PrinterCombo->count(), printer.Printers().size());
        EXPECT_EQ(form->PrinterCombo->currentIndex(), pdf);
        EXPECT_EQ(form->PrinterCombo->currentText(), QStringLiteral("In PDF-Datei drucken"));
        form->PropertiesBtn->click();
        EXPECT_EQ(form->Scratch().pageLayout().pageSize().id(), QPageSize::A5);
        form->CancelBtn->click();
    }
    // Properties had already set A5 on the scratch printer; Cancel must leave the real one at A4.
    EXPECT_EQ(printer.QtPrinter().pageLayout().pageSize().id(), QPageSize::A4);

    // ExecuteSetupDialog blocks in a modal loop, so the clicks are queued beforehand and run once
    // that loop handles events.
    QTimer::singleShot(0, [] {
        auto* form = qobject_cast<TPrinterSetupForm*>(QApplication::activeModalWidget());
        // A failed ASSERT leaves only this lambda, so the dialog would stay open.
        ASSERT_NE(form, nullptr);
        form->PropertiesBtn->click();
        form->OKBtn->click();
    });
    // Closes a dialog that is still open after five seconds, so that a failure above does not hang
    // the test run.
    QTimer::singleShot(5000, [] {
        if (QWidget* w = QApplication::activeModalWidget()) w->close();
    });
    EXPECT_TRUE(printer.ExecuteSetupDialog(nullptr));
    const QPageLayout layout = printer.QtPrinter().pageLayout();
    EXPECT_EQ(layout.pageSize().id(), QPageSize::A5);
    EXPECT_EQ(layout.orientation(), QPageLayout::Landscape);
    EXPECT_NEAR(layout.margins(QPageLayout::Millimeter).left(), 4.2, 0.01);
    // A5 in landscape has its 210 mm side across: 210 / 25.4 * 300 is 2480.3, so 2480 pixels.
    EXPECT_EQ(printer.GetDeviceCaps(PHYSICALWIDTH), int(std::nearbyint(210 / 25.4 * 300)));
}
