#pragma once
// SIGTERM, SIGINT and SIGHUP end a program as an ordinary quit does: the event
// loop ends and the program returns from main. Temporary files of atomic
// writes in progress are removed at once, from the signal handler itself, so
// that a job busy in a long write leaves nothing behind even if the loop is
// not reached before a second signal ends the process for good. SIGXFSZ is
// ignored, so that a write over the file-size limit fails as a write does.
#include <QByteArray>

namespace QuitSignals {
// Installs the handlers; call once the application object exists.
void Install();
// A quit signal has arrived: a long job should stop at its next step.
bool Requested();
// Tests: as if a quit signal had arrived, or not.
void SetRequestedForTesting(bool requested);
}  // namespace QuitSignals

// A temporary file that a quit signal removes (once, the first signal's).
// Release it before the file is renamed or removed by its writer.
class TQuitTemporary {
public:
    TQuitTemporary() = default;
    explicit TQuitTemporary(const QByteArray& path);
    ~TQuitTemporary() { Release(); }
    TQuitTemporary(const TQuitTemporary&) = delete;
    TQuitTemporary& operator=(const TQuitTemporary&) = delete;

    // False when a quit signal has removed the file already.
    bool Release();

private:
    int FSlot = -1;
    char* FPath = nullptr;
};
