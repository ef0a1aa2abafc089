// A drop target in a program of its own, for drags that leave the program
// under test. Arguments: x y width height, the action it takes (copy or
// move) and whether it reads the files (read or ignore). It writes one line
// when it is on the screen ("ready"), when a drag is over it ("over"), and
// at the drop ("dropped N" and one "url ..." line each, or "dropped unread").
#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QTimer>
#include <QUrl>
#include <QWidget>

#include <cstdio>

namespace {

void Say(const QByteArray& line) {
    std::fwrite(line.constData(), 1, std::size_t(line.size()), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

class Target : public QWidget {
public:
    Target(Qt::DropAction action, bool read) : FAction(action), FRead(read) { setAcceptDrops(true); }

protected:
    void dragEnterEvent(QDragEnterEvent* event) override { Take(*event); }
    void dragMoveEvent(QDragMoveEvent* event) override {
        if (Take(*event) && !FOver) {
            FOver = true;
            Say("over");
        }
    }
    void dropEvent(QDropEvent* event) override {
        if (!Take(*event)) return;
        if (!FRead) {
            Say("dropped unread");
            return;
        }
        const QList<QUrl> urls = event->mimeData()->urls();
        Say("dropped " + QByteArray::number(urls.size()));
        for (const QUrl& url : urls) Say("url " + url.toString().toUtf8());
    }
    void showEvent(QShowEvent*) override {
        QTimer::singleShot(0, this, [] { Say("ready"); });
    }

private:
    bool Take(QDropEvent& event) {
        if (!event.mimeData()->hasUrls() || !(event.possibleActions() & FAction)) {
            event.ignore();
            return false;
        }
        event.setDropAction(FAction);
        event.accept();
        return true;
    }
    Qt::DropAction FAction;
    bool FRead;
    bool FOver = false;
};

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const QStringList a = QCoreApplication::arguments();
    if (a.size() != 7) {
        std::fprintf(stderr, "usage: %s x y width height copy|move read|ignore\n", argv[0]);
        return 2;
    }
    Target target(a[5] == "move" ? Qt::MoveAction : Qt::CopyAction, a[6] == "read");
    target.setWindowTitle("Ablage");
    target.setGeometry(a[1].toInt(), a[2].toInt(), a[3].toInt(), a[4].toInt());
    target.show();
    return app.exec();
}
