// Adding pictures to the main window's list, dropped files, and putting the
// list in order: the alphabetical sorts, the sort mode's drags and the
// auto-scroll at the list's edges.
#include "editor/Config.h"

#include <QCursor>
#include <QFileInfo>
#include <QPainter>
#include <QSet>

#include <algorithm>

#include "core/Tools.h"
#include "platform/system/Application.h"
#include "platform/system/StoredPath.h"
#include "platform/ui/Dialogs.h"

namespace {
// Empty unless a test has set it; ScrollPicListBoxTimerTimer then asks QCursor::pos() instead.
TQxForm::TCursorPos gCursorPos;
}

void TQxForm::SetCursorPosForTesting(TCursorPos pos) { gCursorPos = std::move(pos); }

bool IsSupportedExtension(const QString& Path) {
    // Upper case and without leading dots, so that the comparison with PictureExtensions ignores
    // case: both ".jpg" and ".JPG" are looked up as "JPG".
    QString ext = StoredPath::Extension(Path).toUpper();
    while (ext.startsWith(QLatin1Char('.'))) ext.remove(0, 1);
    if (ext.isEmpty()) return false;
    for (const char* known : PictureExtensions)
        if (ext == QLatin1String(known)) return true;
    return false;
}

// --- Adding --------------------------------------------------------------------

void TQxForm::AddPictureClick() {
    if (!PictureOpenDialog.Execute(this)) return;
    Application::ProcessMessages();
    // Set before the files are added, so the dialog's next start folder is the one just used even
    // when the user aborts a question below.
    PictureOpenDialog.InitialDir = QFileInfo(PictureOpenDialog.FileName).absolutePath();
    if (!PictureOpenDialog.Files.isEmpty()) AddPictureFiles(PictureOpenDialog.Files);
}

void TQxForm::AddPictureFiles(const QStringList& Files) {
    // Ends the list update on every way out, including the returns on mrAbort and an exception
    // from a dialog or from AddPictureFile. BeginUpdate and EndUpdate must stay paired.
    struct TUpdating {
        TSymbolCheckListBox* list;
        ~TUpdating() { list->EndUpdate(); }
    } updating{PicListBox};
    PicListBox->BeginUpdate();
    bool allDuplicates = false, allTypes = false;
    // The names already in the list, upper-cased, once for the whole call.
    QSet<QString> present;
    // With DoublePicsCheck off, the set stays empty and no duplicate question is asked.
    // Upper-casing makes "Urlaub.jpg" and "URLAUB.JPG" count as the same picture.
    if (DoublePicsCheck) {
        present.reserve(PicListBox->Count() + Files.size());
        for (int i = 0, n = PicListBox->Count(); i < n; ++i) present.insert(Record(i)->FileName.toUpper());
    }
    const TMsgDlgButtons buttons = mbYes | mbNo | mbAbort | mbAll;
    for (const QString& file : Files) {
        bool add = true;
        const QString upper = file.toUpper();
        if (DoublePicsCheck && !allDuplicates && present.contains(upper)) {
            switch (MessageDlg(QStringLiteral("Die Datei \"%1\" ist schon in der Liste vorhanden.\r\rSoll sie dennoch "
                                              "hinzugefügt werden?")
                                   .arg(file),
                               mtConfirmation, buttons)) {
            // Abort ends the whole call, but files added before this one stay in the list.
            case mrAbort: return;
            // "All" accepts this file and silences only the duplicate question; unknown types are
            // still asked about through allTypes. Both flags are local, so the next call asks
            // again.
            case mrAll: allDuplicates = true; break;
            case mrYes: break;
            default: add = false; break;
            }
        }
        if (!allTypes && !IsSupportedExtension(file)) {
            switch (
                MessageDlg(QStringLiteral("Die Datei \"%1\" hat eine Erweiterung (\"%2\"), die keinem Unterstützten "
                                          "Dateiformat zuzuordnen werden kann.\r\rSoll sie dennoch hinzugefügt "
                                          "werden?")
                               .arg(file, StoredPath::Extension(file)),
                           mtConfirmation, buttons)) {
            case mrAbort: return;
            case mrAll: allTypes = true; break;
            case mrYes: break;
            default: add = false; break;
            }
        }
        if (!add) continue;
        AddPictureFile(file);
        // A name that occurs twice within Files is thereby noticed too, not just one that was in
        // the list beforehand.
        if (DoublePicsCheck) present.insert(upper);
    }
}

void TQxForm::DropFileTargetDrop(const TDropFileTarget& Target) { AddPictureFiles(Target.Files); }

// --- Sorting ---------------------------------------------------------------------

void TQxForm::Sort(const TLumivex::TCompare& compare) {
    // FShow holds picture records only while a command runs. The destructor restores that state
    // after the early return and also when sorting or refilling throws.
    struct TEmptied {
        TLumivex& show;
        ~TEmptied() { show.Clear(); }
    } emptied{*FShow};
    // The records are copied into FShow, so the list keeps its own lines until FillPictureList
    // replaces them with the sorted ones. An empty list ends the command here.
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
    // A running drag is given up before selection and drag mode change under it. Sort mode pairs
    // single selection with automatic dragging; leaving it restores multiple selection and manual
    // dragging.
    PicListBox->CancelDrag();
    PicListBox->SetMultiSelect(!on);
    PicListBox->DragMode = on ? dmAutomatic : dmManual;
    // Back in the multiple-selection mode a non-empty list has a current line.
    if (!on && PicListBox->Count() > 0 && PicListBox->currentIndex().row() < 0) PicListBox->SetItemIndex(0);
}

// Starts without a mark, so the first line the pointer reaches counts as a change in
// PicListBoxDragOver and gets repainted.
void TQxForm::PicListBoxStartDrag() { FDropLineRow = -1; }

void TQxForm::PicListBoxDragOver(int X, int Y, bool& Accept) {
    // Remembered for DrawDropMark and PicListBoxDragDrop, which take the dragged line from here
    // and not from the list.
    FDragIndex = PicListBox->ItemIndex();
    if (FDragIndex < 0) {
        Accept = false;
        return;
    }
    const int target = PicListBox->ItemAtPos(QPoint(X, Y));
    // Neither the empty area below the lines nor the dragged line itself takes the drop.
    Accept = target >= 0 && target != FDragIndex;
    if (target != FDropLineRow) {
        // The mark lies on the list's surface: the old one goes with a
        // repaint of its line, the new one is drawn over the lines.
        if (FDropLineRow >= 0 && FDropLineRow < PicListBox->Count())
            PicListBox->viewport()->update(PicListBox->ItemRect(FDropLineRow).adjusted(0, 0, 0, 1));
        FDropLineRow = target;
        if (target >= 0) PicListBox->viewport()->update(PicListBox->ItemRect(target).adjusted(0, 0, 0, 1));
    }
}

void TQxForm::DrawDropMark(QPainter& painter) {
    // FDropLineRow follows the pointer even over the dragged line, where a drop is refused, so
    // that case is excluded here. The row is also checked against the count before its rectangle
    // is requested.
    if (!PicListBox->Dragging() || FDropLineRow < 0 || FDropLineRow == FDragIndex ||
        FDropLineRow >= PicListBox->Count())
        return;
    const QRect r = PicListBox->ItemRect(FDropLineRow);
    painter.setPen(QPen(Qt::black, 1));
    painter.drawLine(r.left(), r.bottom(), r.right(), r.bottom());
}

void TQxForm::PicListBoxDragDrop(int X, int Y) {
    if (PicListBox->Count() == 0) return;
    const int target = PicListBox->ItemAtPos(QPoint(X, Y));
    if (target < 0 || target == FDragIndex || FDragIndex < 0) return;
    PicListBox->BeginUpdate();
    PicListBox->Move(FDragIndex, target);
    RenumberEntries(std::min(FDragIndex, target), std::max(FDragIndex, target));
    PicListBox->SetItemIndex(target);
    PicListBox->EndUpdate();
    PicListBoxClick();
}

void TQxForm::PicListBoxEndDrag() {
    // No mark outlives its drag.
    FDropLineRow = -1;
    PicListBox->viewport()->update();
}

// --- Auto-scroll ---------------------------------------------------------------------

TAutoScrollStep AutoScrollStep(int interval, QPoint pos, QSize client, int itemHeight) {
    const bool across = pos.x() >= 0 && pos.x() < client.width();
    // Each tick in an edge zone halves the interval until it is 50 or less: 1000, 500, 250, 125,
    // 62, 31, and then it stays at 31.
    const auto faster = [interval] { return interval > 50 ? interval / 2 : interval; };
    // The zones are one line high at the top and bottom edge. In a client area too low for both
    // they overlap, and the upper one wins because it is tested first.
    if (across && pos.y() >= 0 && pos.y() <= itemHeight) return {faster(), -1};
    if (across && pos.y() >= client.height() - itemHeight && pos.y() <= client.height()) return {faster(), +1};
    // Outside the zones nothing scrolls and the speed-up is lost, so the next approach to an edge
    // starts slowly again.
    return {1000, 0};
}

void TQxForm::ScrollPicListBoxTimerTimer() {
    // Scrolls only while the list has the focus, and not during a drag out of the preview.
    if (!PicListBox->hasFocus() || FDraggingOut) return;
    const QPoint global = gCursorPos ? gCursorPos() : QCursor::pos();
    const QWidget* client = PicListBox->viewport();
    const TAutoScrollStep step = AutoScrollStep(ScrollPicListBoxTimer.Interval(), client->mapFromGlobal(global),
                                                client->size(), PicListBox->ItemHeight());
    if (step.Interval != ScrollPicListBoxTimer.Interval()) ScrollPicListBoxTimer.SetInterval(step.Interval);
    // Clamped so that scrolling up from the first line does not request line -1.
    if (step.Lines != 0) PicListBox->SetTopIndex(std::max(0, PicListBox->TopIndex() + step.Lines));
}
