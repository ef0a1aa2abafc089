#include "editor/Preview.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWindow>

#include <algorithm>

#include "core/Show.h"
#include "platform/graphics/Graphics.h"
#include "platform/system/Application.h"

TPreviewForm* PreviewForm = nullptr;

namespace {
constexpr int BoxBorder = 2;
}

TPreviewPlacement PlacePreviewWindow(QSize picture, QPoint topLeft, QMargins frame, const QRect& available) {
    const int pw = std::max(1, picture.width()), ph = std::max(1, picture.height());
    const QSize border(2 * BoxBorder + frame.left() + frame.right(), 2 * BoxBorder + frame.top() + frame.bottom());
    QSize shown(pw, ph);
    if (!available.isEmpty()) {
        const int rw = std::max(1, available.width() - border.width());
        const int rh = std::max(1, available.height() - border.height());
        if (pw > rw || ph > rh) {
            // The side that is tighter decides; the other follows, cut.
            if (qint64(rw) * ph <= qint64(rh) * pw)
                shown = QSize(rw, int(std::max<qint64>(1, qint64(ph) * rw / pw)));
            else
                shown = QSize(int(std::max<qint64>(1, qint64(pw) * rh / ph)), rh);
        }
    }
    const QRect window = FitWindowIntoArea(QRect(topLeft, shown + border), available);
    return {window, shown};
}

TPreviewForm::TPreviewForm() : TForm(Qt::Window) {
    setFont(DefaultFormFont());
    setupUi(this);
    ::PreviewForm = this;
    SetPosition(poScreenCenter);
    SetKeyPreview(true);
    Image1->SetStretch(true);  // a picture larger than the screen shows smaller
}

TPreviewForm::~TPreviewForm() {
    if (::PreviewForm == this) ::PreviewForm = nullptr;
}

void TPreviewForm::PictureLoaded() {
    const TPicture& picture = Image1->Picture();
    Image1->resize(std::max(1, picture.Width()), std::max(1, picture.Height()));
    Image1->PictureChanged();
}

void TPreviewForm::FormActivate() { Place(); }

void TPreviewForm::Place() {
    const QSize picture(Image1->Picture().Width(), Image1->Picture().Height());
    const QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen();
    const QRect area = s ? s->availableGeometry() : QRect();
    // Known once a window manager has framed the shown window, else none.
    const QWindow* window = windowHandle();
    const QMargins frame = window && isVisible() ? window->frameMargins() : QMargins();
    FPlacedWithFrame = !frame.isNull();
    const TPreviewPlacement placed = PlacePreviewWindow(picture, frameGeometry().topLeft(), frame, area);
    Image1->resize(placed.Picture);
    // The user may shrink the window (the box scrolls), never enlarge it
    // beyond the picture.
    const QSize client = placed.Window.size().shrunkBy(frame);
    setMinimumSize(1, 1);
    setMaximumSize(client);
    resize(client);
    move(placed.Window.topLeft());
    FPlacedSize = size();
}

void TPreviewForm::moveEvent(QMoveEvent* event) {
    TForm::moveEvent(event);
    // The first placement knew no frame; once the window manager has framed
    // the window, the frame must fit into the area too.
    if (FPlacedWithFrame || !isVisible() || !windowHandle() || windowHandle()->frameMargins().isNull()) return;
    Guarded([this] {
        if (size() == FPlacedSize)
            Place();
        else
            FPlacedWithFrame = true;  // sized by the user since
    });
}

void TPreviewForm::FormKeyDown(int& Key, Qt::KeyboardModifiers Shift) {
    if (Key == Qt::Key_Escape && !(Shift & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier))) {
        Key = 0;
        Close();
    }
}
