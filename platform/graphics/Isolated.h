#pragma once
// Runs a piece of foreign code (a converter library that reads outside
// input) in a forked child process, so that a crash, a hang or a runaway
// allocation in it ends only the child. The child writes its result to a
// pipe; the parent collects it with a deadline and a size limit.
#include <QByteArray>

#include <cstdint>
#include <functional>

struct IsolatedLimits {
    int TimeoutMs = 10000;                               // wall clock, then SIGKILL
    std::int64_t MaxOutput = 64LL * 1024 * 1024;         // bytes read from the child
    std::int64_t MaxExtraMemory = 1024LL * 1024 * 1024;  // address space above the parent's
};

enum class TIsolatedOutcome { Ok, Failed, Crashed, TimedOut, TooLarge, NoProcess };

// work runs in the child and writes to the file descriptor it is given; it
// returns whether it succeeded. It must not touch the GUI or any state that
// another thread of the parent may hold locked (plain library calls on data
// it was given are fine). On Ok, output holds everything it wrote.
TIsolatedOutcome RunIsolated(const std::function<bool(int fd)>& work, QByteArray& output,
                             const IsolatedLimits& limits = {});

// Writes all of data to fd (retrying short writes); false on error.
bool WriteAll(int fd, const void* data, std::size_t size) noexcept;
