#pragma once
// Windows-1252, the code page of every text the Windows program stored.
// Every byte value decodes to one character and encodes back to the same
// byte; the five bytes Windows leaves unassigned (0x81, 0x8D, 0x8F, 0x90,
// 0x9D) map to the C1 controls of the same number, as Windows maps them.
#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

#include <cstdint>

namespace Codec1252 {

QString Decode(QByteArrayView bytes);

// Characters the code page cannot hold become '?' (never a best-fit letter:
// a near-alike name could name another existing file). fitted, when given,
// tells whether every character fitted.
QByteArray Encode(QStringView text, bool* fitted = nullptr);

// Whether Encode would write every character as it is.
bool Fits(QStringView text);

char16_t ToUnicode(std::uint8_t byte);

// The byte for a Unicode code point, or -1 when the code page has none.
int FromUnicode(char32_t codePoint);

}  // namespace Codec1252
