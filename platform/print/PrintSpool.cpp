/*
 * Carries a drawn print job from a file on disk to its destination, either a PDF that takes the
 * target's place or a CUPS queue. The factories at the end pick one of two spool classes, whose
 * constructors open the file at once or raise EPrinter. The caller then draws into Device() and
 * calls Commit() last, after the drawing has been ended. For a queue, the options collected by
 * CupsJobOptions() travel with the spool until Commit() passes them to the sender, which is
 * cupsPrintFile unless a replacement is set.
 */
#include "platform/print/PrintSpool.h"

#include "platform/print/Printer.h"
#include "platform/system/AtomicFile.h"
#include "platform/system/QuitSignals.h"

#include <QDir>
#include <QPrintEngine>
#include <QPrinter>
#include <QTemporaryFile>

#include <cups/cups.h>

#include <utility>

namespace {

// The job options of the print dialog's properties page, as Qt keeps them
// (its private property key for them).
constexpr auto CupsOptionsProperty = QPrintEngine::PrintEnginePropertyKey(0xfe00);

int SendWithCups(const QString& queue, const QString& file, const QString& title, const TCupsOptions& options,
                 QString& error) {
    // cupsAddOption allocates and grows the list itself, so it has to start from null and 0. A
    // name added twice keeps its last value, so a dialog option such as sides overrides the one
    // derived from the settings.
    cups_option_t* list = nullptr;
    int count = 0;
    for (const auto& [name, value] : options) count = cupsAddOption(name.constData(), value.constData(), count, &list);
    const int job = cupsPrintFile(queue.toLocal8Bit().constData(), QFile::encodeName(file).constData(),
                                  title.toUtf8().constData(), count, list);
    cupsFreeOptions(count, list);
    // CUPS keeps only the text of its latest error, so it is fetched before any further request.
    if (job == 0) error = QString::fromUtf8(cupsLastErrorString());
    return job;
}

// Returns a reference to the one process-wide sender, so that assigning through it replaces the
// sender for later commits.
TCupsSender& Sender() {
    static TCupsSender sender;
    return sender;
}

class TFileSpool : public TPrintSpool {
public:
    explicit TFileSpool(const QString& target) : FFile(target) {
        if (!FFile.Open())
            throw EPrinter(
                QStringLiteral("Die Datei %1 kann nicht erstellt werden. %2").arg(target, FFile.ErrorString()));
    }
    QIODevice& Device() override { return FFile.Device(); }
    QString SpoolFileName() const override { return FFile.Device().fileName(); }
    // The title goes unused, since a file has no queue to show it in.
    void Commit(const QString&) override {
        if (!FFile.Commit())
            throw EPrinter(QStringLiteral("Die Datei %1 kann nicht geschrieben werden. %2")
                               .arg(FFile.FileName(), FFile.ErrorString()));
    }

private:
    mutable AtomicFile FFile;  // its device is the temporary file, whose name is asked from const code
};

class TQueueSpool : public TPrintSpool {
public:
    TQueueSpool(QString queue, TCupsOptions options)
        : FQueue(std::move(queue)),
          FOptions(std::move(options)),
          // Not named .pdf: nothing here should take it for a document of the user's.
          FFile(QDir::tempPath() + QStringLiteral("/lumivex-print-XXXXXX")) {
        if (!FFile.open())
            throw EPrinter(QStringLiteral("Der Druckauftrag kann nicht angelegt werden. %1").arg(FFile.errorString()));
        // Made only after open(), because QTemporaryFile has no file name before that.
        FQuitTemporary = std::make_unique<TQuitTemporary>(QFile::encodeName(FFile.fileName()));
    }
    QIODevice& Device() override { return FFile; }
    QString SpoolFileName() const override { return FFile.fileName(); }
    void Commit(const QString& title) override {
        // A quit signal took the file away: the job is abandoned.
        if (!FQuitTemporary->Release())
            throw EPrinter(QStringLiteral("Der Druckauftrag wurde abgebrochen, das Programm wird beendet."));
        // The sender gets a name, not this open file: bytes still in Qt's buffer would be missing
        // from what it reads.
        if (!FFile.flush())
            throw EPrinter(
                QStringLiteral("Der Druckauftrag kann nicht geschrieben werden. %1").arg(FFile.errorString()));
        QString error;
        const TCupsSender& send = Sender();
        // An empty std::function tests false, which selects the real CUPS call.
        const int job = send ? send(FQueue, FFile.fileName(), title, FOptions, error)
                             : SendWithCups(FQueue, FFile.fileName(), title, FOptions, error);
        if (job == 0)
            throw EPrinter(QStringLiteral("Der Druckauftrag kann nicht an %1 übergeben werden. %2").arg(FQueue, error));
        // The queue has its own copy now; the temporary file goes with us.
    }

private:
    QString FQueue;
    TCupsOptions FOptions;
    QTemporaryFile FFile;
    // Released before the file goes with FFile.
    std::unique_ptr<TQuitTemporary> FQuitTemporary;
};

}  // namespace

// For A4 landscape with DuplexAuto, the list starts with media=A4 and sides=two-sided-short-edge;
// the dialog's options come last.
TCupsOptions CupsJobOptions(const QPageLayout& page, int duplex, const QStringList& jobOptions, bool greyscale) {
    TCupsOptions options;
    options.append({QByteArrayLiteral("media"), page.pageSize().key().toLocal8Bit()});
    const bool portrait = page.orientation() == QPageLayout::Portrait;
    QByteArray sides = QByteArrayLiteral("one-sided");
    switch (duplex) {
    case QPrinter::DuplexAuto:
        sides = portrait ? QByteArrayLiteral("two-sided-long-edge") : QByteArrayLiteral("two-sided-short-edge");
        break;
    case QPrinter::DuplexLongSide: sides = QByteArrayLiteral("two-sided-long-edge"); break;
    case QPrinter::DuplexShortSide: sides = QByteArrayLiteral("two-sided-short-edge"); break;
    // DuplexNone and unknown values stay one-sided.
    default: break;
    }
    options.append({QByteArrayLiteral("sides"), sides});
    if (greyscale) options.append({QByteArrayLiteral("print-color-mode"), QByteArrayLiteral("monochrome")});
    // Steps over name and value together; a last name without a value is dropped, so five entries
    // give two pairs and an empty list gives none.
    for (qsizetype i = 0; i + 1 < jobOptions.size(); i += 2) {
        // Copies are pages here: a range would leave copies out.
        if (jobOptions[i] == QLatin1String("page-ranges") || jobOptions[i] == QLatin1String("page-set")) continue;
        options.append({jobOptions[i].toLocal8Bit(), jobOptions[i + 1].toLocal8Bit()});
    }
    return options;
}

// If the engine has no such property, the invalid QVariant converts to an empty list and only the
// derived options remain.
TCupsOptions CupsJobOptions(const QPrinter& printer) {
    return CupsJobOptions(printer.pageLayout(), printer.duplex(),
                          printer.printEngine()->property(CupsOptionsProperty).toStringList(),
                          printer.colorMode() == QPrinter::GrayScale);
}

TPrintSpool::~TPrintSpool() = default;

std::unique_ptr<TPrintSpool> TPrintSpool::ToFile(const QString& target) {
    // The printer's output file name is empty until one has been chosen, so this stops the job
    // before any file is created.
    if (target.isEmpty()) throw EPrinter(QStringLiteral("Es ist keine Datei zum Drucken angegeben."));
    return std::make_unique<TFileSpool>(target);
}

std::unique_ptr<TPrintSpool> TPrintSpool::ToQueue(const QString& queue, TCupsOptions options) {
    return std::make_unique<TQueueSpool>(queue, std::move(options));
}

void SetCupsSenderForTesting(TCupsSender sender) { Sender() = std::move(sender); }
