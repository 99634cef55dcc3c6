// The popup viewers' arithmetic as tables, and a cell holder on its own: the shown width of
// decoded pictures, the zoom box and the picture adjustment.
#include "source/center/liveview/LivePictureSink.h"
#include "source/center/liveview/windows/PopupImageViewer.h"
#include "source/center/liveview/windows/PopupViewerGeometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

using popupview::ZoomBox;

TEST(PopupViewerGeometry, GridSideGrowsFromTwoInPopupModeAndFromOneInASingleWindow) {
    struct Case {
        int count;
        bool popup;
        int side;
    };
    // The expected side is the smallest whose square holds the count, with a floor of 2 in popup
    // mode. The counts sit on both sides of the squares: 4 still fits a side of 2 but 5 needs 3,
    // and 16 fits 4 but 17 needs 5.
    constexpr Case kCases[] = {{0, true, 2},  {1, true, 2},  {1, false, 1}, {4, true, 2},   {5, true, 3},
                               {9, false, 3}, {10, true, 4}, {16, true, 4}, {17, false, 5}, {26, true, 6}};
    for (const Case& c : kCases)
        EXPECT_EQ(popupview::GridSide(c.count, c.popup), c.side)
            << c.count << (c.popup ? " popup" : " single");
}

TEST(PopupViewerGeometry, ShownWidthHalvesOrCutsWidePicturesUnlessFullWidth) {
    struct Case {
        int source;
        bool full;
        int width;
        bool halved;
    };
    // The cut is not a plain cap at 340: 352 comes down to 340, yet 384 stays 384. Halving is
    // followed by the same cut, so 704 becomes 352 and then 340, while 640 becomes 320 and stays
    // there. With full width 720 is not halved but is still cut, to 680, twice the 340 it would
    // otherwise get.
    constexpr Case kCases[] = {{176, false, 176, false}, {320, false, 320, false}, {352, false, 340, false},
                               {352, true, 340, false},  {384, false, 384, false}, {640, false, 320, true},
                               {640, true, 640, false},  {704, false, 340, true},  {720, false, 340, true},
                               {720, true, 680, false}};
    for (const Case& c : kCases) {
        const popupview::ShownWidth s = popupview::ShownWidthFor(c.source, c.full);
        EXPECT_EQ(s.width, c.width) << c.source << (c.full ? " full" : "");
        EXPECT_EQ(s.halved, c.halved) << c.source << (c.full ? " full" : "");
    }
}

TEST(PopupViewerGeometry, HalvingKeepsYUofTheFirstPairYOfTheSecondAndVOfTheFirst) {
    // One row of 8 pixels (4 pairs) with every byte numbered.
    std::vector<BYTE> src(16);
    // Each byte holds its own index, so the expected output below names the source byte that every
    // output byte came from.
    for (size_t i = 0; i < src.size(); ++i)
        src[i] = static_cast<BYTE>(i);
    // Four shown pixels made from eight: the output row needs 4 * 2 = 8 bytes, which is the size
    // given to the destination.
    popupview::ShownWidth s{4, true, 0};
    std::vector<BYTE> dst(8);
    popupview::ReduceYuy2(src.data(), 8, 1, s, dst.data());
    // YUY2 stores two pixels in four bytes as Y, U, Y, V. Source bytes 0 to 7 are two such groups
    // and shrink to one: Y 0, U 1 and V 3 come from the first group, and Y 4 is the first luma of
    // the second. The next eight bytes give 8, 9, 12, 11 in the same way.
    EXPECT_EQ(dst, (std::vector<BYTE>{0, 1, 4, 3, 8, 9, 12, 11}));
}

TEST(PopupViewerGeometry, ZoomInStepsTowardsThePointerAndStaysInsideThePicture) {
    const RECT view{0, 0, 640, 480};
    const ZoomBox full{0, 0, 320, 240};
    // One step takes 32 x 24 off a 320 x 240 picture. With the pointer in the middle of the view
    // the loss is shared by both sides, so the corner moves by half a step, to 16, 12.
    EXPECT_EQ(popupview::ZoomInBox(full, POINT{320, 240}, view, 320, 240, false),
              (ZoomBox{16, 12, 288, 216}));
    // Far to the left the box moves left by the whole step as well, but not past the edge.
    EXPECT_EQ(popupview::ZoomInBox(full, POINT{0, 240}, view, 320, 240, false), (ZoomBox{0, 12, 288, 216}));
    // The site model with its own steps.
    EXPECT_EQ(popupview::ZoomInBox(ZoomBox{0, 0, 352, 240}, POINT{320, 240}, view, 352, 240, true),
              (ZoomBox{34, 12, 284, 216}));
    // Zooming in again and again at a corner never reads outside the picture.
    ZoomBox b = full;
    for (int i = 0; i < 20; ++i) {
        b = popupview::ZoomInBox(b, POINT{639, 479}, view, 320, 240, false);
        ASSERT_GE(b.x, 0);
        ASSERT_GE(b.y, 0);
        // The far edge is the one at risk here, because the pointer in the bottom right corner
        // pulls the box that way. The assertion ends the test at the first bad step and names it.
        ASSERT_LE(b.x + b.width, 320) << "step " << i;
        ASSERT_LE(b.y + b.height, 240) << "step " << i;
        ASSERT_GT(b.height, 0);
    }
    EXPECT_EQ(b.width, 80); // no step below the last threshold
    // Zooming out from there comes back to the whole picture.
    for (int i = 0; i < 20; ++i)
        b = popupview::ZoomOutBox(b, 320, 240, false);
    // Both position and size must come back exactly. The box grew from a corner, so zooming out
    // also has to shift it back inside the picture at each edge.
    EXPECT_EQ(b, full);
}

TEST(PopupViewerGeometry, PanIgnoresSmallMovesAndKeepsTheBoxInside) {
    const RECT view{0, 0, 288, 216};
    const ZoomBox box{16, 12, 288, 216};
    // A move this small leaves the box untouched, so a slight shake of the hand during a press
    // does not shift the picture.
    EXPECT_EQ(popupview::PanBox(box, 3, 2, view, 320, 240), box);
    // The view is as large as the box, so one view pixel stands for one picture pixel and the move
    // adds directly: 16 + 10 = 26 and 12 - 6 = 6.
    EXPECT_EQ(popupview::PanBox(box, 10, -6, view, 320, 240), (ZoomBox{26, 6, 288, 216}));
    // The limits are the picture size less the box size: 320 - 288 = 32 and 240 - 216 = 24.
    EXPECT_EQ(popupview::PanBox(box, 500, 500, view, 320, 240), (ZoomBox{32, 24, 288, 216}));
    EXPECT_EQ(popupview::PanBox(box, -500, -500, view, 320, 240), (ZoomBox{0, 0, 288, 216}));
}

TEST(PopupViewerGeometry, MosaicCellMapsToItsRankAndTheSitesCamera) {
    // Cells 1, 3 and 6 are in use; the site owns cells 3 and 6 and selected cameras 2 and 5.
    const uint16_t screen = 0b1001010, cells = 0b1001000, cameras = 0b100100;
    // Two ranks are at work, both counted from 0. Cell 3 is second among the mosaic's cells 1, 3
    // and 6, which gives holder 1. It is first among the site's own cells 3 and 6, which gives the
    // first selected camera, 2.
    EXPECT_EQ(popupview::MapCurrentScreenCell(3, screen, cells, cameras).cell, 1);
    EXPECT_EQ(popupview::MapCurrentScreenCell(3, screen, cells, cameras).camera, 2);
    EXPECT_EQ(popupview::MapCurrentScreenCell(6, screen, cells, cameras).cell, 2);
    EXPECT_EQ(popupview::MapCurrentScreenCell(6, screen, cells, cameras).camera, 5);
    // A cell the mosaic does not use, or outside 0..15, has no holder.
    EXPECT_EQ(popupview::MapCurrentScreenCell(4, screen, cells, cameras).cell, -1);
    EXPECT_EQ(popupview::MapCurrentScreenCell(16, screen, cells, cameras).cell, -1);
    EXPECT_EQ(popupview::MapCurrentScreenCell(-1, screen, cells, cameras).cell, -1);
}

TEST(PopupViewerGeometry, PtzPacketAndZones) {
    // The sixth byte is the sum of the five before it, 2 + 3 + 1 + 4 + 0 = 10, and the rest of the
    // 16 bytes is filled with 0xFF.
    EXPECT_EQ(popupview::PtzPacket(2, 1, 4, 0),
              (std::array<BYTE, 16>{2, 3, 1, 4, 0, 10, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                                    0xFF}));
    // The sum is kept in one byte and wraps: 542 leaves 542 - 512 = 30.
    EXPECT_EQ(popupview::PtzPacket(15, 14, 255, 255)[5], static_cast<BYTE>(2 + 16 + 14 + 255 + 255));
    struct Case {
        int x, y;
        int speed;
        // Compared in order, the horizontal direction before the vertical one: 1 is right, 2 left,
        // 4 up and 8 down. The middle of the area gives a single 0, which differs from an empty
        // list.
        std::vector<int> directions;
        int cursor;
    };
    // An 800 x 600 area: thirds at 266 and 200; the speed grows with the distance from (399, 300).
    const Case kCases[] = {
        {700, 100, 192, {1, 4}, 4227}, {700, 300, 192, {1}, 4224}, {700, 500, 192, {1, 8}, 4223},
        {100, 100, 191, {2, 4}, 4234}, {100, 300, 191, {2}, 4231}, {100, 500, 191, {2, 8}, 4225},
        {400, 50, 212, {4}, 4236},     {400, 300, -1, {0}, 4235},  {400, 550, 212, {8}, 4232},
        {266, 300, 85, {}, 0},
    };
    for (const Case& c : kCases) {
        const popupview::PtzZone z = popupview::MousePtzZone(c.x, c.y, 800, 600);
        // A corner is no faster than the edge at the same x: (700, 100) and (700, 300) both give
        // 192. The middle zone gives -1 instead of a speed.
        EXPECT_EQ(z.speed, c.speed) << c.x << "," << c.y;
        // A point exactly on a dividing line, x = 266, belongs to no zone. It has no directions
        // and cursor 0 but still a speed of 85, so the speed alone does not tell whether there is
        // a direction to move in.
        EXPECT_EQ(z.directions, c.directions) << c.x << "," << c.y;
        EXPECT_EQ(z.cursor, c.cursor) << c.x << "," << c.y;
    }
}

// --- one holder ---

std::vector<BYTE> Grey(int w, int h, BYTE y) {
    std::vector<BYTE> p(static_cast<size_t>(w) * h * 2);
    for (size_t i = 0; i < p.size(); i += 2) {
        p[i] = y;
        // 128 is the neutral chroma value, so the converted picture has no tint and only the luma
        // decides its brightness.
        p[i + 1] = 128;
    }
    return p;
}

// The picture only points into the caller's bytes, so the vector must outlive it; a temporary must
// not be passed. The size comes from the vector and not from the width and height, which lets a
// test claim dimensions that the bytes do not cover.
CLivePicture PictureOf(const std::vector<BYTE>& bytes, int w, int h) {
    CLivePicture p;
    p.pixels = bytes.data();
    p.size = static_cast<long>(bytes.size());
    p.width = w;
    p.height = h;
    p.outputType = 202;
    // The third field of SYSTEMTIME is the day of the week, so the 0 belongs there and the 9 is
    // the day of the month.
    p.localTime = SYSTEMTIME{2024, 3, 0, 9, 14, 5, 7, 0};
    return p;
}

TEST(PopupImageViewer, DisplayFrameKeepsTheShownWidthByFullWidth) {
    struct Case {
        int w, h;
        bool full;
        SIZE size; // as GetImageSize answers: a halved picture counts double
        bool halved;
    };
    constexpr Case kCases[] = {{352, 240, false, {340, 240}, false}, {720, 480, false, {680, 480}, true},
                               {720, 480, true, {680, 480}, false},  {640, 480, false, {640, 480}, true},
                               {640, 480, true, {640, 480}, false},  {320, 240, false, {320, 240}, false}};
    for (const Case& c : kCases) {
        CPopupImageViewer holder;
        holder.SetCell(0);
        holder.SetFullWidth(c.full);
        const auto bytes = Grey(c.w, c.h, 100);
        EXPECT_EQ(holder.DisplayFrame(PictureOf(bytes, c.w, c.h)), 1);
        EXPECT_EQ(holder.GetImageSize().cx, c.size.cx) << c.w << (c.full ? " full" : "");
        EXPECT_EQ(holder.GetImageSize().cy, c.size.cy);
        EXPECT_EQ(holder.IsHalfWidth(), c.halved) << c.w;
        int w = 0, h = 0;
        // The call fills in the width and height, so it stands in a statement of its own. Inside
        // the comparison below, the order in which the arguments are evaluated would not be fixed.
        const size_t bytesCopied = holder.CopyPicture(w, h).size();
        EXPECT_EQ(bytesCopied, static_cast<size_t>(w) * h * 3);
        // The copy has the width really stored, not the doubled one: a 720 picture that was halved
        // is reported as 680 but copied out 340 wide, at three bytes per pixel.
        EXPECT_EQ(w, c.halved ? c.size.cx / 2 : c.size.cx);
    }
}

// A picture handed over in its producer's buffer is taken by a swap when its rows are kept whole
// or cut, and copied when halved; either way the holder shows the same pixels as from a copy,
// and the producer gets back a buffer of the holder's (empty at first) or keeps its own.
TEST(PopupImageViewer, APictureInItsProducersBufferIsTakenBySwapWithTheSamePixels) {
    // The values change with column, row and picture number, so a shifted row, swapped chroma or a
    // picture left from the round before shows up as a difference. Luma stays within 16 to 235.
    const auto ramp = [](int w, int h, int t) {
        std::vector<BYTE> p(static_cast<size_t>(w) * h * 2);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                p[(static_cast<size_t>(y) * w + x) * 2] = static_cast<BYTE>(16 + (x + 3 * y + t) % 220);
                p[(static_cast<size_t>(y) * w + x) * 2 + 1] =
                    static_cast<BYTE>(x % 2 ? 90 + y % 60 : 170 - x % 50);
            }
        return p;
    };
    struct Case {
        int w, h;
        bool swapped;
    };
    constexpr Case kCases[] = {{352, 288, true}, {320, 240, true}, {720, 480, false}};
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.w);
        CPopupImageViewer copied, taken;
        copied.SetCell(0);
        taken.SetCell(0);
        // The first round meets a holder without a buffer, and the later ones meet one that hands
        // back the buffer of an earlier picture.
        for (int t = 0; t < 3; ++t) {
            const auto bytes = ramp(c.w, c.h, t);
            std::vector<BYTE> buffer = bytes;
            const BYTE* handed = buffer.data();
            CLivePicture p = PictureOf(buffer, c.w, c.h);
            p.buffer = &buffer;
            ASSERT_EQ(taken.DisplayFrame(p), 1);
            ASSERT_EQ(copied.DisplayFrame(PictureOf(bytes, c.w, c.h)), 1);
            // Swapping vectors exchanges their storage, so a changed data pointer proves the swap,
            // while a copy leaves the pointer as it was.
            EXPECT_EQ(buffer.data() != handed, c.swapped);
            if (c.swapped && t == 0) {
                EXPECT_TRUE(buffer.empty()); // the holder had no buffer yet
            }
            if (!c.swapped) {
                EXPECT_EQ(buffer, bytes);
            }
            EXPECT_EQ(taken.GetImageSize().cx, copied.GetImageSize().cx);
            int w1 = 0, h1 = 0, w2 = 0, h2 = 0;
            const auto a = taken.CopyPicture(w1, h1);
            const auto b = copied.CopyPicture(w2, h2);
            // Two empty copies would compare equal below and prove nothing.
            ASSERT_FALSE(a.empty());
            EXPECT_EQ(w1, w2);
            EXPECT_EQ(h1, h2);
            EXPECT_TRUE(a == b) << "picture " << t;
        }
    }
}

TEST(PopupImageViewer, RefusesPicturesShorterThanTheirSizeAndKeepsTheLastOne) {
    CPopupImageViewer holder;
    holder.SetCell(0);
    const auto good = Grey(320, 240, 100);
    ASSERT_EQ(holder.DisplayFrame(PictureOf(good, 320, 240)), 1);
    auto shortOne = Grey(320, 240, 100);
    // 352 x 288 at two bytes per pixel needs 202752 bytes, but the vector holds 320 * 240 * 2 =
    // 153600.
    CLivePicture bad = PictureOf(shortOne, 352, 288); // claims more bytes than it has
    EXPECT_EQ(holder.DisplayFrame(bad), 0);
    // A negative width makes the needed size negative too, so comparing it with the bytes at hand
    // would not be enough to refuse it.
    bad = PictureOf(shortOne, -4, 240);
    EXPECT_EQ(holder.DisplayFrame(bad), 0);
    EXPECT_TRUE(holder.HasImage());
    EXPECT_EQ(holder.GetImageSize().cx, 320);
}

TEST(PopupImageViewer, ZoomBoxStepsAndResets) {
    CPopupImageViewer holder;
    holder.SetCell(0);
    const RECT view{0, 0, 640, 480};
    holder.ZoomIn(POINT{320, 240}, view); // no picture: nothing
    EXPECT_EQ(holder.GetZoomRect().right, 0);
    const auto bytes = Grey(320, 240, 100);
    ASSERT_EQ(holder.DisplayFrame(PictureOf(bytes, 320, 240)), 1);
    holder.ZoomIn(POINT{320, 240}, view);
    const RECT r = holder.GetZoomRect();
    EXPECT_EQ(r.left, 16);
    EXPECT_EQ(r.top, 12);
    EXPECT_EQ(r.right, 16 + 288);
    EXPECT_EQ(r.bottom, 12 + 216);
    holder.Pan(SIZE{3, 2}, view);
    EXPECT_EQ(holder.GetZoomRect().left, 16);
    int bw = 0, bh = 0;
    // The box is copied at its own resolution, 288 x 216 with three bytes per pixel, not scaled to
    // the 640 x 480 view.
    EXPECT_EQ(holder.CopyZoomBox(bw, bh).size(), size_t(288 * 216 * 3));
    holder.ResetZoom();
    EXPECT_EQ(holder.GetZoomRect().right, 320);
}

TEST(PopupImageViewer, CaptionNumbersTheCellAndTimeLineCarriesTheSequence) {
    CPopupImageViewer holder;
    holder.SetCell(4);
    const auto bytes = Grey(320, 240, 100);
    ASSERT_EQ(holder.DisplayFrame(PictureOf(bytes, 320, 240)), 1);
    // Cells count from 0 but captions from 1, with two digits: cell 4 reads 05.
    EXPECT_EQ(holder.GetCaption(), "C05");
    EXPECT_EQ(holder.GetTimeText(), " 2024/03/09-14:05:07 - 00");
    // A holder of no cell takes the picture but builds no texts.
    CPopupImageViewer lost;
    // The 0 here does not mean the picture was refused, as it does for one that is too short. The
    // image is kept, so callers cannot take the result alone as a sign that nothing changed.
    EXPECT_EQ(lost.DisplayFrame(PictureOf(bytes, 320, 240)), 0);
    EXPECT_TRUE(lost.HasImage());
    EXPECT_EQ(lost.GetCaption(), "");
}

class AdjustTest : public ::testing::Test {
protected:
    void SetUp() override {
        holder.SetCell(0);
        bytes = Grey(320, 240, 100);
        ASSERT_EQ(holder.DisplayFrame(PictureOf(bytes, 320, 240)), 1);
    }
    // The test picture is an even grey, so any byte of the copy can stand for the whole. An empty
    // copy makes at() throw instead of reading past the end.
    BYTE FirstByte() {
        int w = 0, h = 0;
        return holder.CopyPicture(w, h).at(0);
    }
    CPopupImageViewer holder;
    std::vector<BYTE> bytes;
};

TEST_F(AdjustTest, BrightnessStepsStopAtTheirLimitsAndRestoreGivesTheOriginalBack) {
    const BYTE original = FirstByte();
    EXPECT_FALSE(holder.AdjustImage(CPopupImageViewer::kRestore)); // nothing to restore
    EXPECT_FALSE(holder.IsAdjusted());
    for (int i = 0; i < 60; ++i)
        ASSERT_TRUE(holder.AdjustImage(CPopupImageViewer::kBrightUp));
    // One command adds 2, so the limit of 100 is reached at the 50th. The ten after it change
    // nothing, yet still answer true.
    EXPECT_EQ(holder.GetAdjustValues().brightness, 100);
    EXPECT_GT(FirstByte(), original);
    EXPECT_TRUE(holder.AdjustImage(CPopupImageViewer::kRestore));
    EXPECT_EQ(FirstByte(), original);
    EXPECT_FALSE(holder.IsAdjusted());
    // The next adjustment starts from the defaults again.
    EXPECT_TRUE(holder.SetBrightnessLevel(5));
    // The level counts steps of 2, so 5 gives 10. It sets the value outright, which is why the
    // same level a second time answers false.
    EXPECT_EQ(holder.GetAdjustValues().brightness, 10);
    EXPECT_FALSE(holder.SetBrightnessLevel(5));
    // A new picture starts unadjusted.
    ASSERT_EQ(holder.DisplayFrame(PictureOf(bytes, 320, 240)), 1);
    EXPECT_FALSE(holder.IsAdjusted());
    EXPECT_EQ(FirstByte(), original);
}

TEST_F(AdjustTest, TheSmoothSharpLevelSoftensOrSteepensTheEdgesAndKeepsTheBrightness) {
    // Vertical bands of luma 80 and 170, 16 pixels each.
    std::vector<BYTE> bands = Grey(320, 240, 80);
    // i / 2 is the pixel, its remainder by 320 the column, and the column over 16 the band. Byte
    // 672 is pixel 336, column 16 of the second row, so band 1, which is odd and gets 170.
    for (size_t i = 0; i < bands.size(); i += 2)
        if ((i / 2 % 320) / 16 % 2)
            bands[i] = 170;
    ASSERT_EQ(holder.DisplayFrame(PictureOf(bands, 320, 240)), 1);
    // The sum of squared steps along the middle row and the row's mean.
    const auto look = [&] {
        int w = 0, h = 0;
        const std::vector<BYTE> rgb = holder.CopyPicture(w, h);
        const BYTE* row = rgb.data() + static_cast<size_t>(h / 2) * w * 3;
        double energy = 0, mean = 0;
        for (int x = 0; x < w; ++x) {
            // The middle byte of each pixel is read, and 3 * x - 2 below is the same byte of the
            // pixel before. Squaring makes the sum depend on steepness: one step of 90 counts
            // 8100, but the same rise in three steps of 30 only 2700.
            mean += row[3 * x + 1];
            if (x > 0)
                energy += std::pow(row[3 * x + 1] - row[3 * x - 2], 2);
        }
        return std::pair{energy, mean / w};
    };
    const auto plain = look();
    holder.AdjustImage(CPopupImageViewer::kBrightUp); // another adjustment stays through it all
    const auto brighter = look();
    EXPECT_TRUE(holder.SetSmoothSharp(-2));
    EXPECT_EQ(holder.GetAdjustValues().smooth, 2);
    const auto smoothed = look();
    // Compared with the brightened picture and not the plain one, because the brightness step is
    // still in force.
    EXPECT_LT(smoothed.first, brighter.first);
    EXPECT_NEAR(smoothed.second, brighter.second, 2.0);
    EXPECT_TRUE(holder.SetSmoothSharp(3));
    // One signed level serves both filters, negative for smoothing and positive for sharpening, so
    // setting one side clears the other.
    EXPECT_EQ(holder.GetAdjustValues().smooth, 0);
    EXPECT_EQ(holder.GetAdjustValues().sharp, 3);
    EXPECT_EQ(holder.GetAdjustValues().brightness, 2);
    const auto sharpened = look();
    EXPECT_GT(sharpened.first, brighter.first);
    EXPECT_NEAR(sharpened.second, brighter.second, 2.0);
    // The filter's six steps are its ends; the same level again changes nothing.
    EXPECT_TRUE(holder.SetSmoothSharp(20));
    EXPECT_EQ(holder.GetAdjustValues().sharp, 6);
    // The level was held at 6 when 20 was asked for, so asking for 6 now is no change.
    EXPECT_FALSE(holder.SetSmoothSharp(6));
    EXPECT_TRUE(holder.SetSmoothSharp(0));
    EXPECT_EQ(holder.GetAdjustValues().sharp, 0);
    // Exact equality of doubles is fair here, since the same pixels go through the same sums. Any
    // trace of the earlier filtering would alter the first value.
    EXPECT_EQ(look(), brighter);
    EXPECT_GT(brighter.second, plain.second);
}

TEST_F(AdjustTest, GammaRotationSmoothAndSharpSteps) {
    EXPECT_TRUE(holder.AdjustImage(CPopupImageViewer::kGammaUp));
    EXPECT_FLOAT_EQ(holder.GetAdjustValues().gamma, 1.125f);
    // Without this the step down would start from 1.125. The two steps differ in size: up leads to
    // 1.125, down to 0.9875.
    EXPECT_TRUE(holder.AdjustImage(CPopupImageViewer::kRestore));
    EXPECT_TRUE(holder.AdjustImage(CPopupImageViewer::kGammaDown));
    EXPECT_FLOAT_EQ(holder.GetAdjustValues().gamma, 0.9875f);
    EXPECT_TRUE(holder.AdjustImage(CPopupImageViewer::kRotateUp));
    EXPECT_EQ(holder.GetAdjustValues().rotation, 1);
    EXPECT_TRUE(holder.AdjustImage(CPopupImageViewer::kRotateDown));
    EXPECT_EQ(holder.GetAdjustValues().rotation, 0);
    EXPECT_TRUE(holder.AdjustImage(CPopupImageViewer::kSmoother));
    EXPECT_TRUE(holder.AdjustImage(CPopupImageViewer::kSmoother));
    EXPECT_EQ(holder.GetAdjustValues().smooth, 2);
    EXPECT_TRUE(holder.AdjustImage(CPopupImageViewer::kSharper)); // lowers smoothing first
    // The step commands walk along one scale, so a sharper step only takes smoothing from 2 to 1.
    // SetSmoothSharp, in contrast, jumps straight to its level.
    EXPECT_EQ(holder.GetAdjustValues().smooth, 1);
    EXPECT_EQ(holder.GetAdjustValues().sharp, 0);
    // A command outside the table undoes everything.
    EXPECT_FALSE(holder.AdjustImage(1099));
    EXPECT_FALSE(holder.IsAdjusted());
}

} // namespace
