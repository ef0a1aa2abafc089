#pragma once
// The about boxes: the editor's TAboutForm here, the player's TPlayerAboutForm
// (player/PlayerAbout.h) on the same base. Each shows the program's picture,
// its name as an outlined title, its version, a scrolling line of thanks and
// a link to the home page.
#include <QString>

#include <initializer_list>

#include "core/BorderLabel.h"
#include "core/ScrollLabel.h"
#include "platform/system/Application.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Image.h"
#include "ui_AboutForm.h"

class QLabel;
class QPushButton;

// What both about boxes do, apart from their components.
class TAboutBoxBase : public TForm {
    Q_OBJECT
public:
    static const QString VersionText;  // "Version 2.015"
    static const QString HomePage;     // the address behind the home-page link

protected:
    TAboutBoxBase();
    // The designed size, fixed; the picture stretched; the outlined title in
    // white on navy; the line of thanks, still; an icon on the OK button.
    void SetUpParts(TImage& picture, TBorderLabel& title, TScrollLabel& thanks, const QString& thanksText,
                    QPushButton& ok);
    static void SetTitle(TBorderLabel& title, int pixelHeight, const QString& caption);
    // Labels take the size of their text (the fonts here draw a little wider
    // than the designed ones), keeping the right edge when right-justified;
    // wrapped ones keep their width and take the height of their lines.
    static void FitCaptions(std::initializer_list<QLabel*> labels);
    // The line of thanks starts after its caption and keeps its right edge.
    static void StartThanksAfter(const QLabel& caption, TScrollLabel& thanks);
    // "Lumivex.jpg" from the program folder, or the error picture; the version.
    static void LoadPictureAndVersion(TImage& picture, QLabel& version);
    // The picture in a logo window over the box, until a click or a key.
    void ShowAsLogo(const TImage& picture);
};

// The base on the components of a form description: both descriptions name
// AboutImage, BorderLabel1, VersionLabel, ScrollLabel and BitBtn1 alike.
template <class Form>
class TAboutBox : public TAboutBoxBase, public Form {
public:
    void AboutImageClick() { ShowAsLogo(*this->AboutImage); }

protected:
    explicit TAboutBox(const QString& thanksText) {
        this->setupUi(this);
        SetUpParts(*this->AboutImage, *this->BorderLabel1, *this->ScrollLabel, thanksText, *this->BitBtn1);
        connect(this->AboutImage, &TImage::Click, this, Handler([this] { AboutImageClick(); }));
    }
    void FormCreate() override { LoadPictureAndVersion(*this->AboutImage, *this->VersionLabel); }
    // The line of thanks scrolls only while the box is open.
    void FormActivate() override { this->ScrollLabel->SetActive(true); }
    void FormClose(TCloseAction& Action) override {
        this->ScrollLabel->SetActive(false);
        Action = caFree;
    }
};

// The editor's about box.
class TAboutForm : public TAboutBox<Ui::AboutForm> {
    Q_OBJECT
public:
    TAboutForm();

    static const QString ThanksText;  // the scrolling line, 62 blanks first
};
