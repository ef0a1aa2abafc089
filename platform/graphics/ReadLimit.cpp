/*
 * Reads the rest of a stream into memory, throwing EOutOfMemory instead of truncating when it
 * exceeds limit.
 */
#include "platform/graphics/ReadLimit.h"

#include "platform/system/Exceptions.h"

#include <QIODevice>

QByteArray ReadAtMost(QIODevice& stream, std::int64_t limit) {
    if (!stream.isSequential()) {
        // The size is known here, so excess is refused before reading.
        const qint64 left = stream.size() - stream.pos();
        if (left > limit) throw EOutOfMemory();
        return left > 0 ? stream.read(left) : QByteArray();
    }
    QByteArray out;
    char chunk[65536];
    for (;;) {
        const qint64 n = stream.read(chunk, sizeof chunk);
        if (n <= 0) break;
        // Tested before appending, so out never outgrows limit; exactly limit bytes still pass.
        if (out.size() + n > limit) throw EOutOfMemory();
        out.append(chunk, qsizetype(n));
    }
    return out;
}
