// The editor program: a slide show presented at once (-s), the wallpaper set
// from one (-b), or the editor's main window with a document to open.
#include <QApplication>

#include <exception>

#include "core/Tools.h"
#include "editor/EditorStart.h"
#include "platform/graphics/Graphics.h"
#include "platform/system/Application.h"
#include "platform/system/QuitSignals.h"

int main(int argc, char** argv) {
    GraphicsLimits::KeepFreedPictureMemory();
    QApplication app(argc, argv);
    QuitSignals::Install();
    Application::SetTitle(QStringLiteral("Tamo-Software Lumivex"));
    try {
        InitApplication();
        return RunEditor();
    } catch (...) {
        Application::HandleException(std::current_exception());
        return 1;
    }
}
