/*
 * Forks a child for a callback and gathers what it writes to a pipe, turning crashes, hangs and
 * oversized results into an outcome value. The child sets its own resource limits, runs the
 * callback and reports success through its exit status. The parent reads until end of file, the
 * deadline or the size limit, kills the child if reading ended badly, and then waits for it.
 */
#include "platform/graphics/Isolated.h"

#include <QtGlobal>

#include <fcntl.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>

// Present only in sanitizer builds; a fuzzer registers its crash report
// there, which must not fire for a child that dies.
extern "C" void __sanitizer_set_death_callback(void (*callback)()) __attribute__((weak));

namespace {

// The first field of statm is the total mapped size in pages. A file that cannot be opened or
// parsed gives 0, which RunIsolated turns into no address limit for the child.
std::int64_t CurrentAddressSpace() {
    FILE* f = std::fopen("/proc/self/statm", "re");
    if (!f) return 0;
    long long pages = 0;
    if (std::fscanf(f, "%lld", &pages) != 1) pages = 0;
    std::fclose(f);
    return pages * std::int64_t(sysconf(_SC_PAGESIZE));
}

[[noreturn]] void RunChild(const std::function<bool(int)>& work, int fd, std::int64_t addressLimit) {
    // Die quietly: no core file, no crash handler of the parent's making.
    if (&__sanitizer_set_death_callback != nullptr) __sanitizer_set_death_callback(nullptr);
    // Signal handlers survive fork, so a handler of the parent's could swallow a fault; with the
    // default action the death reaches waitpid as a signal and becomes Crashed.
    for (int sig : {SIGSEGV, SIGBUS, SIGABRT, SIGFPE, SIGILL, SIGPIPE, SIGTERM, SIGINT}) std::signal(sig, SIG_DFL);
    rlimit none{0, 0};
    setrlimit(RLIMIT_CORE, &none);
    rlimit cpu{20, 25};
    setrlimit(RLIMIT_CPU, &cpu);
    if (addressLimit > 0) {
        rlimit as{rlim_t(addressLimit), rlim_t(addressLimit)};
        setrlimit(RLIMIT_AS, &as);
    }
    // An exception must not unwind further, since the frames below are copies of the parent's.
    // _exit then skips the exit handlers and stdio buffers inherited from the parent.
    bool ok = false;
    try {
        ok = work(fd);
    } catch (...) {
        ok = false;
    }
    ::_exit(ok ? 0 : 1);
}

}  // namespace

bool WriteAll(int fd, const void* data, std::size_t size) noexcept {
    const char* p = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t n = ::write(fd, p, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        p += n;
        size -= std::size_t(n);
    }
    return true;
}

TIsolatedOutcome RunIsolated(const std::function<bool(int fd)>& work, QByteArray& output,
                             const IsolatedLimits& limits) {
    output.clear();
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) return TIsolatedOutcome::NoProcess;
    // Relative to what the process has mapped already, so that the limit
    // also holds under a sanitizer's large reservations.
    const std::int64_t current = CurrentAddressSpace();
    const std::int64_t addressLimit = current > 0 ? current + limits.MaxExtraMemory : 0;
    std::fflush(nullptr);  // nothing buffered may be written twice
    const pid_t pid = ::fork();
    if (pid < 0) {
        ::close(fds[0]);
        ::close(fds[1]);
        return TIsolatedOutcome::NoProcess;
    }
    if (pid == 0) {
        ::close(fds[0]);
        RunChild(work, fds[1], addressLimit);
    }
    ::close(fds[1]);

    TIsolatedOutcome outcome = TIsolatedOutcome::Ok;
    // One deadline for the whole transfer, so a child that trickles bytes cannot prolong it.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(limits.TimeoutMs);
    char chunk[65536];
    for (;;) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            outcome = TIsolatedOutcome::TimedOut;
            break;
        }
        pollfd p{fds[0], POLLIN, 0};
        const int r = ::poll(&p, 1, int(left.count()));
        if (r < 0) {
            if (errno == EINTR) continue;
            outcome = TIsolatedOutcome::Failed;
            break;
        }
        if (r == 0) continue;  // deadline is checked above
        const ssize_t n = ::read(fds[0], chunk, sizeof chunk);
        if (n < 0) {
            if (errno == EINTR || errno == EAGAIN) continue;
            outcome = TIsolatedOutcome::Failed;
            break;
        }
        // End of file needs the write ends closed on both sides, hence the parent's own close
        // right after the fork.
        if (n == 0) break;  // the child closed its end
        // Checked before appending, so output never exceeds MaxOutput; exactly MaxOutput bytes
        // still pass.
        if (output.size() + n > limits.MaxOutput) {
            outcome = TIsolatedOutcome::TooLarge;
            break;
        }
        output.append(chunk, qsizetype(n));
    }
    ::close(fds[0]);
    if (outcome != TIsolatedOutcome::Ok) ::kill(pid, SIGKILL);

    int status = 0;
    while (::waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) {
            status = -1;
            break;
        }
    }
    // An outcome set while reading stands; otherwise a child killed above for a timeout would
    // count as Crashed.
    if (outcome == TIsolatedOutcome::Ok) {
        if (status == -1)
            outcome = TIsolatedOutcome::Failed;
        else if (WIFSIGNALED(status))
            outcome = TIsolatedOutcome::Crashed;
        else if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
            outcome = TIsolatedOutcome::Failed;
    }
    if (outcome != TIsolatedOutcome::Ok) output.clear();
    return outcome;
}
