#include "platform/imaging/ImageFilter.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// A grey picture of one value per pixel (all three bytes alike), given row by row.
std::vector<BYTE> Grey(const std::vector<int>& values) {
    std::vector<BYTE> out;
    for (int v : values)
        out.insert(out.end(), 3, static_cast<BYTE>(v));
    return out;
}

int At(const std::vector<BYTE>& picture, int width, int x, int y) {
    return picture[3 * (static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x))];
}

} // namespace

// A flat picture has nothing to smooth or sharpen at any level, edges included.
TEST(ImageFilter, FlatPictureStaysAtEveryLevel) {
    const CImageFilter filter;
    const std::vector<BYTE> flat = Grey(std::vector<int>(12, 77));
    for (int level = 0; level <= CImageFilter::kMaxLevel; ++level) {
        SCOPED_TRACE(level);
        std::vector<BYTE> out(flat.size());
        ASSERT_TRUE(filter.Smooth(flat.data(), out.data(), 4, 3, level));
        EXPECT_EQ(out, flat);
        ASSERT_TRUE(filter.Sharp(flat.data(), out.data(), 4, 3, level));
        EXPECT_EQ(out, flat);
    }
}

// One bright pixel on black: level 5 smoothing is the 1 2 1 blur itself, level 0 a sixth of it.
TEST(ImageFilter, SmoothSpreadsABrightPixelByLevel) {
    const CImageFilter filter;
    std::vector<int> values(25, 0);
    values[12] = 255;
    const std::vector<BYTE> dot = Grey(values);
    std::vector<BYTE> out(dot.size());

    ASSERT_TRUE(filter.Smooth(dot.data(), out.data(), 5, 5, 5));
    EXPECT_EQ(At(out, 5, 2, 2), 64); // 255 x 4 / 16
    EXPECT_EQ(At(out, 5, 3, 2), 32); // 255 x 2 / 16
    EXPECT_EQ(At(out, 5, 3, 3), 16); // 255 / 16
    EXPECT_EQ(At(out, 5, 0, 0), 0);

    ASSERT_TRUE(filter.Smooth(dot.data(), out.data(), 5, 5, 0));
    EXPECT_EQ(At(out, 5, 2, 2), 223); // 255 x 5/6 + 64 x 1/6
    EXPECT_EQ(At(out, 5, 3, 2), 5);
    // A level beyond the range counts as 5; the result may be written over the source.
    std::vector<BYTE> inPlace = dot;
    ASSERT_TRUE(filter.Smooth(inPlace.data(), inPlace.data(), 5, 5, 9));
    ASSERT_TRUE(filter.Smooth(dot.data(), out.data(), 5, 5, 5));
    EXPECT_EQ(inPlace, out);
}

// A step from 50 to 200 gets steeper with the level, held within 0..255.
TEST(ImageFilter, SharpSteepensAnEdge) {
    const CImageFilter filter;
    std::vector<int> values;
    for (int y = 0; y < 3; ++y)
        values.insert(values.end(), {50, 50, 50, 200, 200, 200});
    const std::vector<BYTE> step = Grey(values);
    struct Case {
        int level, dark, bright;
    };
    for (const Case& c : {Case{0, 41, 209}, Case{3, 13, 238}, Case{5, 0, 255}}) {
        SCOPED_TRACE(c.level);
        std::vector<BYTE> out(step.size());
        ASSERT_TRUE(filter.Sharp(step.data(), out.data(), 6, 3, c.level));
        for (int y = 0; y < 3; ++y) {
            EXPECT_EQ(At(out, 6, 0, y), 50);
            EXPECT_EQ(At(out, 6, 2, y), c.dark);
            EXPECT_EQ(At(out, 6, 3, y), c.bright);
            EXPECT_EQ(At(out, 6, 5, y), 200);
        }
    }
    std::vector<BYTE> out(step.size());
    EXPECT_FALSE(filter.Sharp(nullptr, out.data(), 6, 3, 1));
    EXPECT_FALSE(filter.Smooth(step.data(), out.data(), 6, 0, 1));
}
