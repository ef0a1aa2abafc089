#pragma once
// The application object of the layer: title, program folder, main form,
// message handling and the default error message.
#include <QString>
#include <QStringList>

#include <exception>
#include <functional>
#include <utility>

class QWidget;

namespace Application {
QString Title();
void SetTitle(const QString& title);
// Folder of the running executable with a trailing '/'. Tests may override it.
QString ProgramDir();
void SetProgramDirForTesting(const QString& dir);
QWidget* MainForm();
void SetMainForm(QWidget* form);
// The program's arguments as the system gave them, copied before Qt takes
// its own options (argv[0] excluded).
QStringList Arguments();
void SetArguments(int argc, char** argv);
// Lets waiting window messages be handled (repaints, timers, clicks).
void ProcessMessages();
// The default error message for the current exception (call from a catch
// block) or a given one: a message box with the application title.
void HandleException(std::exception_ptr error);
}  // namespace Application

// Runs fn; any exception is shown through HandleException and swallowed.
// No C++ exception may cross Qt's event loop.
template <typename Fn>
void Guarded(Fn&& fn) noexcept {
    try {
        std::forward<Fn>(fn)();
    } catch (...) {
        Application::HandleException(std::current_exception());
    }
}

// Wraps an event handler for connect(): the handler runs under Guarded.
template <typename Fn>
auto Handler(Fn fn) {
    return [fn = std::move(fn)](auto&&... args) mutable noexcept {
        Guarded([&] { fn(std::forward<decltype(args)>(args)...); });
    };
}
