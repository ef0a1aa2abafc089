#pragma once
// Opens a URL with the desktop's program for it (a file:// URL, a web
// page); never through a shell command line. Tests install an opener.
#include <QUrl>

#include <functional>

namespace Shell {
// The desktop's answer; callers that say nothing on failure ignore it.
bool OpenURL(const QUrl& url);

using TOpener = std::function<bool(const QUrl& url)>;
void SetOpenerForTesting(TOpener opener);  // empty restores
}  // namespace Shell
