#pragma once
// The one rule for a free file name beside a taken one.
#include <QChar>
#include <QString>

// Puts "_" before the extension of the path's file name, or after a name
// without one ("a.jpg" -> "a_.jpg", "a" -> "a_", ".x" -> ".x_").
inline void MakeUniqueName(QString& path) {
    const qsizetype nameStart = path.lastIndexOf(QLatin1Char('/')) + 1;
    const qsizetype dot = path.lastIndexOf(QLatin1Char('.'));
    // A leading dot begins a hidden file's name, not an extension.
    if (dot > nameStart)
        path.insert(dot, QLatin1Char('_'));
    else
        path.append(QLatin1Char('_'));
}
