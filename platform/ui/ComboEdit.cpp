/*
 * Line edits whose trailing button is an action inside the field. A click on it is passed on as
 * ButtonClick, which the directory edit connects to its own folder dialog. Colours are laid over
 * the parent's palette, and losing the focus is filtered before it is reported as Exit.
 */
#include "platform/ui/ComboEdit.h"

#include "platform/system/Application.h"
#include "platform/ui/FolderDialog.h"

#include <QAction>
#include <QApplication>
#include <QFocusEvent>
#include <QPainter>
#include <QPixmap>
#include <QValidator>

namespace {

// Changes the text as it is typed, so the caret stays where it was.
class TUpperCaseValidator : public QValidator {
public:
    using QValidator::QValidator;
    State validate(QString& input, int&) const override {
        // Changing the text in place and accepting it lets every input through; the caret position
        // is left alone.
        input = input.toUpper();
        return Acceptable;
    }
};

// Three dots, as on the browse buttons of the original forms.
QIcon EllipsisIcon(const QPalette& palette) {
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setPen(Qt::NoPen);
    p.setBrush(palette.color(QPalette::ButtonText));
    // Dots two pixels wide with gaps of two, covering 3 to 12 of the 16 pixels.
    for (int x : {3, 7, 11}) p.drawRect(x, 11, 2, 2);
    return QIcon(pixmap);
}

}  // namespace

TComboEdit::TComboEdit(QWidget* parent)
    : QLineEdit(parent), FButton(addAction(EllipsisIcon(palette()), QLineEdit::TrailingPosition)) {
    FButton->setObjectName(QStringLiteral("Button"));
    FButton->setToolTip(QStringLiteral("Bearbeiten"));
    connect(FButton, &QAction::triggered, this, Handler([this] { emit ButtonClick(); }));
}

void TComboEdit::SetUpperCase(bool on) {
    if (on == FUpperCase) return;
    FUpperCase = on;
    setValidator(on ? new TUpperCaseValidator(this) : nullptr);
}

void TComboEdit::SetColor(TColor color) {
    FColor = color;
    ApplyColors();
}

void TComboEdit::SetFontColor(TColor color) {
    FFontColor = color;
    ApplyColors();
}

void TComboEdit::ApplyColors() {
    // Starts from the parent's palette, not the field's own, which still holds the colours set
    // before. That way going back to clDefault really removes a colour. Both colours are laid on
    // again each time, as the palette is built from scratch.
    QPalette p = parentWidget() ? parentWidget()->palette() : QApplication::palette(this);
    if (FColor != clDefault) p.setColor(QPalette::Base, ToQColor(FColor));
    if (FFontColor != clDefault) p.setColor(QPalette::Text, ToQColor(FFontColor));
    setPalette(p);
}

void TComboEdit::focusOutEvent(QFocusEvent* event) {
    QLineEdit::focusOutEvent(event);
    const Qt::FocusReason reason = event->reason();
    if (reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason) return;
    // The control that has the focus now; another window's is no exit.
    const QWidget* next = QApplication::focusWidget();
    // No focus widget means that the focus has left the program's windows, which is no exit
    // either.
    if (!next || next == this || next->window() != window()) return;
    emit Exit();
}

TDirectoryEdit::TDirectoryEdit(QWidget* parent) : TComboEdit(parent) {
    Button()->setToolTip(QStringLiteral("Verzeichnis auswählen"));
    connect(this, &TComboEdit::ButtonClick, this, Handler([this] { Browse(); }));
}

bool TDirectoryEdit::Browse() {
    // Comes before the fields are read, so a directly connected handler can still set InitialDir
    // or DialogText for this run.
    emit BeforeDialog();
    TFolderDialog dialog;
    dialog.Title = DialogText;
    dialog.InitialDir = InitialDir;
    dialog.AllowCreate = AllowCreate;
    // When the dialog is cancelled the text stays as it was.
    if (!dialog.Execute(window())) return false;
    setText(dialog.Directory);
    return true;
}
