#pragma once
// The settings store that takes the place of the Windows registry: one text
// file per key path, with typed values, below
// $XDG_CONFIG_HOME/Tamo-Software/Lumivex/.
//
//   [HKEY_CURRENT_USER\Software\Tamo-Software\Lumivex\2.0 (Shareware)]
//   "LogoPause"=dword:00001388
//   "Name"="text with \"quotes\", \\ and \n"
//
// Numbers and strings are kept apart: reading a number where a string is
// stored (or the reverse) gives no value, so the caller keeps its default.
// Value names are compared without regard to case, as in the registry.
#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>
#include <variant>
#include <vector>

namespace SettingsStore {
// The folder of the store with a trailing '/'; $HOME/.config when
// XDG_CONFIG_HOME is unset or not absolute.
QString Folder();
// The file that holds a key path. Keys below "\Software\Tamo-Software\Lumivex"
// are named by the rest of their path ("2.0 (Shareware).reg"), every other
// key by its whole path with a leading "%5C". '%', '\', '/', control
// characters and a leading '.' are percent-encoded, so a key never names a
// file outside the folder.
QString FileForKey(const QString& keyPath);
}  // namespace SettingsStore

class TRegistry {
public:
    TRegistry();
    ~TRegistry();  // closes the key, writing what changed
    TRegistry(const TRegistry&) = delete;
    TRegistry& operator=(const TRegistry&) = delete;

    // Opens a key path such as "\Software\Tamo-Software\Lumivex\2.0 (Shareware)"
    // (always from the root). With canCreate a missing key is created.
    bool OpenKey(const QString& keyPath, bool canCreate);
    // Writes the changes made since the key was opened (atomically, merged
    // into the file as it is now) and closes the key. False when writing failed.
    bool CloseKey();
    bool KeyExists(const QString& keyPath) const;
    const QString& CurrentPath() const { return FPath; }

    bool ValueExists(const QString& name) const;
    std::optional<std::int32_t> ReadInteger(const QString& name) const;
    // A number other than 0 reads as true.
    std::optional<bool> ReadBool(const QString& name) const;
    std::optional<QString> ReadString(const QString& name) const;
    QStringList GetValueNames() const;

    // False when no key is open or the name is empty.
    bool WriteInteger(const QString& name, std::int32_t value);
    bool WriteBool(const QString& name, bool value);
    bool WriteString(const QString& name, const QString& value);
    bool DeleteValue(const QString& name);

    using Value = std::variant<std::int32_t, QString>;
    struct Entry {
        QString Name;
        Value Data;
    };
    // The text form of a key file, and its reading; lines that are not
    // values are skipped.
    static QByteArray Format(const QString& keyPath, const std::vector<Entry>& entries);
    static std::vector<Entry> Parse(const QByteArray& text);

private:
    struct Change {
        QString Name;
        std::optional<Value> Data;  // empty: deleted
    };
    const Entry* Find(const QString& name) const;
    static void Apply(std::vector<Entry>& entries, const Change& change);
    bool FOpen = false;
    QString FPath;
    QString FFile;
    std::vector<Entry> FEntries;
    std::vector<Change> FChanges;
};
