#include "editor/ConfigLinks.h"

#include "core/Tools.h"
#include "editor/Config.h"
#include "editor/WinBackgroundUnit.h"
#include "platform/ui/Dialogs.h"

namespace {
// Said by every entry whose unit is not in the program yet.
void NotYetAvailable(const QString& what) {
    ShowMessage(QStringLiteral("%1 ist in dieser Version noch nicht verfügbar.").arg(what));
}
}  // namespace

namespace ConfigLinks {

void ShowShowOptions(TQxForm&) { NotYetAvailable(QStringLiteral("Der Dialog \"Lumivex-Einstellungen\"")); }

void ShowProgramOptions(TQxForm&) { NotYetAvailable(QStringLiteral("Der Dialog \"Programm-Einstellungen\"")); }

void ShowCDAssistent(TQxForm&) { NotYetAvailable(QStringLiteral("Der Zusammenstellungs-Assistent")); }

void ShowHTMLAssistent(TQxForm&) { NotYetAvailable(QStringLiteral("Der HTML-Assistent")); }

void ShowWallpaperSetup(TQxForm& form) {
    TWallpaperSetupContext context;
    context.SelCount = form.PicListBox->SelCount();
    context.MultiSelect = form.PicListBox->MultiSelect();
    if (const TPicInfoObject* current = form.Record(form.PicListBox->ItemIndex())) context.Current = *current;
    context.ShowFileName = form.FShowFileName;
    auto dialog = MakeForm<TWinBackgroundSetupDlg>(std::move(context));
    form.RunModal(*dialog);
}

bool SetAsWallpaper(TQxForm& form, const TPicInfoObject& record) {
    return ::SetAsWallpaper(record, form.WallpaperReferenceFile());
}

void PrintPicture(TQxForm&, TPicture&) { NotYetAvailable(QStringLiteral("Das Drucken")); }

void ShowTipOfTheDay(TQxForm& form, bool force) {
    // Tips at start stay quiet until the tip dialog is there.
    if (force) NotYetAvailable(QStringLiteral("Der Tipp des Tages"));
    (void)form;
}

}  // namespace ConfigLinks
