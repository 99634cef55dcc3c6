/*
 * Tests the little-endian helpers by writing each value into a byte buffer and reading it back
 * whole and in halves. The expected bytes are spelled out, so a writer and a reader that shared
 * the same wrong order would still fail.
 */
#include "platform/base/ByteOrder.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>

namespace {

TEST(ByteOrder, NumbersAreReadAndWrittenLowestByteFirstAtAnyOffset) {
    struct Case {
        uint32_t value;
        std::array<uint8_t, 4> bytes;
    };
    const Case cases[] = {
        {0x00000000u, {0x00, 0x00, 0x00, 0x00}},
        {0x12345678u, {0x78, 0x56, 0x34, 0x12}},
        {0x80000001u, {0x01, 0x00, 0x00, 0x80}},
        {0xFFFFFFFFu, {0xFF, 0xFF, 0xFF, 0xFF}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(plat::Le32Bytes(c.value), c.bytes);
        // An odd offset: records are not aligned inside the buffers that carry them.
        std::array<uint8_t, 7> buffer{};
        plat::WriteLe32(buffer.data() + 3, c.value);
        EXPECT_EQ(buffer[0], 0);
        EXPECT_EQ(buffer[1], 0);
        EXPECT_EQ(buffer[2], 0);
        for (size_t i = 0; i < 4; ++i)
            EXPECT_EQ(buffer[3 + i], c.bytes[i]);
        EXPECT_EQ(plat::ReadLe32(buffer.data() + 3), c.value);
        // For 0x12345678 the bytes from offset 3 are 78 56 34 12: the low half reads 0x5678 there,
        // the high half 0x1234 at offset 5.
        EXPECT_EQ(plat::ReadLe16(buffer.data() + 3), static_cast<uint16_t>(c.value));
        EXPECT_EQ(plat::ReadLe16(buffer.data() + 5), static_cast<uint16_t>(c.value >> 16));
    }
}

} // namespace
