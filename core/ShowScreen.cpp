// The show window on the screen: full screen or the designed place in window
// mode, with or without a window manager to grant either.
#include "core/Show.h"

#include "platform/system/Application.h"
#include "platform/ui/WindowManager.h"

#include <QMoveEvent>
#include <QScreen>
#include <QTimer>
#include <QWindow>

#include <algorithm>

namespace {

// Where the window's frame goes in window mode, from the screen's top left.
constexpr QPoint DesignedPlace(378, 221);
// How long a window manager may take to grant full screen.
constexpr int FullScreenGrace = 2000;  // ms

}  // namespace

QRect FitWindowIntoArea(const QRect& designed, const QRect& available) {
    if (available.isEmpty()) return designed;
    const int width = std::min(designed.width(), available.width());
    const int height = std::min(designed.height(), available.height());
    const int left =
        std::max(available.left(), std::min(designed.left(), available.left() + available.width() - width));
    const int top = std::max(available.top(), std::min(designed.top(), available.top() + available.height() - height));
    return QRect(left, top, width, height);
}

bool TShowForm::FullScreen() const { return windowState() & Qt::WindowFullScreen; }

void TShowForm::SetWindowMode(bool fullScreen) {
    if (!isVisible()) {
        // Taken over when the window is shown.
        setWindowState(fullScreen ? Qt::WindowFullScreen : Qt::WindowNoState);
        return;
    }
    if (fullScreen) {
        showFullScreen();
        EnsureFullScreenSize();
    } else {
        showNormal();
        // Nobody restores the window's place without a window manager.
        if (!WindowManagerRuns()) PlaceInWindowMode();
    }
}

void TShowForm::EnsureFullScreenSize() {
    // Without a window manager (a kiosk's bare X server) nobody grants the
    // full-screen state: the window takes the screen itself, at once, so the
    // first picture need not wait. A window manager gets a moment first.
    if (!WindowManagerRuns()) {
        TakeFullScreen();
        return;
    }
    QTimer::singleShot(FullScreenGrace, this, Handler([this] {
                           if (isVisible()) TakeFullScreen();
                       }));
}

void TShowForm::TakeFullScreen() {
    const QScreen* area = screen();
    if (!FullScreen() || !area || geometry() == area->geometry()) return;
    setGeometry(area->geometry());
    // Moving a window ends its full-screen state.
    setWindowState(windowState() | Qt::WindowFullScreen);
}

void TShowForm::PlaceInWindowMode() {
    const QScreen* area = screen();
    if (!area) return;
    // Known once a window manager has framed the shown window, else none.
    const QWindow* window = windowHandle();
    const QMargins frame = window && isVisible() ? window->frameMargins() : QMargins();
    const QRect designed(area->geometry().topLeft() + DesignedPlace, FDesignedSize.grownBy(frame));
    const QRect placed = FitWindowIntoArea(designed, area->availableGeometry());
    resize(placed.size().shrunkBy(frame));
    move(placed.topLeft());
    FPlacedSize = size();
}

void TShowForm::PlaceAgainWithTheFrame() {
    // The first placement knew no frame; once the window manager has framed
    // the window in window mode, the frame must fit into the area too.
    if (FPlacedWithFrame || !isVisible() || FullScreen() || !windowHandle() || windowHandle()->frameMargins().isNull())
        return;
    FPlacedWithFrame = true;
    // A window sized otherwise since keeps that size.
    if (size() == FPlacedSize) PlaceInWindowMode();
}

void TShowForm::moveEvent(QMoveEvent* event) {
    TForm::moveEvent(event);
    Guarded([this] { PlaceAgainWithTheFrame(); });
}
