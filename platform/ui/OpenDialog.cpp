#include "platform/ui/OpenDialog.h"

#include <QFileDialog>
#include <QFileInfo>

namespace {
TOpenDialog::TAnswer gAnswer;
}

void TOpenDialog::SetAnswerForTesting(TAnswer answer) { gAnswer = std::move(answer); }

bool TOpenDialog::Execute(QWidget* parent) {
    if (gAnswer) return gAnswer(*this);
    QFileDialog dialog(parent, Title, InitialDir);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(FileMustExist ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    dialog.setDefaultSuffix(DefaultExt);
    if (!Filter.isEmpty()) dialog.setNameFilters(Filter.split(QStringLiteral(";;")));
    if (parent) dialog.setWindowModality(Qt::WindowModal);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return false;
    FileName = QFileInfo(dialog.selectedFiles().first()).absoluteFilePath();
    return true;
}
