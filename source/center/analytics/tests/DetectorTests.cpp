#include "source/center/analytics/AreaDetector.h"
#include "source/center/analytics/BlockMotionDetector.h"
#include "source/center/analytics/ObjectDetector.h"
#include "source/center/analytics/tests/SyntheticPicture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

namespace {

// An area over the picture with a seconds clock the test drives.
struct Area {
    uint32_t now = 100;
    CAreaDetector detector;
    Area(const analytics::Rect& rect, int block) {
        detector.SetClock([this] { return now; });
        detector.Enable(true);
        detector.SetBlockSize(block, block);
        detector.SetRect(rect);
        detector.StartLearning();
    }
    int Process(const SyntheticPicture& p) { return detector.Process(p.Data(), p.width, p.height, p.bpp); }
};

// A detector whose cell plane the test reads.
class CellsOf : public CBlockMotionDetector {
public:
    std::vector<int16_t> Cells(const SyntheticPicture& picture, const SyntheticPicture& background,
                               const analytics::Rect& rect) {
        SetAreaSize(rect.Width(), rect.Height());
        CopyBackground(background.Data(), background.width, background.bpp, rect);
        Difference(picture.Data(), picture.width, picture.bpp, rect);
        return {m_cells.Data(), m_cells.Data() + m_cells.Size()};
    }
    // The scores Detect gives cells of these differences (a plane of 16 x values.size() / 16).
    std::vector<int16_t> Scores(const std::vector<int16_t>& values, int threshold, float& noise) {
        SetAreaSize(32, static_cast<int>(values.size() / 16) * 2);
        m_cells.Allocate(16, static_cast<int>(values.size() / 16));
        std::copy(values.begin(), values.end(), m_cells.Data());
        ComputeNoise();
        noise = GetNoise();
        SetThreshold(threshold);
        Detect();
        return {m_cells.Data(), m_cells.Data() + m_cells.Size()};
    }
};

class ListOnly : public CObjectDetector {
public:
    int Detect() override { return 0; }
};

} // namespace

TEST(AreaDetector, NoisyGreyThenBrightSquareGivesOneObject) {
    for (int bpp : {1, 3}) {
        SCOPED_TRACE(bpp);
        Area area({0, 0, 64, 64}, 5);
        EXPECT_EQ(area.detector.GetState(), 1);
        EXPECT_EQ(area.Process(SyntheticPicture(64, 64, bpp).Noise(0)), 0);
        EXPECT_EQ(area.detector.GetState(), 2);
        EXPECT_EQ(area.Process(SyntheticPicture(64, 64, bpp).Noise(1)), 0);
        EXPECT_EQ(area.detector.GetState(), 0);
        EXPECT_GT(area.detector.GetNoise(), 0.0f);
        // Noise alone stays quiet.
        EXPECT_EQ(area.Process(SyntheticPicture(64, 64, bpp).Noise(2)), 0);
        EXPECT_EQ(area.detector.GetObjectCount(), 0);
        // Pixels 15..34 reach into blocks 1..3 of 10 pixels in both directions.
        EXPECT_EQ(area.Process(SyntheticPicture(64, 64, bpp).Noise(3).Square(15, 15, 20)), 9);
        ASSERT_EQ(area.detector.GetObjectCount(), 1);
        EXPECT_EQ(area.detector.GetObjectSize(0), 9);
        EXPECT_EQ(area.detector.GetBox(0), (analytics::Rect{1, 1, 3, 3}));
        EXPECT_EQ(area.detector.GetCentroid(0), (analytics::Point{2, 2}));
    }
}

TEST(AreaDetector, TwoSquaresAreTwoObjectsLargestFirst) {
    Area area({0, 0, 80, 40}, 5);
    SyntheticPicture grey(80, 40);
    area.Process(grey);
    area.Process(grey);
    // A 1-block square at block (0, 0) and a 2 x 2-block square at blocks (4..5, 1..2).
    EXPECT_EQ(area.Process(SyntheticPicture(80, 40).Square(0, 0, 10).Square(40, 10, 20)), 5);
    ASSERT_EQ(area.detector.GetObjectCount(), 1); // 1 is below half of 4
    EXPECT_EQ(area.detector.GetObjectSize(0), 4);
    EXPECT_EQ(area.detector.GetBox(0), (analytics::Rect{4, 1, 5, 2}));
    // The labelled block plane holds each block's object size.
    EXPECT_EQ(area.detector.Blocks().Row(0)[0], 1);
    EXPECT_EQ(area.detector.Blocks().Row(1)[4], 4);
}

TEST(AreaDetector, IdenticalPicturesLeaveNoNoiseSoAnyChangeTriggers) {
    Area area({0, 0, 40, 40}, 5);
    SyntheticPicture grey(40, 40);
    area.Process(grey);
    area.Process(grey);
    EXPECT_EQ(area.detector.GetNoise(), 0.0f);
    EXPECT_EQ(area.Process(grey), 0);
    // Nine cells changed by one grey step score 2 each and beat the threshold 12 of a 5 x 5 block.
    SyntheticPicture changed(40, 40);
    for (int c = 0; c < 9; ++c)
        changed.At(2 * (c % 3), 2 * (c / 3)) = 101;
    EXPECT_EQ(area.Process(changed), 1);
}

TEST(AreaDetector, BlockThresholdOfScores) {
    // Learned on a grey picture and a copy with one pixel up by 1: one cell of 1 among 100 gives a
    // noise near 0.1, so a cell of 1 scores 1 and a cell of 2 scores 2. The threshold of a 10 x 10
    // block at 0.5 is 50.
    struct Case {
        int cells;
        int delta;
        int blocks;
    } cases[] = {{50, 1, 0}, {51, 1, 1}, {25, 2, 0}, {26, 2, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.cells << " cells of " << c.delta);
        Area area({0, 0, 20, 20}, 10);
        area.detector.SetRefresh(-1);
        SyntheticPicture grey(20, 20);
        area.Process(grey);
        SyntheticPicture noise(20, 20);
        noise.At(0, 0) = 101;
        area.Process(noise);
        SyntheticPicture picture(20, 20);
        for (int i = 0; i < c.cells; ++i)
            picture.At((i % 10) * 2, (i / 10) * 2) = static_cast<uint8_t>(100 + c.delta);
        EXPECT_EQ(area.Process(picture), c.blocks);
    }
}

TEST(AreaDetector, AreaNarrowerThanABlockDetectsNothing) {
    Area area({0, 0, 9, 40}, 10); // 4 cell columns, no block column
    SyntheticPicture grey(40, 40);
    area.Process(grey);
    area.Process(grey);
    EXPECT_EQ(area.Process(SyntheticPicture(40, 40, 1, 250)), 0);
    EXPECT_EQ(area.detector.GetObjectCount(), 0);
}

TEST(AreaDetector, RectangleOutsideThePictureIsNotRead) {
    struct Case {
        analytics::Rect rect;
        int width, height;
    } cases[] = {{{0, 0, 41, 40}, 40, 40},
                 {{0, 0, 40, 41}, 40, 40},
                 {{-2, 0, 20, 20}, 40, 40},
                 {{10, 10, 10, 30}, 40, 40}};
    for (const Case& c : cases) {
        Area area(c.rect, 5);
        SyntheticPicture p(c.width, c.height);
        EXPECT_EQ(area.Process(p), 0);
        EXPECT_EQ(area.detector.GetState(), 1) << "no background was taken";
    }
}

TEST(AreaDetector, DisabledOrClearedIgnoresPictures) {
    Area area({0, 0, 40, 40}, 5);
    area.detector.SetSoundPath("c:\\alarm.wav");
    area.detector.SetEmail(1);
    area.detector.SetActiveHours(7);
    area.detector.Clear();
    EXPECT_FALSE(area.detector.IsEnabled());
    EXPECT_EQ(area.detector.GetRect(), analytics::Rect{});
    EXPECT_EQ(area.detector.GetSoundPath(), "");
    EXPECT_EQ(area.detector.GetEmail(), 0);
    EXPECT_EQ(area.detector.GetActiveHours(), 0);
    SyntheticPicture p(40, 40);
    EXPECT_EQ(area.Process(p), 0);
    EXPECT_EQ(area.detector.GetState(), 1);
    area.detector.SetRect({0, 0, 10, 10});
    EXPECT_EQ(area.detector.GetAreaWidth(), 40) << "SetRect only while enabled";
}

TEST(AreaDetector, BackgroundRefreshFollowsTheClock) {
    // Learned at 100 with a refresh of 5 seconds; quiet pictures refresh only after more than 5.
    struct Step {
        uint32_t at;
        bool motion;
        uint32_t background;
    };
    struct Case {
        int refresh;
        std::vector<Step> steps;
    } cases[] = {
        {5, {{105, false, 100}, {106, false, 106}, {200, true, 106}, {201, false, 201}}},
        {-1, {{106, false, 100}, {5000, false, 100}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.refresh);
        Area area({0, 0, 40, 40}, 5);
        area.detector.SetRefresh(c.refresh);
        SyntheticPicture grey(40, 40);
        area.Process(grey);
        area.Process(grey);
        EXPECT_EQ(area.detector.GetBackgroundTime(), 100u);
        for (const Step& s : c.steps) {
            area.now = s.at;
            SyntheticPicture p(40, 40);
            if (s.motion)
                p.Square(0, 0, 20);
            EXPECT_EQ(area.Process(p) != 0, s.motion) << s.at;
            EXPECT_EQ(area.detector.GetBackgroundTime(), s.background) << s.at;
        }
    }
}

TEST(ObjectList, KeepsObjectsOfAtLeastHalfTheLargest) {
    struct Case {
        std::vector<int> offered;
        std::vector<int> kept;
    } cases[] = {
        {{10, 4, 6}, {10, 6}},  {{10, 4, 6, 25}, {25}},
        {{4, 6}, {6, 4}},       {{4, 7, 3}, {7, 4}}, // 7 raises the largest, 3 is then dropped
        {{6, 8, 5}, {8, 6, 5}}, {{3, 3, 2}, {3, 3, 2}},
    };
    for (const Case& c : cases) {
        ListOnly list;
        int tag = 0;
        for (int size : c.offered)
            list.AddObject(size, {tag++, 0}, {});
        std::vector<int> sizes;
        for (int i = 0; i < list.GetObjectCount(); ++i)
            sizes.push_back(list.GetObjectSize(i));
        EXPECT_EQ(sizes, c.kept);
    }
}

TEST(ObjectList, EqualSizesKeepTheirOrder) {
    ListOnly list;
    list.AddObject(5, {1, 0}, {});
    list.AddObject(5, {2, 0}, {});
    list.AddObject(4, {3, 0}, {});
    list.AddObject(5, {4, 0}, {});
    ASSERT_EQ(list.GetObjectCount(), 4);
    EXPECT_EQ(list.GetCentroid(0).x, 1);
    EXPECT_EQ(list.GetCentroid(1).x, 2);
    EXPECT_EQ(list.GetCentroid(2).x, 4);
    EXPECT_EQ(list.GetCentroid(3).x, 3);
    list.ClearObjects();
    EXPECT_EQ(list.GetObjectCount(), 0);
    EXPECT_EQ(list.GetLargestSize(), 0);
}

TEST(AreaDetector, SettersHoldTheirRanges) {
    struct RefreshCase {
        int in, out;
    } refresh[] = {{0, 1}, {-5, 1}, {5000, 1800}, {-1, -1}, {30, 30}};
    for (const auto& c : refresh) {
        CAreaDetector a;
        a.SetRefresh(c.in);
        EXPECT_EQ(a.GetRefresh(), c.out) << c.in;
    }
    struct SensitivityCase {
        float in, out;
    } sensitivity[] = {{1.0f, 0.97f},
                       {0.0f, 0.1f},
                       {0.3f, 0.3f},
                       {std::nanf(""), 0.5f},
                       {std::numeric_limits<float>::infinity(), 0.5f},
                       {-std::numeric_limits<float>::infinity(), 0.5f}};
    for (const auto& c : sensitivity) {
        CAreaDetector a;
        a.SetSensitivity(c.in);
        EXPECT_EQ(a.GetSensitivity(), c.out) << c.in;
    }
    CAreaDetector a;
    a.SetBlockSize(2, 80);
    EXPECT_EQ(a.GetBlockWidth(), 5);
    EXPECT_EQ(a.GetBlockHeight(), 50);
}

// The cells of packed two-byte pictures are those of the same grey planes at one byte a pixel:
// areas of whole and part vector widths, odd places and sizes, changes up to the largest either
// way (a cell of 4 x 255).
TEST(AreaDetector, PackedPicturesGiveTheCellsOfTheirGreyPlanes) {
    const analytics::Rect rects[] = {
        {0, 0, 64, 32}, {3, 5, 70, 46}, {1, 1, 35, 20}, {0, 0, 200, 60}, {7, 2, 9, 7}};
    for (const analytics::Rect& rect : rects) {
        SCOPED_TRACE(testing::Message()
                     << rect.left << "," << rect.top << " " << rect.Width() << "x" << rect.Height());
        SyntheticPicture grey(208, 64, 1), packed(208, 64, 2), greyBack(208, 64, 1), packedBack(208, 64, 2);
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 208; ++x) {
                const uint8_t now =
                    (x / 9 + y / 5) % 3 == 0 ? 255 : static_cast<uint8_t>((x * 37 + y * 11) % 256);
                const uint8_t before =
                    (x / 9 + y / 5) % 3 == 0 ? 0 : static_cast<uint8_t>((x * 5 + y * 29) % 256);
                grey.At(x, y) = packed.At(x, y) = now;
                greyBack.At(x, y) = packedBack.At(x, y) = before;
                packed.bytes[(static_cast<size_t>(y) * 208 + x) * 2 + 1] = static_cast<uint8_t>(x ^ y);
            }
        CellsOf fromGrey, fromPacked;
        const auto expected = fromGrey.Cells(grey, greyBack, rect);
        ASSERT_FALSE(expected.empty());
        EXPECT_EQ(fromPacked.Cells(packed, packedBack, rect), expected);
    }
}

// A cell scores 1 when its magnitude is above threshold x noise and 2 when it is also above twice
// that, down to no threshold at all and up to thresholds beyond any 16-bit magnitude; the most
// negative difference has the largest magnitude.
TEST(AreaDetector, CellScoresFollowTheThresholds) {
    std::vector<int16_t> values;
    for (int i = 0; i < 16 * 11; ++i)
        values.push_back(static_cast<int16_t>((i * 7919) % 2001 - 1000));
    values[5] = -32768;
    values[6] = 32767;
    values[7] = 0;
    values[8] = -1;
    for (const int threshold : {0, 1, 2, 3, 60, 2000}) {
        SCOPED_TRACE(threshold);
        float noise = 0;
        CellsOf detector;
        const auto scores = detector.Scores(values, threshold, noise);
        ASSERT_EQ(scores.size(), values.size());
        const double t1 = std::floor(double(threshold) * noise),
                     t2 = std::floor(double(2 * threshold) * noise);
        for (size_t i = 0; i < values.size(); ++i) {
            const double magnitude = std::abs(double(values[i]));
            EXPECT_EQ(scores[i], (magnitude > t1) + (magnitude > t2)) << "cell " << i << " of " << values[i];
        }
    }
}
