// The image list: images kept at the list's size, drawn by index.
#include <QPainter>

#include "TestSupport.h"
#include "platform/ui/ImageList.h"

TEST(ImageList, DrawsByIndexAtItsSizeAndNothingForAMissingIndex) {
    TImageList list(16, 16);
    QImage big(32, 32, QImage::Format_ARGB32);
    big.fill(QColor(255, 0, 0, 128));
    EXPECT_EQ(list.Add(big), 0);
    EXPECT_EQ(list.Image(0).size(), QSize(16, 16));
    EXPECT_TRUE(list.Image(1).isNull());

    QImage target(40, 20, QImage::Format_RGB32);
    target.fill(Qt::blue);
    {
        QPainter p(&target);
        list.DrawingStyle = dsTransparent;
        list.Draw(p, 0, 0, 0);
        list.DrawingStyle = dsNormal;
        list.BkColor = Qt::white;
        list.Draw(p, 20, 0, 0);
        list.Draw(p, 0, 0, 5);
    }
    // Half-transparent red over blue, and over the white background.
    EXPECT_GT(target.pixelColor(8, 8).blue(), 100);
    EXPECT_GT(target.pixelColor(8, 8).red(), 100);
    EXPECT_EQ(target.pixelColor(28, 8).blue(), target.pixelColor(28, 8).green());
    EXPECT_EQ(target.pixelColor(38, 8), QColor(Qt::blue));  // outside both images
    list.SetSize(8, 8);
    EXPECT_EQ(list.Count(), 0);
}
