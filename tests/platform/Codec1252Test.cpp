/*
 * Checks the conversion between Windows-1252 bytes and Unicode text in both directions. A round
 * trip over all 256 byte values shows that decoding loses nothing, and two tables pin down single
 * characters and whole strings. Encode reports through its flag whether the text fitted, and Fits
 * has to give the same answer.
 */
#include <gtest/gtest.h>

#include "platform/system/Codec1252.h"

TEST(Codec1252, EveryByteRoundTrips) {
    QByteArray all;
    for (int b = 0; b < 256; ++b) all.append(char(b));
    const QString text = Codec1252::Decode(all);
    ASSERT_EQ(text.size(), 256);
    bool fitted = false;
    EXPECT_EQ(Codec1252::Encode(text, &fitted), all);
    EXPECT_TRUE(fitted);
    EXPECT_TRUE(Codec1252::Fits(text));
}

TEST(Codec1252, HighBytesDecodeAsWindowsDoes) {
    struct Case {
        unsigned char byte;
        char16_t unicode;
    };
    // 0x81, 0x8D, 0x8F, 0x90 and 0x9D have no character in the code page and map to the control
    // code of the same number, which keeps the round trip complete. 0x80 is the euro sign.
    const Case cases[] = {
        {0x80, 0x20AC}, {0x81, 0x0081}, {0x8A, 0x0160}, {0x8D, 0x008D}, {0x8F, 0x008F},
        {0x90, 0x0090}, {0x93, 0x201C}, {0x9D, 0x009D}, {0x9F, 0x0178}, {0xA0, 0x00A0},
        {0xC4, 0x00C4}, {0xDF, 0x00DF}, {0xFC, 0x00FC}, {0xFF, 0x00FF}, {0x41, 0x0041},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Codec1252::ToUnicode(c.byte), c.unicode) << int(c.byte);
        EXPECT_EQ(Codec1252::FromUnicode(c.unicode), int(c.byte)) << int(c.byte);
    }
}

TEST(Codec1252, CharactersThatDoNotFitBecomeOneQuestionMark) {
    struct Case {
        QString text;
        QByteArray bytes;
        bool fits;
    };
    const Case cases[] = {
        {QStringLiteral("Grüße €"),
         QByteArray("Gr\xFC\xDF"
                    "e \x80"),
         true},
        // Never a best-fit letter: Š fits, but č (U+010D) must not become 'c'.
        {QStringLiteral("Šč"), QByteArray("\x8A?"), false},
        {QStringLiteral("Бык.jpg"), QByteArray("???.jpg"), false},
        {QString::fromUtf8("\xF0\x9F\x98\x80.png"), QByteArray("?.png"), false},  // emoji: one '?'
        {QString(QChar(0x0080)), QByteArray("?"), false},                         // C1 control Windows does not map
        {QString(QChar(0xD800)), QByteArray("?"), false},                         // lone surrogate
        {QString(), QByteArray(), true},
    };
    for (const Case& c : cases) {
        // Starts as the opposite of the expected answer, so the check fails if Encode leaves the
        // flag alone.
        bool fitted = !c.fits;
        EXPECT_EQ(Codec1252::Encode(c.text, &fitted), c.bytes) << c.text.toStdString();
        EXPECT_EQ(fitted, c.fits) << c.text.toStdString();
        EXPECT_EQ(Codec1252::Fits(c.text), c.fits) << c.text.toStdString();
    }
}
