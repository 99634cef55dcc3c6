/*
 * Checks how camera rates become a capture schedule of four chips with 30 slots each, 120 in all.
 * Rates go in through make_capture_channel_list or change_configuration of a BX4032Video that has
 * no board, and the result is read back from the one shared CCaptureSchedule. Because the table is
 * shared, a test that reads slots builds its own schedule first. change_configuration also takes
 * emergency rates, which change_fps_emergency brings into the effective rates when an alarm
 * starts. The helpers turn the slot table into slots per camera, cameras per chip and free slots.
 */
#include "libs/capture/BX4032Video.h"
#include "libs/capture/CaptureSchedule.h"

#include <gtest/gtest.h>

#include <array>
#include <climits>
#include <map>
#include <set>
#include <vector>

namespace {

using Rates = std::array<int, 16>;

Rates All(int rate) {
    Rates rates;
    rates.fill(rate);
    return rates;
}

const CCaptureSchedule& Schedule() {
    return CCaptureSchedule::Shared();
}

// Answers the slots in rising order, which the spacing and exact-list checks rely on. Lent slots
// are counted too, and kEmpty may be passed as the camera to find the free ones.
std::vector<int> SlotsOf(int chip, int camera) {
    std::vector<int> slots;
    for (int s = 0; s < CCaptureSchedule::kSlots; ++s) {
        if (Schedule().Slot(chip, s) == camera)
            slots.push_back(s);
    }
    return slots;
}

// Leaves out empty slots but takes in cameras that are lent to the chip or fill its leftover
// slots.
std::set<int> CamerasOf(int chip) {
    std::set<int> cameras;
    for (int s = 0; s < CCaptureSchedule::kSlots; ++s) {
        if (Schedule().Slot(chip, s) != CCaptureSchedule::kEmpty)
            cameras.insert(Schedule().Slot(chip, s));
    }
    return cameras;
}

int EmptySlots(int chip) {
    return static_cast<int>(SlotsOf(chip, CCaptureSchedule::kEmpty).size());
}

TEST(ScheduleTest, SixteenCamerasAtSevenShareTheChipsFourByFour) {
    BX4032Video video;
    Rates rates = All(7);
    video.make_capture_channel_list(rates.data());
    // Four cameras at 7 take 28 of a chip's 30 slots, which is why slots 28 and 29 stay free
    // below. The chips do not follow camera order: chip 1 gets 12 to 15.
    const std::set<int> expected[4] = {{0, 1, 2, 3}, {12, 13, 14, 15}, {8, 9, 10, 11}, {4, 5, 6, 7}};
    for (int chip = 0; chip < 4; ++chip) {
        EXPECT_EQ(CamerasOf(chip), expected[chip]) << chip;
        for (int camera : expected[chip]) {
            const auto slots = SlotsOf(chip, camera);
            ASSERT_EQ(slots.size(), 7u) << camera;
            // The four cameras take turns, so one that starts at slot 2 has 2, 6, 10 and so on up
            // to 26.
            for (size_t i = 1; i < slots.size(); ++i)
                EXPECT_EQ(slots[i] - slots[i - 1], 4) << camera;
        }
        EXPECT_EQ(Schedule().Slot(chip, 28), CCaptureSchedule::kEmpty);
        EXPECT_EQ(Schedule().Slot(chip, 29), CCaptureSchedule::kEmpty);
        EXPECT_EQ(Schedule().LentCamera(chip), CCaptureSchedule::kEmpty);
    }
    // The first camera of each chip is the one q_sort left first among equal rates.
    EXPECT_EQ(Schedule().GetAssignment(0, 0).camera, 0);
    EXPECT_EQ(Schedule().GetAssignment(1, 0).camera, 15);
    EXPECT_EQ(Schedule().GetAssignment(2, 0).camera, 11);
    EXPECT_EQ(Schedule().GetAssignment(3, 0).camera, 7);
    EXPECT_EQ(Schedule().GetAssignment(3, 0).rate, 7);
}

TEST(ScheduleTest, SixteenCamerasAtEightFillEveryChipWithLeftOversInTheFreeSlots) {
    BX4032Video video;
    // 128 slots are asked for and 120 exist. Three cameras at 8 take 24 on a chip, and the six
    // slots left go to one of the four cameras that found no room, which gets 6 instead of 8.
    Rates rates = All(8);
    video.make_capture_channel_list(rates.data());
    // (chip, its three cameras at 8 slots, the left-over camera in its six free slots)
    struct Row {
        std::set<int> cameras;
        int leftOver;
    };
    const Row rows[4] = {{{0, 1, 2}, 6}, {{13, 14, 15}, 5}, {{10, 11, 12}, 4}, {{7, 8, 9}, 3}};
    for (int chip = 0; chip < 4; ++chip) {
        for (int camera : rows[chip].cameras)
            EXPECT_EQ(SlotsOf(chip, camera).size(), 8u) << chip << " " << camera;
        EXPECT_EQ(SlotsOf(chip, rows[chip].leftOver).size(), 6u) << chip;
        EXPECT_EQ(EmptySlots(chip), 0) << chip;
        // A left-over camera has no other chip of its own, so it does not count as lent.
        EXPECT_EQ(Schedule().LentCamera(chip), CCaptureSchedule::kEmpty);
    }
}

TEST(ScheduleTest, OneCameraAtThirtyIsCutTo29AndTakesChipZeroAlone) {
    BX4032Video video;
    Rates rates{};
    rates[0] = 30;
    std::array<SIZE, 16> sizes;
    sizes.fill(SIZE{720, 240});
    Rates emergency{};
    video.change_configuration(sizes.data(), rates.data(), emergency.data());
    // The total of 30 is below 120, so the cap applies, and the caller's array carries the new
    // value.
    EXPECT_EQ(rates[0], 29); // changed in place
    EXPECT_EQ(SlotsOf(0, 0).size(), 29u);
    EXPECT_EQ(Schedule().Slot(0, 28), 0);
    EXPECT_EQ(Schedule().Slot(0, 29), CCaptureSchedule::kEmpty);
    for (int chip = 1; chip < 4; ++chip)
        EXPECT_EQ(EmptySlots(chip), 30);
    EXPECT_EQ(Schedule().LentCamera(0), CCaptureSchedule::kEmpty);
}

TEST(ScheduleTest, FreeSlotsAreLentToTheNeighbourChipsTopCamera) {
    BX4032Video video;
    Rates rates{};
    rates[0] = 16;
    rates[1] = 16;
    video.make_capture_channel_list(rates.data());
    // 32 do not fit one chip: each camera has a chip, every second slot and slot 1. Of each
    // chip's first 14 slots, the free ones are lent to the other chip's camera, which is not
    // captured there at the same time.
    const std::vector<int> own = {0, 1, 2, 4, 6, 8, 10, 12, 14, 16, 18, 20, 22, 24, 26, 28};
    // The even slots 0 to 28 make 15, so the sixteenth picture takes slot 1. That leaves these six
    // free among the first 14, while the odd slots from 15 on stay empty.
    const std::vector<int> lent = {3, 5, 7, 9, 11, 13};
    EXPECT_EQ(SlotsOf(0, 0), own);
    EXPECT_EQ(SlotsOf(1, 1), own);
    EXPECT_EQ(SlotsOf(1, 0), lent);
    EXPECT_EQ(SlotsOf(0, 1), lent);
    EXPECT_EQ(Schedule().LentCamera(0), 1);
    EXPECT_EQ(Schedule().LentCamera(1), 0);
    EXPECT_EQ(Schedule().LentCamera(2), CCaptureSchedule::kEmpty);
}

TEST(ScheduleTest, CamerasSharingOneChipLendNothing) {
    BX4032Video video;
    Rates rates{};
    rates[0] = 5;
    rates[1] = 5;
    // Ten slots fit on chip 0. At rate 5 a camera's slots are 30 / 5 = 6 apart, and the second
    // camera takes the slot after each of the first one's.
    video.make_capture_channel_list(rates.data());
    EXPECT_EQ(SlotsOf(0, 1), (std::vector<int>{0, 6, 12, 18, 24})); // placed first: the last appended
    EXPECT_EQ(SlotsOf(0, 0), (std::vector<int>{1, 7, 13, 19, 25}));
    EXPECT_EQ(Schedule().LentCamera(0), CCaptureSchedule::kEmpty);
}

TEST(ScheduleTest, RatesOutsideZeroToThirty) {
    BX4032Video video;
    // Above 30: the camera takes a chip alone and fills it; negative: never placed.
    Rates rates{};
    rates[4] = 40;
    rates[5] = -5;
    rates[6] = 10;
    // A direct call passes by the cap that change_configuration applies, so 40 arrives unchanged
    // and is limited by the chip's 30 slots.
    video.make_capture_channel_list(rates.data());
    EXPECT_EQ(SlotsOf(0, 4).size(), 30u);
    EXPECT_EQ(SlotsOf(1, 6).size(), 10u);
    for (int chip = 0; chip < 4; ++chip)
        EXPECT_TRUE(SlotsOf(chip, 5).empty());
    // Huge rates finish at once and fill a chip each; a fifth such camera finds no chip.
    Rates huge = All(0);
    for (int c = 0; c < 5; ++c)
        huge[c] = INT_MAX;
    video.make_capture_channel_list(huge.data());
    // Which four of the five get a chip depends on how equal rates are sorted, so the test asks
    // for four different cameras out of 0 to 4.
    std::set<int> scheduled;
    for (int chip = 0; chip < 4; ++chip) {
        const std::set<int> cameras = CamerasOf(chip);
        ASSERT_EQ(cameras.size(), 1u) << chip;
        EXPECT_EQ(SlotsOf(chip, *cameras.begin()).size(), 30u) << chip;
        scheduled.insert(*cameras.begin());
    }
    EXPECT_EQ(scheduled.size(), 4u);
    EXPECT_LT(*scheduled.rbegin(), 5);
}

TEST(ScheduleTest, QuickSortOrdersByRateHighestFirstInItsOwnOrderForTies) {
    BX4032Video video;
    // Each pair is a camera and its rate; the sort goes by the rate and has to move both together.
    int pairs[16][2];
    for (int c = 0; c < 16; ++c) {
        pairs[c][0] = c;
        pairs[c][1] = c < 4 ? 0 : 7;
    }
    video.q_sort(pairs, 0, 15);
    // Ties do not keep camera order: 15 to 12 come before 4 to 11. This matters because the sorted
    // order decides which chip a camera lands on, so a sort with another tie order would move
    // cameras between chips.
    const int expected[16] = {15, 14, 13, 12, 4, 5, 6, 7, 8, 9, 10, 11, 3, 2, 1, 0};
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(pairs[i][0], expected[i]) << i;

    const int rates[16] = {3, 9, 1, 30, 0, 5, 5, 12, 2, 8, 7, 4, 6, 11, 10, 29};
    for (int c = 0; c < 16; ++c) {
        pairs[c][0] = c;
        pairs[c][1] = rates[c];
    }
    video.q_sort(pairs, 0, 15);
    for (int i = 1; i < 16; ++i)
        EXPECT_GE(pairs[i - 1][1], pairs[i][1]) << i;
    video.q_sort(pairs, -1, 15); // refused
    video.q_sort(pairs, 5, 2);   // nothing to sort
}

TEST(ScheduleTest, CheckAssignedChCapsOnlyBelowTheBoardTotal) {
    struct Case {
        Rates in;
        Rates out;
    };
    Rates lone{};
    lone[0] = 30;
    lone[1] = 45;
    lone[2] = -100;
    // The sum is 30 + 45 - 100 = -25, which is below 120, so 30 and 45 drop to 29 while the
    // negative rate stays as it is.
    Rates loneOut = lone;
    loneOut[0] = 29;
    loneOut[1] = 29;
    Rates full = All(8); // 128: left alone
    Rates edge = All(0);
    edge[0] = 30;
    edge[1] = 30;
    edge[2] = 30;
    edge[3] = 30; // exactly 120: left alone
    const Case cases[] = {{lone, loneOut}, {full, full}, {edge, edge}};
    for (const Case& c : cases) {
        Rates rates = c.in;
        CCaptureSchedule::CheckAssignedCh(rates.data());
        EXPECT_EQ(rates, c.out);
    }
    // Wrapped to 32 bits, sixteen times INT_MAX would be -16, which is below 120 and would cut
    // these rates to 29.
    Rates big = All(INT_MAX); // the sum does not overflow into a small number
    CCaptureSchedule::CheckAssignedCh(big.data());
    EXPECT_EQ(big[0], INT_MAX);
}

TEST(ScheduleTest, GetSmallerChFindsTheHighestCameraAndItsSlots) {
    BX4032Video video;
    int row[30];
    std::fill(std::begin(row), std::end(row), -1);
    // Starts at a value that cannot be the answer, so the 0 below proves that the count is written
    // even when no camera is found.
    int count = 99;
    EXPECT_EQ(video.get_smaller_ch(row, &count), -1);
    EXPECT_EQ(count, 0);
    row[3] = 4;
    row[7] = 9;
    row[8] = 2;
    row[20] = 9;
    // Despite the method's name the highest camera number wins: 9 over 4 and 2, counted in slots 7
    // and 20.
    EXPECT_EQ(video.get_smaller_ch(row, &count), 9);
    EXPECT_EQ(count, 2);
}

TEST(ScheduleTest, EmergencyTakesTheExcessFromTheHighestCamerasWithoutAlarm) {
    BX4032Video video;
    Rates normal = All(7);
    Rates emergency = All(7);
    emergency[3] = 30;
    std::array<SIZE, 16> sizes;
    sizes.fill(SIZE{720, 240});
    Rates rates = normal;
    video.change_configuration(sizes.data(), rates.data(), emergency.data());
    video.change_fps_emergency(3, true);
    EXPECT_EQ(video.GetEmergencyCount(), 1);
    // Fifteen cameras at 7 and one at 30 make 135, which is 15 too many. Going down from camera 15
    // and leaving each at least 1, cameras 15 and 14 give 6 each and camera 13 gives the last 3.
    std::map<int, int> changed = {{3, 30}, {13, 4}, {14, 1}, {15, 1}};
    int total = 0;
    for (ULONG c = 0; c < 16; ++c) {
        const int expected = changed.count(static_cast<int>(c)) ? changed[static_cast<int>(c)] : 7;
        EXPECT_EQ(video.GetEffectiveRate(c), expected) << c;
        total += video.GetEffectiveRate(c);
    }
    EXPECT_EQ(total, 120);
    // Camera 3 at 30 has a chip to itself.
    int chipOf3 = -1;
    // The chip is searched for because its number depends on the sorting, while 30 slots mean the
    // whole chip.
    for (int chip = 0; chip < 4; ++chip) {
        if (SlotsOf(chip, 3).size() == 30u)
            chipOf3 = chip;
    }
    EXPECT_NE(chipOf3, -1);
}

TEST(ScheduleTest, EmergencyCountGoingNegativeIsOnlyResetByTheNextCall) {
    BX4032Video video;
    // Ending an alarm that never began takes the count to -1. The next call just puts it back to 0
    // without counting its own alarm, so a third call is needed to reach 1.
    video.change_fps_emergency(2, false);
    EXPECT_EQ(video.GetEmergencyCount(), -1);
    video.change_fps_emergency(2, true);
    EXPECT_EQ(video.GetEmergencyCount(), 0); // reset, nothing else
    video.change_fps_emergency(2, true);
    EXPECT_EQ(video.GetEmergencyCount(), 1);
}

TEST(ScheduleTest, EmergencyAlarmsEverywhereTakeFromAlarmedCamerasToo) {
    BX4032Video video;
    Rates normal = All(5);
    // With all sixteen in alarm 40 must go, and no camera without alarm is left to give. A camera
    // at 10 that keeps 1 gives 9, so camera 15 alone cannot cover it.
    Rates emergency = All(10); // 160 when every camera is in alarm
    std::array<SIZE, 16> sizes;
    sizes.fill(SIZE{720, 240});
    video.change_configuration(sizes.data(), normal.data(), emergency.data());
    for (int c = 0; c < 16; ++c)
        video.change_fps_emergency(c, true);
    int total = 0;
    for (ULONG c = 0; c < 16; ++c)
        total += video.GetEffectiveRate(c);
    EXPECT_EQ(total, 120);
    EXPECT_EQ(video.GetEffectiveRate(15), 1);
    EXPECT_EQ(video.GetEffectiveRate(0), 10);
}

TEST(ScheduleTest, BadArgumentsChangeNothing) {
    BX4032Video video;
    Rates rates = All(7);
    // Gives the table known contents, so that the calls below can be seen to have left it alone.
    video.make_capture_channel_list(rates.data());
    video.change_configuration(nullptr, nullptr, nullptr);
    video.change_fps_emergency(16, true);
    video.change_fps_emergency(-1, true);
    video.make_capture_channel_list(nullptr);
    EXPECT_EQ(video.GetEmergencyCount(), 0);
    EXPECT_EQ(CamerasOf(0), (std::set<int>{0, 1, 2, 3}));
    // Without a board there are no device tables: these only answer.
    EXPECT_TRUE(video.assign_ch(2));
    video.set_disabled_ch(nullptr);
    video.set_skip_frame(3);
}

} // namespace
