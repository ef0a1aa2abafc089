#pragma once
// The desktop wallpaper, set through the running desktop's own interface:
// gsettings on the GNOME family, plasma-apply-wallpaperimage on Plasma,
// xfconf-query on XFCE, else the desktop portal. Tools run with argument
// lists and a time-out, never through a shell.
#include <QDBusConnection>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace Wallpaper {

// Where the wallpaper bitmap is kept: $XDG_DATA_HOME/Lumivex/ (created),
// empty when there is no such folder and none can be made.
QString Folder();

// Makes the picture file at the absolute path the wallpaper. persist: keep
// it beyond this session (the desktops named above always do). screens: the
// names of the connected screens, for a desktop that keeps one picture per
// monitor and has none yet. False when the desktop refused or did not
// answer; the reason goes to stderr as one line, never into a box.
bool Set(const QString& path, bool persist, const QStringList& screens = {});

// How long a tool or the portal may take; the wait for the Plasma shell
// at login.
struct TTimeouts {
    int ToolMs = 10000;
    int PlasmaWaitMs = 30000;
    int PortalMs = 60000;
};

// Tests: a backend in place of the desktop; timeouts; the session bus.
using TBackend = std::function<bool(const QString& path, bool persist)>;
void SetBackendForTesting(TBackend backend);  // empty restores the desktop
void SetTimeoutsForTesting(const TTimeouts& timeouts);
void SetBusForTesting(std::optional<QDBusConnection> bus);

}  // namespace Wallpaper
