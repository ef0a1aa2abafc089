/*
 * Passes a URL to the installed opener or, without one, to QDesktopServices, returning its result.
 */
#include "platform/ui/Shell.h"

#include <QDesktopServices>

namespace {
Shell::TOpener gOpener;
}

bool Shell::OpenURL(const QUrl& url) {
    if (gOpener) return gOpener(url);
    return QDesktopServices::openUrl(url);
}

void Shell::SetOpenerForTesting(TOpener opener) { gOpener = std::move(opener); }
