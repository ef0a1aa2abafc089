// The preview, the pipette, the drag out of the preview and the full-size
// window.
#include <QApplication>
#include <QDrag>
#include <QImage>
#include <QMimeData>
#include <QMouseEvent>
#include <QTest>

#include "WindowFixture.h"
#include "editor/Preview.h"

namespace {

// Delivers the event straight to the preview image, without a real pointer. `buttons` are those
// held down after the event and `button` the one that caused it: a release therefore passes
// NoButton first and the released button second, and a move names no causing button.
void PreviewMouse(TQxForm& form, QEvent::Type type, QPoint pos, Qt::MouseButtons buttons,
                  Qt::MouseButton button = Qt::NoButton, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    QMouseEvent event(type, pos, form.PreviewImage->mapToGlobal(pos), button, buttons, mods);
    QApplication::sendEvent(form.PreviewImage, &event);
}

// Adds picture files and a look at the preview to the main window fixture, with the preview
// switched on and proportions kept.
class PreviewFixture : public WindowFixture {
protected:
    void SetUp() override {
        WindowFixture::SetUp();
        ShowPreview = true;
        KeepPreviewProportions = true;
    }
    void TearDown() override {
        // The runner is a static hook whose lambdas refer to locals of the test, so it must not
        // outlive the test.
        TDropSource::SetDragRunnerForTesting({});
        WindowFixture::TearDown();
    }
    // Writes a file of one plain colour, so a test can recognise the picture from a single pixel,
    // and returns its full path.
    QString Picture(const QString& name, QSize size, QColor color, const char* format = "PNG") {
        QImage image(size, QImage::Format_RGB32);
        image.fill(color);
        const QString path = dir.filePath(name);
        EXPECT_TRUE(image.save(path, format));
        return path;
    }
    // The picture the preview shows now.
    QImage Shown() const {
        // An empty preview or a graphic of another type gives a null image, so a size check fails
        // instead of crashing.
        auto* bitmap = dynamic_cast<TBitmap*>(form->PreviewImage->Picture().Graphic());
        return bitmap ? bitmap->ToQImage() : QImage();
    }
};

}  // namespace

TEST(PreviewGeometry, KeptProportionsAreCutAfterExtendedArithmetic) {
    struct Case {
        int pw, ph;
        bool keep;
        QRect rect;
    };
    // 640 x 320 in 160 x 120 is bound by the width: 80 high, with 20 left above. 300 x 600 is
    // bound by the height: 60 wide, with 50 at the left. The corners equal half the area less half
    // the size, each half cut: 125 wide gives 80 - 62 = 18, and 119 high gives 60 - 59 = 1. A
    // picture without height still gets a rectangle, 1 wide and 0 high in the middle.
    const Case cases[] = {
        {640, 320, true, {0, 20, 160, 80}},  {300, 600, true, {50, 0, 60, 120}},
        {640, 480, true, {0, 0, 160, 120}},  {640, 320, false, {0, 0, 160, 120}},
        {300, 600, false, {0, 0, 160, 120}}, {21, 20, true, {18, 1, 125, 119}},  // 120 * 21 / 20 in integers is 126
        {5, 0, true, {80, 60, 1, 0}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PreviewDrawRect(160, 120, c.pw, c.ph, c.keep), c.rect) << c.pw << " x " << c.ph << " " << c.keep;
}

TEST_F(PreviewFixture, TheSizeLabelShowsTheFilesSizeWhileTheJPEGDecodesSmaller) {
    SpeedUpJPEGPreview = true;
    Add({Picture("gross.jpg", QSize(2048, 1536), Qt::darkGreen, "JPG")});
    Select({0});
    EXPECT_EQ(form->ImageSizeLabel->text(), QStringLiteral("2048 x 1536"));
    const QImage shown = Shown();
    // 2048 x 1536 has the proportions of the 160 x 120 preview, so it fills it without a margin,
    // while the label keeps the size in the file.
    EXPECT_EQ(shown.size(), QSize(160, 120));
    // JPEG is lossy, so just the green channel is compared.
    EXPECT_EQ(shown.pixelColor(80, 60).green(), QColor(Qt::darkGreen).green());
    EXPECT_TRUE(form->PreviewImagePanel->text().isEmpty());

    // Two lines: a message, no size, an empty comment field.
    Add({Picture("klein.png", QSize(20, 20), Qt::red)});
    // Set on the record directly; emptying the comment field for two selected lines must not be
    // taken for an edit and wipe it.
    form->Record(0)->Comment = QStringLiteral("bleibt");
    Select({0, 1});
    EXPECT_TRUE(form->ImageSizeLabel->text().isEmpty());
    EXPECT_TRUE(form->CommentsMemo->toPlainText().isEmpty());
    EXPECT_EQ(form->Record(0)->Comment, QStringLiteral("bleibt"));
    EXPECT_NE(Shown().pixelColor(80, 60), QColor(Qt::red));
}

TEST_F(PreviewFixture, ADamagedPictureStillFinishesThePreviewAndReportsOnce) {
    // The signature is that of a PNG but the rest is filler, so the file looks like a picture and
    // fails on decoding.
    WriteFile(dir, "kaputt.png", QByteArray("\x89PNG\r\n\x1a\n", 8) + QByteArray(40, 'x'));
    Add({dir.filePath("kaputt.png")});
    form->PicListBox->SetSelected(0, true);
    Guarded([&] { form->PicListBoxClick(); });
    ASSERT_EQ(boxes.Boxes.size(), 1u);
    EXPECT_EQ(boxes.Boxes[0].kind, MessageBoxRecord::Error);
    EXPECT_TRUE(form->PreviewImagePanel->text().isEmpty());
    EXPECT_TRUE(form->ImageSizeLabel->text().isEmpty());
    EXPECT_FALSE(form->PreviewImage->isHidden());
    EXPECT_EQ(Shown().size(), QSize(160, 120));      // the error picture
    EXPECT_TRUE(form->ShowImageCheck->isEnabled());  // the controls were updated too
}

TEST_F(PreviewFixture, ShiftPicksTheColourUnderThePointerAndOpensNoView) {
    Add({Picture("rot.png", QSize(64, 48), Qt::red)});
    Select({0});
    int views = 0;
    // Takes the place of showing a window modally and counts the attempts. A press and release on
    // one spot would normally open the view, so 0 shows that Shift suppressed it.
    TQxForm::SetModalRunnerForTesting([&](TForm&) {
        ++views;
        return int(mrOk);
    });
    PreviewMouse(*form, QEvent::MouseButtonPress, QPoint(80, 60), Qt::LeftButton, Qt::LeftButton, Qt::ShiftModifier);
    PreviewMouse(*form, QEvent::MouseButtonRelease, QPoint(80, 60), Qt::NoButton, Qt::LeftButton, Qt::ShiftModifier);
    EXPECT_EQ(form->Record(0)->BgColor, clRed);
    EXPECT_EQ(views, 0);
    // Moving with Shift and the button down picks on; outside the bitmap nothing.
    form->Record(0)->BgColor = clBlack;
    // The colour was set to black just before, so red can only come from this move.
    PreviewMouse(*form, QEvent::MouseMove, QPoint(81, 61), Qt::LeftButton, Qt::NoButton, Qt::ShiftModifier);
    EXPECT_EQ(form->Record(0)->BgColor, clRed);
    form->PickBackgroundColor(-1, 5);
    form->PickBackgroundColor(5, 500);
    EXPECT_EQ(form->Record(0)->BgColor, clRed);
}

TEST_F(PreviewFixture, AClickOpensTheFullSizeViewFittedToThePicture) {
    ASSERT_NE(::PreviewForm, nullptr);
    TPreviewForm& view = *::PreviewForm;  // the one made at start
    Add({Picture("mittel.png", QSize(200, 100), Qt::blue)});
    Select({0});
    QSize client, maximum;
    TQxForm::SetModalRunnerForTesting([&](TForm& shown) {
        // The runner stands in for the modal loop, so it shows the window itself and reads the
        // sizes while it is visible. It must be the existing form, not a new one.
        EXPECT_EQ(&shown, &view);
        view.show();
        QApplication::processEvents();
        client = view.size();
        maximum = view.maximumSize();
        view.hide();
        return int(mrOk);
    });
    PreviewMouse(*form, QEvent::MouseButtonPress, QPoint(10, 10), Qt::RightButton, Qt::RightButton);
    // The pointer moved 2 and 3 pixels since the press, too little for a drag, so it still counts
    // as a click.
    PreviewMouse(*form, QEvent::MouseButtonRelease, QPoint(12, 13), Qt::NoButton, Qt::RightButton);
    EXPECT_EQ(view.Image1->Picture().Width(), 200);
    EXPECT_EQ(view.Image1->size(), QSize(200, 100));
    // The window is 4 pixels larger than the picture in each direction, and may not be enlarged
    // beyond that.
    EXPECT_EQ(client, QSize(204, 104));
    EXPECT_EQ(maximum, QSize(204, 104));
}

TEST(PreviewWindow, TheWholeWindowStaysOnItsScreenAndALargerPictureShowsSmaller) {
    struct Case {
        const char* name;
        QSize picture;
        QPoint topLeft;
        QMargins frame;
        QRect available;
        QRect window;
        QSize shown;
    };
    // Left, top, right and bottom: the frame adds 2 to the width and 25 to the height, on top of
    // the 4 pixels around the picture.
    const QMargins frame(1, 24, 1, 1);
    const QRect small(0, 0, 1024, 768), panel(0, 0, 1920, 1053), left(-1280, 0, 1280, 1024);
    // "moves in" needs 400 + 4 + 2 = 406 by 300 + 4 + 25 = 329, so the corner goes to 1024 - 406 =
    // 618 and 768 - 329 = 439. On the left screen 1280 - 6 = 1274 of width allow 1274 * 1200 /
    // 1600 = 955 of height; the window is 984 high and moves up from 50 to 1024 - 984 = 40. Its x
    // of -1280 is valid there, so negative positions must not be pulled to 0.
    const Case cases[] = {
        {"fits where it is", {200, 100}, {300, 200}, {}, small, {300, 200, 204, 104}, {200, 100}},
        {"fits, framed", {200, 100}, {300, 200}, frame, small, {300, 200, 206, 129}, {200, 100}},
        {"moves in", {400, 300}, {900, 700}, frame, small, {618, 439, 406, 329}, {400, 300}},
        // 1018 x 739 room for the picture: the height decides, the width is cut.
        {"1024 x 768", {1600, 1200}, {100, 100}, frame, small, {33, 0, 991, 768}, {985, 739}},
        {"1024 x 768 unframed", {4000, 1000}, {10, 10}, {}, small, {0, 10, 1024, 259}, {1020, 255}},
        {"1920 x 1080 with a panel", {1920, 1080}, {0, 0}, frame, panel, {0, 0, 1826, 1053}, {1820, 1024}},
        {"screen on the left", {1600, 1200}, {-300, 50}, frame, left, {-1280, 40, 1280, 984}, {1274, 955}},
        {"screen on the left, fits", {200, 100}, {-1000, 50}, frame, left, {-1000, 50, 206, 129}, {200, 100}},
        {"no screen known", {200, 100}, {5, 5}, {}, {}, {5, 5, 204, 104}, {200, 100}},
    };
    for (const Case& c : cases) {
        const TPreviewPlacement placed = PlacePreviewWindow(c.picture, c.topLeft, c.frame, c.available);
        EXPECT_EQ(placed.Window, c.window) << c.name;
        EXPECT_EQ(placed.Picture, c.shown) << c.name;
        // Without a known screen there is nothing to stay inside, so the empty rectangle is
        // exempt.
        EXPECT_TRUE(c.available.isEmpty() || c.available.contains(placed.Window)) << c.name;
    }
}

TEST_F(PreviewFixture, EscapeClosesTheFullSizeView) {
    TPreviewForm view;
    view.Create();
    view.show();
    QApplication::processEvents();
    // The key goes to the scroll box, not to the window, so it must close the view from a child
    // that has the focus.
    QTest::keyClick(view.ScrollBox1, Qt::Key_Escape);
    EXPECT_TRUE(view.isHidden());
}

TEST(PreviewDrag, FileNamesOrThePicture) {
    struct Case {
        bool dragFilenames, many;
        int count;
        bool names;
    };
    // Names are dragged if the first option is on, whatever the count, or if the second is on and
    // more than one line is selected: with it alone, 1 line gives the picture and 2 lines give
    // names.
    const Case cases[] = {{true, false, 1, true}, {false, false, 1, false}, {false, true, 1, false},
                          {false, true, 2, true}, {false, false, 3, false}, {true, true, 0, true}};
    for (const Case& c : cases)
        EXPECT_EQ(DragsFileNames(c.dragFilenames, c.many, c.count), c.names) << c.dragFilenames << c.many << c.count;
}

TEST_F(PreviewFixture, DraggingFileNamesOutMovesOrCopiesTheLines) {
    DragFilenames = true;
    // The third file does not exist. It stays out of the dragged URLs, yet its line is removed
    // with the others after a move.
    Add({Picture("a.png", QSize(8, 8), Qt::red), Picture("b.png", QSize(8, 8), Qt::green), "fehlt.png"});
    Select({0, 1, 2});
    int drags = 0;
    QList<QUrl> urls;
    QSize image;
    QPoint hotSpot;
    // Captured by reference, so changing it later changes the result of the next drag.
    Qt::DropAction answer = Qt::CopyAction;
    TDropSource::SetDragRunnerForTesting([&](QDrag& drag) {
        ++drags;
        urls = drag.mimeData()->urls();
        image = drag.pixmap().size();
        hotSpot = drag.hotSpot();
        EXPECT_TRUE(form->DraggingOut());
        // Both drop targets are off during the drag, so the window cannot receive its own files,
        // and they have to be back afterwards.
        EXPECT_FALSE(form->DropFileTarget.Registered());
        EXPECT_FALSE(form->DropFileTarget1.Registered());
        EXPECT_TRUE(form->PreviewImage->toolTip().isEmpty());
        return answer;
    });
    const auto drag = [&](QPoint to) {
        PreviewMouse(*form, QEvent::MouseButtonPress, QPoint(50, 50), Qt::LeftButton, Qt::LeftButton);
        PreviewMouse(*form, QEvent::MouseMove, to, Qt::LeftButton);
        PreviewMouse(*form, QEvent::MouseButtonRelease, to, Qt::NoButton, Qt::LeftButton);
    };
    drag(QPoint(59, 59));  // 9 pixels each way: no drag
    EXPECT_EQ(drags, 0);
    // 10 pixels along one axis are enough, whereas 9 along both were not: each axis counts for
    // itself, not the distance.
    drag(QPoint(60, 50));
    ASSERT_EQ(drags, 1);
    EXPECT_EQ(urls,
              (QList<QUrl>{QUrl::fromLocalFile(dir.filePath("a.png")), QUrl::fromLocalFile(dir.filePath("b.png"))}));
    EXPECT_EQ(hotSpot, QPoint(image.width() / 2, image.height() + 16));  // the label floats above the pointer
    EXPECT_EQ(form->PicListBox->Count(), 3);
    EXPECT_TRUE(form->DropFileTarget.Registered());
    EXPECT_FALSE(form->DraggingOut());

    answer = Qt::MoveAction;
    // Upwards this time, so the distance counts in both directions.
    drag(QPoint(50, 40));
    EXPECT_EQ(form->PicListBox->Count(), 0);
}

TEST_F(PreviewFixture, APictureDragOffersTheBitmapAndEverythingComesBackAfterAnError) {
    DragFilenames = false;
    Add({Picture("a.png", QSize(30, 20), Qt::yellow)});
    Select({0});
    QImage dragged;
    QPoint hotSpot;
    // Claims a move although a bitmap is offered, to show that the line stays in the list even
    // then.
    TDropSource::SetDragRunnerForTesting([&](QDrag& drag) {
        dragged = qvariant_cast<QImage>(drag.mimeData()->imageData());
        hotSpot = drag.hotSpot();
        return Qt::MoveAction;
    });
    int views = 0;
    TQxForm::SetModalRunnerForTesting([&](TForm&) {
        ++views;
        return int(mrOk);
    });
    PreviewMouse(*form, QEvent::MouseButtonPress, QPoint(50, 50), Qt::RightButton, Qt::RightButton);
    PreviewMouse(*form, QEvent::MouseMove, QPoint(50, 65), Qt::RightButton);
    PreviewMouse(*form, QEvent::MouseButtonRelease, QPoint(50, 65), Qt::NoButton, Qt::RightButton);
    EXPECT_EQ(dragged.size(), QSize(30, 20));
    EXPECT_EQ(dragged.pixelColor(5, 5), QColor(Qt::yellow));
    // The middle of the 160 x 120 preview, not of the 30 x 20 picture.
    EXPECT_EQ(hotSpot, QPoint(80, 60));
    EXPECT_EQ(form->PicListBox->Count(), 1);  // a bitmap is never moved away
    EXPECT_EQ(views, 0);                      // the release ended the drag

    const QString tip = form->PreviewImage->toolTip();
    // The exception leaves the drag halfway. One message must appear, and the targets, the flag
    // and the hint must be restored on this path too.
    TDropSource::SetDragRunnerForTesting([](QDrag&) -> Qt::DropAction { throw Exception(QStringLiteral("kaputt")); });
    PreviewMouse(*form, QEvent::MouseButtonPress, QPoint(50, 50), Qt::LeftButton, Qt::LeftButton);
    PreviewMouse(*form, QEvent::MouseMove, QPoint(70, 50), Qt::LeftButton);
    EXPECT_EQ(boxes.Boxes.size(), 1u);
    EXPECT_TRUE(form->DropFileTarget.Registered());
    EXPECT_TRUE(form->DropFileTarget1.Registered());
    EXPECT_FALSE(form->DraggingOut());
    EXPECT_EQ(form->PreviewImage->toolTip(), tip);
}

TEST_F(PreviewFixture, ADocumentNamedRelativeToTheCurrentFolderFindsItsPicturesBesideIt) {
    // As the command line names it: relative to the current folder, with the
    // picture stored by its bare name beside the document.
    Picture("daneben.png", QSize(30, 20), Qt::blue);
    TLumivex show;
    TPicInfoObject record;
    record.FileName = QStringLiteral("daneben.png");
    show.Add(record);
    ASSERT_TRUE(show.SaveToFile(dir.filePath("Relativ.lvx")));
    // Depends on the folder the tests run in, so the path is computed rather than written out.
    const QString relative = QDir::current().relativeFilePath(dir.filePath("Relativ.lvx"));
    ASSERT_FALSE(QFileInfo(relative).isAbsolute());

    form->OpenShowFile(relative);
    EXPECT_EQ(form->FShowFileName, dir.filePath("Relativ.lvx"));
    // The size can only be known if the picture was found, and no line is selected by hand:
    // opening the document already fills the preview.
    EXPECT_EQ(form->ImageSizeLabel->text(), QStringLiteral("30 x 20"));
}
