#pragma once
// The program-settings dialog "Einstellungen": the editor's own behaviour
// and the defaults of a new show. Created once and reused; each showing
// loads the settings, only OK writes them back.
#include "platform/ui/Forms.h"
#include "ui_OptionsDlg.h"

#include <functional>

class TOptionsDlg : public TForm, public Ui::OptionsDlg {
    Q_OBJECT
public:
    TOptionsDlg();
    ~TOptionsDlg() override;

    // Starts (true) or stops the main window's logo animation; called by OK.
    std::function<void(bool on)> LogoAnimation;

    void ShowPreviewCheckClick();
    void OKBtnClick();
    void HelpBtnClick();

protected:
    void FormCreate() override;
    void FormActivate() override;
};

// The dialog while it exists, set by its creator.
extern TOptionsDlg* OptionsDlg;
