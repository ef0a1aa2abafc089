#pragma once
// The document types' association with the editor, per user: the MIME
// package, the desktop entries for opening, presenting and the wallpaper
// from a document, and the icons, below $XDG_DATA_HOME.
#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

namespace FileTypes {

struct TFile {
    QString Path;  // below the data folder
    QByteArray Bytes;
};
// What the association holds for a program at that path.
std::vector<TFile> AssociationFiles(const QString& program);

// Writes the files whose bytes differ, then refreshes the desktop's caches
// for what changed, and makes the editor the default for its documents when
// the user has none. False when a file could not be written.
bool Register(const QString& program);

// Runs a desktop tool by argument list; tests record the calls instead.
using TRunner = std::function<void(const QString& program, const QStringList& arguments)>;
void SetRunnerForTesting(TRunner runner);  // empty restores

}  // namespace FileTypes
