/*
 * Checks how a camera's areas and gates go into a tagGUARD_CAMERA record and back, and how the
 * camera holds and runs them. FullCamera fills every slot and Record writes a camera out, so a
 * round trip can be compared byte for byte. The load tests give FromRecord an empty record, one of
 * wild bytes and one of shapes off the picture. The last two tests work on the camera directly:
 * the limits of six areas and three gates, what Reset keeps, and synthetic pictures taken from
 * learning to motion.
 */
#include "source/center/analytics/CameraAnalytics.h"
#include "source/center/analytics/tests/SyntheticPicture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>

namespace {

// A camera with every area and gate in use and every setting away from its default.
std::unique_ptr<CCameraAnalytics> FullCamera() {
    auto camera = std::make_unique<CCameraAnalytics>();
    camera->SetPictureSize(352, 240);
    camera->SetControlOutput(16);
    camera->SetSoundDuration(25);
    for (int i = 0; i < CCameraAnalytics::kMaxAreas; ++i) {
        // AddArea returns the index of the slot it filled. The last rectangle, for i = 5, is {250,
        // 150, 315, 195}, so all six lie inside 352 x 240.
        EXPECT_EQ(camera->AddArea({i * 50, i * 30, i * 50 + 60 + i, i * 30 + 40 + i}), i);
        CAreaDetector& a = camera->Area(i);
        a.SetBlockSize(5 + i, 6 + i);
        // Area 0 gets -1, the one value below 1 that SetRefresh keeps; the others get 60 to 300,
        // inside its range.
        a.SetRefresh(i == 0 ? -1 : 60 * i);
        a.SetSensitivity(0.1f + 0.1f * static_cast<float>(i));
        a.SetEmail(i % 2);
        a.SetDialOut((i + 1) % 2);
        a.SetActiveHours(i * 3);
        a.SetMotionLength(i + 1);
        // The paths are 214 to 219 characters long and differ in length from area to area, so a
        // mix-up between areas or a shortened path would show.
        a.SetSoundPath(std::string("c:\\sounds\\") + std::string(200 + i, 'w') + ".wav");
        // Area 5 gets 40 characters, more than the 29 a record keeps, so the round trip also
        // covers a name that is cut.
        a.SetName(i == 5 ? std::string(40, 'n') : "Door " + std::to_string(i));
    }
    const analytics::Point lines[3][2] = {
        {{40, 50}, {160, 50}}, {{300, 20}, {310, 200}}, {{0, 0}, {351, 239}}};
    for (int i = 0; i < CCameraAnalytics::kMaxGates; ++i) {
        EXPECT_EQ(camera->AddGate(lines[i][0], lines[i][1]), i);
        CGateDetector& g = camera->Gate(i);
        g.SetCounting(30 + 20 * i, i + 1, 5 + i, 5 + 2 * i);
        // The line AddGate took is given again after SetCounting, so that the gate is placed with
        // its final settings before its blocks are compared.
        g.SetLine(lines[i][0], lines[i][1], 352, 240);
        g.SetRefresh(100 + i);
        g.SetSensitivity(0.9f);
        g.SetCount(7 * i + 1);
        g.SetName(i == 2 ? std::string(60, 'g') : "Gate " + std::to_string(i));
    }
    return camera;
}

tagGUARD_CAMERA Record(const CCameraAnalytics& camera) {
    tagGUARD_CAMERA record;
    // The record starts uninitialised, so ToRecord has to write every byte of it, unused fields
    // included; otherwise the memcmp of two records could differ by leftover stack bytes.
    camera.ToRecord(record);
    return record;
}

} // namespace

// Writes a full camera, loads the record into a second camera and writes that one too. Names are
// already cut in the first record, so both records can match exactly even though the first
// camera's names were longer.
TEST(CameraAnalytics, RecordRoundTripIsByteExact) {
    const auto camera = FullCamera();
    const tagGUARD_CAMERA first = Record(*camera);
    EXPECT_EQ(first.areaCount, 6);
    EXPECT_EQ(first.gateCount, 3);
    EXPECT_EQ(first.areas[2].blockW1, first.areas[2].blockW);
    // Area 2 was given blocks of 5 + 2 by 6 + 2 pixels, hence 8.
    EXPECT_EQ(first.areas[2].blockH, 8);
    EXPECT_EQ(std::strlen(first.areas[5].name), 29u);
    EXPECT_EQ(std::strlen(first.gates[2].name), 29u);
    EXPECT_EQ(first.gates[0].motionLength, 0);
    EXPECT_EQ(first.gates[0].scope, camera->Gate(0).GetScope());
    EXPECT_EQ(first.gates[1].count, 8);

    auto again = std::make_unique<CCameraAnalytics>();
    again->Reset();
    again->FromRecord(first);
    const tagGUARD_CAMERA second = Record(*again);
    EXPECT_EQ(std::memcmp(&first, &second, sizeof first), 0);
    // The gates are placed with their own block size.
    EXPECT_EQ(again->Gate(1).GetStartBlock(), camera->Gate(1).GetStartBlock());
    EXPECT_EQ(again->Gate(1).GetEndBlock(), camera->Gate(1).GetEndBlock());
    // State 1 means no background has been taken yet: a loaded area must learn from new pictures
    // before it can report motion.
    EXPECT_EQ(again->Area(3).GetState(), 1);
}

// Without areas or gates the record's 704 x 480 is not taken over and the camera still answers to
// 352 x 240, while control output and sound duration are restored.
TEST(CameraAnalytics, EmptyRecordRestoresTheHeaderOnly) {
    tagGUARD_CAMERA record{};
    record.pictureWidth = 704;
    record.pictureHeight = 480;
    record.controlOutput = 3;
    record.soundDuration = 4;
    CCameraAnalytics camera;
    camera.FromRecord(record);
    EXPECT_FALSE(camera.HasAreas());
    EXPECT_EQ(camera.GetGateCount(), 0);
    EXPECT_FALSE(camera.CheckPictureSize(704, 480));
    EXPECT_TRUE(camera.CheckPictureSize(352, 240));
    EXPECT_EQ(camera.GetControlOutput(), 3);
    EXPECT_EQ(camera.GetSoundDuration(), 4);
}

TEST(CameraAnalytics, HostileRecordIsReadWithinItsBounds) {
    tagGUARD_CAMERA record;
    // Each int not set below is then 0x41414141, about 1.09 billion, a value no count or
    // coordinate of a picture could have.
    std::memset(&record, 'A', sizeof record); // names without NUL, counts and rectangles wild
    record.areaCount = 1000;
    record.gateCount = 1000;
    record.pictureWidth = 100;
    record.pictureHeight = 80;
    // Area 0 is made valid again, 10..70 in a 100 x 80 picture, so that only its sensitivity and
    // its unterminated name are bad and their handling can be checked alone.
    record.areas[0] = {};
    record.areas[0].left = record.areas[0].top = 10;
    record.areas[0].right = record.areas[0].bottom = 70;
    record.areas[0].sensitivity = std::numeric_limits<float>::quiet_NaN();
    std::memset(record.areas[0].name, 'x', sizeof record.areas[0].name);
    // The width would be 2^32 - 1, so a plain int subtraction of the sides would overflow.
    record.areas[1].left = INT32_MIN; // wider than an int
    record.areas[1].right = INT32_MAX;
    record.gates[0] = {};
    record.gates[0].startX = 10;
    record.gates[0].startY = 10;
    record.gates[0].endX = 90;
    record.gates[0].endY = 70;
    record.gates[0].sensitivity = std::numeric_limits<float>::infinity();
    std::memset(record.gates[0].name, 'y', sizeof record.gates[0].name);
    record.gates[1].startX = INT32_MIN;
    record.gates[1].endX = INT32_MAX;

    CCameraAnalytics camera;
    camera.FromRecord(record);
    // The counts of 1000 are held to the 6 areas and 3 gates that the record has room for.
    ASSERT_EQ(camera.GetAreaCount(), CCameraAnalytics::kMaxAreas);
    ASSERT_EQ(camera.GetGateCount(), CCameraAnalytics::kMaxGates);
    EXPECT_EQ(camera.Area(0).GetSensitivity(), 0.5f);
    EXPECT_EQ(camera.Area(0).GetName(), std::string(29, 'x'));
    EXPECT_EQ(camera.Gate(0).GetSensitivity(), 0.5f);
    EXPECT_EQ(camera.Gate(0).GetName(), std::string(29, 'y'));

    // Pictures of the record's size, and a smaller one, are processed without reading outside:
    // only the areas and gates that lie inside a picture look at it.
    SyntheticPicture right(100, 80);
    SyntheticPicture small(30, 30);
    // Learning takes two pictures, so three rounds are enough for area 0 to reach state 0. The 30
    // x 30 picture cannot hold its 10..70 rectangle and must not count towards them.
    for (int i = 0; i < 3; ++i) {
        camera.ProcessAny(right.Data(), right.width, right.height, 1);
        EXPECT_FALSE(camera.ProcessAny(small.Data(), small.width, small.height, 1));
        for (int g = 0; g < camera.GetGateCount(); ++g)
            camera.Gate(g).Process(small.Data(), small.width, small.height, 1);
    }
    EXPECT_EQ(camera.Area(0).GetState(), 0) << "the area inside the picture learnt it";
    EXPECT_EQ(camera.Area(1).GetState(), 1) << "the area outside it never looked";
}

TEST(CameraAnalytics, AreasAndGatesOutsideThePictureSurviveALoadAndASave) {
    // A site's record whose shapes lie partly or wholly outside its picture size, or are inverted.
    tagGUARD_CAMERA record{};
    record.pictureWidth = 352;
    record.pictureHeight = 240;
    record.areaCount = 4;
    record.gateCount = 3;
    const analytics::Rect areas[] = {
        {-20, -10, 400, 300}, // larger than the picture
        {500, 300, 600, 400}, // wholly outside
        {50, 40, 30, 20},     // inverted
        {INT32_MIN, 0, INT32_MAX, 10},
    };
    for (int i = 0; i < record.areaCount; ++i) {
        tagGUARD_AREA_ENTRY& e = record.areas[i];
        e.left = areas[i].left;
        e.top = areas[i].top;
        e.right = areas[i].right;
        e.bottom = areas[i].bottom;
        e.refresh = 5;
        e.sensitivity = 0.5f;
        e.blockW = e.blockW1 = 10;
        e.blockH = e.blockH1 = 10;
        e.motionLength = 1;
    }
    // The first gate starts left of the picture, the second lies wholly beyond 352 x 240, and the
    // third spans the full int range on both axes.
    const analytics::Point gates[3][2] = {
        {{-30, 20}, {100, 20}}, {{400, 300}, {500, 260}}, {{INT32_MIN, INT32_MAX}, {INT32_MAX, INT32_MIN}}};
    for (int i = 0; i < record.gateCount; ++i) {
        tagGUARD_GATE_ENTRY& e = record.gates[i];
        e.startX = gates[i][0].x;
        e.startY = gates[i][0].y;
        e.endX = gates[i][1].x;
        e.endY = gates[i][1].y;
        e.weight = 1;
        e.enabled = 1;
        e.refresh = 5;
        e.sensitivity = 0.5f;
        e.blockW = e.blockH = 5;
    }
    auto camera = std::make_unique<CCameraAnalytics>();
    camera->FromRecord(record);
    // No shape is dropped for lying outside the picture; the loops below check that none is
    // clipped or turned round either, so saving does not alter a site's setup.
    ASSERT_EQ(camera->GetAreaCount(), 4);
    ASSERT_EQ(camera->GetGateCount(), 3);
    const tagGUARD_CAMERA back = Record(*camera);
    for (int i = 0; i < record.areaCount; ++i) {
        EXPECT_EQ(back.areas[i].left, areas[i].left) << i;
        EXPECT_EQ(back.areas[i].top, areas[i].top) << i;
        EXPECT_EQ(back.areas[i].right, areas[i].right) << i;
        EXPECT_EQ(back.areas[i].bottom, areas[i].bottom) << i;
    }
    for (int i = 0; i < record.gateCount; ++i) {
        EXPECT_EQ(back.gates[i].startX, gates[i][0].x) << i;
        EXPECT_EQ(back.gates[i].startY, gates[i][0].y) << i;
        EXPECT_EQ(back.gates[i].endX, gates[i][1].x) << i;
        EXPECT_EQ(back.gates[i].endY, gates[i][1].y) << i;
    }
    // Read again, the written record gives itself back.
    auto again = std::make_unique<CCameraAnalytics>();
    again->FromRecord(back);
    const tagGUARD_CAMERA second = Record(*again);
    // The two written records are compared with each other, not with the hand-made one, which
    // leaves many of its fields at zero.
    EXPECT_EQ(std::memcmp(&back, &second, sizeof back), 0);
}

TEST(CameraAnalytics, AreasAndGatesBeyondTheLimitAreRefused) {
    CCameraAnalytics camera;
    camera.SetPictureSize(352, 240);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(camera.AddArea({0, 0, 20, 20}), i);
    // A refused call returns -1 and leaves the slots as they were: area 5 keeps its 20 x 20
    // rectangle instead of taking the 40 x 40 one.
    EXPECT_EQ(camera.AddArea({0, 0, 40, 40}), -1);
    EXPECT_EQ(camera.GetAreaCount(), 6);
    EXPECT_EQ(camera.Area(5).GetRect(), (analytics::Rect{0, 0, 20, 20}));
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(camera.AddGate({50, 50}, {100, 100}), i);
    EXPECT_EQ(camera.AddGate({10, 10}, {20, 20}), -1);
    EXPECT_EQ(camera.GetGateCount(), 3);
    // Default names count from 1, so index 0 is "Area1".
    EXPECT_EQ(camera.Area(0).GetName(), "Area1");
    EXPECT_EQ(camera.Area(5).GetName(), "Area6");

    camera.SetControlOutput(5);
    camera.Area(0).SetRefresh(77);
    camera.Area(0).SetEmail(1);
    camera.Reset();
    EXPECT_FALSE(camera.HasAreas());
    EXPECT_EQ(camera.GetGateCount(), 0);
    EXPECT_EQ(camera.GetControlOutput(), 0);
    // Area 0 can still be reached with a count of zero. Reset disables it and clears its email
    // flag, but its refresh of 77 stays, so a caller wanting defaults has to set them.
    EXPECT_FALSE(camera.Area(0).IsEnabled());
    EXPECT_EQ(camera.Area(0).GetEmail(), 0);
    EXPECT_EQ(camera.Area(0).GetRefresh(), 77) << "settings stay";
}

TEST(CameraAnalytics, ProcessAreasMarksTheMovingOnes) {
    CCameraAnalytics camera;
    camera.SetPictureSize(120, 40);
    camera.AddArea({0, 0, 40, 40});
    camera.AddArea({40, 0, 80, 40});
    camera.AddArea({80, 0, 120, 40});
    for (int i = 0; i < 3; ++i)
        camera.Area(i).SetBlockSize(5, 5);
    SyntheticPicture grey(120, 40);
    // Starts at -1 throughout, so an entry ProcessAreas leaves alone can be told from one it
    // marks.
    int moving[6] = {-1, -1, -1, -1, -1, -1};
    EXPECT_EQ(camera.ProcessAreas(grey.Data(), 120, 40, 1, moving), 0);
    // The first two pictures are used for learning and give no motion; only from the third on is a
    // picture compared with the background.
    EXPECT_EQ(camera.ProcessAreas(grey.Data(), 120, 40, 1, moving), 0);
    EXPECT_FALSE(camera.ProcessAny(grey.Data(), 120, 40, 1));
    // The square covers x 90..109 and y 10..29, wholly inside the third area (80..119), so one
    // area moves.
    SyntheticPicture square = SyntheticPicture(120, 40).Square(90, 10, 20);
    EXPECT_EQ(camera.ProcessAreas(square.Data(), 120, 40, 1, moving), 1);
    EXPECT_EQ(moving[0], -1);
    // A moving area's index goes into its own slot, not packed to the front: entry 2 becomes 2
    // while entry 0 stays -1.
    EXPECT_EQ(moving[2], 2);
    // The same picture still counts as motion the second time, because a picture with motion does
    // not become the background.
    EXPECT_TRUE(camera.ProcessAny(square.Data(), 120, 40, 1));
    camera.StartLearningAll();
    EXPECT_EQ(camera.Area(1).GetState(), 1);
}
