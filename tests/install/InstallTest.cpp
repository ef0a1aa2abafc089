// The installed tree: `cmake --install` into a temporary prefix, its layout,
// the desktop files' cross references, and the installed player presenting
// the demo show.
#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QImage>
#include <QMimeDatabase>
#include <QProcess>
#include <QTemporaryDir>
#include <QXmlStreamReader>

#include <filesystem>
#include <ostream>

#include "TestSupport.h"
#include "core/Setup.h"

// Readable failures: strings and lists as text.
static void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }
static void PrintTo(const QStringList& list, std::ostream* out) {
    *out << '[' << list.join(QStringLiteral(", ")).toStdString() << ']';
}

namespace {

const QString BuildDir = QStringLiteral(LUMIVEX_BUILD_DIR);
// The programs whose targets the build has, comma-separated.
const QStringList Programs = QStringLiteral(LUMIVEX_PROGRAMS).split(u',', Qt::SkipEmptyParts);

// Runs a program to its end within the time-out; answers its output, or
// fails the test.
QByteArray RunToEnd(const QString& program, const QStringList& args, int timeoutMs) {
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, args);
    const bool finished = p.waitForFinished(timeoutMs);
    const QByteArray out = p.readAll();
    if (!finished) p.kill();
    EXPECT_TRUE(finished) << program.toStdString() << " hangs";
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit) << out.toStdString();
    EXPECT_EQ(p.exitCode(), 0) << out.toStdString();
    return out;
}

// key=value lines of a desktop entry's main group.
QMap<QString, QString> DesktopEntry(const QString& path) {
    QMap<QString, QString> keys;
    const QStringList lines = QString::fromUtf8(ReadFileBytes(path)).split(u'\n');
    bool inMain = false;
    for (const QString& line : lines) {
        if (line.startsWith(u'[')) inMain = line == QLatin1String("[Desktop Entry]");
        const qsizetype eq = line.indexOf(u'=');
        if (inMain && eq > 0) keys.insert(line.left(eq), line.mid(eq + 1));
    }
    return keys;
}

QStringList Sorted(QStringList list) {
    list.sort();
    return list;
}

QStringList FilesBelow(const QString& dir) {
    QStringList files;
    QDirIterator it(dir, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) files << QDir(dir).relativeFilePath(it.next());
    return Sorted(files);
}

class InstalledTree : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(tmp.isValid());
        dataDirs = qgetenv("XDG_DATA_DIRS");
        ASSERT_FALSE(Programs.isEmpty());
        RunToEnd(QStringLiteral(LUMIVEX_CMAKE), {"--install", BuildDir, "--prefix", prefix}, 60000);
    }
    void TearDown() override {
        if (dataDirs.isNull())
            qunsetenv("XDG_DATA_DIRS");
        else
            qputenv("XDG_DATA_DIRS", dataDirs);
    }
    QString Path(const QString& relative) const { return prefix + u'/' + relative; }
    // XDG lookups in this process see the installed share folder first.
    void UseInstalledShare() const {
        qputenv("XDG_DATA_DIRS", QFile::encodeName(Path("share")) + ":/usr/local/share:/usr/share");
    }

    QTemporaryDir tmp;
    const QString prefix = tmp.filePath("prefix");
    QByteArray dataDirs;
};

TEST_F(InstalledTree, ProgramFolderIsWholeAndLinkedFromBin) {
    const QString programDir = Path("lib/lumivex");
    for (const QString& program : Programs) {
        const QString link = Path("bin/") + program;
        SCOPED_TRACE(link.toStdString());
        ASSERT_TRUE(QFileInfo(link).isSymLink());
        // Relative, so that the installed tree can be moved as a whole.
        EXPECT_EQ(std::filesystem::read_symlink(link.toStdString()).string(),
                  "../lib/lumivex/" + program.toStdString());
        EXPECT_EQ(QFileInfo(link).canonicalFilePath(), QFileInfo(programDir + u'/' + program).canonicalFilePath());
        EXPECT_TRUE(QFileInfo(programDir + u'/' + program).isExecutable());
    }
    const auto entries = QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot;
    EXPECT_EQ(QDir(Path("bin")).entryList(entries, QDir::Name), Sorted(Programs));

    // Beside the programs the data files they look for, and nothing of the
    // build (tests, benchmarks, tools).
    QStringList expected = Programs;
    expected << "Lumivex.jpg";
    const QByteArray logo = ReadFileBytes(BuildDir + "/bin/Lumivex.jpg");
    ASSERT_FALSE(logo.isEmpty());
    EXPECT_TRUE(ReadFileBytes(programDir + "/Lumivex.jpg") == logo) << "Lumivex.jpg differs from the build's";
    if (QFileInfo(BuildDir + "/bin/help").isDir()) {
        expected << "help";
        EXPECT_EQ(FilesBelow(programDir + "/help"), FilesBelow(BuildDir + "/bin/help"));
    }
    EXPECT_EQ(QDir(programDir).entryList(entries, QDir::Name), Sorted(expected));
}

TEST_F(InstalledTree, DesktopFilesReferToWhatIsInstalled) {
    UseInstalledShare();
    const QMimeDatabase db;
    const QString hicolor = Path("share/icons/hicolor/");
    auto iconInstalled = [&](const QString& context, const QString& name) {
        SCOPED_TRACE((context + u'/' + name).toStdString());
        EXPECT_EQ(QImage(hicolor + "48x48/" + context + u'/' + name + ".png").size(), QSize(48, 48));
        EXPECT_TRUE(QFileInfo::exists(hicolor + "scalable/" + context + u'/' + name + ".svg"));
    };

    for (const QString& program : Programs) {
        SCOPED_TRACE(program.toStdString());
        const QString id = program == QLatin1String("Lumivex") ? QStringLiteral("lumivex") : program;
        const auto entry = DesktopEntry(Path("share/applications/") + id + ".desktop");
        ASSERT_FALSE(entry.isEmpty());
        // Started by name from bin, with the document as its argument.
        EXPECT_EQ(entry.value("Exec"), program + " %f");
        EXPECT_TRUE(QFileInfo(Path("bin/") + program).isExecutable());
        iconInstalled("apps", entry.value("Icon"));
        for (const QString& type : entry.value("MimeType").split(u';', Qt::SkipEmptyParts))
            EXPECT_TRUE(db.mimeTypeForName(type).isValid()) << type.toStdString();
    }
    for (const char* type : {"application/x-lumivex", "application/x-lumivex-htmlpreset"}) {
        const QMimeType mime = db.mimeTypeForName(type);
        ASSERT_TRUE(mime.isValid()) << type;
        iconInstalled("mimetypes", mime.iconName());
    }

    // The metainfo names the desktop entries that are installed.
    QXmlStreamReader xml(ReadFileBytes(Path("share/metainfo/org.example.Lumivex.metainfo.xml")));
    QStringList launchables;
    while (!xml.atEnd())
        if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == QLatin1String("launchable"))
            launchables << xml.readElementText();
    EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    EXPECT_EQ(Sorted(launchables), QDir(Path("share/applications")).entryList(QDir::Files, QDir::Name));
}

TEST_F(InstalledTree, FileTypesAreKnownByContent) {
    UseInstalledShare();
    const QMimeDatabase db;
    const QDir files(tmp.filePath("files"));
    ASSERT_TRUE(files.mkpath("."));
    // A document as the programs save it, without its extension.
    TLumivex show;
    TPicInfoObject pic;
    pic.FileName = QStringLiteral("Bild.jpg");
    show.Add(pic);
    ASSERT_TRUE(show.SaveToFile(files.filePath("Vortrag")));
    const QByteArray zeros(20, '\0');
    // Container header: "QYSF", reserved, version 0x00010001, file type, chunk count, reserved.
    auto container = [&](int fileType) {
        return QByteArray("QYSF") + ByteList({0, 0, 0, 0, 1, 0, 1, 0, fileType & 0xFF, fileType >> 8, 0, 0}) + zeros;
    };
    WriteFileBytes(files.filePath("alt"), QByteArray("TMLV") + ByteList({0x02, 0x01}) + zeros);
    WriteFileBytes(files.filePath("Einstellungen"), container(0x401));
    WriteFileBytes(files.filePath("anderer-Container"), container(0x601));
    const struct {
        const char* file;
        const char* type;
    } cases[] = {
        {"Vortrag", "application/x-lumivex"},
        {"alt", "application/x-lumivex"},
        {"Einstellungen", "application/x-lumivex-htmlpreset"},
        {"anderer-Container", "application/octet-stream"},
    };
    for (const auto& c : cases) EXPECT_EQ(db.mimeTypeForFile(files.filePath(c.file)).name(), c.type) << c.file;
    EXPECT_EQ(db.mimeTypeForFile("Urlaub.LVX", QMimeDatabase::MatchExtension).name(), "application/x-lumivex");
    EXPECT_EQ(db.mimeTypeForFile("Blau.HTMLPreset", QMimeDatabase::MatchExtension).name(),
              "application/x-lumivex-htmlpreset");
}

// Whether the show window has reached the screen with its picture box
// drawn. The player runs unattended, so this is read from Qt's painting log,
// which names each widget drawn and each window flushed to the screen.
bool ShowWindowPainted(const QByteArray& log) {
    bool pictureDrawn = false;
    for (const QByteArray& line : log.split('\n')) {
        if (line.contains("Drawing") && line.contains("name=\"ZelImage\")"))
            pictureDrawn = true;
        else if (pictureDrawn && line.contains("Flushing") && line.contains("name=\"ShowForm\")"))
            return true;
    }
    return false;
}

TEST_F(InstalledTree, InstalledPlayerPresentsTheDemoShow) {
    if (!Programs.contains("LumivexPlayer")) GTEST_SKIP() << "the player is not built";
    const QString demo = tmp.filePath("demo");
    RunToEnd(BuildDir + "/bin/lumivex-make-demo", {demo}, 60000);
    ASSERT_TRUE(QFileInfo::exists(demo + "/Demo.lvx"));

    QProcess player;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("LUMIVEX_UNATTENDED", "1");
    env.insert("XDG_CONFIG_HOME", tmp.filePath("config"));
    env.insert("QT_LOGGING_RULES", "qt.widgets.painting=true");
    env.remove("QT_MESSAGE_PATTERN");
    player.setProcessEnvironment(env);
    player.setProcessChannelMode(QProcess::MergedChannels);
    // Started through its link in bin, as the desktop's menu starts it.
    player.start(Path("bin/LumivexPlayer"), {demo + "/Demo.lvx"});
    ASSERT_TRUE(player.waitForStarted(10000));

    QByteArray log;
    const QDeadlineTimer deadline(30000);
    while (!ShowWindowPainted(log) && player.state() == QProcess::Running && !deadline.hasExpired()) {
        player.waitForReadyRead(200);
        log += player.readAll();
    }
    const bool presented = ShowWindowPainted(log);
    const bool running = player.state() == QProcess::Running;
    // The demo show repeats until it is closed; ending it from outside is
    // what the desktop does at logout.
    player.terminate();
    const bool ended = player.waitForFinished(10000);
    if (!ended) {
        player.kill();
        player.waitForFinished(5000);
    }
    log += player.readAll();
    QByteArray messages;  // the output without the painting log
    for (const QByteArray& line : log.split('\n'))
        if (!line.startsWith("qt.widgets.painting")) messages += line + '\n';
    const std::string tail = messages.right(3000).toStdString();
    EXPECT_TRUE(presented) << tail;
    EXPECT_TRUE(running) << "the player ended by itself\n" << tail;
    EXPECT_TRUE(ended) << "the player does not end when asked to";
    // Unattended, every message box the player raises goes to its output.
    for (const QByteArray& line : messages.split('\n'))
        for (const char* caption : {"Tamo-Software Lumivex-Player: ", "Fehler: ", "Warnung: "})
            EXPECT_FALSE(line.startsWith(caption)) << line.toStdString();
}

}  // namespace
