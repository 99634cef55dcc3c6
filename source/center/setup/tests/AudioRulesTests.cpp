// The Audio page's card kinds, camera counts and the mask it carries.
#include "source/center/setup/AudioRules.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// AudioCardOf turns a card kind and a channel count into the known flag, the cameras admitted and
// the channels shown. The count matters for kind 21, where 12 gives 12 cameras and 0 gives none.
// Kind 7 stays unknown with zeros although 8 channels are passed.
TEST(AudioRules, CardKinds) {
    // The two board values together count 12 channels, and 0x1234 adds nothing.
    const std::vector<uint32_t> twelve{0x2002, 0x81002003, 0x1234};
    const std::vector<uint32_t> none{0x1234};
    const struct {
        int kind;
        int channels;
        bool known;
        int cameras;
        // Compared with card.channels, which can differ from cameras: kind 1 shows 1 channel yet
        // admits 16 cameras.
        int shown;
    } cases[] = {
        {1, 0, true, 16, 1},
        {11, 0, true, 8, 8},
        {21, CountBoardAudioChannels(twelve), true, 12, 12},
        {21, CountBoardAudioChannels(none), true, 0, 0},
        {0, 0, false, 0, 0},
        {7, 8, false, 0, 0},
    };
    for (const auto& c : cases) {
        const AudioCardInfo card = AudioCardOf(c.kind, c.channels);
        EXPECT_EQ(card.known, c.known) << c.kind;
        EXPECT_EQ(card.cameras, c.cameras) << c.kind;
        EXPECT_EQ(card.channels, c.shown) << c.kind;
    }
}

TEST(AudioRules, CameraCountsAndSelectableCameras) {
    EXPECT_EQ(AudioCameraCount(1004, false), 4);
    EXPECT_EQ(AudioCameraCount(1008, true), 8);
    // The flag decides here: model 1006 gives 16 with false but 6 with true.
    EXPECT_EQ(AudioCameraCount(1006, false), 16) << "a full client";
    EXPECT_EQ(AudioCameraCount(1006, true), 6);
    EXPECT_EQ(AudioCameraCount(1010, true), 10);
    EXPECT_EQ(AudioCameraCount(2000, true), 16);

    uint8_t inUse[16] = {};
    for (int i = 0; i < 16; ++i)
        inUse[i] = 1;
    // Index 2 is camera 3, because cameras count from 1.
    inUse[2] = 0x10; // high bits only: not in use
    const AudioCardInfo eight = AudioCardOf(kAudioCardEightChannel, 0);
    // Camera 8 is the last one this card admits and passes every condition; the refusals below
    // mostly change one condition at a time.
    EXPECT_TRUE(IsAudioCameraSelectable(8, 16, inUse, true, eight));
    EXPECT_FALSE(IsAudioCameraSelectable(12, 16, inUse, true, eight)) << "camera 12 on an eight-channel card";
    EXPECT_FALSE(IsAudioCameraSelectable(3, 16, inUse, true, eight)) << "not in use";
    EXPECT_FALSE(IsAudioCameraSelectable(4, 16, inUse, false, eight)) << "not allowed";
    EXPECT_FALSE(IsAudioCameraSelectable(5, 4, inUse, true, eight)) << "beyond the site's cameras";
    EXPECT_FALSE(IsAudioCameraSelectable(0, 16, inUse, true, eight));
    // An unknown card admits 0 cameras, so even camera 1 is refused.
    EXPECT_FALSE(IsAudioCameraSelectable(1, 16, inUse, true, AudioCardOf(0, 0)));
}

// Camera n is bit n-1. The input 0x0801 holds cameras 1 and 12, and eight channels keep bits 0 to
// 7, which leaves 0x0001.
TEST(AudioRules, TheMaskCarriesEveryCameraTheCardAdmits) {
    // Camera 12's bit on an eight-channel card is never sent set.
    EXPECT_EQ(CarriedAudioMask(0x0801, AudioCardOf(kAudioCardEightChannel, 0)), 0x0001);
    // Boards of 12 channels: cameras 9..12 are carried, 13..16 are not.
    EXPECT_EQ(CarriedAudioMask(0xFFFF, AudioCardOf(kAudioCardBoards, 12)), 0x0FFF);
    // The mask follows the cameras admitted, not the channels shown, so the one-channel card keeps
    // all 16 bits.
    EXPECT_EQ(CarriedAudioMask(0xFFFF, AudioCardOf(kAudioCardOneChannel, 0)), 0xFFFF);
    EXPECT_EQ(CarriedAudioMask(0xFFFF, AudioCardOf(kAudioCardBoards, 0)), 0);
    EXPECT_EQ(CarriedAudioMask(0xFFFF, AudioCardOf(99, 0)), 0);
}

TEST(AudioRules, CardText) {
    const std::string available = "Channel(s) of Audio Available";
    const uint32_t twelve[] = {0x2002, 0x81002003};
    // The same low halves as above with the high bits swapped count as no channels, so the whole
    // value has to match.
    const uint32_t none[] = {0x2003, 0x81002002};
    const struct {
        int kind;
        int channels;
        const char* text;
    } cases[] = {
        {1, 0, "1 Channel(s) of Audio Available"},
        {11, 0, "8 Channel(s) of Audio Available"},
        {21, CountBoardAudioChannels(twelve), "12 Channel(s) of Audio Available"},
        {21, CountBoardAudioChannels(none), "TRX-7700(s) is(are) not found"},
        {0, 0, "Not found audio capture card"},
        {2, 16, "Not found audio capture card"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(AudioCardText(c.kind, AudioCardOf(c.kind, c.channels), available), c.text) << c.kind;
}

} // namespace
