#pragma once
// Desktop entries (.desktop files) as the freedesktop Desktop Entry rules
// want them: Exec lines quoted argument by argument, values with the string
// escapes, the file written atomically. Autostart entries, the program's
// menu entry and the document association are written through here.
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>
#include <vector>

namespace DesktopEntry {

// The user's configuration and data folders ($XDG_CONFIG_HOME, else
// $HOME/.config; $XDG_DATA_HOME, else $HOME/.local/share) with a trailing
// '/'. A relative value is ignored, as the base directory rules say; empty
// when neither the variable nor an absolute $HOME names one.
QString ConfigHome();
QString DataHome();

// Whether a text can stand in a desktop entry at all: no control
// characters, and nothing that UTF-8 (the files' encoding) cannot carry.
bool Representable(const QString& text);

// One argument of an Exec line: unchanged when it holds no reserved
// character, else in double quotes with '"', '`', '$' and '\' escaped by a
// backslash; '%' is doubled either way (it starts field codes). The string
// escapes (EscapeValue) still apply to the whole line afterwards. Empty
// when the argument cannot be written (see Representable).
std::optional<QString> QuoteArgument(const QString& argument);
// The Exec value for a program and its arguments, before the string
// escapes; empty when an argument cannot be written or the program path
// holds '=' (which the rules forbid there).
std::optional<QString> ExecLine(const QStringList& argv);

// The string escapes of a value: '\' as "\\", line feed "\n", tab "\t",
// carriage return "\r", and blanks at the start or end as "\s" (they would
// be trimmed).
QString EscapeValue(const QString& value);

using Entries = std::vector<std::pair<QString, QString>>;
// The file's text: the group header "[Desktop Entry]" and one "Key=Value"
// line per entry, in order, values escaped. Exec values are passed already
// quoted (ExecLine).
QByteArray Format(const Entries& entries);
// Writes the entry atomically, creating its folder; false with the reason
// in error when it could not be written, or when a key or value cannot
// stand in a desktop entry.
bool Write(const QString& fileName, const Entries& entries, QString* error = nullptr);

}  // namespace DesktopEntry
