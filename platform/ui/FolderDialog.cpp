/*
 * Lets the user choose one folder. The real dialog writes Directory only when a folder was
 * accepted, so after false the old value stands; an installed answer replaces it entirely.
 */
#include "platform/ui/FolderDialog.h"

#include <QFileDialog>
#include <QFileInfo>

namespace {
TFolderDialog::TAnswer gAnswer;
}

void TFolderDialog::SetAnswerForTesting(TAnswer answer) { gAnswer = std::move(answer); }

bool TFolderDialog::Execute(QWidget* parent) {
    if (gAnswer) return gAnswer(*this);
    QFileDialog dialog(parent, Title, InitialDir);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly, true);
    // Without it the dialog has no button that makes a folder.
    dialog.setOption(QFileDialog::ReadOnly, !AllowCreate);
    // Set before exec, so that only the parent's window hierarchy is blocked.
    if (parent) dialog.setWindowModality(Qt::WindowModal);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return false;
    Directory = QFileInfo(dialog.selectedFiles().first()).absoluteFilePath();
    return true;
}
