#pragma once
// Reading desktop entries in the tests, written from the Desktop Entry rules
// on their own and not from our writer: the string escapes first, then the
// Exec quoting, then "%%".
#include <QMap>
#include <QString>
#include <QStringList>

#include <optional>

#include "TestSupport.h"

namespace DesktopEntryReader {

// A value without its string escapes.
inline QString UnescapeValue(const QString& value) {
    QString out;
    for (qsizetype i = 0; i < value.size(); ++i) {
        if (value[i] != QLatin1Char('\\') || i + 1 == value.size()) {
            out += value[i];
            continue;
        }
        const QChar next = value[++i];
        if (next == QLatin1Char('s'))
            out += QLatin1Char(' ');
        else if (next == QLatin1Char('n'))
            out += QLatin1Char('\n');
        else if (next == QLatin1Char('t'))
            out += QLatin1Char('\t');
        else if (next == QLatin1Char('r'))
            out += QLatin1Char('\r');
        else if (next == QLatin1Char('\\'))
            out += QLatin1Char('\\');
        else
            out += QLatin1Char('\\'), out += next;
    }
    return out;
}

// An Exec value (already unescaped) as the argument vector; nothing when
// the quoting is broken.
inline std::optional<QStringList> SplitExec(const QString& exec) {
    QStringList argv;
    QString current;
    bool inArgument = false, quoted = false;
    for (qsizetype i = 0; i < exec.size(); ++i) {
        const QChar c = exec[i];
        if (quoted) {
            if (c == QLatin1Char('"')) {
                quoted = false;
            } else if (c == QLatin1Char('\\')) {
                if (++i == exec.size()) return std::nullopt;
                if (!QStringLiteral("\"`$\\").contains(exec[i])) return std::nullopt;
                current += exec[i];
            } else {
                current += c;
            }
            continue;
        }
        if (c == QLatin1Char(' ')) {
            if (inArgument) argv << current;
            current.clear();
            inArgument = false;
        } else if (c == QLatin1Char('"')) {
            quoted = inArgument = true;
        } else {
            // Outside quotes a reserved character is an error.
            if (QStringLiteral("\t\n'\\><~|&;$*?#()`").contains(c)) return std::nullopt;
            current += c;
            inArgument = true;
        }
    }
    if (quoted) return std::nullopt;
    if (inArgument) argv << current;
    for (QString& argument : argv) {
        QString plain;
        for (qsizetype i = 0; i < argument.size(); ++i) {
            if (argument[i] == QLatin1Char('%')) {
                if (i + 1 == argument.size() || argument[i + 1] != QLatin1Char('%')) return std::nullopt;
                ++i;
            }
            plain += argument[i];
        }
        argument = plain;
    }
    return argv;
}

// The keys of the file's "[Desktop Entry]" group, values unescaped.
inline QMap<QString, QString> ReadEntry(const QString& fileName) {
    QMap<QString, QString> entries;
    bool inGroup = false;
    for (const QByteArray& raw : ReadFileBytes(fileName).split('\n')) {
        const QString line = QString::fromUtf8(raw);
        if (line.startsWith(QLatin1Char('['))) {
            inGroup = line == QLatin1String("[Desktop Entry]");
        } else if (inGroup && line.contains(QLatin1Char('='))) {
            const qsizetype eq = line.indexOf(QLatin1Char('='));
            entries.insert(line.left(eq).trimmed(), UnescapeValue(line.mid(eq + 1).trimmed()));
        }
    }
    return entries;
}

}  // namespace DesktopEntryReader
