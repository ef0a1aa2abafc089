/*
 * Takes stored file names apart by position, without looking at the disk. The length of the prefix
 * is measured first, then the start of the bare name behind it, and the public functions cut the
 * name at these two places. The results are new strings, so the stored name stays unchanged.
 */
#include "platform/system/StoredPath.h"

namespace StoredPath {
namespace {

bool IsAsciiLetter(QChar c) {
    const char16_t u = c.unicode();
    return (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z');
}

// Length of the prefix at the start of name.
qsizetype PrefixLength(const QString& name) {
    if (HasDriveLetter(name)) return 2;
    // "\\server\share": two separators, a server name, then the share.
    if (name.size() > 2 && IsSeparator(name[0]) && IsSeparator(name[1]) && !IsSeparator(name[2])) {
        // For "\\server\share\a.jpg" the server ends at 8 and the share at 14, so 14 is returned.
        // Without a share the whole name is the prefix.
        qsizetype i = 2;
        while (i < name.size() && !IsSeparator(name[i])) ++i;
        if (i < name.size()) {
            ++i;
            while (i < name.size() && !IsSeparator(name[i])) ++i;
        }
        return i;
    }
    return 0;
}

// Index just after the last separator, or after the drive letter.
qsizetype BareStart(const QString& name) {
    const qsizetype prefix = PrefixLength(name);
    // Stops at the prefix, so the separators inside "\\server\share" do not count and that name
    // alone has an empty bare name.
    for (qsizetype i = name.size() - 1; i >= prefix; --i)
        if (IsSeparator(name[i])) return i + 1;
    return prefix;
}

}  // namespace

bool IsSeparator(QChar c) { return c == u'\\' || c == u'/'; }

bool HasDriveLetter(const QString& name) { return name.size() >= 2 && name[1] == u':' && IsAsciiLetter(name[0]); }

QString Prefix(const QString& name) { return name.left(PrefixLength(name)); }

Parts Split(const QString& name) {
    Parts parts;
    const qsizetype prefix = PrefixLength(name);
    parts.Prefix = name.left(prefix);
    qsizetype rest = prefix;
    // Noted before the separators are skipped: "C:a.jpg" and "C:\a.jpg" have the same Relative.
    parts.Rooted = rest < name.size() && IsSeparator(name[rest]);
    while (rest < name.size() && IsSeparator(name[rest])) ++rest;
    parts.Relative = name.mid(rest);
    parts.BareName = BareName(name);
    return parts;
}

QString BareName(const QString& name) { return name.mid(BareStart(name)); }

qsizetype BareNameStart(const QString& name) { return BareStart(name); }

QString Folder(const QString& name) { return name.left(BareStart(name)); }

QString Extension(const QString& name) {
    const qsizetype start = BareStart(name);
    // The search covers the whole name, so a dot in a folder must be ruled out: in "C:\a.b\c" it
    // is at 4, before the bare name at 7. No dot gives -1, which fails too.
    const qsizetype dot = name.lastIndexOf(u'.');
    return dot >= start ? name.mid(dot) : QString();
}

bool HasFolderPart(const QString& name) { return BareStart(name) > 0; }

QString ToLookup(const QString& name) {
    QString out = name;
    out.replace(u'\\', u'/');
    return out;
}

bool SamePrefix(const QString& a, const QString& b) {
    return QString::compare(ToLookup(a), ToLookup(b), Qt::CaseInsensitive) == 0;
}

}  // namespace StoredPath
