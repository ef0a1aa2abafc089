#pragma once
// The wallpaper set-up: how a picture becomes the desktop wallpaper, the
// change from the current picture at once, and the autostart entry that
// changes it from the current document at every login.
#include "core/Setup.h"
#include "editor/Config.h"
#include "platform/ui/Forms.h"
#include "ui_WinBackgroundSetupDlg.h"

#include <QString>

#include <optional>

// What the dialog needs of the main window's picture list and document.
struct TWallpaperSetupContext {
    int SelCount = 0;  // selected lines
    bool MultiSelect = false;
    // A copy of the record of the line with the focus; none without one.
    std::optional<TPicInfoObject> Current;
    // The document's path; UntitledShowFileName while it was never saved.
    QString ShowFileName = UntitledShowFileName;
};

// What a wallpaper's picture is found against: the document, or the
// program folder while it has no name.
QString WallpaperReferenceFile(const QString& showFileName);

// The autostart entry's file name in the autostart folder.
extern const QString AutostartLinkName;

class TWinBackgroundSetupDlg : public TForm, public Ui::WinBackgroundSetupDlg {
    Q_OBJECT
public:
    explicit TWinBackgroundSetupDlg(TWallpaperSetupContext context);

    void ChangeWinBackgroundNowClick();
    void AutoBackgroundBtnClick();
    void OKBtnClick();
    void CancelBtnClick();
    void HelpBtnClick();

protected:
    void FormCreate() override;
    void FormActivate() override;
    void FormClose(TCloseAction& Action) override;

private:
    TWallpaperSetupContext FContext;
};
