// The store's checksum: CRC-32C over any length and alignment, as a bit-by-bit reading of the
// Castagnoli polynomial gives it, and the same when a sum is carried on from one run of bytes to the next.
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
    // Frame-sized runs, which are summed in parts joined together: lengths at and around the
    // parts' sizes, and a sum carried on into such a run from a cut anywhere.
    std::vector<uint8_t> frame(3 * 4096 * 3 + 80);
    for (size_t i = 0; i < frame.size(); ++i)
        frame[i] = static_cast<uint8_t>((i * 2654435761u) >> 13);
    for (size_t n : {191, 192, 193, 200, 767, 768, 769, 775, 960, 961, 1536, 3100, 12287, 12288, 12289,
                     12288 + 768 + 5, 36864 + 63})
        for (size_t at : {0, 3}) {
            SCOPED_TRACE(testing::Message() << "offset " << at << " length " << n);
            const uint32_t whole = vdb::Crc32c(0, frame.data() + at, n);
            ASSERT_EQ(whole, BitByBit(frame.data() + at, n));
            for (size_t cut : {size_t{1}, n / 3, n - 1})
                ASSERT_EQ(
                    vdb::Crc32c(vdb::Crc32c(0, frame.data() + at, cut), frame.data() + at + cut, n - cut),
                    whole);
        }
}

// Many items summed together give each item's own sum, whatever their count, length and spacing.
TEST(Crc32c, ItemsSummedTogetherGiveTheirOwnSums) {
    std::vector<uint8_t> bytes(80 * 12);
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<uint8_t>(i * 131 + 7);
    for (size_t length : {size_t{0}, size_t{1}, size_t{7}, size_t{8}, size_t{13}, size_t{76}, size_t{80}})
        for (size_t stride : {length, size_t{80}})
            for (size_t count = 0; count <= 9; ++count) {
                if (stride == 0 && count > 1)
                    continue;
                SCOPED_TRACE(testing::Message()
                             << "length " << length << " stride " << stride << " count " << count);
                std::vector<uint32_t> sums(count + 1, 0xDEADBEEFu);
                vdb::Crc32cEach(bytes.data() + 3, stride, length, count, sums.data());
                for (size_t i = 0; i < count; ++i)
                    ASSERT_EQ(sums[i], BitByBit(bytes.data() + 3 + i * stride, length)) << "item " << i;
                EXPECT_EQ(sums[count], 0xDEADBEEFu); // nothing written past the last item
            }
}
