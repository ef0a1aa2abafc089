#pragma once
// Profile (ini) files with the rules of the Windows profile functions:
// section and key names compare without regard to case, values are trimmed
// (and lose one pair of enclosing quotes), and writing a key keeps every
// other line of the file - comments, other sections, other keys - as it is.
// Lines end in CR LF; the text is Windows-1252. Like the profile functions,
// every call reads the file anew, and every write replaces it atomically.
#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

class TIniFile {
public:
    explicit TIniFile(QString fileName);
    const QString& FileName() const { return FFileName; }

    // The key's value (at most 1023 characters), or def when the key is missing.
    QString ReadString(const QString& section, const QString& key, const QString& def) const;
    // "0x" before hexadecimal digits counts as "$"; text that is no number gives def.
    std::int32_t ReadInteger(const QString& section, const QString& key, std::int32_t def) const;
    // Any number other than 0 is true.
    bool ReadBool(const QString& section, const QString& key, bool def) const;
    bool SectionExists(const QString& section) const;
    bool ValueExists(const QString& section, const QString& key) const;

    // False when the file could not be written; it then stays as it was.
    bool WriteString(const QString& section, const QString& key, const QString& value);
    bool WriteInteger(const QString& section, const QString& key, std::int32_t value);
    bool WriteBool(const QString& section, const QString& key, bool value);  // "1" or "0"
    // Several keys of one section in one replacement of the file, in order:
    // all of them or, when one cannot be written, none.
    bool WriteStrings(const QString& section, const std::vector<std::pair<QString, QString>>& values);

    // The number conversion of the class library: an optional sign, then
    // decimal digits or '$' and hexadecimal digits; nothing else.
    static std::optional<std::int32_t> StrToInt(const QString& text);

    static constexpr int MaxValueLength = 1023;

private:
    QStringList Load() const;
    QString FFileName;
};
