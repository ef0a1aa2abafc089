/*
 * Checks which D-Bus service TScreenSaverInhibitor turns to and that its destruction ends the
 * inhibition. The fixture starts a private dbus-daemon, offers fake services on one connection and
 * hands the inhibitor another. The fakes run on a worker thread and record what they were asked in
 * a shared Calls, whose atomics the test thread reads. The services have to be registered before
 * the inhibitor is built, since its constructor already makes the choice.
 */
#include "platform/devices/ScreenSaver.h"

#include "common/TestSupport.h"

#include <gtest/gtest.h>
#include <QDBusAbstractAdaptor>
#include <QDBusConnection>
#include <QDBusObjectPath>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>
#include <QVariantMap>

#include <atomic>
#include <memory>

namespace {

// What the fake services were asked; they answer on their own thread, since
// the inhibitor's calls block the GUI thread.
struct Calls {
    std::atomic<int> Inhibits{0};
    std::atomic<int> UnInhibits{0};
    std::atomic<unsigned> LastCookie{0};
    std::atomic<int> PortalInhibits{0};
    std::atomic<unsigned> PortalFlags{0};
    std::atomic<int> RequestCloses{0};
};

// Qt exports the slots under the interface name given in the class info. Without it the name would
// be derived from the class, and calls addressed to the real interface would not arrive.
class FakeScreenSaver : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.ScreenSaver")
public:
    explicit FakeScreenSaver(Calls& calls) : C(calls) {}
public Q_SLOTS:
    uint Inhibit(const QString& application, const QString& reason) {
        // A call with an empty application or reason is answered but not counted, so the test sees
        // it as missing.
        if (!application.isEmpty() && !reason.isEmpty()) ++C.Inhibits;
        return 4711;
    }
    void UnInhibit(uint cookie) {
        // Stored before the count goes up: whoever sees the new count also sees the cookie.
        C.LastCookie = cookie;
        ++C.UnInhibits;
    }

private:
    Calls& C;
};

class FakePortal : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Inhibit")
public:
    explicit FakePortal(Calls& calls) : C(calls) {}
public Q_SLOTS:
    QDBusObjectPath Inhibit(const QString&, uint flags, const QVariantMap& options) {
        if (options.value(QStringLiteral("reason")).toString().size() > 0) ++C.PortalInhibits;
        C.PortalFlags = flags;
        // This handle must be the path at which the test serves FakeRequest, since the inhibition
        // is ended by calling Close on it.
        return QDBusObjectPath(QStringLiteral("/org/freedesktop/portal/desktop/request/1/t"));
    }

private:
    Calls& C;
};

class FakeRequest : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Request")
public:
    explicit FakeRequest(Calls& calls) : C(calls) {}
public Q_SLOTS:
    void Close() { ++C.RequestCloses; }

private:
    Calls& C;
};

// A private session bus for one test.
class PrivateBus : public ::testing::Test {
protected:
    void SetUp() override {
        const QString daemon = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
        // A skip here leaves out the test body, but TearDown still runs; it has to cope with a
        // daemon and a worker that were never started.
        if (daemon.isEmpty()) GTEST_SKIP() << "no dbus-daemon";
        Daemon.start(daemon,
                     {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address=1")});
        ASSERT_TRUE(Daemon.waitForReadyRead(5000));
        // The daemon prints its address as the first line of its standard output; the line break
        // must go before connecting.
        Address = QString::fromUtf8(Daemon.readLine()).trimmed();
        Worker.start();
    }
    void TearDown() override {
        // The fakes belong to the worker thread, so its loop has to end before they are deleted
        // from this one.
        Worker.quit();
        Worker.wait();
        for (const QString& name : Names) QDBusConnection::disconnectFromBus(name);
        Objects.clear();
        if (Daemon.state() != QProcess::NotRunning) {
            Daemon.terminate();
            Daemon.waitForFinished(2000);
        }
    }
    QDBusConnection Connect(const QString& name) {
        // QtDBus keeps a named connection until it is disconnected by name, so TearDown needs the
        // list.
        Names << name;
        return QDBusConnection::connectToBus(Address, name);
    }
    // Puts a fake on the bus. It is moved to the worker before it is registered, so its slots run
    // there while the test thread blocks in a call. The object is registered before the service
    // name: a client that sees the name also finds the object. An empty service name adds a
    // further object to a connection that already has its name.
    template <typename T>
    void Serve(QDBusConnection& bus, const QString& service, const QString& path) {
        auto object = std::make_unique<T>(Seen);
        object->moveToThread(&Worker);
        ASSERT_TRUE(bus.registerObject(path, object.get(), QDBusConnection::ExportAllSlots));
        if (!service.isEmpty()) {
            ASSERT_TRUE(bus.registerService(service));
        }
        Objects.push_back(std::unique_ptr<QObject>(object.release()));
    }

    QProcess Daemon;
    QString Address;
    QStringList Names;
    QThread Worker;
    Calls Seen;
    std::vector<std::unique_ptr<QObject>> Objects;
};

}  // namespace

TEST_F(PrivateBus, ScreenSaverServiceIsInhibitedWhileTheObjectLives) {
    QDBusConnection service = Connect(QStringLiteral("service"));
    Serve<FakeScreenSaver>(service, QStringLiteral("org.freedesktop.ScreenSaver"),
                           QStringLiteral("/org/freedesktop/ScreenSaver"));
    QDBusConnection client = Connect(QStringLiteral("client"));
    {
        TScreenSaverInhibitor inhibitor(client, QStringLiteral("Bildschirmpräsentation läuft"));
        EXPECT_EQ(inhibitor.Method(), TScreenSaverInhibitor::imScreenSaver);
        // Read without waiting, so the constructor must have had its answer before it returned.
        EXPECT_EQ(Seen.Inhibits, 1);
        EXPECT_EQ(Seen.UnInhibits, 0);
    }
    EXPECT_EQ(Seen.UnInhibits, 1);
    EXPECT_EQ(Seen.LastCookie, 4711u);
}

TEST_F(PrivateBus, PortalWhenThereIsNoScreenSaverService) {
    QDBusConnection service = Connect(QStringLiteral("service"));
    Serve<FakePortal>(service, QStringLiteral("org.freedesktop.portal.Desktop"),
                      QStringLiteral("/org/freedesktop/portal/desktop"));
    Serve<FakeRequest>(service, QString(), QStringLiteral("/org/freedesktop/portal/desktop/request/1/t"));
    QDBusConnection client = Connect(QStringLiteral("client"));
    {
        TScreenSaverInhibitor inhibitor(client, QStringLiteral("Bildschirmpräsentation läuft"));
        EXPECT_EQ(inhibitor.Method(), TScreenSaverInhibitor::imPortal);
        EXPECT_EQ(Seen.PortalInhibits, 1);
        EXPECT_EQ(Seen.PortalFlags, 8u);  // idle
    }
    EXPECT_EQ(Seen.RequestCloses, 1);
}

TEST_F(PrivateBus, NothingWhenNoServiceAnswers) {
    QDBusConnection client = Connect(QStringLiteral("client"));
    TScreenSaverInhibitor inhibitor(client, QStringLiteral("x"));
    EXPECT_EQ(inhibitor.Method(), TScreenSaverInhibitor::imNone);
}

TEST(ScreenSaver, NothingWithoutABus) {
    // No bus listens at this path, so the connection is never established; the constructor has to
    // accept it as it is.
    const QDBusConnection none =
        QDBusConnection::connectToBus(QStringLiteral("unix:path=/nonexistent/bus"), QStringLiteral("none"));
    {
        TScreenSaverInhibitor inhibitor(none, QStringLiteral("x"));
        EXPECT_EQ(inhibitor.Method(), TScreenSaverInhibitor::imNone);
    }
    QDBusConnection::disconnectFromBus(QStringLiteral("none"));
}

#include "ScreenSaverTest.moc"
