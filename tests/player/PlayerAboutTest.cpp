/*
 * Builds the about box against a temporary program folder and checks that its captions fit, that
 * its texts are right and which picture it shows. The fixture prepares picture loading and
 * redirects the program directory before a form is made. The second test first makes a form with
 * the folder empty, then saves a picture there and makes another form to see it used.
 */
#include "player/PlayerAbout.h"

#include "core/FormChecks.h"
#include "core/Tools.h"
#include "core/URL.h"
#include "platform/system/Application.h"
#include "platform/ui/Image.h"

#include <gtest/gtest.h>
#include <QFontMetrics>
#include <QImage>
#include <QTemporaryDir>

namespace {

class PlayerAboutFixture : public ::testing::Test {
protected:
    void SetUp() override {
        InitPictureLoading();
        Application::SetProgramDirForTesting(folder.path() + "/");
    }
    // The directory is set on Application itself and so outlasts the fixture, while the folder it
    // points to is deleted with it.
    void TearDown() override { Application::SetProgramDirForTesting(QString()); }
    QTemporaryDir folder;
};

}  // namespace

TEST_F(PlayerAboutFixture, EveryCaptionFitsAndEveryControlLiesInsideTheBox) {
    auto box = MakeForm<TPlayerAboutForm>();
    box->Show();
    EXPECT_EQ(ControlsOutsideTheirParent(*box), "");
    EXPECT_EQ(CutCaptions(*box), "");
    for (const TBorderLabel* title : {box->BorderLabel1, box->BorderLabel2})
        EXPECT_LE(QFontMetrics(title->font()).horizontalAdvance(title->Caption()), title->width())
            << title->Caption().toStdString();
    EXPECT_FALSE(box->ScrollLabel->geometry().intersects(box->Label7->geometry()));
}

TEST_F(PlayerAboutFixture, VersionLinkAndPictureOfTheProgramFolder) {
    {
        auto box = MakeForm<TPlayerAboutForm>();  // no Lumivex.jpg: the error picture
        EXPECT_EQ(box->VersionLabel->text(), QStringLiteral("Version 2.015"));
        EXPECT_EQ(TURL::TargetUrl(box->URL2->URL()).host(), QStringLiteral("www.example.org"));
        EXPECT_FALSE(box->ScrollLabel->Active());
        const TPicture& pic = box->AboutImage->Picture();
        // The error picture comes in exactly the control's size; a loaded file, checked below,
        // keeps its own 200 x 150.
        EXPECT_EQ(QSize(pic.Width(), pic.Height()), box->AboutImage->size());
    }
    QImage logo(200, 150, QImage::Format_RGB32);
    logo.fill(Qt::darkBlue);
    ASSERT_TRUE(logo.save(folder.filePath("Lumivex.jpg"), "JPEG"));
    auto box = MakeForm<TPlayerAboutForm>();
    const TPicture& pic = box->AboutImage->Picture();
    EXPECT_EQ(QSize(pic.Width(), pic.Height()), QSize(200, 150));
}
