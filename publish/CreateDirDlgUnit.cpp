/*
 * Asks for a folder name, makes the folder and leaves its full path in the edit for the caller.
 * Each activation takes the edit's text as the base folder; OK resolves what was typed against
 * that base, creates it and closes with mrOk. The caller must therefore fill the edit before the
 * dialog is activated.
 */
#include "publish/CreateDirDlgUnit.h"

#include "core/Tools.h"
#include "platform/graphics/Graphics.h"
#include "platform/ui/Dialogs.h"

#include <QDir>
#include <QFileInfo>
#include <QIcon>
#include <QStyle>

TCreateDirDlg::TCreateDirDlg() : TForm(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint) {
    setFont(DefaultFormFont());
    setupUi(this);
    setFixedSize(size());
    SetPosition(poScreenCenter);
    // The glyphs of the style where the desktop's theme has none.
    OKBtn->setIcon(QIcon::fromTheme(QStringLiteral("dialog-ok"), style()->standardIcon(QStyle::SP_DialogOkButton)));
    CancelBtn->setIcon(
        QIcon::fromTheme(QStringLiteral("dialog-cancel"), style()->standardIcon(QStyle::SP_DialogCancelButton)));
    SetDefaultButton(OKBtn);
    SetCancelButton(CancelBtn);
    connect(OKBtn, &QPushButton::clicked, this, Handler([this] { OKBtnClick(); }));
}

TCreateDirDlg::~TCreateDirDlg() = default;

void TCreateDirDlg::FormActivate() {
    // Kept apart because the user types over the edit; a relative name still needs the folder that
    // stood there at the start.
    FBaseDir = DirNameEdit->text();
    DirNameEdit->selectAll();
    DirNameEdit->setFocus();
}

QString TCreateDirDlg::TargetFolder(const QString& name, const QString& baseDir) {
    const QString home = QDir::homePath();
    if (name == QLatin1String("~")) return home;
    // mid(1) drops only the tilde and keeps the slash: "~/Bilder" becomes the home path plus
    // "/Bilder".
    if (name.startsWith(QLatin1String("~/"))) return home + name.mid(1);
    if (name.startsWith(QLatin1Char('/'))) return name;
    return AddBackslash(baseDir.isEmpty() ? home : baseDir) + name;
}

void TCreateDirDlg::OKBtnClick() {
    // Made by path, so the process's current folder is never touched.
    const QString folder = TargetFolder(DirNameEdit->text(), FBaseDir);
    // The result is not read: the isDir test below also covers a path that is taken by a plain
    // file.
    QDir().mkpath(folder);
    DirNameEdit->setText(folder);
    if (!QFileInfo(folder).isDir())
        MessageDlg(QStringLiteral("Das Verzeichnis ") + folder + QStringLiteral(" konnte nicht erstellt werden."),
                   mtError, mbOK);
    SetModalResult(mrOk);
}
