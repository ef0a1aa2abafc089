#include "platform/Application.h"

#include "platform/Dialogs.h"
#include "platform/Exceptions.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QPointer>
#include <QWidget>

#include <new>

namespace Application {
namespace {

struct State {
    QString title;
    QString programDirOverride;
    QPointer<QWidget> mainForm;
    QStringList arguments;
};

State& TheState() {
    static State state;
    return state;
}

QString WithSlash(QString dir) {
    if (!dir.endsWith(QLatin1Char('/')))
        dir += QLatin1Char('/');
    return dir;
}

// The text of the default error message; empty when nothing is to be shown.
QString ErrorText(const std::exception_ptr& error) {
    const QString unknown = QStringLiteral("Unbekannter Fehler.");
    try {
        std::rethrow_exception(error);
    } catch (const EAbort&) {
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

}  // namespace

QString Title() {
    const State& s = TheState();
    if (!s.title.isEmpty())
        return s.title;
    // Without a title set, the program's name, as a fresh application has.
    return QCoreApplication::instance() ? QCoreApplication::applicationName() : QString();
}

void SetTitle(const QString& title) { TheState().title = title; }

QString ProgramDir() {
    const State& s = TheState();
    if (!s.programDirOverride.isEmpty())
        return s.programDirOverride;
    if (QCoreApplication::instance())
        return WithSlash(QCoreApplication::applicationDirPath());
    return WithSlash(QFileInfo(QStringLiteral("/proc/self/exe")).canonicalPath());
}

void SetProgramDirForTesting(const QString& dir) {
    TheState().programDirOverride = dir.isEmpty() ? QString() : WithSlash(dir);
}

QWidget* MainForm() { return TheState().mainForm.data(); }
void SetMainForm(QWidget* form) { TheState().mainForm = form; }

QStringList Arguments() { return TheState().arguments; }

void SetArguments(int argc, char** argv) {
    QStringList args;
    for (int i = 1; i < argc && argv && argv[i]; ++i)
        args << QString::fromLocal8Bit(argv[i]);
    TheState().arguments = args;
}

void ProcessMessages() { QCoreApplication::processEvents(); }

void HandleException(std::exception_ptr error) {
    if (!error)
        return;
    try {
        const QString text = ErrorText(error);
        if (!text.isEmpty())
            ShowErrorMessage(text);
    } catch (...) {
        // Showing the message failed as well (no memory left): nothing more
        // can be done here, and nothing may leave towards the event loop.
    }
}

}  // namespace Application
