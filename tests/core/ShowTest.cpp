/*
 * Tests the show from its arithmetic up to the real window. Layout and window placement are
 * checked as pure functions on tables of numbers. The window tests share a fixture with a
 * temporary folder and a document: they add generated bitmaps, start the form, act on it through
 * calls, keys and clicks, and then read the document position, the timer, the widgets and the
 * pixels of the front buffer. The last tests start a bare X server and run one test in a child
 * process there. The document must outlive the form, which borrows it.
 */
#include "core/Show.h"

#include "TestSupport.h"
#include "XvfbSupport.h"
#include "core/Blendings.h"
#include "core/CommentsBox.h"
#include "core/FileLbl.h"
#include "core/Setup.h"
#include "core/Tools.h"
#include "pictures/SmoothBmp.h"
#include "platform/ui/Help.h"
#include "platform/ui/PaintBox.h"
#include "platform/ui/WindowManager.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QToolButton>
#include <QWindow>
#include <QtTest/QTest>

// --- Layout as a pure function ------------------------------------------------

TEST(PictureLayout, TheSwitchTable) {
    // Centring halves the area and the picture separately and cuts each half. For 101 in 400 that
    // is 200 - 50 = 150, where halving the difference of 299 would give 149. For 51 in 300 it is
    // 150 - 25 = 125 instead of 124.
    struct Case {
        const char* name;
        int PW, PH;
        bool zoom, keep, center;
        int X, Y, W, H, IW, IH;
    };
    // Area 400 × 300, scroll bars 16 pixels.
    const Case cases[] = {
        {"own size, top left", 100, 50, false, true, false, 0, 0, 100, 50, 400, 300},
        {"own size, centred", 100, 50, false, false, true, 150, 125, 100, 50, 400, 300},
        {"odd sizes centred with the halves cut", 101, 51, false, false, true, 200 - 50, 150 - 25, 101, 51, 400, 300},
        {"zoomed, distorted", 100, 50, true, false, false, 0, 0, 400, 300, 400, 300},
        {"zoomed, distorted, centre ignored", 100, 50, true, false, true, 0, 0, 400, 300, 400, 300},
        {"zoomed, wide picture fills the width", 800, 200, true, true, false, 0, 100, 400, 100, 400, 300},
        {"zoomed, tall picture fills the height", 100, 600, true, true, false, 175, 0, 50, 300, 400, 300},
        {"zoomed, same proportions", 40, 30, true, true, false, 0, 0, 400, 300, 400, 300},
        {"zoomed, height 0 draws width 1", 50, 0, true, true, false, 200, 150, 1, 0, 400, 300},
        {"zoomed, width 0 draws height 1", 0, 50, true, true, false, 200, 150, 0, 1, 400, 300},
        {"zoomed, empty picture", 0, 0, true, true, true, 200, 150, 1, 1, 400, 300},
    };
    for (const Case& c : cases) {
        TPictureLayoutInput in;
        in.PW = c.PW;
        in.PH = c.PH;
        in.SW = 400;
        in.SH = 300;
        in.ScrollBarWidth = in.ScrollBarHeight = 16;
        // Zooming with proportions kept fills one direction and centres in the other, whatever the
        // centre switch says: 800 × 200 becomes 400 × 100 at height (300 - 100) / 2 = 100, and 100
        // × 600 becomes 50 × 300 at 200 - 25 = 175 from the left.
        in.ZoomImage = c.zoom;
        // The rows with a zero side guard the proportional path against dividing by zero; they
        // expect a side of 0 or 1 placed at the middle of the area, 200 and 150.
        in.KeepProportions = c.keep;
        in.CenterImage = c.center;
        const TPictureLayout l = ComputePictureLayout(in);
        EXPECT_EQ(l.X, c.X) << c.name;
        EXPECT_EQ(l.Y, c.Y) << c.name;
        EXPECT_EQ(l.W, c.W) << c.name;
        EXPECT_EQ(l.H, c.H) << c.name;
        EXPECT_EQ(l.ImageWidth, c.IW) << c.name;
        EXPECT_EQ(l.ImageHeight, c.IH) << c.name;
        // No row needs scroll bars: the pictures at their own size are smaller than the area, and
        // the zoomed ones are fitted into it. The bar sizes given above therefore must not affect
        // these results.
        EXPECT_FALSE(l.AutoScroll) << c.name;
        EXPECT_EQ(l.Aligned, c.zoom) << c.name;
    }
}

TEST(PictureLayout, LargerPicturesScrollAndCentringNeverGoesNegative) {
    TPictureLayoutInput in;
    in.SW = 400;
    in.SH = 300;
    in.ScrollBarWidth = in.ScrollBarHeight = 16;
    in.ZoomImage = false;
    in.CenterImage = true;

    // Wider than the area: a horizontal bar, X at 0, centred vertically in
    // what the bar leaves.
    in.PW = 1000;
    in.PH = 100;
    TPictureLayout l = ComputePictureLayout(in);
    EXPECT_TRUE(l.AutoScroll);
    EXPECT_TRUE(l.HorizontalBar);
    EXPECT_FALSE(l.VerticalBar);
    // The horizontal bar takes its 16 pixels from the height: 300 - 16 = 284, and half of that is
    // the 142 used for centring below.
    EXPECT_EQ(l.CH, 284);
    EXPECT_EQ(l.X, 0);
    EXPECT_EQ(l.Y, 142 - 50);
    // In each direction the image is as large as the greater of picture and visible area: 1000
    // against 400 here, 284 against 100 in the height.
    EXPECT_EQ(l.ImageWidth, 1000);
    EXPECT_EQ(l.ImageHeight, 284);

    // Taller than the area and a little narrower than it: the vertical bar
    // leaves less room than the picture takes, so it cannot be centred.
    in.PW = 395;
    in.PH = 1000;
    l = ComputePictureLayout(in);
    // One bar can bring on the other: 395 fits into 400, but the vertical bar leaves only 400 - 16
    // = 384. A layout that decided the two bars independently would miss the second.
    EXPECT_TRUE(l.VerticalBar);
    EXPECT_TRUE(l.HorizontalBar);  // 395 no longer fits beside the bar
    EXPECT_EQ(l.CW, 384);
    EXPECT_EQ(l.X, 0);
    EXPECT_GE(l.Y, 0);

    // Taller, narrow: only the vertical bar; the paint box is the visible width.
    in.PW = 100;
    in.PH = 1000;
    l = ComputePictureLayout(in);
    EXPECT_TRUE(l.VerticalBar);
    EXPECT_FALSE(l.HorizontalBar);
    // Centred in the width beside the bar, 384 / 2 = 192, not in the full 400.
    EXPECT_EQ(l.X, 192 - 50);
    EXPECT_EQ(l.Y, 0);
    EXPECT_EQ(l.ImageWidth, 384);
    EXPECT_EQ(l.ImageHeight, 1000);
}

// --- The window -----------------------------------------------------------------

namespace {

class ShowWindow : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // Googletest calls this again when tests are repeated in one process, so the flag keeps
        // the initialisation to a single run.
        static bool once = false;
        if (!once) {
            InitPictureLoading();
            once = true;
        }
    }
    void SetUp() override {
        // The reset must come before the assignments below, or it would undo them.
        ResetSettings();
        ShowErrorInShow = true;
        SmoothScale = true;
        HideMouseCursor = true;
        Help::ResetForTesting();
        // With transitions off, the front buffer can be read as soon as a call to show a picture
        // returns. The one test of transitions switches them on itself.
        Doc.UseBlendings = false;
        Doc.StartFullScreen = false;
        Doc.ShowCommentsBox = false;
        Doc.PlayMusic = false;
        // Long enough that the regular countdown does not move the show on while a test is still
        // checking a picture.
        Doc.Pause = 5000;
        Doc.FileName = Dir.filePath(QStringLiteral("show.lvx"));
    }
    void TearDown() override {
        // The clock a test installs is a local object that is gone by now, so the pointer to it
        // must not stay behind.
        Blendings::SetStepClock(nullptr);
        // The probe set by a test refers to that test's local variables, so it has to be removed
        // before another form asks it.
        SetWindowManagerProbeForTesting({});
    }

    // A 24-bit bitmap file of one colour.
    QString Picture(const QString& name, int width, int height, QRgb colour) {
        QImage image(width, height, QImage::Format_RGB32);
        image.fill(colour);
        TBitmap bmp;
        bmp.FromQImage(image, pf24bit);
        const QString path = Dir.filePath(name);
        bmp.SaveToFile(path);
        return path;
    }
    void AddPicture(const QString& path, bool show = true, const QString& comment = {}) {
        TPicInfoObject record;
        record.FileName = path;
        record.ShowImage = show;
        record.Comment = comment;
        Doc.Add(record);
    }
    // Unless asked to run, the show is paused before the window appears, so no tick can show a
    // picture. The first ShowNext of a test then starts from position -1 and reaches the first
    // picture that takes part.
    std::unique_ptr<TShowForm> StartedWindow(bool run = false) {
        auto form = MakeForm<TShowForm>();
        form->StartShow(&Doc, run);
        if (!run) form->ShowPauseBtnClick();
        form->Show();
        QCoreApplication::processEvents();
        return form;
    }
    // The mask drops the alpha byte, so that a pixel can be compared with a plain red, green and
    // blue value.
    static QRgb FrontPixel(const TShowForm& form, int x, int y) { return form.FrontBuffer().pixel(x, y) & 0xFFFFFF; }

    QTemporaryDir Dir;
    TLumivex Doc;
};

// Sends a press and a release straight to the widget. Both are handled before the function
// returns, so the effects can be checked on the next line; a modal box opened by the key keeps it
// from returning until the box closes.
void Key(QWidget* w, int key, const QString& text = {}) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(w, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QApplication::sendEvent(w, &release);
}

// The client size the form description gives the window.
QSize DesignedSize() {
    // A plain dialog is set up from the same description, because the show window itself may be
    // moved or shrunk to fit the screen and could not serve as the measure.
    QDialog form;
    Ui::ShowForm description;
    description.setupUi(&form);
    return form.size();
}

// Clicks go to the image, not to the form, since that is the widget covering the picture area.
void Click(TShowForm& form, Qt::MouseButton button) {
    QTest::mouseClick(form.ZelImage, button, Qt::NoModifier, QPoint(10, 10));
}

}  // namespace

TEST_F(ShowWindow, ToolButtonsShowTheirPicturesInsideTheNavigationBar) {
    auto form = StartedWindow();
    // The global pointer refers to the window that was just made.
    EXPECT_EQ(ShowForm.data(), form.get());
    for (QToolButton* b :
         {form->LastZelBtn, form->ShowStartBtn, form->ShowPauseBtn, form->NextZelBtn, form->ShowCommentsBtn,
          form->SetDelayBtn, form->ExitBtn, form->InfoBtn, form->EnableMusicButton}) {
        SCOPED_TRACE(b->objectName().toStdString());
        EXPECT_FALSE(b->icon().isNull());
        // The button's corner is translated into the panel's coordinates, so the check holds
        // however deeply the button is nested, and it covers the whole button, not just its
        // corner.
        EXPECT_TRUE(form->MenuPanel->rect().contains(QRect(b->mapTo(form->MenuPanel, QPoint()), b->size())));
    }
    // The file name at its large font has room in the bar.
    EXPECT_LE(form->FilenameLabel->fontMetrics().height(), form->FilenameLabel->height());
    EXPECT_TRUE(form->NavigationBarPanel->rect().contains(
        QRect(form->FilenameLabel->mapTo(form->NavigationBarPanel, QPoint()), form->FilenameLabel->size())));
}

TEST(ShowWindowPlace, DesignedWhereItFitsElseMovedLeftAndUpAndShrunkOnlyWhereTheAreaIsSmaller) {
    // The designed window with a frame of 1 pixel and a title of 24.
    const QRect designed(378, 221, 689, 495);
    // A window is moved only as far as it has to be. On the 1024 wide area, 378 + 689 = 1067
    // reaches too far, so the left edge becomes 1024 - 689 = 335; in the low case 740 - 495 = 245.
    // Only when the area itself is smaller does a side shrink, each direction on its own: 600 wide
    // cuts the width but leaves the height of 495. An empty area means no screen is known and
    // leaves the window as it is.
    const struct {
        const char* name;
        QRect designed, available, expected;
    } cases[] = {
        {"a large screen", designed, {0, 0, 1280, 1024}, designed},
        {"1024 x 768 with a panel below", designed, {0, 0, 1024, 740}, {335, 221, 689, 495}},
        {"too low as well", {378, 300, 689, 495}, {0, 0, 1024, 740}, {335, 245, 689, 495}},
        {"exactly the area", {0, 0, 689, 495}, {0, 0, 689, 495}, {0, 0, 689, 495}},
        {"narrower and lower than the window", designed, {0, 0, 640, 480}, {0, 0, 640, 480}},
        {"only narrower", designed, {0, 0, 600, 1000}, {0, 221, 600, 495}},
        {"panels left and at the top", {50, 10, 689, 495}, {100, 30, 924, 738}, {100, 30, 689, 495}},
        {"a second screen to the right",
         {1920 + 378, 221, 689, 495},
         {1920, 0, 1024, 768},
         {1920 + 335, 221, 689, 495}},
        {"no area known", designed, {}, designed},
    };
    for (const auto& c : cases) EXPECT_EQ(FitWindowIntoArea(c.designed, c.available), c.expected) << c.name;
}

TEST_F(ShowWindow, WindowModeKeepsTheDesignedSizeInsideTheScreen) {
    // The test screen is narrower than the designed place reaches.
    auto form = StartedWindow();
    const QRect area = form->screen()->availableGeometry();
    // A precondition of the test: on a wider screen the window would not have to move, and the
    // checks below would hold without any fitting.
    ASSERT_LT(area.width(), 378 + DesignedSize().width());
    EXPECT_TRUE(area.contains(form->frameGeometry()));
    EXPECT_EQ(form->size(), DesignedSize());
    // The right edges meet exactly, so the window was moved left no further than necessary.
    EXPECT_EQ(form->frameGeometry().right(), area.right());
}

TEST_F(ShowWindow, WithoutAWindowManagerTheFullScreenIsTakenAtOnce) {
    const struct { bool windowManager; } cases[] = {{false}, {true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.windowManager ? "window manager" : "none");
        // The lambda holds a reference to the current row, so it is valid only within this pass;
        // the next pass replaces it. It is set before the form exists so that the form already
        // finds it.
        SetWindowManagerProbeForTesting([&] { return c.windowManager; });
        // A fresh document for each pass starts without a current picture, so the wait for
        // position 0 below really waits for this form. It is declared before the form and so
        // outlives it.
        TLumivex doc;
        TPicInfoObject record;
        record.FileName = Picture("red.bmp", 40, 30, qRgb(255, 0, 0));
        doc.Add(record);
        doc.StartFullScreen = true;
        doc.UseBlendings = false;
        auto form = MakeForm<TShowForm>();
        form->StartShow(&doc, true);
        form->Show();
        const QRect screen = form->screen()->geometry();
        // Taken by the window itself, before anybody could grant it.
        if (!c.windowManager) {
            // No events have been processed since Show, so this size cannot be the result of an
            // answer from outside.
            EXPECT_EQ(form->geometry(), screen);
        }
        EXPECT_TRUE(QTest::qWaitFor([&] { return doc.Position == 0; }, 1000));
        EXPECT_EQ(form->geometry(), screen);
        // The bitmap counts device pixels while the screen geometry is in logical ones, hence the
        // factor and the rounding.
        EXPECT_EQ(form->ScreenBitmap()->Width(), int(std::lround(screen.width() * form->PixelRatio())));

        // Back in window mode: the designed place, inside the screen.
        Click(*form, Qt::RightButton);
        EXPECT_FALSE(form->FullScreen());
        // The change back may take effect only while events are processed, so the size is waited
        // for and not read at once.
        EXPECT_TRUE(QTest::qWaitFor([&] { return form->size() == DesignedSize(); }, 1000));
        EXPECT_TRUE(form->screen()->availableGeometry().contains(form->frameGeometry()));
    }
}

TEST_F(ShowWindow, NextSkipsPicturesThatDoNotTakePartAndWraps) {
    const QString red = Picture("red.bmp", 40, 30, qRgb(255, 0, 0));
    const QString green = Picture("green.bmp", 40, 30, qRgb(0, 255, 0));
    const QString blue = Picture("blue.bmp", 40, 30, qRgb(0, 0, 255));
    AddPicture(red);
    AddPicture(green, false);
    AddPicture(blue);
    auto form = StartedWindow();
    const QPoint mid(form->FrontBuffer().isNull() ? 0 : 1, 1);
    form->ShowNext(true);
    EXPECT_EQ(Doc.Position, 0);
    // The middle is sampled because zoomed pictures are centred; the edges may show background
    // where the proportions differ from those of the area.
    const int cx = form->ScreenBitmap()->Width() / 2, cy = form->ScreenBitmap()->Height() / 2;
    EXPECT_EQ(FrontPixel(*form, cx, cy), 0xFF0000u);
    form->ShowNext(true);
    // Index 1 was added as not taking part, so the step leads from 0 straight to 2.
    EXPECT_EQ(Doc.Position, 2);
    EXPECT_EQ(FrontPixel(*form, cx, cy), 0x0000FFu);
    form->ShowNext(true);
    EXPECT_EQ(Doc.Position, 0);
    // Previous from the first wraps to the last that takes part.
    form->ShowPrevious();
    EXPECT_EQ(Doc.Position, 2);
    // Paused all along: navigation leaves it paused.
    EXPECT_FALSE(form->Running());
    EXPECT_FALSE(form->ZelTimer.Enabled());
    (void)mid;
}

TEST_F(ShowWindow, EmptyDocumentsNeitherHangNorCrash) {
    {
        // With no pictures at all, the search for the next or the previous one has nothing to find
        // and must still return.
        auto form = StartedWindow(true);
        form->ShowNext(true);
        form->ShowPrevious();
        form->ShowPicture(true);
        Click(*form, Qt::LeftButton);
        EXPECT_TRUE(form->ZelTimer.Enabled());  // running, ticks do nothing
    }
    const QString red = Picture("red.bmp", 10, 10, qRgb(255, 0, 0));
    // Here there are pictures, but none takes part: a search that wraps around has to stop after
    // one round instead of circling for ever.
    AddPicture(red, false);
    AddPicture(red, false);
    auto form = StartedWindow();
    form->ShowNext(true);
    EXPECT_TRUE(form->FrontBuffer().isNull());  // nothing shown
    form->ShowPrevious();
    EXPECT_TRUE(form->FrontBuffer().isNull());
}

TEST_F(ShowWindow, TheFirstPictureComesWithTheFirstTickOnceTheWindowIsShown) {
    const QString red = Picture("red.bmp", 40, 30, qRgb(255, 0, 0));
    AddPicture(red);
    auto form = MakeForm<TShowForm>();
    form->StartShow(&Doc, true);
    EXPECT_TRUE(form->Running());
    // Not shown yet: the tick waits.
    QTest::qWait(30);
    // Position -1 means that no picture has been shown. The show counts as running, yet the ticks
    // have no effect while the window is hidden.
    EXPECT_EQ(Doc.Position, -1);
    form->Show();
    QElapsedTimer t;
    t.start();
    while (Doc.Position != 0 && t.elapsed() < 3000) QTest::qWait(5);
    // The loop above gives up after 3000 ms, less than the pause of 5000, so the first picture has
    // to come without waiting for a full pause.
    EXPECT_EQ(Doc.Position, 0);
    // From the first picture on the timer uses the pause of the document.
    EXPECT_EQ(form->ZelTimer.Interval(), Doc.Pause);
    EXPECT_TRUE(form->ZelTimer.Enabled());
    // In a window the bitmap is as wide as the scroll box in device pixels, not as wide as the
    // screen.
    EXPECT_EQ(form->ScreenBitmap()->Width(), int(std::lround(form->ZelScrollBox->width() * form->PixelRatio())));
}

TEST_F(ShowWindow, KeysAndMouse) {
    const QString red = Picture("red.bmp", 40, 30, qRgb(255, 0, 0));
    const QString green = Picture("green.bmp", 40, 30, qRgb(0, 255, 0));
    AddPicture(red);
    AddPicture(green);
    auto form = StartedWindow(true);
    form->ShowNext(true);
    ASSERT_TRUE(form->Running());
    ASSERT_TRUE(form->ZelTimer.Enabled());

    // Space switches between running and paused; the timer and the start button have to follow the
    // state.
    Key(form.get(), Qt::Key_Space, QStringLiteral(" "));
    EXPECT_FALSE(form->Running());
    EXPECT_FALSE(form->ZelTimer.Enabled());
    EXPECT_TRUE(form->ShowStartBtn->isEnabled());

    Key(form.get(), Qt::Key_Right);
    EXPECT_EQ(Doc.Position, 1);
    Key(form.get(), Qt::Key_Left);
    EXPECT_EQ(Doc.Position, 0);
    // Stepping by arrow key shows another picture but must not set a paused show going again.
    EXPECT_FALSE(form->Running());

    Key(form.get(), Qt::Key_Space, QStringLiteral(" "));
    EXPECT_TRUE(form->Running());
    EXPECT_TRUE(form->ZelTimer.Enabled());

    // M without music does nothing; P without a pause dialog restarts the countdown.
    EXPECT_FALSE(form->EnableMusicButton->isEnabled());
    Key(form.get(), Qt::Key_M, QStringLiteral("m"));
    // Changed behind the form's back, so the new interval below proves that the key reads the
    // pause from the document again.
    Doc.Pause = 1234;
    Key(form.get(), Qt::Key_P, QStringLiteral("p"));
    EXPECT_EQ(form->ZelTimer.Interval(), 1234);

    // F1: the window's help topic.
    Key(form.get(), Qt::Key_F1);
    EXPECT_EQ(Help::LastRequest().context, 300);

    // Left button: the navigation bar goes and comes back; the zoomed
    // picture is laid out for the larger area.
    const int heightWithBar = form->ScreenBitmap()->Height();
    Click(*form, Qt::LeftButton);
    EXPECT_TRUE(form->NavigationBarPanel->isHidden());
    EXPECT_GT(form->ScreenBitmap()->Height(), heightWithBar);
    Click(*form, Qt::LeftButton);
    EXPECT_FALSE(form->NavigationBarPanel->isHidden());
    EXPECT_EQ(form->ScreenBitmap()->Height(), heightWithBar);
    // The middle button must change nothing.
    Click(*form, Qt::MiddleButton);
    EXPECT_FALSE(form->NavigationBarPanel->isHidden());

    // Right button: full screen and back, stay-on-top only in a window.
    ASSERT_FALSE(form->FullScreen());
    EXPECT_EQ(form->FormStyle(), fsStayOnTop);
    Click(*form, Qt::RightButton);
    EXPECT_TRUE(form->FullScreen());
    EXPECT_EQ(form->FormStyle(), fsNormal);
    // The fixture asks for a hidden cursor, but it disappears only in full screen and returns in
    // the window.
    EXPECT_EQ(form->ZelImage->cursor().shape(), Qt::BlankCursor);
    Click(*form, Qt::RightButton);
    EXPECT_FALSE(form->FullScreen());
    EXPECT_EQ(form->FormStyle(), fsStayOnTop);
    EXPECT_EQ(form->ZelImage->cursor().shape(), Qt::ArrowCursor);

    // Escape released without its press (a dialog took the press) does
    // nothing; a whole Escape closes the window.
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(form.get(), &release);
    EXPECT_TRUE(form->isVisible());
    Key(form.get(), Qt::Key_Escape);
    EXPECT_FALSE(form->isVisible());
    // A closed show must not keep ticking.
    EXPECT_FALSE(form->ZelTimer.Enabled());
}

TEST_F(ShowWindow, InfoOpensTheAboutBoxOverTheShow) {
    auto form = StartedWindow();
    QString seen;
    bool transient = false;
    // The key press below opens a modal box and does not return until the box is closed. The timer
    // is therefore set up first; it fires inside the box's own event loop, looks at the box and
    // closes it. Without that the test would hang.
    QTimer::singleShot(0, [&] {
        if (auto* box = qobject_cast<TForm*>(QApplication::activeModalWidget())) {
            seen = box->windowTitle();
            // The box has to belong to the show window, so that the window system keeps it above.
            transient = box->windowHandle() && box->windowHandle()->transientParent() == form->windowHandle();
            EXPECT_EQ(form->FormStyle(), fsNormal);  // so the box can come to the front
            box->Close();
        }
    });
    Key(form.get(), Qt::Key_I, QStringLiteral("i"));
    // If no box had come up, this text would still be empty.
    EXPECT_EQ(seen, QStringLiteral("Info"));
    EXPECT_TRUE(transient);
    EXPECT_EQ(form->FormStyle(), fsStayOnTop);
}

TEST_F(ShowWindow, CommentsWindowFollowsThePictureAndClosesWithTheShow) {
    const QString red = Picture("red.bmp", 40, 30, qRgb(255, 0, 0));
    AddPicture(red, true, QStringLiteral("<b>Erster</b>"));
    AddPicture(red, true, QStringLiteral("Zweiter"));
    auto form = StartedWindow();
    form->ShowNext(true);
    Key(form.get(), Qt::Key_K, QStringLiteral("k"));
    ASSERT_FALSE(CommentsBoxForm.isNull());
    // The comment arrives with its markup unchanged.
    EXPECT_EQ(CommentsBoxForm->Comment(), QStringLiteral("<b>Erster</b>"));
    EXPECT_EQ(CommentsBoxForm->windowHandle()->transientParent(), form->windowHandle());
    form->ShowNext(true);
    EXPECT_EQ(CommentsBoxForm->Comment(), QStringLiteral("Zweiter"));
    // The global pointer is cleared as soon as the box closes, so a second guarded pointer follows
    // the object itself to see that it is really destroyed.
    QPointer<TCommentsBoxForm> box = CommentsBoxForm.data();
    form->ShowCommentsBtn->click();
    EXPECT_TRUE(CommentsBoxForm.isNull());
    // The box is deleted through a deferred delete event. Such events are delivered here
    // explicitly, so that the check does not depend on when control returns to an event loop.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(box.isNull());

    form->OpenCommentsBox();
    box = CommentsBoxForm.data();
    form->Close();
    EXPECT_TRUE(CommentsBoxForm.isNull());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(box.isNull());

    // A document that asks for it opens the window with the show, unless
    // the viewer closed it.
    Doc.ShowCommentsBox = true;
    auto wanted = StartedWindow();
    QCoreApplication::processEvents();
    EXPECT_FALSE(CommentsBoxForm.isNull());
    wanted->CloseCommentsBox();
    wanted->hide();
    // Showing the window again is what opened the box the first time. The viewer's decision to
    // close it must survive that.
    wanted->Show();
    QCoreApplication::processEvents();
    EXPECT_TRUE(CommentsBoxForm.isNull());
}

TEST_F(ShowWindow, CommentOverlayIsWhiteWithABlackOutlineAtTheTopLeft) {
    const QString grey = Picture("grey.bmp", 200, 150, qRgb(128, 128, 128));
    AddPicture(grey, true, QStringLiteral("WWWWWWWW WWWWWWWW"));
    AddPicture(grey, true, QString());
    auto form = StartedWindow();
    // Counts the pixels of exactly one colour in the top left corner. The picture is plain grey,
    // so white there can come only from the text; blended edge pixels are not counted, which is
    // why the limits are low.
    auto count = [&](QRgb colour) {
        const QImage image = form->FrontBuffer().copy(0, 0, 300, 60);
        int n = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) n += (image.pixel(x, y) & 0xFFFFFF) == colour;
        return n;
    };
    form->ShowNext(true);
    EXPECT_GT(count(0xFFFFFF), 50);
    EXPECT_GT(count(0x000000), 50);

    // Laid out again (the bar hidden): scaled as a whole, not drawn again.
    Click(*form, Qt::LeftButton);
    EXPECT_GT(count(0xFFFFFF), 50);

    form->ShowNext(true);  // no comment
    EXPECT_EQ(count(0xFFFFFF), 0);

    Doc.ShowNoDescription = true;
    // Steps back to the picture that does have a comment, so its absence is due to the switch of
    // the document.
    form->ShowPrevious();
    EXPECT_EQ(count(0xFFFFFF), 0);
    Doc.ShowNoDescription = false;
    Doc.GetItem(0)->ShowComment = false;
    // Two steps, because the show is already on this picture: the first leaves it and the second
    // wraps around and draws it again with its own switch off.
    form->ShowNext(true);
    form->ShowNext(true);
    EXPECT_EQ(Doc.Position, 0);
    EXPECT_EQ(count(0xFFFFFF), 0);
}

// What a comment field shows, drawn as the show draws it.
QImage CommentField(const QString& text, const QFont& font, QSize size) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::black);
    QPainter p(&image);
    p.setFont(font);
    p.setPen(Qt::white);
    p.drawText(QRect(QPoint(0, 0), size), Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop, text);
    return image;
}

TEST(CommentField, OnlyWhatTheFieldShowsIsLaidOutAndItShowsTheSame) {
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(24);
    const QSize field(300, 120);
    // Half of the font's real line height, so the cut is made with smaller lines than those drawn
    // and must not take away a line that would show.
    const int lineHeight = QFontMetrics(font).height() / 2;
    // This character takes two UTF-16 units, so the row made of it has twice as many units as
    // characters, and a cut can fall between the two halves of one.
    const QString emoji = QString::fromUcs4(U"\U0001F600");
    const struct {
        const char* name;
        QString text;
    } cases[] = {
        {"short", QStringLiteral("Hallo Welt\nZweite Zeile")},
        {"one long line of words", QStringLiteral("Wort ").repeated(20000)},
        {"one long word, then a line", QString(30000, u'W') + QStringLiteral("\nZweite Zeile")},
        {"a long blank run", QStringLiteral("a") + QString(3000, u' ') + QStringLiteral("b c d")},
        {"many short lines", QStringLiteral("Zeile\n").repeated(5000)},
        {"empty lines", QString(5000, u'\n') + QStringLiteral("unsichtbar")},
        {"characters beyond the basic plane", emoji.repeated(5000) + QStringLiteral(" x ") + emoji.repeated(20)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString cut = VisibleCommentText(c.text, field.width(), field.height(), lineHeight);
        EXPECT_TRUE(c.text.startsWith(cut.left(3)));
        // The limit holds whatever the length of the input; the row of words, for example, has
        // 20000 × 5 = 100000 characters.
        EXPECT_LE(cut.size(), 10000);
        // Comparing pixels shows that nothing visible was lost, wherever the cut was made.
        EXPECT_EQ(CommentField(cut, font, field), CommentField(c.text, font, field));
    }
    // A text that fits comes back whole.
    EXPECT_EQ(VisibleCommentText("Hallo Welt\nZweite Zeile", 300, 120, lineHeight), "Hallo Welt\nZweite Zeile");
}

TEST_F(ShowWindow, AHugeOneLineCommentIsLaidOutOnlyAsFarAsItShows) {
    const QString grey = Picture("grey.bmp", 200, 150, qRgb(128, 128, 128));
    // The ten characters are repeated 1677721 times, which makes 16777210 characters without a
    // line break.
    AddPicture(grey, true, QStringLiteral("Kommentar ").repeated(16 * 1024 * 1024 / 10));
    auto form = StartedWindow();
    form->ShowNext(true);
    const QSize area = form->FrontBuffer().size();
    EXPECT_GT(form->CommentLaidOut(), 100);
    // The limit grows with the area and not with the text. For an area of 400 × 300 it would be
    // 402 × 302 × 2 = 242808, far below the length of the comment.
    EXPECT_LT(form->CommentLaidOut(), qsizetype(area.width() + 2) * (area.height() + 2) * 2);
    int white = 0;
    const QImage top = form->FrontBuffer().copy(0, 0, area.width(), 30);
    for (int y = 0; y < top.height(); ++y)
        for (int x = 0; x < top.width(); ++x) white += (top.pixel(x, y) & 0xFFFFFF) == 0xFFFFFF;
    // Guards against meeting the limit by drawing nothing: the start of the comment must really be
    // visible.
    EXPECT_GT(white, 200);
}

TEST_F(ShowWindow, UnloadablePictureIsSkippedOrShownAsTheErrorPicture) {
    const QString red = Picture("red.bmp", 40, 30, qRgb(255, 0, 0));
    AddPicture(red);
    AddPicture(Dir.filePath(QStringLiteral("fehlt.bmp")));
    auto form = StartedWindow();
    form->ShowNext(true);
    const int cx = form->ScreenBitmap()->Width() / 2, cy = form->ScreenBitmap()->Height() / 2;

    ShowErrorInShow = false;
    form->ShowNext(true);
    // The position moves on even though nothing could be loaded; otherwise the show would try the
    // same file for ever.
    EXPECT_EQ(Doc.Position, 1);
    EXPECT_EQ(FrontPixel(*form, cx, cy), 0xFF0000u);  // the previous picture stays
    EXPECT_EQ(form->ZelTimer.Interval(), 1);          // the next one comes at once
    // The name of the located file, and nothing was located.
    EXPECT_EQ(form->MessageLabel->text(), QStringLiteral(" wird geladen... "));

    ShowErrorInShow = true;
    // Back to the good picture first, so that the next step tries the missing file again, now with
    // the error picture wanted.
    form->ShowPrevious();
    form->ShowNext(true);
    EXPECT_EQ(Doc.Position, 1);
    EXPECT_EQ(FrontPixel(*form, cx, 3), 0xFFFFFFu);  // the white error picture, zoomed
    EXPECT_TRUE(form->MessageLabel->text().isEmpty());
    EXPECT_TRUE(form->FilenameLabel->FileName().isEmpty());
}

TEST_F(ShowWindow, AnErrorWhileShowingReachesTheMessageOnceAndTheShowGoesOn) {
    // A PNG cut short raises a read error that loading does not turn into a code.
    QFile source(TestDataPath(QStringLiteral("png/hopper.png")));
    ASSERT_TRUE(source.open(QIODevice::ReadOnly));
    // Half of a valid file keeps the header, so the format is recognised and the error comes only
    // while the pixels are read.
    const QByteArray bytes = source.readAll();
    const QString damaged = Dir.filePath(QStringLiteral("kaputt.png"));
    QFile out(damaged);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(bytes.left(bytes.size() / 2));
    out.close();
    AddPicture(damaged);
    auto form = StartedWindow(true);
    // Records message boxes from here on, so their number and kind can be checked afterwards.
    MessageRecorder boxes;
    form->ShowNext(true);
    // Exactly one box: the error must be neither swallowed nor reported twice.
    ASSERT_EQ(boxes.Boxes.size(), 1u);
    EXPECT_EQ(boxes.Boxes[0].kind, MessageBoxRecord::Error);
    EXPECT_TRUE(form->ZelTimer.Enabled());  // restarted after the box
}

TEST_F(ShowWindow, FileNameInTheNavigationBarOnlyWhenWanted) {
    const QString red = Picture("red.bmp", 40, 30, qRgb(255, 0, 0));
    AddPicture(red);
    auto form = StartedWindow();
    form->ShowNext(true);
    EXPECT_EQ(form->FilenameLabel->FileName(), red);
    EXPECT_TRUE(form->MessageLabel->text().isEmpty());
    Doc.ShowFilenameInNavigationBar = false;
    // The document has a single picture, so the step wraps to the same one and applies the changed
    // switch.
    form->ShowNext(true);
    EXPECT_TRUE(form->FilenameLabel->FileName().isEmpty());
}

TEST_F(ShowWindow, NotZoomedPicturesKeepTheirSizeAndScroll) {
    const QString big = Picture("big.bmp", 2000, 100, qRgb(0, 0, 255));
    AddPicture(big);
    // The item is changed in place after it was added, and the form started later works with these
    // values.
    Doc.GetItem(0)->ZoomImage = false;
    Doc.GetItem(0)->CenterImage = true;
    Doc.GetItem(0)->BgColor = clRed;
    auto form = StartedWindow();
    form->ShowNext(true);
    // The bitmap keeps the full width of the picture, so it is wider than the window and has to be
    // scrolled.
    EXPECT_EQ(form->ScreenBitmap()->Width(), 2000);
    EXPECT_EQ(form->ZelScrollBox->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    EXPECT_EQ(form->ZelScrollBox->horizontalScrollBar()->value(), 0);
    // Background above the vertically centred picture, the picture at X 0.
    EXPECT_EQ(FrontPixel(*form, 0, 0), 0xFF0000u);
    // The red background and the blue picture tell the two apart: the top row lies above the
    // picture of height 100, the middle row runs through it.
    const int mid = form->ScreenBitmap()->Height() / 2;
    EXPECT_EQ(FrontPixel(*form, 0, mid), 0x0000FFu);
}

TEST_F(ShowWindow, TransitionsEndWithThePictureInTheFrontBuffer) {
    // A clock without real time. Sleeping only moves the time forward to the deadline, so a
    // transition runs through its steps without waiting; taking the later of the two keeps the
    // time from going back when a deadline has already passed.
    struct NoWait : Blendings::TStepClock {
        TimePoint now{};
        TimePoint Now() override { return now; }
        void SleepUntil(TimePoint deadline) override { now = std::max(now, deadline); }
    } clock;
    // The clock is declared before the form, so it is still there while the form exists.
    Blendings::SetStepClock(&clock);
    Doc.UseBlendings = true;
    const QString red = Picture("red.bmp", 64, 48, qRgb(255, 0, 0));
    const QString green = Picture("green.bmp", 64, 48, qRgb(0, 255, 0));
    AddPicture(red);
    AddPicture(green);
    auto form = StartedWindow();
    // The two pictures alternate, so after the first one each step has to change every picture
    // pixel from one colour to the other.
    for (int i = 0; i < 6; ++i) {
        form->ShowNext(true);
        // Both sides are brought to one format, so the comparison concerns the colours and not the
        // way they are stored.
        const QImage expected = form->ScreenBitmap()->ToQImage().convertToFormat(QImage::Format_RGB32);
        EXPECT_EQ(form->FrontBuffer().convertToFormat(QImage::Format_RGB32), expected) << i;
    }
}

TEST_F(ShowWindow, BorrowsTheEditorsDocumentAndOwnsOneItLoads) {
    const QString red = Picture("red.bmp", 10, 10, qRgb(255, 0, 0));
    AddPicture(red);
    {
        // The inner block destroys the form, so the count below is read after its destructor has
        // run.
        auto form = StartedWindow();
        form->Close();
    }
    EXPECT_EQ(Doc.Count(), 1);  // still ours, still whole

    ASSERT_TRUE(Doc.SaveToFile(Doc.FileName));
    auto form = MakeForm<TShowForm>();
    form->LoadAndStart(Doc.FileName);
    ASSERT_NE(form->FShow, nullptr);
    // A different pointer shows that the form loaded a document of its own from the file and did
    // not find the fixture's again.
    EXPECT_NE(form->FShow, &Doc);
    EXPECT_EQ(form->FShow->Count(), 1);
    // Handing over another document frees the own one, not the borrowed one.
    form->StartShow(&Doc, false);
    EXPECT_EQ(form->FShow, &Doc);

    MessageRecorder boxes;
    auto failing = MakeForm<TShowForm>();
    failing->Show();
    // A file that cannot be loaded closes the window that was already open and gives one message.
    failing->LoadAndStart(Dir.filePath(QStringLiteral("fehlt.lvx")));
    EXPECT_FALSE(failing->isVisible());
    EXPECT_EQ(boxes.Boxes.size(), 1u);
}

// --- On a real X server without a window manager ------------------------------

#if __has_include(<xcb/xcb.h>)
#include <QGuiApplication>
#include <QProcess>
#include <QStandardPaths>

#include <xcb/xcb.h>

// Runs in a child under Xvfb (ShowOnX11Server below); skipped elsewhere.
TEST(ShowOnX11, TheProbeReadsTheRootWindowAndABareServerGivesTheFullScreenAtOnce) {
    // The interface is null when Qt runs on another platform than X11, and the test is then
    // skipped instead of using a connection that is not there.
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11 || !x11->connection()) GTEST_SKIP() << "needs an X server: ShowOnX11Server runs it under Xvfb";
    xcb_connection_t* connection = x11->connection();
    EXPECT_FALSE(WindowManagerRuns());

    // A window manager names a window of its own on the root, which names itself.
    static const char name[] = "_NET_SUPPORTING_WM_CHECK";
    // The length leaves out the terminating zero, which is not part of the name. The 0 before it
    // asks the server to create the atom if nobody has used it yet.
    xcb_intern_atom_reply_t* atom = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, std::uint16_t(sizeof name - 1), name), nullptr);
    ASSERT_NE(atom, nullptr);
    const xcb_atom_t check = atom->atom;
    // Replies from xcb are allocated with malloc and belong to the caller.
    std::free(atom);
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    QWindow own;
    // Creates the native window without showing it; only its number is needed.
    own.create();
    const auto window = xcb_window_t(own.winId());
    auto point = [&](xcb_window_t on, xcb_window_t to) {
        xcb_change_property(connection, XCB_PROP_MODE_REPLACE, on, check, XCB_ATOM_WINDOW, 32, 1, &to);
        // Requests are buffered on the client, so the flush sends the change before the probe is
        // called.
        xcb_flush(connection);
    };
    // Both links are needed: the root names the window, and the window names itself.
    point(root, window);
    point(window, window);
    EXPECT_TRUE(WindowManagerRuns());
    // Only the window's own link goes, while the root still points to it. The probe must not be
    // content with the root alone.
    xcb_delete_property(connection, window, check);  // left behind by one that has ended
    xcb_flush(connection);
    EXPECT_FALSE(WindowManagerRuns());
    // Makes the server bare again, since the show below must find no window manager.
    xcb_delete_property(connection, root, check);
    xcb_flush(connection);

    InitPictureLoading();
    QTemporaryDir dir;
    QImage image(40, 30, QImage::Format_RGB32);
    image.fill(Qt::red);
    TBitmap bmp;
    bmp.FromQImage(image, pf24bit);
    TPicInfoObject record;
    record.FileName = dir.filePath(QStringLiteral("red.bmp"));
    bmp.SaveToFile(record.FileName);
    TLumivex doc;
    doc.Add(record);
    doc.StartFullScreen = true;
    doc.UseBlendings = false;
    auto form = MakeForm<TShowForm>();
    form->StartShow(&doc, true);
    form->Show();
    // Nobody grants the full screen: the window has it when it first appears.
    ASSERT_TRUE(QTest::qWaitFor([&] { return form->windowHandle()->isExposed(); }, 5000));
    const QRect screen = form->screen()->geometry();
    EXPECT_EQ(form->size(), screen.size());
    ASSERT_TRUE(QTest::qWaitFor([&] { return doc.Position == 0; }, 5000));
    // Compared without the pixel ratio, so this test counts on a scale of 1.
    EXPECT_EQ(form->ScreenBitmap()->Width(), screen.width());
}

TEST(ShowOnX11Server, RunsTheX11TestsUnderXvfbWithoutAWindowManager) {
    if (!TXvfb::Installed()) GTEST_SKIP() << "Xvfb is not installed";
    TXvfb server;
    ASSERT_TRUE(server.Start()) << "Xvfb did not start";
    // The filter ends the suite name with a dot, so it selects the test above and not this one,
    // which would otherwise start itself again in the child. The child has 30 seconds before it
    // counts as hanging.
    const TChildTests run = RunTestsOnServer(server, QStringLiteral("ShowOnX11.*"), 30000);
    ASSERT_TRUE(run.Finished) << "the test under Xvfb hangs";
    EXPECT_EQ(run.ExitCode, 0) << run.Output.toStdString();
    // An exit code of 0 is not enough: it also results when the filter matches nothing or when the
    // test skips itself. The output therefore has to name one passed test and no skipped one.
    EXPECT_TRUE(run.Output.contains(QStringLiteral("[  PASSED  ] 1 test"))) << run.Output.toStdString();
    EXPECT_FALSE(run.Output.contains(QStringLiteral("SKIPPED"))) << run.Output.toStdString();
}
#endif
