#include "publish/HTMLExitUnit.h"

#include <QDir>
#include <QFileInfo>

#include "core/Tools.h"
#include "platform/graphics/Graphics.h"
#include "platform/system/Application.h"
#include "platform/ui/Help.h"
#include "platform/ui/Shell.h"
#include "publish/HtmlAssistentUnit.h"

QUrl HTMLExitURL(const TMyHTMLPreset& preset, const QString& firstPageName) {
    QString path;
    if (preset.MakeIndexPage) {
        path = preset.MainDir + QLatin1Char('/') + preset.MainFilename;
    } else {
        const QString folder = preset.UseSubDirs ? AddBackslash(preset.MainDir) + preset.HTMLDir : preset.MainDir;
        path = folder + QLatin1Char('/') + QFileInfo(firstPageName).fileName();
    }
    // Cleaned, so the root folder gives no "//", which would name a host.
    return QUrl::fromLocalFile(QDir::cleanPath(path));
}

THTMLExitDlg::THTMLExitDlg(const TMyHTMLPreset& preset, const QString& firstPageName)
    : TForm(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      Preset(preset),
      FirstPageName(firstPageName) {
    setFont(DefaultFormFont());
    setupUi(this);
    setFixedSize(size());
    SetPosition(poScreenCenter);
    SetHelpContext(1000);
    SetDefaultButton(YesBtn);
    connect(StartBrowserBtn, &QPushButton::clicked, this, Handler([this] { StartBrowserBtnClick(); }));
    connect(HelpBtn, &QPushButton::clicked, this, Handler([this] { HelpBtnClick(); }));
}

THTMLExitDlg::~THTMLExitDlg() = default;

void THTMLExitDlg::FormClose(TCloseAction& Action) {
    // Closed by the window manager, the dialog answers No. (The close this
    // asks for again is the one already under way, which Qt does not repeat.)
    if (ModalResult() == mrNone) SetModalResult(mrNo);
    Action = caFree;
}

void THTMLExitDlg::StartBrowserBtnClick() {
    // Nothing is said when no program takes it, and the dialog stays.
    Shell::OpenURL(HTMLExitURL(Preset, FirstPageName));
}

void THTMLExitDlg::HelpBtnClick() { Help::ShowContext(1000); }
