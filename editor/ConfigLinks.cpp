#include "editor/ConfigLinks.h"

#include "editor/Config.h"
#include "platform/ui/Dialogs.h"
#include "publish/HtmlAssistentForm.h"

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

void ShowHTMLAssistent(TQxForm& form) {
    // The wizard works on copies of the lines; it changes nothing here.
    std::vector<TWebAlbumLine> lines;
    for (int i = 0; i < form.PicListBox->Count(); ++i)
        if (const TPicInfoObject* record = form.Record(i)) lines.push_back({form.PicListBox->GetChecked(i), *record});
    auto wizard = MakeForm<THTMLAssistent>(std::move(lines), form.FShowFileName);
    wizard->ShowModal();
}

void ShowWallpaperSetup(TQxForm&) { NotYetAvailable(QStringLiteral("Die Einstellung des Desktop-Hintergrundbildes")); }

bool SetAsWallpaper(TPicInfoObject&) {
    NotYetAvailable(QStringLiteral("Das Desktop-Hintergrundbild"));
    return false;
}

void PrintPicture(TQxForm&, TPicture&) { NotYetAvailable(QStringLiteral("Das Drucken")); }

void ShowTipOfTheDay(TQxForm& form, bool force) {
    // Tips at start stay quiet until the tip dialog is there.
    if (force) NotYetAvailable(QStringLiteral("Der Tipp des Tages"));
    (void)form;
}

}  // namespace ConfigLinks
