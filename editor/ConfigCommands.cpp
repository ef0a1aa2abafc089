// The main window's commands on the document as a whole, the show and the
// entries to the dialogs.
#include "editor/Config.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include "core/About.h"
#include "core/QyFile.h"
#include "core/Show.h"
#include "core/Speed.h"
#include "core/Tools.h"
#include "editor/ConfigLinks.h"
#include "platform/graphics/Graphics.h"
#include "platform/system/Exceptions.h"
#include "platform/system/Logging.h"
#include "platform/system/StoredPath.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Help.h"

namespace {

// Empties the document when a command ends, however it ends.
class TEmptiedAfter {
public:
    explicit TEmptiedAfter(TLumivex& show) : FShow(show) {}
    ~TEmptiedAfter() { FShow.Clear(); }
    TEmptiedAfter(const TEmptiedAfter&) = delete;
    TEmptiedAfter& operator=(const TEmptiedAfter&) = delete;

private:
    TLumivex& FShow;
};

QString FolderOf(const QString& path) {
    const QFileInfo info(path);
    return StoredPath::HasFolderPart(path) ? info.absolutePath() : QString();
}

// The container type a file declares, or 0 when it is none.
std::uint32_t ContainerType(const QString& path) {
    try {
        c_qyfile file(path, qmRead);
        return file.Header.FileType;
    } catch (const std::exception& e) {
        qCDebug(lcEditor, "%s ist kein Container: %s", qUtf8Printable(path), e.what());
        return 0;
    }
}

}  // namespace

QString PictureDialogFilter() {
    return QStringLiteral(
        "Alle unterstützten Bildformate|*.BMP;*.JPG;*.JPEG;*.PNG;*.PCX;*.TGA;*.WMF;*.EMF;*.ICO|Bitmap (*.BMP)|*.BMP|"
        "Jpeg (*.JPG)|*.JPG;*.JPEG|Portable Networks Graphics (*.PNG)|*.PNG|zSoft PaintBrush (*.PCX)|*.PCX|"
        "TrueVision Targa (*.TGA)|*.TGA|Window Meta Datei (*.WMF)|*.WMF|Erweiterte Meta Datei (*.EMF)|*.EMF|"
        "Icons (*.ICO)|*.ICO|Alle Dateien|*.*");
}

QString DefaultStartFolder() {
    const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    if (!pictures.isEmpty() && QDir(pictures).exists()) return pictures;
    return QDir::homePath();
}

// --- The document and the list ---------------------------------------------------

void TQxForm::SetShowFileName(const QString& Path) {
    FShowFileName = Path;
    SetCaption(QStringLiteral("Lumivex [%1]").arg(StoredPath::BareName(Path)));
    FUntitled = false;
}

bool TQxForm::CopyListToShow() {
    const int count = PicListBox->Count();
    if (count == 0) return false;
    FShow->Clear();
    FShow->BeginUpdate();
    for (int i = 0; i < count; ++i) FShow->Add(*Record(i));
    FShow->EndUpdate();
    FShow->Position = -1;
    // Pictures and music resolve against the window's document path.
    FShow->FileName = FShowFileName;
    return true;
}

void TQxForm::FillPictureList() {
    PicListBox->BeginUpdate();
    PicListBox->Clear();
    // The lines take the document's records over; the document is empty
    // afterwards, as after every command.
    std::vector<std::unique_ptr<TPicInfoObject>> records = FShow->TakeItems();
    const int count = int(records.size());
    std::vector<TSymbolCheckListBox::TNewLine> lines(records.size());
    for (int i = 0; i < count; ++i) {
        std::shared_ptr<TPicInfoObject> record = std::move(records[std::size_t(i)]);
        auto& line = lines[std::size_t(i)];
        line.Text = PictureLineText(i, record->FileName);
        line.State = record->ShowImage ? cbChecked : cbUnchecked;
        line.Object = std::move(record);
    }
    PicListBox->AddItems(std::move(lines));
    // No line selected; the focus mark on the first one.
    if (PicListBox->MultiSelect() && count > 0) PicListBox->SetItemIndex(0);
    PicListBox->EndUpdate();
    UpdatePictureControls();
}

void TQxForm::OpenShowFile(const QString& Path) {
    // A name from the command line is relative to the current folder; the
    // pictures are found against the document, wherever the window goes.
    const QString path = Path.isEmpty() ? Path : QFileInfo(Path).absoluteFilePath();
    bool loaded = false;
    {
        TEmptiedAfter emptied(*FShow);
        std::exception_ptr error;
        try {
            loaded = FShow->LoadFromFile(path);
        } catch (...) {
            error = std::current_exception();
        }
        // A container of another kind is refused without a word.
        if (!loaded && !error && QFileInfo(path).isFile()) {
            const std::uint32_t type = ContainerType(path);
            if (type != 0 && type != LumivexFileType)
                MessageDlg(QStringLiteral("Die Datei \"%1\" ist keine Tamo-Software Lumivex-Datei!").arg(path), mtError,
                           mbOK, 0);
        }
        SetShowFileName(path);
        FillPictureList();
        // What could not be read whole must not be overwritten by Save.
        if (!loaded) FUntitled = true;
        if (error) Application::HandleException(error);
    }
    if (PicListBox->Count() > 0) PicListBox->SetSelected(0, true);
    PicListBoxClick();
}

void TQxForm::NewLumivexClick() {
    SetShowFileName(UntitledShowFileName);
    FUntitled = true;
    PicListBox->Clear();
    PicListBoxClick();
    FShow = std::make_unique<TLumivex>();
}

void TQxForm::OpenLumivexClick() {
    if (!LumivexOpenDialog.Execute(this)) return;
    LumivexOpenDialog.InitialDir = FUntitled ? QString() : FolderOf(FShowFileName);
    OpenShowFile(LumivexOpenDialog.FileName);
}

void TQxForm::SaveLumivexClick() {
    if (FUntitled) {
        SaveLumivexAsClick();
        return;
    }
    TEmptiedAfter emptied(*FShow);
    CopyListToShow();
    FShow->SaveToFile(FShowFileName);
}

void TQxForm::SaveLumivexAsClick() {
    if (!SaveDialog1.Execute(this)) return;
    const QString path = SaveDialog1.FileName;
    TEmptiedAfter emptied(*FShow);
    CopyListToShow();
    // A file that cannot be created raises the container's error to the
    // default message; the window keeps its name then.
    if (!FShow->SaveToFile(path)) return;
    SetShowFileName(path);
    SaveDialog1.InitialDir = FolderOf(path);
}

void TQxForm::QuitLumivexClick() { Close(); }

// --- The show -------------------------------------------------------------------------

void TQxForm::StartLumivexClick() {
    if (!CopyListToShow()) {
        ShowMessage(
            QStringLiteral("Sie müssen mindestens 1 Bild in der Liste haben, um eine Lumivex starten zu können."));
        return;
    }
    // Both windows exist for this run only; the document is emptied first.
    struct TRun {
        TLumivex& show;
        std::unique_ptr<TShowForm> window;
        std::unique_ptr<TSpeedChgForm> speed;
        ~TRun() {
            show.Clear();
            speed.reset();
            window.reset();
        }
    } run{*FShow, nullptr, nullptr};
    run.window = MakeForm<TShowForm>();
    run.speed = MakeForm<TSpeedChgForm>();
    run.window->StartShow(FShow.get(), true);
    RunModal(*run.window);
}

// --- Dialogs, assistants, wallpaper, print, help ----------------------------------------

void TQxForm::ZelOptionsMenuItemClick() { ConfigLinks::ShowShowOptions(*this); }

void TQxForm::OptionsClick() { ConfigLinks::ShowProgramOptions(*this); }

void TQxForm::CDAssistentClick() { ConfigLinks::ShowCDAssistent(*this); }

void TQxForm::HTMLAssistent1Click() { ConfigLinks::ShowHTMLAssistent(*this); }

void TQxForm::WinBackgroundClick() {
    if (const TPicInfoObject* record = Record(PicListBox->ItemIndex())) ConfigLinks::SetAsWallpaper(*this, *record);
}

void TQxForm::WinBackGroundBtnClick() {
    if (PicListBox->Count() == 0 || PicListBox->ItemIndex() < 0) {
        ShowMessage(QStringLiteral("Sie müssen ein Bild markieren!"));
        return;
    }
    WinBackgroundClick();
}

void TQxForm::SetupWinBackgroundClick() { ConfigLinks::ShowWallpaperSetup(*this); }

void TQxForm::PrintPictureClick() {
    int line = SingleSelectionLine();
    if (line < 0) line = PicListBox->ItemIndex();
    if (const TPicInfoObject* record = Record(line)) ConfigLinks::PrintPicture(*this, *record);
}

void TQxForm::HilfeClick() { Help::ShowContents(); }

void TQxForm::TipdesTagesClick() { ConfigLinks::ShowTipOfTheDay(*this, true); }

void TQxForm::InfoAboutClick() {
    auto about = MakeForm<TAboutForm>();
    RunModal(*about);
}
