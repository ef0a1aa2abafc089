#pragma once
// Writes a file so that it is either replaced whole or left as it was: the
// text goes into a temporary file in the same folder, which is renamed over
// the target only when everything was written. A symlinked target has the
// file it points to replaced (the link stays a link), and an existing file
// keeps its permission bits.
// The temporary file is named .<name>.<process id>.XXXXXX; opening removes
// those of the same target whose process no longer runs (a killed writer's).
// A write open when a quit signal arrives is abandoned: its temporary file
// is gone at once and Commit fails (QuitSignals.h). Writes begun after it,
// such as the settings an ordinary quit saves, go on as usual.
#include <QByteArrayView>
#include <QFile>
#include <QString>

#include <memory>

class TQuitTemporary;

class AtomicFile {
public:
    explicit AtomicFile(const QString& fileName);
    ~AtomicFile();  // an uncommitted file is thrown away; the target stays
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;

    // Creates the temporary file beside the target; false when that is not
    // possible (missing or read-only folder, target a folder or read-only).
    bool Open();
    bool IsOpen() const;
    // The temporary file, open for reading and writing.
    QFile& Device();
    // Flushes, syncs and renames over the target. False leaves the old file
    // as it was and throws the new text away.
    bool Commit();
    void Discard();
    // Whether Commit syncs the file before the rename and the folder after
    // it, so that a power cut leaves the old file or the new one whole (the
    // default). Files made in bulk and made again at will (a web album's
    // pictures) skip both: each costs a disk flush.
    void SetDurable(bool durable) { FDurable = durable; }

    const QString& FileName() const { return FFileName; }
    // The file that is really replaced, after following symlinks.
    const QString& TargetPath() const { return FTarget; }
    // The system's error number and text of the last failure.
    int Error() const { return FError; }
    QString ErrorString() const;

    // Writes data as one file; false (and the reason in error) when it failed.
    static bool WriteFile(const QString& fileName, QByteArrayView data, QString* error = nullptr);

    // Tests: makes the final rename fail as if the system refused it.
    static void SetRenameFailureForTesting(bool fail);

private:
    // Notes the failure, with text in place of the error number's; false.
    bool Fail(int error, const QString& text = {});
    QString FFileName;
    QString FTarget;
    QString FTempPath;
    std::unique_ptr<QFile> FFile;
    std::unique_ptr<TQuitTemporary> FQuitTemporary;
    int FError = 0;
    QString FErrorText;
    bool FDurable = true;
};
