/*
 * Names the login autostart folder and writes links that start a program as desktop entries.
 * CreateShellLink checks the link's path and its texts first and has the command quoted, and only
 * then writes, so refused input leaves no file behind. The two functions share no state; the
 * folder path ends in a slash so that a file name can be appended directly.
 */
#include "editor/FileLink.h"

#include "platform/system/DesktopEntry.h"

#include <QFileInfo>

namespace {

// systemd's autostart generator, which Plasma uses, unquotes Exec lines in
// its own way: backslashes, dollars and backticks come out changed.
bool AutostartSafe(const QString& text) {
    if (!DesktopEntry::Representable(text)) return false;
    for (QChar c : text)
        if (c.category() == QChar::Other_Control || c == QLatin1Char('\\') || c == QLatin1Char('$') ||
            c == QLatin1Char('`'))
            return false;
    return true;
}

}  // namespace

QString GetSpecialFolderPath(int Folder) {
    if (Folder != CSIDL_STARTUP) return {};
    const QString config = DesktopEntry::ConfigHome();
    return config.isEmpty() ? QString() : config + QStringLiteral("autostart/");
}

bool CreateShellLink(const QString& Target, const QStringList& Arguments, const QString& LinkFileName,
                     const QString& Description) {
    // An empty folder path joined to a file name gives a relative path; refusing it keeps the
    // entry out of the current directory.
    if (!QFileInfo(LinkFileName).isAbsolute()) return false;
    const QStringList argv = QStringList{Target} + Arguments;
    for (const QString& text : argv + QStringList{LinkFileName, Description})
        if (!AutostartSafe(text)) return false;
    const std::optional<QString> exec = DesktopEntry::ExecLine(argv);
    if (!exec) return false;
    QString name = QFileInfo(LinkFileName).fileName();
    // The suffix has 8 characters: "wall.desktop" becomes the name "wall", while a file name
    // without it stays whole.
    if (name.endsWith(QLatin1String(".desktop"))) name.chop(8);
    return DesktopEntry::Write(LinkFileName, {{QStringLiteral("Type"), QStringLiteral("Application")},
                                              {QStringLiteral("Name"), name},
                                              {QStringLiteral("Comment"), Description},
                                              {QStringLiteral("Exec"), *exec},
                                              {QStringLiteral("TryExec"), Target},
                                              {QStringLiteral("Terminal"), QStringLiteral("false")}});
}
