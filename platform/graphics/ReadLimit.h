#pragma once
// Reading a whole picture stream with an upper bound. QIODevice::read(max)
// reserves max bytes up front, so a bound must not be passed to it.
#include <QByteArray>

#include <cstdint>

class QIODevice;

// The rest of stream; EOutOfMemory when it is longer than limit bytes.
QByteArray ReadAtMost(QIODevice& stream, std::int64_t limit);
