/*
 * Runs the font and colour dialogs, each starting from the value its object holds and changing it
 * on confirmation. Installed answers, shared by all dialog objects, are asked first and work
 * directly on that value.
 */
#include "platform/ui/StdDialogs.h"

#include "platform/graphics/Graphics.h"

#include <QColorDialog>
#include <QFontDialog>
#include <QPointer>

namespace {
StdDialogs::TFontAnswer FontAnswer;
StdDialogs::TColorAnswer ColorAnswer;
}  // namespace

void StdDialogs::SetFontAnswerForTesting(TFontAnswer answer) { FontAnswer = std::move(answer); }
void StdDialogs::SetColorAnswerForTesting(TColorAnswer answer) { ColorAnswer = std::move(answer); }

TFontDialog::TFontDialog() : Font(DefaultFormFont()) {}

bool TFontDialog::Execute(QWidget* parent) {
    if (FontAnswer) return FontAnswer(Font);
    bool ok = false;
    const QFont chosen = QFontDialog::getFont(&ok, Font, parent, QStringLiteral("Schriftart"));
    // On cancel getFont returns the initial font, so only ok tells whether the user confirmed.
    if (ok) Font = chosen;
    return ok;
}

bool TColorDialog::Execute(QWidget* parent) {
    if (ColorAnswer) return ColorAnswer(Color);
    const QColor chosen = QColorDialog::getColor(ToQColor(Color), parent, QStringLiteral("Farbe"));
    // An invalid colour is how getColor reports a cancel; Color then stays as it was.
    if (!chosen.isValid()) return false;
    Color = FromQColor(chosen);
    return true;
}
