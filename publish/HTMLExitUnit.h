#pragma once
// Reports a finished web album, opens it in the web browser on request and
// asks whether the wizard should close (Yes) or stay (No).
#include "platform/ui/Forms.h"
#include "ui_HTMLExitDlg.h"

#include <QUrl>

class TMyHTMLPreset;

// The album's first page as a file URL: the index page, else the first
// picture page in the folder the run wrote it to.
QUrl HTMLExitURL(const TMyHTMLPreset& preset, const QString& firstPageName);

class THTMLExitDlg : public TForm, public Ui::HTMLExitDlg {
    Q_OBJECT
public:
    THTMLExitDlg(const TMyHTMLPreset& preset, const QString& firstPageName);
    ~THTMLExitDlg() override;

    void StartBrowserBtnClick();
    void HelpBtnClick();

protected:
    void FormClose(TCloseAction& Action) override;

private:
    const TMyHTMLPreset& Preset;
    const QString& FirstPageName;
};
