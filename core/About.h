#pragma once
// The editor's about box: program picture, outlined name, version, a
// scrolling line of thanks and the home-page link.
#include "platform/ui/Forms.h"

#include <memory>

class QFrame;
class QLabel;
class QPushButton;
class TBorderLabel;
class TImage;
class TScrollLabel;
class TURL;
namespace Ui {
class AboutForm;
}

class TAboutForm : public TForm {
    Q_OBJECT
public:
    // Components of the form description.
    QFrame* Panel1 = nullptr;
    QFrame* Panel3 = nullptr;
    TImage* AboutImage = nullptr;
    QLabel* Label1 = nullptr;
    TBorderLabel* BorderLabel1 = nullptr;
    QLabel* VersionLabel = nullptr;
    QLabel* Label6 = nullptr;
    QFrame* Bevel1 = nullptr;
    QFrame* Bevel3 = nullptr;
    QFrame* Bevel2 = nullptr;
    QLabel* Label7 = nullptr;
    QLabel* Label3 = nullptr;
    TScrollLabel* ScrollLabel = nullptr;
    QLabel* Label2 = nullptr;
    TURL* URL1 = nullptr;
    QFrame* Panel2 = nullptr;
    QPushButton* BitBtn1 = nullptr;

    TAboutForm();
    ~TAboutForm() override;

    void AboutImageClick();

    static const QString VersionText;  // "Version 2.015"
    static const QString ThanksText;   // the scrolling line, 62 blanks first
    static const QString HomePage;     // caption and address of URL1

protected:
    void FormCreate() override;
    void FormActivate() override;
    void FormClose(TCloseAction& Action) override;

private:
    std::unique_ptr<Ui::AboutForm> ui;
};

// The about box while one exists, else nullptr.
extern TAboutForm* AboutForm;
