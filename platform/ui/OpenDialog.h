#pragma once
// The file-open dialog as the forms know it: title, default extension,
// filter, and the chosen file. Tests install an answer in its place.
#include <QString>

#include <functional>

class QWidget;

class TOpenDialog {
public:
    QString Title;
    QString DefaultExt;  // without the dot
    // Qt filters separated by ";;", e.g. "Lumivex-Dateien (*.lvx)".
    QString Filter;
    QString InitialDir;
    QString FileName;  // the choice, absolute
    bool FileMustExist = true;

    // True when a file was chosen. The dialog is a transient child of
    // parent, so it never opens behind a stay-on-top window.
    bool Execute(QWidget* parent);

    using TAnswer = std::function<bool(TOpenDialog& dialog)>;
    static void SetAnswerForTesting(TAnswer answer);  // empty restores
};
