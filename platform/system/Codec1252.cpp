/*
 * Converts between Windows-1252 bytes and UTF-16 text with one table for 0x80 to 0x9F, since every
 * other byte equals its code point. Encode and Fits both decide through FromUnicode, so they agree
 * on what the code page holds.
 */
#include "platform/system/Codec1252.h"

#include <array>

namespace Codec1252 {
namespace {

// 0x80..0x9F; the unassigned five map to the C1 control of the same number.
constexpr std::array<char16_t, 32> High = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

int SpecialToByte(char32_t c) {
    // The table is searched backwards from value to index: U+20AC stands at index 0 and gives
    // 0x80.
    for (std::size_t i = 0; i < High.size(); ++i)
        if (High[i] == c) return int(0x80 + i);
    return -1;
}

}  // namespace

char16_t ToUnicode(std::uint8_t byte) { return (byte >= 0x80 && byte <= 0x9F) ? High[byte - 0x80] : char16_t(byte); }

int FromUnicode(char32_t c) {
    // Code points 0x80 to 0x9F must go through the table: U+0081 is found there and gives 0x81,
    // U+0080 is not and gives -1.
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) return int(c);
    if (c > 0xFFFF) return -1;
    return SpecialToByte(c);
}

QString Decode(QByteArrayView bytes) {
    QString out(bytes.size(), Qt::Uninitialized);
    char16_t* dst = reinterpret_cast<char16_t*>(out.data());
    for (qsizetype i = 0; i < bytes.size(); ++i) dst[i] = ToUnicode(std::uint8_t(bytes[i]));
    return out;
}

QByteArray Encode(QStringView text, bool* fitted) {
    QByteArray out;
    out.reserve(text.size());
    bool all = true;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        char32_t c = text[i].unicode();
        if (c < 0x80) {
            out.append(char(c));
            continue;
        }
        // A surrogate pair is one character and so one '?'.
        if (QChar::isHighSurrogate(c) && i + 1 < n && QChar::isLowSurrogate(text[i + 1].unicode())) {
            c = QChar::surrogateToUcs4(char16_t(c), text[i + 1].unicode());
            ++i;
        }
        // A lone surrogate arrives here unpaired, matches nothing and becomes '?'.
        const int b = FromUnicode(c);
        if (b < 0) {
            out.append('?');
            all = false;
        } else {
            out.append(char(b));
        }
    }
    if (fitted) *fitted = all;
    return out;
}

// Looking at single units is enough, because neither half of a surrogate pair is in the table.
bool Fits(QStringView text) {
    for (const QChar ch : text)
        if (ch.unicode() >= 0x80 && FromUnicode(ch.unicode()) < 0) return false;
    return true;
}

}  // namespace Codec1252
