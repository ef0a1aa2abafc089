/*
 * Lets the user choose how a picture becomes the desktop wallpaper, set the current one at once,
 * or have a login link change it automatically. The two settings live in globals shared with the
 * rest of the program: activation loads them into the boxes, and OK alone writes them back for
 * good. Setting a picture at once swaps the boxes' values in only while the change runs, so Cancel
 * has nothing to undo.
 */
#include "editor/WinBackgroundUnit.h"

#include "core/Tools.h"
#include "editor/FileLink.h"
#include "editor/Parameters.h"
#include "platform/graphics/Graphics.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Help.h"

#include <QFileInfo>

const QString AutostartLinkName = QStringLiteral("Lumivex - Hintergrundbild wechseln.desktop");

// An untitled show has no file of its own, so the program's folder stands in for it.
QString WallpaperReferenceFile(const QString& showFileName) {
    return showFileName == UntitledShowFileName ? ProgramDir() : showFileName;
}

namespace {

// The two wallpaper settings as the dialog shows them, for one change; the
// stored ones come back however the change ends.
class TTrySettings {
public:
    // The initialisers save the old values before the body overwrites them. With true/false stored
    // and false/true ticked, the change sees false/true and the destructor puts true/false back,
    // also when an exception leaves the scope.
    TTrySettings(bool lumivexPrefs, bool saveChange)
        : FLumivexPrefs(BackgroundLumivexPrefs), FSaveChange(BackgroundSaveChange) {
        BackgroundLumivexPrefs = lumivexPrefs;
        BackgroundSaveChange = saveChange;
    }
    ~TTrySettings() {
        BackgroundLumivexPrefs = FLumivexPrefs;
        BackgroundSaveChange = FSaveChange;
    }
    // A copy would write the saved values back a second time, at the end of its own life.
    TTrySettings(const TTrySettings&) = delete;
    TTrySettings& operator=(const TTrySettings&) = delete;

private:
    const bool FLumivexPrefs;
    const bool FSaveChange;
};

}  // namespace

TWinBackgroundSetupDlg::TWinBackgroundSetupDlg(TWallpaperSetupContext context)
    : TForm(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
            Qt::WindowCloseButtonHint),
      FContext(std::move(context)) {
    setFont(DefaultFormFont());
    setupUi(this);
    SetBorderIcons(biHelp);
    // Must follow setupUi, which gives the form the size that is frozen here.
    setFixedSize(size());
    SetPosition(poScreenCenter);
    SetHelpContext(800);
    SetDefaultButton(OKBtn);
    SetCancelButton(CancelBtn);
    connect(ChangeWinBackgroundNow, &QPushButton::clicked, this, Handler([this] { ChangeWinBackgroundNowClick(); }));
    connect(AutoBackgroundBtn, &QPushButton::clicked, this, Handler([this] { AutoBackgroundBtnClick(); }));
    connect(OKBtn, &QPushButton::clicked, this, Handler([this] { OKBtnClick(); }));
    connect(CancelBtn, &QPushButton::clicked, this, Handler([this] { CancelBtnClick(); }));
    connect(HelpBtn, &QPushButton::clicked, this, Handler([this] { HelpBtnClick(); }));
}

void TWinBackgroundSetupDlg::FormCreate() {
    // A list without multiple selection has a selection when it has a
    // current line; the button changes from that line's picture.
    const bool selected = FContext.MultiSelect ? FContext.SelCount > 0 : true;
    // With multiple selection, a current line alone is not enough: SelCount 0 leaves the button
    // disabled even if Current holds a picture.
    ChangeWinBackgroundNow->setEnabled(selected && FContext.Current.has_value());
}

void TWinBackgroundSetupDlg::FormActivate() {
    LumivexPrefsCheck->setChecked(BackgroundLumivexPrefs);
    // Both boxes show one setting, the second as its negation; only the first is read back.
    WindowsPrefsCheck->setChecked(!BackgroundLumivexPrefs);
    SaveChangeCheck->setChecked(BackgroundSaveChange);
}

void TWinBackgroundSetupDlg::FormClose(TCloseAction& Action) { Action = caFree; }

void TWinBackgroundSetupDlg::ChangeWinBackgroundNowClick() {
    // Dereferencing an empty optional is undefined, so the click checks for itself instead of
    // relying on the button's state.
    if (!FContext.Current) return;
    const TTrySettings trying(LumivexPrefsCheck->isChecked(), SaveChangeCheck->isChecked());
    // A picture that cannot be set says nothing, as the wallpaper change
    // never does; its errors reach the default message once the stored
    // settings are back.
    SetAsWallpaper(*FContext.Current, WallpaperReferenceFile(FContext.ShowFileName));
}

void TWinBackgroundSetupDlg::AutoBackgroundBtnClick() {
    if (FContext.ShowFileName == UntitledShowFileName) {
        ShowMessage(QStringLiteral("Sie müssen die aktuelle Lumivex erst abspeichern!"));
        return;
    }
    // Without an autostart folder there is no link: never one in the
    // current folder.
    const QString folder = GetSpecialFolderPath(CSIDL_STARTUP);
    // The show's absolute path is glued to the switch, as in -b/shows/a, so it does not depend on
    // the folder the link is started from. A missing folder and a failed link end in the same
    // error message.
    const bool created =
        !folder.isEmpty() &&
        CreateShellLink(GetParam(0), {QStringLiteral("-b") + QFileInfo(FContext.ShowFileName).absoluteFilePath()},
                        folder + AutostartLinkName, QStringLiteral("Lumivex"));
    if (created) {
        QString shown = folder;
        // Drops the trailing separator for display; the link's path above needs it, as the name is
        // appended directly.
        shown.chop(1);
        ShowMessage(QStringLiteral("Das automatische Wechseln der Hintergrundbilder wurde im Autostartordner "
                                   "eingerichtet.\r\rZum deaktivieren dieser Einstellung, löschen Sie einfach den "
                                   "Eintrag aus dem Autostartordner (%1).")
                        .arg(shown));
    } else {
        ShowMessage(QStringLiteral(
            "Beim Einrichten des automatischen Hintergrundbildwechsels im Autostartordner trat ein Fehler auf!"));
    }
}

void TWinBackgroundSetupDlg::OKBtnClick() {
    BackgroundLumivexPrefs = LumivexPrefsCheck->isChecked();
    BackgroundSaveChange = SaveChangeCheck->isChecked();
    // Read before the result is set, so that setting it cannot influence the choice. A modal loop
    // ends through the result, while a modeless form has to be closed explicitly.
    const bool modal = InModalLoop();
    SetModalResult(mrOk);
    if (!modal) Close();
}

void TWinBackgroundSetupDlg::CancelBtnClick() {
    const bool modal = InModalLoop();
    SetModalResult(mrCancel);
    if (!modal) Close();
}

void TWinBackgroundSetupDlg::HelpBtnClick() { Help::ShowContext(800); }
