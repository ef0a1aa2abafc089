// Adding pictures to the main window's list, and putting it in order.
#include "editor/Config.h"

#include <QFileInfo>

#include "core/Tools.h"
#include "platform/system/Application.h"

void TQxForm::AddPictureClick() {
    if (!PictureOpenDialog.Execute(this)) return;
    Application::ProcessMessages();
    PictureOpenDialog.InitialDir = QFileInfo(PictureOpenDialog.FileName).absolutePath();
    for (const QString& file : PictureOpenDialog.Files) AddPictureFile(file);
}

void TQxForm::Sort(const TLumivex::TCompare& compare) {
    struct TEmptied {
        TLumivex& show;
        ~TEmptied() { show.Clear(); }
    } emptied{*FShow};
    if (!CopyListToShow()) return;
    FShow->Sort(compare);
    FillPictureList();
    RenumberEntries(0, PicListBox->Count() - 1);
}

void TQxForm::SortNameUpClick() { Sort(&TLumivex::CompareNameUp); }
void TQxForm::SortExtUpClick() { Sort(&TLumivex::CompareExtUp); }
void TQxForm::SortNameDownClick() { Sort(&TLumivex::CompareNameDown); }
void TQxForm::SortExtDownClick() { Sort(&TLumivex::CompareExtDown); }

void TQxForm::SortModeClick() {
    SortMode->setChecked(!SortMode->isChecked());
    const bool on = SortMode->isChecked();
    SortModeBtn->setChecked(on);
    PicListBox->SetMultiSelect(!on);
    PicListBox->DragMode = on ? dmAutomatic : dmManual;
}
