#include "source/center/liveview/windows/VideoDisplayGeometry.h"

#include <gtest/gtest.h>

TEST(VideoDisplayGeometry, GridSide) {
    EXPECT_EQ(videodisplay::GridSide(9), 3);
}
