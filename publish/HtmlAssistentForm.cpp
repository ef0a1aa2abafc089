// The web-album wizard THTMLAssistent: its pages, their controls bound to
// the settings, the preset files and the start of a run.
#include "publish/HtmlAssistentForm.h"

#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QMouseEvent>
#include <QStandardPaths>
#include <QStyle>
#include <QUrl>

#include <algorithm>
#include <limits>
#include <utility>

#include "core/About.h"
#include "core/Setup.h"
#include "core/Tools.h"
#include "pictures/BitmapTools.h"
#include "platform/graphics/Graphics.h"
#include "platform/graphics/JPEG.h"
#include "platform/system/Application.h"
#include "platform/system/Exceptions.h"
#include "platform/ui/ComboEdit.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/ProgressBar.h"
#include "publish/HTMLExitUnit.h"
#include "publish/HTMLNavigationLinksDlg.h"
#include "publish/HTMLTools.h"
#include "publish/ThumbNailSizeUnit.h"

// Q_INIT_RESOURCE cannot be used inside a namespace, so this function stands at file level for the
// constructor to call.
static void InitWizardPictures() { Q_INIT_RESOURCE(WizardPictures); }

namespace {

// A text shown from its start, as a field shows it when it is entered.
void ShowText(QLineEdit* edit, const QString& text) {
    // setText leaves the cursor at the end, which would show the tail of a long text. It also
    // emits textChanged, so a connected field stores the text in Preset.
    edit->setText(text);
    edit->setCursorPosition(0);
}

void SetFontColor(QWidget* control, TColor color) {
    // WindowText is the palette entry a label draws its text with. ColorToRGB comes first because
    // a TColor may name a system colour.
    QPalette p = control->palette();
    p.setColor(QPalette::WindowText, ToQColor(ColorToRGB(color)));
    control->setPalette(p);
}

// Where the preset dialogs start until a file was chosen: the program
// folder is no place for the user's files.
QString PresetFolder() {
    // The location can be empty or name a folder that was never created, so both are tested before
    // the home folder is used instead.
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (!documents.isEmpty() && QDir(documents).exists()) return documents;
    return QDir::homePath();
}

}  // namespace

// Climbs to the first parent that exists: with only /home/web present, /home/web/album/neu gives
// /home/web. A root is its own parent, and the comparison ends the loop there when even the root
// is missing, as with an absent drive. An empty path gives the home folder.
QString NearestExistingFolder(const QString& typed) {
    QString folder = ResolveMainDir(TrimPath(typed, true));
    while (!folder.isEmpty()) {
        if (QFileInfo(folder).isDir()) return folder;
        const QString parent = QFileInfo(folder).path();
        if (parent == folder) break;
        folder = parent;
    }
    return QDir::homePath();
}

THTMLAssistent::THTMLAssistent(std::vector<TWebAlbumLine> lines, QString documentFileName)
    : TForm(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint),
      FLines(std::move(lines)),
      FDocumentFileName(std::move(documentFileName)) {
    InitWizardPictures();
    setFont(DefaultFormFont());
    setupUi(this);
    setFixedSize(size());
    SetPosition(poScreenCenter);
    SetBorderIcons(biHelp);
    CancelBtn->setIcon(style()->standardIcon(QStyle::SP_DialogCancelButton));
    BackBtn->setIcon(style()->standardIcon(QStyle::SP_ArrowLeft));
    NextBtn->setIcon(style()->standardIcon(QStyle::SP_ArrowRight));
    GotoCreateWebPageBtn->setIcon(style()->standardIcon(QStyle::SP_MediaSkipForward));

    ExLinkTimer.SetEnabled(false);
    ExLinkTimer.SetInterval(5000);
    ExLinkTimer.OnTimer = [this] { ExLinkTimerTimer(); };
    // The editor's other defaults are the wizard's: "Editor", 400 × 260,
    // a status bar and no word wrap.
    SmallEditor.BorderStyle = bsSizeable;
    SmallEditor.Font.setPixelSize(11);
    OpenPresetDialog.Title = QStringLiteral("HTML-Einstellungungen laden");
    SavePresetDialog.Title = QStringLiteral("HTML-Einstellungen speichern");

    for (TComboEdit* edit : ColorEdits()) {
        edit->SetUpperCase(true);
        edit->setText(QStringLiteral("#000000"));
    }
    BGPicEdit->Filter =
        QStringLiteral("Jpeg (*.JPEG)|*.JPEG|GIF (*.GIF)|*.GIF|Portable Networks Graphics (*.PNG)|*.PNG");
    // Typed too, so a background picture can also be removed again.
    BGPicEdit->SetDirectInput(true);
    MainDirEdit->DialogText = QStringLiteral("Hauptverzeichnis für die Webseite(n) auswählen");
    MainDirEdit->AllowCreate = true;
    ExLinkLabel->setText(QUrl(TAboutForm::HomePage).host());
    FilenameLabel->SetSeparator(QStringLiteral("/"));
    FilenameLabel->SetDirection(drFromLeft);
    StatusPanel->hide();
    StatusPanel->raise();
    ExLinkLabel->installEventFilter(this);
    ConvertLabel->installEventFilter(this);
    // A preset's texts are as long as they are: the edits' own limit would
    // cut them on loading, and the cut text would be saved.
    for (QLineEdit* edit : findChildren<QLineEdit*>()) edit->setMaxLength(std::numeric_limits<int>::max());
    ConnectHandlers();
}

THTMLAssistent::~THTMLAssistent() = default;

void THTMLAssistent::ConnectHandlers() {
    // Buttons use clicked, which setChecked does not emit. The check boxes below use toggled,
    // which it does emit, so a Fill method runs the same handlers as the mouse.
    const auto click = [this](QAbstractButton* button, void (THTMLAssistent::*handler)()) {
        connect(button, &QAbstractButton::clicked, this, Handler([this, handler] { (this->*handler)(); }));
    };
    const auto toggled = [this](QAbstractButton* button, void (THTMLAssistent::*handler)()) {
        connect(button, &QAbstractButton::toggled, this, Handler([this, handler] { (this->*handler)(); }));
    };
    // Radio buttons: only the button that becomes checked.
    const auto checked = [this](QAbstractButton* button, void (THTMLAssistent::*handler)()) {
        // A change in a radio pair emits toggled for both buttons; without the test the handler
        // would run twice.
        connect(button, &QAbstractButton::toggled, this, Handler([this, handler](bool on) {
                    if (on) (this->*handler)();
                }));
    };
    // textChanged also reports a setText from a Fill method; the handler then writes back the
    // value just read from Preset.
    const auto text = [this](QLineEdit* edit, QString TMyHTMLPreset::*field) {
        connect(edit, &QLineEdit::textChanged, this,
                Handler([this, field](const QString& value) { (*Preset).*field = value; }));
    };
    const auto number = [this](TSpinEdit* edit, std::int32_t TMyHTMLPreset::*field) {
        connect(edit, &QSpinBox::valueChanged, this,
                Handler([this, edit, field] { (*Preset).*field = edit->Value(); }));
    };
    const auto flag = [this](QAbstractButton* button, bool TMyHTMLPreset::*field) {
        connect(button, &QAbstractButton::toggled, this, Handler([this, field](bool on) { (*Preset).*field = on; }));
    };

    click(CancelBtn, &THTMLAssistent::CancelBtnClick);
    click(BackBtn, &THTMLAssistent::BackBtnClick);
    click(NextBtn, &THTMLAssistent::NextBtnClick);
    click(GotoCreateWebPageBtn, &THTMLAssistent::GotoCreateWebPageBtnClick);
    click(BackToPicListBtn, &THTMLAssistent::BackToPicListBtnClick);
    click(LoadPresetBtn, &THTMLAssistent::LoadPresetBtnClick);
    click(SavePresetBtn, &THTMLAssistent::SavePresetBtnClick);
    click(CreateWebPageBtn, &THTMLAssistent::CreateWebPageBtnClick);
    click(ThumbNailOptionsBtn, &THTMLAssistent::ThumbNailOptionsBtnClick);
    click(NavigationLinkPrefsBtn, &THTMLAssistent::NavigationLinkPrefsBtnClick);
    click(SetupJPEGBtn, &THTMLAssistent::SetupJPEGBtnClick);
    click(AddConvertExit, &THTMLAssistent::AddConvertExitClick);
    click(AddCopyExt, &THTMLAssistent::AddCopyExtClick);
    click(AddAllConvertExtBtn, &THTMLAssistent::AddAllConvertExtBtnClick);
    click(DelAllConvertExtBtn, &THTMLAssistent::DelAllConvertExtBtnClick);

    toggled(TabIndexCheck, &THTMLAssistent::TabIndexCheckClick);
    toggled(PicturePageCheck, &THTMLAssistent::PicturePageCheckClick);
    toggled(ShowThumbNailsCheck, &THTMLAssistent::ShowThumbNailsCheckClick);
    toggled(ShowPicNamesCheck, &THTMLAssistent::ShowPicNamesCheckClick);
    toggled(PicShowBorderCheck, &THTMLAssistent::PicShowBorderCheckClick);
    toggled(CreateNavigationCheck, &THTMLAssistent::CreateNavigationCheckClick);
    toggled(UseSubDirsCheck, &THTMLAssistent::UseSubDirsCheckClick);
    flag(ShowDescriptionCheck, &TMyHTMLPreset::ShowDescription);
    flag(PicShowDescriptionCheck, &TMyHTMLPreset::PicShowDescription);
    flag(PicDeviderCheck, &TMyHTMLPreset::PicDevider);
    flag(TabDeviderCheck, &TMyHTMLPreset::TabDevider);
    checked(ConvertCheck, &THTMLAssistent::ConvertCheckClick);
    checked(GenerateShadowCheck, &THTMLAssistent::GenerateShadowCheckClick);
    checked(InternetCheck, &THTMLAssistent::InternetLocalCheck);
    checked(LocalCheck, &THTMLAssistent::InternetLocalCheck);

    text(TabHeadLineEdit, &TMyHTMLPreset::TabHeadLine);
    text(TabUserText1Edit, &TMyHTMLPreset::TabUserText1);
    text(TabUserText2Edit, &TMyHTMLPreset::TabUserText2);
    text(PicHeadLineEdit, &TMyHTMLPreset::PicHeadLine);
    text(PicUserText1Edit, &TMyHTMLPreset::PicUserText1);
    text(PicUserText2Edit, &TMyHTMLPreset::PicUserText2);
    text(PicDirEdit, &TMyHTMLPreset::PicDir);
    text(HTMLDirEdit, &TMyHTMLPreset::HTMLDir);
    text(MainDirEdit, &TMyHTMLPreset::MainDir);
    text(MainFilenameEdit, &TMyHTMLPreset::MainFilename);
    // Stores FileName() and not the raw text, which is why this field does not go through the text
    // connector.
    connect(BGPicEdit, &TFilenameEdit::Change, this,
            Handler([this] { Preset->BackgroundPicture = BGPicEdit->FileName(); }));
    number(TabColsEdit, &TMyHTMLPreset::TabCols);
    number(TabBorderWidthEdit, &TMyHTMLPreset::TabBorderWidth);
    number(PicBorderWidthEdit, &TMyHTMLPreset::PicBorderWidth);
    number(ShadowWidthEdit, &TMyHTMLPreset::ShadowWidth);

    for (TComboEdit* edit :
         {TabHeadLineEdit, TabUserText1Edit, TabUserText2Edit, PicHeadLineEdit, PicUserText1Edit, PicUserText2Edit})
        connect(edit, &TComboEdit::ButtonClick, this, Handler([this, edit] { ComboEditor(*edit); }));
    for (TComboEdit* edit : ColorEdits()) {
        // Checked on leaving the field or on Return, not on each key: a half-typed #12 would bring
        // up the error message every time.
        connect(edit, &TComboEdit::Exit, this, Handler([this, edit] { CheckHTMLColorInput(edit); }));
        connect(edit, &QLineEdit::returnPressed, this, Handler([this, edit] { CheckHTMLColorInput(edit); }));
        connect(edit, &TComboEdit::ButtonClick, this, Handler([this, edit] { OpenColorPicker(edit); }));
    }
    connect(MainDirEdit, &TDirectoryEdit::BeforeDialog, this, Handler([this] { MainDirEditBeforeDialog(); }));
}

std::array<TComboEdit*, 5> THTMLAssistent::ColorEdits() const {
    // FillColorTabSheet pairs this order with its colours by index, so a change here has to be
    // made there too.
    return {BGColorEdit, TextColorEdit, LinkColorEdit, ALinkColorEdit, VLinkColorEdit};
}

// --- Life ---------------------------------------------------------------------------

void THTMLAssistent::FormCreate() {
    std::unique_ptr<TJPEGImage> jpeg;
    for (auto [name, image] :
         {std::pair{"HTMLASSIST", StartImage}, std::pair{"HTMLASSISTDIRS", DirsImage},
          std::pair{"HTMLASSISTCONVERT", ConvertImage}, std::pair{"HTMLASSISTFERTIG", ReadyImage}}) {
        LoadJPEGResource(QString::fromLatin1(name), jpeg);
        // jpeg is filled anew in each round, so each image gets a clone of its own.
        image->Picture().SetGraphic(jpeg->Clone());
        image->SetStretch(true);
        image->PictureChanged();
    }
    for (TOpenDialog* dialog :
         {static_cast<TOpenDialog*>(&OpenPresetDialog), static_cast<TOpenDialog*>(&SavePresetDialog)}) {
        dialog->InitialDir = PresetFolder();
        dialog->DefaultExt = QStringLiteral("HTMLPreset");
        dialog->Filter = QStringLiteral("HTML-Einstellungen|*.HTMLPreset");
    }
    // The qualified name is needed because the method WholeProgressBar() hides the control of the
    // same name.
    Ui::HTMLAssistent::WholeProgressBar->SetMax(100);
    // With 200 steps for one file, the generator's loading covers the first 50 and its saving the
    // other 150.
    FileProgressbar->SetMax(200);
    // From here on the connected handlers have something to write to.
    Preset = std::make_unique<TMyHTMLPreset>();
    Busy = false;
}

void THTMLAssistent::FormActivate() {
    NextBtn->setEnabled(true);
    PageControl->setCurrentIndex(0);
    PageControlChange();
    HTMLPageControl->setCurrentIndex(0);
    FillAll();
    // Has to follow PageControlChange, which would switch the buttons on again. With an empty list
    // the form stays open, but neither the next page, the jump to the end nor a preset can be
    // reached.
    if (FLines.empty()) {
        NextBtn->setEnabled(false);
        LoadPresetBtn->setEnabled(false);
        GotoCreateWebPageBtn->setEnabled(false);
        MessageDlg(QStringLiteral("Sie können den Assistenten erst benutzen, wenn Sie mindestens ein Bild in der Liste "
                                  "haben."),
                   mtInformation, mbOK | mbHelp, 411);
    }
}

// The generator uses this form as its view and lets messages through while it works, so a click on
// the close button can arrive in the middle of a run; the form has to outlive that run.
void THTMLAssistent::FormCloseQuery(bool& CanClose) { CanClose = !Busy; }

void THTMLAssistent::FormClose(TCloseAction& Action) { Action = caFree; }

// Runs the matching handler first and then answers with TForm's own result, so handling a press
// here does not swallow the event.
bool THTMLAssistent::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (watched == ExLinkLabel && type == QEvent::MouseButtonPress) {
        Guarded([this] { ExLinkLabelMouseDown(); });
    } else if (watched == ExLinkLabel && type == QEvent::MouseButtonRelease) {
        Guarded([this] { ExLinkLabelMouseUp(); });
    } else if (watched == ConvertLabel && type == QEvent::MouseButtonRelease) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        // Behaves like a button: only the left button counts, and the pointer must still be over
        // the label, so dragging off it cancels the click.
        if (mouse->button() == Qt::LeftButton && ConvertLabel->rect().contains(mouse->position().toPoint()))
            Guarded([this] { ConvertLabelClick(); });
    }
    return TForm::eventFilter(watched, event);
}

// --- Pages --------------------------------------------------------------------------

void THTMLAssistent::GotoPage(const QString& Name) {
    PageControl->setCurrentWidget(FindTabSheet(*PageControl, Name));
    PageControlChange();
}

// ConnectHandlers does not wire up the page control, so code that changes the page has to call
// this itself. With five pages, index 0 switches Back off and index 4 switches off Next and the
// jump to the end.
void THTMLAssistent::PageControlChange() {
    const int index = PageControl->currentIndex();
    BackBtn->setEnabled(index > 0);
    NextBtn->setEnabled(index < PageControl->count() - 1);
    GotoCreateWebPageBtn->setEnabled(NextBtn->isEnabled());
    CancelBtn->setEnabled(true);
    // These two pages depend on choices made on others, so they are filled again on entering. They
    // are recognised by object name; renaming one in the form needs the same change here.
    const QString name = PageControl->currentWidget()->objectName();
    if (name == QLatin1String("ConvertTabSheet"))
        FillConvertTabSheet();
    else if (name == QLatin1String("FilePage"))
        FillFilePage();
}

void THTMLAssistent::NextBtnClick() {
    const int index = PageControl->currentIndex();
    if (index + 1 < PageControl->count()) PageControl->setCurrentIndex(index + 1);
    PageControlChange();
}

void THTMLAssistent::BackBtnClick() {
    const int index = PageControl->currentIndex();
    if (index > 0) PageControl->setCurrentIndex(index - 1);
    PageControlChange();
}

void THTMLAssistent::GotoCreateWebPageBtnClick() { GotoPage(QStringLiteral("ReadyTabSheet")); }

void THTMLAssistent::BackToPicListBtnClick() {
    if (!Busy) Close();
}

void THTMLAssistent::CancelBtnClick() {
    if (!Busy) Close();
}

void THTMLAssistent::SetTabVisible(const QString& name, bool visible) {
    // A hidden tab keeps its page and its index, so it can still be found by name when it has to
    // be shown again.
    HTMLPageControl->setTabVisible(HTMLPageControl->indexOf(FindTabSheet(*HTMLPageControl, name)), visible);
}

// --- Fills ----------------------------------------------------------------------------

void THTMLAssistent::FillAll() {
    // FillPageKinds comes before the page fills because they read MakePicturePages and
    // MakeIndexPage, which its handlers may correct. As the controls write back, Preset can differ
    // afterwards from what was loaded, for example in a number outside its box's range.
    FillColorTabSheet();
    UpdateColorExample();
    FillPageKinds();
    FillTabIndexPage();
    FillPicturePage();
    FillConvertTabSheet();
    FillFilePage();
}

void THTMLAssistent::FillColorTabSheet() {
    // Same order as ColorEdits(); the loop below matches the two by index only.
    const TColor colours[] = {Preset->BGColor, Preset->TextColor, Preset->LinkColor, Preset->ALinkColor,
                              Preset->VLinkColor};
    const auto edits = ColorEdits();
    for (std::size_t i = 0; i < edits.size(); ++i) SetColorEdit(edits[i], colours[i]);
    BGPicEdit->SetFileName(Preset->BackgroundPicture);
}

void THTMLAssistent::UpdateColorExample() {
    QPalette p = ExBgPanel->palette();
    p.setColor(QPalette::Window, ToQColor(ColorToRGB(Preset->BGColor)));
    ExBgPanel->setPalette(p);
    SetFontColor(ExTextLabel, Preset->TextColor);
    // Drops a pending change back from the visited colour, since the label gets the link colour
    // right here.
    ExLinkTimer.SetEnabled(false);
    SetFontColor(ExLinkLabel, Preset->LinkColor);
}

void THTMLAssistent::FillPageKinds() {
    TabIndexCheck->setChecked(Preset->MakeIndexPage);
    PicturePageCheck->setChecked(Preset->MakePicturePages);
    // setChecked emits nothing when the box already has that state, so the handlers are called
    // outright to set the tabs. If a preset has both kinds of page off, they switch one on.
    TabIndexCheckClick();
    PicturePageCheckClick();
}

void THTMLAssistent::FillTabIndexPage() {
    ShowText(TabHeadLineEdit, Preset->TabHeadLine);
    ShowText(TabUserText1Edit, Preset->TabUserText1);
    ShowText(TabUserText2Edit, Preset->TabUserText2);
    // A spin box reports no change when it already shows the value it ends
    // with; what it shows is what the setting becomes.
    TabColsEdit->setValue(Preset->TabCols);
    // If the box ends at 10 and already shows 10, a loaded 50 is cut to 10 without a signal, and
    // only this line brings TabCols down to 10.
    Preset->TabCols = TabColsEdit->Value();
    TabBorderWidthEdit->setValue(Preset->TabBorderWidth);
    Preset->TabBorderWidth = TabBorderWidthEdit->Value();
    ShowThumbNailsCheck->setChecked(Preset->ShowThumbNails);
    ShowPicNamesCheck->setChecked(Preset->ShowPicNames);
    ShowDescriptionCheck->setChecked(Preset->ShowDescription);
    TabDeviderCheck->setChecked(Preset->TabDevider);
}

void THTMLAssistent::FillPicturePage() {
    ShowText(PicHeadLineEdit, Preset->PicHeadLine);
    ShowText(PicUserText1Edit, Preset->PicUserText1);
    ShowText(PicUserText2Edit, Preset->PicUserText2);
    PicShowBorderCheck->setChecked(Preset->PicShowBorder);
    PicBorderWidthEdit->setValue(Preset->PicBorderWidth);
    Preset->PicBorderWidth = PicBorderWidthEdit->Value();
    PicShowDescriptionCheck->setChecked(Preset->PicShowDescription);
    CreateNavigationCheck->setChecked(Preset->CreateNavigation);
    // Called outright to set the state of NavigationLinkPrefsBtn, for the case that the check box
    // did not change.
    CreateNavigationCheckClick();
    PicDeviderCheck->setChecked(Preset->PicDevider);
}

void THTMLAssistent::FillConvertTabSheet() {
    TMyHTMLPreset::ExtListToListBox(Preset->ConvertExts, *ConvertExtListBox);
    TMyHTMLPreset::ExtListToListBox(Preset->CopyExts, *CopyExtListBox);
    // Both are set because either may be the one to go on: a radio button goes off when its
    // partner is checked, not through its own setChecked(false).
    ConvertCheck->setChecked(!Preset->GenerateShadow);
    GenerateShadowCheck->setChecked(Preset->GenerateShadow);
    // A shadow already chosen is checked again against the picture pages,
    // which may just have been switched off.
    if (GenerateShadowCheck->isChecked()) GenerateShadowCheckClick();
    // Sets the two panels even when neither radio button changed, and stores the choice that
    // remained after the check above.
    ConvertCheckClick();
    GenerateShadowCheck->setEnabled(Preset->MakePicturePages);
    ShadowWidthEdit->setValue(Preset->ShadowWidth);
    Preset->ShadowWidth = ShadowWidthEdit->Value();
}

void THTMLAssistent::FillFilePage() {
    InternetCheck->setChecked(Preset->ForInternet);
    LocalCheck->setChecked(!Preset->ForInternet);
    UseSubDirsCheck->setChecked(Preset->UseSubDirs);
    UseSubDirsCheckClick();
    ShowText(HTMLDirEdit, Preset->HTMLDir);
    // PicturePageCheckClick does not touch this field; its state is brought up to date when
    // FilePage is entered or everything is filled.
    HTMLDirEdit->setEnabled(Preset->MakePicturePages);
    ShowText(PicDirEdit, Preset->PicDir);
    ShowText(MainDirEdit, Preset->MainDir);
    ShowText(MainFilenameEdit, Preset->MainFilename);
    SetEnabledRecursive(MainFilenamePanel, Preset->MakeIndexPage);
}

// --- Kinds of page --------------------------------------------------------------------

void THTMLAssistent::TabIndexCheckClick() {
    Preset->MakeIndexPage = TabIndexCheck->isChecked();
    SetTabVisible(QStringLiteral("TabIndexPage"), TabIndexCheck->isChecked());
    // At least one kind of page stays on. Unchecking the index while picture pages are off stores
    // MakeIndexPage as false and hides its tab, then checks the other box, whose handler stores
    // MakePicturePages and shows that tab. Its own test finds a checked box, so the exchange ends
    // there.
    if (!TabIndexCheck->isChecked() && !PicturePageCheck->isChecked()) PicturePageCheck->setChecked(true);
}

void THTMLAssistent::PicturePageCheckClick() {
    // Stored first, because FillConvertTabSheet at the end reads MakePicturePages to decide
    // whether a shadow may stay.
    Preset->MakePicturePages = PicturePageCheck->isChecked();
    SetTabVisible(QStringLiteral("PicturePage"), PicturePageCheck->isChecked());
    if (!TabIndexCheck->isChecked() && !PicturePageCheck->isChecked()) TabIndexCheck->setChecked(true);
    // The shadow needs picture pages.
    FillConvertTabSheet();
}

void THTMLAssistent::ShowThumbNailsCheckClick() {
    ThumbNailOptionsBtn->setEnabled(ShowThumbNailsCheck->isChecked());
    Preset->ShowThumbNails = ShowThumbNailsCheck->isChecked();
    // Same rule as for the kinds of page: thumbnail and name are not both off after a click,
    // because unchecking the last one checks the other through its own handler.
    if (!ShowThumbNailsCheck->isChecked() && !ShowPicNamesCheck->isChecked()) ShowPicNamesCheck->setChecked(true);
}

void THTMLAssistent::ShowPicNamesCheckClick() {
    Preset->ShowPicNames = ShowPicNamesCheck->isChecked();
    if (!ShowThumbNailsCheck->isChecked() && !ShowPicNamesCheck->isChecked()) ShowThumbNailsCheck->setChecked(true);
}

void THTMLAssistent::PicShowBorderCheckClick() {
    Preset->PicShowBorder = PicShowBorderCheck->isChecked();
    PicBorderWidthEdit->setEnabled(PicShowBorderCheck->isChecked());
    PicBorderWidthLabel->setEnabled(PicShowBorderCheck->isChecked());
}

void THTMLAssistent::CreateNavigationCheckClick() {
    Preset->CreateNavigation = CreateNavigationCheck->isChecked();
    NavigationLinkPrefsBtn->setEnabled(CreateNavigationCheck->isChecked());
}

void THTMLAssistent::UseSubDirsCheckClick() {
    SetEnabledRecursive(SubDirsPanel, UseSubDirsCheck->isChecked());
    // The folder names keep their text while the panel is disabled, so switching sub-folders on
    // again brings them back.
    Preset->UseSubDirs = UseSubDirsCheck->isChecked();
}

// Both radio buttons lead here, and reading InternetCheck alone gives the choice for either.
void THTMLAssistent::InternetLocalCheck() { Preset->ForInternet = InternetCheck->isChecked(); }

// --- Conversion -----------------------------------------------------------------------

void THTMLAssistent::ConvertCheckClick() {
    // Reads the pair instead of being told which button changed, so both buttons, the label and
    // the fills can share it.
    SetEnabledRecursive(ConvertPanel, ConvertCheck->isChecked());
    SetEnabledRecursive(ShadowPanel, GenerateShadowCheck->isChecked());
    Preset->GenerateShadow = GenerateShadowCheck->isChecked();
}

void THTMLAssistent::GenerateShadowCheckClick() {
    // Takes over the shadow as chosen at first. Without picture pages, checking ConvertCheck below
    // runs ConvertCheckClick once more, which sets GenerateShadow back to false.
    ConvertCheckClick();
    // Without picture pages there is no shadow.
    if (!Preset->MakePicturePages) ConvertCheck->setChecked(true);
}

void THTMLAssistent::ConvertLabelClick() {
    ConvertCheck->setChecked(true);
    ConvertCheck->setFocus();
    // Needed when ConvertCheck was on already, as setChecked then emits no signal.
    ConvertCheckClick();
}

void THTMLAssistent::MoveExtensions(QListWidget* from, QListWidget* to, bool all) {
    // Runs from the end because taking a row moves up the ones behind it, and a forward loop would
    // skip the next. Items are therefore added in reverse: BMP, GIF, TIF are handed over as TIF,
    // GIF, BMP.
    for (int i = from->count() - 1; i >= 0; --i) {
        if (!all && !from->item(i)->isSelected()) continue;
        to->addItem(from->item(i)->text());
        // takeItem gives the item to the caller, who has to delete it; its text was passed on just
        // before.
        delete from->takeItem(i);
    }
    // Both settings are read back from the boxes, so a moved extension leaves one list as it
    // enters the other.
    Preset->ConvertExts = TMyHTMLPreset::ListBoxToExtList(*ConvertExtListBox);
    Preset->CopyExts = TMyHTMLPreset::ListBoxToExtList(*CopyExtListBox);
}

void THTMLAssistent::AddConvertExitClick() { MoveExtensions(CopyExtListBox, ConvertExtListBox, false); }

void THTMLAssistent::AddCopyExtClick() { MoveExtensions(ConvertExtListBox, CopyExtListBox, false); }

void THTMLAssistent::AddAllConvertExtBtnClick() { MoveExtensions(CopyExtListBox, ConvertExtListBox, true); }

void THTMLAssistent::DelAllConvertExtBtnClick() { MoveExtensions(ConvertExtListBox, CopyExtListBox, true); }

void THTMLAssistent::SetupJPEGBtnClick() {
    // The dialog works on its own copy, so cancelling leaves the preset alone.
    JPEGCompressionDlg.Compression = Preset->PictureCompression;
    if (JPEGCompressionDlg.Execute()) Preset->PictureCompression = JPEGCompressionDlg.Compression;
}

// --- Colours --------------------------------------------------------------------------

void THTMLAssistent::SetColorEdit(TComboEdit* Edit, TColor Colour) {
    // Brings the field's colour, its font colour and its text into line. The text is written anew,
    // so a typed #ff8000 turns into #FF8000, and a system colour shows as its RGB value.
    Edit->SetColor(Colour);
    Edit->SetFontColor(InvertColor(Colour));
    Edit->setText(ColorToHTML(Colour));
}

void THTMLAssistent::StoreColors() {
    // Takes each field's colour, not its text, so typing that has not yet passed
    // CheckHTMLColorInput is not stored.
    Preset->BGColor = BGColorEdit->Color();
    Preset->TextColor = TextColorEdit->Color();
    Preset->LinkColor = LinkColorEdit->Color();
    Preset->ALinkColor = ALinkColorEdit->Color();
    Preset->VLinkColor = VLinkColorEdit->Color();
    Preset->BackgroundPicture = BGPicEdit->FileName();
}

void THTMLAssistent::CheckHTMLColorInput(QObject* Sender) {
    const auto edits = ColorEdits();
    auto* edit = qobject_cast<TComboEdit*>(Sender);
    if (edit && std::find(edits.begin(), edits.end(), edit) != edits.end()) {
        TColor colour = edit->Color();  // the last valid one
        try {
            // A text such as #12 raises and leaves colour at its old value, which SetColorEdit
            // then shows again. x00FF00 passes, since the first character is not examined, and is
            // rewritten as #00FF00.
            colour = HTMLToColor(edit->text());
        } catch (const EConvertError&) {
            ShowMessage(QStringLiteral(
                "Ungültige Eingabe!!! Eine Farbe muss folgendes Format haben: #RRGGBB, wobei für RR (Rot), GG (Grün), "
                "BB (Blau) Rot-Grün-Blau-Werte in Hexadezimaldarstellung steht. z.B. #FF00FF (Magenta)"));
        }
        SetColorEdit(edit, colour);
    }
    // Also reached when Sender is not a colour field; then nothing is checked, but the settings
    // and the example are still renewed.
    StoreColors();
    UpdateColorExample();
}

void THTMLAssistent::OpenColorPicker(TComboEdit* Edit) {
    if (!ColorDialog.Execute(this)) return;
    // Goes through the text, so a picked colour takes the same way into Preset as a typed one.
    Edit->setText(ColorToHTML(ColorDialog.Color));
    CheckHTMLColorInput(Edit);
}

// With the next two methods this imitates a link: active colour while pressed, visited colour on
// release, and the plain link colour again after the timer's five seconds.
void THTMLAssistent::ExLinkLabelMouseDown() { SetFontColor(ExLinkLabel, Preset->ALinkColor); }

void THTMLAssistent::ExLinkLabelMouseUp() {
    SetFontColor(ExLinkLabel, Preset->VLinkColor);
    ExLinkTimer.SetEnabled(true);
}

void THTMLAssistent::ExLinkTimerTimer() {
    // Switched off in its own handler, so it fires once for each release and not every five
    // seconds.
    ExLinkTimer.SetEnabled(false);
    SetFontColor(ExLinkLabel, Preset->LinkColor);
}

// --- Texts and dialogs ----------------------------------------------------------------

void THTMLAssistent::ComboEditor(TComboEdit& Edit) {
    // The text goes back only if the editor was confirmed; for a text field of this form,
    // textChanged then stores it in Preset. The navigation link dialog gets this editor too, for
    // fields of its own.
    SmallEditor.Text = Edit.text();
    if (SmallEditor.Execute()) ShowText(&Edit, SmallEditor.Text);
}

void THTMLAssistent::ThumbNailOptionsBtnClick() {
    auto dialog = MakeForm<TThumbNailSizeDlg>(*Preset);
    // The answer is not looked at: a change reaches the settings only through the *Preset handed
    // to the dialog.
    dialog->ShowModal();
}

void THTMLAssistent::NavigationLinkPrefsBtnClick() {
    auto dialog = MakeForm<THTMLFormatNavigationLinks>(*Preset, [this](TComboEdit& edit) { ComboEditor(edit); });
    dialog->ShowModal();
}

// The typed folder may not exist yet, so the dialog starts at the closest one that does.
void THTMLAssistent::MainDirEditBeforeDialog() { MainDirEdit->InitialDir = NearestExistingFolder(MainDirEdit->text()); }

// --- Presets --------------------------------------------------------------------------

void THTMLAssistent::LoadPresetBtnClick() {
    if (!OpenPresetDialog.Execute(this)) return;
    // Remembered before loading, so the next dialog starts in this folder even when reading the
    // file fails.
    OpenPresetDialog.InitialDir = QFileInfo(OpenPresetDialog.FileName).absolutePath();
    // Read into a copy that replaces the settings only when the whole file
    // was read; a failure raises and the pages stay as they are.
    Preset->LoadFromFile(OpenPresetDialog.FileName);
    FillAll();
}

void THTMLAssistent::SavePresetBtnClick() {
    if (!SavePresetDialog.Execute(this)) return;
    SavePresetDialog.InitialDir = QFileInfo(SavePresetDialog.FileName).absolutePath();
    // Writes Preset, not the controls, so a colour still being typed counts only once its field
    // has been checked.
    Preset->SaveToFile(SavePresetDialog.FileName);
}

// --- The run ----------------------------------------------------------------------------

void THTMLAssistent::CreateWebPageBtnClick() {
    TWebAlbumGenerator run(FLines, FDocumentFileName, *Preset, {HTMLAddCopyright, ConvertDescriptionsTags}, *this);
    const bool close = run.Run();  // back to idle whatever happened
    // Copied out because run ends with this method.
    FirstPageName = run.FirstPageName;
    FillFilePage();
    // The exit dialog's Yes, carried out now that Busy is off.
    if (close) Close();
}

// Messages are handled during a run, so the buttons switched off here could otherwise be clicked
// in the middle of it; Busy itself makes FormCloseQuery and the two closing buttons refuse.
void THTMLAssistent::SetBusy(bool busy) {
    Busy = busy;
    StatusPanel->setVisible(busy);
    if (busy) StatusPanel->raise();
    BackBtn->setEnabled(!busy);
    CancelBtn->setEnabled(!busy);
    SavePresetBtn->setEnabled(!busy);
}

void THTMLAssistent::SetFileName(const QString& fileName) { FilenameLabel->SetFileName(fileName); }

void THTMLAssistent::SetProgressText(const QString& text) { ProgressLabel->setText(text); }

// Qualified because the bare name would mean this method. The control behind FileProgressBar() is
// spelt with a small b and needs no such step.
TProgressBar* THTMLAssistent::WholeProgressBar() { return Ui::HTMLAssistent::WholeProgressBar; }

TProgressBar* THTMLAssistent::FileProgressBar() { return FileProgressbar; }

// Only reports the answer. Closing is left to CreateWebPageBtnClick, since FormCloseQuery would
// refuse it while Busy is set.
bool THTMLAssistent::ShowExitDialog(const QString& firstPageName) {
    auto dialog = MakeForm<THTMLExitDlg>(*Preset, firstPageName);
    return dialog->ShowModal() == mrYes;
}
