/*
 * Keeps registry-like keys as text files, one per key, in the user's configuration folder. OpenKey
 * turns the key path into a file name and parses the file into FEntries, from which the reads
 * answer. A write changes FEntries at once and is also noted in FChanges; the values reach the
 * disk in CloseKey, which reads the file again, replays the changes and writes the result
 * atomically. Apply is the one rule for setting and deleting, shared by the writes, the replay and
 * Parse.
 */
#include "platform/system/Registry.h"

#include "platform/system/AtomicFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

const QStringList OwnPrefix = {QStringLiteral("Software"), QStringLiteral("Tamo-Software"), QStringLiteral("Lumivex")};

// Two upper-case digits at least, so a backslash gives %5C and a tab %09.
QString Percent(char16_t c) { return u'%' + QString::number(c, 16).toUpper().rightJustified(2, u'0'); }

// '%' is encoded too, so different names stay apart: a\b gives a%5Cb, while a name that already
// reads a%5Cb gives a%255Cb. A leading dot is encoded because it would make the file hidden.
QString EncodeName(const QString& name) {
    QString out;
    for (qsizetype i = 0; i < name.size(); ++i) {
        const char16_t c = name[i].unicode();
        if (c == u'%' || c == u'\\' || c == u'/' || c < 0x20 || c == 0x7F || (i == 0 && c == u'.'))
            out += Percent(c);
        else
            out += QChar(c);
    }
    return out;
}

// Line breaks must be escaped, because Parse splits the file into lines before it looks at quotes.
QString Escape(const QString& text) {
    QString out;
    out.reserve(text.size() + 2);
    for (const QChar ch : text) {
        const char16_t c = ch.unicode();
        switch (c) {
        case u'\\': out += u"\\\\"; break;
        case u'"': out += u"\\\""; break;
        case u'\n': out += u"\\n"; break;
        case u'\r': out += u"\\r"; break;
        case u'\t': out += u"\\t"; break;
        default:
            // Padded to two digits, as Unquote reads exactly two after \x.
            if (c < 0x20 || c == 0x7F)
                out += QStringLiteral("\\x") + QString::number(c, 16).rightJustified(2, u'0');
            else
                out += ch;
        }
    }
    return out;
}

// Reads a quoted, escaped text starting at line[pos] == '"'; pos ends after
// the closing quote.
std::optional<QString> Unquote(const QString& line, qsizetype& pos) {
    if (pos >= line.size() || line[pos] != u'"') return std::nullopt;
    QString out;
    for (++pos; pos < line.size(); ++pos) {
        const QChar c = line[pos];
        if (c == u'"') {
            ++pos;
            return out;
        }
        if (c != u'\\') {
            out += c;
            continue;
        }
        // A backslash at the very end of the line has nothing to escape, so the text is invalid.
        if (++pos >= line.size()) return std::nullopt;
        switch (line[pos].unicode()) {
        case u'n': out += u'\n'; break;
        case u'r': out += u'\r'; break;
        case u't': out += u'\t'; break;
        case u'x': {
            bool ok = false;
            const int v = line.mid(pos + 1, 2).toInt(&ok, 16);
            // mid returns fewer characters near the end, so one digit would convert; the length
            // test insists on two.
            if (!ok || pos + 2 >= line.size()) return std::nullopt;
            out += QChar(char16_t(v));
            // Stops on the second digit; the loop's own step then moves past it.
            pos += 2;
            break;
        }
        default: out += line[pos]; break;  // \\ and \"
        }
    }
    // The line ended without a closing quote.
    return std::nullopt;
}

bool ReadFileText(const QString& path, QByteArray& text) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return false;
    text = file.readAll();
    // A read that breaks off counts as a failure, so a partial text is not taken for the whole
    // key.
    return file.error() == QFileDevice::NoError;
}

}  // namespace

namespace SettingsStore {

QString Folder() {
    QString base = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (base.isEmpty() || !QDir::isAbsolutePath(base)) base = QDir::homePath() + QStringLiteral("/.config");
    return QDir::cleanPath(base) + QStringLiteral("/Tamo-Software/Lumivex/");
}

QString FileForKey(const QString& keyPath) {
    // Empty parts are dropped, so \A\B and A\B name the same file.
    const QStringList parts = keyPath.split(u'\\', Qt::SkipEmptyParts);
    // The prefix alone does not count as an own key, since nothing would be left to name its file.
    bool own = parts.size() > OwnPrefix.size();
    for (qsizetype i = 0; own && i < OwnPrefix.size(); ++i)
        own = parts[i].compare(OwnPrefix[i], Qt::CaseInsensitive) == 0;
    QString name;
    if (own) {
        // An own name cannot begin with a backslash, because no part is empty; this is what
        // reserves the leading "%5C" for the other keys.
        name = EncodeName(parts.mid(OwnPrefix.size()).join(u'\\'));
    } else {
        // The leading "%5C" keeps these apart from the program's own keys.
        name = QStringLiteral("%5C") + EncodeName(parts.join(u'\\'));
    }
    return Folder() + name + QStringLiteral(".reg");
}

}  // namespace SettingsStore

TRegistry::TRegistry() = default;

TRegistry::~TRegistry() { CloseKey(); }

bool TRegistry::OpenKey(const QString& keyPath, bool canCreate) {
    // Writes the pending changes of the key open before, even if the new one then fails to open. A
    // caller who needs that result must call CloseKey itself.
    CloseKey();
    const QString file = SettingsStore::FileForKey(keyPath);
    // File names longer than the system allows cannot be keys.
    if (QFile::encodeName(QFileInfo(file).fileName()).size() > 255) return false;
    QByteArray text;
    if (QFileInfo(file).isFile()) {
        if (!ReadFileText(file, text)) return false;
    } else {
        // Something other than a regular file under this name is refused, whatever canCreate says.
        if (!canCreate || QFileInfo::exists(file)) return false;
        if (!QDir().mkpath(SettingsStore::Folder())) return false;
        // A new key gets a file with just the header, so KeyExists finds it at once. text stays
        // empty and parses to no entries.
        if (!AtomicFile::WriteFile(file, Format(keyPath, {}))) return false;
    }
    // The members are set only after the last possible failure, so a failed open leaves the object
    // closed.
    FEntries = Parse(text);
    FChanges.clear();
    FPath = keyPath;
    FFile = file;
    FOpen = true;
    return true;
}

bool TRegistry::CloseKey() {
    if (!FOpen) return true;
    bool ok = true;
    if (!FChanges.empty()) {
        // Merged into the file as it is now, so that another instance's
        // values written meanwhile are kept.
        QByteArray text;
        std::vector<Entry> entries;
        if (ReadFileText(FFile, text)) entries = Parse(text);
        // Replayed in the order of the calls, so the last change to a name wins.
        for (const Change& change : FChanges) Apply(entries, change);
        ok = AtomicFile::WriteFile(FFile, Format(FPath, entries));
    }
    // The key is closed even when the write failed, and its changes are dropped. The result is the
    // only sign of that, and the destructor does not look at it.
    FOpen = false;
    FEntries.clear();
    FChanges.clear();
    FPath.clear();
    FFile.clear();
    return ok;
}

bool TRegistry::KeyExists(const QString& keyPath) const {
    return QFileInfo(SettingsStore::FileForKey(keyPath)).isFile();
}

// The pointer leads into FEntries and may dangle after the next write, delete or close.
const TRegistry::Entry* TRegistry::Find(const QString& name) const {
    for (const Entry& e : FEntries)
        if (e.Name.compare(name, Qt::CaseInsensitive) == 0) return &e;
    return nullptr;
}

bool TRegistry::ValueExists(const QString& name) const { return FOpen && Find(name); }

std::optional<std::int32_t> TRegistry::ReadInteger(const QString& name) const {
    const Entry* e = FOpen ? Find(name) : nullptr;
    // Types are not converted: a string "5" is no integer and gives nothing.
    if (!e || !std::holds_alternative<std::int32_t>(e->Data)) return std::nullopt;
    return std::get<std::int32_t>(e->Data);
}

std::optional<bool> TRegistry::ReadBool(const QString& name) const {
    const auto v = ReadInteger(name);
    if (!v) return std::nullopt;
    return *v != 0;
}

std::optional<QString> TRegistry::ReadString(const QString& name) const {
    const Entry* e = FOpen ? Find(name) : nullptr;
    if (!e || !std::holds_alternative<QString>(e->Data)) return std::nullopt;
    return std::get<QString>(e->Data);
}

QStringList TRegistry::GetValueNames() const {
    QStringList names;
    if (FOpen)
        for (const Entry& e : FEntries) names << e.Name;
    return names;
}

// Sets a value, or deletes it when Data is empty. An existing entry keeps its place and the
// spelling of its name; a new one goes to the end.
void TRegistry::Apply(std::vector<Entry>& entries, const Change& change) {
    for (auto it = entries.begin(); it != entries.end(); ++it) {
        if (it->Name.compare(change.Name, Qt::CaseInsensitive) != 0) continue;
        if (change.Data)
            it->Data = *change.Data;
        else
            entries.erase(it);
        // Leaving at once is required, since erase has made the iterator invalid.
        return;
    }
    // Deleting a name that is absent does nothing, which happens in the replay when the file no
    // longer holds it.
    if (change.Data) entries.push_back({change.Name, *change.Data});
}

bool TRegistry::WriteInteger(const QString& name, std::int32_t value) {
    // An empty name is refused because Parse skips such entries.
    if (!FOpen || name.isEmpty()) return false;
    // Noted for CloseKey and applied to FEntries as well, so that reads on the open key see the
    // new value.
    FChanges.push_back({name, Value(value)});
    Apply(FEntries, FChanges.back());
    return true;
}

bool TRegistry::WriteBool(const QString& name, bool value) { return WriteInteger(name, value ? 1 : 0); }

bool TRegistry::WriteString(const QString& name, const QString& value) {
    if (!FOpen || name.isEmpty()) return false;
    FChanges.push_back({name, Value(value)});
    Apply(FEntries, FChanges.back());
    return true;
}

bool TRegistry::DeleteValue(const QString& name) {
    // Whether the value exists is judged by the entries of the open key, not by the file as it is
    // now.
    if (!FOpen || !Find(name)) return false;
    FChanges.push_back({name, std::nullopt});
    Apply(FEntries, FChanges.back());
    return true;
}

QByteArray TRegistry::Format(const QString& keyPath, const std::vector<Entry>& entries) {
    // A line break in the key path must not reach the header, or the rest would stand on a line of
    // its own that Parse might read as a value.
    QString key = keyPath;
    while (key.startsWith(u'\\')) key.remove(0, 1);
    // The header names the key as regedit does; it is never read back.
    for (QChar& c : key)
        if (c.unicode() < 0x20) c = u'?';
    QString text = QStringLiteral("[HKEY_CURRENT_USER\\") + key + QStringLiteral("]\n");
    for (const Entry& e : entries) {
        text += u'"' + Escape(e.Name) + QStringLiteral("\"=");
        // Written as an unsigned pattern of eight digits: 5 gives 00000005 and -1 gives ffffffff.
        if (const auto* n = std::get_if<std::int32_t>(&e.Data))
            text += QStringLiteral("dword:") + QString::number(std::uint32_t(*n), 16).rightJustified(8, u'0');
        else
            text += u'"' + Escape(std::get<QString>(e.Data)) + u'"';
        text += u'\n';
    }
    return text.toUtf8();
}

// Reads the lines Format writes. The header and blank lines do not start with a quote, so Unquote
// returns nothing and they are passed over.
std::vector<TRegistry::Entry> TRegistry::Parse(const QByteArray& bytes) {
    std::vector<Entry> entries;
    const QStringList lines = QString::fromUtf8(bytes).split(u'\n');
    for (QString line : lines) {
        if (line.endsWith(u'\r')) line.chop(1);
        qsizetype pos = 0;
        const auto name = Unquote(line, pos);
        if (!name || name->isEmpty() || pos >= line.size() || line[pos] != u'=') continue;
        ++pos;
        std::optional<Value> value;
        if (line.mid(pos, 6).compare(u"dword:", Qt::CaseInsensitive) == 0) {
            const QString digits = line.mid(pos + 6).trimmed();
            bool ok = false;
            const std::uint32_t v = digits.toUInt(&ok, 16);
            // The pattern turns back into a signed number, ffffffff into -1. More than eight
            // digits are refused, even with zeros in front.
            if (ok && digits.size() <= 8) value = Value(std::int32_t(v));
        } else if (const auto text = Unquote(line, pos); text && line.mid(pos).trimmed().isEmpty()) {
            // Only white space may follow the closing quote; with anything else the line has no
            // value.
            value = Value(*text);
        }
        // A line skipped here is not among the entries, so it is gone from the file once CloseKey
        // writes changes.
        if (!value) continue;
        Change change{*name, value};
        // When a name occurs twice, the later value wins in the place of the first.
        Apply(entries, change);
    }
    return entries;
}
