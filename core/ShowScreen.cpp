// The show window on the screen: full screen or the designed place in window
// mode, with or without a window manager to grant either.
#include "core/Show.h"

#include "platform/system/Application.h"

#include <QGuiApplication>
#include <QMoveEvent>
#include <QScreen>
#include <QTimer>
#include <QWindow>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>

#if LUMIVEX_HAVE_XCB
#include <xcb/xcb.h>
#endif

namespace {

// Where the window's frame goes in window mode, from the screen's top left.
constexpr QPoint DesignedPlace(378, 221);
// How long a window manager may take to grant full screen.
constexpr int FullScreenGrace = 2000;  // ms

std::function<bool()>& WindowManagerProbe() {
    static std::function<bool()> probe;
    return probe;
}

#if LUMIVEX_HAVE_XCB
template <class Reply>
using XcbReply = std::unique_ptr<Reply, decltype(&std::free)>;

// The window named by a window's _NET_SUPPORTING_WM_CHECK, else none. A
// window that is gone answers none (and its error is not left for Qt's
// event reader to report).
xcb_window_t CheckWindowOf(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t check) {
    const xcb_get_property_cookie_t cookie = xcb_get_property(connection, 0, window, check, XCB_ATOM_WINDOW, 0, 1);
    xcb_generic_error_t* error = nullptr;
    const XcbReply<xcb_get_property_reply_t> reply(xcb_get_property_reply(connection, cookie, &error), &std::free);
    std::free(error);
    if (!reply || reply->type != XCB_ATOM_WINDOW || reply->format != 32 ||
        xcb_get_property_value_length(reply.get()) < int(sizeof(xcb_window_t)))
        return XCB_WINDOW_NONE;
    xcb_window_t named = XCB_WINDOW_NONE;
    std::memcpy(&named, xcb_get_property_value(reply.get()), sizeof named);
    return named;
}

// The freedesktop check: the root names a window that names itself, so a
// property left behind by a window manager that has ended does not count.
bool X11WindowManagerRuns(xcb_connection_t* connection) {
    static const char name[] = "_NET_SUPPORTING_WM_CHECK";
    const xcb_intern_atom_cookie_t cookie = xcb_intern_atom(connection, 1, std::uint16_t(sizeof name - 1), name);
    xcb_generic_error_t* error = nullptr;
    const XcbReply<xcb_intern_atom_reply_t> atom(xcb_intern_atom_reply(connection, cookie, &error), &std::free);
    std::free(error);
    if (!atom || atom->atom == XCB_ATOM_NONE) return false;
    for (xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(connection)); it.rem > 0;
         xcb_screen_next(&it)) {
        const xcb_window_t named = CheckWindowOf(connection, it.data->root, atom->atom);
        if (named != XCB_WINDOW_NONE && CheckWindowOf(connection, named, atom->atom) == named) return true;
    }
    return false;
}
#endif

bool SystemWindowManagerRuns() {
#if LUMIVEX_HAVE_XCB
    if (auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr)
        if (xcb_connection_t* connection = x11->connection()) return X11WindowManagerRuns(connection);
#endif
    // Wayland compositors and the offscreen platform grant what is asked.
    return true;
}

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

bool WindowManagerRuns() {
    if (const std::function<bool()>& probe = WindowManagerProbe()) return probe();
    return SystemWindowManagerRuns();
}

void SetWindowManagerProbeForTesting(std::function<bool()> probe) { WindowManagerProbe() = std::move(probe); }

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
