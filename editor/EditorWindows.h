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
#include "editor/Options.h"
#include "editor/Preview.h"
#include "editor/ZelOptions.h"
#include "platform/system/Application.h"
#include "platform/ui/Help.h"
#include "platform/ui/HelpWindow.h"
#include "publish/CreateDirDlgUnit.h"

class TEditorWindows {
public:
    // startFileName: the first plain document name of the command line.
    explicit TEditorWindows(QString startFileName) {
        TQxForm* const main = CreateForm<TQxForm>();
        FQxForm = main;
        // The application's help: the pages in the program folder.
        THelpWindow::Install(Application::ProgramDir() + QStringLiteral("help/"));
        FOptionsDlg = MakeForm<TOptionsDlg>();
        FOptionsDlg->LogoAnimation = [main](bool) { main->UpdateLogoAnimation(); };
        FZelOptionsDlg = MakeForm<TZelOptionsDlg>();
        FPreviewForm = MakeForm<TPreviewForm>();
        FCreateDirDlg = MakeForm<TCreateDirDlg>();
        main->CreateDirDlg = FCreateDirDlg.get();
        main->FStartFileName = std::move(startFileName);
    }
    // The main window goes first, after the loop has ended: it closes the
    // help; the dialogs it used follow.
    ~TEditorWindows() {
        delete FQxForm.data();
        Help::SetViewer({});
    }
    TEditorWindows(const TEditorWindows&) = delete;
    TEditorWindows& operator=(const TEditorWindows&) = delete;

    // The main window, whose closing ends the program.
    TQxForm* MainForm() const { return FQxForm.data(); }

private:
    QPointer<TQxForm> FQxForm;
    std::unique_ptr<TOptionsDlg> FOptionsDlg;
    std::unique_ptr<TZelOptionsDlg> FZelOptionsDlg;
    std::unique_ptr<TPreviewForm> FPreviewForm;
    std::unique_ptr<TCreateDirDlg> FCreateDirDlg;
};
