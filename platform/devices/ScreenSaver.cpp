#include "platform/devices/ScreenSaver.h"

#include <QCoreApplication>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusReply>
#include <QVariantMap>

namespace {
const QString ScreenSaverService = QStringLiteral("org.freedesktop.ScreenSaver");
const QString ScreenSaverPath = QStringLiteral("/org/freedesktop/ScreenSaver");
const QString PortalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString PortalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString PortalInterface = QStringLiteral("org.freedesktop.portal.Inhibit");
constexpr unsigned PortalInhibitIdle = 8;

QString ApplicationName() {
    const QString name = QCoreApplication::applicationName();
    return name.isEmpty() ? QStringLiteral("Lumivex") : name;
}

// Only services that run already are asked: starting one on demand could
// keep the show waiting.
bool Registered(const QDBusConnection& connection, const QString& service) {
    if (!connection.isConnected() || !connection.interface()) return false;
    const QDBusReply<bool> reply = connection.interface()->isServiceRegistered(service);
    return reply.isValid() && reply.value();
}
}  // namespace

TScreenSaverInhibitor::TScreenSaverInhibitor(const QString& reason) : FConnection(QDBusConnection::sessionBus()) {
    Inhibit(reason);
}

TScreenSaverInhibitor::TScreenSaverInhibitor(const QDBusConnection& connection, const QString& reason)
    : FConnection(connection) {
    Inhibit(reason);
}

void TScreenSaverInhibitor::Inhibit(const QString& reason) {
    if (Registered(FConnection, ScreenSaverService)) {
        QDBusMessage call = QDBusMessage::createMethodCall(ScreenSaverService, ScreenSaverPath, ScreenSaverService,
                                                           QStringLiteral("Inhibit"));
        call << ApplicationName() << reason;
        const QDBusReply<uint> reply = FConnection.call(call, QDBus::Block, CallTimeout);
        if (reply.isValid()) {
            FCookie = reply.value();
            FMethod = imScreenSaver;
            return;
        }
    }
    if (Registered(FConnection, PortalService)) {
        QDBusMessage call =
            QDBusMessage::createMethodCall(PortalService, PortalPath, PortalInterface, QStringLiteral("Inhibit"));
        QVariantMap options;
        options.insert(QStringLiteral("reason"), reason);
        call << QString() << PortalInhibitIdle << options;
        const QDBusReply<QDBusObjectPath> reply = FConnection.call(call, QDBus::Block, CallTimeout);
        if (reply.isValid()) {
            FRequestPath = reply.value().path();
            FMethod = imPortal;
        }
    }
}

TScreenSaverInhibitor::~TScreenSaverInhibitor() {
    QDBusMessage call;
    if (FMethod == imScreenSaver) {
        call = QDBusMessage::createMethodCall(ScreenSaverService, ScreenSaverPath, ScreenSaverService,
                                              QStringLiteral("UnInhibit"));
        call << FCookie;
    } else if (FMethod == imPortal) {
        // The inhibition lasts as long as its request handle.
        call = QDBusMessage::createMethodCall(
            PortalService, FRequestPath, QStringLiteral("org.freedesktop.portal.Request"), QStringLiteral("Close"));
    } else {
        return;
    }
    FConnection.call(call, QDBus::Block, CallTimeout);
}
