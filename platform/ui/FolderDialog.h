#pragma once
// The folder dialog: a text, a starting folder and the chosen folder. Tests
// install an answer in place of the real dialog.
#include <QString>

#include <functional>

class QWidget;

class TFolderDialog {
public:
    QString Title;
    QString InitialDir;
    QString Directory;  // the choice, absolute
    // A new folder can be made in the dialog.
    bool AllowCreate = false;

    // True when a folder was chosen.
    bool Execute(QWidget* parent);

    using TAnswer = std::function<bool(TFolderDialog& dialog)>;
    static void SetAnswerForTesting(TAnswer answer);  // empty restores
};
