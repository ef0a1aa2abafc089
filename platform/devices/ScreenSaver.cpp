/*
 * Asks a desktop service over D-Bus to hold off the screen saver, and withdraws the request on
 * destruction. Both constructors go through Inhibit, which tries the screen saver service and then
 * the portal. FMethod records which one agreed, and with it whether the cookie or the request path
 * is valid; the destructor uses that to undo the request on the same connection.
 */
#include "platform/devices/ScreenSaver.h"

#include "platform/devices/DBusService.h"

#include <QCoreApplication>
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
// Unsigned because the portal's flags argument is; a plain int would give the message another
// signature.
constexpr unsigned PortalInhibitIdle = 8;

QString ApplicationName() {
    const QString name = QCoreApplication::applicationName();
    return name.isEmpty() ? QStringLiteral("Lumivex") : name;
}

}  // namespace

TScreenSaverInhibitor::TScreenSaverInhibitor(const QString& reason) : FConnection(QDBusConnection::sessionBus()) {
    Inhibit(reason);
}

TScreenSaverInhibitor::TScreenSaverInhibitor(const QDBusConnection& connection, const QString& reason)
    : FConnection(connection) {
    Inhibit(reason);
}

// Each call blocks for up to CallTimeout. A screen saver service that is running but answers with
// an error or too late still leads on to the portal.
void TScreenSaverInhibitor::Inhibit(const QString& reason) {
    if (ServiceRegistered(FConnection, ScreenSaverService)) {
        QDBusMessage call = QDBusMessage::createMethodCall(ScreenSaverService, ScreenSaverPath, ScreenSaverService,
                                                           QStringLiteral("Inhibit"));
        call << ApplicationName() << reason;
        const QDBusReply<uint> reply = FConnection.call(call, QDBus::Block, CallTimeout);
        if (reply.isValid()) {
            // Set together with FMethod and only after a valid reply, so the destructor releases
            // nothing that was not granted.
            FCookie = reply.value();
            FMethod = imScreenSaver;
            return;
        }
    }
    if (ServiceRegistered(FConnection, PortalService)) {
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
        // Neither service agreed, so there is nothing to release.
        return;
    }
    // The reply is ignored, but the call can still hold up destruction for as long as CallTimeout.
    FConnection.call(call, QDBus::Block, CallTimeout);
}
