#include "platform/system/QuitSignals.h"

#include <QCoreApplication>
#include <QSocketNotifier>
#include <QTimer>

#include <fcntl.h>
#include <unistd.h>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>

namespace {

// Slots the handler can read without locks or allocation; a writer that
// finds none free still removes its file itself.
constexpr int TemporarySlots = 64;
std::atomic<char*> GTemporaries[TemporarySlots];
std::atomic<bool> GRequested{false};
int GPipe[2] = {-1, -1};
pid_t GInstaller = 0;

constexpr int QuitSignalList[] = {SIGTERM, SIGINT, SIGHUP};

void RemoveTemporaries() {
    // Each claimed path is left allocated: its writer may still hold it.
    for (std::atomic<char*>& slot : GTemporaries)
        if (char* path = slot.exchange(nullptr)) ::unlink(path);
}

void OnQuitSignal(int sig) {
    // A child forked without an exec is no program of ours: it ends as the
    // signal would end it, and leaves the parent's files alone.
    if (::getpid() != GInstaller) {
        ::signal(sig, SIG_DFL);
        ::raise(sig);
        return;
    }
    const int saved = errno;
    GRequested.store(true);
    RemoveTemporaries();
    if (GPipe[1] >= 0) {
        const char byte = 1;
        [[maybe_unused]] const ssize_t ignored = ::write(GPipe[1], &byte, 1);
    }
    errno = saved;
}

}  // namespace

namespace QuitSignals {

void Install() {
    // Over the limit, write() fails with EFBIG instead of the process dying.
    ::signal(SIGXFSZ, SIG_IGN);
    if (GInstaller != 0) return;
    if (::pipe2(GPipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        GPipe[0] = GPipe[1] = -1;
    } else if (QCoreApplication* app = QCoreApplication::instance()) {
        auto* notifier = new QSocketNotifier(GPipe[0], QSocketNotifier::Read, app);
        QObject::connect(notifier, &QSocketNotifier::activated, app, [] {
            char buffer[16];
            while (::read(GPipe[0], buffer, sizeof buffer) > 0) {}
            // Every loop ends, also one begun later (the main loop after a
            // start-up window's): the program runs on only to its end.
            auto* again = new QTimer(QCoreApplication::instance());
            QObject::connect(again, &QTimer::timeout, [] { QCoreApplication::exit(0); });
            again->start(0);
            QCoreApplication::exit(0);
        });
    }
    GInstaller = ::getpid();
    struct sigaction action {};
    action.sa_handler = OnQuitSignal;
    sigemptyset(&action.sa_mask);
    for (int sig : QuitSignalList) sigaddset(&action.sa_mask, sig);
    // A second signal ends a program that does not come to an end.
    action.sa_flags = SA_RESTART | static_cast<int>(SA_RESETHAND);
    for (int sig : QuitSignalList) ::sigaction(sig, &action, nullptr);
}

bool Requested() { return GRequested.load(); }

void SetRequestedForTesting(bool requested) { GRequested.store(requested); }

}  // namespace QuitSignals

TQuitTemporary::TQuitTemporary(const QByteArray& path) {
    FPath = ::strdup(path.constData());
    if (!FPath) return;
    for (int i = 0; i < TemporarySlots; ++i) {
        char* expected = nullptr;
        if (GTemporaries[i].compare_exchange_strong(expected, FPath)) {
            FSlot = i;
            return;
        }
    }
    std::free(FPath);
    FPath = nullptr;
}

bool TQuitTemporary::Release() {
    if (FSlot < 0) return true;
    char* expected = FPath;
    const bool mine = GTemporaries[FSlot].compare_exchange_strong(expected, nullptr);
    if (mine) std::free(FPath);
    FSlot = -1;
    FPath = nullptr;
    return mine;
}
