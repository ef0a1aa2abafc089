#pragma once
// The file dialogs as the forms know them: title, default extension, filter,
// starting folder and the chosen file or files. Tests install an answer in
// place of the real dialog.
#include <QString>
#include <QStringList>

#include <functional>

class QWidget;

class TOpenDialog {
public:
    QString Title;
    QString DefaultExt;  // without the dot
    // Either the forms' "Beschreibung|*.a;*.b|Alle Dateien|*.*" (descriptions
    // shown as they stand, patterns matched in any letter case), or Qt's
    // filters separated by ";;", e.g. "Lumivex-Dateien (*.lvx)".
    QString Filter;
    QString InitialDir;
    QString FileName;   // the choice, absolute (the first one of several)
    QStringList Files;  // every chosen file, absolute, in the dialog's order
    bool FileMustExist = true;
    bool AllowMultiSelect = false;
    // Save mode: a name that need not exist, and Qt's question before an
    // existing file is replaced.
    bool SaveMode = false;
    bool OverwritePrompt = false;

    // True when a file was chosen. The dialog is a transient child of
    // parent, so it never opens behind a stay-on-top window.
    bool Execute(QWidget* parent);

    // The Qt name filters for Filter.
    static QStringList NameFilters(const QString& filter);
    // "*.lvx" as "*.[lL][vV][xX]"; "*.*" as "*".
    static QString AnyCasePattern(const QString& pattern);

    using TAnswer = std::function<bool(TOpenDialog& dialog)>;
    static void SetAnswerForTesting(TAnswer answer);  // empty restores
};

// The save dialog: a TOpenDialog in save mode.
class TSaveDialog : public TOpenDialog {
public:
    TSaveDialog() {
        SaveMode = true;
        FileMustExist = false;
        OverwritePrompt = true;
    }
};
