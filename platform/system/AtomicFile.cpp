/*
 * Replaces a file in one step by filling a hidden sibling and renaming it over the target. Open
 * resolves symlinks, checks the existing file and creates the sibling; the caller writes through
 * Device; Commit flushes, syncs and renames. FTempPath is set while a temporary file on disk still
 * has to be renamed or removed, and Discard, which the destructor also runs, relies on it.
 * Failures go through Fail, which keeps the errno value for ErrorString.
 */
#include "platform/system/AtomicFile.h"

#include <QDir>
#include <QFileInfo>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cstring>

namespace {

bool GFailRename = false;

QByteArray Native(const QString& path) { return QFile::encodeName(path); }

// Follows a chain of symlinks to the file that is really written; a dangling
// link yields the path it points to, which is then created.
bool ResolveTarget(const QString& fileName, QString& target, int& error) {
    QString path = QFileInfo(fileName).absoluteFilePath();
    // The limit ends a cycle of links, which is then reported as ELOOP.
    for (int depth = 0; depth < 40; ++depth) {
        struct stat st {};
        // lstat looks at the link itself. Its failure also ends the walk, so a file that does not
        // exist yet is a valid target.
        if (::lstat(Native(path).constData(), &st) != 0 || !S_ISLNK(st.st_mode)) {
            target = path;
            return true;
        }
        char link[PATH_MAX];
        const ssize_t n = ::readlink(Native(path).constData(), link, sizeof link);
        if (n < 0) {
            error = errno;
            return false;
        }
        // readlink writes no terminating zero, so the length has to be passed along.
        const QString dest = QFile::decodeName(QByteArray(link, n));
        // A relative link counts from the folder that holds it: /a/b/link pointing to ../c gives
        // /a/c.
        path = QDir::cleanPath(QFileInfo(dest).isAbsolute() ? dest : QFileInfo(path).absolutePath() + u'/' + dest);
    }
    error = ELOOP;
    return false;
}

mode_t CurrentUmask() {
    // The mask can only be read by setting one, so the second call puts the old value back.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return mask;
}

}  // namespace

AtomicFile::AtomicFile(const QString& fileName) : FFileName(fileName) {}

AtomicFile::~AtomicFile() { Discard(); }

bool AtomicFile::Fail(int error) {
    // Zero would read as "no error" in ErrorString, so a failure without a number becomes EIO.
    FError = error ? error : EIO;
    return false;
}

bool AtomicFile::Open() {
    // Opening again drops the temporary file of an earlier, uncommitted attempt.
    Discard();
    FError = 0;
    if (FFileName.isEmpty()) return Fail(ENOENT);
    int error = 0;
    if (!ResolveTarget(FFileName, FTarget, error)) return Fail(error);

    struct stat old {};
    const bool exists = ::stat(Native(FTarget).constData(), &old) == 0;
    if (exists) {
        if (S_ISDIR(old.st_mode)) return Fail(EISDIR);
        // Devices and pipes are not files we may replace.
        if (!S_ISREG(old.st_mode)) return Fail(EINVAL);
        // A read-only file is not replaced behind its owner's back.
        if (::access(Native(FTarget).constData(), W_OK) != 0) return Fail(errno);
    }

    const QFileInfo info(FTarget);
    QByteArray pattern =
        Native(info.absolutePath() + QStringLiteral("/.") + info.fileName() + QStringLiteral(".XXXXXX"));
    // mkostemp replaces the X's in place, so pattern holds the real name afterwards.
    const int fd = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (fd < 0) return Fail(errno);
    FTempPath = QFile::decodeName(pattern);

    // mkostemp creates the file with mode 0600, so the wanted bits must be set explicitly. A new
    // file gets the usual default: with umask 022, 0666 becomes 0644.
    const mode_t mode = exists ? (old.st_mode & 07777) : (0666 & ~CurrentUmask());
    if (exists && (old.st_uid != ::geteuid() || old.st_gid != ::getegid())) {
        // Keeps the owner where we may (as the owner or as root); otherwise
        // the new file is ours, with the same permission bits.
        [[maybe_unused]] const int ignored = ::fchown(fd, old.st_uid, old.st_gid);
    }
    // This comes after fchown, because a change of owner can clear the set-user and set-group
    // bits.
    if (::fchmod(fd, mode) != 0) {
        const int e = errno;
        ::close(fd);
        ::unlink(pattern.constData());
        FTempPath.clear();
        return Fail(e);
    }

    FFile = std::make_unique<QFile>();
    // On success the QFile owns the descriptor and closes it; on failure it is still ours to
    // close.
    if (!FFile->open(fd, QIODevice::ReadWrite, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        ::unlink(pattern.constData());
        FFile.reset();
        FTempPath.clear();
        return Fail(EIO);
    }
    return true;
}

bool AtomicFile::IsOpen() const { return FFile && FFile->isOpen(); }

QFile& AtomicFile::Device() { return *FFile; }

bool AtomicFile::Commit() {
    if (!IsOpen()) return Fail(EBADF);
    if (FFile->error() != QFileDevice::NoError || !FFile->flush()) {
        const int e = FFile->error() == QFileDevice::ResourceError ? ENOSPC : EIO;
        Discard();
        return Fail(e);
    }
    // The data must be on disk before the rename, or a crash could leave the target's name on an
    // incomplete file.
    if (::fsync(FFile->handle()) != 0) {
        const int e = errno;
        Discard();
        return Fail(e);
    }
    FFile->close();
    FFile.reset();
    const QByteArray temp = Native(FTempPath);
    int renamed;
    if (GFailRename) {
        errno = EPERM;
        renamed = -1;
    } else {
        renamed = ::rename(temp.constData(), Native(FTarget).constData());
    }
    if (renamed != 0) {
        // errno is saved first, since unlink may overwrite it.
        const int e = errno;
        ::unlink(temp.constData());
        FTempPath.clear();
        return Fail(e);
    }
    FTempPath.clear();
    // Makes the rename itself durable; a failure here loses nothing.
    const int dir = ::open(Native(QFileInfo(FTarget).absolutePath()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return true;
}

// May be called repeatedly: after a Commit it finds nothing left to do. It leaves FError alone.
void AtomicFile::Discard() {
    if (FFile) {
        FFile->close();
        FFile.reset();
    }
    if (!FTempPath.isEmpty()) {
        ::unlink(Native(FTempPath).constData());
        FTempPath.clear();
    }
}

QString AtomicFile::ErrorString() const { return FError ? QString::fromLocal8Bit(std::strerror(FError)) : QString(); }

bool AtomicFile::WriteFile(const QString& fileName, QByteArrayView data, QString* error) {
    AtomicFile file(fileName);
    bool ok = file.Open();
    if (ok) {
        // A short write leaves the device in error, which Commit reports.
        file.Device().write(data.data(), data.size());
        ok = file.Commit();
    }
    if (!ok && error) *error = file.ErrorString();
    return ok;
}

void AtomicFile::SetRenameFailureForTesting(bool fail) { GFailRename = fail; }
