#include "platform/imaging/ImageExport.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// A 24-bit picture whose three bytes of a pixel are v, v + 1 and v + 2, so a mixed-up channel
// shows.
std::vector<BYTE> Picture(const std::vector<int>& values) {
    std::vector<BYTE> out;
    for (int v : values) {
        out.push_back(static_cast<BYTE>(v));
        out.push_back(static_cast<BYTE>(v + 1));
        out.push_back(static_cast<BYTE>(v + 2));
    }
    return out;
}

} // namespace

// Stretching a row of four pixels to eight (step 512) mixes neighbours by halves; the last output
// pixel lies past the last source pixel and repeats it. Columns follow the same rule, and
// shrinking by two (step 2048) takes every second pixel.
TEST(ImageExport, ResizeMixesNeighboursAndRepeatsTheLastPixel) {
    const CImageExport exporter;
    const std::vector<BYTE> src = Picture({0, 100, 200, 40});
    const std::vector<BYTE> wide = Picture({0, 50, 100, 150, 200, 120, 40, 40});

    std::vector<BYTE> out(wide.size());
    ASSERT_TRUE(exporter.Resize(src.data(), out.data(), 4, 1, 8, 1));
    // The channel offsets 1 and 2 are mixed too: (1 + 101) / 2 = 51, and so on.
    EXPECT_EQ(out, std::vector<BYTE>({0,   1,   2,   50,  51,  52,  100, 101, 102, 150, 151, 152,
                                      200, 201, 202, 120, 121, 122, 40,  41,  42,  40,  41,  42}));

    ASSERT_TRUE(exporter.Resize(src.data(), out.data(), 1, 4, 1, 8)); // one column of four rows
    EXPECT_EQ(out, std::vector<BYTE>({0,   1,   2,   50,  51,  52,  100, 101, 102, 150, 151, 152,
                                      200, 201, 202, 120, 121, 122, 40,  41,  42,  40,  41,  42}));

    std::vector<BYTE> half(6);
    ASSERT_TRUE(exporter.Resize(src.data(), half.data(), 4, 1, 2, 1));
    EXPECT_EQ(half, Picture({0, 200}));
}

// 720 wide to 680 keeps every row and steps 1084/1024 of a pixel (the ratio taken in single
// precision and truncated); the picture's own size copies it exactly.
TEST(ImageExport, ResizeStepsOf720To680AndOwnSize) {
    const CImageExport exporter;
    std::vector<int> values;
    for (int row = 0; row < 2; ++row)
        for (int x = 0; x < 720; ++x)
            values.push_back(x % 2 == 0 ? row * 10 : 200);
    const std::vector<BYTE> src = Picture(values);

    std::vector<BYTE> out(3 * 680 * 2);
    ASSERT_TRUE(exporter.Resize(src.data(), out.data(), 720, 2, 680, 2));
    // Pixel 10 lies at 10840: source pixel 10 (even, 0) and 11 (200) mixed by 600/1024.
    EXPECT_EQ(out[3 * 10], (200 * 600) >> 10);
    // Pixel 679 lies at 736036: pixels 718 and 719 mixed by 804/1024.
    EXPECT_EQ(out[3 * 679], (200 * 804) >> 10);
    // The second row keeps its own values: pixel 0 is its even pixel 10.
    EXPECT_EQ(out[3 * 680], 10);

    std::vector<BYTE> same(src.size());
    ASSERT_TRUE(exporter.Resize(src.data(), same.data(), 720, 2, 720, 2));
    EXPECT_EQ(same, src);

    EXPECT_FALSE(exporter.Resize(nullptr, same.data(), 720, 2, 720, 2));
    EXPECT_FALSE(exporter.Resize(src.data(), nullptr, 720, 2, 720, 2));
    EXPECT_FALSE(exporter.Resize(src.data(), same.data(), 0, 2, 720, 2));
    EXPECT_FALSE(exporter.Resize(src.data(), same.data(), 720, 2, 720, 0));
}

// Rows change places around the middle; an odd middle row stays; a null picture is refused.
TEST(ImageExport, FlipVerticalSwapsRows) {
    const CImageExport exporter;
    std::vector<BYTE> three = {1, 2, 3, 4, 5, 6};
    ASSERT_TRUE(exporter.FlipVertical(three.data(), 2, 3));
    EXPECT_EQ(three, std::vector<BYTE>({5, 6, 3, 4, 1, 2}));
    std::vector<BYTE> four = {1, 2, 3, 4};
    ASSERT_TRUE(exporter.FlipVertical(four.data(), 1, 4));
    EXPECT_EQ(four, std::vector<BYTE>({4, 3, 2, 1}));
    EXPECT_FALSE(exporter.FlipVertical(nullptr, 2, 3));
    EXPECT_FALSE(exporter.FlipVertical(four.data(), -1, 4));
}
