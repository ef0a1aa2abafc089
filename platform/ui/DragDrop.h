#pragma once
// Drag and drop as the forms know it: file drop targets on controls, a
// target that takes nothing, and sources that drag file names or a bitmap
// out of the program.
//
// Targets take text/uri-list as file managers send it; at the drop only
// local files are taken, in the order the source gave them. Sources run a
// QDrag: file names as absolute file:// URLs, a bitmap as image data, each
// with a drag image and its hot spot. Tests answer the drag in place of the
// desktop.
#include <QImage>
#include <QObject>
#include <QPixmap>
#include <QPoint>
#include <QPointer>
#include <QStringList>

#include <functional>

class QDrag;
class QDropEvent;
class QWidget;

enum TDragType : unsigned { dtCopy = 1u << 0, dtMove = 1u << 1, dtLink = 1u << 2 };
using TDragTypes = unsigned;
enum TDragResult { drNone, drCopy, drMove, drLink };

// What both targets have: the control whose drags they answer.
class TDropTarget : public QObject {
public:
    ~TDropTarget() override;

    // Answers the drags on the control (a scroll area's viewport) until
    // Unregister or the control's end.
    void Register(QWidget* control);
    void Unregister();
    bool Registered() const { return FControl != nullptr; }
    QWidget* Control() const { return FControl; }  // the widget that gets the drags

protected:
    explicit TDropTarget(QObject* owner) : QObject(owner) {}

private:
    QPointer<QWidget> FControl;
};

class TDropFileTarget : public TDropTarget {
public:
    explicit TDropFileTarget(TDragTypes dragTypes, QObject* owner = nullptr);

    TDragTypes DragTypes;
    // The dropped local files, valid in OnDrop.
    QStringList Files;
    // Called under Guarded with the drop's result.
    std::function<void(TDragResult result)> OnDrop;

    // The local files of a drag's data, in its order (remote URLs left out).
    static QStringList LocalFiles(const class QMimeData& data);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    Qt::DropActions Allowed() const;
    bool Accept(QDropEvent& event) const;
};

// The window's own target: takes nothing, so a drag over the window shows
// that it cannot be dropped there.
class TDropDummy : public TDropTarget {
public:
    explicit TDropDummy(QObject* owner = nullptr) : TDropTarget(owner) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

// What every drag source has: its drag types, image and hot spot.
class TDropSource {
public:
    explicit TDropSource(TDragTypes dragTypes) : DragTypes(dragTypes) {}
    TDragTypes DragTypes;
    QPixmap DragImage;  // none: the platform's own
    QPoint HotSpot;     // the point of the image under the pointer

    // Answers a drag in place of the desktop (tests); empty restores.
    using TDragRunner = std::function<Qt::DropAction(QDrag& drag)>;
    static void SetDragRunnerForTesting(TDragRunner runner);

protected:
    // Runs the drag with the data; the proposed action is copy.
    TDragResult Run(QWidget* source, class QMimeData* data);
};

class TDropFileSource : public TDropSource {
public:
    using TDropSource::TDropSource;
    QStringList Files;  // absolute paths
    // Calls OnDrop with the result when the drag ended in a drop.
    TDragResult Execute(QWidget* source);
    std::function<void(TDragResult result)> OnDrop;
};

class TDropBMPSource : public TDropSource {
public:
    using TDropSource::TDropSource;
    QImage Bitmap;
    TDragResult Execute(QWidget* source);
};
