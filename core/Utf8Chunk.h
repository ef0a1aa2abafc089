#pragma once
// The UTF-8 form of a file's strings, for the extra chunk that keeps what
// Windows-1252 cannot hold. Each string is the container's length followed
// by its UTF-8 bytes; older readers skip the chunk as an unknown one.
#include <QString>
#include <QStringList>

class c_qyfile;

void WriteUtf8Strings(c_qyfile& file, const QStringList& strings);
// Reads count strings that must end by chunkEnd. A damaged chunk answers
// false and leaves strings empty: it is only an addition, and the code-page
// strings stay.
bool ReadUtf8Strings(c_qyfile& file, qint64 chunkEnd, qsizetype count, QStringList& strings);
