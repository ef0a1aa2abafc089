#include "editor/ZelOptions.h"

#include <QDir>
#include <QFileInfo>

#include "core/Setup.h"
#include "core/Tools.h"
#include "editor/Config.h"
#include "platform/graphics/Graphics.h"
#include "platform/system/Application.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Help.h"

TZelOptionsDlg* ZelOptionsDlg = nullptr;

namespace {

// The music file's folder, else the document's, else where pictures are kept.
QString MusicStartFolder(const TLumivex& show) {
    if (!show.MusicFileName.isEmpty())
        if (const QString music = LocateFile(show.MusicFileName, show.FileName); !music.isEmpty())
            return QFileInfo(music).absolutePath();
    const QFileInfo document(show.FileName);
    if (!show.FileName.isEmpty() && document.isAbsolute() && document.absoluteDir().exists())
        return document.absolutePath();
    return DefaultStartFolder();
}

}  // namespace

TZelOptionsDlg::TZelOptionsDlg() : TForm(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint) {
    setFont(DefaultFormFont());
    setupUi(this);
    ::ZelOptionsDlg = this;
    setFixedSize(size());
    SetPosition(poScreenCenter);
    SetBorderIcons(biHelp);
    SetDefaultButton(OKBtn);
    SetCancelButton(CancelBtn);
    MusicFilenameEdit->DialogTitle = QStringLiteral("Musikdatei auswählen");

    connect(PlayMusicCheck, &QCheckBox::toggled, this, Handler([this] { PlayMusicCheckClick(); }));
    connect(OKBtn, &QPushButton::clicked, this, Handler([this] { OKBtnClick(); }));
    connect(HelpBtn, &QPushButton::clicked, this, Handler([this] { HelpBtnClick(); }));
}

TZelOptionsDlg::~TZelOptionsDlg() {
    if (::ZelOptionsDlg == this) ::ZelOptionsDlg = nullptr;
}

int TZelOptionsDlg::Execute(TLumivex& show) {
    FShow = &show;
    struct Reset {
        TLumivex*& show;
        ~Reset() { show = nullptr; }
    } reset{FShow};
    return ShowModal();
}

void TZelOptionsDlg::FormCreate() {
    PageControl->setCurrentIndex(0);
    MusicFilenameEdit->Filter = QStringLiteral("Mididateien|*.MID;*.RMI");
}

void TZelOptionsDlg::FormActivate() {
    if (!FShow) return;
    PauseSpinEdit->setValue(FShow->Pause);
    RandomOrderCheck->setChecked(FShow->RandomOrder);
    ShowNoDescriptionCheck->setChecked(FShow->ShowNoDescription);
    StartFullScreenCheck->setChecked(FShow->StartFullScreen);
    ShowNavigationBarCheck->setChecked(FShow->ShowNavigationBar);
    ShowCommentsBoxCheck->setChecked(FShow->ShowCommentsBox);
    ShowFilenameInNavigationBarCheck->setChecked(FShow->ShowFilenameInNavigationBar);
    PlayMusicCheck->setChecked(FShow->PlayMusic);
    MusicFilenameEdit->SetFileName(FShow->MusicFileName);
    MusicFilenameEdit->InitialDir = MusicStartFolder(*FShow);
    AutoRewindCheck->setChecked(FShow->AutoRewind);
    PlayMusicCheckClick();
    UseBlendingsCheck->setChecked(FShow->UseBlendings);
}

void TZelOptionsDlg::PlayMusicCheckClick() { SetEnabledRecursive(MusicPanel, PlayMusicCheck->isChecked()); }

void TZelOptionsDlg::OKBtnClick() {
    if (FShow) {
        FShow->Pause = PauseSpinEdit->Value();
        FShow->SetRandomOrder(RandomOrderCheck->isChecked());
        FShow->ShowFilenameInNavigationBar = ShowFilenameInNavigationBarCheck->isChecked();
        FShow->ShowNoDescription = ShowNoDescriptionCheck->isChecked();
        FShow->StartFullScreen = StartFullScreenCheck->isChecked();
        FShow->ShowNavigationBar = ShowNavigationBarCheck->isChecked();
        FShow->ShowCommentsBox = ShowCommentsBoxCheck->isChecked();
        FShow->PlayMusic = PlayMusicCheck->isChecked();
        // Written also with the music off, so it is there when it goes on.
        FShow->MusicFileName = MusicFilenameEdit->FileName();
        FShow->AutoRewind = AutoRewindCheck->isChecked();
        FShow->UseBlendings = UseBlendingsCheck->isChecked();
    }
    SetModalResult(mrOk);
}

void TZelOptionsDlg::HelpBtnClick() {
    const QWidget* page = PageControl->currentWidget();
    if (page && page->objectName() == QStringLiteral("LumivexOptionsPage"))
        Help::ShowContext(100);
    else
        ShowMessage(QStringLiteral("Für diese Seite ist keine Hilfe verfügbar."));
}
