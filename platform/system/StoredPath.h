#pragma once
// File names as the documents store them. A name stored by Windows stays
// byte for byte as it was; only for looking a file up does '\' count as '/'.
// A drive "X:" or a "\\server\share" prefix is recognised only at the start;
// a ':' anywhere else is part of a name, as Linux allows it there.
#include <QString>

namespace StoredPath {

bool IsSeparator(QChar c);  // '\' or '/'

// "X:" at the start (a letter and a colon), or empty.
bool HasDriveLetter(const QString& name);

// The drive or network prefix as stored: "C:" for "C:\a\b.jpg",
// "\\server\share" for "\\server\share\a.jpg"; empty otherwise.
QString Prefix(const QString& name);

// What a stored name is made of, as the file search needs it.
struct Parts {
    QString Prefix;    // "C:", "\\server\share" or empty
    QString Relative;  // after the prefix and any separators: "Bilder\a.jpg"
    QString BareName;  // "a.jpg"
    bool Rooted;       // the part after the prefix began with a separator
};
Parts Split(const QString& name);

// The part after the last separator (or after the drive letter).
QString BareName(const QString& name);
// Where BareName begins in the name.
qsizetype BareNameStart(const QString& name);
// Everything before the bare name, its trailing separator included
// ("C:\Bilder\" for "C:\Bilder\a.jpg", "C:" for "C:a.jpg"); empty for a bare name.
QString Folder(const QString& name);
// From the last '.' of the bare name on, dot included; empty when it has none.
QString Extension(const QString& name);
// Whether the name has any folder part (a separator or a drive).
bool HasFolderPart(const QString& name);

// The name with every '\' turned into '/', for the file system.
QString ToLookup(const QString& name);

// Case-insensitive comparison of two prefixes ("c:" equals "C:").
bool SamePrefix(const QString& a, const QString& b);

}  // namespace StoredPath
