#pragma once
// Little-endian fields of a byte buffer, the byte order of every file format
// the programs read. Each read is bounds-checked: a field that does not lie
// wholly inside the buffer raises ERangeError instead of reading past it.
// Callers check their sizes first, so a raise means a missing check, never a
// file's fault that would pass unnoticed.
#include <QByteArray>

#include <cstddef>
#include <cstdint>

namespace LittleEndian {

// The bytes read from: a QByteArray or a byte array, not copied.
class TBytes {
public:
    TBytes(const QByteArray& bytes)
        : FData(reinterpret_cast<const std::uint8_t*>(bytes.constData())), FSize(bytes.size()) {}
    template <std::size_t N>
    TBytes(const std::uint8_t (&bytes)[N]) : FData(bytes), FSize(qsizetype(N)) {}

    // The count bytes from at; raises ERangeError unless all lie inside.
    const std::uint8_t* Field(qsizetype at, qsizetype count) const {
        if (at < 0 || at > FSize - count) [[unlikely]]
            RaiseRange();
        return FData + at;
    }

private:
    [[noreturn]] static void RaiseRange();
    const std::uint8_t* FData;
    qsizetype FSize;
};

inline std::uint16_t Uint16(TBytes bytes, qsizetype at) {
    const std::uint8_t* p = bytes.Field(at, 2);
    return std::uint16_t(p[0] | p[1] << 8);
}
inline std::uint32_t Uint32(TBytes bytes, qsizetype at) {
    const std::uint8_t* p = bytes.Field(at, 4);
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24;
}
inline std::int16_t Int16(TBytes bytes, qsizetype at) { return std::int16_t(Uint16(bytes, at)); }
inline std::int32_t Int32(TBytes bytes, qsizetype at) { return std::int32_t(Uint32(bytes, at)); }

}  // namespace LittleEndian
