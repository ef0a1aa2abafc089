// The player program: presents one document, named on the command line or
// chosen in the open dialog.
#include <QApplication>

#include "core/Tools.h"
#include "platform/graphics/Graphics.h"
#include "platform/system/Application.h"
#include "platform/system/QuitSignals.h"
#include "player/PlayerShow.h"

int main(int argc, char** argv) {
    // The arguments as the system gave them, before Qt takes its own.
    Application::SetArguments(argc, argv);
    const QStringList arguments = Application::Arguments();
    GraphicsLimits::KeepFreedPictureMemory();
    QApplication app(argc, argv);
    QuitSignals::Install();
    InitApplication();
    return RunPlayer(arguments);
}
