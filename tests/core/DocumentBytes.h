#pragma once
// Builds file bytes by hand, value by value, as the format tables lay them
// out, so that tests compare against the tables rather than our writer.
#include <QByteArray>
#include <QFile>
#include <QString>

#include <cstdint>

class Bytes {
public:
    Bytes& Raw(const QByteArray& b) {
        FData += b;
        return *this;
    }
    Bytes& U8(std::uint8_t v) {
        FData += char(v);
        return *this;
    }
    Bytes& I32(std::int64_t v) {
        const auto u = std::uint32_t(v);
        for (int i = 0; i < 4; ++i) FData += char((u >> (8 * i)) & 0xFF);
        return *this;
    }
    // A string: its byte length, then the bytes (already Windows-1252).
    Bytes& Str(const QByteArray& b) { return I32(b.size()).Raw(b); }
    Bytes& Header(std::uint32_t version, std::uint32_t fileType, std::int32_t chunks) {
        return Raw("QYSF").I32(0).I32(version).I32(fileType).I32(chunks).Raw(QByteArray(12, '\0'));
    }
    // A whole chunk around a body.
    Bytes& Chunk(std::int32_t id, const QByteArray& body) {
        return Raw("CHNK").I32(id).I32(12 + body.size()).Raw(body);
    }
    int Size() const { return int(FData.size()); }
    operator const QByteArray&() const { return FData; }
    const QByteArray& Data() const { return FData; }

private:
    QByteArray FData;
};

inline bool WriteBytes(const QString& path, const QByteArray& data) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(data) == data.size();
}

inline QByteArray ReadBytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}
