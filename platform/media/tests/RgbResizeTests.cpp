// Area-weighted resizing of 24-bit pictures and its axis weight tables.
#include "platform/media/RgbResize.h"

#include <gtest/gtest.h>

#include <vector>

using namespace plat::media;

namespace {

std::vector<uint8_t> Picture(int w, int h, uint8_t (*value)(int x, int y, int ch)) {
    std::vector<uint8_t> p(static_cast<size_t>(w) * h * 3);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            for (int ch = 0; ch < 3; ++ch)
                p[(static_cast<size_t>(y) * w + x) * 3 + ch] = value(x, y, ch);
    return p;
}

} // namespace

TEST(RgbResize, AxisWeightsSplitStraddlingEntries) {
    struct Case {
        int entries;
        int other;
        bool proportional;
        std::vector<AxisWeight> expected;
    };
    const std::vector<Case> cases = {
        // 3 -> 2: the middle entry straddles the two cells, half each.
        {3, 2, true, {{2.0f / 3, 0.0f}, {1.0f / 3, 1.0f / 3}, {2.0f / 3, -1.0f}}},
        // Equal lengths pass through.
        {2, 2, true, {{1.0f, -1.0f}, {1.0f, -1.0f}}},
        // 2 -> 4 (enlarging: entries are the target's): every target cell is one source cell.
        {4, 2, false, {{1.0f, 0.0f}, {1.0f, -1.0f}, {1.0f, 0.0f}, {1.0f, -1.0f}}},
    };
    for (const Case& c : cases) {
        const auto table = MakeAxisWeights(c.entries, c.other, c.proportional);
        ASSERT_EQ(table.size(), c.expected.size());
        for (size_t i = 0; i < table.size(); ++i) {
            EXPECT_FLOAT_EQ(table[i].w0, c.expected[i].w0) << c.entries << "->" << c.other << " #" << i;
            EXPECT_FLOAT_EQ(table[i].w1, c.expected[i].w1) << c.entries << "->" << c.other << " #" << i;
        }
    }
}

TEST(RgbResize, ReductionIsTheAreaWeightedMeanTruncated) {
    // 720 x 480 to 320 x 240: each target pixel covers 2.25 x 2 source pixels. Columns alternate
    // between 0 and 200, so every target pixel mixes both in a known share.
    const auto src = Picture(720, 480, [](int x, int, int) -> uint8_t { return x % 9 < 4 ? 0 : 200; });
    std::vector<uint8_t> dst(320 * 240 * 3, 7);
    ASSERT_TRUE(ResizeRGB24(src.data(), dst.data(), 720, 480, 320, 240));
    // Target column 0 covers source columns 0, 1 (value 0) and a quarter of 2 (value 0): 0.
    EXPECT_EQ(dst[0], 0);
    // A uniform picture stays uniform (up to the truncation of float sums).
    const auto grey = Picture(720, 480, [](int, int, int) -> uint8_t { return 120; });
    ASSERT_TRUE(ResizeRGB24(grey.data(), dst.data(), 720, 480, 320, 240));
    for (size_t i = 0; i < dst.size(); i += 997)
        EXPECT_NEAR(dst[i], 120, 1) << i;
}

TEST(RgbResize, EnlargementRepeatsAndBlendsSourcePixels) {
    const auto src =
        Picture(2, 2, [](int x, int y, int) -> uint8_t { return static_cast<uint8_t>(x * 100 + y * 10); });
    std::vector<uint8_t> dst(4 * 4 * 3, 0);
    ASSERT_TRUE(ResizeRGB24(src.data(), dst.data(), 2, 2, 4, 4));
    auto at = [&](int x, int y) { return dst[(static_cast<size_t>(y) * 4 + x) * 3]; };
    EXPECT_EQ(at(0, 0), 0);
    EXPECT_EQ(at(1, 0), 0);
    EXPECT_EQ(at(2, 0), 100);
    EXPECT_EQ(at(3, 3), 110);
    EXPECT_EQ(at(0, 2), 10);
}

TEST(RgbResize, GrowingOneWayWhileShrinkingTheOtherIsRefused) {
    const auto src = Picture(352, 240, [](int, int, int) -> uint8_t { return 50; });
    std::vector<uint8_t> dst(320 * 288 * 3, 9);
    EXPECT_FALSE(ResizeRGB24(src.data(), dst.data(), 352, 240, 320, 288));
    EXPECT_EQ(dst[0], 9);
    EXPECT_EQ(dst.back(), 9);
    EXPECT_FALSE(ResizeRGB24(src.data(), dst.data(), 0, 240, 320, 240));
}

TEST(RgbResize, EqualSizesCopy) {
    const auto src =
        Picture(6, 4, [](int x, int y, int ch) -> uint8_t { return static_cast<uint8_t>(x + y * 7 + ch); });
    std::vector<uint8_t> dst(src.size(), 0);
    ASSERT_TRUE(ResizeRGB24(src.data(), dst.data(), 6, 4, 6, 4));
    EXPECT_EQ(dst, src);
}
