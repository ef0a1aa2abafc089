#pragma once
// The web-album wizard: five pages (start, page layout, conversion, target
// folders, finish) bound to one settings object, preset files, the
// thumbnail, link-format, compression and text dialogs, and the run that
// writes the album, for which the wizard is the view.
//
// Files: THTMLAssistent is all in HtmlAssistentForm.cpp; the settings it
// edits are HtmlAssistentUnit (TMyHTMLPreset), the run is HtmlAssistentRun.
//
// Every control writes its setting as soon as it changes; the Fill
// operations copy the settings into the controls. Check-box handlers hang on
// toggled (a programmatic change runs them, a set to the same state does
// not), radio-button handlers run when their button becomes checked.
#include "platform/graphics/Colors.h"
#include "platform/system/Timer.h"
#include "platform/ui/Forms.h"
#include "platform/ui/OpenDialog.h"
#include "platform/ui/StdDialogs.h"
#include "publish/HtmlAssistentRun.h"
#include "publish/JPEGCompressionDlg.h"
#include "publish/SmallEditor.h"
#include "ui_HTMLAssistent.h"

#include <array>
#include <memory>
#include <vector>

class TComboEdit;

// Where the folder dialog of the main folder starts: the typed folder as
// the run would resolve it, or its nearest parent that exists; the home
// folder when none does.
QString NearestExistingFolder(const QString& typed);

class THTMLAssistent : public TForm, public Ui::HTMLAssistent, public TWebAlbumView {
    Q_OBJECT
public:
    // lines: the editor's picture list, one per line in order;
    // documentFileName: the reference for locating its pictures.
    THTMLAssistent(std::vector<TWebAlbumLine> lines, QString documentFileName);
    ~THTMLAssistent() override;

    // Pages are being written; closing is refused meanwhile.
    bool Busy = false;
    std::unique_ptr<TMyHTMLPreset> Preset;
    // The first picture page of the last run, empty for none.
    QString FirstPageName;
    // What the wizard publishes from.
    const std::vector<TWebAlbumLine>& Lines() const { return FLines; }
    const QString& DocumentFileName() const { return FDocumentFileName; }

    // --- Components without a place on the form --------------------------
    TColorDialog ColorDialog;
    TTimer ExLinkTimer;
    TSmallEditor SmallEditor;
    TOpenDialog OpenPresetDialog;
    TSaveDialog SavePresetDialog;
    TJPEGCompressionDlg JPEGCompressionDlg;

    // --- Operations ----------------------------------------------------------
    void GotoPage(const QString& Name);
    void SetColorEdit(TComboEdit* Edit, TColor Colour);
    void StoreColors();
    void FillColorTabSheet();
    void UpdateColorExample();
    void FillPageKinds();
    void FillTabIndexPage();
    void FillPicturePage();
    void FillConvertTabSheet();
    void FillFilePage();
    void FillAll();
    // The five colour edits in the order of their settings.
    std::array<TComboEdit*, 5> ColorEdits() const;

    // --- Handlers ------------------------------------------------------------
    void PageControlChange();
    void NextBtnClick();
    void BackBtnClick();
    void GotoCreateWebPageBtnClick();
    void BackToPicListBtnClick();
    void CancelBtnClick();
    void TabIndexCheckClick();
    void PicturePageCheckClick();
    void ShowThumbNailsCheckClick();
    void ShowPicNamesCheckClick();
    void ConvertCheckClick();
    void GenerateShadowCheckClick();
    void ConvertLabelClick();
    void AddConvertExitClick();
    void AddCopyExtClick();
    void AddAllConvertExtBtnClick();
    void DelAllConvertExtBtnClick();
    void CheckHTMLColorInput(QObject* Sender);
    void OpenColorPicker(TComboEdit* Edit);
    void ExLinkLabelMouseDown();
    void ExLinkLabelMouseUp();
    void ExLinkTimerTimer();
    void ComboEditor(TComboEdit& Edit);
    void ThumbNailOptionsBtnClick();
    void NavigationLinkPrefsBtnClick();
    void SetupJPEGBtnClick();
    void LoadPresetBtnClick();
    void SavePresetBtnClick();
    void CreateWebPageBtnClick();
    void MainDirEditBeforeDialog();
    void PicShowBorderCheckClick();
    void CreateNavigationCheckClick();
    void UseSubDirsCheckClick();
    void InternetLocalCheck();

    // --- The run's view ---------------------------------------------------
    void SetBusy(bool busy) override;
    void SetFileName(const QString& fileName) override;
    void SetProgressText(const QString& text) override;
    TProgressBar* WholeProgressBar() override;
    TProgressBar* FileProgressBar() override;
    bool ShowExitDialog(const QString& firstPageName) override;

protected:
    void FormCreate() override;
    void FormActivate() override;
    void FormCloseQuery(bool& CanClose) override;
    void FormClose(TCloseAction& Action) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ConnectHandlers();
    // Moves the selected entries (all: every entry) from one list to the
    // other, from the last line to the first, then stores both lists.
    void MoveExtensions(QListWidget* from, QListWidget* to, bool all);
    void SetTabVisible(const QString& name, bool visible);

    std::vector<TWebAlbumLine> FLines;
    QString FDocumentFileName;
};
