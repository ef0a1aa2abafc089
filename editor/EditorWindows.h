#pragma once
// The editor's long-lived windows, created once at start-up and reused
// until the program ends, in this order: the main window (QxForm, the
// application's main form), the options dialog (OptionsDlg), the show
// options dialog (ZelOptionsDlg), the full-size picture window
// (PreviewForm) and the create-directory dialog (CreateDirDlg). Each joins
// here as a member when it exists; the main window takes the start
// document and opens it when it is first activated.
#include <QPointer>
#include <QString>

#include <memory>

#include "editor/Config.h"
#include "editor/Preview.h"

class QWidget;

class TEditorWindows {
public:
    // startFileName: the first plain document name of the command line.
    explicit TEditorWindows(QString startFileName) : FStartFileName(std::move(startFileName)) {
        FQxForm = CreateForm<TQxForm>();
        FPreviewForm = MakeForm<TPreviewForm>();
        FQxForm->FStartFileName = FStartFileName;
    }
    // The main window goes first, after the loop has ended: it closes the
    // help; the dialogs it used follow.
    ~TEditorWindows() { delete FQxForm.data(); }
    TEditorWindows(const TEditorWindows&) = delete;
    TEditorWindows& operator=(const TEditorWindows&) = delete;

    // The window whose closing ends the program.
    QWidget* MainForm() const { return FQxForm.data(); }
    const QString& StartFileName() const { return FStartFileName; }

private:
    QString FStartFileName;
    QPointer<TQxForm> FQxForm;
    std::unique_ptr<TPreviewForm> FPreviewForm;
};
