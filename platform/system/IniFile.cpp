/*
 * Reads and writes single values of an INI text file, working on its lines so that comments, blank
 * lines and their order outlast a write. Reads, existence checks and writes each load the whole
 * file afresh and let Find locate section and key by line number. The typed readers and writers go
 * through the string ones, and StrToInt decides what counts as a number. A write changes the
 * loaded lines and then replaces the file in one piece through AtomicFile.
 */
#include "platform/system/IniFile.h"

#include "platform/system/AtomicFile.h"
#include "platform/system/Codec1252.h"

#include <QFile>

namespace {

bool IsBlank(QChar c) { return c == u' ' || c == u'\t'; }

QString TrimBlanks(QStringView text) {
    qsizetype b = 0, e = text.size();
    while (b < e && IsBlank(text[b])) ++b;
    while (e > b && IsBlank(text[e - 1])) --e;
    return text.mid(b, e - b).toString();
}

// The section named on a "[Name]" line, or nothing for any other line.
std::optional<QString> SectionOf(const QString& line) {
    const QString t = TrimBlanks(line);
    if (!t.startsWith(u'[')) return std::nullopt;
    const qsizetype close = t.indexOf(u']');
    if (close < 0) return std::nullopt;
    // Text after the bracket is ignored: "[ Main ] x" names Main.
    return TrimBlanks(QStringView(t).mid(1, close - 1));
}

// Splits a "key=value" line; comments and lines without '=' are no keys.
bool KeyOf(const QString& line, QString& key, QString& value) {
    const QString t = TrimBlanks(line);
    if (t.isEmpty() || t.startsWith(u';')) return false;
    // The first '=' splits the line, so "a=b=c" gives key a and value "b=c".
    const qsizetype eq = t.indexOf(u'=');
    if (eq <= 0) return false;
    key = TrimBlanks(QStringView(t).left(eq));
    value = TrimBlanks(QStringView(t).mid(eq + 1));
    return !key.isEmpty();
}

// The numbers index the list given to Find, and -1 means not found. Inserting a line makes the
// numbers behind it stale.
struct Location {
    qsizetype Section = -1;    // line of the section header
    qsizetype Key = -1;        // line of the key
    qsizetype LastEntry = -1;  // last non-blank line of the section
};

// Names match regardless of case, and the first matching key wins. The scan runs on past that key
// because LastEntry must reach the section's end: looking for y of A in "[A]", "x=1", "", "[B]"
// gives Section 0, Key -1, LastEntry 1. An empty key locates just the section.
Location Find(const QStringList& lines, const QString& section, const QString& key) {
    Location loc;
    bool inside = false;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (const auto name = SectionOf(lines[i])) {
            if (inside) break;  // the first section of that name counts, as in Windows
            if (name->compare(section, Qt::CaseInsensitive) == 0) {
                inside = true;
                loc.Section = loc.LastEntry = i;
            }
            continue;
        }
        if (!inside) continue;
        if (!TrimBlanks(lines[i]).isEmpty()) loc.LastEntry = i;
        QString k, v;
        if (loc.Key < 0 && !key.isEmpty() && KeyOf(lines[i], k, v) && k.compare(key, Qt::CaseInsensitive) == 0)
            loc.Key = i;
    }
    return loc;
}

}  // namespace

TIniFile::TIniFile(QString fileName) : FFileName(std::move(fileName)) {}

// A file that cannot be opened yields no lines, so reads give their defaults.
QStringList TIniFile::Load() const {
    QFile file(FFileName);
    if (!file.open(QIODevice::ReadOnly)) return {};
    QStringList lines = Codec1252::Decode(file.readAll()).split(u'\n');
    // Splitting leaves an empty piece behind the final line feed; if kept, each write would add a
    // blank line.
    if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
    for (QString& line : lines)
        if (line.endsWith(u'\r')) line.chop(1);
    return lines;
}

QString TIniFile::ReadString(const QString& section, const QString& key, const QString& def) const {
    const QStringList lines = Load();
    const Location loc = Find(lines, section, key);
    if (loc.Key < 0) return def;
    QString k, value;
    KeyOf(lines[loc.Key], k, value);
    // Quotes go after the trimming, so a quoted value keeps its outer blanks. The size check stops
    // a lone quote from counting as both ends.
    if (value.size() >= 2 && (value.front() == u'"' || value.front() == u'\'') && value.back() == value.front())
        value = value.mid(1, value.size() - 2);
    return value.left(MaxValueLength);
}

std::optional<std::int32_t> TIniFile::StrToInt(const QString& text) {
    qsizetype i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) negative = text[i++] == u'-';
    const bool hex = i < text.size() && text[i] == u'$';
    if (hex) ++i;
    if (i >= text.size()) return std::nullopt;
    std::uint64_t value = 0;
    for (; i < text.size(); ++i) {
        const std::uint32_t c = text[i].unicode();
        std::uint32_t digit;
        if (c >= u'0' && c <= u'9')
            digit = c - u'0';
        else if (hex && c >= u'a' && c <= u'f')
            digit = c - u'a' + 10;
        else if (hex && c >= u'A' && c <= u'F')
            digit = c - u'A' + 10;
        else
            return std::nullopt;
        value = value * (hex ? 16 : 10) + digit;
        // Checking at each digit keeps the 64-bit value from wrapping. The decimal limit is
        // 2147483648 so that its negative passes; the positive is refused after the loop.
        if (value > (hex ? 0xFFFFFFFFull : 0x80000000ull)) return std::nullopt;
    }
    // Hex digits fill all 32 bits, so $FFFFFFFF is -1. Negating as unsigned avoids signed overflow
    // for -$80000000.
    if (hex) {
        const auto v = std::int32_t(std::uint32_t(value));
        return negative ? std::int32_t(0u - std::uint32_t(v)) : v;
    }
    if (!negative && value > 0x7FFFFFFFull) return std::nullopt;
    return negative ? std::int32_t(-std::int64_t(value)) : std::int32_t(value);
}

std::int32_t TIniFile::ReadInteger(const QString& section, const QString& key, std::int32_t def) const {
    QString text = ReadString(section, key, QString());
    // "0x1F" becomes "$1F", which is 31. A signed "-0x1F" is not rewritten and gives def.
    if (text.size() > 2 && text[0] == u'0' && (text[1] == u'x' || text[1] == u'X')) text = u'$' + text.mid(2);
    return StrToInt(text).value_or(def);
}

// Any number but 0 is true; a word such as "true" is no number and gives def.
bool TIniFile::ReadBool(const QString& section, const QString& key, bool def) const {
    return ReadInteger(section, key, def ? 1 : 0) != 0;
}

bool TIniFile::SectionExists(const QString& section) const { return Find(Load(), section, QString()).Section >= 0; }

bool TIniFile::ValueExists(const QString& section, const QString& key) const {
    return Find(Load(), section, key).Key >= 0;
}

bool TIniFile::WriteString(const QString& section, const QString& key, const QString& value) {
    return WriteStrings(section, {{key, value}});
}

// All pairs are checked before the file is loaded, so one bad pair leaves everything unwritten.
bool TIniFile::WriteStrings(const QString& section, const std::vector<std::pair<QString, QString>>& values) {
    // Such names and values would break the line structure of the file, or
    // be written where no reading finds them: a key line read as a comment
    // or a section, names that reading trims.
    const auto breaks = [](const QString& s) { return s.contains(u'\n') || s.contains(u'\r'); };
    if (section.isEmpty() || breaks(section) || section.contains(u']') || TrimBlanks(section) != section) return false;
    for (const auto& [key, value] : values)
        if (key.isEmpty() || breaks(key) || breaks(value) || key.contains(u'=') || TrimBlanks(key) != key ||
            key.startsWith(u';') || key.startsWith(u'['))
            return false;
    QStringList lines = Load();
    for (const auto& [key, value] : values) {
        // Searched again for each pair, since an earlier one may have shifted lines or created the
        // section.
        const Location loc = Find(lines, section, key);
        if (loc.Key >= 0) {
            QString k, old;
            KeyOf(lines[loc.Key], k, old);
            lines[loc.Key] = k + u'=' + value;
        } else if (loc.Section >= 0) {
            // Goes right after the last non-blank line, so blank lines before the next section
            // stay there.
            lines.insert(loc.LastEntry + 1, key + u'=' + value);
        } else {
            if (!lines.isEmpty() && !TrimBlanks(lines.last()).isEmpty()) lines << QString();
            lines << u'[' + section + u']' << key + u'=' + value;
        }
    }
    QString text;
    // Lines loaded with a bare line feed also get CR LF here.
    for (const QString& line : lines) text += line + QStringLiteral("\r\n");
    return AtomicFile::WriteFile(FFileName, Codec1252::Encode(text));
}

bool TIniFile::WriteInteger(const QString& section, const QString& key, std::int32_t value) {
    return WriteString(section, key, QString::number(value));
}

bool TIniFile::WriteBool(const QString& section, const QString& key, bool value) {
    return WriteString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}
