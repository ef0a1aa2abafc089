/*
 * Builds the files that tie the document types to the editor, writes them below the user's data
 * folder and tells the desktop about the changes. Register first settles which path can stand in
 * an Exec line, has AssociationFiles build the whole set in memory for that path, and then writes
 * the files that differ from those on disk. Which files were written decides which cache tools run
 * and whether a default application is entered. The one shared state is gRunner, which replaces
 * the start of real tools when set. RegisterFileTypes applies all this to the running program.
 */
#include "editor/FileTypes.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QProcess>
#include <QStandardPaths>

#include <unistd.h>

#include <cstdio>

#include "editor/Config.h"
#include "platform/system/AtomicFile.h"
#include "platform/system/DesktopEntry.h"
#include "platform/system/Logging.h"

// Stands outside the namespaces because Q_INIT_RESOURCE declares a function that has to be found
// at global scope. AssociationFiles calls it before it reads any ":/editor/" path.
static void InitFileTypeResources() { Q_INIT_RESOURCE(EditorIcons); }

namespace FileTypes {
namespace {

// Empty in normal use; Run then starts the real tool.
TRunner gRunner;

// Also the key looked up in mimeapps.list and, with '/' turned into '-', the name of the type's
// icon.
const QString DocumentType = QStringLiteral("application/x-lumivex");
const QString PresetType = QStringLiteral("application/x-lumivex-htmlpreset");
// Register compares written paths with this one to decide whether the MIME database needs a
// rebuild.
const QString MimePackage = QStringLiteral("mime/packages/lumivex.xml");
const QString OpenEntry = QStringLiteral("applications/lumivex.desktop");

// A resource that cannot be opened gives empty bytes, not an error.
QByteArray Resource(const QString& name) {
    QFile f(name);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Draws the SVG at 48x48, the size named in the icon folders of AssociationFiles. The size is set
// before reading so that the vector image is drawn at that size instead of being scaled
// afterwards. An unreadable SVG gives empty bytes.
QByteArray Icon(const QString& svg) {
    QImageReader reader(svg);
    reader.setScaledSize(QSize(48, 48));
    const QImage image = reader.read().convertToFormat(QImage::Format_ARGB32);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png;
}

// The program and its switch as the start of an Exec line; the file's
// field code follows unquoted.
QString Exec(const QString& program, const QString& sw) {
    // For the switch "-s" the list is the program and "-s", and " %f" is appended afterwards,
    // outside ExecLine, so that it stays a field code. Register passes a program that ExecLine has
    // already accepted.
    const QStringList argv = sw.isEmpty() ? QStringList{program} : QStringList{program, sw};
    return DesktopEntry::ExecLine(argv).value_or(QString()) + QStringLiteral(" %f");
}

// Waits for the tool, so the caller is held up for about eleven seconds at most. The exit code is
// not looked at: a tool that fails does not make Register fail.
void Run(const QString& tool, const QStringList& arguments) {
    if (gRunner) {
        gRunner(tool, arguments);
        return;
    }
    const QString path = QStandardPaths::findExecutable(tool);
    if (path.isEmpty()) return;  // the desktop then reads the files at its next start
    QProcess process;
    process.start(path, arguments);
    // After the kill, the short second wait lets the process end before its QProcess object goes.
    if (!process.waitForFinished(10000)) {
        process.kill();
        process.waitForFinished(1000);
    }
}

// Adds "type=lumivex.desktop;" to the user's default applications unless
// the type has a default already.
bool SetDefaultWhenNone(const QString& type) {
    const QString home = DesktopEntry::ConfigHome();
    if (home.isEmpty()) return false;
    const QString file = home + QStringLiteral("mimeapps.list");
    QFile in(file);
    QStringList lines;
    // A missing file leaves the list empty, and the group is then created below.
    if (in.open(QIODevice::ReadOnly | QIODevice::Text)) lines = QString::fromUtf8(in.readAll()).split(u'\n');
    in.close();
    // Text that ends in a newline splits into a last empty entry. Without its removal the join at
    // the end would add one blank line at each write.
    if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
    const QString group = QStringLiteral("[Default Applications]");
    qsizetype at = -1;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString line = lines[i].trimmed();
        if (line == group) {
            at = i;
            continue;
        }
        // Another group's header ends the search once the wanted group has been seen; before that
        // it is passed over, so a key in a different group does not count as a default.
        if (line.startsWith(u'[')) {
            if (at >= 0) break;
            continue;
        }
        // Just the key before '=' is compared. Whatever program it names, the user's choice stands
        // and nothing is written.
        if (at >= 0 && line.section(u'=', 0, 0).trimmed() == type) return true;
    }
    const QString entry = type + QStringLiteral("=lumivex.desktop;");
    if (at < 0) {
        lines << group << entry;
    } else {
        lines.insert(at + 1, entry);
    }
    QDir().mkpath(home);
    return AtomicFile::WriteFile(file, (lines.join(u'\n') + u'\n').toUtf8());
}

// GLib looks for an entry's program before it undoes the "%%" of the Exec
// rules, and the rules forbid '=' there: a program whose path holds either
// is started through a link in the user's data folder. Empty when neither
// path can stand in an Exec line.
QString ProgramInExec(const QString& program, const QString& data) {
    // The usual case: the path can be used as it is and no link is made.
    if (!program.contains(u'%') && DesktopEntry::ExecLine({program})) return program;
    const QString folder = data + QStringLiteral("Lumivex");
    const QString link = folder + QStringLiteral("/Lumivex");
    // The link's own path goes into the Exec line too, so it has to meet the same conditions as
    // the program's.
    if (link.contains(u'%') || !DesktopEntry::ExecLine({link})) return {};
    // A link that already leads to this program is kept, so repeated registration leaves it alone.
    if (QFileInfo(link).symLinkTarget() == QFileInfo(program).absoluteFilePath()) return link;
    if (!QDir().mkpath(folder)) return {};
    // Made beside it and renamed over it, so the link is never missing.
    const QByteArray target = QFile::encodeName(program);
    const QByteArray temp = QFile::encodeName(link + QStringLiteral(".neu"));
    ::unlink(temp.constData());
    // symlink fails when the name exists, which is why a leftover from an interrupted run is
    // unlinked first.
    if (::symlink(target.constData(), temp.constData()) != 0) return {};
    if (::rename(temp.constData(), QFile::encodeName(link).constData()) != 0) {
        ::unlink(temp.constData());
        return {};
    }
    return link;
}

}  // namespace

void SetRunnerForTesting(TRunner runner) { gRunner = std::move(runner); }

// Builds the set without writing anything. The program goes into the Exec lines as given, so a
// path that needs a link must be replaced by the link beforehand.
std::vector<TFile> AssociationFiles(const QString& program) {
    InitFileTypeResources();
    using DesktopEntry::Format;
    const QString mime = DocumentType + u';';
    std::vector<TFile> files;
    files.push_back({MimePackage, Resource(QStringLiteral(":/editor/lumivex.xml"))});
    files.push_back({OpenEntry, Format({
                                    {"Type", "Application"},
                                    {"Version", "1.0"},
                                    {"Name", "Lumivex"},
                                    {"GenericName", "Diashow-Editor"},
                                    {"Comment",
                                     "Diashows aus eigenen Bildern zusammenstellen, vorführen und "
                                     "veröffentlichen"},
                                    {"Exec", Exec(program, QString())},
                                    {"Icon", "lumivex"},
                                    {"Terminal", "false"},
                                    {"Categories", "Graphics;Photography;"},
                                    // Presets have an icon but no verb: the editor cannot open them.
                                    {"MimeType", mime},
                                    {"Keywords", "Diashow;Bilder;Fotos;Präsentation;Webalbum;"},
                                })});
    // NoDisplay keeps this entry and the next out of the menus, while their MimeType still offers
    // them for documents.
    files.push_back(
        {QStringLiteral("applications/lumivex-show.desktop"), Format({
                                                                  {"Type", "Application"},
                                                                  {"Name", "Lumivex starten"},
                                                                  {"Comment", "Die Diashow sofort vorführen"},
                                                                  {"Exec", Exec(program, QStringLiteral("-s"))},
                                                                  {"Icon", "lumivex"},
                                                                  {"Terminal", "false"},
                                                                  {"NoDisplay", "true"},
                                                                  {"MimeType", mime},
                                                              })});
    files.push_back({QStringLiteral("applications/lumivex-background.desktop"),
                     Format({
                         {"Type", "Application"},
                         {"Name", "Zufälliges Hintergrundbild"},
                         {"Comment", "Ein zufälliges Bild der Diashow zum Desktop-Hintergrundbild machen"},
                         {"Exec", Exec(program, QStringLiteral("-b"))},
                         {"Icon", "lumivex"},
                         {"Terminal", "false"},
                         {"NoDisplay", "true"},
                         {"MimeType", mime},
                     })});
    files.push_back(
        {QStringLiteral("icons/hicolor/48x48/apps/lumivex.png"), Icon(QStringLiteral(":/editor/lumivex.svg"))});
    // "application/x-lumivex" becomes "application-x-lumivex", which names both the SVG resource
    // and the PNG file.
    for (const QString& type : {DocumentType, PresetType}) {
        const QString name = QString(type).replace(u'/', u'-');
        files.push_back({QStringLiteral("icons/hicolor/48x48/mimetypes/%1.png").arg(name),
                         Icon(QStringLiteral(":/editor/%1.svg").arg(name))});
    }
    return files;
}

bool Register(const QString& program) {
    const QString data = DesktopEntry::DataHome();
    if (data.isEmpty()) return false;
    const QString launch = ProgramInExec(program, data);
    if (launch.isEmpty()) {
        qCWarning(lcEditor) << "no desktop entry can start" << program;
        return false;
    }
    // ok gathers failures without stopping the loop; the other two record what was really written.
    bool ok = true, mimeChanged = false, entriesChanged = false;
    for (const TFile& file : AssociationFiles(launch)) {
        const QString path = data + file.Path;
        QFile current(path);
        // Equal bytes are skipped, so a second run with the same program path writes none of these
        // files and starts no tool.
        if (current.open(QIODevice::ReadOnly) && current.readAll() == file.Bytes) continue;
        current.close();
        if (!QDir().mkpath(QFileInfo(path).absolutePath()) || !AtomicFile::WriteFile(path, file.Bytes)) {
            ok = false;
            continue;
        }
        if (file.Path == MimePackage) mimeChanged = true;
        if (file.Path.startsWith(QLatin1String("applications/"))) entriesChanged = true;
    }
    if (mimeChanged) Run(QStringLiteral("update-mime-database"), {data + QStringLiteral("mime")});
    if (entriesChanged) {
        Run(QStringLiteral("update-desktop-database"), {data + QStringLiteral("applications")});
        // The call stands left of && so that it is made even when an earlier file failed.
        ok = SetDefaultWhenNone(DocumentType) && ok;
    }
    return ok;
}

}  // namespace FileTypes

bool RegisterFileTypes() { return FileTypes::Register(QCoreApplication::applicationFilePath()); }
