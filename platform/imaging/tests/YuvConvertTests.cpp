#include "platform/imaging/YuvConvert.h"

#include <gtest/gtest.h>

#include <vector>

// Studio black, white and a saturated red come out as their 24-bit colours, blue byte first.
TEST(YuvConvert, PackedYuvBecomesBlueGreenRed) {
    const BYTE yuv[12] = {16, 128, 235, 128, 81, 90, 81, 240, 16, 128, 16, 128};
    BYTE rgb[18] = {};
    ASSERT_TRUE(YUV_YUV422toRGB(yuv, rgb, 2, 3));
    EXPECT_LE(rgb[0] + rgb[1] + rgb[2], 3);       // black
    EXPECT_GE(rgb[3] + rgb[4] + rgb[5], 3 * 252); // white
    EXPECT_GE(rgb[8], 240);                       // red, last of the three
    EXPECT_LE(rgb[6], 15);
    EXPECT_FALSE(YUV_YUV422toRGB(yuv, rgb, 3, 2)); // odd width
    EXPECT_FALSE(YUV_YUV422toRGB(nullptr, rgb, 2, 2));
    EXPECT_FALSE(YUV_YUV422toRGB(yuv, rgb, 2, 0));
}
