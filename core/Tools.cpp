/*
 * Turns paths and hex text into usable values, switches widget trees on or off, and copies files
 * while the window stays alive. CopyFileWithProgress ties most of it together: it rules out a copy
 * onto itself, opens both ends, moves the data block by block and asks ProgressDue after each
 * block whether to repaint or handle messages. The clock and its two time stamps are shared by the
 * whole program, so successive copies continue one rhythm instead of starting their own.
 */
#include "core/Tools.h"

#include "platform/system/Application.h"
#include "platform/system/Exceptions.h"
#include "platform/system/QuitSignals.h"
#include "platform/ui/ProgressBar.h"

#include <QFile>
#include <QWidget>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <vector>

QString AddBackslash(const QString& path) {
    if (path.isEmpty() || path.endsWith(QLatin1Char('/'))) return path;
    return path + QLatin1Char('/');
}

// Works from the last digit to the first: "1F" gives 15 * 1 + 1 * 16 = 31. Unsigned arithmetic
// wraps, so "FFFFFFFF" gives -1. After eight digits the weight is 0: further digits are still
// checked but add nothing. Empty text gives 0.
int HexToInt(const QString& text) {
    const QString upper = text.toUpper();
    std::uint32_t sum = 0;
    std::uint32_t weight = 1;
    for (qsizetype i = upper.size() - 1; i >= 0; --i) {
        const QChar c = upper[i];
        std::uint32_t digit;
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            digit = std::uint32_t(c.unicode() - '0');
        else if (c >= QLatin1Char('A') && c <= QLatin1Char('F'))
            digit = std::uint32_t(c.unicode() - 'A' + 10);
        else
            throw EConvertError(QStringLiteral("Kann %1 nicht als hexadezimale Zahl interpretieren!").arg(upper));
        sum += digit * weight;
        weight *= 16;
    }
    return int(std::int32_t(sum));
}

QString IfThenStr(bool condition, const QString& ifTrue, const QString& ifFalse) {
    return condition ? ifTrue : ifFalse;
}

// A dot before the start of the bare name belongs to a folder: in "/a.b/c" the name starts at 5
// and the dot is at 2, so nothing is cut. Without a dot the index is -1, which takes the same way
// out.
QString RemoveFileExt(const QString& fileName) {
    qsizetype start = 0;
    for (qsizetype i = 0; i < fileName.size(); ++i) {
        const QChar c = fileName[i];
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || (i == 1 && c == QLatin1Char(':'))) start = i + 1;
    }
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    if (dot < start) return fileName;
    return fileName.left(dot);
}

void SetEnabledRecursive(QWidget* control, bool enabled) {
    if (!control) return;
    // Every child gets a state of its own, so one disabled here stays so when only its parent is
    // enabled later. Child windows such as dialogs are left alone.
    for (QObject* child : control->children())
        if (auto* w = qobject_cast<QWidget*>(child); w && !w->isWindow()) SetEnabledRecursive(w, enabled);
    control->setEnabled(enabled);
}

namespace {

// Device and inode also match links and other spellings of a path. A destination that does not
// exist yet fails stat and counts as different.
bool SameFile(const QString& a, const QString& b) {
    if (a == b) return true;
    struct stat sa {
    }, sb{};
    if (::stat(QFile::encodeName(a).constData(), &sa) != 0) return false;
    if (::stat(QFile::encodeName(b).constData(), &sb) != 0) return false;
    return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

struct Fd {
    int fd = -1;
    ~Fd() {
        if (fd >= 0) ::close(fd);
    }
    void Close() {
        if (fd >= 0) ::close(fd);
        // Keeps the destructor from closing the descriptor a second time.
        fd = -1;
    }
};

// Reads up to n bytes, retrying short reads; -1 on error.
qint64 ReadFully(int fd, char* buf, qint64 n) {
    qint64 done = 0;
    while (done < n) {
        const ssize_t r = ::read(fd, buf + done, size_t(n - done));
        if (r < 0) {
            if (errno == EINTR) continue;
            return -1;
        }
        if (r == 0) break;
        done += r;
    }
    return done;
}

bool WriteFully(int fd, const char* buf, qint64 n) {
    qint64 done = 0;
    while (done < n) {
        const ssize_t w = ::write(fd, buf + done, size_t(n - done));
        if (w < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        done += w;
    }
    return true;
}

// Copies n bytes in the kernel from the current positions; -2 when the
// file systems do not support it (before anything was copied), -1 on error.
qint64 CopyRange(int in, int out, qint64 n) {
    qint64 done = 0;
    while (done < n) {
        // Null offsets make the kernel use and advance the descriptors' own positions, so plain
        // reads and writes can carry on from there.
        const ssize_t r = ::copy_file_range(in, nullptr, out, nullptr, size_t(n - done), 0);
        if (r < 0) {
            if (errno == EINTR) continue;
            // Only with nothing copied may the caller repeat the whole block another way.
            if (done == 0 && (errno == ENOSYS || errno == EXDEV || errno == EINVAL || errno == EOPNOTSUPP)) return -2;
            return -1;
        }
        if (r == 0) break;
        done += r;
    }
    return done;
}

}  // namespace

namespace {

class TSystemProgressClock : public TProgressClock {
public:
    TimePoint Now() override { return std::chrono::steady_clock::now(); }
};

TSystemProgressClock SystemProgressClock;
TProgressClock* CurrentProgressClock = &SystemProgressClock;
TProgressClock::TimePoint LastMessages, LastProgress;

}  // namespace

void SetProgressClock(TProgressClock* clock) {
    CurrentProgressClock = clock ? clock : &SystemProgressClock;
    // Times of one clock mean nothing to another, so both stamps start afresh.
    LastMessages = LastProgress = {};
}

TProgressDue ProgressDue() {
    const TProgressClock::TimePoint now = CurrentProgressClock->Now();
    TProgressDue due;
    due.Progress = now - LastProgress >= ProgressInterval;
    // With both stamps at 0 ms, calls at 20 and 40 ms yield messages only; at 50 ms progress is
    // due and brings messages along, though just 10 ms have passed.
    due.Messages = due.Progress || now - LastMessages >= MessageInterval;
    if (due.Progress) LastProgress = now;
    if (due.Messages) LastMessages = now;
    return due;
}

bool CopyFileWithProgress(const QString& source, const QString& destination, TProgressBar* progress,
                          const std::function<void()>& showOther) {
    if (progress) progress->SetPosition(0);
    // Must precede the opening of the destination, whose O_TRUNC would empty the source.
    if (SameFile(source, destination)) return true;

    Fd src;
    // Without O_NONBLOCK, opening a pipe nobody writes to would hang before the file type can be
    // checked.
    src.fd = ::open(QFile::encodeName(source).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (src.fd < 0) return false;
    struct stat st {};
    if (::fstat(src.fd, &st) != 0 || !S_ISREG(st.st_mode)) return false;
    ::fcntl(src.fd, F_SETFL, ::fcntl(src.fd, F_GETFL) & ~O_NONBLOCK);
    const qint64 total = st.st_size;
    if (progress) progress->SetMax(total);

    const QByteArray destPath = QFile::encodeName(destination);
    Fd dst;
    dst.fd = ::open(destPath.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (dst.fd < 0) return false;

    std::vector<char> buffer;
    bool inKernel = true;  // copy_file_range while the file systems allow it
    qint64 remaining = total;
    bool ok = true;
    while (remaining > 0) {
        const qint64 want = remaining >= CopyBlockSize ? CopyBlockSize : remaining;
        qint64 got = inKernel ? CopyRange(src.fd, dst.fd, want) : -2;
        // The fallback holds for the rest of the file. A short read is not written; it fails the
        // comparison below, as when the source shrinks during the copy.
        if (got == -2) {
            inKernel = false;
            if (buffer.empty()) buffer.resize(static_cast<std::size_t>(CopyBlockSize));
            got = ReadFully(src.fd, buffer.data(), want);
            if (got == want && !WriteFully(dst.fd, buffer.data(), got)) got = -1;
        }
        if (got != want) {
            ok = false;
            break;
        }
        remaining -= got;
        const TProgressDue due = ProgressDue();
        if (due.Progress) {
            if (progress) progress->SetPosition(progress->Max() - remaining);
            if (showOther) showOther();
        }
        if (due.Messages) Application::ProcessMessages();
        // The program is asked to end: no half copy is left behind.
        if (QuitSignals::Requested()) {
            ok = false;
            break;
        }
    }
    // Closing can report a delayed write error, so it counts towards the result.
    if (::close(dst.fd) != 0) ok = false;
    dst.fd = -1;
    if (!ok) ::unlink(destPath.constData());
    src.Close();
    if (progress) progress->SetPosition(0);
    return ok;
}
