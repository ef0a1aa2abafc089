/*
 * Pairs a line edit with a button that fills it from an open dialog. The edit's text is the one
 * place the file name is kept, so typing, SetFileName and a confirmed Browse all end in
 * textChanged and from there in Change; setting the text it already has emits nothing.
 */
#include "platform/ui/FilenameEdit.h"

#include "platform/system/Application.h"
#include "platform/ui/OpenDialog.h"

#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QStringList>
#include <QToolButton>

TFilenameEdit::TFilenameEdit(QWidget* parent)
    : QWidget(parent), FEdit(new QLineEdit(this)), FButton(new QToolButton(this)) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(FEdit, 1);
    layout->addWidget(FButton);
    FEdit->setObjectName(QStringLiteral("Edit"));
    FButton->setObjectName(QStringLiteral("Button"));
    FButton->setText(QStringLiteral("..."));
    FButton->setAccessibleName(QStringLiteral("Durchsuchen"));
    FButton->setFocusPolicy(Qt::NoFocus);
    setFocusProxy(FEdit);
    SetDirectInput(false);
    connect(FButton, &QToolButton::clicked, this, Handler([this] { Browse(); }));
    connect(FEdit, &QLineEdit::textChanged, this, Handler([this] { emit Change(); }));
}

QString TFilenameEdit::FileName() const { return FEdit->text(); }

void TFilenameEdit::SetFileName(const QString& fileName) {
    FEdit->setText(fileName);
    // setText leaves the cursor at the end; back at 0, the start of a long path is in view.
    FEdit->setCursorPosition(0);
}

bool TFilenameEdit::DirectInput() const { return !FEdit->isReadOnly(); }

void TFilenameEdit::SetDirectInput(bool on) { FEdit->setReadOnly(!on); }

QString TFilenameEdit::DialogFilter(const QString& filter) {
    QStringList parts = filter.split(QLatin1Char('|'));
    // Names and patterns alternate: "Text|*.TXT;*.doc" becomes "Text (*.txt *.doc)|*.TXT;*.doc".
    // Only the name is changed, and a last name without a pattern stays as it is.
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        if (parts[i].contains(QLatin1Char('('))) continue;
        QStringList patterns = parts[i + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts);
        for (QString& p : patterns) p = p.trimmed().toLower();
        if (patterns != QStringList{QStringLiteral("*.*")} && patterns != QStringList{QStringLiteral("*")})
            parts[i] += QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) + QLatin1Char(')');
    }
    return parts.join(QLatin1Char('|'));
}

bool TFilenameEdit::Browse() {
    TOpenDialog dialog;
    dialog.Title = DialogTitle;
    dialog.Filter = DialogFilter(Filter);
    // Start where the current file lies, when that folder is there.
    const QFileInfo current(FileName());
    // A relative name is passed over, since it would be resolved against the current folder of the
    // process.
    if (!FileName().isEmpty() && current.isAbsolute() && current.absoluteDir().exists())
        dialog.InitialDir = current.absolutePath();
    else
        dialog.InitialDir = InitialDir;
    // On false the text stays as it was and Change is not emitted.
    if (!dialog.Execute(window())) return false;
    SetFileName(dialog.FileName);
    return true;
}
