/*
 * Runs the file dialog from the fields of TOpenDialog and writes the choice back into Files and
 * FileName. Execute first looks for an installed answer; otherwise it configures a QFileDialog,
 * with NameFilters translating the filter text and AnyCasePattern its patterns. The installed
 * answer is shared by all dialogs of the process, save dialogs included.
 */
#include "platform/ui/OpenDialog.h"

#include <QFileDialog>
#include <QFileInfo>

namespace {
TOpenDialog::TAnswer gAnswer;
}

void TOpenDialog::SetAnswerForTesting(TAnswer answer) { gAnswer = std::move(answer); }

QString TOpenDialog::AnyCasePattern(const QString& pattern) {
    const QString p = pattern.trimmed();
    // In Qt "*.*" would match only names that contain a dot, so both forms become "*".
    if (p == QLatin1String("*.*") || p == QLatin1String("*")) return QStringLiteral("*");
    QString out;
    for (const QChar c : p) {
        // Only characters with two case forms get a bracket pair; digits, dots and wildcards pass
        // through, so "*.a1" becomes "*.[aA]1".
        if (c.isLetter() && c.toLower() != c.toUpper())
            out += QLatin1Char('[') + c.toLower() + c.toUpper() + QLatin1Char(']');
        else
            out += c;
    }
    return out;
}

QStringList TOpenDialog::NameFilters(const QString& filter) {
    // Without a bar the text is already in Qt's form. An empty filter must give an empty list, as
    // split would return one empty entry.
    if (!filter.contains(QLatin1Char('|')))
        return filter.isEmpty() ? QStringList() : filter.split(QStringLiteral(";;"));
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList out;
    // Parts are read in pairs of description and patterns. A last description without patterns is
    // dropped: "A|*.a|B" yields one filter.
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QStringList patterns;
        for (const QString& p : parts[i + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts)) patterns << AnyCasePattern(p);
        // The dialog hides what stands in the last brackets; the description
        // is shown as it was written, brackets of its own included.
        out << parts[i] + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) + QLatin1Char(')');
    }
    return out;
}

bool TOpenDialog::Execute(QWidget* parent) {
    if (gAnswer) {
        const bool chosen = gAnswer(*this);
        // An answer may fill just one of FileName and Files; the other is completed from it, so
        // callers can read either.
        if (chosen && Files.isEmpty() && !FileName.isEmpty()) Files = QStringList{FileName};
        if (chosen && FileName.isEmpty() && !Files.isEmpty()) FileName = Files.first();
        return chosen;
    }
    QFileDialog dialog(parent, Title, InitialDir);
    dialog.setAcceptMode(SaveMode ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    if (SaveMode)
        dialog.setFileMode(QFileDialog::AnyFile);
    else if (AllowMultiSelect)
        dialog.setFileMode(QFileDialog::ExistingFiles);
    else
        dialog.setFileMode(FileMustExist ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    // Qt's option is the negative of OverwritePrompt.
    dialog.setOption(QFileDialog::DontConfirmOverwrite, !OverwritePrompt);
    // The bracketed letter pairs are hidden only for the bar form; filters in Qt's form keep their
    // patterns visible.
    dialog.setOption(QFileDialog::HideNameFilterDetails, Filter.contains(QLatin1Char('|')));
    dialog.setDefaultSuffix(DefaultExt);
    if (const QStringList filters = NameFilters(Filter); !filters.isEmpty()) dialog.setNameFilters(filters);
    if (parent) dialog.setWindowModality(Qt::WindowModal);
    // Cancelling returns before Files and FileName are touched, so an earlier choice survives.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return false;
    Files.clear();
    for (const QString& f : dialog.selectedFiles()) Files << QFileInfo(f).absoluteFilePath();
    FileName = Files.first();
    return true;
}
