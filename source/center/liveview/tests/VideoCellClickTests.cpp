// The word of message 9424: the kind of click above, the clicked cell's picture below.
#include "source/center/liveview/VideoCellClick.h"

#include <gtest/gtest.h>

namespace {

TEST(VideoCellClick, TheWordHoldsTheKindAboveAndTheCellsPictureBelow) {
    struct Case {
        VideoCellClick click;
        intptr_t word;
        int site, camera;
    };
    const Case cases[] = {
        {{2, VideoCellClick::LivePicture(0, 5)}, 0x20005, 0, 5},
        {{3, VideoCellClick::LivePicture(15, 15)}, 0x30F0F, 15, 15},
        {{3, 7}, 0x30007, 0, 7}, // a played cell's number
        {{2, VideoCellClick::kNoPicture}, 0x2FFFF, 0xFF, 0xFF},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.click.Pack(), c.word) << std::hex << c.word;
        const VideoCellClick read = VideoCellClick::Unpack(c.word);
        EXPECT_EQ(read.kind, c.click.kind) << std::hex << c.word;
        EXPECT_EQ(read.picture, c.click.picture) << std::hex << c.word;
        EXPECT_EQ(read.Site(), c.site) << std::hex << c.word;
        EXPECT_EQ(read.Camera(), c.camera) << std::hex << c.word;
    }
    // Bits beyond the word are not read: an lparam of all ones is kind and picture 0xFFFF.
    const VideoCellClick ones = VideoCellClick::Unpack(-1);
    EXPECT_EQ(ones.kind, 0xFFFF);
    EXPECT_EQ(ones.picture, VideoCellClick::kNoPicture);
}

} // namespace
