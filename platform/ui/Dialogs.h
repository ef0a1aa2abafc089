#pragma once
// Message boxes with German captions. '\r' in a text is a line break.
// Tests install a sink that records each box and answers it.
#include <QString>

#include <functional>

class QWidget;

enum TMsgDlgType { mtWarning, mtError, mtInformation, mtConfirmation, mtCustom };

enum TMsgDlgBtn : unsigned {
    mbYes = 1u << 0,
    mbNo = 1u << 1,
    mbOK = 1u << 2,
    mbCancel = 1u << 3,
    mbAbort = 1u << 4,
    mbRetry = 1u << 5,
    mbIgnore = 1u << 6,
    mbAll = 1u << 7,
    mbNoToAll = 1u << 8,
    mbYesToAll = 1u << 9,
    mbHelp = 1u << 10,
};
using TMsgDlgButtons = unsigned;
constexpr TMsgDlgButtons mbYesNoCancel = mbYes | mbNo | mbCancel;
constexpr TMsgDlgButtons mbOKCancel = mbOK | mbCancel;
constexpr TMsgDlgButtons mbAbortRetryIgnore = mbAbort | mbRetry | mbIgnore;

// Modal results.
enum TModalResult {
    mrNone = 0,
    mrOk = 1,
    mrCancel = 2,
    mrAbort = 3,
    mrRetry = 4,
    mrIgnore = 5,
    mrYes = 6,
    mrNo = 7,
    mrAll = 8,
    mrNoToAll = 9,
    mrYesToAll = 10,
};

struct MessageBoxRecord {
    enum Kind { Show, Dlg, Error } kind;
    QString caption;
    QString text;  // with '\r' as given
    TMsgDlgType type;
    TMsgDlgButtons buttons;
    int helpContext;
};

// A sink answers instead of a real box; return the modal result to give.
using MessageSink = std::function<int(const MessageBoxRecord&)>;
void SetMessageSink(MessageSink sink);  // empty restores real boxes

// Box captioned with the application title, one OK button.
void ShowMessage(const QString& text);
// Box captioned by its kind ("Warnung", "Fehler", "Information",
// "Bestätigen"); answers the modal result of the pressed button. A Help button
// shows the topic of helpContext and keeps the box open.
int MessageDlg(const QString& text, TMsgDlgType type, TMsgDlgButtons buttons, int helpContext = 0);
// The default error message: application title, error icon, OK.
void ShowErrorMessage(const QString& text);
