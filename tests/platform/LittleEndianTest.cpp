/*
 * Checks that multi-byte fields are read with the lowest byte first from a QByteArray or a plain
 * array, and that a field not wholly inside the buffer raises ERangeError.
 */
#include "platform/system/LittleEndian.h"

#include <gtest/gtest.h>

#include "platform/system/Exceptions.h"

TEST(LittleEndian, ReadsFieldsUpToTheLastByte) {
    const QByteArray bytes("\x01\x02\x03\x84\xFF\xFF", 6);
    EXPECT_EQ(LittleEndian::Uint16(bytes, 0), 0x0201u);
    EXPECT_EQ(LittleEndian::Uint32(bytes, 0), 0x84030201u);
    EXPECT_EQ(LittleEndian::Uint16(bytes, 4), 0xFFFFu);
    EXPECT_EQ(LittleEndian::Int16(bytes, 4), -1);
    // Bytes 2 to 5 are 03 84 FF FF, which read from the last to the first give FFFF8403.
    EXPECT_EQ(LittleEndian::Uint32(bytes, 2), 0xFFFF8403u);
    EXPECT_EQ(LittleEndian::Int32(bytes, 2), std::int32_t(0xFFFF8403u));
    const std::uint8_t raw[4] = {0x78, 0x56, 0x34, 0x12};
    EXPECT_EQ(LittleEndian::Uint32(raw, 0), 0x12345678u);
}

TEST(LittleEndian, FieldsOutsideTheBufferRaise) {
    const QByteArray bytes("\x01\x02\x03\x04\x05", 5);
    struct Case {
        qsizetype At;
        int Width;
    };
    // Offset 4 with width 2 would need a sixth byte. The huge offset checks that the range test
    // itself copes with extreme values.
    for (const Case c : {Case{4, 2}, Case{5, 2}, Case{-1, 2}, Case{2, 4}, Case{-4, 4}, Case{qsizetype(1) << 62, 4}}) {
        SCOPED_TRACE(testing::Message() << "at " << c.At << ", " << c.Width << " bytes");
        if (c.Width == 2)
            EXPECT_THROW(LittleEndian::Uint16(bytes, c.At), ERangeError);
        else
            EXPECT_THROW(LittleEndian::Uint32(bytes, c.At), ERangeError);
    }
    EXPECT_THROW(LittleEndian::Uint16(QByteArray(), 0), ERangeError);
    const std::uint8_t raw[3] = {1, 2, 3};
    EXPECT_THROW(LittleEndian::Uint32(raw, 0), ERangeError);
}
