/*
 * Drives a logo window through its whole life and checks its size, place and flags and what closes
 * it. RunLogo is the common path: it queues the test's action, arms a guard timer and then calls
 * ShowLogo, which keeps handling events until the window closes. The action reads the form or
 * sends it input in that time, and the tests compare what it stored after the call has returned.
 * Tests that need the window to stay up switch LogoTimer off before the run.
 */
#include "core/Logo.h"

#include "core/Setup.h"
#include "platform/graphics/Graphics.h"
#include "platform/ui/Image.h"

#include <gtest/gtest.h>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QScreen>
#include <QTest>
#include <QTimer>

#include <functional>

namespace {

TBitmap Bitmap(int width, int height) {
    TBitmap bmp;
    bmp.SetPixelFormat(pf24bit);
    bmp.SetSize(width, height);
    return bmp;
}

// Runs ShowLogo; `during` runs once the window is up. A window that does not
// close within a few seconds is closed and reported.
struct LogoRun {
    bool closedByGuard = false;
    qint64 elapsed = 0;
};
// ShowLogo returns only once the window is closed, so both timers must be started before it; the
// zero timer then fires from inside that call. The lambdas hold references to this function's
// locals and must not outlive it.
LogoRun RunLogo(TLogoForm& logo, const TBitmap& bmp, const std::function<void(TLogoForm&)>& during) {
    LogoRun run;
    QTimer::singleShot(0, &logo, [&] {
        if (during) during(logo);
    });
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, &logo, [&] {
        run.closedByGuard = true;
        logo.Close();
    });
    guard.start(5000);
    QElapsedTimer clock;
    clock.start();
    logo.ShowLogo(bmp);
    run.elapsed = clock.elapsed();
    return run;
}

// Must be created before the form, because the form's timer already has its interval when MakeForm
// returns.
struct LogoPauseScope {
    explicit LogoPauseScope(int ms) : saved(LogoPause) { LogoPause = ms; }
    ~LogoPauseScope() { LogoPause = saved; }
    int saved;
};

// Delivers the event straight to the target before returning, so keyboard focus plays no part.
void Key(QWidget* target, QEvent::Type type, int key, bool autoRepeat = false) {
    QKeyEvent event(type, key, Qt::NoModifier, QString(), autoRepeat);
    QCoreApplication::sendEvent(target, &event);
}

}  // namespace

TEST(Logo, WindowFitsThePictureAndSitsInTheMiddleOfTheScreen) {
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    // The third picture is larger than the screen. Its window is 104 pixels wider than the screen,
    // so centring would give x = -52, and the expected position is held at 0.
    const struct { int w, h; } cases[] = {{400, 300}, {234, 186}, {screen.width() + 100, screen.height() + 50}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << " x " << c.h);
        auto logo = MakeForm<TLogoForm>();
        logo->LogoTimer->SetEnabled(false);
        QSize size, imageSize, pictureSize;
        QPoint pos;
        bool frameless = false, onTop = false;
        // The values are taken while the window is up, and the click at the end is what lets
        // ShowLogo return.
        const LogoRun run = RunLogo(*logo, Bitmap(c.w, c.h), [&](TLogoForm& f) {
            size = f.size();
            pos = f.pos();
            imageSize = f.LogoImage->size();
            pictureSize = QSize(f.LogoImage->Picture().Width(), f.LogoImage->Picture().Height());
            frameless = f.windowFlags().testFlag(Qt::FramelessWindowHint);
            // The widget has a window handle only once its native window exists, hence the check
            // before its flags are read.
            onTop = f.windowHandle() && f.windowHandle()->flags().testFlag(Qt::WindowStaysOnTopHint);
            f.LogoImageClick();
        });
        EXPECT_FALSE(run.closedByGuard);
        EXPECT_EQ(size, QSize(c.w + 4, c.h + 4));
        EXPECT_EQ(imageSize, QSize(c.w, c.h));  // the picture at its own size inside the frame
        EXPECT_EQ(pictureSize, QSize(c.w, c.h));
        EXPECT_EQ(pos, QPoint(std::max(0, (screen.width() - size.width()) / 2),
                              std::max(0, (screen.height() - size.height()) / 2)));
        EXPECT_TRUE(frameless);
        EXPECT_TRUE(onTop);
    }
}

TEST(Logo, TimerRunsForTheLogoPauseFromCreation) {
    LogoPauseScope pause(40);
    auto logo = MakeForm<TLogoForm>();
    EXPECT_TRUE(logo->LogoTimer->Enabled());
    EXPECT_EQ(logo->LogoTimer->Interval(), 40);
    const LogoRun run = RunLogo(*logo, Bitmap(40, 30), {});
    EXPECT_FALSE(run.closedByGuard);
    EXPECT_FALSE(logo->isVisible());
    EXPECT_FALSE(logo->LogoTimer->Enabled());
}

TEST(Logo, WithoutTimerOnlyAKeyOrAClickCloses) {
    // The wait of 100 ms below is five times this pause, so a timer that still ran would have
    // closed the window.
    LogoPauseScope pause(20);
    // Each case: what happens while the logo is up; whether that closed it.
    const struct {
        const char* name;
        std::function<void(TLogoForm&)> act;
        bool closes;
    } cases[] = {
        {"pause passes", [](TLogoForm&) { QTest::qWait(100); }, false},
        {"key pressed and released",
         [](TLogoForm& f) {
             Key(&f, QEvent::KeyPress, Qt::Key_A);
             Key(&f, QEvent::KeyRelease, Qt::Key_A);
         },
         true},
        {"release of a key pressed elsewhere (the Enter of a file dialog)",
         [](TLogoForm& f) { Key(&f, QEvent::KeyRelease, Qt::Key_Return); }, false},
        {"auto-repeated release",
         [](TLogoForm& f) {
             Key(&f, QEvent::KeyPress, Qt::Key_Space);
             Key(&f, QEvent::KeyRelease, Qt::Key_Space, true);
         },
         false},
        {"Escape pressed and released",
         [](TLogoForm& f) {
             Key(&f, QEvent::KeyPress, Qt::Key_Escape);
             Key(&f, QEvent::KeyRelease, Qt::Key_Escape);
         },
         true},
        {"click on the picture", [](TLogoForm& f) { QTest::mouseClick(f.LogoImage, Qt::LeftButton); }, true},
        {"right click", [](TLogoForm& f) { QTest::mouseClick(f.LogoImage, Qt::RightButton); }, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto logo = MakeForm<TLogoForm>();
        logo->LogoTimer->SetEnabled(false);
        bool stillOpen = false;
        const LogoRun run = RunLogo(*logo, Bitmap(60, 40), [&](TLogoForm& f) {
            c.act(f);
            // Lets events that the action left in the queue take effect before visibility is read.
            // A window still open is then closed by hand, or the run would last until the guard
            // and count as a failure.
            QCoreApplication::processEvents();
            stillOpen = f.isVisible();
            if (stillOpen) f.Close();
        });
        EXPECT_FALSE(run.closedByGuard);
        EXPECT_EQ(stillOpen, !c.closes);
    }
}

TEST(Logo, FreesItselfWhenSelfOwnedAndClearsTheFormVariable) {
    QPointer<TLogoForm> logo = CreateForm<TLogoForm>();
    EXPECT_EQ(LogoForm, logo.data());
    logo->LogoTimer->SetEnabled(false);
    QTimer::singleShot(0, logo, [&] { logo->LogoImageClick(); });
    logo->ShowLogo(Bitmap(10, 10));
    // Carries out a pending deleteLater now; without it the form could still exist when the
    // pointer is checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(logo.isNull());
    EXPECT_EQ(LogoForm, nullptr);
}
