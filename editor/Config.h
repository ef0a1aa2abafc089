#pragma once
// The editor's main window: the picture list with one picture record per
// line, the per-picture settings, the preview, the document commands and the
// entries to the dialogs and assistants.
//
// The class TQxForm is written in several files:
// - Config.cpp: the components, the picture list and the per-picture settings;
// - ConfigAdd.cpp: adding pictures, dropped files and putting the list in order;
// - ConfigCommands.cpp: the commands on the whole document, the show and the
//   menu entries to the dialogs;
// - ConfigLifecycle.cpp: set-up, first activation, hints, closing;
// - ConfigPreview.cpp: the preview, the pipette, the full-size view and the
//   drag out of the preview;
// - ConfigLinks.cpp (no member of the class): the calls into the dialogs and
//   assistants of other units.
//
// Selection terms every command uses:
// - current line: ItemIndex; in the multiple-selection mode the line with
//   the focus mark (a non-empty list always has one), in sort mode the
//   selected line; -1 for none.
// - single selection: exactly one line selected (that line is the current
//   one), or sort mode with a current line.
// - any selection: at least one line selected, or sort mode with a current line.
// - target records: with a single selection the current line's record,
//   otherwise the records of all selected lines.
#include <QCursor>
#include <QPoint>
#include <QString>
#include <QUrl>

#include <exception>
#include <functional>
#include <memory>
#include <vector>

#include "core/Setup.h"
#include "editor/DYK.h"
#include "platform/system/Timer.h"
#include "platform/ui/DragDrop.h"
#include "platform/ui/Forms.h"
#include "platform/ui/ImageList.h"
#include "platform/ui/OpenDialog.h"
#include "platform/ui/StdDialogs.h"
#include "printing/TamoPrint.h"
#include "ui_QxForm.h"

class QMenu;
class TCreateDirDlg;

// The document file's name while it has none.
extern const QString UntitledShowFileName;  // "Unbenannt.lvx"

// The text of a picture line: "3. Urlaub.jpg".
QString PictureLineText(int index, const QString& storedName);

// "Alle unterstützten Bildformate|*.BMP;...|Alle Dateien|*.*" for the
// picture dialog.
QString PictureDialogFilter();
// Where the file dialogs start: the user's Pictures folder, else home.
QString DefaultStartFolder();

// Where the preview draws a picture of pw x ph in a panel of the given
// client size: kept proportions computed in extended precision and cut,
// centred.
QRect PreviewDrawRect(int panelWidth, int panelHeight, int pictureWidth, int pictureHeight, bool keepProportions);

// Whether the file's extension is one of PictureExtensions.
bool IsSupportedExtension(const QString& Path);

// One tick of the list's auto-scroll: the next interval and the lines to
// scroll (-1 up, +1 down, 0 none), for the pointer at pos in a client area
// of that size.
struct TAutoScrollStep {
    int Interval;
    int Lines;
};
TAutoScrollStep AutoScrollStep(int interval, QPoint pos, QSize client, int itemHeight);

// Whether a drag out of the preview drags file names (else the picture).
bool DragsFileNames(bool dragFilenames, bool manyPicsUseFilenames, int selectedCount);

// Writes the document types' association for this user: the MIME package,
// the desktop entries with this program's path, the icons; only files whose
// bytes differ, and the desktop's caches only after a change. False when a
// file could not be written.
bool RegisterFileTypes();

// How the window opens a file in the desktop's program for it.
enum class TOpenKind { Open, Ask };
// Programs, scripts and desktop entries are only opened after a question;
// pictures and other documents at once.
TOpenKind ClassifyFileToOpen(const QString& path);

class TQxForm : public TForm, public Ui::QxForm {
    Q_OBJECT
public:
    TQxForm();
    ~TQxForm() override;

    // --- Components without a place on the form --------------------------
    TOpenDialog LumivexOpenDialog;
    TOpenDialog PictureOpenDialog;
    TSaveDialog SaveDialog1;
    TColorDialog ColorDialog1;
    TImageList PicListBoxSymbols;
    TImageList DropSourceImageList;
    TTimer ScrollPicListBoxTimer;
    QMenu* PicListBoxPopUpMenu = nullptr;
    TDropFileTarget DropFileTarget{dtCopy | dtMove};
    TDropFileTarget DropFileTarget1{dtCopy | dtMove | dtLink};
    TDropDummy DropDummy;
    TDropFileSource DropFileSource{dtCopy | dtMove | dtLink};
    TDropBMPSource DropBMPSource{dtCopy | dtMove};
    // The tip of the day; its ShowTip and StartTipNr are kept in the settings.
    TDidYouKnow DidYouKnow = TDidYouKnow::MainWindowDesign();
    TTamoPrinter TamoPrinter;

    // --- Read by other units ---------------------------------------------
    // The document's path; UntitledShowFileName while it has none. The
    // reference for LocateFile in every command that resolves a picture.
    QString FShowFileName;
    // The document: show settings always, picture records only while a
    // command runs.
    std::unique_ptr<TLumivex> FShow;
    // Named on the command line, opened at the first activation.
    QString FStartFileName;
    // The create-directory dialog the start-up made for the assistants.
    TCreateDirDlg* CreateDirDlg = nullptr;

    // The record of a line; nullptr outside the list.
    TPicInfoObject* Record(int line) const;

    // 0 all lines, 1 checked, 2 unchecked (by the symbols); else 0.
    int CountPictures(int Mode) const;
    void UpdatePictureControls();
    void SetSelShowImage(bool Value);
    void SetSelZoom(bool Value);
    void SetSelKeepProportions(bool Value);
    void SetSelCenter(bool Value);
    void SetSelShowComment(bool Value);
    void SetSelBackgroundColor(TColor Value);
    void SetSelComment(const QString& Value);
    // Text and symbol of lines First..Last from their records.
    void RenumberEntries(int First, int Last);

    // Selection terms (above).
    bool AnySelection() const;
    // The line of a single selection, or -1.
    int SingleSelectionLine() const;
    std::vector<TPicInfoObject*> TargetRecords() const;
    bool SortModeOn() const;
    bool Untitled() const { return FUntitled; }

    // --- Document commands -------------------------------------------------
    void SetShowFileName(const QString& Path);
    // False, with the document untouched, when the list is empty.
    bool CopyListToShow();
    void FillPictureList();
    void OpenShowFile(const QString& Path);

    // --- Handlers ------------------------------------------------------------
    void PicListBoxClick();
    void PicListBoxClickCheck();
    void PicListBoxDblClick();
    void PicListBoxMouseDown(Qt::MouseButton Button, Qt::KeyboardModifiers Shift, int X, int Y);
    void PicListBoxMouseMove(Qt::KeyboardModifiers Shift, int X, int Y);
    void PicListBoxKeyDown(int& Key, Qt::KeyboardModifiers Shift);
    void PicListBoxPopUpMenuPopup();
    void PictureMenuClick();
    void OptionsMenuClick();
    void ShowImageCheckClick();
    void ZoomImageCheckClick();
    void KeepProportionsCheckClick();
    void CenterImageCheckClick();
    void ShowCommentCheckClick();
    void CommentsMemoChange();
    void BgColorBtnClick();
    void MarkAllPicsClick();
    void ReversMarkClick();
    void DeletePictureClick();
    void DeleteUncheckedClick();
    void ReverseCheckMarkClick();

    void NewLumivexClick();
    void OpenLumivexClick();
    void SaveLumivexClick();
    void SaveLumivexAsClick();
    void QuitLumivexClick();
    void StartLumivexClick();
    void ZelOptionsMenuItemClick();
    void OptionsClick();
    void CDAssistentClick();
    void HTMLAssistent1Click();
    void WinBackgroundClick();
    void WinBackGroundBtnClick();
    void SetupWinBackgroundClick();
    void PrintPictureClick();
    void HilfeClick();
    void TipdesTagesClick();
    void InfoAboutClick();

    void AddPictureClick();
    // Adds the files in order, asking about duplicates and unknown types.
    void AddPictureFiles(const QStringList& Files);
    void DropFileTargetDrop(const TDropFileTarget& Target);
    void PicListBoxStartDrag();
    void PicListBoxDragOver(int X, int Y, bool& Accept);
    void PicListBoxDragDrop(int X, int Y);
    void PicListBoxEndDrag();
    void ScrollPicListBoxTimerTimer();
    void SortModeClick();
    void SortNameUpClick();
    void SortExtUpClick();
    void SortNameDownClick();
    void SortExtDownClick();

    void PreviewImageMouseDown(Qt::MouseButton Button, Qt::KeyboardModifiers Shift, int X, int Y);
    void PreviewImageMouseMove(Qt::MouseButtons Buttons, Qt::KeyboardModifiers Shift, int X, int Y);
    void PreviewImageMouseUp(Qt::MouseButton Button, Qt::KeyboardModifiers Shift, int X, int Y);
    void PickBackgroundColor(int X, int Y);
    void PrepareDragImage(TDropSource& Source);
    void DropFileSourceDrop(TDragResult Result);

    void LoadProgramSettings();
    void SaveProgramSettings();
    void DisplayHint(const QString& Hint);
    // The logo runs while AnimateLogo is on (the options change it).
    void UpdateLogoAnimation();
    bool DraggingOut() const { return FDraggingOut; }
    // The first activation (start document, logo, tip) has run.
    bool FirstActivationDone() const { return FActivationDone; }
    int DropLineRow() const { return FDropLineRow; }

    // --- Seams for tests ----------------------------------------------------
    // Shows a form modally (the show window, the about box, the full-size
    // view); tests answer in its place.
    using TModalRunner = std::function<int(TForm& form)>;
    static void SetModalRunnerForTesting(TModalRunner runner);
    int RunModal(TForm& form);
    // Opens a file:// URL in the desktop's program.
    using TUrlOpener = std::function<bool(const QUrl& url)>;
    static void SetUrlOpenerForTesting(TUrlOpener opener);

    // Where the auto-scroll reads the pointer, in screen coordinates.
    using TCursorPos = std::function<QPoint()>;
    static void SetCursorPosForTesting(TCursorPos pos);

protected:
    void FormCreate() override;
    void FormActivate() override;
    void FormCloseQuery(bool& CanClose) override;
    void FormClose(TCloseAction& Action) override;
    void FormKeyUp(int& Key, Qt::KeyboardModifiers Shift) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool event(QEvent* event) override;

private:
    void SetupComponents();
    // The lines of the target records (above).
    std::vector<int> TargetLines() const;
    void ConnectHandlers();
    void PlaceBelowMenu();
    // Shows the record's settings in the check boxes and the comment field.
    void LoadRecordControls(const TPicInfoObject& record);
    void SetCommentText(const QString& text);
    // Refreshes the preview; an error a picture class raised is answered
    // after the preview finished.
    std::exception_ptr RefreshPreview();
    void PreviewMessage(const QString& text);
    // Mouse on the preview; true when the event was taken.
    bool PreviewImageEvent(QEvent* event);
    void Sort(const TLumivex::TCompare& compare);
    void AddPictureFile(const QString& Path);
    void DrawTreeLines(QPainter& painter);
    void DrawDropMark(QPainter& painter);
    void DragOut();
    void ShowFullSize();
    void FormDestroy();

    bool FUntitled = true;
    int FDragIndex = -1;
    int FDropLineRow = -1;
    QPoint FPreviewDownPoint;
    bool FDraggingOut = false;
    // A button release that ends a drag-out opens no view.
    bool FDragOutEnded = false;
    bool FActivated = false;
    bool FActivationDone = false;
    bool FHints = false;
    QCursor FPipetteCursor;
};

// The main window while it exists.
extern TQxForm* QxForm;
