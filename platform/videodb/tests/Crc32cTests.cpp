// The store's checksum: CRC-32C over any length and alignment, as a bit-by-bit reading of the
// Castagnoli polynomial gives it, and continued over pieces as over the whole.
#include "platform/videodb/Crc32c.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

uint32_t BitByBit(const uint8_t* p, size_t n) {
    uint32_t crc = 0xFFFFFFFFu;
    for (size_t i = 0; i < n; ++i) {
        crc ^= p[i];
        for (int k = 0; k < 8; ++k)
            crc = (crc & 1) ? (crc >> 1) ^ 0x82F63B78u : crc >> 1;
    }
    return ~crc;
}

} // namespace

TEST(Crc32c, EveryLengthAndAlignmentMatchesTheBitByBitSum) {
    const char* check = "123456789";
    EXPECT_EQ(vdb::Crc32c(0, check, 9), 0xE3069283u); // the standard check value
    std::vector<uint8_t> bytes(160);
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<uint8_t>(i * 37 + 11);
    for (size_t at = 0; at < 8; ++at)
        for (size_t n = 0; n + at <= 96; ++n) {
            SCOPED_TRACE(testing::Message() << "offset " << at << " length " << n);
            const uint32_t whole = vdb::Crc32c(0, bytes.data() + at, n);
            ASSERT_EQ(whole, BitByBit(bytes.data() + at, n));
            const size_t cut = n / 3;
            ASSERT_EQ(vdb::Crc32c(vdb::Crc32c(0, bytes.data() + at, cut), bytes.data() + at + cut, n - cut),
                      whole);
        }
}
