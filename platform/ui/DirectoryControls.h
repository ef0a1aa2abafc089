#pragma once
// Choosing a folder inside a form: a list of places (home, the file system's
// root, mounted volumes) and a folder tree with a current folder. Nothing
// here changes the current folder of the process.
#include <QComboBox>
#include <QStringList>
#include <QTreeView>

#include <functional>

class QFileSystemModel;

class TDirectoryListBox : public QTreeView {
public:
    explicit TDirectoryListBox(QWidget* parent = nullptr);
    ~TDirectoryListBox() override;

    // The current folder: absolute, without a trailing '/' (except "/").
    QString Directory() const { return FDirectory; }
    // Makes an existing folder current and shows it; false (and no change)
    // for anything else.
    bool SetDirectory(const QString& folder);
    // Reads the folder tree anew (after a folder was made elsewhere).
    void Update();

    // After every change of the current folder.
    std::function<void()> OnChange;

protected:
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    void showEvent(QShowEvent* event) override;

private:
    void MakeModel();
    void ShowDirectory();
    QFileSystemModel* FModel = nullptr;
    QString FDirectory;
    bool FSetting = false;
};

class TDriveComboBox : public QComboBox {
public:
    explicit TDriveComboBox(QWidget* parent = nullptr);

    // The folder list this box steers: choosing a place opens it there, and
    // the box follows the list's folder.
    void SetDirList(TDirectoryListBox* list);
    // The place that holds folder: the longest place that is its prefix.
    QString PlaceOf(const QString& folder) const;
    // Home, "/", then the volumes mounted under /media, /run/media and /mnt.
    static QStringList Places();

    // The list's folder changed: shows its place.
    void FollowDirectory();
    // The current place's caption as the box shows it: whole, or shortened
    // in its middle to the box's width.
    QString ShownCaption() const;

protected:
    // The place's caption shortened in its middle to the box's width.
    void paintEvent(QPaintEvent* event) override;

private:
    void PlaceChosen(int index);
    TDirectoryListBox* FDirList = nullptr;
};
