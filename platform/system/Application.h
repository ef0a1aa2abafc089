#pragma once
// The application object of the layer: title, program folder, message
// handling and the default error message. The main form and the message box
// that shows errors belong to the ui layer (platform/ui/MainForm.h).
#include <QString>
#include <QStringList>

#include <cstddef>
#include <exception>
#include <functional>
#include <tuple>
#include <type_traits>
#include <utility>

namespace Application {
QString Title();
void SetTitle(const QString& title);
// Folder of the running executable with a trailing '/'. Tests may override it.
QString ProgramDir();
void SetProgramDirForTesting(const QString& dir);
// The program's arguments as the system gave them, copied before Qt takes
// its own options (argv[0] excluded).
QStringList Arguments();
void SetArguments(int argc, char** argv);
// Lets waiting window messages be handled (repaints, timers, clicks).
void ProcessMessages();
// The default error message for the current exception (call from a catch
// block) or a given one: a message box with the application title once the
// ui layer presents errors, a line on stderr before that.
void HandleException(std::exception_ptr error);
// The text HandleException shows for an error; empty for a quiet abort.
QString ErrorText(const std::exception_ptr& error);
using ErrorPresenter = void (*)(const QString& text);
void SetErrorPresenter(ErrorPresenter presenter);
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

namespace ApplicationDetail {
template <typename Fn, typename Tuple, typename Seq>
struct InvocableWithLeading;
template <typename Fn, typename Tuple, std::size_t... I>
struct InvocableWithLeading<Fn, Tuple, std::index_sequence<I...>>
    : std::is_invocable<Fn&, std::tuple_element_t<I, Tuple>...> {};

// Calls fn with as many of the leading arguments as it takes, as connect()
// does for a slot that wants fewer arguments than the signal has.
template <std::size_t N, typename Fn, typename Tuple>
void InvokeLeading(Fn& fn, Tuple& args) {
    if constexpr (InvocableWithLeading<Fn, Tuple, std::make_index_sequence<N>>::value) {
        [&]<std::size_t... I>(std::index_sequence<I...>) { fn(std::get<I>(std::move(args))...); }
        (std::make_index_sequence<N>{});
    } else if constexpr (N > 0) {
        InvokeLeading<N - 1>(fn, args);
    } else {
        static_assert(N > 0, "the handler cannot be called with the signal's arguments");
    }
}
}  // namespace ApplicationDetail

// Wraps an event handler for connect(): the handler runs under Guarded. Like
// a slot, it may take fewer arguments than the signal gives.
template <typename Fn>
auto Handler(Fn fn) {
    return [fn = std::move(fn)](auto&&... args) mutable noexcept {
        Guarded([&] {
            std::tuple<decltype(args)&&...> all(std::forward<decltype(args)>(args)...);
            ApplicationDetail::InvokeLeading<sizeof...(args)>(fn, all);
        });
    };
}
