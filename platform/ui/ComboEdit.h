#pragma once
// Edits with a button: a line edit with a trailing button that takes no
// focus (TComboEdit), and one whose button picks a folder (TDirectoryEdit).
//
// - The text is kept as set, line breaks included (shown as blanks), so a
//   text written in a multi-line editor comes back unchanged.
// - UpperCase: typed letters turn upper case where they are typed.
// - Color and FontColor: the field's background and text colour.
// - Exit: the focus moved from the field to another control of its window;
//   not when a message box, dialog or other window takes the focus.
#include <QLineEdit>

#include "platform/graphics/Colors.h"

class QAction;

class TComboEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit TComboEdit(QWidget* parent = nullptr);

    QAction* Button() const { return FButton; }

    bool UpperCase() const { return FUpperCase; }
    void SetUpperCase(bool on);

    // clDefault: the palette's colours.
    TColor Color() const { return FColor; }
    void SetColor(TColor color);
    TColor FontColor() const { return FFontColor; }
    void SetFontColor(TColor color);

signals:
    void ButtonClick();
    void Exit();

protected:
    void focusOutEvent(QFocusEvent* event) override;

private:
    void ApplyColors();
    QAction* FButton;
    bool FUpperCase = false;
    TColor FColor = clDefault;
    TColor FFontColor = clDefault;
};

class TDirectoryEdit : public TComboEdit {
    Q_OBJECT
public:
    explicit TDirectoryEdit(QWidget* parent = nullptr);

    // The folder dialog's text, and where it starts (set in BeforeDialog).
    QString DialogText;
    QString InitialDir;
    // The dialog offers to make a new folder.
    bool AllowCreate = true;

    // Runs the folder dialog; true when a folder was chosen (it is then the
    // text).
    bool Browse();

signals:
    void BeforeDialog();
};
