#include "editor/EditorStart.h"

#include "core/Logo.h"
#include "core/Setup.h"
#include "core/Show.h"
#include "core/Speed.h"
#include "core/Tools.h"
#include "editor/EditorWindows.h"
#include "editor/Parameters.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/MainForm.h"

#include <QFileInfo>

int RunShow(const QString& FileName) {
    // The value as given, before any expansion of the path.
    if (!QFileInfo(FileName).isFile()) {
        MessageDlg(QStringLiteral("Die Datei \"%1\" wurde nicht gefunden!\r\rDie Lumivex kann deshalb nicht gezeigt "
                                  "werden.")
                       .arg(FileName),
                   mtError, mbCancel);
        return 1;
    }
    auto show = MakeForm<TShowForm>();
    Application::SetMainForm(show.get());
    // Created as the editor always has it, and never shown on this path.
    auto logo = MakeForm<TLogoForm>();
    auto speed = MakeForm<TSpeedChgForm>();

    // A document that cannot be loaded has its message shown and closes the
    // window; the loop then does not run.
    show->LoadAndStart(FileName);
    const bool loaded = show->FShow != nullptr;
    Application::Run(show.get());

    Application::SetMainForm(nullptr);
    return loaded ? 0 : 1;
}

int RunWallpaperChange(const QString& FileName) { return ChangeWallpaperFromShow(FileName) ? 0 : 1; }

int RunEditor() {
    // The shuffled play orders need no seeding here: Qt's generator is
    // seeded by the system at every start.
    SetParamParsing(true);
    struct TParsingOff {
        ~TParsingOff() { SetParamParsing(false); }
    } off;
    if (SwitchPresent(QLatin1Char('S'))) return RunShow(GetSwitchValue(QLatin1Char('S')));
    if (SwitchPresent(QLatin1Char('B'))) return RunWallpaperChange(GetSwitchValue(QLatin1Char('B')));
    const TEditorWindows windows(NonSwitchCount() > 0 ? GetNonSwitchParam(1) : QString());
    return Application::Run(windows.MainForm());
}
