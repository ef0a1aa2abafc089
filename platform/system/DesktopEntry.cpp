/*
 * Builds the text of a desktop entry and stores it. A command line passes two layers in a fixed
 * order: ExecLine quotes each argument, then Format runs EscapeValue over the finished value, so a
 * caller must not escape values itself. Write checks all entries, creates the folder and hands the
 * formatted text to AtomicFile.
 */
#include "platform/system/DesktopEntry.h"

#include "platform/system/AtomicFile.h"

#include <QDir>
#include <QFileInfo>

namespace DesktopEntry {
namespace {

QString BaseFolder(const char* variable, const QString& fallbackBelowHome) {
    const QString value = qEnvironmentVariable(variable);
    if (!value.isEmpty() && QDir::isAbsolutePath(value)) return QDir::cleanPath(value) + QLatin1Char('/');
    const QString home = qEnvironmentVariable("HOME");
    if (home.isEmpty() || !QDir::isAbsolutePath(home)) return {};
    return QDir::cleanPath(home + QLatin1Char('/') + fallbackBelowHome) + QLatin1Char('/');
}

// Any one of these forces quotes around the argument; only four of them also get a backslash in
// QuoteArgument.
bool IsReserved(QChar c) {
    switch (c.unicode()) {
    case ' ':
    case '\t':
    case '\n':
    case '"':
    case '\'':
    case '\\':
    case '>':
    case '<':
    case '~':
    case '|':
    case '&':
    case ';':
    case '$':
    case '*':
    case '?':
    case '#':
    case '(':
    case ')':
    case '`': return true;
    default: return false;
    }
}

// Rejects '=' and line breaks among others, so a key can neither end early nor begin a second
// line.
bool ValidKey(const QString& key) {
    if (key.isEmpty()) return false;
    for (QChar c : key) {
        const char16_t u = c.unicode();
        const bool plain = (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') || u == '-';
        // Localised keys carry their locale in brackets: Name[de_DE@euro].
        if (!plain && u != '[' && u != ']' && u != '_' && u != '@' && u != '.') return false;
    }
    return true;
}

}  // namespace

QString ConfigHome() { return BaseFolder("XDG_CONFIG_HOME", QStringLiteral(".config")); }
QString DataHome() { return BaseFolder("XDG_DATA_HOME", QStringLiteral(".local/share")); }

bool Representable(const QString& text) {
    // Lone surrogates and replaced bytes are names that did not come
    // through UTF-8 whole.
    if (QString::fromUtf8(text.toUtf8()) != text || text.contains(QChar::ReplacementCharacter)) return false;
    for (QChar c : text) {
        // Tab, line feed and carriage return pass because EscapeValue has an escape for each of
        // them.
        if (c.category() == QChar::Other_Control && c != QLatin1Char('\t') && c != QLatin1Char('\n') &&
            c != QLatin1Char('\r'))
            return false;
    }
    return true;
}

std::optional<QString> QuoteArgument(const QString& argument) {
    if (!Representable(argument)) return std::nullopt;
    // An empty argument needs quotes, or it would vanish from the joined line.
    bool quote = argument.isEmpty();
    for (QChar c : argument) quote = quote || IsReserved(c);
    QString out;
    out.reserve(argument.size() + 8);
    if (quote) out += QLatin1Char('"');
    for (QChar c : argument) {
        if (quote &&
            (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') || c == QLatin1Char('\\')))
            out += QLatin1Char('\\');
        // For example, 50% $x holds a blank and a '$' and becomes "50%% \$x" with the quotes;
        // EscapeValue later doubles that backslash.
        if (c == QLatin1Char('%')) out += QLatin1Char('%');
        out += c;
    }
    if (quote) out += QLatin1Char('"');
    return out;
}

std::optional<QString> ExecLine(const QStringList& argv) {
    // These checks concern the program alone; later arguments may be empty or hold '='.
    if (argv.isEmpty() || argv.first().isEmpty() || argv.first().contains(QLatin1Char('='))) return std::nullopt;
    QStringList parts;
    for (const QString& argument : argv) {
        const std::optional<QString> quoted = QuoteArgument(argument);
        if (!quoted) return std::nullopt;
        parts << *quoted;
    }
    return parts.join(QLatin1Char(' '));
}

QString EscapeValue(const QString& value) {
    // lead and trail bound the inner text, whose blanks stay as they are. " a b " has lead 1 and
    // trail 4 and becomes \sa b\s. In a value of blanks only, lead reaches the end, so each blank
    // is escaped.
    qsizetype lead = 0;
    while (lead < value.size() && value[lead] == QLatin1Char(' ')) ++lead;
    qsizetype trail = value.size();
    while (trail > lead && value[trail - 1] == QLatin1Char(' ')) --trail;
    QString out;
    out.reserve(value.size() + 8);
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value[i];
        switch (c.unicode()) {
        case '\\': out += QLatin1String("\\\\"); break;
        case '\n': out += QLatin1String("\\n"); break;
        case '\t': out += QLatin1String("\\t"); break;
        case '\r': out += QLatin1String("\\r"); break;
        case ' ': out += (i < lead || i >= trail) ? QLatin1String("\\s") : QLatin1String(" "); break;
        default: out += c;
        }
    }
    return out;
}

QByteArray Format(const Entries& entries) {
    QByteArray text = "[Desktop Entry]\n";
    // Keys are written unchecked and a repeated key is written twice; the check of keys is done in
    // Write.
    for (const auto& [key, value] : entries) text += key.toUtf8() + '=' + EscapeValue(value).toUtf8() + '\n';
    return text;
}

bool Write(const QString& fileName, const Entries& entries, QString* error) {
    // All entries are checked before the disk is touched, so a bad one leaves no new folder
    // behind.
    for (const auto& [key, value] : entries) {
        if (!ValidKey(key) || !Representable(value)) {
            if (error) *error = QStringLiteral("Der Eintrag %1 kann nicht geschrieben werden").arg(key);
            return false;
        }
    }
    const QString folder = QFileInfo(fileName).absolutePath();
    // mkpath also succeeds when the folder already exists.
    if (!QDir().mkpath(folder)) {
        if (error) *error = QStringLiteral("Der Ordner %1 kann nicht angelegt werden").arg(folder);
        return false;
    }
    return AtomicFile::WriteFile(fileName, Format(entries), error);
}

}  // namespace DesktopEntry
