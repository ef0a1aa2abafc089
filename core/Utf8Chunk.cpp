#include "core/Utf8Chunk.h"

#include "core/QyFile.h"

#include <algorithm>

void WriteUtf8Strings(c_qyfile& file, const QStringList& strings) {
    for (const QString& s : strings) file.WriteBytes(s.toUtf8());
}

bool ReadUtf8Strings(c_qyfile& file, qint64 chunkEnd, qsizetype count, QStringList& strings) {
    strings.clear();
    // Each string takes at least its 4-byte length: a count the chunk cannot
    // hold is refused before anything is reserved. A chunk's size may claim
    // more than the file holds, so the file's end bounds it too.
    const qint64 left = std::min(chunkEnd - file.DataFile.Position(), file.DataFile.BytesLeft());
    if (count < 0 || count > left / 4) return false;
    try {
        QStringList read;
        read.reserve(count);
        QByteArray bytes;
        for (qsizetype i = 0; i < count; ++i) {
            file.ReadBytes(bytes);
            if (file.DataFile.Position() > chunkEnd) return false;
            read.append(QString::fromUtf8(bytes));
        }
        strings = std::move(read);
        return true;
    } catch (const EQyFileError&) {
        return false;
    }
}
