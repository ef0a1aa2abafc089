// The main window: its components, the picture list and the per-picture
// settings.
#include "editor/Config.h"

#include <QDesktopServices>
#include <QEvent>
#include <QFileInfo>
#include <QMenu>
#include <QMimeDatabase>
#include <QMouseEvent>
#include <QPainter>
#include <QStatusTipEvent>
#include <QToolButton>

#include <algorithm>
#include <utility>

#include "core/Tools.h"
#include "platform/graphics/Graphics.h"
#include "platform/system/Application.h"
#include "platform/system/StoredPath.h"
#include "platform/ui/Dialogs.h"

// Runs the editor's main window around a checked list whose lines each carry a TPicInfoObject. The
// constructor builds the controls, then connects them. A click on the list goes through
// PicListBoxClick, which loads a single selected record into the controls and refreshes the
// preview; the controls' handlers write their values back to the target records. Commands that
// delete lines do so between BeginUpdate and EndUpdate, renumber the texts and end in
// PicListBoxClick. A line's symbol and its record's ShowImage hold the same value, so code that
// changes one must also set the other.
static void InitEditorIcons() { Q_INIT_RESOURCE(EditorIcons); }

const QString UntitledShowFileName = QStringLiteral("Unbenannt.lvx");
// Set by the constructor and cleared by the destructor, so it is null while no main window exists.
TQxForm* QxForm = nullptr;

namespace {

// Both hooks are empty in normal use, and then the real dialog or the desktop is used.
TQxForm::TModalRunner gModalRunner;
TQxForm::TUrlOpener gUrlOpener;

// The program's own coloured icons, never a desktop theme's (pale on some).
QIcon BundledIcon(const char* name) { return QIcon(QStringLiteral(":/editor/%1.svg").arg(QLatin1String(name))); }

// Comments are stored with CR LF line ends; the field shows plain lines.
QString CommentForField(QString text) {
    // Pairs first, so that one CR LF does not become two line breaks.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return text;
}

// Expects plain LF line ends, as toPlainText gives them; text that already has CR LF would end up
// with a doubled CR.
QString CommentForRecord(QString text) {
    text.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    return text;
}

void SetPanelColor(QWidget* panel, const QColor& color) {
    QPalette pal = panel->palette();
    pal.setColor(QPalette::Window, color);
    panel->setPalette(pal);
}

// Lines first..last in runs of neighbours, highest run first, so that the
// list removes a whole run in one step.
template <class Fn>
void ForRunsFromTheEnd(const std::vector<int>& lines, Fn&& removeRun) {
    // The lines must be in ascending order without duplicates. {1, 2, 3, 7, 8} gives the calls (7,
    // 8) and (1, 3); working from the end keeps the lower line numbers valid after each removal.
    // An empty list makes no call.
    std::size_t end = lines.size();
    while (end > 0) {
        std::size_t begin = end - 1;
        while (begin > 0 && lines[begin - 1] + 1 == lines[begin]) --begin;
        removeRun(lines[begin], lines[end - 1]);
        end = begin;
    }
}

}  // namespace

// The index counts from 0 and the shown number from 1, so index 0 with the name a.jpg gives "1.
// a.jpg".
QString PictureLineText(int index, const QString& storedName) {
    // Built in one allocation: lists of many thousand lines are filled at once.
    char16_t digits[12];
    qsizetype n = 0;
    // Fills the digits from the right end. Index 41 puts 2 into place 11 and 4 into place 10, and
    // the copy below starts at 12 - 2 = 10. The test for n == 0 makes sure at least one digit is
    // written.
    for (unsigned v = unsigned(index + 1); v != 0 || n == 0; v /= 10) digits[11 - n++] = char16_t(u'0' + v % 10);
    const QStringView bare = QStringView(storedName).sliced(StoredPath::BareNameStart(storedName));
    // The text starts uninitialized, so the writes below must fill exactly this length: the
    // digits, the dot and space, and the bare name.
    QString text(n + 2 + bare.size(), Qt::Uninitialized);
    QChar* out = text.data();
    for (qsizetype i = 0; i < n; ++i) *out++ = QChar(digits[12 - n + i]);
    *out++ = u'.';
    *out++ = u' ';
    std::copy(bare.begin(), bare.end(), out);
    return text;
}

// Decides whether PicListBoxDblClick asks before it opens a file.
TOpenKind ClassifyFileToOpen(const QString& path) {
    static const char* const programTypes[] = {
        "application/x-executable",  "application/x-desktop",   "application/x-ms-dos-executable",
        "application/x-msdownload",  "application/x-msi",       "application/x-ms-shortcut",
        "application/x-shellscript", "application/x-sharedlib", "application/vnd.microsoft.portable-executable",
        "application/x-dosexec",     "application/x-bat",       "application/x-sh",
    };
    const QMimeDatabase db;
    const QMimeType byName = db.mimeTypeForFile(path, QMimeDatabase::MatchExtension);
    const QMimeType byContent = db.mimeTypeForFile(path, QMimeDatabase::MatchContent);
    const QMimeType both = db.mimeTypeForFile(path, QMimeDatabase::MatchDefault);
    // One program type among the three answers is enough to ask, so a script with a picture's
    // extension is still noticed by its content. inherits also matches types derived from those in
    // the table.
    for (const QMimeType& type : {byName, byContent, both})
        for (const char* program : programTypes)
            if (type.isValid() && type.inherits(QLatin1String(program))) return TOpenKind::Ask;
    // Tested before the file permissions, so a picture that merely has its executable bit set
    // opens without a question.
    if (both.name().startsWith(QLatin1String("image/"))) return TOpenKind::Open;
    const QFileInfo info(path);
    // Folders are left out because their execute permission only means that they may be entered.
    if (info.isExecutable() && !info.isDir()) return TOpenKind::Ask;
    return TOpenKind::Open;
}

// Passing an empty function brings back the normal behaviour; the same holds for the URL opener.
void TQxForm::SetModalRunnerForTesting(TModalRunner runner) { gModalRunner = std::move(runner); }
void TQxForm::SetUrlOpenerForTesting(TUrlOpener opener) { gUrlOpener = std::move(opener); }

int TQxForm::RunModal(TForm& form) { return gModalRunner ? gModalRunner(form) : form.ShowModal(); }

// --- Creation -------------------------------------------------------------------

TQxForm::TQxForm()
    : TForm(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
            Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint) {
    // Must come before SetupComponents, which reads its icons from these resources.
    InitEditorIcons();
    setFont(DefaultFormFont());
    setupUi(this);
    ::QxForm = this;
    PlaceBelowMenu();
    SetupComponents();
    // Connected last, so that the values set by setupUi and SetupComponents do not run handlers on
    // a half-built window.
    ConnectHandlers();
    SetKeyPreview(true);
    SetPosition(poScreenCenter);
    PicListBox->setFocus();
}

TQxForm::~TQxForm() {
    FormDestroy();
    // A window created later may have taken over the pointer, so it is cleared only if it still
    // points here.
    if (::QxForm == this) ::QxForm = nullptr;
}

void TQxForm::PlaceBelowMenu() {
    // The designed client area lies below the menu bar, whose height the
    // style decides.
    const QSize client = size();
    const int menu = MainMenu1->sizeHint().height();
    // Only direct children are moved, since nested controls move along with their parents. With a
    // menu 24 pixels high, a control at y = 10 goes to 34 and the window becomes 24 pixels taller.
    for (QWidget* child : findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        if (child != MainMenu1) child->move(child->x(), child->y() + menu);
    MainMenu1->setGeometry(0, 0, client.width(), menu);
    setFixedSize(client.width(), client.height() + menu);
}

void TQxForm::SetupComponents() {
    PicListBoxSymbols.SetSize(16, 16);
    PicListBoxSymbols.AddIcon(BundledIcon("tick"));
    PicListBoxSymbols.AddIcon(BundledIcon("cross"));
    PicListBox->SetImages(&PicListBoxSymbols);

    const std::pair<QToolButton*, const char*> tools[] = {
        {NewLumivexBtn, "new"},          {OpenLumivexBtn, "open"},
        {SaveLumivexBtn, "save"},        {ZelOptionsBtn, "showoptions"},
        {AddPictureBtn, "add"},          {DeletePictureBtn, "delete"},
        {SortModeBtn, "sortmode"},       {StartLumivexBtn, "start"},
        {CDAssistentBtn, "cdassistent"}, {HTMLAssistentBtn, "htmlassistent"},
        {WinBackGroundBtn, "wallpaper"},
    };
    // The icons are set here from the bundled resources, so a new tool button needs an entry in
    // this table.
    for (const auto& [button, icon] : tools) {
        button->setIcon(BundledIcon(icon));
        button->setToolTipDuration(-1);
    }

    PicListBoxPopUpMenu = new QMenu(this);
    PicListBoxPopUpMenu->setObjectName(QStringLiteral("PicListBoxPopUpMenu"));
    PicListBoxPopUpMenu->addAction(Bildhinzufuegen1);
    PicListBoxPopUpMenu->addAction(Bildentfernen1);
    PicListBoxPopUpMenu->addSeparator();
    PicListBoxPopUpMenu->addAction(StartApp);
    PicListBoxPopUpMenu->addSeparator();
    PicListBoxPopUpMenu->addAction(Listesortieren2);
    // The popup's shortcuts are shown; the main menu's items act on them.
    for (QAction* a : PicListBoxPopUpMenu->actions()) a->setShortcutContext(Qt::WidgetShortcut);

    PreviewImage->SetStretch(true);
    // With tracking on, mouse moves over the preview arrive without a pressed button. They reach
    // PreviewImageEvent through the filter installed next.
    PreviewImage->setMouseTracking(true);
    PreviewImage->installEventFilter(this);
    BGColorPanel->installEventFilter(this);
    GroupBox1->installEventFilter(this);
    SetPanelColor(BGColorPanel, ToQColor(DefaultBgColor));

    ScrollPicListBoxTimer.SetInterval(50);
    ScrollPicListBoxTimer.SetEnabled(true);
}

void TQxForm::ConnectHandlers() {
    const auto bind = [this](QAction* action, void (TQxForm::*handler)()) {
        connect(action, &QAction::triggered, this, Handler([this, handler] { (this->*handler)(); }));
    };
    const auto click = [this](QAbstractButton* button, void (TQxForm::*handler)()) {
        connect(button, &QAbstractButton::clicked, this, Handler([this, handler] { (this->*handler)(); }));
    };
    bind(NewLumivex, &TQxForm::NewLumivexClick);
    bind(OpenLumivex, &TQxForm::OpenLumivexClick);
    bind(SaveLumivex, &TQxForm::SaveLumivexClick);
    bind(SaveLumivexAs, &TQxForm::SaveLumivexAsClick);
    bind(QuitLumivex, &TQxForm::QuitLumivexClick);
    bind(AddPicture, &TQxForm::AddPictureClick);
    bind(DeletePicture, &TQxForm::DeletePictureClick);
    bind(MarkAllPics, &TQxForm::MarkAllPicsClick);
    bind(ReversMark, &TQxForm::ReversMarkClick);
    bind(ReverseCheckMark, &TQxForm::ReverseCheckMarkClick);
    bind(DeleteUnchecked, &TQxForm::DeleteUncheckedClick);
    bind(StartApp1, &TQxForm::PicListBoxDblClick);
    bind(PrintPicture, &TQxForm::PrintPictureClick);
    // The menu item's own check mark is the mode: Qt toggles it before the
    // handler, which toggles it itself.
    connect(SortMode, &QAction::triggered, this, Handler([this] {
                // Without this step SortModeClick would start from the new state and switch back.
                // The popup item and the tool button call SortModeClick directly, because clicking
                // them leaves this check mark alone.
                SortMode->setChecked(!SortMode->isChecked());
                SortModeClick();
            }));
    bind(SortNameUp, &TQxForm::SortNameUpClick);
    bind(SortExtUp, &TQxForm::SortExtUpClick);
    bind(SortNameDown, &TQxForm::SortNameDownClick);
    bind(SortExtDown, &TQxForm::SortExtDownClick);
    bind(StartLumivex, &TQxForm::StartLumivexClick);
    bind(ZelOptionsMenuItem, &TQxForm::ZelOptionsMenuItemClick);
    bind(Options, &TQxForm::OptionsClick);
    bind(CDAssistent, &TQxForm::CDAssistentClick);
    bind(HTMLAssistent1, &TQxForm::HTMLAssistent1Click);
    bind(WinBackground, &TQxForm::WinBackgroundClick);
    bind(SetupWinBackground, &TQxForm::SetupWinBackgroundClick);
    bind(Hilfe, &TQxForm::HilfeClick);
    bind(TipdesTages, &TQxForm::TipdesTagesClick);
    bind(InfoAbout, &TQxForm::InfoAboutClick);
    bind(Bildhinzufuegen1, &TQxForm::AddPictureClick);
    bind(Bildentfernen1, &TQxForm::DeletePictureClick);
    bind(StartApp, &TQxForm::PicListBoxDblClick);
    bind(Listesortieren2, &TQxForm::SortModeClick);
    connect(PictureMenu, &QMenu::aboutToShow, this, Handler([this] { PictureMenuClick(); }));
    connect(OptionsMenu, &QMenu::aboutToShow, this, Handler([this] { OptionsMenuClick(); }));

    click(NewLumivexBtn, &TQxForm::NewLumivexClick);
    click(OpenLumivexBtn, &TQxForm::OpenLumivexClick);
    click(SaveLumivexBtn, &TQxForm::SaveLumivexClick);
    click(ZelOptionsBtn, &TQxForm::ZelOptionsMenuItemClick);
    click(AddPictureBtn, &TQxForm::AddPictureClick);
    click(DeletePictureBtn, &TQxForm::DeletePictureClick);
    click(SortModeBtn, &TQxForm::SortModeClick);
    click(StartLumivexBtn, &TQxForm::StartLumivexClick);
    click(CDAssistentBtn, &TQxForm::CDAssistentClick);
    click(HTMLAssistentBtn, &TQxForm::HTMLAssistent1Click);
    click(WinBackGroundBtn, &TQxForm::WinBackGroundBtnClick);
    click(BgColorBtn, &TQxForm::BgColorBtnClick);

    const auto check = [this](QCheckBox* box, void (TQxForm::*handler)()) {
        // toggled also fires when code changes a box, so LoadRecordControls runs these handlers
        // too; a setChecked that changes nothing stays silent.
        connect(box, &QCheckBox::toggled, this, Handler([this, handler] { (this->*handler)(); }));
    };
    check(ShowImageCheck, &TQxForm::ShowImageCheckClick);
    check(ZoomImageCheck, &TQxForm::ZoomImageCheckClick);
    check(KeepProportionsCheck, &TQxForm::KeepProportionsCheckClick);
    check(CenterImageCheck, &TQxForm::CenterImageCheckClick);
    check(ShowCommentCheck, &TQxForm::ShowCommentCheckClick);
    connect(CommentsMemo, &QPlainTextEdit::textChanged, this, Handler([this] { CommentsMemoChange(); }));

    PicListBox->OnClick = [this] { PicListBoxClick(); };
    PicListBox->OnClickCheck = [this] { PicListBoxClickCheck(); };
    PicListBox->OnDblClick = [this] { PicListBoxDblClick(); };
    PicListBox->OnMouseDown = [this](Qt::MouseButton b, Qt::KeyboardModifiers s, int x, int y) {
        PicListBoxMouseDown(b, s, x, y);
    };
    PicListBox->OnMouseMove = [this](Qt::KeyboardModifiers s, int x, int y) { PicListBoxMouseMove(s, x, y); };
    PicListBox->OnKeyDown = [this](int& key, Qt::KeyboardModifiers s) { PicListBoxKeyDown(key, s); };
    PicListBox->OnStartDrag = [this] { PicListBoxStartDrag(); };
    PicListBox->OnDragOver = [this](int x, int y, bool& accept) { PicListBoxDragOver(x, y, accept); };
    PicListBox->OnDragDrop = [this](int x, int y) { PicListBoxDragDrop(x, y); };
    PicListBox->OnEndDrag = [this] { PicListBoxEndDrag(); };
    PicListBox->OnPaintOver = [this](QPainter& painter) { DrawDropMark(painter); };

    // Both drop targets share one handler, which learns from its argument which of them received
    // the files.
    DropFileTarget.OnDrop = [this](TDragResult) { DropFileTargetDrop(DropFileTarget); };
    DropFileTarget1.OnDrop = [this](TDragResult) { DropFileTargetDrop(DropFileTarget1); };
    DropFileSource.OnDrop = [this](TDragResult result) { DropFileSourceDrop(result); };
    ScrollPicListBoxTimer.OnTimer = [this] { ScrollPicListBoxTimerTimer(); };
}

// --- The list and its records -------------------------------------------------

TPicInfoObject* TQxForm::Record(int line) const {
    // Takes out-of-range lines such as -1, so mouse handlers can pass on the result of ItemAtPos
    // and test for null.
    if (line < 0 || line >= PicListBox->Count()) return nullptr;
    return PicListBox->Object<TPicInfoObject>(line);
}

bool TQxForm::SortModeOn() const { return SortMode->isChecked(); }

// Without multiple selection the current line counts as the selection.
bool TQxForm::AnySelection() const {
    if (!PicListBox->MultiSelect()) return PicListBox->ItemIndex() >= 0;
    return PicListBox->selectionModel()->hasSelection();
}

// Returns -1 both when nothing and when several lines are selected, so callers that need to tell
// these apart ask AnySelection.
int TQxForm::SingleSelectionLine() const {
    if (!PicListBox->MultiSelect()) return PicListBox->ItemIndex();
    // One selected line is the target, wherever the focus mark stands.
    const QModelIndexList rows = PicListBox->selectionModel()->selectedRows();
    return rows.size() == 1 ? rows.first().row() : -1;
}

// The lines a setting applies to: the single selected one, all of several, or none.
std::vector<int> TQxForm::TargetLines() const {
    if (const int single = SingleSelectionLine(); single >= 0) return {single};
    if (!PicListBox->MultiSelect()) return {};
    return PicListBox->SelectedLines();
}

std::vector<TPicInfoObject*> TQxForm::TargetRecords() const {
    std::vector<TPicInfoObject*> out;
    for (int line : TargetLines()) out.push_back(Record(line));
    return out;
}

// Mode 0 counts all lines, 1 the ticked ones and 2 the crossed ones; other modes give 0.
int TQxForm::CountPictures(int Mode) const {
    const int count = PicListBox->Count();
    if (Mode == 0) return count;
    if (Mode != 1 && Mode != 2) return 0;
    int n = 0;
    for (int i = 0; i < count; ++i)
        if (PicListBox->GetChecked(i) == (Mode == 1)) ++n;
    return n;
}

void TQxForm::RenumberEntries(int First, int Last) {
    // An empty or invalid range is ignored, and callers rely on that. After the last of six lines
    // is deleted, DeletePictureClick asks for 5 to 4, which has nothing to renumber.
    if (First < 0 || First > Last || Last >= PicListBox->Count()) return;
    for (int i = First; i <= Last; ++i) {
        const TPicInfoObject* record = Record(i);
        PicListBox->SetItem(i, PictureLineText(i, record->FileName));
        // The symbol is taken from the record again, so both agree after the text was replaced.
        PicListBox->SetChecked(i, record->ShowImage);
    }
}

void TQxForm::AddPictureFile(const QString& Path) {
    auto record = std::make_shared<TPicInfoObject>();
    record->FileName = Path;
    record->ShowImage = true;
    const QString ext = StoredPath::Extension(Path).toUpper();
    // These two types start with a white background instead of the record's default colour.
    if (ext == QLatin1String(".WMF") || ext == QLatin1String(".EMF")) record->BgColor = clWhite;
    // The count before adding is the index the new line will get, so the text already carries the
    // right number.
    const QString text = PictureLineText(PicListBox->Count(), Path);
    const int line = PicListBox->AddItem(text, std::move(record));
    PicListBox->SetChecked(line, true);
}

// --- Per-picture settings ------------------------------------------------------

void TQxForm::UpdatePictureControls() {
    // The boxes depend on each other. Without a selection all are disabled; with one, the rest
    // need ShowImageCheck. Zoom then decides between the last two: keeping proportions applies
    // only with it, centring only without it.
    const bool any = AnySelection();
    ShowImageCheck->setEnabled(any);
    const bool on = any && ShowImageCheck->isChecked();
    ZoomImageCheck->setEnabled(on);
    ShowCommentCheck->setEnabled(on);
    BgColorBtn->setEnabled(on);
    KeepProportionsCheck->setEnabled(on && ZoomImageCheck->isChecked());
    CenterImageCheck->setEnabled(on && !ZoomImageCheck->isChecked());
}

void TQxForm::SetSelShowImage(bool Value) {
    // Works on lines rather than records, unlike the setters below, because the symbol in the list
    // has to change too.
    for (int line : TargetLines()) {
        Record(line)->ShowImage = Value;
        PicListBox->SetChecked(line, Value);
    }
}

// Like the setters that follow, this writes one field into each target record and does nothing
// when there is no target.
void TQxForm::SetSelZoom(bool Value) {
    for (TPicInfoObject* r : TargetRecords()) r->ZoomImage = Value;
}
void TQxForm::SetSelKeepProportions(bool Value) {
    for (TPicInfoObject* r : TargetRecords()) r->KeepProportions = Value;
}
void TQxForm::SetSelCenter(bool Value) {
    for (TPicInfoObject* r : TargetRecords()) r->CenterImage = Value;
}
void TQxForm::SetSelShowComment(bool Value) {
    for (TPicInfoObject* r : TargetRecords()) r->ShowComment = Value;
}
void TQxForm::SetSelBackgroundColor(TColor Value) {
    for (TPicInfoObject* r : TargetRecords()) r->BgColor = Value;
}
void TQxForm::SetSelComment(const QString& Value) {
    for (TPicInfoObject* r : TargetRecords()) r->Comment = Value;
}

void TQxForm::ShowImageCheckClick() {
    SetSelShowImage(ShowImageCheck->isChecked());
    // Other boxes depend on this one, so their enabled state is worked out again.
    UpdatePictureControls();
}
void TQxForm::ZoomImageCheckClick() {
    SetSelZoom(ZoomImageCheck->isChecked());
    UpdatePictureControls();
}
void TQxForm::KeepProportionsCheckClick() {
    SetSelKeepProportions(KeepProportionsCheck->isChecked());
    UpdatePictureControls();
}
void TQxForm::CenterImageCheckClick() {
    SetSelCenter(CenterImageCheck->isChecked());
    UpdatePictureControls();
}
void TQxForm::ShowCommentCheckClick() {
    SetSelShowComment(ShowCommentCheck->isChecked());
    UpdatePictureControls();
}

void TQxForm::CommentsMemoChange() {
    // Only the user's edits arrive here: loading and clearing block them.
    if (!AnySelection()) return;
    // The whole text goes to each target: with three lines selected, one keystroke gives all three
    // records the same comment.
    SetSelComment(CommentForRecord(CommentsMemo->toPlainText()));
}

void TQxForm::SetCommentText(const QString& text) {
    // Without the block, setPlainText would run CommentsMemoChange and write the text into the
    // target records as if the user had typed it.
    const QSignalBlocker block(CommentsMemo);
    CommentsMemo->setPlainText(CommentForField(text));
}

void TQxForm::BgColorBtnClick() {
    if (!ColorDialog1.Execute(this)) return;
    SetSelBackgroundColor(ColorDialog1.Color);
    SetPanelColor(BGColorPanel, ToQColor(ColorDialog1.Color));
    UpdatePictureControls();
}

// The record must be the only target when this is called, because the handlers write through
// TargetRecords and would otherwise change other pictures. The copy keeps those writes from
// altering values still to be shown.
void TQxForm::LoadRecordControls(const TPicInfoObject& record) {
    // Each box's handler writes the same value back into the same record.
    const TPicInfoObject shown = record;
    ZoomImageCheck->setChecked(shown.ZoomImage);
    KeepProportionsCheck->setChecked(shown.KeepProportions);
    ShowCommentCheck->setChecked(shown.ShowComment);
    CenterImageCheck->setChecked(shown.CenterImage);
    ShowImageCheck->setChecked(shown.ShowImage);
    SetCommentText(shown.Comment);
    SetPanelColor(BGColorPanel, ToQColor(shown.BgColor));
}

// The common end of selection changes: it brings controls, preview and enabled states in line with
// the list. With several lines or none selected, the controls keep the values they last showed.
void TQxForm::PicListBoxClick() {
    std::exception_ptr error;
    if (const int single = SingleSelectionLine(); single >= 0) {
        // The one selected line is the current one.
        if (PicListBox->MultiSelect() && PicListBox->ItemIndex() != single) PicListBox->SetItemIndex(single);
        LoadRecordControls(*Record(single));
    }
    // An error from the preview is held back until the controls are updated, then thrown on;
    // otherwise a picture that fails would leave them in their old state.
    error = RefreshPreview();
    UpdatePictureControls();
    if (error) std::rethrow_exception(error);
}

void TQxForm::PicListBoxClickCheck() {
    // The record always follows its symbol; the box shows it when the line
    // is the target.
    const int line = PicListBox->ClickCheckLine();
    TPicInfoObject* record = Record(line);
    if (!record) return;
    record->ShowImage = PicListBox->GetChecked(line);
    // With several lines selected, only the clicked line's record changes and the box stays as it
    // is. Setting the box here may run its handler, which writes the same value once more.
    if (SingleSelectionLine() == line) ShowImageCheck->setChecked(record->ShowImage);
    UpdatePictureControls();
}

// --- Commands on the whole list -------------------------------------------------

void TQxForm::MarkAllPicsClick() {
    if (!PicListBox->MultiSelect()) return;
    PicListBox->SelectAll();
    PicListBoxClick();
}

void TQxForm::ReversMarkClick() {
    if (!PicListBox->MultiSelect() || PicListBox->Count() == 0) return;
    QItemSelectionModel* sel = PicListBox->selectionModel();
    QAbstractItemModel* model = PicListBox->model();
    // Toggles all lines with one selection change instead of one per line. The early return for an
    // empty list keeps the end index from becoming -1.
    sel->select(QItemSelection(model->index(0, 0), model->index(PicListBox->Count() - 1, 0)),
                QItemSelectionModel::Toggle);
    PicListBoxClick();
}

void TQxForm::DeletePictureClick() {
    if (!AnySelection()) return;
    PicListBox->BeginUpdate();
    int position = -1, lowest = -1;
    if (PicListBox->MultiSelect()) {
        const std::vector<int> lines = PicListBox->SelectedLines();
        // AnySelection has made sure there is at least one line, so back and front exist.
        position = lines.back();
        lowest = lines.front();
        ForRunsFromTheEnd(lines, [this](int first, int last) { PicListBox->DeleteRange(first, last); });
    } else {
        position = lowest = PicListBox->ItemIndex();
        PicListBox->Delete(position);
    }
    PicListBox->setFocus();
    const int count = PicListBox->Count();
    if (!PicListBox->MultiSelect()) {
        // The line that moved up to the deleted position becomes current, or the last one if the
        // end was deleted.
        PicListBox->SetItemIndex(count == 0 ? -1 : std::min(position, count - 1));
    } else {
        PicListBox->ClearSelection();
        PicListBox->SetItemIndex(count == 0 ? -1 : std::min(lowest, count - 1));
    }
    // Lines above the lowest deleted one keep their numbers. An emptied list gives the range 0 to
    // -1, which RenumberEntries ignores.
    RenumberEntries(lowest, count - 1);
    PicListBox->EndUpdate();
    PicListBoxClick();
}

void TQxForm::DeleteUncheckedClick() {
    if (PicListBox->Count() == 0) return;
    PicListBox->BeginUpdate();
    std::vector<int> crossed;
    // Goes by the records and not by the selection, so unselected lines are removed as well.
    for (int i = 0, n = PicListBox->Count(); i < n; ++i)
        if (!Record(i)->ShowImage) crossed.push_back(i);
    ForRunsFromTheEnd(crossed, [this](int first, int last) { PicListBox->DeleteRange(first, last); });
    PicListBox->setFocus();
    const int count = PicListBox->Count();
    // If the current line was among those removed, the first remaining one takes its place.
    if (PicListBox->MultiSelect() && count > 0 && PicListBox->currentIndex().row() < 0) PicListBox->SetItemIndex(0);
    RenumberEntries(0, count - 1);
    PicListBox->EndUpdate();
    PicListBoxClick();
}

void TQxForm::ReverseCheckMarkClick() {
    if (PicListBox->Count() == 0) return;
    PicListBox->BeginUpdate();
    for (int i = 0, n = PicListBox->Count(); i < n; ++i) {
        TPicInfoObject* record = Record(i);
        // Record and symbol change together, because PicListBoxClick does not copy one to the
        // other.
        record->ShowImage = !record->ShowImage;
        PicListBox->SetChecked(i, record->ShowImage);
    }
    PicListBox->setFocus();
    PicListBox->EndUpdate();
    PicListBoxClick();
}

// --- Mouse, keys and menus of the list ---------------------------------------------

void TQxForm::PicListBoxDblClick() {
    for (int line : PicListBox->SelectedLines()) {
        // Stored names are resolved against the show's file; a picture that cannot be located is
        // passed over without a message.
        const QString path = LocateFile(Record(line)->FileName, FShowFileName);
        if (path.isEmpty()) continue;
        // Declining skips only this file, and the loop goes on with the next selected line.
        if (ClassifyFileToOpen(path) == TOpenKind::Ask &&
            MessageDlg(QStringLiteral("Die Datei \"%1\" ist ein Programm oder Skript.\r\rSoll sie wirklich geöffnet "
                                      "werden?")
                           .arg(path),
                       mtWarning, mbYes | mbNo) != mrYes)
            continue;
        const QUrl url = QUrl::fromLocalFile(path);
        if (gUrlOpener)
            gUrlOpener(url);
        else
            QDesktopServices::openUrl(url);
    }
}

void TQxForm::PicListBoxMouseDown(Qt::MouseButton Button, Qt::KeyboardModifiers, int X, int Y) {
    // A left press on the empty area gives up the selection. No line was hit, so PicListBoxClick
    // is called here to update the controls and the preview.
    if (Button == Qt::LeftButton && PicListBox->ItemAtPos(QPoint(X, Y)) < 0) {
        if (PicListBox->MultiSelect()) {
            if (PicListBox->selectionModel()->hasSelection()) PicListBox->ClearSelection();
        } else {
            PicListBox->SetItemIndex(-1);
        }
        PicListBoxClick();
    } else if (Button == Qt::RightButton) {
        const QPoint global = PicListBox->viewport()->mapToGlobal(QPoint(X, Y));
        // The items must be enabled or disabled first, because exec shows the menu and returns
        // only once it is closed.
        PicListBoxPopUpMenuPopup();
        PicListBoxPopUpMenu->exec(global);
    }
}

void TQxForm::PicListBoxMouseMove(Qt::KeyboardModifiers, int X, int Y) {
    const TPicInfoObject* record = Record(PicListBox->ItemAtPos(QPoint(X, Y)));
    const QString hint = record ? record->FileName : QString();
    // Most moves stay on the same line and end here, so the event is sent only when the name
    // changes. Over the empty area the record is null and the hint is cleared.
    if (hint == PicListBox->statusTip()) return;
    PicListBox->setStatusTip(hint);
    PicListBox->setToolTip(hint);
    QStatusTipEvent tip(hint);
    // Qt sends a status tip by itself when the mouse enters a widget, not when the tip changes
    // under it, so moving from line to line needs its own event.
    QCoreApplication::sendEvent(PicListBox, &tip);
}

void TQxForm::PicListBoxKeyDown(int& Key, Qt::KeyboardModifiers) {
    if (Key == Qt::Key_Return || Key == Qt::Key_Enter) {
        PicListBoxDblClick();
        // Key is passed by reference, so the caller sees the 0 and can tell that Enter was used
        // here.
        Key = 0;
    }
}

void TQxForm::FormKeyUp(int& Key, Qt::KeyboardModifiers) {
    // Insert and Delete act on pictures only while the list has the focus; in the comment field
    // they stay editing keys.
    if (!PicListBox->hasFocus()) return;
    if (Key == Qt::Key_Insert)
        AddPictureClick();
    else if (Key == Qt::Key_Delete)
        DeletePictureClick();
}

void TQxForm::PictureMenuClick() {
    const bool any = AnySelection();
    DeletePicture->setEnabled(any);
    StartApp1->setEnabled(any);
    SortSubMenu->menuAction()->setEnabled(any);
    // These two commands need multiple selection and are therefore disabled in sort mode.
    MarkAllPics->setEnabled(!SortModeOn());
    ReversMark->setEnabled(!SortModeOn());
    // Printing needs exactly one selected line, and a current one.
    PrintPicture->setEnabled(PicListBox->MultiSelect() && PicListBox->SelCount() == 1 && PicListBox->ItemIndex() >= 0);
}

void TQxForm::PicListBoxPopUpMenuPopup() {
    const bool any = AnySelection();
    Bildentfernen1->setEnabled(any);
    StartApp->setEnabled(any);
}

void TQxForm::OptionsMenuClick() { WinBackground->setEnabled(PicListBox->Count() > 0 && PicListBox->ItemIndex() >= 0); }

// --- Events of controls without handlers of their own ------------------------------

bool TQxForm::eventFilter(QObject* watched, QEvent* event) {
    if (watched == BGColorPanel && event->type() == QEvent::MouseButtonRelease) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        // As with a button, a release outside the panel does not count as a click.
        if (mouse->button() == Qt::LeftButton && BGColorPanel->rect().contains(mouse->position().toPoint()))
            Guarded([this] { BgColorBtnClick(); });
        // Releases of other buttons end here too, so the panel does not handle them itself.
        return true;
    }
    if (watched == GroupBox1 && event->type() == QEvent::Paint) {
        QPainter painter(GroupBox1);
        DrawTreeLines(painter);
        // Returning false lets the group box paint itself afterwards, so the lines are drawn
        // first.
        return false;
    }
    // PreviewImageEvent decides whether an event ends here; if not, it goes on to TForm.
    if (watched == PreviewImage && PreviewImageEvent(event)) return true;
    return TForm::eventFilter(watched, event);
}

void TQxForm::DrawTreeLines(QPainter& painter) {
    // Dotted lines from each box to the boxes it governs.
    QPen pen(palette().color(QPalette::Mid));
    pen.setStyle(Qt::DotLine);
    painter.setPen(pen);
    // Covers only the small square of a check box and not its label, so that the lines meet the
    // square.
    const auto box = [this](QCheckBox* check) {
        const int size = style()->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, check);
        return QRect(check->pos(), QSize(size, check->height()));
    };
    // The children must be given from top to bottom, because the vertical line ends at the middle
    // of the last one. Each horizontal line stops two pixels before its child's square.
    const auto branch = [&](QCheckBox* parent, std::initializer_list<QCheckBox*> children) {
        const QRect p = box(parent);
        const int x = p.center().x();
        int bottom = p.center().y();
        for (QCheckBox* child : children) {
            const QRect c = box(child);
            painter.drawLine(x, c.center().y(), c.left() - 2, c.center().y());
            bottom = c.center().y();
        }
        painter.drawLine(x, p.bottom() - 2, x, bottom);
    };
    branch(ShowImageCheck, {ZoomImageCheck, CenterImageCheck, ShowCommentCheck});
    branch(ZoomImageCheck, {KeepProportionsCheck});
}
