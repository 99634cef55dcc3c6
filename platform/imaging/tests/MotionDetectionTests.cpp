#include "platform/imaging/MotionDetectionEx.h"
#include "platform/imaging/MotionDetectionInfoEx.h"

#include "testing/TempStation.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <random>
#include <vector>

namespace {

constexpr int kW = 160;
constexpr int kH = 120;

// A grey YUY2 scene with a bright square at (x, y); noise adds a random step of up to noise
// luma levels to every pixel.
std::vector<BYTE> Scene(int x, int y, int noise, std::mt19937& rng) {
    std::vector<BYTE> p(static_cast<size_t>(kW) * kH * 2);
    std::uniform_int_distribution<int> step(-noise, noise);
    for (int row = 0; row < kH; ++row) {
        for (int col = 0; col < kW; ++col) {
            int luma = 60 + col / 4;
            if (col >= x && col < x + 24 && row >= y && row < y + 24)
                luma = 220;
            if (noise)
                luma = std::clamp(luma + step(rng), 16, 235);
            BYTE* px = &p[(static_cast<size_t>(row) * kW + col) * 2];
            px[0] = static_cast<BYTE>(luma);
            px[1] = 128;
        }
    }
    return p;
}

CMotionDetectionEx Detector(const IMGRECT& area, int sensitivity = 0) {
    CMotionDetectionEx d;
    MDSetupEx* s = d.GetSetup();
    s->nWidth[2] = kW;
    s->nHeight[2] = kH;
    s->rcArea[0][2] = area;
    s->bySensitivity[2] = static_cast<uint8_t>(sensitivity);
    EXPECT_TRUE(d.InitMotionDetect(8, 2));
    return d;
}

} // namespace

TEST(MotionDetection, FiresOnAMovingSquareAndNamesWhereItMoved) {
    std::mt19937 rng(1);
    CMotionDetectionEx d = Detector({0, 0, kW, kH});
    EXPECT_FALSE(d.MotionDetect(Scene(10, 40, 0, rng).data(), 2, nullptr, 10)); // the reference
    EXPECT_FALSE(d.MotionDetect(Scene(10, 40, 0, rng).data(), 2, nullptr, 10)); // nothing moved
    IMGRECT changed{};
    EXPECT_TRUE(d.MotionDetect(Scene(50, 40, 0, rng).data(), 2, &changed, 10));
    EXPECT_LE(changed.left, 16);
    EXPECT_GE(changed.right, 72);
    EXPECT_LE(changed.top, 40);
    EXPECT_GE(changed.bottom, 64);
    EXPECT_TRUE(d.MotionDetect(Scene(90, 40, 0, rng).data(), 2, nullptr, 10));
    EXPECT_FALSE(d.MotionDetect(Scene(90, 40, 0, rng).data(), 2, &changed, 10));
    EXPECT_EQ(changed.right, 0);
}

TEST(MotionDetection, StaysQuietOnNoise) {
    std::mt19937 rng(7);
    CMotionDetectionEx d = Detector({0, 0, kW, kH});
    d.MotionDetect(Scene(60, 60, 25, rng).data(), 2, nullptr, 10);
    for (int i = 0; i < 50; ++i)
        EXPECT_FALSE(d.MotionDetect(Scene(60, 60, 25, rng).data(), 2, nullptr, 10)) << i;
}

// Only the areas are watched: motion outside them, or a camera without areas, stays quiet.
TEST(MotionDetection, WatchesOnlyTheAreas) {
    std::mt19937 rng(3);
    CMotionDetectionEx d = Detector({100, 0, kW, 30});
    d.MotionDetect(Scene(10, 60, 0, rng).data(), 2, nullptr, 10);
    EXPECT_FALSE(d.MotionDetect(Scene(40, 60, 0, rng).data(), 2, nullptr, 10));

    CMotionDetectionEx none = Detector({0, 0, 0, 0});
    none.MotionDetect(Scene(10, 60, 0, rng).data(), 2, nullptr, 10);
    EXPECT_FALSE(none.MotionDetect(Scene(40, 60, 0, rng).data(), 2, nullptr, 10));
}

// A small area fires on half its blocks; a high sensitivity value lets a faint change pass.
TEST(MotionDetection, SmallAreasAndSensitivity) {
    std::mt19937 rng(5);
    CMotionDetectionEx small = Detector({48, 40, 64, 56}); // 2 x 2 blocks
    small.MotionDetect(Scene(10, 40, 0, rng).data(), 2, nullptr, 10);
    EXPECT_TRUE(small.MotionDetect(Scene(40, 40, 0, rng).data(), 2, nullptr, 10));

    CMotionDetectionEx dull = Detector({0, 0, kW, kH}, 200);
    dull.MotionDetect(Scene(10, 40, 0, rng).data(), 2, nullptr, 10);
    EXPECT_FALSE(dull.MotionDetect(Scene(50, 40, 0, rng).data(), 2, nullptr, 10));
}

TEST(MotionDetection, RefusesCamerasWithoutAUsableSize) {
    CMotionDetectionEx d;
    EXPECT_FALSE(d.InitMotionDetect(8, 0)); // no size set up
    EXPECT_FALSE(d.InitMotionDetect(8, 16));
    d.GetSetup()->nWidth[1] = 161; // odd width
    d.GetSetup()->nHeight[1] = 120;
    EXPECT_FALSE(d.InitMotionDetect(8, 1));
    BYTE picture[4] = {};
    EXPECT_FALSE(d.MotionDetect(picture, 0, nullptr, 10));
    EXPECT_FALSE(d.MotionDetect(picture, -1, nullptr, 10));
}

TEST(MotionSetup, WritesAndReadsTheWholeRecord) {
    testing_support::TempStation station;
    CMotionDetectionInfoEx info;
    info.GetData()->nWidth[3] = 320;
    info.GetData()->nHeight[3] = 240;
    const IMGRECT area{8, 16, 100, 120};
    ASSERT_TRUE(info.SetArea(3, 1, &area));
    info.GetData()->bySensitivity[3] = 35;
    const std::string path = (station.Root() / "MDSetup.dat").string();
    ASSERT_TRUE(info.Write(path.c_str()));

    CMotionDetectionInfoEx back;
    ASSERT_TRUE(back.Read(path.c_str()));
    EXPECT_EQ(std::memcmp(back.GetData(), info.GetData(), sizeof(MDSetupEx)), 0);
    IMGRECT r{};
    ASSERT_TRUE(back.GetArea(3, 1, &r));
    EXPECT_EQ(r.right, 100);
    EXPECT_FALSE(back.GetArea(16, 0, &r));
    EXPECT_FALSE(back.GetArea(0, 5, &r));
    // The same file through a Windows path below the station root, in another spelling.
    EXPECT_TRUE(back.Read("\\mdsetup.DAT"));
}

TEST(MotionSetup, RefusesFilesOfAnotherSizeOrWithImpossibleSizes) {
    testing_support::TempStation station;
    CMotionDetectionInfoEx info;
    info.GetData()->nWidth[0] = 352;
    const auto keep = *info.GetData();
    const auto shortFile = station.WriteFile("short.dat", std::string(1455, '\0'));
    const auto longFile = station.WriteFile("long.dat", std::string(1457, '\0'));
    EXPECT_FALSE(info.Read(shortFile.c_str()));
    EXPECT_FALSE(info.Read(longFile.c_str()));
    EXPECT_FALSE(info.Read((station.Root() / "missing.dat").c_str()));
    MDSetupEx bad{};
    bad.nWidth[5] = 100000;
    bad.nHeight[5] = 240;
    const auto badFile =
        station.WriteFile("bad.dat", std::string(reinterpret_cast<const char*>(&bad), sizeof(bad)));
    EXPECT_FALSE(info.Read(badFile.c_str()));
    EXPECT_EQ(std::memcmp(info.GetData(), &keep, sizeof(keep)), 0);
}

TEST(MotionSetup, ANewSizeScalesTheAreas) {
    CMotionDetectionInfoEx info;
    info.GetData()->nWidth[4] = 320;
    info.GetData()->nHeight[4] = 240;
    const IMGRECT a{40, 20, 160, 120};
    info.SetArea(4, 0, &a);
    ASSERT_TRUE(info.UpdateSize(640, 480, 8, 4));
    IMGRECT r{};
    info.GetArea(4, 0, &r);
    EXPECT_EQ(r.left, 80);
    EXPECT_EQ(r.top, 40);
    EXPECT_EQ(r.right, 320);
    EXPECT_EQ(r.bottom, 240);
    EXPECT_EQ(info.GetData()->nWidth[4], 640);
    EXPECT_FALSE(info.UpdateSize(0, 480, 8, 4));
    EXPECT_FALSE(info.UpdateSize(640, 480, 8, 16));
}
