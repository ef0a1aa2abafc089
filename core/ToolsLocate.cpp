// Finding the files a document names, also after the folder tree moved.
#include "core/Tools.h"

#include "platform/system/StoredPath.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QStorageInfo>

#include <sys/stat.h>

namespace {

TMountPointResolver gResolver;

QString DefaultMountPoint(const QString& folder) {
    // QStorageInfo wants an existing path; walk up to one.
    QString probe = folder;
    while (!probe.isEmpty() && !QFileInfo::exists(probe)) {
        const QString up = QFileInfo(probe).path();
        if (up == probe) break;
        probe = up;
    }
    const QStorageInfo info(probe.isEmpty() ? QStringLiteral("/") : probe);
    return info.isValid() ? info.rootPath() : QStringLiteral("/");
}

QString MountPoint(const QString& folder) {
    return AddBackslash(gResolver ? gResolver(folder) : DefaultMountPoint(folder));
}

bool IsRegularFile(const QString& path) {
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 && S_ISREG(st.st_mode);
}

bool Exists(const QString& path) {
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0;
}

// Folder listings for the case-insensitive search, kept while the folder's
// modification time is unchanged, so a show does not rescan folders.
struct Listing {
    qint64 mtimeNs = -1;
    QStringList names;
};

const QStringList& ListFolder(const QString& folder) {
    static QHash<QString, Listing> cache;
    static const QStringList empty;
    struct stat st {};
    if (::stat(QFile::encodeName(folder).constData(), &st) != 0 || !S_ISDIR(st.st_mode)) return empty;
    const qint64 mtime = qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    auto it = cache.find(folder);
    if (it == cache.end() || it->mtimeNs != mtime) {
        if (cache.size() > 256) cache.clear();
        Listing l;
        l.mtimeNs = mtime;
        l.names =
            QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
        it = cache.insert(folder, l);
    }
    return it->names;
}

// An absolute candidate as written, else with each component matched
// without regard to case, as Windows finds it. Only regular files count.
QString FindFile(const QString& candidate) {
    if (candidate.isEmpty()) return {};
    const QString path = QDir::cleanPath(candidate);
    if (IsRegularFile(path)) return path;
    const QStringList parts = path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    QString current = QStringLiteral("/");
    for (const QString& part : parts) {
        QString next = current + part;
        if (!Exists(next)) {
            bool found = false;
            for (const QString& name : ListFolder(current)) {
                if (name.compare(part, Qt::CaseInsensitive) == 0) {
                    next = current + name;
                    found = true;
                    break;
                }
            }
            if (!found) return {};
        }
        current = next + QLatin1Char('/');
    }
    current.chop(1);
    return IsRegularFile(current) ? current : QString();
}

// Relative names are taken against the program folder, as the search always
// did with the program folder as the current directory.
QString Absolute(const QString& path) {
    if (path.startsWith(QLatin1Char('/'))) return path;
    return ProgramDir() + path;
}

}  // namespace

void SetMountPointResolver(TMountPointResolver resolver) { gResolver = std::move(resolver); }

QString LocateFile(const QString& storedName, const QString& referenceFile) {
    if (storedName.isEmpty()) return {};
    const StoredPath::Parts parts = StoredPath::Split(storedName);
    const QString lookup = StoredPath::ToLookup(storedName);
    const QString bare = StoredPath::ToLookup(parts.BareName);
    const bool linuxAbsolute = parts.Prefix.isEmpty() && parts.Rooted;

    // The stored name itself; a Windows drive or share cannot exist here.
    const QString itself = parts.Prefix.isEmpty() ? FindFile(Absolute(lookup)) : QString();

    if (!itself.isEmpty()) return itself;

    QString refFolder;
    if (!referenceFile.isEmpty()) refFolder = AddBackslash(QFileInfo(Absolute(referenceFile)).absolutePath());
    for (const QString& base : {refFolder, ProgramDir()}) {
        const QString root = base.isEmpty() ? QString() : MountPoint(base);
        // Below the root of the base's drive: a name on the same drive by its
        // part below that drive's root, any other name as it stands.
        QString underRoot = root + lookup;
        if (linuxAbsolute) {
            const QString storedRoot = MountPoint(QFileInfo(lookup).path());
            underRoot = storedRoot == root ? lookup : root + lookup.mid(1);
        }
        for (const QString& candidate : {Absolute(underRoot), Absolute(base + bare), Absolute(root + bare)}) {
            const QString found = FindFile(candidate);
            if (!found.isEmpty()) return found;
        }
    }
    return {};
}
