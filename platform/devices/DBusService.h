#pragma once
// Whether a desktop service runs on a bus. Only services that run already
// are asked: starting one on demand could keep the caller waiting.
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusReply>
#include <QString>

inline bool ServiceRegistered(const QDBusConnection& bus, const QString& service) {
    if (!bus.isConnected() || !bus.interface()) return false;
    const QDBusReply<bool> reply = bus.interface()->isServiceRegistered(service);
    return reply.isValid() && reply.value();
}
