// The per-user association of the document types: the files' texts, writing
// only what changed, and the user's own defaults left alone.
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <sys/stat.h>

#include <ostream>

#include "TestSupport.h"
#include "editor/FileTypes.h"

// Readable failures.
static void PrintTo(const QStringList& list, std::ostream* out) {
    *out << '[' << list.join(QStringLiteral(", ")).toStdString() << ']';
}

namespace {

// Sends the association files to a temporary folder through the two XDG variables and records tool
// calls instead of running them. Each entry of runs is the tool and its arguments joined by
// blanks, in call order.
class FileTypesFixture : public ::testing::Test {
protected:
    void SetUp() override {
        oldData = qgetenv("XDG_DATA_HOME");
        oldConfig = qgetenv("XDG_CONFIG_HOME");
        qputenv("XDG_DATA_HOME", QFile::encodeName(dir.filePath("data")));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(dir.filePath("config")));
        FileTypes::SetRunnerForTesting(
            [this](const QString& tool, const QStringList& args) { runs << tool + u' ' + args.join(u' '); });
    }
    void TearDown() override {
        FileTypes::SetRunnerForTesting({});
        // A variable that was unset before comes back empty, which the XDG base directory rules
        // treat as unset.
        qputenv("XDG_DATA_HOME", oldData);
        qputenv("XDG_CONFIG_HOME", oldConfig);
    }
    QString Data(const QString& path) const { return dir.filePath("data/" + path); }
    QTemporaryDir dir;
    QByteArray oldData, oldConfig;
    QStringList runs;
};

// The program's path with the characters the Exec rules quote.
const QString Program = QStringLiteral(R"(/opt/Ein Ordner/Lu"m$i`x\e)");
// Quoted by the Exec rules ('"', '$', '`', '\' escaped), then the
// backslashes of that doubled by the string escapes.
const QByteArray ProgramInExec = R"("/opt/Ein Ordner/Lu\\"m\\$i\\`x\\\\e")";

}  // namespace

TEST_F(FileTypesFixture, AFreshFolderGetsEveryFileWithTheProgramsPath) {
    // The path holds each character that needs escaping. A dollar sign becomes \$ by the Exec
    // rules and \\$ by the string escapes; the single backslash grows to two and then to four. The
    // blank only needs the quotes around the path.
    ASSERT_TRUE(FileTypes::Register(Program));
    // The whole text is compared, so a new key or a changed order in the entry has to be repeated
    // here.
    EXPECT_EQ(ReadFileBytes(Data("applications/lumivex.desktop")),
              "[Desktop Entry]\n"
              "Type=Application\n"
              "Version=1.0\n"
              "Name=Lumivex\n"
              "GenericName=Diashow-Editor\n"
              "Comment=Diashows aus eigenen Bildern zusammenstellen, vorführen und veröffentlichen\n"
              "Exec=" +
                  ProgramInExec +
                  " %f\n"
                  "Icon=lumivex\n"
                  "Terminal=false\n"
                  "Categories=Graphics;Photography;\n"
                  "MimeType=application/x-lumivex;\n"
                  "Keywords=Diashow;Bilder;Fotos;Präsentation;Webalbum;\n");
    // Differs from the main entry in passing -s before the file and in NoDisplay, which keeps it
    // out of the menus while it can still open the type.
    EXPECT_EQ(ReadFileBytes(Data("applications/lumivex-show.desktop")),
              "[Desktop Entry]\n"
              "Type=Application\n"
              "Name=Lumivex starten\n"
              "Comment=Die Diashow sofort vorführen\n"
              "Exec=" +
                  ProgramInExec +
                  " -s %f\n"
                  "Icon=lumivex\n"
                  "Terminal=false\n"
                  "NoDisplay=true\n"
                  "MimeType=application/x-lumivex;\n");
    const QByteArray background = ReadFileBytes(Data("applications/lumivex-background.desktop"));
    EXPECT_TRUE(background.contains("\nName=Zufälliges Hintergrundbild\n"));
    EXPECT_TRUE(background.contains("\nExec=" + ProgramInExec + " -b %f\n"));
    EXPECT_TRUE(background.contains("\nNoDisplay=true\n"));

    const QByteArray package = ReadFileBytes(QStringLiteral(LUMIVEX_FIXTURES "/../../packaging/lumivex.xml"));
    ASSERT_FALSE(package.isEmpty());
    // The package description and the one written per user must be the same bytes, so a change to
    // one has to reach the other.
    EXPECT_EQ(ReadFileBytes(Data("mime/packages/lumivex.xml")), package);
    for (const char* icon :
         {"apps/lumivex", "mimetypes/application-x-lumivex", "mimetypes/application-x-lumivex-htmlpreset"})
        EXPECT_EQ(QImage(Data(QStringLiteral("icons/hicolor/48x48/%1.png").arg(icon))).size(), QSize(48, 48)) << icon;

    // List equality also checks order and count: the MIME database first, then the desktop
    // database, each once.
    EXPECT_EQ(runs,
              (QStringList{"update-mime-database " + Data("mime"), "update-desktop-database " + Data("applications")}));
    EXPECT_TRUE(ReadFileBytes(dir.filePath("config/mimeapps.list"))
                    .contains("[Default Applications]\napplication/x-lumivex=lumivex.desktop;\n"));
}

TEST_F(FileTypesFixture, UnchangedFilesAreNotWrittenAndAMovedProgramRewritesExec) {
    ASSERT_TRUE(FileTypes::Register(QStringLiteral("/usr/lib/lumivex/Lumivex")));
    // A file written again is a new file (written beside it and renamed).
    const auto inodes = [this] {
        std::vector<ino_t> out;
        // Only the paths are used here, so the program name can be empty.
        for (const auto& file : FileTypes::AssociationFiles(QString())) {
            struct stat st {};
            EXPECT_EQ(::stat(QFile::encodeName(Data(file.Path)).constData(), &st), 0) << file.Path.toStdString();
            out.push_back(st.st_ino);
        }
        return out;
    };
    const std::vector<ino_t> before = inodes();
    // Drops the two calls of the first registration, so whatever is found next comes from the
    // second.
    runs.clear();
    EXPECT_TRUE(FileTypes::Register(QStringLiteral("/usr/lib/lumivex/Lumivex")));
    EXPECT_TRUE(runs.isEmpty());
    // Equal text would not show that a file was rewritten with the same content; equal inodes do.
    EXPECT_EQ(inodes(), before);

    const QString entry = Data("applications/lumivex.desktop");
    EXPECT_TRUE(FileTypes::Register(QStringLiteral("/home/anna/Lumivex/Lumivex")));
    EXPECT_TRUE(ReadFileBytes(entry).contains("\nExec=/home/anna/Lumivex/Lumivex %f\n"));
    // The program's path stands only in the desktop entries, so a move leaves the MIME package
    // alone and its database is not rebuilt.
    EXPECT_EQ(runs, (QStringList{"update-desktop-database " + Data("applications")}));
}

TEST_F(FileTypesFixture, PresetsKeepTheirTypeAndIconButNoEntryClaimsThem) {
    // An earlier registration made the editor the presets' handler.
    QDir().mkpath(Data("applications"));
    // The old entry claims both types; registering must replace it, not merely add the missing
    // files.
    WriteFileBytes(Data("applications/lumivex.desktop"),
                   "[Desktop Entry]\nType=Application\nName=Lumivex\nExec=/usr/bin/Lumivex %f\n"
                   "MimeType=application/x-lumivex;application/x-lumivex-htmlpreset;\n");
    ASSERT_TRUE(FileTypes::Register(QStringLiteral("/usr/bin/Lumivex")));
    const QStringList entries = QDir(Data("applications")).entryList({"*.desktop"});
    // The editor, the immediate show and the random background.
    EXPECT_EQ(entries.size(), 3);
    for (const QString& entry : entries) {
        const QByteArray text = ReadFileBytes(Data("applications/" + entry));
        // The line breaks on both sides make this a match of the whole line; the old line with its
        // second type would not pass.
        EXPECT_TRUE(text.contains("\nMimeType=application/x-lumivex;\n")) << entry.toStdString();
        EXPECT_FALSE(text.contains("htmlpreset")) << entry.toStdString();
    }
    EXPECT_TRUE(runs.contains("update-desktop-database " + Data("applications")));
    // The type itself must still be described and keep its icon, though no program is offered for
    // it.
    const QByteArray package = ReadFileBytes(Data("mime/packages/lumivex.xml"));
    EXPECT_TRUE(package.contains("<mime-type type=\"application/x-lumivex-htmlpreset\">"));
    EXPECT_TRUE(package.contains("<icon name=\"application-x-lumivex-htmlpreset\"/>"));
    EXPECT_FALSE(QImage(Data("icons/hicolor/48x48/mimetypes/application-x-lumivex-htmlpreset.png")).isNull());
}

// The arguments a desktop entry hands its program, as GLib starts it.
QStringList LaunchedWith(const QString& entry, const QString& document, const QString& out) {
    // The wait below ends as soon as the file exists, so a result left by an earlier launch would
    // be taken for this one.
    QFile::remove(out);
    QProcess gio;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The launched program inherits this from gio, and its script learns from it where to write.
    env.insert("LUMIVEX_ARGS_OUT", out);
    gio.setProcessEnvironment(env);
    // Puts gio's error text into the output that is reported when the launch fails.
    gio.setProcessChannelMode(QProcess::MergedChannels);
    gio.start("gio", {"launch", entry, document});
    EXPECT_TRUE(gio.waitForFinished(20000));
    if (gio.exitCode() != 0) {
        ADD_FAILURE() << gio.readAll().toStdString();
        return {};
    }
    // The program runs on its own after gio has ended.
    QDeadlineTimer deadline(20000);
    while (!QFileInfo::exists(out) && !deadline.hasExpired()) QThread::msleep(20);
    // One argument per line; skipping empty parts removes the piece after the last line break, and
    // would also hide an empty argument.
    return QString::fromUtf8(ReadFileBytes(out)).split(u'\n', Qt::SkipEmptyParts);
}

TEST_F(FileTypesFixture, GLibStartsTheProgramFromAFolderWithPercentOrEquals) {
    // The blank in the name shows whether %f reaches the program as one argument or is split in
    // two.
    const QString document = dir.filePath("Meine Show.lvx");
    WriteFileBytes(document, "");
    // In an Exec line a percent sign starts a field code such as %f, and the entry rules forbid an
    // equals sign in the program's name. The last folder already holds a doubled percent sign,
    // which must not shrink to one on the way.
    for (const QString folder : {"100% Bilder", "a=b", "Ordner%%20"}) {
        SCOPED_TRACE(folder.toStdString());
        // Records its arguments; written whole by a rename.
        const QString program = dir.filePath(folder + "/Lumivex");
        QDir().mkpath(QFileInfo(program).path());
        WriteFileBytes(program,
                       "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"$LUMIVEX_ARGS_OUT.neu\" && "
                       "mv \"$LUMIVEX_ARGS_OUT.neu\" \"$LUMIVEX_ARGS_OUT\"\n");
        QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        ASSERT_TRUE(FileTypes::Register(program));
        const QString out = dir.filePath("args");
        EXPECT_EQ(LaunchedWith(Data("applications/lumivex.desktop"), document, out), QStringList{document});
        // Through a desktop entry the switch and the document arrive as two separate arguments,
        // not joined into one.
        EXPECT_EQ(LaunchedWith(Data("applications/lumivex-show.desktop"), document, out),
                  (QStringList{"-s", document}));
        EXPECT_EQ(LaunchedWith(Data("applications/lumivex-background.desktop"), document, out),
                  (QStringList{"-b", document}));
    }
    // A program in a plain folder is named as it is.
    ASSERT_TRUE(FileTypes::Register(QStringLiteral("/usr/lib/lumivex/Lumivex")));
    // Without special characters the path gets neither quotes nor a detour.
    EXPECT_TRUE(ReadFileBytes(Data("applications/lumivex.desktop")).contains("\nExec=/usr/lib/lumivex/Lumivex %f\n"));
}

TEST_F(FileTypesFixture, TheUsersOwnDefaultStays) {
    // The type already has a default here, next to an unrelated group and an unrelated type, and
    // the file must come back byte for byte.
    const QByteArray own =
        "[Added Associations]\nimage/png=gimp.desktop;\n\n[Default Applications]\n"
        "application/x-lumivex=anderer.desktop;\ntext/plain=gedit.desktop;\n";
    QDir().mkpath(dir.filePath("config"));
    WriteFile(dir, "config/mimeapps.list", own);
    ASSERT_TRUE(FileTypes::Register(QStringLiteral("/usr/bin/Lumivex")));
    EXPECT_EQ(ReadFileBytes(dir.filePath("config/mimeapps.list")), own);

    // Another program's defaults are kept when ours is added beside them.
    const QByteArray other = "[Default Applications]\ntext/plain=gedit.desktop;\n";
    WriteFile(dir, "config/mimeapps.list", other);
    // With this entry gone the next call has a file to write again, unlike a repeated registration
    // that finds everything in place.
    QFile::remove(Data("applications/lumivex.desktop"));
    ASSERT_TRUE(FileTypes::Register(QStringLiteral("/usr/bin/Lumivex")));
    // The new line goes directly below the group's heading, and the line already there follows
    // unchanged.
    EXPECT_EQ(ReadFileBytes(dir.filePath("config/mimeapps.list")),
              "[Default Applications]\napplication/x-lumivex=lumivex.desktop;\ntext/plain=gedit.desktop;\n");
}

TEST_F(FileTypesFixture, AFolderThatCannotBeWrittenFailsWithoutRunningTools) {
    // A plain file takes the place of the data folder, so no folder can be made below it, whatever
    // rights the user running the test has.
    WriteFile(dir, "data", "keine Ordner");
    EXPECT_FALSE(FileTypes::Register(QStringLiteral("/usr/bin/Lumivex")));
    // With nothing written there is nothing for the database tools to pick up, so the failure has
    // to come before they are called.
    EXPECT_TRUE(runs.isEmpty());
}
