/*
 * Joins a line edit and a button into one widget for a file name. The name is kept only in the
 * text of the edit, so typing, SetFileName and a pick in the dialog all raise Change by way of
 * textChanged. Browse converts the filter, runs the dialog and writes the pick back through
 * SetFileName.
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

namespace {
// "*.MID" as "*.[mM][iI][dD]": the platform's dialogs compare names by case.
QString AnyCase(const QString& pattern) {
    QString out;
    for (const QChar c : pattern) {
        // Characters without case, such as '*', '.' and digits, pass unchanged: "*.MP3" becomes
        // "*.[mM][pP]3".
        if (c.toLower() != c.toUpper())
            out += QLatin1Char('[') + c.toLower() + c.toUpper() + QLatin1Char(']');
        else
            out += c;
    }
    return out;
}
}  // namespace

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
    // Focus given to the widget goes to the edit, and as the button takes none, Tab stops here
    // once.
    setFocusProxy(FEdit);
    SetDirectInput(false);
    connect(FButton, &QToolButton::clicked, this, Handler([this] { Browse(); }));
    connect(FEdit, &QLineEdit::textChanged, this, Handler([this] { emit Change(); }));
}

QString TFilenameEdit::FileName() const { return FEdit->text(); }

void TFilenameEdit::SetFileName(const QString& fileName) {
    FEdit->setText(fileName);
    // A name too long for the edit shows its beginning rather than its end.
    FEdit->setCursorPosition(0);
}

bool TFilenameEdit::DirectInput() const { return !FEdit->isReadOnly(); }

void TFilenameEdit::SetDirectInput(bool on) { FEdit->setReadOnly(!on); }

QString TFilenameEdit::QtFilter(const QString& filter) {
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList filters;
    // The parts are read in pairs, and a last one without a partner is dropped: "A|*.X;*.Y"
    // becomes "A (*.[xX] *.[yY])", an empty filter stays empty.
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QStringList patterns;
        for (const QString& pattern : parts.at(i + 1).split(QLatin1Char(';'), Qt::SkipEmptyParts))
            patterns += AnyCase(pattern.trimmed());
        filters += QStringLiteral("%1 (%2)").arg(parts.at(i), patterns.join(QLatin1Char(' ')));
    }
    return filters.join(QStringLiteral(";;"));
}

bool TFilenameEdit::Browse() {
    TOpenDialog dialog;
    dialog.Title = DialogTitle;
    dialog.Filter = QtFilter(Filter);
    // Start where the current file lies, when that folder is there.
    const QFileInfo current(FileName());
    if (!FileName().isEmpty() && current.isAbsolute() && current.absoluteDir().exists())
        dialog.InitialDir = current.absolutePath();
    if (!dialog.Execute(window())) return false;
    SetFileName(dialog.FileName);
    return true;
}
