#pragma once
// The create-directory dialog: the caller puts the start folder into
// DirNameEdit and shows it; on OK the typed folder is made and the edit holds
// its absolute path. Created once by the editor's start-up and shown again
// and again.
#include "platform/ui/Forms.h"
#include "ui_CreateDirDlg.h"

class TCreateDirDlg : public TForm, public Ui::CreateDirDlg {
    Q_OBJECT
public:
    TCreateDirDlg();
    ~TCreateDirDlg() override;

    // Makes the folder of the edit's name with its missing parents; the edit
    // ends as that folder's absolute path, and a folder that does not exist
    // afterwards is reported.
    void OKBtnClick();

    // The folder a typed name means: the name under baseDir, an absolute
    // name as it stands, "~" and "~/..." at home.
    static QString TargetFolder(const QString& name, const QString& baseDir);

    const QString& BaseDir() const { return FBaseDir; }

protected:
    void FormActivate() override;

private:
    QString FBaseDir;  // the start folder, from the edit at each activation
};
