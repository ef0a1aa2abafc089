// The painted file animations: frames stepped by hand, drawn offscreen.
#include <gtest/gtest.h>

#include <QImage>

#include "platform/system/Timer.h"
#include "platform/ui/Animate.h"

namespace {

// grab() renders the widget into a pixmap even while it is not on the screen, so no test here has
// to show the control first.
QImage Shot(TAnimate& animate) { return animate.grab().toImage(); }

}  // namespace

TEST(Animate, ActiveStepsThroughTheFramesAndStopsWhereItIs) {
    TAnimate animate;
    animate.SetCommonAVI(aviCopyFiles);
    EXPECT_FALSE(animate.Timer().Running());
    animate.SetActive(true);
    EXPECT_TRUE(animate.Timer().Running());
    EXPECT_EQ(animate.Timer().Interval(), TAnimate::FrameInterval);
    // With n frames, step n is back at frame 0 and the three extra steps end on frame 3, so this
    // covers the wrap as well.
    for (int i = 0; i < animate.FrameCount() + 3; ++i) animate.Step();
    EXPECT_EQ(animate.Frame(), 3);
    animate.SetActive(false);
    EXPECT_FALSE(animate.Timer().Running());
    EXPECT_EQ(animate.Frame(), 3);
    // Stopping kept frame 3, but starting again rewinds to 0.
    animate.SetActive(true);
    EXPECT_EQ(animate.Frame(), 0);
}

TEST(Animate, NothingToPlayWithoutAnAnimation) {
    TAnimate animate;
    animate.SetActive(true);
    EXPECT_FALSE(animate.Timer().Running());
    animate.Step();
    EXPECT_EQ(animate.Frame(), 0);
}

TEST(Animate, FramesAndKindsLookDifferent) {
    TAnimate animate;
    animate.resize(animate.sizeHint());
    animate.SetCommonAVI(aviCopyFiles);
    const QImage copyFirst = Shot(animate);
    for (int i = 0; i < 8; ++i) animate.Step();
    const QImage copyMiddle = Shot(animate);
    animate.SetCommonAVI(aviDeleteFile);
    for (int i = 0; i < 8; ++i) animate.Step();
    const QImage deleteMiddle = Shot(animate);
    EXPECT_NE(copyFirst, copyMiddle);
    EXPECT_NE(copyMiddle, deleteMiddle);
}

TEST(Animate, TheSheetStaysInsideTheControlInEveryFrame) {
    for (const TCommonAVI kind : {aviCopyFiles, aviDeleteFile}) {
        TAnimate animate;
        animate.resize(272, 60);
        animate.SetCommonAVI(kind);
        // The step sits in the loop's increment, after the shot, so frame 0 is drawn too and the
        // last one is checked before it wraps. The timer is not needed: Step() moves the animation
        // by hand.
        for (int frame = 0; frame < animate.FrameCount(); ++frame, animate.Step()) {
            const QImage shot = Shot(animate).convertToFormat(QImage::Format_RGB32);
            const QRgb background = shot.pixel(0, 0);
            // Each column adds 0, 1 or 2: one for a differing pixel in the top row, one for the
            // bottom row. A sheet reaching the upper or lower edge would leave its colour there;
            // the left and right edges are not looked at.
            int touched = 0;
            for (int x = 0; x < shot.width(); ++x)
                touched += (shot.pixel(x, 0) != background) + (shot.pixel(x, shot.height() - 1) != background);
            EXPECT_EQ(touched, 0) << "kind " << kind << ", frame " << frame;
        }
    }
}
