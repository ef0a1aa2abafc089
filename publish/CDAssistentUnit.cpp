/*
 * Copies the pictures of a list to a folder, deletes their files, or builds a folder for burning
 * to CD with pictures, show document, player and start files; a wizard dialog offers these three
 * actions. TLumivexCD builds that folder in a fixed order, MakePicturesFolder,
 * CopyPicturesAndMusic, Finish, and carries the new show, the failure count and the collected
 * error text from step to step. The copying and deleting functions take a mode that selects the
 * lines they work on. The wizard finds its way by the object names of its pages, and RunAction
 * keeps the window open while an action runs.
 */
#include "publish/CDAssistentUnit.h"

#include "core/QyFile.h"
#include "core/Setup.h"
#include "core/Tools.h"
#include "pictures/BitmapTools.h"
#include "platform/graphics/Colors.h"
#include "platform/graphics/Graphics.h"
#include "platform/graphics/JPEG.h"
#include "platform/system/AtomicFile.h"
#include "platform/system/Codec1252.h"
#include "platform/system/Logging.h"
#include "platform/system/QuitSignals.h"
#include "platform/system/StoredPath.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/ProgressBar.h"
#include "publish/CreateDirDlgUnit.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QStringList>

#include <initializer_list>
#include <iterator>

#include <sys/stat.h>
#include <unistd.h>

// The page pictures are drawn at build time, shared with the web-album wizard.
static void InitCDPictures() { Q_INIT_RESOURCE(WizardPictures); }

// AutorunInfText writes this name for Windows; the shell script starts PlayerFiles[0] instead.
const char* const AutorunPlayerName = "LumivexPlayer.exe";

namespace {

const QString PicturesFolder = QStringLiteral("Pictures");
const QString PlayerFolder = QStringLiteral("Player");

// Mode 0755: the owner may write, everybody may read and execute. QFile::setPermissions replaces
// the whole mode, so the read and write bits have to be listed too.
constexpr QFile::Permissions Executable = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup |
                                          QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther;

// The two leading line breaks set the sentence off, as it is appended to the texts already
// collected in FErrorText.
QString NotCreated(const QString& path) {
    return QStringLiteral("\r\rDie Datei \"%1\" konnte nicht erstellt werden.").arg(path);
}

// A name in the folder, also a dangling link: nothing is written through it.
bool NameTaken(const QString& path) {
    struct stat st {};
    // lstat looks at the name itself, where stat would follow a link and report a dangling one as
    // missing. Any failure reads as a free name, also that of a folder that does not exist.
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0;
}

// Decides what EraseFile may unlink: regular files and links themselves, but no folders, devices
// or sockets.
bool IsFileOrLink(const QString& path) {
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 && (S_ISREG(st.st_mode) || S_ISLNK(st.st_mode));
}

// Both names reach one file (also through links or a second hard link).
bool SameFile(const QString& a, const QString& b) {
    struct stat sa {
    }, sb{};
    // stat follows links, and the pair of device and inode identifies a file: the inode number
    // alone can occur again on another file system. If either name cannot be read, the answer is
    // false.
    return ::stat(QFile::encodeName(a).constData(), &sa) == 0 && ::stat(QFile::encodeName(b).constData(), &sb) == 0 &&
           sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

// Unlike IsFileOrLink this turns a link down, even one that leads to a regular file.
bool IsPlainFile(const QString& path) {
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISREG(st.st_mode);
}

// The same file under any spelling of its folder, also once it is gone.
QString LocationKey(const QString& path) {
    const QFileInfo info(path);
    // Only the folder is resolved, the last part stays as written. Resolving the whole path would
    // give nothing once the file is deleted, and would follow a link to its target.
    // "/a/../b/x.jpg" and "/b/x.jpg" both give "/b/x.jpg" when the folders are plain ones. The key
    // is empty when the folder does not exist, so callers must not take two empty keys for a
    // match.
    const QString folder = QFileInfo(info.path()).canonicalFilePath();
    return folder.isEmpty() ? QString() : folder + QLatin1Char('/') + info.fileName();
}

// Ends an update of the document however the adding ends.
struct TUpdating {
    explicit TUpdating(TLumivex& show) : Show(show) { Show.BeginUpdate(); }
    ~TUpdating() { Show.EndUpdate(); }
    // A copy would call EndUpdate a second time for one BeginUpdate.
    TUpdating(const TUpdating&) = delete;
    TUpdating& operator=(const TUpdating&) = delete;
    TLumivex& Show;
};

}  // namespace

// ---------------------------------------------------------------- copying, deleting

bool EraseFile(const QString& path) {
    // unlink removes a link, not the file it leads to. An empty path or a name that is not there
    // returns false, which DeletePictures counts as a failure.
    if (path.isEmpty() || !IsFileOrLink(path)) return false;
    return ::unlink(QFile::encodeName(path).constData()) == 0;
}

// Turns a name stored in a document into an absolute path without testing that the file exists. A
// lookup name of "img/1.jpg" in the show "/shows/summer" gives "/shows/img/1.jpg". The result is
// empty when the name is relative and the show has no absolute path to start from.
QString StoredLocation(const QString& storedName, const QString& showFileName) {
    // A drive or a network share of Windows lies nowhere here.
    if (storedName.isEmpty() || !StoredPath::Prefix(storedName).isEmpty()) return {};
    const QString lookup = StoredPath::ToLookup(storedName);
    if (lookup.startsWith(QLatin1Char('/'))) return lookup;
    if (!showFileName.startsWith(QLatin1Char('/'))) return {};
    return QFileInfo(showFileName).path() + QLatin1Char('/') + lookup;
}

// Copies the files of the lines selected by mode under their bare names and returns the number of
// failures. With a show given, each copied picture is also added to it under its new name; without
// one, only the files are copied.
int CopyPictures(TCDPictureList& list, const QString& destDir, TProgressBar* progressBar, int mode, TLumivex* show,
                 TProgressBar* fileProgressBar) {
    if (fileProgressBar) fileProgressBar->SetPosition(0);
    Application::ProcessMessages();
    int failures = 0;
    int processed = 0;
    bool asking = true;
    // Works on a copy of the line, so the new file name set below for the show does not reach the
    // list.
    TPicInfoObject scratch;
    const QString folder = AddBackslash(destDir);
    const int count = list.Count();
    for (int i = 0; i < count; ++i) {
        if (!list.Selected(i, mode)) continue;
        scratch.Assign(list.Item(i));
        // Pictures from different folders can share a bare name. As the first is already in the
        // target folder when the second comes, the check on disk finds such a clash as well as
        // files that were there before. MakeUniqueName changes target in place until the name is
        // free.
        QString target = folder + StoredPath::BareName(scratch.FileName);
        while (NameTaken(target)) MakeUniqueName(target);

        const QString source = LocateFile(scratch.FileName, list.ShowFileName());
        // Most moments to show progress come while a file is copied.
        const bool copied = CopyFileWithProgress(source, target, fileProgressBar, [&] {
            // While a file is being copied, processed still counts only the files before it, so
            // the bar moves on when the file is finished.
            if (progressBar) progressBar->SetPosition(processed);
        });
        ++processed;
        if (!copied) {
            ++failures;
            // The program is asked to end: no question, no further copy.
            if (QuitSignals::Requested()) {
                failures += count - i - 1;
                break;
            }
            // "All" switches off the questions for the rest of the run; later failures are still
            // counted.
            if (asking) {
                const int answer = MessageDlg(QStringLiteral("Die Datei %1 konnte nicht nach %2 kopiert werden\r\r"
                                                             "Soll der Vorgang mit den anderen Dateien fortgesetzt "
                                                             "werden?")
                                                  .arg(source.isEmpty() ? scratch.FileName : source, destDir),
                                              mtError, mbYes | mbNo | mbAll);
                if (answer == mrAll) {
                    asking = false;
                } else if (answer != mrYes) {
                    // Every later line counts as not copied.
                    failures += count - i - 1;
                    break;
                }
            }
        } else if (show) {
            // The name really used, which may differ from the original, and without a folder: the
            // kit's document lies in the same folder as the pictures, so the name holds wherever
            // the medium is mounted.
            scratch.FileName = QFileInfo(target).fileName();
            show->Add(scratch);
        }
        const TProgressDue due = ProgressDue();
        if (due.Progress && progressBar) progressBar->SetPosition(processed);
        if (due.Messages) Application::ProcessMessages();
    }
    // Within the loop the bar is set only when progress is due, so the last files may not have
    // been shown. It is also reached after a break.
    if (progressBar) progressBar->SetPosition(processed);
    return failures;
}

namespace {

// The files of the lines that stay, as they are found for the show.
QSet<QString> FilesInUse(const TCDPictureList& list, int mode) {
    QSet<QString> used;
    for (int i = 0; i < list.Count(); ++i) {
        if (list.Selected(i, mode)) continue;
        // A line whose file is not found adds nothing to the set. The others go in by canonical
        // path, so that a link or another spelling of the folder still meets the same entry in
        // InUse.
        const QString located = LocateFile(list.Item(i).FileName, list.ShowFileName());
        const QString canonical = located.isEmpty() ? QString() : QFileInfo(located).canonicalFilePath();
        if (!canonical.isEmpty()) used.insert(canonical);
    }
    return used;
}

bool InUse(const QSet<QString>& used, const QString& path) {
    // A dangling link has an empty canonical path, which the set never holds, so it does not count
    // as in use.
    return !path.isEmpty() && IsFileOrLink(path) && used.contains(QFileInfo(path).canonicalFilePath());
}

constexpr int MaxNamesReported = 15;

}  // namespace

// Limits deletion to files with a known picture extension, in any case of letters, and to the
// show's own music file. The test goes by the name alone: for "photo.JPG" the suffix compared is
// "JPG", without the dot.
bool MayDelete(const QString& path, const TCDPictureList& list) {
    if (path.isEmpty()) return false;
    const QString ext = QFileInfo(path).suffix();
    for (const char* known : PictureExtensions)
        if (ext.compare(QLatin1String(known), Qt::CaseInsensitive) == 0) return true;
    const QString music = StoredLocation(list.Show().MusicFileName, list.ShowFileName());
    const QString key = LocationKey(path);
    // Both keys must be non-empty: two paths in folders that do not exist would otherwise compare
    // as equal.
    return !music.isEmpty() && !key.isEmpty() && LocationKey(music) == key;
}

// Makes the list for the confirmation page with the same MayDelete and InUse tests that
// DeletePictures applies, so changes to the rules belong in both. A file named by several lines
// appears once. A line whose file is missing is left out here, while DeletePictures reports it as
// a failure.
QStringList FilesToDelete(const TCDPictureList& list, int mode) {
    const QSet<QString> used = FilesInUse(list, mode);
    QStringList files;
    QSet<QString> listed;
    for (int i = 0; i < list.Count(); ++i) {
        if (!list.Selected(i, mode)) continue;
        const QString path = StoredLocation(list.Item(i).FileName, list.ShowFileName());
        if (!MayDelete(path, list) || !IsFileOrLink(path) || InUse(used, path)) continue;
        const QString key = LocationKey(path);
        if (listed.contains(key)) continue;
        listed.insert(key);
        files << path;
    }
    return files;
}

// Deletes the files of the selected lines and removes each line whose file is gone; lines that
// were refused, kept or failed stay in the list.
TDeleteResult DeletePictures(TCDPictureList& list, TProgressBar* progressBar, int mode) {
    if (progressBar) progressBar->SetPosition(0);
    Application::ProcessMessages();
    const QString showFileName = list.ShowFileName();
    // Collected once before the loop: the lines it is made from are not selected, and the loop
    // removes only selected ones.
    const QSet<QString> used = FilesInUse(list, mode);

    TDeleteResult result;
    // Holds location keys, so a second line for the same file is recognised after the file is
    // gone, also under another spelling of its folder. Without it that line would end in a failed
    // EraseFile and a question to the user.
    QSet<QString> deleted;
    int processed = 0;
    int i = 0;
    while (i < list.Count()) {
        if (!list.Selected(i, mode)) {
            ++i;
            continue;
        }
        const QString stored = list.Item(i).FileName;
        const QString path = StoredLocation(stored, showFileName);
        ++processed;
        const QString key = path.isEmpty() ? QString() : LocationKey(path);
        // An empty path is not refused here; it falls through to EraseFile, fails there and is
        // reported under its stored name.
        if (!path.isEmpty() && !MayDelete(path, list)) {
            // A document may name any file; only pictures and the music go.
            result.Refused << path;
            ++i;
        } else if (!key.isEmpty() && deleted.contains(key) && !NameTaken(path)) {
            // Deleted already for an earlier line of this run.
            list.Delete(i);
        } else if (InUse(used, path)) {
            // Counted in both: Kept is the part of Failures that DeleteReport words as "davon".
            // Refused files are in neither and get their own paragraph.
            ++result.Failures;
            ++result.Kept;
            ++i;
        } else if (EraseFile(path)) {
            if (!key.isEmpty()) deleted.insert(key);
            list.Delete(i);
        } else {
            ++result.Failures;
            const int answer = MessageDlg(QStringLiteral("Die Datei %1 konnte nicht gelöscht werden\r\r"
                                                         "Soll der Vorgang mit den anderen Dateien fortgesetzt werden?")
                                              .arg(path.isEmpty() ? stored : path),
                                          mtError, mbYes | mbNo);
            // Anything but yes ends the run. The lines after this one are neither tried nor
            // counted as failures, unlike in CopyPictures.
            if (answer != mrYes) break;
            ++i;
        }
        if (progressBar) progressBar->SetPosition(processed);
        Application::ProcessMessages();
    }
    return result;
}

QString DeleteReport(const TDeleteResult& result) {
    // Refused files alone are enough to withhold the message of full success, although they do not
    // count as failures.
    if (result.Failures == 0 && result.Refused.isEmpty())
        return QStringLiteral("Das Löschen wurde erfolgreich abgeschlossen.");
    QString text = QStringLiteral("Das Löschen ist abgeschlossen.");
    if (result.Failures > 0)
        text += QStringLiteral("\r\rEs konnten %1 Dateien nicht gelöscht werden.").arg(result.Failures);
    if (result.Kept > 0)
        text += QStringLiteral("\r\r%1 davon werden von Bildern mit grünem Häkchen benutzt und wurden nicht gelöscht.")
                    .arg(result.Kept);
    if (!result.Refused.isEmpty()) {
        // Long lists are cut so the message box stays readable: of 20 refused files 15 are named,
        // followed by "... und 5 weitere".
        text += QStringLiteral("\r\rDiese Dateien sind keine Bilder und wurden nicht gelöscht:\r") +
                result.Refused.mid(0, MaxNamesReported).join(QLatin1Char('\r'));
        if (result.Refused.size() > MaxNamesReported)
            text += QStringLiteral("\r... und %1 weitere").arg(result.Refused.size() - MaxNamesReported);
    }
    return text;
}

// ---------------------------------------------------------------- the kit's files

bool IsEarlierKit(const QString& folder) {
    // Takes a folder for an earlier kit when it holds a regular file Autorun.inf and a real folder
    // Pictures; a link in place of either does not count. The answer decides whether a folder that
    // is not empty is accepted and whether an old document may be replaced.
    const QString base = AddBackslash(folder);
    return IsPlainFile(base + QStringLiteral("Autorun.inf")) && QFileInfo(base + PicturesFolder).isDir() &&
           !QFileInfo(base + PicturesFolder).isSymLink();
}

bool IsKitFolder(const QString& folder) {
    const QDir dir(folder);
    // Hidden and system entries count as content, so a folder with nothing but dot files is not
    // empty. exists() is asked as well, because a folder that is not there has no entries either.
    if (dir.exists() && dir.isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System)) return true;
    return IsEarlierKit(folder);
}

QString KitDocumentName(const QString& showFileName) {
    QString name = QFileInfo(showFileName).fileName();
    // The name goes into files that are read line by line, where a line break in it would start a
    // line of its own. Each control character becomes one underscore, so "a", line feed, "b" turns
    // into "a_b".
    for (QChar& c : name)
        if (c.category() == QChar::Other_Control) c = QLatin1Char('_');
    return name;
}

// Paths are relative to the root of the medium, with backslashes and CR LF line ends for Windows.
// The ",0" after the player's name picks the first icon in that program.
QByteArray AutorunInfText(const QString& documentName) {
    const QString player = QStringLiteral("Player\\") + QLatin1String(AutorunPlayerName);
    return Codec1252::Encode(QStringLiteral("[autorun]\r\nOPEN=") + player + QStringLiteral(" Pictures\\") +
                             documentName + QStringLiteral("\r\nICON=") + player + QStringLiteral(",0\r\n"));
}

QByteArray AutorunScriptText(const QString& documentName) {
    // One word for the shell whatever the name holds: single quotes, each
    // quote of the name written as '\''.
    QByteArray word = QFile::encodeName(PicturesFolder + QLatin1Char('/') + documentName);
    // A name such as it's.x becomes 'Pictures/it'\''s.x': the quoted text ends, an escaped quote
    // follows, and quoting starts again. The inner quotes must be replaced before the outer ones
    // are added, or those would be replaced too.
    word.replace('\'', "'\\''");
    word = '\'' + word + '\'';
    const QByteArray player = QByteArray("./Player/") + PlayerFiles[0];
    // The cd makes the relative paths below valid wherever the medium is mounted. A shell reports
    // 126 for a command it cannot execute and 127 for one it cannot find, and the dynamic loader
    // also ends with 127 when a library is missing; only these two lead on to the installed
    // player. Any other status is the player's own and is passed on, so the show does not start a
    // second time after a normal end.
    return QByteArray(
               "#!/bin/sh\n"
               "# Starts the slide show of this medium with the player beside it, or with the\n"
               "# installed player where that one cannot run (no exec bit, missing libraries).\n"
               "cd \"$(dirname \"$0\")\" || exit 1\n"
               "if [ -x ") +
           player + " ]; then\n    " + player + ' ' + word +
           "\n"
           "    status=$?\n"
           "    if [ \"$status\" -ne 126 ] && [ \"$status\" -ne 127 ]; then\n"
           "        exit \"$status\"\n"
           "    fi\n"
           "fi\n"
           "exec " +
           PlayerFiles[0] + ' ' + word + '\n';
}

// A single line with the document's path relative to the root of the medium, in the bytes of the
// file system and not in code page 1252 as in Autorun.inf.
QByteArray AutoOpenText(const QString& documentName) {
    return QFile::encodeName(PicturesFolder + QLatin1Char('/') + documentName) + '\n';
}

// ---------------------------------------------------------------- TLumivexCD

TLumivexCD::TLumivexCD(TCDPictureList& list, const QString& destDir, bool allPictures, TProgressBar* progressBar,
                       TProgressBar* fileProgressBar)
    : FList(list),
      FDestDir(destDir),
      FAllPictures(allPictures),
      FProgressBar(progressBar),
      FFileProgressBar(fileProgressBar),
      FDocumentName(KitDocumentName(list.ShowFileName())) {
    // Only the player files are counted here; CopyPicturesAndMusic adds the pictures to the
    // maximum. With 3 player files and 40 pictures it ends at 43: CopyPictures moves the bar to
    // 40, and each player file adds one.
    if (FProgressBar) FProgressBar->SetMax(std::ssize(PlayerFiles));
}

TLumivexCD::~TLumivexCD() = default;

QString TLumivexCD::Folder(const QString& sub) const { return AddBackslash(FDestDir) + sub; }

bool TLumivexCD::MakePicturesFolder() {
    // Asked before anything is created. Once the Pictures folder has been made below, a folder
    // that merely contained an Autorun.inf would pass for an earlier kit, and its files could be
    // replaced.
    FEarlierKit = IsEarlierKit(FDestDir);
    const QString pictures = Folder(PicturesFolder);
    QDir().mkpath(pictures);
    // The result of mkpath is not needed: what counts is that a folder is there now, whether new
    // or old.
    if (QFileInfo(pictures).isDir()) return true;
    MessageDlg(QStringLiteral("Das Verzeichnis \"%1\" konnte nicht erstellt werden.").arg(pictures), mtError, mbOK);
    return false;
}

void TLumivexCD::CopyPicturesAndMusic() {
    const TLumivex& current = FList.Show();
    // The kit gets a show of its own with the settings copied over, so the open document keeps its
    // file names and its music path.
    FShow = std::make_unique<TLumivex>();
    FShow->Pause = current.Pause;
    FShow->ShowFilenameInNavigationBar = current.ShowFilenameInNavigationBar;
    FShow->ShowNoDescription = current.ShowNoDescription;
    FShow->StartFullScreen = current.StartFullScreen;
    FShow->ShowNavigationBar = current.ShowNavigationBar;
    FShow->ShowCommentsBox = current.ShowCommentsBox;
    FShow->PlayMusic = current.PlayMusic;
    FShow->AutoRewind = current.AutoRewind;
    FShow->UseBlendings = current.UseBlendings;
    FShow->SetRandomOrder(current.RandomOrder);
    // CopyMusic stores the file under the same bare name in the folder of the document, so the two
    // must be derived alike.
    FShow->MusicFileName = StoredPath::BareName(current.MusicFileName);

    const int mode = FAllPictures ? pmAll : pmChecked;
    if (FProgressBar) FProgressBar->SetMax(FProgressBar->Max() + FList.CountPictures(mode));
    {
        // The block ends the update as soon as the pictures are in, also when CopyPictures throws.
        const TUpdating updating(*FShow);
        // Sets the failure count, which CopyMusic then raises; the music therefore has to come
        // second.
        FFailures = CopyPictures(FList, Folder(PicturesFolder), FProgressBar, mode, FShow.get(), FFileProgressBar);
    }
    if (current.PlayMusic && !QuitSignals::Requested()) CopyMusic();
}

// Copies the background music next to the pictures. An exception is logged and treated like a
// failed copy, so missing music adds a failure and a sentence to the report but does not stop the
// kit.
bool TLumivexCD::CopyMusic() {
    const TLumivex& current = FList.Show();
    QString source;
    bool copied = false;
    try {
        source = LocateFile(current.MusicFileName, FList.ShowFileName());
        copied = CopyFileWithProgress(
            source, Folder(PicturesFolder) + QLatin1Char('/') + StoredPath::BareName(current.MusicFileName),
            FFileProgressBar);
    } catch (const std::exception&) {
        LogCurrentException(lcPublish, QStringLiteral("music not copied"));
        copied = false;
    }
    if (!copied) {
        ++FFailures;
        // The located path is named if there is one, otherwise the name as stored in the show.
        FErrorText += QStringLiteral("\r\rDie Hintergrundmusik (\"%1\") konnte nicht kopiert werden.")
                          .arg(source.isEmpty() ? current.MusicFileName : source);
    }
    return copied;
}

// Copies the player's files and then writes the show document; a kit counts as usable only when
// both succeed. Each failure adds its reason to FErrorText for the message in Finish.
bool TLumivexCD::CopyPlayerFiles() {
    const QString player = Folder(PlayerFolder);
    QDir().mkpath(player);
    if (!QFileInfo(player).isDir()) {
        FErrorText += QStringLiteral("\r\rDas Verzeichnis \"%1\" konnte nicht erstellt werden.").arg(player);
        return false;
    }
    bool copied = true;
    QStringList names;
    for (const char* name : PlayerFiles) {
        names << QLatin1String(name);
        // After the first failure nothing more is copied, but the loop runs on to collect all the
        // names for the error message.
        if (!copied) continue;
        const QString target = player + QLatin1Char('/') + QLatin1String(name);
        copied = CopyFileWithProgress(ProgramDir() + QLatin1String(name), target, FFileProgressBar);
        // Only the first entry, the program that the shell script starts, gets the execute bits.
        // Comparing the pointers is enough, since name is taken from this very array. A failure to
        // set the mode counts as a failed copy.
        if (copied && name == PlayerFiles[0]) copied = QFile::setPermissions(target, Executable);
        if (FProgressBar) FProgressBar->SetPosition(FProgressBar->Position() + 1);
    }
    if (!copied) {
        FErrorText += QStringLiteral(
                          "\r\rDie notwendigen Dateien für den Lumivex-Player konnten nicht nach \"%1\" kopiert "
                          "werden. Stellen Sie sicher, dass sich die Dateien \"%2\" im Verzeichnis \"%3\" befinden.")
                          .arg(player, names.join(QStringLiteral(", ")), ProgramDir());
        return false;
    }
    // Like a picture, the document takes a free name rather than replace a
    // file, unless that file is an earlier kit's document; never the open one.
    QString document = Folder(PicturesFolder) + QLatin1Char('/') + FDocumentName;
    while (NameTaken(document) && !MayReplaceDocument(document)) MakeUniqueName(document);
    // The start files name the document through this field, so the final name must be set before
    // WriteAutorunInf runs.
    FDocumentName = QFileInfo(document).fileName();
    // A document that cannot be written spoils the kit like a missing player.
    bool saved = false;
    // Saving can fail in two ways, by returning false or by an EQyFileError, and both end in the
    // same message. Other exceptions pass on to the caller.
    try {
        saved = FShow->SaveToFile(document);
    } catch (const EQyFileError&) {
        LogCurrentException(lcPublish, QStringLiteral("kit document not written"));
        saved = false;
    }
    if (!saved) FErrorText += NotCreated(document);
    return saved;
}

// Allows overwriting only for a regular file in a folder that was a kit before this run began, and
// not when it is the file of the open show, even if that is reached through a link. The open
// show's name is compared only if it is absolute, because a relative one would be looked up in the
// working directory.
bool TLumivexCD::MayReplaceDocument(const QString& path) const {
    const QString open = FList.ShowFileName();
    return FEarlierKit && IsPlainFile(path) && !(QDir::isAbsolutePath(open) && SameFile(path, open));
}

// Writes one start file and sets its mode where needed. If either step fails, the error is noted
// and whatever lies at the path is removed, so that neither a script without its execute bits nor
// an earlier kit's file is left there to start the show.
bool TLumivexCD::WriteKitFile(const QString& path, const QByteArray& data, bool executable) {
    bool written = AtomicFile::WriteFile(path, data);
    if (written && executable) written = QFile::setPermissions(path, Executable);
    if (!written) {
        FErrorText += NotCreated(path);
        QFile::remove(path);
    }
    return written;
}

bool TLumivexCD::WriteAutorunInf() {
    // Each file on its own: a desktop may still start the kit through another.
    bool written = WriteKitFile(Folder(QStringLiteral("Autorun.inf")), AutorunInfText(FDocumentName), false);
    // The call stands to the left of &&, so it runs even when an earlier file failed; the other
    // way round it would be skipped.
    written = WriteKitFile(Folder(QStringLiteral("autorun")), AutorunScriptText(FDocumentName), true) && written;
    written = WriteKitFile(Folder(QStringLiteral(".autoopen")), AutoOpenText(FDocumentName), false) && written;
    return written;
}

// Completes the kit and tells the user the outcome. It comes last, because it saves the show
// filled by CopyPicturesAndMusic and reports the failures counted there.
void TLumivexCD::Finish() {
    const QString hint = QStringLiteral(
        "Sie können nun den Inhalt dieses Verzeichnisses mit ihrem CD-Brennprogramm einfach auf CD brennen. Die "
        "Datei Autorun.inf muss im Hauptverzeichnis, also ohne Unterverzeichnisse, auf der CD sein. \r\rFalls Sie "
        "andere Verzeichnisse benutzen möchten, müssen Sie diese in der Datei Autorun.inf anpassen. Näheres finden "
        "Sie dazu in der Hilfe.\r\rViel Spaß mit der Lumivex!");
    // Asked to end: no half kit made to look whole, and nobody to tell.
    if (QuitSignals::Requested()) return;
    // Without a preceding CopyPicturesAndMusic there is no show yet; an empty one is then saved.
    if (!FShow) FShow = std::make_unique<TLumivex>();
    const bool player = CopyPlayerFiles();
    // No start files without player and document, as they would point to something that is not
    // there. The order matters too: CopyPlayerFiles settles the document's name.
    const bool autorun = player && WriteAutorunInf();
    SavePlayerSettings(Folder(PlayerFolder) + QLatin1Char('/') + PlayerSettingsFile);

    // Pictures or music that could not be copied do not make the kit a failure; they only change
    // the text. Player, document and start files decide.
    const bool succeeded = player && autorun;
    const QString lines = QString::number(FList.Count());
    const QString failures = QString::number(FFailures);
    // The texts below with several values pass them to one arg call, which replaces all markers in
    // a single pass. A folder name or error text that itself contains "%1" therefore stays as it
    // is; chained calls would replace inside it.
    QString text;
    if (succeeded && FFailures > 0)
        text = QStringLiteral(
                   "Das Erstellen der Lumivex in \"%1\" ist abgeschlossen.\r\rEs konnten %2 von %3 Bilder nicht "
                   "kopiert werden.\r\r%4%5")
                   .arg(FDestDir, failures, lines, hint, FErrorText);
    else if (succeeded)
        text = QStringLiteral("Das Erstellen der Lumivex in \"%1\" wurde erfolgreich abgeschlossen.\r\r%2%3")
                   .arg(AddBackslash(FDestDir), hint, FErrorText);
    else if (FFailures > 0)
        text = QStringLiteral(
                   "Das Erstellen der Lumivex in \"%1\" ist fehlgeschlagen.\r\rEs konnten %2 von %3 Bilder nicht "
                   "kopiert werden.%4")
                   .arg(FDestDir, failures, lines, FErrorText);
    else
        text = QStringLiteral("Das Erstellen der Lumivex in \"%1\" ist fehlgeschlagen.%2")
                   .arg(AddBackslash(FDestDir), FErrorText);
    MessageDlg(text, mtInformation, mbOK, succeeded ? 401 : 410);
}

// The same sequence as StartCreateLumivexClick, for use without the wizard. A folder that cannot
// be made has already been reported by MakePicturesFolder, so nothing more is said.
void CreateLumivexCD(TCDPictureList& list, const QString& destDir, bool allPictures, TProgressBar* progressBar,
                     TProgressBar* fileProgressBar) {
    TLumivexCD cd(list, destDir, allPictures, progressBar, fileProgressBar);
    if (!cd.MakePicturesFolder()) return;
    cd.CopyPicturesAndMusic();
    cd.Finish();
}

// ---------------------------------------------------------------- TCDAssistentDlg

TCDAssistentDlg::TCDAssistentDlg(TCDPictureList& pictures, TCreateDirDlg& createDirDlg)
    : TForm(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint), FPictures(pictures), FCreateDirDlg(createDirDlg) {
    setFont(DefaultFormFont());
    setupUi(this);
    // Only after setupUi does the form have its designed size, which is then fixed.
    setFixedSize(size());
    SetPosition(poScreenCenter);
    SetHelpContext(400);
    // Of the buttons that Escape could mean, only "Abbrechen" does, and only
    // while it is enabled: nothing on the working pages.
    SetCancelButton(CancelBtn);

    // Designer files know point sizes only; these fonts are designed in pixels.
    QFont title(QStringLiteral("Arial"));
    title.setPixelSize(19);
    title.setBold(true);
    TitleLabel->setFont(title);
    QFont warning(QStringLiteral("Arial"));
    warning.setPixelSize(21);
    BlinkLabel1->setFont(warning);
    QPalette red = BlinkLabel1->palette();
    red.setColor(QPalette::WindowText, ToQColor(clRed));
    BlinkLabel1->setPalette(red);
    // Hidden first, so the first phase is a short hidden one.
    BlinkLabel1->hide();
    BlinkLabel1->SetInterval(500);
    QFont outlined(QStringLiteral("Arial"));
    outlined.setPixelSize(16);
    // The outlined label sized itself to its empty caption when its page
    // joined the form; it wraps in the column of the warning above it and
    // takes the height of its text.
    BorderLabel1->setFont(outlined);
    BorderLabel1->SetWordWrap(true);
    BorderLabel1->setGeometry(BlinkLabel1->x(), BorderLabel1->y(), BlinkLabel1->width(), BorderLabel1->height());
    BorderLabel1->SetAlignment(Qt::AlignHCenter | Qt::AlignTop);
    BorderLabel1->SetTransparent(true);
    BorderLabel1->SetFontColor(clWhite);
    BorderLabel1->SetBorderColor(clRed);
    BorderLabel1->SetCaption(QStringLiteral("Die Dateien werden unwideruflich gelöscht!!!"));

    CreateLumivexAnimate->SetCommonAVI(aviCopyFiles);
    CopyFilesAnimate->SetCommonAVI(aviCopyFiles);
    DeleteFilesAnimate->SetCommonAVI(aviDeleteFile);
    for (TFileLabel* label : {DirLabel1, DirLabel2, ShowDirLabel1, ShowDirLabel2})
        label->SetSeparator(QStringLiteral("/"));
    // Ties a folder list to its drive box and path label. The pointers are captured by value,
    // because OnChange outlives the parameters of this lambda. The label is also set once
    // directly, since OnChange has not yet run for the folder shown at the start.
    const auto follow = [](TDirectoryListBox* list, TDriveComboBox* drive, TFileLabel* label) {
        list->OnChange = [list, drive, label] {
            label->SetFileName(list->Directory());
            drive->FollowDirectory();
        };
        drive->SetDirList(list);
        label->SetFileName(list->Directory());
    };
    follow(DirectoryListBox1, DriveComboBox1, DirLabel1);
    follow(DirectoryListBox2, DriveComboBox2, DirLabel2);
    PageControl->setCurrentIndex(0);

    connect(NextBtn, &QPushButton::clicked, this, Handler([this] { NextBtnClick(); }));
    connect(BackBtn, &QPushButton::clicked, this, Handler([this] { BackBtnClick(); }));
    connect(BackToPicListBtn, &QPushButton::clicked, this, Handler([this] { BackToPicListBtnClick(); }));
    // One handler serves both pages and is given the button, from which it tells which folder list
    // to use.
    for (QPushButton* button : {CDBurnCreateDirBtn, CopyPicturesCreateDirBtn})
        connect(button, &QPushButton::clicked, this, Handler([this, button] { CDBurnCreateDirBtnClick(button); }));
    connect(StartCreateLumivex, &QPushButton::clicked, this, Handler([this] { StartCreateLumivexClick(); }));
    connect(StartCopyPicturesBtn, &QPushButton::clicked, this, Handler([this] { StartCopyPicturesBtnClick(); }));
    connect(DeletePicturesBtn, &QPushButton::clicked, this, Handler([this] { DeletePicturesBtnClick(); }));
}

TCDAssistentDlg::~TCDAssistentDlg() = default;

void TCDAssistentDlg::FormCreate() {
    CDBurnCheck->setChecked(true);
    CopyGreenPicturesCheck->setChecked(true);
    // The built-in pictures have to be registered before the loop below loads them by name.
    InitCDPictures();
    std::unique_ptr<TJPEGImage> jpeg;
    const struct {
        const char* resource;
        std::initializer_list<TImage*> images;
    } pictures[] = {
        {"CDASSIST", {AssistentImage}},        {"CDCREATE", {CDCreateImage}},
        {"CHOOSEACTION", {ChooseActionImage}}, {"CHOOSEDIR", {ChooseCDBurnDirImage, CopyPictuesChooseDirImage}},
        {"COPYPICS", {CopyPicturesImage}},     {"DELPICS", {DelPicturesImage}},
    };
    for (const auto& picture : pictures) {
        LoadJPEGResource(QLatin1String(picture.resource), jpeg);
        for (TImage* image : picture.images) {
            // Each image gets its own clone: one loaded picture can serve two images, and jpeg is
            // loaded anew on the next round.
            image->Picture().SetGraphic(jpeg->Clone());
            image->SetStretch(true);
        }
    }
}

// Starts the wizard from its first page and offers only actions that have lines to work on: the
// kit needs any line, copying a checked one, deleting an unchecked one.
void TCDAssistentDlg::FormActivate() {
    NextBtn->setEnabled(true);
    GotoPage(QStringLiteral("StartPage"));
    CDBurnCheck->setEnabled(FPictures.CountPictures(pmAll) > 0);
    CopyPicturesCheck->setEnabled(FPictures.CountPictures(pmChecked) > 0);
    DeletePicturesCheck->setEnabled(FPictures.CountPictures(pmUnchecked) > 0);
    if (FPictures.CountPictures(pmAll) == 0) {
        // Must follow GotoPage, because PageControlChange enables this button on the start page.
        NextBtn->setEnabled(false);
        MessageDlg(QStringLiteral("Sie können den Assistenten erst benutzen, wenn Sie mindestens ein Bild in der Liste "
                                  "haben"),
                   mtInformation, mbOK, 411);
    }
}

// RunAction sets FBusy for the length of an action, so the window cannot vanish under running
// code.
void TCDAssistentDlg::FormCloseQuery(bool& CanClose) { CanClose = !FBusy; }

void TCDAssistentDlg::FormClose(TCloseAction& Action) { Action = caFree; }

// Pages are told apart by object name, so renaming one in the designer changes how the wizard
// moves. Without a current page the name is empty.
QString TCDAssistentDlg::ActivePageName() const {
    const QWidget* page = PageControl->currentWidget();
    return page ? page->objectName() : QString();
}

void TCDAssistentDlg::GotoPage(const QString& name) {
    for (int i = 0; i < PageControl->count(); ++i) {
        if (PageControl->widget(i)->objectName() == name) {
            PageControl->setCurrentIndex(i);
            break;
        }
    }
    // Called here directly, so the buttons are also right when the page was already the current
    // one. An unknown name leaves the page as it is.
    PageControlChange();
}

// Derives the buttons from parts of the page name, so a new page must follow the naming. On
// "ConfirmDeletePicturesPage" Back and Cancel are enabled and Next is not, as the action has its
// own button; on "DeleteFilesWorkingPage" all three are disabled.
void TCDAssistentDlg::PageControlChange() {
    const QString name = ActivePageName();
    const bool working = name.contains(QLatin1String("Working"));
    BackBtn->setEnabled(name != QLatin1String("StartPage") && !working);
    NextBtn->setEnabled(!name.contains(QLatin1String("Confirm")) && !working);
    CancelBtn->setEnabled(!working);
}

// Leaves the current page by its name, because the ways of the three actions part at
// ChooseActionPage. If none of the actions is chosen there, the page stays.
void TCDAssistentDlg::NextBtnClick() {
    const QString name = ActivePageName();
    if (name == QLatin1String("ChooseActionPage")) {
        if (CDBurnCheck->isChecked())
            GotoPage(QStringLiteral("BurnCDChooseDirPage"));
        else if (CopyPicturesCheck->isChecked())
            GotoPage(QStringLiteral("CopyPicturesChooseDirPage"));
        else if (DeletePicturesCheck->isChecked())
            ConfirmDelete();
    } else if (name == QLatin1String("BurnCDChooseDirPage")) {
        // The kit replaces what it finds of its own names: a folder of its
        // own, so no file of the user's is among them.
        const QString folder = DirectoryListBox1->Directory();
        if (!IsKitFolder(folder)) {
            MessageDlg(QStringLiteral("Das Verzeichnis \"%1\" ist nicht leer.\r\rDie Dateien für die Lumivex-CD "
                                      "brauchen ein eigenes Verzeichnis. Wählen Sie ein leeres Verzeichnis oder legen "
                                      "Sie mit \"neues Verzeichnis\" eines an.")
                           .arg(folder),
                       mtInformation, mbOK);
            return;
        }
        // The label only shows the choice for confirmation; the action reads the folder from the
        // list box again.
        ShowDirLabel1->SetFileName(folder);
        GotoPage(QStringLiteral("ConfirmCreateLumivexPage"));
    } else if (name == QLatin1String("CopyPicturesChooseDirPage")) {
        ShowDirLabel2->SetFileName(DirectoryListBox2->Directory());
        GotoPage(QStringLiteral("ConfirmCopyPicturesPage"));
    } else {
        // Pages not named above, such as the start page, go on to the next one in the designer's
        // order; on the last page nothing moves.
        const int next = PageControl->currentIndex() + 1;
        if (next < PageControl->count()) PageControl->setCurrentIndex(next);
        PageControlChange();
    }
}

void TCDAssistentDlg::ConfirmDelete() {
    // Emptied first, since the user can go back and come here again; the names would otherwise
    // appear twice.
    DeleteFilesList->clear();
    DeleteFilesList->addItems(FilesToDelete(FPictures, pmUnchecked));
    GotoPage(QStringLiteral("ConfirmDeletePicturesPage"));
}

// Goes back by name, not by position: the delete confirmation was reached straight from
// ChooseActionPage and must return there, whatever page stands before it in the designer.
void TCDAssistentDlg::BackBtnClick() {
    const QString name = ActivePageName();
    if (name == QLatin1String("BurnCDChooseDirPage") || name == QLatin1String("CopyPicturesChooseDirPage") ||
        name == QLatin1String("ConfirmDeletePicturesPage")) {
        GotoPage(QStringLiteral("ChooseActionPage"));
    } else if (name == QLatin1String("ChooseActionPage")) {
        GotoPage(QStringLiteral("StartPage"));
    } else if (name == QLatin1String("ConfirmCreateLumivexPage")) {
        GotoPage(QStringLiteral("BurnCDChooseDirPage"));
    } else if (name == QLatin1String("ConfirmCopyPicturesPage")) {
        GotoPage(QStringLiteral("CopyPicturesChooseDirPage"));
    } else {
        const int previous = PageControl->currentIndex() - 1;
        if (previous >= 0) PageControl->setCurrentIndex(previous);
        PageControlChange();
    }
}

void TCDAssistentDlg::BackToPicListBtnClick() { Close(); }

void TCDAssistentDlg::CDBurnCreateDirBtnClick(QObject* sender) {
    // Any sender other than the copy page's button means the list of the CD page.
    TDirectoryListBox* list = sender == CopyPicturesCreateDirBtn ? DirectoryListBox2 : DirectoryListBox1;
    // The dialog belongs to the caller and may still hold an earlier name, so the list's current
    // folder is put in before each use.
    FCreateDirDlg.DirNameEdit->setText(list->Directory());
    FCreateDirDlg.SetPopupParent(this);
    const int result = FCreateDirDlg.ShowModal();
    // Only a folder that now exists becomes the list's; a refused one was
    // reported by the dialog.
    const QString folder = FCreateDirDlg.DirNameEdit->text();
    if (result == mrOk && QFileInfo(folder).isDir()) list->SetDirectory(folder);
    list->Update();
    list->setFocus();
}

template <typename Fn>
void TCDAssistentDlg::RunAction(Fn&& action) {
    // The window refuses to close while the action runs and closes after it,
    // also when it ends in an error.
    FBusy = true;
    try {
        action();
    } catch (...) {
        // The same two steps as after success, then the error goes on to the caller. Without the
        // reset FormCloseQuery would refuse to close.
        FBusy = false;
        Close();
        throw;
    }
    // The flag must fall before Close, or FormCloseQuery would refuse. Close comes last because
    // FormClose asks for the form to be freed; no member should be used after it.
    FBusy = false;
    Close();
}

void TCDAssistentDlg::StartCreateLumivexClick() {
    RunAction([this] {
        GotoPage(QStringLiteral("CreateLumivexWorkingPage"));
        CreateLumivexAnimate->SetActive(true);
        TLumivexCD cd(FPictures, DirectoryListBox1->Directory(), CopyAllPicturesCheck->isChecked(),
                      LumivexCreateProgressBar, LumivexCreateCopyFileProgressBar);
        // Leaves only the lambda: RunAction still resets its flag and closes the window.
        if (!cd.MakePicturesFolder()) return;
        cd.CopyPicturesAndMusic();
        // Finish ends in a message box, behind which the animation would otherwise go on running.
        CreateLumivexAnimate->SetActive(false);
        cd.Finish();
    });
}

void TCDAssistentDlg::StartCopyPicturesBtnClick() {
    RunAction([this] {
        GotoPage(QStringLiteral("CopyingFilesWorkingPage"));
        CopyFilesAnimate->SetActive(true);
        // Counted with the same mode that CopyPictures gets, so the bar is full when the last file
        // is done.
        CopyPicturesProgressBar->SetMax(FPictures.CountPictures(pmChecked));
        const QString folder = DirectoryListBox2->Directory();
        const int failures =
            CopyPictures(FPictures, folder, CopyPicturesProgressBar, pmChecked, nullptr, CopyPicturesFileProgressBar);
        CopyFilesAnimate->SetActive(false);
        // When the program has been asked to end, no message box may hold it up waiting for an
        // answer.
        if (QuitSignals::Requested()) return;
        if (failures > 0)
            MessageDlg(QStringLiteral("Das Kopieren nach \"%1\" ist abgeschlossen.\r\rEs konnten %2 Dateien nicht "
                                      "kopiert werden")
                           .arg(folder, QString::number(failures)),
                       mtInformation, mbOK);
        else
            MessageDlg(QStringLiteral("Das Kopieren nach \"%1\" wurde erfolgreich abgeschlossen.").arg(folder),
                       mtInformation, mbOK);
    });
}

void TCDAssistentDlg::DeletePicturesBtnClick() {
    RunAction([this] {
        GotoPage(QStringLiteral("DeleteFilesWorkingPage"));
        DeleteFilesAnimate->SetActive(true);
        // Taken before the deleting starts, because deleted lines leave the list and the count
        // would shrink.
        DeleteFilesProgressBar->SetMax(FPictures.CountPictures(pmUnchecked));
        const TDeleteResult result = DeletePictures(FPictures, DeleteFilesProgressBar, pmUnchecked);
        // Runs once over the whole list after all removals, since these shift the lines behind
        // them. With no line left the range is 0 to -1.
        FPictures.RenumberEntries(0, FPictures.Count() - 1);
        DeleteFilesAnimate->SetActive(false);
        MessageDlg(DeleteReport(result), mtInformation, mbOK);
    });
}
