// The Motion page's byte rules: sensitivity, sizes and qualities, the Advanced dialog's
// gathering, the reading of old capture files, and the frame-rate coordination set-up.
#include "source/center/setup/FrameRateRules.h"
#include "source/center/setup/MotionRules.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>

// The slider runs against the sensitivity in steps of 5: position = 11 - sensitivity / 5, so 40
// gives 3 and 25 gives 6. Both directions are checked because a value has to survive the trip to
// the slider and back.
TEST(MotionRules, SensitivityAndSliderPositions) {
    const struct { int sensitivity, position; } pairs[] = {{50, 1}, {5, 10}, {40, 3}, {25, 6}};
    for (const auto& p : pairs) {
        EXPECT_EQ(SensitivityToPosition(p.sensitivity), p.position) << p.sensitivity;
        EXPECT_EQ(PositionToSensitivity(p.position), p.sensitivity) << p.position;
    }
}

// The return value tells whether the file was shorter than the full 128 bytes. The same capture is
// used for all three reads, so what one read leaves in place is what the next is checked against,
// and their order matters.
TEST(MotionRules, CaptureFilesShorterThan128BytesKeepTheirTailAndPresetTransferQuality) {
    tagCAPTURE_SETUP capture;
    std::memset(&capture, 0x11, sizeof capture);
    std::vector<uint8_t> file(124, 0x22);
    EXPECT_TRUE(ReadCaptureBytes(capture, file.data(), file.size()));
    // The quality byte lies at offset 124, just behind a file of 124 bytes. It gets the preset 2
    // and does not keep the 0x11 it had before, unlike the rest of the tail.
    EXPECT_EQ(capture.bTrsQuality, 2);
    EXPECT_EQ(capture.abRest[0], 0x11);
    file.assign(100, 0x33);
    EXPECT_TRUE(ReadCaptureBytes(capture, file.data(), file.size()));
    EXPECT_EQ(capture.abMono[7], 0x22) << "bytes 100..123 as they were";
    file.assign(128, 0x44);
    file[124] = 5;
    EXPECT_FALSE(ReadCaptureBytes(capture, file.data(), file.size()));
    EXPECT_EQ(capture.bTrsQuality, 5);
}

// Selection 0 is the small size and 1 the large one, stored as 0 and 2 in the size bytes. The
// steps build on each other: each call starts from the sizes the one before has written.
TEST(MotionRules, SizesQualitiesAndTheFrameRateQuestion) {
    tagCAPTURE_SETUP capture{};
    tagADJUST_EXT adjust{};
    capture.nWidth = 320;
    capture.nHeight = 240;
    const uint16_t inUse = 0x0005; // cameras 1 and 3
    // Bit n of the mask stands for camera n + 1, and only the cameras in it are compared. The
    // result is the shared selection, or -1 when they differ.
    EXPECT_EQ(ExtendedSizeSelection(capture, adjust, inUse), 0);
    adjust.abSize[2] = 2;
    EXPECT_EQ(ExtendedSizeSelection(capture, adjust, inUse), -1) << "camera 3 differs";
    adjust.abSize[2] = 0;
    adjust.abSize[1] = 2;
    EXPECT_EQ(ExtendedSizeSelection(capture, adjust, inUse), 0) << "camera 2 is not in use";

    EXPECT_TRUE(ApplyCaptureSizeSelection(capture, adjust, 1, inUse, false));
    EXPECT_EQ(capture.nWidth, 640);
    EXPECT_EQ(capture.bSize, 2);
    // Index 15 is camera 16, which is not in the mask: a size chosen on the page is written to all
    // cameras, in use or not.
    EXPECT_EQ(adjust.anImageSizeX[15], 640);
    EXPECT_EQ(adjust.anImageSizeY[15], 480);
    EXPECT_FALSE(ApplyCaptureSizeSelection(capture, adjust, 1, inUse, false)) << "nothing changes";
    // The last argument switches to the wider unit, where the small size is 360 instead of 320.
    EXPECT_TRUE(ApplyCaptureSizeSelection(capture, adjust, 0, inUse, true));
    EXPECT_EQ(capture.nWidth, 360);

    // The question needs all three conditions. Each of the next three calls changes one number of
    // this one, and that is enough to drop it.
    EXPECT_TRUE(AsksFrameRateQuestion(640, 320, 2));
    EXPECT_FALSE(AsksFrameRateQuestion(640, 320, 1));
    EXPECT_FALSE(AsksFrameRateQuestion(640, 640, 2));
    EXPECT_FALSE(AsksFrameRateQuestion(320, 320, 2));

    EXPECT_TRUE(ApplyQualitySelection(capture, adjust, true, 3, inUse));
    EXPECT_EQ(capture.bRecQuality, 3);
    EXPECT_EQ(adjust.abRecQuality[9], 3);
    // The same choice again reports no change, so the return value can tell the caller whether
    // there is anything to do.
    EXPECT_FALSE(ApplyQualitySelection(capture, adjust, true, 3, inUse));
    EXPECT_EQ(CommonValue(adjust.abRecQuality, inUse), 3);
}

// The selections are per camera, while the capture record holds one value for the site. The record
// takes the value most cameras in use have, and the per-camera bytes keep their differences.
TEST(MotionRules, TheAdvancedGatheringTakesTheMostFrequentValueTiesToTheLarger) {
    tagCAPTURE_SETUP capture{};
    tagADJUST_EXT adjust{};
    int resolution[16], rec[16], trs[16];
    for (int c = 0; c < 16; ++c) {
        // -1 stands for a camera without a selection; the cameras in use are filled in below.
        resolution[c] = -1;
        rec[c] = trs[c] = -1;
    }
    const uint16_t twoInUse = 0x0005;
    resolution[0] = resolution[2] = 0;
    rec[0] = 1;
    rec[2] = 3; // a tie: the larger
    trs[0] = trs[2] = 4;
    GatherAdvancedSelections(capture, adjust, resolution, rec, trs, twoInUse, false);
    EXPECT_EQ(capture.bRecQuality, 3);
    EXPECT_EQ(capture.bTrsQuality, 4);
    EXPECT_EQ(CommonValue(adjust.abRecQuality, twoInUse), -1) << "the page's combo shows nothing";

    // Camera 2 joins in, so the qualities are 1, 1 and 3. The count now decides, and the larger
    // value no longer wins.
    const uint16_t threeInUse = 0x0007;
    rec[1] = 1; // two cameras at 1, one at 3
    GatherAdvancedSelections(capture, adjust, resolution, rec, trs, threeInUse, false);
    EXPECT_EQ(capture.bRecQuality, 1);

    // Camera 3 goes large: the sizes disagree, byte 1 follows cameras 2..16.
    resolution[1] = 0;
    resolution[2] = 1;
    GatherAdvancedSelections(capture, adjust, resolution, rec, trs, threeInUse, false);
    EXPECT_EQ(adjust.anImageSizeX[2], 640);
    EXPECT_EQ(adjust.abSize[2], 2);
    // Leaving out camera 1 makes the difference: its size would turn the tie into 0, 0, 2 and the
    // result into 0.
    EXPECT_EQ(capture.bSize, 2) << "cameras 2 and 3 tie between 0 and 2";
    EXPECT_EQ(capture.nWidth, 640);
    resolution[1] = resolution[2] = 1;
    resolution[0] = 1;
    GatherAdvancedSelections(capture, adjust, resolution, rec, trs, threeInUse, true);
    EXPECT_EQ(capture.nWidth, 720) << "all agree: the first camera's size";
}

// Steps move only within -127 to 126. The values just outside, 127 and -128, do not move even when
// the step points inwards, so a value set elsewhere is not altered by a click.
TEST(MotionRules, AdjustmentStepsStopShortOfTheEnds) {
    EXPECT_EQ(StepAdjustment(126, 1), 126);
    EXPECT_EQ(StepAdjustment(-127, -1), -127);
    EXPECT_EQ(StepAdjustment(127, -1), 127) << "a site's 127 stays";
    EXPECT_EQ(StepAdjustment(-128, 1), -128);
    EXPECT_EQ(StepAdjustment(0, -1), -1);
}

namespace {

// Both units get the same type, also when the count is 1; the second entry then has to be ignored
// by the code under test.
CaptureUnits Units(int count, int budget, int32_t type0) {
    CaptureUnits u;
    u.count = count;
    u.budget = budget;
    u.types[0] = type0;
    u.types[1] = type0;
    return u;
}

} // namespace

// Type 3 splits the cameras into 1-8 and 9-16, other types into alternating groups of four. With a
// single unit of type 3, cameras 9-16 are served by none, while the other types put all 16 on the
// one unit.
TEST(FrameRateRules, UnitMasksByType) {
    int32_t small[16], oneWide[16];
    for (int c = 0; c < 16; ++c)
        small[c] = oneWide[c] = 320;
    // Index 5 is bit 0x20, which belongs to the second unit's group 0xF0F0. Even so, one wide
    // camera changes the decoders of both units from 15 to 6; with a single unit they stay at 15.
    oneWide[5] = 720;
    struct Case {
        const char* name;
        CaptureUnits units;
        const int32_t* widths;
        uint32_t d0, d1, c0, c1;
    };
    const Case cases[] = {
        {"type 1", Units(1, 120, 1), small, 1, 0, 0xFFFF, 0},
        {"type 3, two units", Units(2, 240, 3), small, 0xFF, 0xFF, 0x00FF, 0xFF00},
        {"type 3, one unit", Units(1, 240, 3), small, 0xFF, 0, 0x00FF, 0},
        {"other, one unit", Units(1, 120, 0x2002), oneWide, 15, 0, 0xFFFF, 0},
        {"other, two units, small", Units(2, 240, 0x2002), small, 15, 15, 0x0F0F, 0xF0F0},
        {"other, two units, a 720-wide camera", Units(2, 240, 0x2002), oneWide, 6, 6, 0x0F0F, 0xF0F0},
    };
    for (const Case& c : cases) {
        const UnitMasks m = ComputeUnitMasks(c.units, 0xFFFF, c.widths);
        EXPECT_EQ(m.decoders[0], c.d0) << c.name;
        EXPECT_EQ(m.decoders[1], c.d1) << c.name;
        EXPECT_EQ(m.channels[0], c.c0) << c.name;
        EXPECT_EQ(m.channels[1], c.c1) << c.name;
    }
}

TEST(FrameRateRules, CapabilityRecordsAndANoBudgetSite) {
    uint8_t caps[84] = {};
    // The record is read as 32-bit numbers: the count at offset 4, the budget at 8 and the types
    // from 12 on.
    const int32_t fields[] = {0, 2, 240, 3, 3};
    std::memcpy(caps, fields, sizeof fields);
    const CaptureUnits units = ReadCaptureUnits(caps, sizeof caps);
    EXPECT_EQ(units.count, 2);
    EXPECT_EQ(units.budget, 240);
    EXPECT_EQ(units.types[1], 3);
    const int32_t tooMany = 9;
    std::memcpy(caps + 4, &tooMany, 4);
    EXPECT_EQ(ReadCaptureUnits(caps, sizeof caps).count, 0) << "a count no site has";
    // Ten bytes end inside the budget field, so nothing of the record is used.
    EXPECT_EQ(ReadCaptureUnits(caps, 10).count, 0) << "a short record";

    Coordinators coords;
    // A budget of 0 creates no coordinators, and the later calls must cope with the empty list by
    // answering false and -1.
    EXPECT_FALSE(CreateCoordinators(coords, Units(1, 0, 1)));
    EXPECT_TRUE(coords.empty());
    EXPECT_FALSE(CoordinateCamera(coords, 0, 10)) << "nothing to coordinate";
    EXPECT_EQ(CoordinatedRate(coords, 0), -1);
}

// The budget of 120 is split into 60 for each unit, and the eight cameras in use fall four to a
// unit. After each random change the limits are checked again, so a rate raised on one camera has
// to be taken from others on the same unit.
TEST(FrameRateRules, TwoUnitsKeepTheirHalfBudgetsAndTrackedCamerasStayAt13) {
    int32_t widths[16];
    for (int c = 0; c < 16; ++c)
        widths[c] = 320;
    const CaptureUnits units = Units(2, 120, 0x2002);
    Coordinators coords;
    ASSERT_TRUE(CreateCoordinators(coords, units));
    ASSERT_EQ(coords.size(), 2u);
    const uint16_t inUse = 0x00FF;
    ASSERT_TRUE(SetupCoordinators(coords, units, inUse, 30, widths));
    // The fixed seed repeats the same sequence of changes on each run, so a failure can be
    // reproduced.
    std::mt19937 rng(5);
    const uint16_t tracked = 0x0002;
    for (int step = 0; step < 100; ++step) {
        // Cameras 9-16 are drawn too although they are not in use; a wish for one of them must not
        // upset the sums.
        const int camera = std::uniform_int_distribution<int>(0, 15)(rng);
        const int wish = CapTracked(std::uniform_int_distribution<int>(1, 30)(rng), tracked, camera);
        CoordinateCamera(coords, camera, wish);
        int sum[2] = {};
        for (int c = 0; c < 16; ++c) {
            const int rate = CoordinatedRate(coords, c);
            if (!CameraInUse(inUse, c)) {
                EXPECT_EQ(rate, -1) << "camera " << c << " is served by no unit";
                continue;
            }
            ASSERT_GE(rate, 0);
            EXPECT_LE(rate, 30);
            // Bit 2 of the camera index tells the groups apart: indexes 0-3 count for unit 0 and
            // 4-7 for unit 1.
            sum[(c & 4) ? 1 : 0] += rate; // 0x0F0F on unit 0, 0xF0F0 on unit 1
        }
        EXPECT_LE(sum[0], 60);
        EXPECT_LE(sum[1], 60);
        EXPECT_LE(CoordinatedRate(coords, 1), 13);
    }
    EXPECT_EQ(CapTracked(20, tracked, 1), 13);
    EXPECT_EQ(CapTracked(20, tracked, 0), 20);
    // Balancing drops the uneven rates the loop has left and shares the budget out again: 60 / 4 =
    // 15.
    BalanceCoordinators(coords);
    EXPECT_EQ(CoordinatedRate(coords, 0), 15) << "60 frames over cameras 1-4";
}
