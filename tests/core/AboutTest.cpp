#include "core/About.h"

#include "TestSupport.h"
#include "core/BorderLabel.h"
#include "core/FormChecks.h"
#include "core/Logo.h"
#include "core/ScrollLabel.h"
#include "core/Setup.h"
#include "core/Tools.h"
#include "core/URL.h"
#include "platform/graphics/Graphics.h"
#include "platform/system/Application.h"
#include "platform/system/Timer.h"
#include "platform/ui/Image.h"

#include <gtest/gtest.h>
#include <QFontMetrics>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace {

// A program folder of its own, with or without the logo picture.
class AboutFixture : public ::testing::Test {
protected:
    // The program folder must be set before a box is made. QTemporaryDir::path() has no slash at
    // its end, so one is added.
    void SetUp() override {
        InitPictureLoading();
        Application::SetProgramDirForTesting(folder.path() + "/");
    }
    // The program folder is static and would outlast the fixture, whose temporary folder is
    // deleted with it.
    void TearDown() override { Application::SetProgramDirForTesting(QString()); }
    // Must run before the box is made. A failed ASSERT here leaves only this helper; the test
    // itself goes on.
    void WriteLogo(int width, int height) {
        QImage img(width, height, QImage::Format_RGB32);
        img.fill(QColor(20, 40, 110));
        ASSERT_TRUE(img.save(folder.filePath("Lumivex.jpg"), "JPEG"));
    }
    // Runs the box modally; `during` runs once it is up, and must close it.
    void RunModal(TAboutForm& box, const std::function<void(TAboutForm&)>& during) {
        // Queued before ShowModal, because that call blocks; the zero timer fires once the modal
        // loop runs. Capturing by reference works since this frame lives until ShowModal returns.
        QTimer::singleShot(0, &box, [&] { during(box); });
        QTimer guard;
        guard.setSingleShot(true);
        // Ends a hanging test after five seconds. The logo runs in a loop nested in the box's own,
        // so it is closed first. When the box closes in time, the guard is destroyed on return and
        // never fires.
        QObject::connect(&guard, &QTimer::timeout, &box, [&] {
            timedOut = true;
            if (LogoForm) LogoForm->Close();
            box.Close();
        });
        guard.start(5000);
        result = box.ShowModal();
    }
    QTemporaryDir folder;
    bool timedOut = false;
    int result = 0;
};

}  // namespace

TEST_F(AboutFixture, EveryCaptionFitsAndEveryControlLiesInsideTheBox) {
    WriteLogo(234, 186);
    auto box = MakeForm<TAboutForm>();
    box->Show();
    EXPECT_EQ(ControlsOutsideTheirParent(*box), "");
    EXPECT_EQ(CutCaptions(*box), "");
    // The outlined title keeps its designed size: its caption must fit it.
    EXPECT_LE(QFontMetrics(box->BorderLabel1->font()).horizontalAdvance(box->BorderLabel1->Caption()),
              box->BorderLabel1->width());
    // Fitted to their texts, the right-justified lines still end together,
    // and the line of thanks starts after its caption.
    EXPECT_EQ(box->VersionLabel->geometry().right(), box->Label6->geometry().right());
    // QRect::right() is the last pixel inside, x + width - 1, so a greater x starts past the
    // caption.
    EXPECT_GT(box->ScrollLabel->x(), box->Label3->geometry().right());
    EXPECT_FALSE(box->ScrollLabel->geometry().intersects(box->Label3->geometry()));
}

TEST_F(AboutFixture, VersionThanksAndLink) {
    auto box = MakeForm<TAboutForm>();
    EXPECT_TRUE(box->windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_EQ(box->VersionLabel->text(), QStringLiteral("Version 2.015"));

    // The line of thanks: 62 blanks, then our own words, naming nobody.
    const QString thanks = box->ScrollLabel->Caption();
    // left(62) covers indexes 0 to 61, so index 62 below is the first character after the blanks.
    EXPECT_EQ(thanks.left(62), QString(62, QLatin1Char(' ')));
    EXPECT_NE(thanks.at(62), QLatin1Char(' '));
    EXPECT_FALSE(box->ScrollLabel->Active());

    // The link shows the address it opens: a reserved example address.
    EXPECT_EQ(box->URL1->text(), box->URL1->URL());
    EXPECT_EQ(TURL::TargetUrl(box->URL1->URL()).host(), QStringLiteral("www.example.org"));
}

TEST_F(AboutFixture, PictureFromTheProgramFolderOrTheErrorPicture) {
    {
        auto box = MakeForm<TAboutForm>();  // no Lumivex.jpg
        const TPicture& pic = box->AboutImage->Picture();
        EXPECT_EQ(QSize(pic.Width(), pic.Height()), box->AboutImage->size());
        EXPECT_TRUE(box->AboutImage->Stretch);
    }
    // The first box is already gone here; the file is picked up by a newly made one.
    WriteLogo(234, 186);
    auto box = MakeForm<TAboutForm>();
    const TPicture& pic = box->AboutImage->Picture();
    // JPEG changes pixel values, so the picture is recognised by its size.
    EXPECT_EQ(QSize(pic.Width(), pic.Height()), QSize(234, 186));
}

TEST_F(AboutFixture, ThanksScrollOnlyWhileOpenAndOKCloses) {
    auto box = MakeForm<TAboutForm>();
    bool activeWhileOpen = false;
    RunModal(*box, [&](TAboutForm& b) {
        QTest::qWait(10);
        activeWhileOpen = b.ScrollLabel->Active();
        QTest::mouseClick(b.BitBtn1, Qt::LeftButton);
    });
    EXPECT_FALSE(timedOut);
    EXPECT_TRUE(activeWhileOpen);
    EXPECT_FALSE(box->ScrollLabel->Active());
    EXPECT_EQ(result, int(mrOk));
    EXPECT_FALSE(box->isVisible());
}

TEST_F(AboutFixture, SelfOwnedBoxFreesItselfWhenClosed) {
    QPointer<TAboutForm> box = CreateForm<TAboutForm>();
    RunModal(*box, [](TAboutForm& b) { b.BitBtn1->click(); });
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(box.isNull());
}

TEST_F(AboutFixture, PictureClickShowsTheLogoUntilClickedEvenAfterTheLogoPause) {
    WriteLogo(200, 150);
    const int savedPause = LogoPause;
    // The wait of 80 ms further down is four times this pause, so a logo that closed by its timer
    // would be gone by then. The value is global and is put back after the run.
    LogoPause = 20;
    auto box = MakeForm<TAboutForm>();
    QSize logoSize;
    bool timerOff = false, stillUpAfterPause = false, logoGone = false;
    RunModal(*box, [&](TAboutForm& b) {
        // Queued before the click on the picture, since that click blocks in the logo's loop; this
        // lambda runs inside that loop and closes the logo.
        QTimer::singleShot(0, &b, [&] {
            ASSERT_NE(LogoForm, nullptr);
            logoSize = LogoForm->size();
            timerOff = !LogoForm->LogoTimer->Enabled();
            QTest::qWait(80);
            stillUpAfterPause = LogoForm->isVisible();
            QTest::mouseClick(LogoForm->LogoImage, Qt::LeftButton);
        });
        QTest::mouseClick(b.AboutImage, Qt::LeftButton);  // returns when the logo has closed
        logoGone = LogoForm == nullptr;
        b.BitBtn1->click();
    });
    LogoPause = savedPause;
    EXPECT_FALSE(timedOut);
    // The 200 x 150 picture plus 4 pixels in each direction.
    EXPECT_EQ(logoSize, QSize(204, 154));
    EXPECT_TRUE(timerOff);
    EXPECT_TRUE(stillUpAfterPause);
    EXPECT_TRUE(logoGone);
}
