// Drop targets take local files with the actions they allow; sources hand
// their data, image and hot spot to the drag.
#include <QApplication>
#include <QDrag>
#include <QDropEvent>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QListView>
#include <QMimeData>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <QWidget>

#include "TestSupport.h"
#include "XvfbSupport.h"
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

// --- Across programs, on an X server -------------------------------------------

namespace {

// Runs xdotool with the arguments (pointer and keys through XTEST).
void Xdo(const QStringList& arguments) { EXPECT_EQ(QProcess::execute("xdotool", arguments), 0) << "xdotool failed"; }

}  // namespace

// Runs in a child under Xvfb (DragOutOnX11Server below); skipped elsewhere.
// A drop target in another program fetches the files after the drop; a move
// removes them here only when it has taken them.
TEST(DragOutOnX11, AnotherProgramGetsTheFilesAndAMoveCountsOnlyWhenItTookThem) {
    if (QGuiApplication::platformName() != "xcb") GTEST_SKIP() << "needs an X server: DragOutOnX11Server runs it";
    struct Case {
        const char* name;
        const char* targetReads;
        TDragResult result;
    };
    for (const Case c : {Case{"the target takes the files", "read", drMove},
                         Case{"the target says move without taking them", "ignore", drNone}}) {
        QProcess target;
        QByteArray said;
        QObject::connect(&target, &QProcess::readyReadStandardOutput, [&] { said += target.readAllStandardOutput(); });
        target.start(QCoreApplication::applicationDirPath() + "/lvx_drop_target",
                     {"500", "100", "300", "300", "move", c.targetReads});
        ASSERT_TRUE(QTest::qWaitFor([&] { return said.contains("ready\n"); }, 10000)) << c.name;

        QWidget source;
        source.setGeometry(50, 100, 200, 200);
        source.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&source)) << c.name;
        TDropFileSource drag(dtCopy | dtMove | dtLink);
        drag.Files = {"/tmp/ein bild.jpg", "/tmp/zwei.png"};
        TDragResult seen = drNone;
        int drops = 0;
        drag.OnDrop = [&](TDragResult r) {
            seen = r;
            ++drops;
        };
        Xdo({"mousemove", "150", "200", "mousedown", "1"});
        ASSERT_TRUE(QTest::qWaitFor([] { return QGuiApplication::mouseButtons() & Qt::LeftButton; }, 10000));

        // The drag's own loop runs until the drop: the pointer moves on from
        // within it, onto the target and over it until the target takes the
        // drag, then lets go.
        int step = 0;
        QTimer hand;
        QObject::connect(&hand, &QTimer::timeout, [&] {
            if (said.contains("over\n")) {
                hand.stop();
                Xdo({"mouseup", "1"});
                return;
            }
            ++step;
            Xdo({"mousemove", QString::number(600 + step % 20), "250"});
        });
        hand.start(20);
        const TDragResult result = drag.Execute(&source);
        hand.stop();
        EXPECT_TRUE(said.contains("over\n")) << c.name << said.toStdString();
        ASSERT_TRUE(QTest::qWaitFor([&] { return said.contains("dropped"); }, 10000)) << c.name;
        if (std::string(c.targetReads) == "read") {
            EXPECT_TRUE(said.contains("dropped 2\nurl file:///tmp/ein bild.jpg\nurl file:///tmp/zwei.png\n"))
                << said.toStdString();
        }
        EXPECT_EQ(result, c.result) << c.name;
        EXPECT_EQ(drops, c.result == drNone ? 0 : 1) << c.name;
        EXPECT_EQ(seen, c.result) << c.name;
        target.kill();
        target.waitForFinished(5000);
    }
}

TEST(DragOutOnX11Server, RunsTheDragTestsUnderXvfbWithoutAWindowManager) {
    if (!TXvfb::Installed()) GTEST_SKIP() << "Xvfb is not installed";
    ASSERT_FALSE(QStandardPaths::findExecutable("xdotool").isEmpty()) << "xdotool is missing: tools/install-deps";
    TXvfb server;
    ASSERT_TRUE(server.Start()) << "Xvfb did not start";
    const TChildTests run = RunTestsOnServer(server, "DragOutOnX11.*", 60000);
    ASSERT_TRUE(run.Finished) << "the test under Xvfb hangs";
    EXPECT_EQ(run.ExitCode, 0) << run.Output.toStdString();
    EXPECT_TRUE(run.Output.contains("[  PASSED  ] 1 test")) << run.Output.toStdString();
    EXPECT_FALSE(run.Output.contains("SKIPPED")) << run.Output.toStdString();
}
