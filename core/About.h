#pragma once
// The editor's about box: program picture, outlined name, version, a
// scrolling line of thanks and the home-page link.
#include "platform/Forms.h"

#include "ui_AboutForm.h"

class TAboutForm : public TForm, public Ui::AboutForm {
    Q_OBJECT
public:
    TAboutForm();
    ~TAboutForm() override;

    void AboutImageClick();

    static const QString VersionText;     // "Version 2.015"
    static const QString ThanksText;      // the scrolling line, 62 blanks first
    static const QString HomePage;        // caption and address of URL1

protected:
    void FormCreate() override;
    void FormActivate() override;
    void FormClose(TCloseAction& Action) override;
};

// The about box while one exists, else nullptr.
extern TAboutForm* AboutForm;
