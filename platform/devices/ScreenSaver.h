#pragma once
// Keeps the screen saver and screen blanking away while it lives: the show
// window holds one. Asks the session's org.freedesktop.ScreenSaver service,
// else the desktop portal; when neither answers nothing happens.
#include <QDBusConnection>
#include <QString>

#include <cstdint>

class TScreenSaverInhibitor {
public:
    enum TMethod { imNone, imScreenSaver, imPortal };

    explicit TScreenSaverInhibitor(const QString& reason = QStringLiteral("Bildschirmpräsentation läuft"));
    // For tests: a given bus connection.
    TScreenSaverInhibitor(const QDBusConnection& connection, const QString& reason);
    ~TScreenSaverInhibitor();
    TScreenSaverInhibitor(const TScreenSaverInhibitor&) = delete;
    TScreenSaverInhibitor& operator=(const TScreenSaverInhibitor&) = delete;

    TMethod Method() const { return FMethod; }

    // How long a call to a service may take before it counts as no answer.
    static constexpr int CallTimeout = 1000;  // ms

private:
    void Inhibit(const QString& reason);
    QDBusConnection FConnection;
    TMethod FMethod = imNone;
    std::uint32_t FCookie = 0;
    QString FRequestPath;  // the portal's handle
};
