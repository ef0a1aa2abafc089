#include "core/About.h"
#include "ui_AboutForm.h"

#include "core/Logo.h"
#include "core/Tools.h"
#include "platform/graphics/Colors.h"
#include "platform/graphics/Graphics.h"
#include "platform/ui/Image.h"

#include <QIcon>
#include <QLabel>

#include <algorithm>

TAboutForm* AboutForm = nullptr;

namespace {
// A label fits its text, keeping its right edge when right-justified; the
// fonts here draw a little wider than the designed ones.
void AutoSize(QLabel* label) {
    const QRect old = label->geometry();
    const QSize size = label->sizeHint();
    const int left = label->alignment().testFlag(Qt::AlignRight) ? old.right() + 1 - size.width() : old.left();
    label->setGeometry(left, old.top(), size.width(), size.height());
}
}  // namespace

const QString TAboutForm::VersionText = QStringLiteral("Version %1%2").arg(QStringLiteral("2.0"), QStringLiteral("15"));
const QString TAboutForm::ThanksText =
    QString(62, QLatin1Char(' ')) + QStringLiteral(
                                        "... allen, die Lumivex ausprobiert, Fehler gemeldet und "
                                        "Verbesserungen vorgeschlagen haben, "
                                        "und allen, die ihre Bilder damit zeigen!");
const QString TAboutForm::HomePage = QStringLiteral("https://www.example.org/");

TAboutForm::TAboutForm() : TForm(Qt::Dialog | Qt::FramelessWindowHint), ui(std::make_unique<Ui::AboutForm>()) {
    setFont(DefaultFormFont());
    ui->setupUi(this);
    Panel1 = ui->Panel1;
    Panel3 = ui->Panel3;
    AboutImage = ui->AboutImage;
    Label1 = ui->Label1;
    BorderLabel1 = ui->BorderLabel1;
    VersionLabel = ui->VersionLabel;
    Label6 = ui->Label6;
    Bevel1 = ui->Bevel1;
    Bevel3 = ui->Bevel3;
    Bevel2 = ui->Bevel2;
    Label7 = ui->Label7;
    Label3 = ui->Label3;
    ScrollLabel = ui->ScrollLabel;
    Label2 = ui->Label2;
    URL1 = ui->URL1;
    Panel2 = ui->Panel2;
    BitBtn1 = ui->BitBtn1;
    setFixedSize(348, 363);
    SetPosition(poScreenCenter);

    AboutImage->SetStretch(true);
    connect(AboutImage, &TImage::Click, this, Handler([this] { AboutImageClick(); }));

    // Designer files know point sizes only; the title is designed in pixels.
    const QRect titleRect = BorderLabel1->geometry();  // fixed size, as designed
    BorderLabel1->SetAutoSize(false);
    BorderLabel1->setGeometry(titleRect);
    QFont titleFont(QStringLiteral("Arial"));
    titleFont.setPixelSize(40);
    BorderLabel1->setFont(titleFont);
    BorderLabel1->SetAlignment(Qt::AlignHCenter | Qt::AlignTop);
    BorderLabel1->SetTransparent(true);
    BorderLabel1->SetFontColor(clWhite);
    BorderLabel1->SetBorderColor(clNavy);
    BorderLabel1->SetCaption(QStringLiteral("Lumivex"));

    ScrollLabel->SetInterval(100);
    ScrollLabel->SetActive(false);
    ScrollLabel->SetCaption(ThanksText);

    URL1->setText(HomePage);
    URL1->SetURL(HomePage);
    URL1->adjustSize();

    BitBtn1->setIcon(QIcon::fromTheme(QStringLiteral("dialog-ok")));
    for (QLabel* label : {Label1, Label3, Label6}) AutoSize(label);
    // The line of thanks starts after its caption and keeps its right edge.
    const QRect thanks = ScrollLabel->geometry();
    const int thanksLeft = std::max(thanks.left(), Label3->geometry().right() + 4);
    ScrollLabel->setGeometry(thanksLeft, thanks.top(), thanks.right() + 1 - thanksLeft, thanks.height());
}

TAboutForm::~TAboutForm() {
    if (::AboutForm == this) ::AboutForm = nullptr;
}

void TAboutForm::FormCreate() {
    // Without the file the image keeps the error picture.
    LoadPictureIntoImage(ProgramDir() + QStringLiteral("Lumivex.jpg"), QString(), *AboutImage);
    VersionLabel->setText(VersionText);
    AutoSize(VersionLabel);
}

void TAboutForm::FormActivate() { ScrollLabel->SetActive(true); }

void TAboutForm::FormClose(TCloseAction& Action) {
    ScrollLabel->SetActive(false);
    Action = caFree;
}

void TAboutForm::AboutImageClick() {
    const std::unique_ptr<TBitmap> bitmap = PictureToBitmap(AboutImage->Picture());
    auto logo = MakeForm<TLogoForm>();
    ::LogoForm = logo.get();
    logo->LogoTimer->SetEnabled(false);
    logo->SetPopupParent(this);
    logo->ShowLogo(*bitmap);
}
