/*
 * Sets a picture file as the desktop wallpaper by running the desktop's own command-line tool or
 * by calling the desktop portal over D-Bus. Set checks the path and hands it to SetOnDesktop,
 * which picks the way from XDG_CURRENT_DESKTOP; the portal is used only when no listed desktop has
 * its tool installed. The setters return false and leave the cause in a TFailure, which Set logs
 * once. The calls block until there is an answer or a time-out, and the Plasma and portal ways
 * handle events meanwhile, so timers and other slots can run before Set returns. The backend,
 * time-outs and bus are globals that replace the real ones when set.
 */
#include "platform/devices/Wallpaper.h"

#include "platform/devices/DBusService.h"
#include "platform/system/DesktopEntry.h"
#include "platform/system/Logging.h"

#include <QCoreApplication>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusReply>
#include <QDeadlineTimer>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QThread>
#include <QTimer>
#include <QUrl>
#include <QVariantMap>

#include <algorithm>

namespace Wallpaper {
namespace {

TBackend gBackend;
TTimeouts gTimeouts;
std::optional<QDBusConnection> gBus;

// Asked anew at each use, so a bus set later takes effect at the next call.
QDBusConnection Bus() { return gBus ? *gBus : QDBusConnection::sessionBus(); }

// What went wrong, for the log.
struct TFailure {
    QString Reason;
};

// ExitCode means something only while Ran is true; a tool that did not start, hung or crashed
// leaves it at -1. Error is empty exactly when the tool ran and ended with 0.
struct TToolResult {
    bool Ran = false;  // started and ended by itself within the time-out
    int ExitCode = -1;
    QByteArray Out;
    QString Error;
};

TToolResult RunTool(const QString& program, const QStringList& arguments) {
    TToolResult result;
    QProcess process;
    process.setProgram(program);
    process.setArguments(arguments);
    process.setStandardInputFile(QProcess::nullDevice());
    // One deadline covers both starting and running: with 10000 ms, a start that took 300 ms
    // leaves 9700 ms for the rest.
    QDeadlineTimer deadline(gTimeouts.ToolMs);
    process.start();
    if (!process.waitForStarted(int(deadline.remainingTime()))) {
        result.Error = QStringLiteral("%1 startet nicht").arg(QFileInfo(program).fileName());
        return result;
    }
    // QProcess takes a negative time as "wait without limit", so the remainder is kept at 0 or
    // above.
    if (!process.waitForFinished(int(std::max<qint64>(0, deadline.remainingTime())))) {
        // A hung tool is killed and then given up to a second to go away, so the whole call can
        // last that much longer than ToolMs.
        process.kill();
        process.waitForFinished(1000);
        result.Error = QStringLiteral("%1 antwortet nicht").arg(QFileInfo(program).fileName());
        return result;
    }
    result.Out = process.readAllStandardOutput();
    // After a crash the exit code says nothing, so Ran stays false and callers treat it like a
    // tool that never started.
    if (process.exitStatus() != QProcess::NormalExit) {
        result.Error = QStringLiteral("%1 ist abgestürzt").arg(QFileInfo(program).fileName());
        return result;
    }
    result.Ran = true;
    result.ExitCode = process.exitCode();
    if (result.ExitCode != 0) {
        // Only the first line of the error output goes into the message, which keeps the log entry
        // to one line: exit code 1 with "No such key" and further lines becomes "gsettings endete
        // mit 1: No such key".
        const QByteArray err = process.readAllStandardError().trimmed();
        const QByteArray first = err.left(err.indexOf('\n') < 0 ? err.size() : err.indexOf('\n'));
        result.Error = QStringLiteral("%1 endete mit %2%3")
                           .arg(QFileInfo(program).fileName())
                           .arg(result.ExitCode)
                           .arg(first.isEmpty() ? QString() : QStringLiteral(": ") + QString::fromUtf8(first));
    }
    return result;
}

// --- GNOME family -------------------------------------------------------------

const QString GnomeSchema = QStringLiteral("org.gnome.desktop.background");

// Writes the light and the dark key, then reads the light one back; only a matching read counts as
// success.
bool SetGnome(const QString& gsettings, const QString& path, TFailure& failure) {
    // A GVariant string in single quotes; the URI holds no quote or
    // backslash once the apostrophe is encoded too.
    QString uri = QString::fromLatin1(QUrl::fromLocalFile(path).toEncoded());
    uri.replace(QLatin1Char('\''), QLatin1String("%27"));
    const QString value = QLatin1Char('\'') + uri + QLatin1Char('\'');
    TToolResult set = RunTool(gsettings, {QStringLiteral("set"), GnomeSchema, QStringLiteral("picture-uri"), value});
    if (!set.Ran || set.ExitCode != 0) {
        failure.Reason = set.Error;
        return false;
    }
    // Older versions have no dark variant: no error.
    RunTool(gsettings, {QStringLiteral("set"), GnomeSchema, QStringLiteral("picture-uri-dark"), value});
    // set answers 0 even when nothing could take the value (no bus).
    const TToolResult get = RunTool(gsettings, {QStringLiteral("get"), GnomeSchema, QStringLiteral("picture-uri")});
    // gsettings prints a string with its single quotes, so the output is compared with the quoted
    // value, not with the bare URI. Only the line end is trimmed away.
    if (!get.Ran || get.ExitCode != 0 || QString::fromUtf8(get.Out.trimmed()) != value) {
        failure.Reason = get.Error.isEmpty() ? QStringLiteral("gsettings hat den Wert nicht übernommen") : get.Error;
        return false;
    }
    return true;
}

// --- Plasma -------------------------------------------------------------------

bool SetKde(const QString& tool, const QString& path, TFailure& failure) {
    // The tool pastes the path into a script for the shell to run.
    for (QChar c : path) {
        // A quote or backslash would change the script's string, and #, ? and % have a meaning of
        // their own in a URL. Such a path is refused before anything runs: /home/a/50%.png fails
        // here.
        if (c == QLatin1Char('\'') || c == QLatin1Char('\\') || c == QLatin1Char('#') || c == QLatin1Char('?') ||
            c == QLatin1Char('%') || c.category() == QChar::Other_Control) {
            failure.Reason = QStringLiteral("Plasma kann den Pfad %1 nicht übernehmen").arg(path);
            return false;
        }
    }
    // At login the shell may not be up yet.
    const QDBusConnection bus = Bus();
    if (bus.isConnected()) {
        // Asks about every 200 ms and handles events other than user input in between. Running out
        // of time is no failure: the tool is run anyway and its own result decides.
        const QDeadlineTimer deadline(gTimeouts.PlasmaWaitMs);
        while (!ServiceRegistered(bus, QStringLiteral("org.kde.plasmashell")) && !deadline.hasExpired()) {
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
            QThread::msleep(200);
        }
    }
    const TToolResult run = RunTool(tool, {path});
    if (!run.Ran || run.ExitCode != 0) {
        failure.Reason = run.Error;
        return false;
    }
    return true;
}

// --- XFCE ---------------------------------------------------------------------

bool SetXfce(const QString& tool, const QString& path, const QStringList& screens, TFailure& failure) {
    // Lists the channel's properties, then sets and reads back each one that holds a picture. The
    // first failure ends the loop, and properties set before it keep the new picture.
    const QStringList channel = {QStringLiteral("-c"), QStringLiteral("xfce4-desktop")};
    const TToolResult list = RunTool(tool, channel + QStringList{QStringLiteral("-l")});
    if (!list.Ran || list.ExitCode != 0) {
        failure.Reason = list.Error;
        return false;
    }
    QStringList properties;
    for (const QByteArray& line : list.Out.split('\n')) {
        const QString property = QString::fromUtf8(line.trimmed());
        if (property.endsWith(QLatin1String("/last-image"))) properties << property;
    }
    // Properties are created only when the list shows none at all; otherwise the existing ones are
    // used and screens is ignored.
    const bool create = properties.isEmpty();
    if (create) {
        // Without screen names this gives /backdrop/screen0/monitor0/workspace0/last-image; a
        // screen HDMI-1 gives .../monitorHDMI-1/workspace0/last-image.
        const QStringList names = screens.isEmpty() ? QStringList{QStringLiteral("0")} : screens;
        for (const QString& name : names)
            properties << QStringLiteral("/backdrop/screen0/monitor%1/workspace0/last-image").arg(name);
    }
    for (const QString& property : properties) {
        QStringList arguments = channel + QStringList{QStringLiteral("-p"), property};
        // A property that does not exist yet has to be created with -n and needs its type named.
        if (create) arguments << QStringLiteral("-n") << QStringLiteral("-t") << QStringLiteral("string");
        arguments << QStringLiteral("-s") << path;
        const TToolResult set = RunTool(tool, arguments);
        if (!set.Ran || set.ExitCode != 0) {
            failure.Reason = set.Error;
            return false;
        }
        // Only the one line end the tool adds is removed before comparing. Trimming would make a
        // path that ends in a blank look different from what was stored.
        const TToolResult get = RunTool(tool, channel + QStringList{QStringLiteral("-p"), property});
        if (!get.Ran || get.ExitCode != 0 ||
            QString::fromUtf8(get.Out).chopped(get.Out.endsWith('\n') ? 1 : 0) != path) {
            failure.Reason = get.Error.isEmpty() ? QStringLiteral("xfconf hat den Wert nicht übernommen") : get.Error;
            return false;
        }
    }
    return true;
}

// --- Desktop portal -------------------------------------------------------------

const QString PortalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString PortalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString RequestInterface = QStringLiteral("org.freedesktop.portal.Request");

// Receives the portal's answer. QDBusConnection::connect takes its slot as a string, so this has
// to be a QObject with a moc-built slot, hence the .moc include at the end.
class TPortalResponse : public QObject {
    Q_OBJECT
public:
    std::optional<uint> Code;
    QEventLoop Loop;
public Q_SLOTS:
    // Code is stored as well as the loop ended, because quit() does nothing on a loop that is not
    // running yet; SetPortal looks at Code before it waits.
    void Response(uint code, const QVariantMap&) {
        Code = code;
        Loop.quit();
    }
};

bool SetPortal(const QString& path, TFailure& failure) {
    QDBusConnection bus = Bus();
    if (!ServiceRegistered(bus, PortalService)) {
        failure.Reason = QStringLiteral("kein Werkzeug des Desktops und kein Desktop-Portal");
        return false;
    }
    // The answer comes as a signal on the request's path, which follows from
    // our name and a token: listened to before the call, so it cannot be
    // missed.
    const QString token = QStringLiteral("lumivex%1").arg(QRandomGenerator::global()->generate());
    // The unique name loses its colon and its dots become underscores, as the portal builds
    // request paths: ":1.42" becomes "1_42", giving .../request/1_42/ followed by the token.
    QString sender = bus.baseService().mid(1);
    sender.replace(QLatin1Char('.'), QLatin1Char('_'));
    QString request = QStringLiteral("/org/freedesktop/portal/desktop/request/%1/%2").arg(sender, token);
    TPortalResponse response;
    const char* const slot = SLOT(Response(uint, QVariantMap));
    bus.connect(QString(), request, RequestInterface, QStringLiteral("Response"), &response, slot);

    QDBusMessage call =
        QDBusMessage::createMethodCall(PortalService, PortalPath, QStringLiteral("org.freedesktop.portal.Wallpaper"),
                                       QStringLiteral("SetWallpaperURI"));
    QVariantMap options;
    options.insert(QStringLiteral("handle_token"), token);
    options.insert(QStringLiteral("show-preview"), false);
    options.insert(QStringLiteral("set-on"), QStringLiteral("background"));
    call << QString() << QString::fromLatin1(QUrl::fromLocalFile(path).toEncoded()) << options;
    // This reply only brings the request's handle; whether the wallpaper was set comes later with
    // the Response signal. Each of the two waits may take PortalMs, so with the default the call
    // can last up to two minutes.
    const QDBusReply<QDBusObjectPath> reply = bus.call(call, QDBus::Block, gTimeouts.PortalMs);
    if (!reply.isValid()) {
        bus.disconnect(QString(), request, RequestInterface, QStringLiteral("Response"), &response, slot);
        failure.Reason = QStringLiteral("Desktop-Portal: %1").arg(reply.error().message());
        return false;
    }
    if (reply.value().path() != request) {
        // An old portal that ignores the token.
        bus.disconnect(QString(), request, RequestInterface, QStringLiteral("Response"), &response, slot);
        request = reply.value().path();
        bus.connect(QString(), request, RequestInterface, QStringLiteral("Response"), &response, slot);
    }
    if (!response.Code) {
        // The loop is the timer's context object, so a timer still pending when response goes out
        // of scope is dropped with it.
        QTimer::singleShot(gTimeouts.PortalMs, &response.Loop, &QEventLoop::quit);
        response.Loop.exec(QEventLoop::ExcludeUserInputEvents);
    }
    // response lives on the stack, so the signal is detached before any of the returns below.
    bus.disconnect(QString(), request, RequestInterface, QStringLiteral("Response"), &response, slot);
    if (!response.Code) {
        failure.Reason = QStringLiteral("das Desktop-Portal antwortet nicht");
        return false;
    }
    // 0 means the request was carried out; any other code counts as a refusal.
    if (*response.Code != 0) {
        failure.Reason = QStringLiteral("das Desktop-Portal hat abgelehnt (%1)").arg(*response.Code);
        return false;
    }
    return true;
}

enum class TDesktop { Gnome, Kde, Xfce, Other };

// Compares the whole name without regard to case: "gnome" matches, "GNOME-Classic" gives Other.
TDesktop DesktopOf(const QString& name) {
    static const QStringList gnomeFamily = {QStringLiteral("GNOME"), QStringLiteral("Unity"), QStringLiteral("Budgie"),
                                            QStringLiteral("Pantheon")};
    for (const QString& g : gnomeFamily)
        if (name.compare(g, Qt::CaseInsensitive) == 0) return TDesktop::Gnome;
    if (name.compare(QLatin1String("KDE"), Qt::CaseInsensitive) == 0) return TDesktop::Kde;
    if (name.compare(QLatin1String("XFCE"), Qt::CaseInsensitive) == 0) return TDesktop::Xfce;
    return TDesktop::Other;
}

// Tries the names in the order the variable lists them: "ubuntu:GNOME" skips the unknown first
// name and uses gsettings. A missing tool moves on to the next name, but once a tool is found its
// result is final and the portal is not tried after a failure. With the variable unset the portal
// is asked directly.
bool SetOnDesktop(const QString& path, const QStringList& screens, TFailure& failure) {
    const QStringList desktops =
        qEnvironmentVariable("XDG_CURRENT_DESKTOP").split(QLatin1Char(':'), Qt::SkipEmptyParts);
    for (const QString& desktop : desktops) {
        switch (DesktopOf(desktop)) {
        case TDesktop::Gnome:
            if (const QString tool = QStandardPaths::findExecutable(QStringLiteral("gsettings")); !tool.isEmpty())
                return SetGnome(tool, path, failure);
            break;
        case TDesktop::Kde:
            if (const QString tool = QStandardPaths::findExecutable(QStringLiteral("plasma-apply-wallpaperimage"));
                !tool.isEmpty())
                return SetKde(tool, path, failure);
            break;
        case TDesktop::Xfce:
            if (const QString tool = QStandardPaths::findExecutable(QStringLiteral("xfconf-query")); !tool.isEmpty())
                return SetXfce(tool, path, screens, failure);
            break;
        case TDesktop::Other: break;
        }
    }
    return SetPortal(path, failure);
}

}  // namespace

// The two parts are joined without a separator, so DataHome() has to end in '/'. mkpath also
// succeeds when the folder is already there.
QString Folder() {
    const QString data = DesktopEntry::DataHome();
    if (data.isEmpty()) return {};
    const QString folder = data + QStringLiteral("Lumivex/");
    return QDir().mkpath(folder) ? folder : QString();
}

bool Set(const QString& path, bool persist, const QStringList& screens) {
    // A test backend is called before the path is checked, so it also sees relative paths and
    // files that do not exist.
    if (gBackend) return gBackend(path, persist);
    TFailure failure;
    bool ok = false;
    // Every tool gets the path as an argument of its own; being absolute it
    // can never be taken for an option.
    if (!QDir::isAbsolutePath(path) || !QFileInfo(path).isFile())
        failure.Reason = QStringLiteral("keine Bilddatei: %1").arg(path);
    else
        ok = SetOnDesktop(path, screens, failure);
    if (!ok) qCWarning(lcPlatform, "Das Hintergrundbild wurde nicht gesetzt: %s", qUtf8Printable(failure.Reason));
    return ok;
}

void SetBackendForTesting(TBackend backend) { gBackend = std::move(backend); }
void SetTimeoutsForTesting(const TTimeouts& timeouts) { gTimeouts = timeouts; }
// std::nullopt brings the session bus back.
void SetBusForTesting(std::optional<QDBusConnection> bus) { gBus = std::move(bus); }

}  // namespace Wallpaper

#include "Wallpaper.moc"
