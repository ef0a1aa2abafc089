/*
 * Carries the program settings between their global variables and the dialog's controls.
 * FormActivate fills the controls from the globals at each activation, and OKBtnClick copies them
 * back, so leaving the dialog another way changes no setting. The two methods must cover the same
 * settings: one missing from either would not be shown or not be kept. The dialog object stays
 * alive between showings and keeps its open page.
 */
#include "editor/Options.h"

#include "core/Setup.h"
#include "platform/graphics/Graphics.h"
#include "platform/system/Application.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Help.h"

// Set by the constructor and cleared by the destructor, which owns nothing through it.
TOptionsDlg* OptionsDlg = nullptr;

// setupUi has to come first, since it creates the controls used below and gives the form the size
// that setFixedSize then freezes.
TOptionsDlg::TOptionsDlg() : TForm(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint) {
    setFont(DefaultFormFont());
    setupUi(this);
    ::OptionsDlg = this;
    setFixedSize(size());
    SetPosition(poScreenCenter);
    SetBorderIcons(biHelp);
    SetDefaultButton(OKBtn);
    SetCancelButton(CancelBtn);

    connect(ShowPreviewCheck, &QCheckBox::toggled, this, Handler([this] { ShowPreviewCheckClick(); }));
    connect(OKBtn, &QPushButton::clicked, this, Handler([this] { OKBtnClick(); }));
    connect(HelpBtn, &QPushButton::clicked, this, Handler([this] { HelpBtnClick(); }));
}

// Cleared only while it still points here, so that a dialog created later keeps its entry.
TOptionsDlg::~TOptionsDlg() {
    if (::OptionsDlg == this) ::OptionsDlg = nullptr;
}

// Only here: the dialog lives on and reopens on the page it was left on.
void TOptionsDlg::FormCreate() { PageControl->setCurrentIndex(0); }

void TOptionsDlg::FormActivate() {
    ShowPreviewCheck->setChecked(ShowPreview);
    KeepPreviewProportionsCheck->setChecked(KeepPreviewProportions);
    SmoothScaleCheck->setChecked(SmoothScale);
    DoublePicsCheckBtn->setChecked(DoublePicsCheck);
    AnimateLogoCheck->setChecked(AnimateLogo);
    ConfirmExitCheck->setChecked(ConfirmExit);
    HideMouseCursorCheck->setChecked(HideMouseCursor);
    ShowErrorInShowCheck->setChecked(ShowErrorInShow);
    // The setting is one boolean shown by two controls; the matching one is switched on, and
    // OKBtnClick reads DragFilenamesCheck alone.
    if (DragFilenames)
        DragFilenamesCheck->setChecked(true);
    else
        DragPicturesCheck->setChecked(true);
    DragManyPicsUseFilenamesCheck->setChecked(DragManyPicsUseFilenames);
    StdPauseSpinEdit->setValue(StdPause);
    StdRandomOrderCheck->setChecked(StdRandomOrder);
    StdShowNoDescriptionCheck->setChecked(StdShowNoDescription);
    StdStartFullScreenCheck->setChecked(StdStartFullScreen);
    StdShowNavigationBarCheck->setChecked(StdShowNavigationBar);
    StdShowCommentsBoxCheck->setChecked(StdShowCommentsBox);
    StdShowFilenameInNavigationBarCheck->setChecked(StdShowFilenameInNavigationBar);
    // A value equal to the box's state fires no change; the enabling must
    // follow the loaded value all the same.
    ShowPreviewCheckClick();
}

// The proportions mean something only with a preview, so the box is disabled without one; its
// check mark stays and is still saved by OK.
void TOptionsDlg::ShowPreviewCheckClick() { KeepPreviewProportionsCheck->setEnabled(ShowPreviewCheck->isChecked()); }

void TOptionsDlg::OKBtnClick() {
    SmoothScale = SmoothScaleCheck->isChecked();
    ConfirmExit = ConfirmExitCheck->isChecked();
    DoublePicsCheck = DoublePicsCheckBtn->isChecked();
    ShowPreview = ShowPreviewCheck->isChecked();
    KeepPreviewProportions = KeepPreviewProportionsCheck->isChecked();
    AnimateLogo = AnimateLogoCheck->isChecked();
    HideMouseCursor = HideMouseCursorCheck->isChecked();
    ShowErrorInShow = ShowErrorInShowCheck->isChecked();
    DragFilenames = DragFilenamesCheck->isChecked();
    DragManyPicsUseFilenames = DragManyPicsUseFilenamesCheck->isChecked();
    StdPause = StdPauseSpinEdit->Value();
    StdRandomOrder = StdRandomOrderCheck->isChecked();
    StdShowFilenameInNavigationBar = StdShowFilenameInNavigationBarCheck->isChecked();
    StdShowNoDescription = StdShowNoDescriptionCheck->isChecked();
    StdStartFullScreen = StdStartFullScreenCheck->isChecked();
    StdShowNavigationBar = StdShowNavigationBarCheck->isChecked();
    StdShowCommentsBox = StdShowCommentsBoxCheck->isChecked();
    // Called after the settings are stored: the callback set by TEditorWindows ignores its
    // argument, so AnimateLogo must already hold the new value.
    if (LogoAnimation) LogoAnimation(AnimateLogo);
    SetModalResult(mrOk);
}

// Goes by the page's object name, not its index, so pages can change places without changing their
// help. Renaming a page in the form sends it to the message at the end.
void TOptionsDlg::HelpBtnClick() {
    const QString page = PageControl->currentWidget() ? PageControl->currentWidget()->objectName() : QString();
    if (page == QStringLiteral("ProgramOptionsPage"))
        Help::ShowContext(200);
    else if (page == QStringLiteral("DefaultsOptionsPage"))
        Help::ShowContext(600);
    else if (page == QStringLiteral("DragDropOptionsPage"))
        Help::ShowContext(900);
    else
        ShowMessage(QStringLiteral("Für diese Seite ist keine Hilfe verfügbar."));
}
