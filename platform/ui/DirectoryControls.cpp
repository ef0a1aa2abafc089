/*
 * Keeps a folder tree and a box of places in step, both working on absolute, cleaned paths. In the
 * tree, a user's selection arrives in currentChanged and a program's in SetDirectory; both store
 * FDirectory before they call OnChange, and FSetting marks selections the tree makes itself. The
 * box hands a chosen place to its list's SetDirectory; it follows the list in SetDirList and
 * whenever FollowDirectory is called.
 */
#include "platform/ui/DirectoryControls.h"

#include "platform/system/Application.h"

#include <QAbstractItemView>
#include <QDir>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QStorageInfo>
#include <QStylePainter>

#include <algorithm>

namespace {

QString Clean(const QString& folder) { return QDir::cleanPath(QFileInfo(folder).absoluteFilePath()); }

// The slash in the prefix keeps neighbours apart: "/mnt/data2" is not under "/mnt/data", while
// "/mnt/data/x" and "/mnt/data" itself are. Root needs its own case, as "/" plus a slash would ask
// for "//".
bool IsUnder(const QString& folder, const QString& place) {
    if (place == QLatin1String("/")) return folder.startsWith(QLatin1Char('/'));
    return folder == place || folder.startsWith(place + QLatin1Char('/'));
}

}  // namespace

// ---------------------------------------------------------------- TDirectoryListBox

TDirectoryListBox::TDirectoryListBox(QWidget* parent) : QTreeView(parent) {
    setHeaderHidden(true);
    setUniformRowHeights(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    MakeModel();
    SetDirectory(QDir::homePath());
}

TDirectoryListBox::~TDirectoryListBox() = default;

void TDirectoryListBox::MakeModel() {
    QFileSystemModel* old = FModel;
    FModel = new QFileSystemModel(this);
    FModel->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot | QDir::Drives);
    FModel->setReadOnly(true);
    FModel->setRootPath(QStringLiteral("/"));
    // The tree is filled as folders are read; the current one is shown again
    // once its parent's listing arrived.
    connect(FModel, &QFileSystemModel::directoryLoaded, this, Handler([this](const QString& path) {
                if (!FDirectory.isEmpty() && IsUnder(FDirectory, path)) ShowDirectory();
            }));
    // Selection changes during the swap must not reach FDirectory or OnChange. The old model is
    // freed only after the view has left it.
    FSetting = true;
    setModel(FModel);
    FSetting = false;
    for (int column = 1; column < FModel->columnCount(); ++column) hideColumn(column);
    if (old) old->deleteLater();
}

// Without a valid index nothing is shown, but FDirectory stays, so a later directoryLoaded or
// showEvent tries again.
void TDirectoryListBox::ShowDirectory() {
    const QModelIndex index = FModel->index(FDirectory);
    if (!index.isValid()) return;
    for (QModelIndex up = index.parent(); up.isValid(); up = up.parent()) expand(up);
    FSetting = true;
    setCurrentIndex(index);
    FSetting = false;
    scrollTo(index, QAbstractItemView::PositionAtCenter);
}

bool TDirectoryListBox::SetDirectory(const QString& folder) {
    if (folder.isEmpty() || !QFileInfo(folder).isDir()) return false;
    const QString clean = Clean(folder);
    const bool changed = clean != FDirectory;
    FDirectory = clean;
    ShowDirectory();
    // Called last, so that a listener already finds the new folder in Directory(). Setting the
    // same folder again only shows it.
    if (changed && OnChange) OnChange();
    return true;
}

void TDirectoryListBox::Update() {
    // The model watches the folders it has read and finds a new one by its
    // path; a fresh model would read the tree again and the view would jump
    // to its top meanwhile.
    if (!QFileInfo(FDirectory).isDir()) {
        MakeModel();
        // The current folder went away: its nearest existing parent.
        QString up = FDirectory;
        while (!QFileInfo(up).isDir() && up != QLatin1String("/")) up = QFileInfo(up).path();
        // For "/a/b/c" with only "/a" left, the loop tries "/a/b" and stops at "/a"; root ends it
        // in any case. FDirectory still holds the lost folder here, so OnChange reports the move.
        SetDirectory(up);
        return;
    }
    ShowDirectory();
}

void TDirectoryListBox::showEvent(QShowEvent* event) {
    QTreeView::showEvent(event);
    // Scrolled into the middle once the view has its size.
    ShowDirectory();
}

void TDirectoryListBox::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
    QTreeView::currentChanged(current, previous);
    if (FSetting || !current.isValid()) return;
    const QString path = Clean(FModel->filePath(current));
    if (path == FDirectory) return;
    FDirectory = path;
    Guarded([this] {
        if (OnChange) OnChange();
    });
}

// ---------------------------------------------------------------- TDriveComboBox

TDriveComboBox::TDriveComboBox(QWidget* parent) : QComboBox(parent) {
    const QString home = Clean(QDir::homePath());
    for (const QString& place : Places()) {
        QString caption;
        if (place == home)
            caption = QStringLiteral("Persönlicher Ordner (%1)").arg(place);
        else if (place == QLatin1String("/"))
            caption = QStringLiteral("Dateisystem (/)");
        else
            caption = QStringLiteral("%1 (%2)").arg(QFileInfo(place).fileName(), place);
        addItem(caption, place);
    }
    // The signal activated comes only from the user's choice, so setCurrentIndex in
    // FollowDirectory does not come back as another SetDirectory.
    connect(this, &QComboBox::activated, this, Handler([this](int index) { PlaceChosen(index); }));
    // A long home folder is shortened in its middle; its place stays readable.
    view()->setTextElideMode(Qt::ElideMiddle);
}

QString TDriveComboBox::ShownCaption() const {
    QStyleOptionComboBox option;
    initStyleOption(&option);
    const int width = style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this).width();
    const QFontMetrics metrics = fontMetrics();
    const QString caption = option.currentText;
    if (metrics.horizontalAdvance(caption) <= width) return caption;
    // "Name (place)": the place gives way first, in its middle.
    const QString place = currentData().toString();
    // For "Daten (/mnt/x)" at is 5 and head becomes "Daten (". The search includes the place and
    // runs from the end, so brackets in a folder's name do not mislead it.
    const qsizetype at = caption.lastIndexOf(QStringLiteral(" (") + place + QLatin1Char(')'));
    if (at > 0) {
        const QString head = caption.left(at + 2);
        // The width left for the place beside head and the closing bracket. If it is no wider than
        // "/…/", the whole caption is shortened instead.
        const int room = width - metrics.horizontalAdvance(head + QLatin1Char(')'));
        if (room > metrics.horizontalAdvance(QStringLiteral("/…/")))
            return head + metrics.elidedText(place, Qt::ElideMiddle, room) + QLatin1Char(')');
    }
    return metrics.elidedText(caption, Qt::ElideMiddle, width);
}

void TDriveComboBox::paintEvent(QPaintEvent*) {
    QStylePainter painter(this);
    QStyleOptionComboBox option;
    initStyleOption(&option);
    painter.drawComplexControl(QStyle::CC_ComboBox, option);
    option.currentText = ShownCaption();
    painter.drawControl(QStyle::CE_ComboBoxLabel, option);
}

QStringList TDriveComboBox::Places() {
    QStringList places{Clean(QDir::homePath())};
    if (!places.contains(QStringLiteral("/"))) places << QStringLiteral("/");
    QStringList volumes;
    for (const QStorageInfo& volume : QStorageInfo::mountedVolumes()) {
        const QString root = Clean(volume.rootPath());
        for (const char* base : {"/media/", "/run/media/", "/mnt/"}) {
            // Each base ends in a slash, so "/mnt/data" counts and "/mnt" itself does not. A root
            // met twice, or already listed as home, is taken once.
            if (root.startsWith(QLatin1String(base)) && !volumes.contains(root) && !places.contains(root))
                volumes << root;
        }
    }
    volumes.sort();
    return places + volumes;
}

void TDriveComboBox::SetDirList(TDirectoryListBox* list) {
    // A plain pointer, not owned: the list must live as long as it is set here. Null detaches the
    // box, and FollowDirectory then does nothing.
    FDirList = list;
    FollowDirectory();
}

QString TDriveComboBox::PlaceOf(const QString& folder) const {
    QString best;
    for (int i = 0; i < count(); ++i) {
        const QString place = itemData(i).toString();
        // For "/mnt/data/x" both "/" (1 character) and "/mnt/data" (9) match, and the longer wins.
        // The folder must be absolute and clean, as Directory() gives it; without a match the
        // result is empty.
        if (IsUnder(folder, place) && place.size() > best.size()) best = place;
    }
    return best;
}

void TDriveComboBox::FollowDirectory() {
    if (!FDirList) return;
    const int index = findData(PlaceOf(FDirList->Directory()));
    if (index >= 0) setCurrentIndex(index);
}

void TDriveComboBox::PlaceChosen(int index) {
    if (FDirList && index >= 0) FDirList->SetDirectory(itemData(index).toString());
}
