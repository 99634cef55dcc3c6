// A unit's frame rates stay within its budget and its decoders' maxima whatever the wishes, the
// masks and the enabled sets, and a wish is met whenever the budget allows it.
#include "platform/tools/CoordinatorFrames.h"

#include <gtest/gtest.h>

#include <random>

namespace {

// Every decoder and channel the masks name enabled, maxima frameMax.
void SetUpUnit(CCoordinatorFrames& c, uint32_t channels, uint32_t decoders, int frameMax) {
    // Gives all decoders the same mask and maximum; only the enabled bit differs, bit d standing
    // for decoder d. With decoders 0x01 just decoder 0 can serve the channels.
    for (int d = 0; d < CCoordinatorFrames::kMaxDecoders; ++d) {
        c.SetFrameMaxDecoder(d, frameMax);
        c.SetVideoMaskedDecoder(d, channels);
        c.EnableDecoder(d, (decoders >> d & 1u) != 0);
    }
    for (int k = 0; k < 16; ++k)
        c.EnableChannel(k, (channels >> k & 1u) != 0);
}

// Adds up the sixteen rates while checking each against its own maximum, then holds the sum
// against the budget. The step text names the phase that broke a limit.
void ExpectInvariants(const CCoordinatorFrames& c, const char* step) {
    int sum = 0;
    for (int k = 0; k < 16; ++k) {
        const int rate = c.GetFrameChannelRecord(k);
        sum += rate;
        if (c.GetDecoderAssociatedChannel(k) < 0) {
            EXPECT_EQ(rate, 0) << step << ": unserved channel " << k;
        }
        EXPECT_GE(rate, 0) << step;
        EXPECT_LE(rate, c.GetChannelMaximum(k)) << step << ": channel " << k;
    }
    EXPECT_LE(sum, c.GetBudget()) << step;
}

} // namespace

TEST(CoordinatorFrames, RandomWishesAndMasksKeepEveryLimit) {
    // The fixed seed repeats the same draws from run to run, so a failure can be reproduced.
    std::mt19937 rng(33);
    for (int round = 0; round < 200; ++round) {
        CCoordinatorFrames c;
        const int budget = std::uniform_int_distribution<int>(1, 240)(rng);
        ASSERT_TRUE(c.Initiate(budget, 16));
        const auto channels = std::uniform_int_distribution<uint32_t>(0, 0xFFFF)(rng);
        const auto decoders = std::uniform_int_distribution<uint32_t>(0, 0xFF)(rng);
        const int frameMax = std::uniform_int_distribution<int>(1, 30)(rng);
        SetUpUnit(c, channels, decoders, frameMax);
        ExpectInvariants(c, "set-up");
        for (int step = 0; step < 40; ++step) {
            const int channel = std::uniform_int_distribution<int>(0, 15)(rng);
            // Wishes reach below zero and above the largest possible maximum of 30, so both ends
            // of the clamping are exercised.
            const int wish = std::uniform_int_distribution<int>(-5, 40)(rng);
            const int got = c.Coordinate(channel, wish);
            if (c.GetDecoderAssociatedChannel(channel) < 0) {
                EXPECT_EQ(got, -1);
            } else {
                EXPECT_EQ(got, c.GetFrameChannelRecord(channel));
            }
            ExpectInvariants(c, "coordinate");
            // Runs at steps 9, 19, 29 and 39. Channels are only switched off here, while a decoder
            // is switched on at 9 and 29 and off at 19 and 39.
            if (step % 10 == 9) {
                // Switching a channel or a decoder out mid-way keeps the limits too.
                c.EnableChannel(std::uniform_int_distribution<int>(0, 15)(rng), false);
                c.EnableDecoder(std::uniform_int_distribution<int>(0, 7)(rng), step % 20 == 9);
                ExpectInvariants(c, "switch");
                c.BalanceFrames();
                ExpectInvariants(c, "balance");
            }
        }
    }
}

TEST(CoordinatorFrames, AWishIsMetWhileTheBudgetAllowsAndTheOthersGiveWay) {
    CCoordinatorFrames c;
    ASSERT_TRUE(c.Initiate(60, 16));
    SetUpUnit(c, 0x000F, 0x01, 30); // four channels on one decoder of 30
    // 60 frames over four channels give 15 each. Together that is twice the decoder's 30, so the
    // maximum limits a single channel, not the decoder's total.
    c.BalanceFrames();
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(c.GetFrameChannelRecord(k), 15) << k;
    EXPECT_EQ(c.GetFrameChannelRecord(4), 0) << "outside the mask";

    // Channel 0 rises from 15 to 30 with the budget already spent, so the other three drop from 45
    // frames together to 30.
    EXPECT_EQ(c.Coordinate(0, 30), 30);
    // 15 frames came back from the others, the largest first, none below 1.
    EXPECT_EQ(c.GetFrameChannelRecord(1) + c.GetFrameChannelRecord(2) + c.GetFrameChannelRecord(3), 30);
    EXPECT_EQ(c.Coordinate(0, 99), 30) << "cut to the decoder's maximum";
    EXPECT_EQ(c.Coordinate(4, 10), -1) << "a channel no decoder serves";
}

TEST(CoordinatorFrames, ATightBudgetKeepsOneFramePerChannelBeforeTheWish) {
    CCoordinatorFrames c;
    ASSERT_TRUE(c.Initiate(10, 16));
    SetUpUnit(c, 0x00FF, 0x01, 30);
    c.BalanceFrames(); // eight channels: 2, 2, 1, 1, 1, 1, 1, 1
    EXPECT_EQ(c.GetFrameChannelRecord(0), 2);
    EXPECT_EQ(c.GetFrameChannelRecord(7), 1);
    // Of 10 frames, seven are held back for the other channels, which leaves 3 of the 20 wished
    // for.
    EXPECT_EQ(c.Coordinate(3, 20), 3) << "the other seven keep one frame each";
    for (int k = 0; k < 8; ++k)
        if (k != 3) {
            EXPECT_EQ(c.GetFrameChannelRecord(k), 1) << k;
        }
}

TEST(CoordinatorFrames, RefusedSetUpsAndDisabledParts) {
    CCoordinatorFrames c;
    // A budget of 0 and a seventeenth channel are both refused, and the object still reports no
    // decoders afterwards.
    EXPECT_FALSE(c.Initiate(0, 16));
    EXPECT_FALSE(c.IsInitiated());
    EXPECT_FALSE(c.Initiate(30, 17));
    EXPECT_EQ(c.GetCountDecoders(), 0);
    ASSERT_TRUE(c.Initiate(30, 16));
    EXPECT_EQ(c.GetCountDecoders(), CCoordinatorFrames::kMaxDecoders);
    SetUpUnit(c, 0x0003, 0x01, 25);
    EXPECT_EQ(c.Coordinate(1, 20), 20);
    // Disabling the only enabled decoder takes effect at once: the rate of 20 drops to 0 without a
    // call to BalanceFrames.
    c.EnableDecoder(0, false);
    EXPECT_EQ(c.GetFrameChannelRecord(1), 0) << "a disabled decoder serves nobody";
    EXPECT_EQ(c.GetDecoderAssociatedChannel(1), -1);
    c.EnableDecoder(0, true);
    c.EnableChannel(0, false);
    EXPECT_EQ(c.Coordinate(0, 5), -1) << "a disabled channel";
    // The new maximum of 8 wins although channel 1 is now the only enabled channel and the budget
    // is 30.
    c.SetFrameMaxDecoder(0, 8);
    EXPECT_EQ(c.Coordinate(1, 20), 8) << "a lower maximum cuts the rate";
    c.Release();
    EXPECT_FALSE(c.IsInitiated());
    EXPECT_EQ(c.GetFrameChannelRecord(1), 0);
}
