#pragma once
// The two shell operations of the wallpaper set-up: a special folder's path
// and a link that starts a program. A link is a desktop entry.
#include <QString>
#include <QStringList>

// The shell's folder number for the folder whose programs start at login.
constexpr int CSIDL_STARTUP = 7;

// The folder's path with a trailing '/': for CSIDL_STARTUP the autostart
// folder, $XDG_CONFIG_HOME/autostart/. Empty for other numbers and when the
// folder cannot be named.
QString GetSpecialFolderPath(int Folder);

// Writes the desktop entry LinkFileName (atomically, its folder created)
// that starts Target with Arguments; Description becomes its comment and
// the file's name without ".desktop" its name. False when it could not be
// written, or when a name holds what the login session's autostart reads
// wrongly: control characters, text that UTF-8 cannot carry, '\', '$', '`'.
bool CreateShellLink(const QString& Target, const QStringList& Arguments, const QString& LinkFileName,
                     const QString& Description);
