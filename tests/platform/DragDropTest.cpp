// Drop targets take local files with the actions they allow; sources hand
// their data, image and hot spot to the drag.
#include <QApplication>
#include <QDrag>
#include <QDropEvent>
#include <QListView>
#include <QMimeData>
#include <QUrl>
#include <QWidget>

#include "TestSupport.h"
#include "platform/ui/DragDrop.h"

namespace {

// The platform proposes an action from the keys: Shift for move.
Qt::DropAction Offer(QWidget* target, const QList<QUrl>& urls, Qt::DropActions actions,
                     Qt::KeyboardModifiers keys = Qt::NoModifier) {
    QMimeData data;
    data.setUrls(urls);
    QDragEnterEvent enter(QPoint(1, 1), actions, &data, Qt::NoButton, keys);
    QApplication::sendEvent(target, &enter);
    if (!enter.isAccepted()) return Qt::IgnoreAction;
    QDropEvent drop(QPointF(1, 1), actions, &data, Qt::NoButton, keys);
    QApplication::sendEvent(target, &drop);
    return drop.isAccepted() ? drop.dropAction() : Qt::IgnoreAction;
}

}  // namespace

TEST(DropFileTarget, TakesLocalFilesWithTheProposedActionOrCopy) {
    QWidget widget;
    TDropFileTarget target(dtCopy | dtMove);
    target.Register(&widget);
    QStringList dropped;
    TDragResult result = drNone;
    target.OnDrop = [&](TDragResult r) {
        dropped = target.Files;
        result = r;
    };
    const QList<QUrl> urls{QUrl::fromLocalFile("/tmp/a b.jpg"), QUrl("sftp://host/x.jpg"),
                           QUrl::fromLocalFile("/tmp/c.png")};
    const Qt::DropAction moved = Offer(&widget, urls, Qt::CopyAction | Qt::MoveAction, Qt::ShiftModifier);
    EXPECT_EQ(dropped, (QStringList{"/tmp/a b.jpg", "/tmp/c.png"}));
    EXPECT_EQ(result, moved == Qt::MoveAction ? drMove : drCopy);
    // The source offers what this target does not want: copy, else nothing.
    EXPECT_EQ(Offer(&widget, urls, Qt::MoveAction | Qt::LinkAction), Qt::MoveAction);
    EXPECT_EQ(Offer(&widget, urls, Qt::LinkAction), Qt::IgnoreAction);
    TDropFileTarget links(dtCopy | dtMove | dtLink);
    QWidget other;
    links.Register(&other);
    EXPECT_EQ(Offer(&other, urls, Qt::LinkAction), Qt::LinkAction);
    target.Unregister();
    EXPECT_FALSE(widget.acceptDrops());

    // A scroll area gets its drags on its viewport.
    QListView list;
    target.Register(&list);
    EXPECT_EQ(target.Control(), list.viewport());
    EXPECT_TRUE(list.viewport()->acceptDrops());
}

TEST(DropSource, HandsFilesImageAndHotSpotToTheDrag) {
    QWidget widget;
    TDropFileSource source(dtCopy | dtMove | dtLink);
    source.Files = {"/tmp/a.jpg"};
    source.DragImage = QPixmap(20, 10);
    source.HotSpot = QPoint(10, 26);
    TDragResult seen = drNone;
    source.OnDrop = [&](TDragResult r) { seen = r; };
    TDropSource::SetDragRunnerForTesting([](QDrag& drag) {
        EXPECT_EQ(drag.mimeData()->urls(), (QList<QUrl>{QUrl("file:///tmp/a.jpg")}));
        EXPECT_EQ(drag.pixmap().size(), QSize(20, 10));
        EXPECT_EQ(drag.hotSpot(), QPoint(10, 26));
        return Qt::MoveAction;
    });
    EXPECT_EQ(source.Execute(&widget), drMove);
    EXPECT_EQ(seen, drMove);
    // An action the source does not offer is no result.
    TDropBMPSource bitmap(dtCopy | dtMove);
    bitmap.Bitmap = QImage(4, 4, QImage::Format_RGB32);
    TDropSource::SetDragRunnerForTesting([](QDrag&) { return Qt::LinkAction; });
    EXPECT_EQ(bitmap.Execute(&widget), drNone);
    TDropSource::SetDragRunnerForTesting({});
}
