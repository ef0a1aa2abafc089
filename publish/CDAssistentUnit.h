#pragma once
// The CD, copy and delete assistant: prepares a self-starting folder with
// the player for a CD, copies the checked pictures into a folder, or deletes
// the files of the unchecked ones. The working routines run without the
// window, on the picture list they are given.
#include <QByteArray>
#include <QString>
#include <QStringList>

#include <memory>

#include "platform/ui/Forms.h"
#include "publish/CDPictureList.h"
#include "publish/UniqueName.h"
#include "ui_CDAssistentDlg.h"

class TCreateDirDlg;
class TLumivex;
class TProgressBar;

// --- Copying and deleting ---------------------------------------------------

// Deletes one file or symbolic link (the link itself), never a folder;
// false on any failure.
bool EraseFile(const QString& path);
// Where a stored picture name lies for deleting: '\' read as '/', an absolute
// name as stored, a relative one under the document's folder (none while the
// document is untitled). Empty when it has no such place.
QString StoredLocation(const QString& storedName, const QString& showFileName);

// Copies the pictures of the mode's lines into destDir, never over an
// existing file; with show, adds a record of every copied picture under its
// new bare name. Answers the failures; asks after each one (or not, after
// "Alle"), and "Nein" counts every later line as failed.
int CopyPictures(TCDPictureList& list, const QString& destDir, TProgressBar* progressBar, int mode, TLumivex* show,
                 TProgressBar* fileProgressBar);

struct TDeleteResult {
    int Failures = 0;
    int Kept = 0;         // of them, files that lines staying in the list use
    QStringList Refused;  // files that are neither a picture nor the music
};
// Whether deleting may remove the file at path: a picture by its extension,
// or the show's music. A document may name any file.
bool MayDelete(const QString& path, const TCDPictureList& list);
// The files that deleting the mode's lines removes, by full path.
QStringList FilesToDelete(const TCDPictureList& list, int mode);
// Deletes the files of the mode's lines and removes those lines. A file that
// a line outside the mode uses is kept, with its line; it counts as failed.
// A file that MayDelete refuses stays, with its line, and is reported.
TDeleteResult DeletePictures(TCDPictureList& list, TProgressBar* progressBar, int mode);
// The final message of deleting.
QString DeleteReport(const TDeleteResult& result);

// --- The CD folder -------------------------------------------------------------

// The player as Autorun.inf names it for Windows.
extern const char* const AutorunPlayerName;

// A folder of a kit before it is built: Autorun.inf beside Pictures/.
bool IsEarlierKit(const QString& folder);
// Whether the kit may be made in folder: an empty one or an earlier kit.
// Any other folder holds files of the user's that the kit would mix with.
bool IsKitFolder(const QString& folder);

// The kit's document name: the bare name of the document's path, control
// characters as "_".
QString KitDocumentName(const QString& showFileName);
// Autorun.inf: three lines in Windows-1252 with CR LF.
QByteArray AutorunInfText(const QString& documentName);
// The freedesktop autostart script "autorun".
QByteArray AutorunScriptText(const QString& documentName);
// ".autoopen": the document relative to the medium's root.
QByteArray AutoOpenText(const QString& documentName);

// Builds the CD folder in destDir in three steps, as the assistant's working
// page shows them; messages go through the message boxes.
class TLumivexCD {
public:
    TLumivexCD(TCDPictureList& list, const QString& destDir, bool allPictures, TProgressBar* progressBar,
               TProgressBar* fileProgressBar);
    ~TLumivexCD();
    TLumivexCD(const TLumivexCD&) = delete;
    TLumivexCD& operator=(const TLumivexCD&) = delete;

    // Makes <dest>/Pictures; when that fails, says so and answers false:
    // nothing else may be written then.
    bool MakePicturesFolder();
    // The pictures (into the new document) and the background music.
    void CopyPicturesAndMusic();
    // The player, the document, the autostart files, the player's settings
    // file in every case, and the final message.
    void Finish();

    int Failures() const { return FFailures; }
    const QString& ErrorText() const { return FErrorText; }
    const QString& DocumentName() const { return FDocumentName; }

private:
    bool CopyMusic();
    bool CopyPlayerFiles();
    bool WriteAutorunInf();
    bool WriteKitFile(const QString& path, const QByteArray& data, bool executable);
    bool MayReplaceDocument(const QString& path) const;
    QString Folder(const QString& sub) const;

    TCDPictureList& FList;
    QString FDestDir;
    bool FAllPictures;
    TProgressBar* FProgressBar;
    TProgressBar* FFileProgressBar;
    QString FDocumentName;
    bool FEarlierKit = false;  // the folder held a kit before this build
    std::unique_ptr<TLumivex> FShow;
    int FFailures = 0;
    QString FErrorText;
};

// All of it, as "&Starten" runs it.
void CreateLumivexCD(TCDPictureList& list, const QString& destDir, bool allPictures, TProgressBar* progressBar,
                     TProgressBar* fileProgressBar);

// --- The wizard ----------------------------------------------------------------------

class TCDAssistentDlg : public TForm, public Ui::CDAssistentDlg {
    Q_OBJECT
public:
    // Works on pictures and shows createDirDlg for a new folder; both
    // outlive the window.
    TCDAssistentDlg(TCDPictureList& pictures, TCreateDirDlg& createDirDlg);
    ~TCDAssistentDlg() override;

    // Makes the page of that component name active (exact name; an unknown
    // one changes no page), then the button rules.
    void GotoPage(const QString& name);
    QString ActivePageName() const;
    // The button rules of the active page.
    void PageControlChange();

    void NextBtnClick();
    void BackBtnClick();
    void BackToPicListBtnClick();
    // Lists the files that deleting removes and shows the confirmation.
    void ConfirmDelete();
    // Both "neues Verzeichnis" buttons, told apart by the sender.
    void CDBurnCreateDirBtnClick(QObject* sender);
    void StartCreateLumivexClick();
    void StartCopyPicturesBtnClick();
    void DeletePicturesBtnClick();

    // On while an action runs: the window refuses to close.
    bool Busy() const { return FBusy; }

protected:
    void FormCreate() override;
    void FormActivate() override;
    void FormCloseQuery(bool& CanClose) override;
    void FormClose(TCloseAction& Action) override;

private:
    template <typename Fn>
    void RunAction(Fn&& action);
    TCDPictureList& FPictures;
    TCreateDirDlg& FCreateDirDlg;
    bool FBusy = false;
};
