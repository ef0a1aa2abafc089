#include "platform/ui/WindowManager.h"

#include <QGuiApplication>

#include <cstdlib>
#include <cstring>
#include <memory>

#if LUMIVEX_HAVE_XCB
#include <xcb/xcb.h>
#endif

namespace {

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

bool WindowManagerRuns() {
    if (const std::function<bool()>& probe = WindowManagerProbe()) return probe();
    return SystemWindowManagerRuns();
}

void SetWindowManagerProbeForTesting(std::function<bool()> probe) { WindowManagerProbe() = std::move(probe); }
