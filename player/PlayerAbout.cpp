#include "player/PlayerAbout.h"
#include "ui_PlayerAboutForm.h"

#include "core/BorderLabel.h"
#include "core/Logo.h"
#include "core/ScrollLabel.h"
#include "core/Tools.h"
#include "core/URL.h"
#include "platform/ui/Image.h"

#include <QIcon>

const QString TPlayerAboutForm::ThanksText =
    QString(40, QLatin1Char(' ')) +
    QStringLiteral("... allen, die ihre Bilder mit Lumivex zeigen, und allen, die Fehler gemeldet haben!");
const QString TPlayerAboutForm::HomePage = QStringLiteral("https://www.example.org/");

namespace {
void Title(TBorderLabel* label, int pixelHeight, const QString& caption) {
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(pixelHeight);
    label->setFont(font);
    label->SetTransparent(true);
    label->SetFontColor(clWhite);
    label->SetBorderColor(clNavy);
    label->SetCaption(caption);
}
}  // namespace

TPlayerAboutForm::TPlayerAboutForm() : TForm(Qt::Dialog | Qt::FramelessWindowHint), ui(new Ui::PlayerAboutForm) {
    setFont(DefaultFormFont());
    ui->setupUi(this);
    Panel1 = ui->Panel1;
    Panel3 = ui->Panel3;
    AboutImage = ui->AboutImage;
    Label1 = ui->Label1;
    BorderLabel1 = ui->BorderLabel1;
    BorderLabel2 = ui->BorderLabel2;
    VersionLabel = ui->VersionLabel;
    Label4 = ui->Label4;
    Label6 = ui->Label6;
    Label5 = ui->Label5;
    Bevel1 = ui->Bevel1;
    Label3 = ui->Label3;
    Bevel3 = ui->Bevel3;
    Label7 = ui->Label7;
    ScrollLabel = ui->ScrollLabel;
    Bevel2 = ui->Bevel2;
    Label2 = ui->Label2;
    URL2 = ui->URL2;
    Panel2 = ui->Panel2;
    BitBtn1 = ui->BitBtn1;
    setFixedSize(348, 349);
    SetCaption(QStringLiteral("Info"));
    SetPosition(poScreenCenter);

    AboutImage->SetStretch(true);
    connect(AboutImage, &TImage::Click, this, Handler([this] { AboutImageClick(); }));

    BorderLabel1->SetAutoSize(false);
    Title(BorderLabel1, 40, QStringLiteral("Lumivex"));
    Title(BorderLabel2, 19, QStringLiteral("PLAYER"));

    ScrollLabel->SetInterval(100);
    ScrollLabel->SetActive(false);
    ScrollLabel->SetCaption(ThanksText);

    URL2->setText(QStringLiteral("www.example.org"));
    URL2->SetURL(HomePage);

    BitBtn1->setIcon(QIcon::fromTheme(QStringLiteral("dialog-ok")));
}

TPlayerAboutForm::~TPlayerAboutForm() = default;

void TPlayerAboutForm::FormCreate() {
    // A missing picture file shows the error picture.
    LoadPictureIntoImage(ProgramDir() + QStringLiteral("Lumivex.jpg"), QString(), *AboutImage);
    VersionLabel->setText(QStringLiteral("Version %1%2").arg(QStringLiteral("2.0"), QStringLiteral("15")));
}

void TPlayerAboutForm::AboutImageClick() {
    const std::unique_ptr<TBitmap> bitmap = PictureToBitmap(AboutImage->Picture());
    auto logo = MakeForm<TLogoForm>();
    ::LogoForm = logo.get();
    logo->LogoTimer->SetEnabled(false);
    logo->SetPopupParent(this);
    logo->ShowLogo(*bitmap);
}

void TPlayerAboutForm::FormActivate() { ScrollLabel->SetActive(true); }

void TPlayerAboutForm::FormClose(TCloseAction& Action) {
    ScrollLabel->SetActive(false);
    Action = caFree;
}
