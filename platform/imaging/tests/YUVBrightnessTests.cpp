#include "platform/imaging/YUVBrightness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

// Five pixels of one row, Y U Y V ..., with luma at both ends of the range and chroma bytes that
// a luma step would visibly move.
const std::vector<BYTE> kRow = {0, 250, 60, 5, 100, 128, 200, 255, 255, 0, 128, 16};

} // namespace

// Every level moves each luma byte by 40 x level within 0..255 and leaves the chroma bytes alone.
TEST(YuvBrightness, LevelsMoveLumaOnlyAndClamp) {
    struct Case {
        int level;
        std::vector<int> luma; // expected luma of the six pixels
    };
    const Case cases[] = {
        {-2, {0, 0, 20, 120, 175, 48}},     {-1, {0, 20, 60, 160, 215, 88}},
        {0, {0, 60, 100, 200, 255, 128}},   {1, {40, 100, 140, 240, 255, 168}},
        {2, {80, 140, 180, 255, 255, 208}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        std::vector<BYTE> out(kRow.size(), 0xEE);
        ASSERT_TRUE(AdjustYuvBrightness(kRow.data(), out.data(), 3, 2, c.level));
        for (size_t px = 0; px < 6; ++px) {
            EXPECT_EQ(out[2 * px], c.luma[px]) << "pixel " << px;
            EXPECT_EQ(out[2 * px + 1], kRow[2 * px + 1]) << "chroma of pixel " << px;
        }
    }
}

// The object form gives the same bytes, also when the copy is made in place; bad arguments
// write nothing.
TEST(YuvBrightness, InPlaceObjectFormAndRefusals) {
    CYUVBrightness adjuster;
    std::vector<BYTE> copy(kRow.size());
    ASSERT_TRUE(AdjustYuvBrightness(kRow.data(), copy.data(), 6, 1, 2));
    std::vector<BYTE> inPlace = kRow;
    ASSERT_TRUE(adjuster.AdjustYuvBrightness(inPlace.data(), inPlace.data(), 6, 1, 2));
    EXPECT_EQ(inPlace, copy);

    std::vector<BYTE> out(kRow.size(), 0xEE);
    EXPECT_FALSE(adjuster.AdjustYuvBrightness(nullptr, out.data(), 6, 1, 1));
    EXPECT_FALSE(adjuster.AdjustYuvBrightness(kRow.data(), nullptr, 6, 1, 1));
    EXPECT_FALSE(adjuster.AdjustYuvBrightness(kRow.data(), out.data(), 0, 1, 1));
    EXPECT_FALSE(adjuster.AdjustYuvBrightness(kRow.data(), out.data(), 6, -1, 1));
    EXPECT_TRUE(std::all_of(out.begin(), out.end(), [](BYTE b) { return b == 0xEE; }));
}
