/*
 * Builds the about box in two stages and opens its picture in a logo window on request. The form's
 * constructor first has its components created, then SetUpParts fixes sizes and fonts, and the
 * editor's form fits its labels to their texts. The picture and version follow in
 * LoadPictureAndVersion, called from FormCreate. The thanks line stays still until the form is
 * activated.
 */
#include "core/About.h"

#include "core/Logo.h"
#include "core/Tools.h"
#include "core/URL.h"
#include "platform/graphics/Colors.h"
#include "platform/graphics/Graphics.h"

#include <QIcon>
#include <QLabel>
#include <QPushButton>

#include <algorithm>
#include <memory>

const QString TAboutBoxBase::VersionText =
    QStringLiteral("Version %1%2").arg(QStringLiteral("2.0"), QStringLiteral("15"));
const QString TAboutBoxBase::HomePage = QStringLiteral("https://www.example.org/");

TAboutBoxBase::TAboutBoxBase() : TForm(Qt::Dialog | Qt::FramelessWindowHint) { setFont(DefaultFormFont()); }

void TAboutBoxBase::SetUpParts(TImage& picture, TBorderLabel& title, TScrollLabel& thanks, const QString& thanksText,
                               QPushButton& ok) {
    // Needs the form description applied first, since the current size becomes the fixed one.
    setFixedSize(size());
    SetPosition(poScreenCenter);
    picture.SetStretch(true);

    const QRect titleRect = title.geometry();  // fixed size, as designed
    title.SetAutoSize(false);
    title.setGeometry(titleRect);
    SetTitle(title, 40, QStringLiteral("Lumivex"));

    thanks.SetInterval(100);
    thanks.SetActive(false);
    thanks.SetCaption(thanksText);

    ok.setIcon(QIcon::fromTheme(QStringLiteral("dialog-ok")));
}

void TAboutBoxBase::SetTitle(TBorderLabel& title, int pixelHeight, const QString& caption) {
    // Designer files know point sizes only; the titles are designed in pixels.
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(pixelHeight);
    title.setFont(font);
    title.SetTransparent(true);
    title.SetFontColor(clWhite);
    title.SetBorderColor(clNavy);
    title.SetCaption(caption);
}

// Top edges never move, so a label that grows taller extends downwards only.
void TAboutBoxBase::FitCaptions(std::initializer_list<QLabel*> labels) {
    for (QLabel* label : labels) {
        const QRect old = label->geometry();
        if (label->wordWrap()) {
            // Wrapped: as wide as designed, as tall as its lines need.
            label->resize(old.width(), std::max(old.height(), label->heightForWidth(old.width())));
            continue;
        }
        const QSize size = label->sizeHint();
        // QRect::right() is left + width - 1, hence the + 1. A right-aligned label at left 100,
        // width 50 has right() 149; with a text 60 wide it moves to 150 - 60 = 90 and still ends
        // at 149.
        const int left = label->alignment().testFlag(Qt::AlignRight) ? old.right() + 1 - size.width() : old.left();
        label->setGeometry(left, old.top(), size.width(), size.height());
    }
}

void TAboutBoxBase::StartThanksAfter(const QLabel& caption, TScrollLabel& thanks) {
    const QRect line = thanks.geometry();
    // The start only ever moves right: a caption ending at pixel 99 puts it at 103 or later,
    // leaving at least three pixels free.
    const int left = std::max(line.left(), caption.geometry().right() + 4);
    thanks.setGeometry(left, line.top(), line.right() + 1 - left, line.height());
}

void TAboutBoxBase::LoadPictureAndVersion(TImage& picture, QLabel& version) {
    // Without the file the image keeps the error picture.
    LoadPictureIntoImage(ProgramDir() + QStringLiteral("Lumivex.jpg"), QString(), picture);
    version.setText(VersionText);
    // Comes after setText, because the size hint depends on the new text.
    FitCaptions({&version});
}

void TAboutBoxBase::ShowAsLogo(const TImage& picture) {
    const std::unique_ptr<TBitmap> bitmap = PictureToBitmap(picture.Picture());
    auto logo = MakeForm<TLogoForm>();
    // Stopped before the window is shown, so this timer does not end the display.
    logo->LogoTimer->SetEnabled(false);
    logo->SetPopupParent(this);
    logo->ShowLogo(*bitmap);
}

// ---------------------------------------------------------------------------

const QString TAboutForm::ThanksText =
    QString(62, QLatin1Char(' ')) + QStringLiteral(
                                        "... allen, die Lumivex ausprobiert, Fehler gemeldet und "
                                        "Verbesserungen vorgeschlagen haben, "
                                        "und allen, die ihre Bilder damit zeigen!");

TAboutForm::TAboutForm() : TAboutBox(ThanksText) {
    BorderLabel1->SetAlignment(Qt::AlignHCenter | Qt::AlignTop);
    URL1->setText(HomePage);
    URL1->SetURL(HomePage);
    URL1->adjustSize();
    // Label3 must have its final width before StartThanksAfter reads its right edge.
    FitCaptions({Label1, Label3, Label6, Label7, Label2});
    StartThanksAfter(*Label3, *ScrollLabel);
}
