#pragma once
// Where a print job goes while it is being drawn. Qt's engines cannot abort
// a job (ending it always writes or sends what was drawn), so every job is
// written to a file of ours first:
// - for a PDF file, a temporary file beside the target, renamed over it when
//   the job is committed, so an aborted or failed job leaves the old file;
// - for a CUPS queue, a temporary file handed to CUPS when the job is
//   committed and removed afterwards.
// A spool that is destroyed uncommitted throws its file away.
#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class QIODevice;
class QPageLayout;
class QPrinter;

using TCupsOptions = QList<QPair<QByteArray, QByteArray>>;

// The job options Qt's own CUPS engine would send for the printer's
// settings: the medium, the sides, the colour mode, and the job options of
// the print dialog's properties. Copies are not among them: each copy is a
// page. Nor are page ranges and page sets: a job of copies of one page has
// nothing to choose from.
TCupsOptions CupsJobOptions(const QPrinter& printer);
// The same from the settings: the page, the duplex mode (QPrinter's), the
// dialog's job options as name, value, name, value..., and grey printing.
TCupsOptions CupsJobOptions(const QPageLayout& page, int duplex, const QStringList& jobOptions, bool greyscale = false);

class TPrintSpool {
public:
    // Both raise EPrinter when the file cannot be created.
    static std::unique_ptr<TPrintSpool> ToFile(const QString& target);
    static std::unique_ptr<TPrintSpool> ToQueue(const QString& queue, TCupsOptions options);

    virtual ~TPrintSpool();
    TPrintSpool(const TPrintSpool&) = delete;
    TPrintSpool& operator=(const TPrintSpool&) = delete;

    // The open file the job is written to.
    virtual QIODevice& Device() = 0;
    virtual QString SpoolFileName() const = 0;
    // Replaces the target or hands the file to the queue; raises EPrinter
    // when that fails (the target then stays as it was).
    virtual void Commit(const QString& title) = 0;

protected:
    TPrintSpool() = default;
};

// The call that hands a file to a queue: answers the CUPS job id, 0 on
// failure with the reason in error. Tests put their own in its place; empty
// restores cupsPrintFile.
using TCupsSender = std::function<int(const QString& queue, const QString& file, const QString& title,
                                      const TCupsOptions& options, QString& error)>;
void SetCupsSenderForTesting(TCupsSender sender);
