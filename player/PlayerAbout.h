#pragma once
// The player's about box.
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
class PlayerAboutForm;
}

class TPlayerAboutForm : public TForm {
    Q_OBJECT
public:
    TPlayerAboutForm();
    ~TPlayerAboutForm() override;

    QFrame* Panel1 = nullptr;
    QFrame* Panel3 = nullptr;
    TImage* AboutImage = nullptr;
    QLabel* Label1 = nullptr;
    TBorderLabel* BorderLabel1 = nullptr;
    TBorderLabel* BorderLabel2 = nullptr;
    QLabel* VersionLabel = nullptr;
    QLabel* Label4 = nullptr;
    QLabel* Label6 = nullptr;
    QLabel* Label5 = nullptr;
    QFrame* Bevel1 = nullptr;
    QLabel* Label3 = nullptr;
    QFrame* Bevel3 = nullptr;
    QLabel* Label7 = nullptr;
    TScrollLabel* ScrollLabel = nullptr;
    QFrame* Bevel2 = nullptr;
    QLabel* Label2 = nullptr;
    TURL* URL2 = nullptr;
    QFrame* Panel2 = nullptr;
    QPushButton* BitBtn1 = nullptr;

    void AboutImageClick();

    static const QString ThanksText;
    static const QString HomePage;

protected:
    void FormCreate() override;
    void FormActivate() override;
    void FormClose(TCloseAction& Action) override;

private:
    std::unique_ptr<Ui::PlayerAboutForm> ui;
};
