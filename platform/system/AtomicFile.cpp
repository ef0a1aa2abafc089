#include "platform/system/AtomicFile.h"

#include "platform/system/QuitSignals.h"

#include <QDir>
#include <QFileInfo>

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>
#include <string_view>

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

// Removes .<name>.<pid>.XXXXXX files beside the target whose writer is gone.
// Plain readdir: a folder of a web album's thousands of files is read at
// every write into it.
void RemoveStaleTemporaries(const QFileInfo& target) {
    const QByteArray folder = Native(target.absolutePath());
    const QByteArray prefixBytes = '.' + Native(target.fileName()) + '.';
    const std::string_view prefix(prefixBytes.constData(), std::size_t(prefixBytes.size()));
    DIR* dir = ::opendir(folder.constData());
    if (!dir) return;
    const int dirFd = ::dirfd(dir);
    while (const dirent* entry = ::readdir(dir)) {
        const std::string_view name(entry->d_name);
        if (!name.starts_with(prefix)) continue;
        const std::string_view rest = name.substr(prefix.size());
        const std::size_t dot = rest.find('.');
        if (dot == std::string_view::npos || dot == 0 || dot > 9 || rest.size() - dot - 1 != 6) continue;
        const std::string_view digits = rest.substr(0, dot), suffix = rest.substr(dot + 1);
        const auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
        const auto isAlnum = [&](char c) { return isDigit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
        if (!std::all_of(digits.begin(), digits.end(), isDigit) || !std::all_of(suffix.begin(), suffix.end(), isAlnum))
            continue;
        const long pid = std::stol(std::string(digits));
        // EPERM: it runs, as another user.
        if (pid <= 0 || ::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH) continue;
        ::unlinkat(dirFd, entry->d_name, 0);
    }
    ::closedir(dir);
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

bool AtomicFile::Fail(int error, const QString& text) {
    FError = error ? error : EIO;
    FErrorText = text;
    return false;
}

bool AtomicFile::Open() {
    Discard();
    FError = 0;
    FErrorText.clear();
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
    RemoveStaleTemporaries(info);
    QByteArray pattern = Native(info.absolutePath() + QStringLiteral("/.") + info.fileName() + QStringLiteral(".") +
                                QString::number(::getpid()) + QStringLiteral(".XXXXXX"));
    const int fd = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (fd < 0) return Fail(errno);
    FTempPath = QFile::decodeName(pattern);
    FQuitTemporary = std::make_unique<TQuitTemporary>(pattern);

    const mode_t mode = exists ? (old.st_mode & 07777) : (0666 & ~CurrentUmask());
    if (exists && (old.st_uid != ::geteuid() || old.st_gid != ::getegid())) {
        // Keeps the owner where we may (as the owner or as root); otherwise
        // the new file is ours, with the same permission bits.
        [[maybe_unused]] const int ignored = ::fchown(fd, old.st_uid, old.st_gid);
    }
    if (::fchmod(fd, mode) != 0) {
        const int e = errno;
        ::close(fd);
        Discard();
        return Fail(e);
    }

    FFile = std::make_unique<QFile>();
    if (!FFile->open(fd, QIODevice::ReadWrite, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        Discard();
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
        // The system's own reason ("File too large"), not a plain I/O error.
        const QString reason = FFile->errorString();
        Discard();
        return Fail(e, reason);
    }
    if (FDurable && ::fsync(FFile->handle()) != 0) {
        const int e = errno;
        Discard();
        return Fail(e);
    }
    FFile->close();
    FFile.reset();
    const QByteArray temp = Native(FTempPath);
    // A quit signal took the file away: the write is abandoned.
    const bool ours = FQuitTemporary->Release();
    FQuitTemporary.reset();
    int renamed;
    if (!ours) {
        errno = ECANCELED;
        renamed = -1;
    } else if (GFailRename) {
        errno = EPERM;
        renamed = -1;
    } else {
        renamed = ::rename(temp.constData(), Native(FTarget).constData());
    }
    if (renamed != 0) {
        const int e = errno;
        Discard();
        return Fail(e);
    }
    FTempPath.clear();
    if (!FDurable) return true;
    // Makes the rename itself durable; a failure here loses nothing.
    const int dir = ::open(Native(QFileInfo(FTarget).absolutePath()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return true;
}

void AtomicFile::Discard() {
    if (FFile) {
        FFile->close();
        FFile.reset();
    }
    FQuitTemporary.reset();
    if (!FTempPath.isEmpty()) {
        ::unlink(Native(FTempPath).constData());
        FTempPath.clear();
    }
}

QString AtomicFile::ErrorString() const {
    if (!FErrorText.isEmpty()) return FErrorText;
    return FError ? QString::fromLocal8Bit(std::strerror(FError)) : QString();
}

bool AtomicFile::WriteFile(const QString& fileName, QByteArrayView data, QString* error) {
    AtomicFile file(fileName);
    bool ok = file.Open();
    if (ok) {
        // A short write (file-size limit, full disk) leaves no error on the
        // device; writing the rest does, and Commit reports it.
        qint64 done = 0;
        while (done < data.size()) {
            const qint64 n = file.Device().write(data.data() + done, data.size() - done);
            if (n <= 0) break;
            done += n;
        }
        ok = file.Commit();
    }
    if (!ok && error) *error = file.ErrorString();
    return ok;
}

void AtomicFile::SetRenameFailureForTesting(bool fail) { GFailRename = fail; }
