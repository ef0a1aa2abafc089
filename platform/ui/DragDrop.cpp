#include "platform/ui/DragDrop.h"

#include <QAbstractScrollArea>
#include <QDrag>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QEventLoop>
#include <QMimeData>
#include <QPointer>
#include <QTimer>
#include <QUrl>
#include <QWidget>

#include <functional>
#include <memory>

#include "platform/system/Application.h"

namespace {

TDropSource::TDragRunner gRunner;

Qt::DropActions ToActions(TDragTypes types) {
    Qt::DropActions actions;
    if (types & dtCopy) actions |= Qt::CopyAction;
    if (types & dtMove) actions |= Qt::MoveAction;
    if (types & dtLink) actions |= Qt::LinkAction;
    return actions;
}

TDragResult ToResult(Qt::DropAction action) {
    switch (action) {
    case Qt::CopyAction: return drCopy;
    case Qt::MoveAction: return drMove;
    case Qt::LinkAction: return drLink;
    default: return drNone;
    }
}

}  // namespace

// --- Targets -------------------------------------------------------------------

TDropTarget::~TDropTarget() { Unregister(); }

void TDropTarget::Register(QWidget* control) {
    Unregister();
    // A scroll area gets its drags on its viewport.
    if (auto* area = qobject_cast<QAbstractScrollArea*>(control)) control = area->viewport();
    // FControl holds the viewport rather than the scroll area, so the comparison in eventFilter
    // and the clean-up in Unregister meet the widget that carries the filter.
    FControl = control;
    control->setAcceptDrops(true);
    control->installEventFilter(this);
}

void TDropTarget::Unregister() {
    // FControl is a QPointer and turns null when the widget is destroyed, so there is nothing left
    // to undo then.
    if (!FControl) return;
    FControl->removeEventFilter(this);
    FControl->setAcceptDrops(false);
    FControl = nullptr;
}

TDropFileTarget::TDropFileTarget(TDragTypes dragTypes, QObject* owner) : TDropTarget(owner), DragTypes(dragTypes) {}

Qt::DropActions TDropFileTarget::Allowed() const { return ToActions(DragTypes); }

QStringList TDropFileTarget::LocalFiles(const QMimeData& data) {
    QStringList files;
    for (const QUrl& url : data.urls())
        if (url.isLocalFile()) files << url.toLocalFile();
    return files;
}

bool TDropFileTarget::Accept(QDropEvent& event) const {
    // What remains is offered by the source and also in DragTypes. If the source offers copy and
    // move and proposes move, but the target has only dtCopy, the proposal fails and the loop
    // picks copy.
    const Qt::DropActions possible = event.possibleActions() & Allowed();
    if (!event.mimeData()->hasUrls() || !possible) return false;
    // The proposed action when it is allowed, else copy, else what is left.
    if (possible & event.proposedAction()) {
        event.acceptProposedAction();
        return true;
    }
    for (Qt::DropAction action : {Qt::CopyAction, Qt::MoveAction, Qt::LinkAction}) {
        if (possible & action) {
            event.setDropAction(action);
            event.accept();
            return true;
        }
    }
    return false;
}

bool TDropFileTarget::eventFilter(QObject* watched, QEvent* event) {
    if (watched != Control()) return QObject::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        // Qt derives the enter and move events from QDropEvent, so this cast and Accept serve all
        // three kinds. Returning true, also after a refusal, keeps the control's own drag handling
        // from running.
        auto* drop = static_cast<QDropEvent*>(event);
        if (!Accept(*drop)) drop->ignore();
        return true;
    }
    case QEvent::Drop: {
        auto* drop = static_cast<QDropEvent*>(event);
        // The drop is an event of its own, so its action is settled again; ToResult below reads
        // the action that Accept left in it.
        if (!Accept(*drop)) {
            drop->ignore();
            return true;
        }
        // Accept asks only for URLs, not for local ones, so OnDrop can meet an empty Files when a
        // drop held nothing but remote URLs.
        Files = LocalFiles(*drop->mimeData());
        const TDragResult result = ToResult(drop->dropAction());
        if (OnDrop) Guarded([&] { OnDrop(result); });
        Files.clear();
        return true;
    }
    default: return QObject::eventFilter(watched, event);
    }
}

bool TDropDummy::eventFilter(QObject* watched, QEvent* event) {
    if (watched == Control() &&
        (event->type() == QEvent::DragEnter || event->type() == QEvent::DragMove || event->type() == QEvent::Drop)) {
        static_cast<QDropEvent*>(event)->ignore();
        return true;
    }
    return QObject::eventFilter(watched, event);
}

// --- Sources ---------------------------------------------------------------------

void TDropSource::SetDragRunnerForTesting(TDragRunner runner) { gRunner = std::move(runner); }

TDragResult TDropSource::Run(QWidget* source, QMimeData* data) {
    // Qt frees the drag and its data once the target is done with them: a
    // target in another program fetches the data after the drop.
    auto* drag = new QDrag(source);
    drag->setMimeData(data);
    if (!DragImage.isNull()) {
        drag->setPixmap(DragImage);
        drag->setHotSpot(HotSpot);
    }
    const Qt::DropActions actions = ToActions(DragTypes);
    Qt::DropAction done = Qt::IgnoreAction;
    if (gRunner) {
        done = gRunner(*drag);
        drag->deleteLater();
    } else {
        done = drag->exec(actions, Qt::CopyAction);
    }
    // A result the source does not offer counts as none.
    return actions & done ? ToResult(done) : drNone;
}

namespace {

// The file list of a drag; notes when the target fetches it. The note
// outlives the data, which Qt frees once the target is done.
class TOfferedFiles : public QMimeData {
public:
    explicit TOfferedFiles(std::shared_ptr<bool> fetched) : FFetched(std::move(fetched)) {}

protected:
    QVariant retrieveData(const QString& mimeType, QMetaType type) const override {
        if (hasFormat(mimeType)) *FFetched = true;
        return QMimeData::retrieveData(mimeType, type);
    }

private:
    std::shared_ptr<bool> FFetched;
};

}  // namespace

TDragResult TDropFileSource::Execute(QWidget* source) {
    const auto fetched = std::make_shared<bool>(false);
    auto* data = new TOfferedFiles(fetched);
    QList<QUrl> urls;
    for (const QString& f : Files) urls << QUrl::fromLocalFile(f);
    data->setUrls(urls);
    const QPointer<TOfferedFiles> offered(data);
    TDragResult result = Run(source, data);
    // A move takes the files away only when the other side has them. A
    // target in another program fetches them after the drop: wait for that,
    // or for the target to be done without them, a few seconds at most.
    if (result == drMove && !*fetched && offered) {
        QEventLoop loop;
        QTimer look;
        QObject::connect(&look, &QTimer::timeout, &loop, [&] {
            if (*fetched || !offered) loop.quit();
        });
        look.start(10);
        QTimer::singleShot(5000, &loop, &QEventLoop::quit);
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    }
    if (result == drMove && !*fetched) result = drNone;
    if (result != drNone && OnDrop) OnDrop(result);
    return result;
}

TDragResult TDropBMPSource::Execute(QWidget* source) {
    auto* data = new QMimeData;
    data->setImageData(Bitmap);
    return Run(source, data);
}
