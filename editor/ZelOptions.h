#pragma once
// The show-settings dialog "Lumivex-Einstellungen": the settings of the
// current document. Created once and reused; Execute shows it for one
// document, loading its settings, and only OK writes them back.
#include "platform/ui/Forms.h"
#include "ui_ZelOptionsDlg.h"

class TLumivex;

class TZelOptionsDlg : public TForm, public Ui::ZelOptionsDlg {
    Q_OBJECT
public:
    TZelOptionsDlg();
    ~TZelOptionsDlg() override;

    // Shows the dialog modally on show (the main window's FShow); answers the
    // modal result.
    int Execute(TLumivex& show);

    void PlayMusicCheckClick();
    void OKBtnClick();
    void HelpBtnClick();

protected:
    void FormCreate() override;
    void FormActivate() override;

private:
    TLumivex* FShow = nullptr;  // only while shown by Execute
};

// The dialog while it exists, set by its creator.
extern TZelOptionsDlg* ZelOptionsDlg;
