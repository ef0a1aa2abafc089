#pragma once
// The editor's windows made for one test as the program makes them, with
// recorded message boxes and answered file dialogs.
#include <QDir>
#include <QTemporaryDir>

#include "TestSupport.h"
#include "core/Setup.h"
#include "core/Tools.h"
#include "editor/Config.h"
#include "editor/EditorWindows.h"

class WindowFixture : public ::testing::Test {
protected:
    void SetUp() override {
        InitPictureLoading();
        ResetSettings();
        windows = std::make_unique<TEditorWindows>(QString());
        form = windows->MainForm();
        ASSERT_NE(form, nullptr);
        LogoPause = 1;  // the logo of a shown window closes at once
        form->DidYouKnow.ShowTip = false;
    }
    void TearDown() override {
        windows.reset();
        form = nullptr;
        TOpenDialog::SetAnswerForTesting({});
        TQxForm::SetModalRunnerForTesting({});
        TQxForm::SetUrlOpenerForTesting({});
        ResetSettings();
    }
    // Adds pictures through the add command; names are made absolute in dir.
    void Add(const QStringList& names) {
        QStringList paths;
        for (const QString& n : names) paths << (QDir::isAbsolutePath(n) ? n : dir.filePath(n));
        TOpenDialog::SetAnswerForTesting([paths](TOpenDialog& d) {
            d.Files = paths;
            d.FileName = paths.first();
            return true;
        });
        form->AddPictureClick();
        TOpenDialog::SetAnswerForTesting({});
    }
    void Pictures(int count) {
        QStringList names;
        for (int i = 1; i <= count; ++i) names << QStringLiteral("b%1.jpg").arg(i);
        Add(names);
    }
    QStringList Lines() const {
        QStringList out;
        for (int i = 0; i < form->PicListBox->Count(); ++i) out << form->PicListBox->Item(i);
        return out;
    }
    void Select(std::initializer_list<int> lines, int current = -1) {
        TSymbolCheckListBox* list = form->PicListBox;
        list->ClearSelection();
        for (int l : lines) list->SetSelected(l, true);
        if (current >= 0) list->SetItemIndex(current);
        form->PicListBoxClick();
    }
    // Answers the next file dialog with a path.
    static void Choose(const QString& path, QString* initialDir = nullptr) {
        TOpenDialog::SetAnswerForTesting([path, initialDir](TOpenDialog& d) {
            if (initialDir) *initialDir = d.InitialDir;
            d.FileName = path;
            return true;
        });
    }
    QString SaveAs(const QString& name) {
        const QString path = dir.filePath(name);
        Choose(path);
        form->SaveLumivexAsClick();
        TOpenDialog::SetAnswerForTesting({});
        return path;
    }

    QTemporaryDir dir;
    MessageRecorder boxes{mrYes};
    std::unique_ptr<TEditorWindows> windows;
    TQxForm* form = nullptr;  // the main window, owned by windows
};
