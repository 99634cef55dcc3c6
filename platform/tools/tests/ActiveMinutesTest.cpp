// The recorded minutes keep one camera mask per minute of the day and ignore what lies outside it.
#include "platform/tools/ActiveMinutes.h"

#include <gtest/gtest.h>

TEST(ActiveMinutesTest, MarksCamerasPerMinuteAndIgnoresOutOfRange) {
    CActiveMinutes minutes;
    EXPECT_FALSE(minutes.Any());
    minutes.SetActive(0, 0);
    minutes.SetActive(0, 15);
    minutes.SetActive(1439, 3);
    // Outside the day or the sixteen cameras: nothing changes.
    minutes.SetActive(-1, 0);
    minutes.SetActive(1440, 0);
    minutes.SetActive(5, 16);
    minutes.SetActive(5, -1);
    EXPECT_EQ(minutes.GetActive(0), 0x8001);
    EXPECT_EQ(minutes.GetActive(1439), 0x0008);
    EXPECT_EQ(minutes.GetActive(5), 0);
    EXPECT_EQ(minutes.GetActive(-1), 0);
    EXPECT_EQ(minutes.GetActive(1440), 0);
    EXPECT_TRUE(minutes.Any(0x0008));
    EXPECT_FALSE(minutes.Any(0x0002));
    minutes.Clear();
    EXPECT_EQ(minutes, CActiveMinutes());
}
