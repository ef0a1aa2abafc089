// The main window's commands reach the program's own dialogs, made at start
// as the program makes them, and hand them what they work on.
#include <QColor>
#include <QFile>
#include <QImage>
#include <QMovie>
#include <QSize>

#include <utility>
#include <vector>

#include "ModalSupport.h"
#include "WindowFixture.h"
#include "core/Setup.h"
#include "editor/DYKForm.h"
#include "editor/Options.h"
#include "editor/Preview.h"
#include "editor/WinBackgroundUnit.h"
#include "editor/ZelOptions.h"
#include "platform/devices/Wallpaper.h"
#include "printing/TamoPrintFormUnit.h"
#include "publish/CDAssistentUnit.h"
#include "publish/CreateDirDlgUnit.h"

namespace {

class LinkFixture : public WindowFixture {
protected:
    void SetUp() override {
        WindowFixture::SetUp();
        SavedData = qgetenv("XDG_DATA_HOME");
        qputenv("XDG_DATA_HOME", QFile::encodeName(dir.filePath("data")));
        SetWallpaperScreenSizeForTesting(QSize(32, 24));
        Wallpaper::SetBackendForTesting([this](const QString& path, bool) {
            const QImage bitmap(path);
            Handed.push_back(bitmap.pixelColor(bitmap.rect().center()));
            return true;
        });
    }
    void TearDown() override {
        Wallpaper::SetBackendForTesting({});
        SetWallpaperScreenSizeForTesting({});
        qputenv("XDG_DATA_HOME", SavedData);
        WindowFixture::TearDown();
    }
    // A real picture in the list, its line selected; answers its path.
    QString AddPicture(const QString& name, QSize size, QColor color = Qt::green) {
        QImage image(size, QImage::Format_RGB32);
        image.fill(color);
        const QString path = dir.filePath(name);
        EXPECT_TRUE(image.save(path, "BMP"));
        Add({path});
        Select({form->PicListBox->Count() - 1}, form->PicListBox->Count() - 1);
        return path;
    }

    QByteArray SavedData;
    std::vector<QColor> Handed;  // the middle of each wallpaper given to the desktop
};

}  // namespace

TEST_F(LinkFixture, ShowOptionsEditTheWindowsDocument) {
    ASSERT_NE(::ZelOptionsDlg, nullptr);
    form->FShow->Pause = 7;
    bool shown = false;
    WhenShown<TZelOptionsDlg>([&](TZelOptionsDlg& dialog) {
        shown = true;
        EXPECT_EQ(&dialog, ::ZelOptionsDlg);
        EXPECT_EQ(dialog.PauseSpinEdit->Value(), 7);
        dialog.PauseSpinEdit->setValue(9);
        dialog.OKBtn->click();
    });
    form->ZelOptionsBtn->click();
    EXPECT_TRUE(shown);
    EXPECT_EQ(form->FShow->Pause, 9);
}

// The dialog is the one made at start; its OK starts or stops the logo.
TEST_F(LinkFixture, ProgramOptionsSwitchTheWindowsLogo) {
    ASSERT_NE(::OptionsDlg, nullptr);
    QMovie* logo = form->LogoAnimate->movie();
    ASSERT_NE(logo, nullptr);
    for (const bool on : {false, true, false}) {
        bool shown = false;
        WhenShown<TOptionsDlg>([&](TOptionsDlg& dialog) {
            shown = true;
            EXPECT_EQ(&dialog, ::OptionsDlg);
            dialog.AnimateLogoCheck->setChecked(on);
            dialog.OKBtn->click();
        });
        form->Options->trigger();
        EXPECT_TRUE(shown);
        EXPECT_EQ(AnimateLogo, on);
        EXPECT_EQ(logo->state() == QMovie::Running, on) << on;
    }
}

TEST_F(LinkFixture, TheCDAssistantCreatesFoldersWithTheProgramsDialog) {
    ASSERT_NE(form->CreateDirDlg, nullptr);
    Pictures(2);
    TCreateDirDlg* asked = nullptr;
    bool shown = false;
    WhenShown<TCDAssistentDlg>([&](TCDAssistentDlg& assistant) {
        shown = true;
        WhenShown<TCreateDirDlg>([&](TCreateDirDlg& dialog) {
            asked = &dialog;
            dialog.CancelBtn->click();
        });
        assistant.CDBurnCreateDirBtn->click();
        assistant.CancelBtn->click();
    });
    form->CDAssistentBtn->click();
    EXPECT_TRUE(shown);
    EXPECT_EQ(asked, form->CreateDirDlg);
}

// The set-up's "change now" and the menu's wallpaper command both take the
// picture of the line with the focus.
TEST_F(LinkFixture, WallpaperCommandsTakeThePictureOfTheCurrentLine) {
    AddPicture("eins.bmp", QSize(32, 24), Qt::red);
    AddPicture("zwei.bmp", QSize(32, 24), Qt::blue);
    bool shown = false;
    WhenShown<TWinBackgroundSetupDlg>([&](TWinBackgroundSetupDlg& dialog) {
        shown = true;
        dialog.ChangeWinBackgroundNow->click();
        dialog.CancelBtn->click();
    });
    form->SetupWinBackground->trigger();
    EXPECT_TRUE(shown);
    EXPECT_EQ(Handed, std::vector<QColor>{QColor(Qt::blue)});

    Handed.clear();
    form->OptionsMenuClick();  // what opening the menu enables
    form->WinBackground->trigger();
    EXPECT_EQ(Handed, std::vector<QColor>{QColor(Qt::blue)});
    EXPECT_TRUE(boxes.Boxes.empty());
}

TEST_F(LinkFixture, PrintingHandsTheSelectedPictureToThePrintDialog) {
    AddPicture("druck.bmp", QSize(30, 20));
    QSize printed;
    WhenShown<TTamoPrintForm>([&](TTamoPrintForm& dialog) {
        printed = QSize(dialog.Picture.Width(), dialog.Picture.Height());
        dialog.Close();
    });
    form->PrintPicture->trigger();
    EXPECT_EQ(printed, QSize(30, 20));
    EXPECT_TRUE(boxes.Boxes.empty());
}

// The menu shows the tip also when tips at start are off, and only then.
TEST_F(LinkFixture, TheMenusTipOfTheDayIsShownEvenWithTipsAtStartOff) {
    ASSERT_FALSE(form->DidYouKnow.ShowTip);
    bool shown = false;
    WhenShown<TDidYouKnowForm>([&](TDidYouKnowForm& tips) {
        shown = true;
        tips.Close();
    });
    form->TipdesTages->trigger();
    EXPECT_TRUE(shown);
    EXPECT_FALSE(form->DidYouKnow.ForceShow);
}
