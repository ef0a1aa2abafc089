#pragma once
// Edits one text in a modal editor window: the caller puts the text into
// Text, calls Execute and, when it answers true, takes the edited Text back.
#include <QFont>
#include <QString>
#include <QStringList>

class QWidget;

enum TFormBorderStyle { bsNone, bsSingle, bsSizeable, bsDialog, bsToolWindow, bsSizeToolWin };

class TSmallEditor {
public:
    TSmallEditor();

    QFont Font;
    QString Caption = QStringLiteral("Editor");
    QStringList Lines;
    TFormBorderStyle BorderStyle = bsSingle;
    int Width = 400;  // of the window's client area
    int Height = 260;
    bool ShowStatusBar = true;
    // The whole text, lines joined by CR LF; it replaces what Lines put into
    // the editor, also when empty.
    QString Text;
    bool WordWrap = false;

    // Shows the editor modally; true when it was closed with OK, and then
    // Lines and Text hold the edited text. Cancel changes nothing.
    bool Execute();
};
