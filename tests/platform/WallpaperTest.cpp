/*
 * Calls Wallpaper::Set against faked desktops and checks both its answer and what reached the
 * desktop. XDG_CURRENT_DESKTOP chooses the way Set takes. One fixture fills PATH with shell
 * scripts that log their arguments; the other starts a private D-Bus daemon and serves a fake
 * portal from a worker thread. Environment, timeouts and the bus override belong to the whole
 * process, so the fixtures set them before a test and put them back after it. A tool or portal has
 * to be in place before Set is called.
 */
#include "platform/devices/Wallpaper.h"

#include "common/LogRecorder.h"
#include "common/TestSupport.h"

#include <gtest/gtest.h>
#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QUrl>
#include <QVariantMap>

#include <memory>
#include <mutex>

namespace {

// Fake desktop tools in a folder of their own, which alone makes up PATH
// (they find the system's own tools themselves): each writes its arguments, one per line between brackets, to the log.
class FakeTools : public ::testing::Test {
protected:
    // Replaces PATH by the still empty Bin, so a desktop tool exists only once a test has written
    // it with Tool.
    void SetUp() override {
        ASSERT_TRUE(Dir.isValid());
        Bin = Dir.filePath("bin");
        ASSERT_TRUE(QDir().mkpath(Bin));
        Log = Dir.filePath("log");
        SavedPath = qgetenv("PATH");
        SavedDesktop = qgetenv("XDG_CURRENT_DESKTOP");
        qputenv("PATH", QFile::encodeName(Bin));
        // The second time is the wait for the Plasma shell, see PlasmaWaitsForItsShellAtLogin; 0
        // keeps the KDE tests from waiting for a shell that cannot appear here.
        Wallpaper::SetTimeoutsForTesting({5000, 0, 5000});
        // No session bus here: the portal is tested on a bus of its own.
        Wallpaper::SetBusForTesting(QDBusConnection::connectToBus(QStringLiteral("unix:path=/nonexistent/bus"),
                                                                  QStringLiteral("wallpaper-none")));
        // Apostrophe and spaces are in the name on purpose: they have to survive URI encoding and
        // the quoting of the tools' values.
        Picture = WriteFile(Dir, "it's a picture.bmp", "BM");
    }
    void TearDown() override {
        qputenv("PATH", SavedPath);
        qputenv("XDG_CURRENT_DESKTOP", SavedDesktop);
        Wallpaper::SetTimeoutsForTesting({});
        // The override goes first, so that Wallpaper no longer holds the connection that is then
        // closed by name.
        Wallpaper::SetBusForTesting(std::nullopt);
        QDBusConnection::disconnectFromBus(QStringLiteral("wallpaper-none"));
    }
    // Writes an executable script called name; a second call with the same name replaces it. The
    // script sets a PATH of its own, since the inherited one holds just Bin and cat, tr or sleep
    // would not be found. The arguments a and b are logged as the line [a][b] before body runs, so
    // failing calls are logged too. The log is appended to across calls.
    void Tool(const QString& name, const QString& body) {
        const QString path = QDir(Bin).filePath(name);
        WriteFileBytes(path, ("#!/bin/sh\nPATH=/usr/bin:/bin\nfor a in \"$@\"; do printf '[%s]' \"$a\"; done >> '" +
                              Log + "'\necho >> '" + Log + "'\n" + body + "\n")
                                 .toUtf8());
        ASSERT_TRUE(QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    }
    // One entry per tool call, in the order of the calls.
    QStringList Calls() const {
        return QString::fromUtf8(ReadFileBytes(Log)).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }
    // A gsettings that keeps what it was given; dark: whether the key exists.
    void FakeGsettings(bool dark = true, const QString& getOverride = {}) {
        // The arguments are set SCHEMA KEY VALUE or get SCHEMA KEY, so "$3" is the key and "$4"
        // the value. Each key has a file of its own: picture-uri is kept in store-picture-uri.
        const QString store = Dir.filePath("store-");
        QString body = "case \"$1\" in\nset)\n";
        // Fails for the dark key alone, with a message and exit code 1; picture-uri can still be
        // set.
        if (!dark) body += "  [ \"$3\" = picture-uri-dark ] && { echo 'Kein solcher Schlüssel' >&2; exit 1; }\n";
        body += "  printf '%s' \"$4\" > '" + store + "'\"$3\" ;;\nget)\n";
        // With an override, get answers that text whatever was set before, as if the value had not
        // been stored.
        body +=
            getOverride.isEmpty() ? "  cat '" + store + "'\"$3\"; echo ;;\n" : "  echo \"" + getOverride + "\" ;;\n";
        body += "esac";
        Tool("gsettings", body);
    }

    QTemporaryDir Dir;
    QString Bin, Log, Picture;
    QByteArray SavedPath, SavedDesktop;
};

}  // namespace

TEST_F(FakeTools, GnomeGetsTheEncodedUriAndMustReadItBack) {
    qputenv("XDG_CURRENT_DESKTOP", "ubuntu:GNOME");
    // The value is a quoted string that gsettings parses. The apostrophe of the file name has to
    // come as %27, or it would end the string after "it".
    const QString uri =
        "'" + QUrl::fromLocalFile(Dir.path()).toString(QUrl::FullyEncoded) + "/it%27s%20a%20picture.bmp'";
    FakeGsettings();
    ASSERT_TRUE(Wallpaper::Set(Picture, true));
    EXPECT_EQ(Calls(), (QStringList{"[set][org.gnome.desktop.background][picture-uri][" + uri + "]",
                                    "[set][org.gnome.desktop.background][picture-uri-dark][" + uri + "]",
                                    "[get][org.gnome.desktop.background][picture-uri]"}));

    // Versions without the dark variant are no failure.
    FakeGsettings(false);
    EXPECT_TRUE(Wallpaper::Set(Picture, false));
    // set answers 0 without a bus to store the value: only reading it back counts.
    FakeGsettings(true, "'file:///usr/share/backgrounds/default.png'");
    EXPECT_FALSE(Wallpaper::Set(Picture, true));
}

TEST_F(FakeTools, PlasmaIsCalledWithThePathOrRefusesWhatItsScriptMisreads) {
    qputenv("XDG_CURRENT_DESKTOP", "KDE");
    Tool("plasma-apply-wallpaperimage", "exit 0");
    // Not Picture: its apostrophe is among the characters refused below.
    const QString plain = WriteFile(Dir, "Urlaub am Meer.bmp", "BM");
    EXPECT_TRUE(Wallpaper::Set(plain, true));
    EXPECT_EQ(Calls(), QStringList{"[" + plain + "]"});
    // Each name holds one character that has to be refused: apostrophe, backslash, hash, question
    // mark, percent sign and tab. The files exist, so the refusal is due to the name.
    for (const char* name : {"it's.bmp", "a\\b.bmp", "nr#1.bmp", "was?.bmp", "100%.bmp", "zeile\tzwei.bmp"}) {
        const QString path = WriteFile(Dir, QString::fromUtf8(name), "BM");
        EXPECT_FALSE(Wallpaper::Set(path, true)) << name;
    }
    EXPECT_EQ(Calls().size(), 1);  // none of them reached the tool
    // The accepted picture again, now with a failing tool: the exit code decides.
    Tool("plasma-apply-wallpaperimage", "exit 1");
    EXPECT_FALSE(Wallpaper::Set(plain, true));
}

TEST_F(FakeTools, AFailingToolsExitCodeAndFirstErrorLineAreLogged) {
    qputenv("XDG_CURRENT_DESKTOP", "KDE");
    Tool("plasma-apply-wallpaperimage", "echo 'Keine Plasma-Sitzung' >&2; echo 'weitere Zeile' >&2; exit 3");
    const QString plain = WriteFile(Dir, "Meer.bmp", "BM");
    // Has to exist before Set runs, to catch its warning. Of the two lines the tool writes to
    // standard error, only the first may show up in it.
    LogRecorder log("lumivex.platform");
    EXPECT_FALSE(Wallpaper::Set(plain, true));
    EXPECT_EQ(
        log.Warnings.join(u'\n').toStdString(),
        "Das Hintergrundbild wurde nicht gesetzt: plasma-apply-wallpaperimage endete mit 3: Keine Plasma-Sitzung");
}

TEST_F(FakeTools, XfceSetsEveryMonitorOrCreatesOnePerScreen) {
    qputenv("XDG_CURRENT_DESKTOP", "XFCE");
    // The fake tells reading from writing by the number of arguments. Reading has four, -c
    // xfce4-desktop -p PROPERTY; with more, the last one is the value to store. Slashes become
    // underscores to give a flat file name: /backdrop/screen0 is kept in xfconf_backdrop_screen0.
    const QString store = Dir.filePath("xfconf");
    // Keeps properties in files named after them; -l lists what a file says.
    Tool("xfconf-query", "list='" + Dir.filePath("list") + "'\n" +
                             "case \"$3\" in\n-l) cat \"$list\" 2>/dev/null ;;\n"
                             "-p) key=$(printf '%s' \"$4\" | tr / _)\n"
                             "    if [ $# -gt 4 ]; then eval last=\\${$#}; printf '%s' \"$last\" > '" +
                             store + "'\"$key\"; else cat '" + store + "'\"$key\"; echo; fi ;;\nesac");
    // Two last-image properties and one image-style, which must be left alone. That gives five
    // calls: the list, then a set and a get for HDMI-1 and for eDP-1.
    WriteFile(Dir, "list",
              "/backdrop/screen0/monitorHDMI-1/workspace0/last-image\n"
              "/backdrop/screen0/monitorHDMI-1/workspace0/image-style\n"
              "/backdrop/screen0/monitoreDP-1/workspace0/last-image\n");
    // The screen names count only if the list has no last-image property, so "ignored" must not
    // turn up in the calls.
    ASSERT_TRUE(Wallpaper::Set(Picture, true, {"ignored"}));
    const QString set =
        "[-c][xfce4-desktop][-p][/backdrop/screen0/monitor%1/workspace0/last-image][-s][" + Picture + "]";
    const QString get = "[-c][xfce4-desktop][-p][/backdrop/screen0/monitor%1/workspace0/last-image]";
    EXPECT_EQ(Calls(), (QStringList{"[-c][xfce4-desktop][-l]", set.arg("HDMI-1"), get.arg("HDMI-1"), set.arg("eDP-1"),
                                    get.arg("eDP-1")}));

    // Starts the log afresh, so that entry 0 is the new list call and entry 1 the first set.
    QFile::remove(Log);
    WriteFile(Dir, "list", "/backdrop/single-workspace-mode\n");
    ASSERT_TRUE(Wallpaper::Set(Picture, true, {"DP-2"}));
    // The property does not exist yet, so it has to be created with -n and a type, under the
    // screen name handed to Set.
    EXPECT_EQ(Calls().value(1),
              "[-c][xfce4-desktop][-p][/backdrop/screen0/monitorDP-2/workspace0/last-image][-n][-t]"
              "[string][-s][" +
                  Picture + "]");
}

TEST_F(FakeTools, AToolThatHangsIsStoppedAtItsTimeOut) {
    qputenv("XDG_CURRENT_DESKTOP", "GNOME");
    // exec puts sleep in the place of the shell, so stopping the tool's process stops the sleep
    // itself and leaves no child behind.
    Tool("gsettings", "exec sleep 30");
    Wallpaper::SetTimeoutsForTesting({300, 0, 300});
    QElapsedTimer clock;
    clock.start();
    EXPECT_FALSE(Wallpaper::Set(Picture, true));
    // Far above the 300 ms allowed, for slow machines, and far below the 30 s of the sleep.
    EXPECT_LT(clock.elapsed(), 5000);
}

TEST_F(FakeTools, WithoutTheDesktopsToolAndWithoutAPortalNothingIsSet) {
    // Three desktops whose tools are absent from Bin, one without a fake here, and an empty name.
    for (const char* desktop : {"GNOME", "KDE", "XFCE", "LXQt", ""}) {
        qputenv("XDG_CURRENT_DESKTOP", desktop);
        EXPECT_FALSE(Wallpaper::Set(Picture, true)) << desktop;
    }
    // Now the tool is there, so the next two failures come from the picture: one does not exist,
    // the other is a relative path. Both must be turned down before the tool is started.
    FakeGsettings();
    qputenv("XDG_CURRENT_DESKTOP", "GNOME");
    EXPECT_FALSE(Wallpaper::Set(Dir.filePath("fehlt.bmp"), true));
    EXPECT_FALSE(Wallpaper::Set("relativ.bmp", true));
    EXPECT_TRUE(Calls().isEmpty());
}

TEST_F(FakeTools, TheRealGsettingsParsesTheValue) {
    // The keyfile backend needs no session: the value is parsed and read
    // back by the real tool.
    const QString gsettings = QStandardPaths::findExecutable("gsettings", {"/usr/bin", "/bin"});
    if (gsettings.isEmpty()) GTEST_SKIP() << "no gsettings";
    QProcess probe;
    probe.start(gsettings, {"list-keys", "org.gnome.desktop.background"});
    if (!probe.waitForFinished(10000) || probe.exitCode() != 0) GTEST_SKIP() << "no background schema";
    // Set looks in PATH, which holds just Bin; the link brings in this one real tool.
    ASSERT_TRUE(QFile::link(gsettings, Bin + "/gsettings"));
    const QByteArray backend = qgetenv("GSETTINGS_BACKEND");
    qputenv("GSETTINGS_BACKEND", "keyfile");
    qputenv("XDG_CURRENT_DESKTOP", "GNOME");
    // Apostrophe, double quotes, percent sign, space and umlaut in one name: a slip in the
    // encoding or quoting would change the value on its way through the real parser.
    const QString odd = WriteFile(Dir, QStringLiteral("Anna's \"Bild\" 100% Ü.bmp"), "BM");
    EXPECT_TRUE(Wallpaper::Set(odd, true));
    qputenv("GSETTINGS_BACKEND", backend);
}

TEST(Wallpaper, FolderIsMadeBelowTheDataHome) {
    QTemporaryDir dir;
    const QByteArray saved = qgetenv("XDG_DATA_HOME");
    // Neither daten nor Lumivex exists yet, so Folder has to make both. Its answer ends in a
    // slash.
    qputenv("XDG_DATA_HOME", QFile::encodeName(dir.filePath("daten")));
    EXPECT_EQ(Wallpaper::Folder(), dir.filePath("daten/Lumivex/"));
    EXPECT_TRUE(QFileInfo(dir.filePath("daten/Lumivex")).isDir());
    WriteFile(dir, "datei", "x");  // a file where the folder should be
    // No folder can be made below a regular file; Folder then answers with an empty string.
    qputenv("XDG_DATA_HOME", QFile::encodeName(dir.filePath("datei")));
    EXPECT_EQ(Wallpaper::Folder(), QString());
    qputenv("XDG_DATA_HOME", saved);
}

// --- The desktop portal on a private bus ---------------------------------------

namespace {

// The portal's slot fills this under Lock on the worker thread, while the test runs on another.
struct PortalCalls {
    std::mutex Lock;
    QString Uri;
    QVariantMap Options;
    int Count = 0;
};

// Answers SetWallpaperURI on its own thread, then sends the request's
// Response right away, before its reply: a client that listens only after
// the call would miss it.
class FakeWallpaperPortal : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Wallpaper")
public:
    FakeWallpaperPortal(PortalCalls& calls, int response) : C(calls), FResponse(response) {}
public Q_SLOTS:
    QDBusObjectPath SetWallpaperURI(const QString&, const QString& uri, const QVariantMap& options) {
        {
            std::lock_guard<std::mutex> lock(C.Lock);
            C.Uri = uri;
            C.Options = options;
            ++C.Count;
        }
        // The request path is built from the caller's bus name and its token: :1.5 with token t
        // gives request/1_5/t. The client knows both beforehand and can therefore listen on the
        // path before it calls.
        QString sender = message().service().mid(1);
        sender.replace(QLatin1Char('.'), QLatin1Char('_'));
        const QString handle = QStringLiteral("/org/freedesktop/portal/desktop/request/%1/%2")
                                   .arg(sender, options.value(QStringLiteral("handle_token")).toString());
        // A negative response still lets the call return its handle; only the signal is left out.
        if (FResponse >= 0) {
            QDBusMessage signal = QDBusMessage::createSignal(handle, QStringLiteral("org.freedesktop.portal.Request"),
                                                             QStringLiteral("Response"));
            // The signal carries a code, 0 for success, and a map of results, empty here.
            signal << uint(FResponse) << QVariantMap();
            connection().send(signal);
        }
        return QDBusObjectPath(handle);
    }

private:
    PortalCalls& C;
    int FResponse;  // -1: never answers
};

class PortalBus : public ::testing::Test {
protected:
    void SetUp() override {
        const QString daemon = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
        if (daemon.isEmpty()) GTEST_SKIP() << "no dbus-daemon";
        // The address on standard output is how the test learns where to connect. With --nofork
        // the daemon stays the process that Daemon holds, so TearDown can end it.
        Daemon.start(daemon, {"--session", "--nofork", "--print-address=1"});
        ASSERT_TRUE(Daemon.waitForReadyRead(5000));
        Address = QString::fromUtf8(Daemon.readLine()).trimmed();
        Worker.start();
        SavedDesktop = qgetenv("XDG_CURRENT_DESKTOP");
        // A desktop name that has no tool of its own, which sends Set to the portal.
        qputenv("XDG_CURRENT_DESKTOP", "Unbekannt");
        Picture = WriteFile(Dir, "Bild mit Ü.bmp", "BM");
    }
    void TearDown() override {
        Wallpaper::SetBusForTesting(std::nullopt);
        Wallpaper::SetTimeoutsForTesting({});
        qputenv("XDG_CURRENT_DESKTOP", SavedDesktop);
        // The portal lives on the worker thread, so that thread has to be finished before the
        // object is destroyed.
        Worker.quit();
        Worker.wait();
        Portal.reset();
        for (const char* name : {"portal-service", "portal-client"})
            QDBusConnection::disconnectFromBus(QString::fromLatin1(name));
        if (Daemon.state() != QProcess::NotRunning) {
            Daemon.terminate();
            Daemon.waitForFinished(2000);
        }
    }
    void ServePortal(int response) {
        QDBusConnection service = QDBusConnection::connectToBus(Address, QStringLiteral("portal-service"));
        Portal = std::make_unique<FakeWallpaperPortal>(Calls, response);
        // Moved before it is registered, so calls are run on the worker thread and can be answered
        // while the test thread is inside Set.
        Portal->moveToThread(&Worker);
        ASSERT_TRUE(
            service.registerObject("/org/freedesktop/portal/desktop", Portal.get(), QDBusConnection::ExportAllSlots));
        // The name comes last: whoever sees it on the bus finds the object already there.
        ASSERT_TRUE(service.registerService("org.freedesktop.portal.Desktop"));
    }
    void UseClient() {
        // A second connection, apart from the portal's own, so that calls pass through the daemon
        // as they do between two programs.
        Wallpaper::SetBusForTesting(QDBusConnection::connectToBus(Address, QStringLiteral("portal-client")));
    }

    QProcess Daemon;
    QString Address;
    QThread Worker;
    QTemporaryDir Dir;
    QString Picture;
    QByteArray SavedDesktop;
    PortalCalls Calls;
    std::unique_ptr<FakeWallpaperPortal> Portal;
};

}  // namespace

TEST_F(PortalBus, PortalSetsTheBackgroundWithoutPreviewAndAwaitsItsAnswer) {
    ServePortal(0);
    UseClient();
    EXPECT_TRUE(Wallpaper::Set(Picture, true));
    // The slot wrote these fields on the worker thread.
    std::lock_guard<std::mutex> lock(Calls.Lock);
    EXPECT_EQ(Calls.Uri, QUrl::fromLocalFile(Picture).toString(QUrl::FullyEncoded));
    EXPECT_EQ(Calls.Options.value("show-preview"), QVariant(false));
    EXPECT_EQ(Calls.Options.value("set-on"), QVariant(QStringLiteral("background")));
}

TEST_F(PortalBus, RefusalIsAFailure) {
    ServePortal(1);  // the user cancelled
    UseClient();
    EXPECT_FALSE(Wallpaper::Set(Picture, true));
    // A refusal is final: the portal must not be asked a second time.
    EXPECT_EQ(Calls.Count, 1);
}

TEST_F(PortalBus, APortalThatNeverAnswersIsGivenUpAtItsTimeOut) {
    ServePortal(-1);
    UseClient();
    // The third time limits the wait for the portal's Response. The call itself is answered, so it
    // is the missing signal that has to run into the 400 ms.
    Wallpaper::SetTimeoutsForTesting({5000, 0, 400});
    QElapsedTimer clock;
    clock.start();
    EXPECT_FALSE(Wallpaper::Set(Picture, true));
    EXPECT_LT(clock.elapsed(), 5000);
}

TEST_F(PortalBus, NoPortalOnTheBusIsAFailure) {
    // The bus works, but ServePortal was not called, so the portal's name has no owner.
    UseClient();
    EXPECT_FALSE(Wallpaper::Set(Picture, true));
}

TEST_F(PortalBus, PlasmaWaitsForItsShellAtLogin) {
    const QString bin = Dir.filePath("bin");
    ASSERT_TRUE(QDir().mkpath(bin));
    const QString tool = bin + "/plasma-apply-wallpaperimage";
    WriteFileBytes(tool, "#!/bin/sh\nexit 0\n");
    ASSERT_TRUE(QFile::setPermissions(tool, QFile::ReadOwner | QFile::ExeOwner));
    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", QFile::encodeName(bin));
    qputenv("XDG_CURRENT_DESKTOP", "KDE");
    UseClient();
    Wallpaper::SetTimeoutsForTesting({5000, 20000, 5000});
    // The shell comes up while the change waits for it.
    QDBusConnection shell = QDBusConnection::connectToBus(Address, QStringLiteral("portal-service"));
    // Fires from the event loop, which runs only inside Set here, so Set has to handle events
    // while it waits. At least 400 ms shows that it waited for the name; under 10 s shows that it
    // went on when the name appeared, not at the end of the 20 s.
    QTimer::singleShot(400, [&] { shell.registerService(QStringLiteral("org.kde.plasmashell")); });
    QElapsedTimer clock;
    clock.start();
    EXPECT_TRUE(Wallpaper::Set(Picture, true));
    EXPECT_GE(clock.elapsed(), 400);
    EXPECT_LT(clock.elapsed(), 10000);
    qputenv("PATH", path);
}

#include "WallpaperTest.moc"
