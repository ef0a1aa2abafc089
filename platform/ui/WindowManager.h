#pragma once
// Whether a window manager runs: on X11, whether the root window names a
// live _NET_SUPPORTING_WM_CHECK window. Without one nobody grants the full
// screen or restores a window's place. Other platforms answer yes.
#include <functional>

bool WindowManagerRuns();
// Tests answer the question themselves; an empty function asks the system.
void SetWindowManagerProbeForTesting(std::function<bool()> probe);
