/*
 * Holds the program's title, folder override, arguments and error presenter in one State object,
 * and turns exceptions into messages. HandleException gets its text from ErrorText and gives it to
 * the presenter, or to stderr while none is set. It lets no exception out, which the noexcept
 * Guarded relies on.
 */
#include "platform/system/Application.h"

#include "platform/system/Exceptions.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <cstdio>
#include <new>

namespace Application {
namespace {

struct State {
    QString title;
    QString programDirOverride;
    ErrorPresenter presenter = nullptr;
    QStringList arguments;
};

State& TheState() {
    static State state;
    return state;
}

QString WithSlash(QString dir) {
    if (!dir.endsWith(QLatin1Char('/'))) dir += QLatin1Char('/');
    return dir;
}

}  // namespace

QString ErrorText(const std::exception_ptr& error) {
    const QString unknown = QStringLiteral("Unbekannter Fehler.");
    try {
        // Rethrowing lets the handlers sort the error by type, so error must not be null;
        // HandleException checks that first. Their order matters: bad_alloc is a std::exception
        // and would not be reached below that handler.
        std::rethrow_exception(error);
    } catch (const EAbort&) {
        // Empty text means silence, so errors with an empty message get the unknown text instead.
        return {};
    } catch (const Exception& e) {
        return e.Message().isEmpty() ? unknown : e.Message();
    } catch (const std::bad_alloc&) {
        return QStringLiteral("Zu wenig Arbeitsspeicher");
    } catch (const std::exception& e) {
        const QString what = QString::fromUtf8(e.what());
        return what.isEmpty() ? unknown : what;
    } catch (...) {
        return unknown;
    }
}

QString Title() {
    const State& s = TheState();
    if (!s.title.isEmpty()) return s.title;
    // Without a title set, the program's name, as a fresh application has.
    return QCoreApplication::instance() ? QCoreApplication::applicationName() : QString();
}

void SetTitle(const QString& title) { TheState().title = title; }

QString ProgramDir() {
    const State& s = TheState();
    if (!s.programDirOverride.isEmpty()) return s.programDirOverride;
    if (QCoreApplication::instance()) return WithSlash(QCoreApplication::applicationDirPath());
    // Without an application object, the folder comes from Linux's link to the running executable,
    // resolved to its real path.
    return WithSlash(QFileInfo(QStringLiteral("/proc/self/exe")).canonicalPath());
}

void SetProgramDirForTesting(const QString& dir) {
    // An empty dir removes the override; WithSlash would turn it into "/", which counts as set.
    TheState().programDirOverride = dir.isEmpty() ? QString() : WithSlash(dir);
}

QStringList Arguments() { return TheState().arguments; }

void SetArguments(int argc, char** argv) {
    QStringList args;
    // Also stops at a null entry, so argc may be larger than the array's real content.
    for (int i = 1; i < argc && argv && argv[i]; ++i) args << QString::fromLocal8Bit(argv[i]);
    TheState().arguments = args;
}

void SetErrorPresenter(ErrorPresenter presenter) { TheState().presenter = presenter; }

void ProcessMessages() { QCoreApplication::processEvents(); }

void HandleException(std::exception_ptr error) {
    if (!error) return;
    try {
        const QString text = ErrorText(error);
        if (text.isEmpty()) return;
        if (ErrorPresenter presenter = TheState().presenter)
            presenter(text);
        else
            std::fprintf(stderr, "%s\n", qPrintable(text));
    } catch (...) {
        // Showing the message failed as well (no memory left): nothing more
        // can be done here, and nothing may leave towards the event loop.
    }
}

}  // namespace Application
