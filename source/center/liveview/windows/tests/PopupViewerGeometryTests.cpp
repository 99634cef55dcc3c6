#include "source/center/liveview/windows/PopupViewerGeometry.h"
#include <gtest/gtest.h>
TEST(PopupViewerGeometry, Placeholder) { EXPECT_EQ(popupview::GridSide(1, true), 2); }
