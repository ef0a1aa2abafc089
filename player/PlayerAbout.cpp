/*
 * Fills the player's about box: the base class receives the thanks text, then the constructor sets
 * title and link, fits the captions and finally calls StartThanksAfter.
 */
#include "player/PlayerAbout.h"

#include "core/URL.h"

const QString TPlayerAboutForm::ThanksText =
    QString(40, QLatin1Char(' ')) +
    QStringLiteral("... allen, die ihre Bilder mit Lumivex zeigen, und allen, die Fehler gemeldet haben!");

TPlayerAboutForm::TPlayerAboutForm() : TAboutBox(ThanksText) {
    SetTitle(*BorderLabel2, 19, QStringLiteral("PLAYER"));
    URL2->setText(QStringLiteral("www.example.org"));
    URL2->SetURL(HomePage);
    FitCaptions({Label1, Label4, Label6, Label5, Label3, Label7, Label2});
    StartThanksAfter(*Label7, *ScrollLabel);
}
