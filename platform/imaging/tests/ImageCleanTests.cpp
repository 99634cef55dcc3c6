#include "platform/imaging/ImageClean.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<BYTE> Grey(const std::vector<int>& values) {
    std::vector<BYTE> out;
    for (int v : values)
        out.insert(out.end(), 3, static_cast<BYTE>(v));
    return out;
}

int At(const std::vector<BYTE>& picture, int width, int x, int y) {
    return picture[3 * (static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x))];
}

// Pixel ids as blue, green and red bytes id, id + 10 and id + 20 (0 stays black), so a pixel
// moved whole is told from channels mixed up.
std::vector<BYTE> Ids(const std::vector<int>& ids) {
    std::vector<BYTE> out;
    for (int id : ids) {
        out.push_back(static_cast<BYTE>(id));
        out.push_back(static_cast<BYTE>(id == 0 ? 0 : id + 10));
        out.push_back(static_cast<BYTE>(id == 0 ? 0 : id + 20));
    }
    return out;
}

} // namespace

// Gamma, then contrast around mid-grey, then brightness, each by its own rule; the neutral
// values copy the picture exactly.
TEST(ImageClean, BrightContrastGammaTable) {
    const CImageClean clean;
    const std::vector<int> in = {0, 64, 100, 128, 200, 255};
    struct Case {
        int brightness, contrast;
        float gamma;
        std::vector<int> out;
    };
    const Case cases[] = {
        {0, 0, 1.0f, {0, 64, 100, 128, 200, 255}},
        {100, 0, 1.0f, {128, 192, 228, 255, 255, 255}}, // + 127.5
        {-100, 0, 1.0f, {0, 0, 0, 1, 73, 128}},         // - 127.5
        {0, 50, 1.0f, {0, 0, 72, 128, 255, 255}},       // slope 2 around 128
        {0, -100, 1.0f, {96, 112, 121, 128, 146, 160}}, // slope a quarter
        {0, 0, 2.0f, {0, 128, 160, 181, 226, 255}},     // 255 (v / 255)^(1/2)
        {0, 0, 0.5f, {0, 16, 39, 64, 157, 255}},        // 255 (v / 255)^2
        {0, 0, 50.0f, {0, 222, 232, 238, 249, 255}},    // gamma held at 10
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.brightness) + " " + std::to_string(c.contrast) + " " +
                     std::to_string(c.gamma));
        const std::vector<BYTE> src = Grey(in);
        std::vector<BYTE> out(src.size());
        ASSERT_TRUE(
            clean.CleanBrightContrastGamma(src.data(), out.data(), 3, 2, c.brightness, c.contrast, c.gamma));
        EXPECT_EQ(out, Grey(c.out));
    }
}

// A lone spike in a flat field goes at level 4 (a median), halfway at level 2, not at 0; an edge
// between two flat areas survives the median.
TEST(ImageClean, NoiseReductionRemovesSpikesKeepsEdges) {
    const CImageClean clean;
    std::vector<int> values(25, 10);
    values[12] = 250;
    const std::vector<BYTE> spike = Grey(values);
    struct Case {
        int level, centre;
    };
    for (const Case& c : {Case{0, 250}, Case{2, 130}, Case{4, 10}, Case{7, 10}}) {
        SCOPED_TRACE(c.level);
        std::vector<BYTE> out(spike.size());
        ASSERT_TRUE(clean.CleanNoiseReduction(spike.data(), out.data(), 5, 5, c.level));
        EXPECT_EQ(At(out, 5, 2, 2), c.centre);
        EXPECT_EQ(At(out, 5, 1, 1), 10);
    }
    std::vector<int> edge;
    for (int y = 0; y < 4; ++y)
        edge.insert(edge.end(), {10, 10, 200, 200});
    std::vector<BYTE> picture = Grey(edge);
    ASSERT_TRUE(clean.CleanNoiseReduction(picture.data(), picture.data(), 4, 4, 4));
    EXPECT_EQ(picture, Grey(edge));
}

// Every code turns or mirrors a 3 x 3 picture about its centre as its table line says.
TEST(ImageClean, RotateCodesOnASquarePicture) {
    const CImageClean clean;
    const std::vector<BYTE> src = Ids({1, 2, 3, 4, 5, 6, 7, 8, 9});
    const std::vector<std::vector<int>> expected = {
        {1, 2, 3, 4, 5, 6, 7, 8, 9}, // 0 unchanged
        {7, 4, 1, 8, 5, 2, 9, 6, 3}, // 1 quarter turn clockwise
        {9, 8, 7, 6, 5, 4, 3, 2, 1}, // 2 half turn
        {3, 6, 9, 2, 5, 8, 1, 4, 7}, // 3 quarter turn anticlockwise
        {3, 2, 1, 6, 5, 4, 9, 8, 7}, // 4 left to right
        {1, 4, 7, 2, 5, 8, 3, 6, 9}, // 5 main diagonal
        {7, 8, 9, 4, 5, 6, 1, 2, 3}, // 6 top to bottom
        {9, 6, 3, 8, 5, 2, 7, 4, 1}, // 7 other diagonal
    };
    for (int code = 0; code <= CImageClean::kMaxRotation; ++code) {
        SCOPED_TRACE(code);
        std::vector<BYTE> out(src.size());
        ASSERT_TRUE(clean.CleanRotate(src.data(), out.data(), 3, 3, code));
        EXPECT_EQ(out, Ids(expected[static_cast<size_t>(code)]));
    }
    std::vector<BYTE> out(src.size(), 0xEE);
    EXPECT_FALSE(clean.CleanRotate(src.data(), out.data(), 3, 3, 8));
    EXPECT_FALSE(clean.CleanRotate(src.data(), out.data(), 3, 3, -1));
    EXPECT_EQ(out, std::vector<BYTE>(src.size(), 0xEE));
}

// A quarter turn of a 4 x 2 picture keeps the middle of the turned picture: the parts turned out
// of the frame are dropped and the sides it no longer covers are black. In place gives the same.
TEST(ImageClean, RotateCropsAndBlacksOnAWidePicture) {
    const CImageClean clean;
    std::vector<BYTE> picture = Ids({1, 2, 3, 4, 5, 6, 7, 8});
    ASSERT_TRUE(clean.CleanRotate(picture.data(), picture.data(), 4, 2, 1));
    EXPECT_EQ(picture, Ids({0, 6, 2, 0, 0, 7, 3, 0}));
}

// Deskew turns about the centre, clockwise for positive tenths, blacks the uncovered corners,
// holds the angle at 45 degrees and copies at 0.
TEST(ImageClean, DeSkewTurnsClockwiseAboutTheCentre) {
    const CImageClean clean;
    std::vector<int> values(25, 0);
    values[12] = 100; // centre
    values[14] = 255; // two right of the centre
    const std::vector<BYTE> src = Grey(values);
    std::vector<BYTE> out(src.size());
    ASSERT_TRUE(clean.CleanDeSkew(src.data(), out.data(), 5, 5, 450));
    EXPECT_EQ(At(out, 5, 2, 2), 100);
    EXPECT_EQ(At(out, 5, 3, 3), 106); // the mark, turned down-right, lies 3.414 across
    EXPECT_EQ(At(out, 5, 3, 1), 0);
    EXPECT_EQ(At(out, 5, 0, 0), 0);

    std::vector<BYTE> beyond(src.size());
    ASSERT_TRUE(clean.CleanDeSkew(src.data(), beyond.data(), 5, 5, 900));
    EXPECT_EQ(beyond, out);
    ASSERT_TRUE(clean.CleanDeSkew(src.data(), out.data(), 5, 5, 0));
    EXPECT_EQ(out, src);
    EXPECT_FALSE(clean.CleanDeSkew(src.data(), nullptr, 5, 5, 10));
}
