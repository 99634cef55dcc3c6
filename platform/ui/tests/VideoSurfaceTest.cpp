// The video surface: pictures of every form handed over by a worker and shown scaled into their
// cells, captions drawn by the parent through the cell's device context, newer pictures replacing
// unpainted ones with one repaint per cell, the grid layouts, and refused pictures.
#include "platform/ui/VideoSurface.h"
#include "platform/ui/DC.h"
#include "platform/ui/ThreadCheck.h"
#include "testing/ui/Input.h"
#include "testing/ui/UiTest.h"

#include <array>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

using ui::PictureFormat;
using ui::VideoSurface;

// Channels are plain ints so that ToYuv's negative weights and Near's differences work on signed
// values without wrapping.
struct Rgb {
    int r, g, b;
};

// Sixteen colours far enough apart that a picture in the wrong cell cannot pass for the right one.
constexpr std::array<Rgb, 16> kPalette = {{{220, 30, 30},
                                           {30, 200, 30},
                                           {40, 40, 220},
                                           {230, 230, 40},
                                           {40, 220, 220},
                                           {220, 40, 220},
                                           {250, 140, 20},
                                           {130, 60, 200},
                                           {120, 120, 120},
                                           {240, 240, 240},
                                           {100, 40, 20},
                                           {20, 100, 60},
                                           {200, 160, 160},
                                           {60, 60, 110},
                                           {160, 210, 120},
                                           {20, 20, 20}}};

// BT.601 studio-range luma and chroma, as the decoders give them.
void ToYuv(Rgb c, int& y, int& u, int& v) {
    // Weights are scaled by 256 and the 128 rounds. {220, 30, 30} gives 19268 / 256 = 75, so y =
    // 91; u = -7092 / 256 + 128 = 101, since the division truncates toward zero; v = 21408 / 256 +
    // 128 = 211. For channels of 0 to 255 the results stay within 16 to 240, so the casts to
    // uint8_t in MakePicture lose nothing.
    y = (66 * c.r + 129 * c.g + 25 * c.b + 128) / 256 + 16;
    u = (-38 * c.r - 74 * c.g + 112 * c.b + 128) / 256 + 128;
    v = (112 * c.r - 94 * c.g - 18 * c.b + 128) / 256 + 128;
}

// A picture whose top-left quarter, top-right quarter and bottom half have their own colours, in
// the packed layout a decoder hands over.
std::vector<uint8_t> MakePicture(PictureFormat format, int w, int h, Rgb topLeft, Rgb topRight, Rgb bottom) {
    // The split falls at w / 2 and h / 2. For 352 x 288, columns 0 to 175 of rows 0 to 143 are the
    // top-left part, and row 144 starts the bottom.
    auto at = [&](int x, int y) { return y < h / 2 ? (x < w / 2 ? topLeft : topRight) : bottom; };
    std::vector<uint8_t> p;
    int Y = 0, U = 0, V = 0;
    switch (format) {
    case PictureFormat::Bgr24:
        p.resize(static_cast<size_t>(w) * h * 3);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                // The size_t cast comes before the multiplication, so the whole offset is computed
                // in size_t and not in int.
                uint8_t* px = &p[(static_cast<size_t>(y) * w + x) * 3];
                const Rgb c = at(x, y);
                // Bytes go blue, green, red, and rows follow each other without padding, top row
                // first.
                px[0] = static_cast<uint8_t>(c.b);
                px[1] = static_cast<uint8_t>(c.g);
                px[2] = static_cast<uint8_t>(c.r);
            }
        break;
    case PictureFormat::Yuy2:
        p.resize(static_cast<size_t>(w) * h * 2);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                // Both pixels of a pair take the colour at the even x, because they share one U
                // and one V. With x taken as it is, a colour border inside a pair would mix one
                // colour's U with another's V.
                ToYuv(at(x & ~1, y), Y, U, V);
                uint8_t* px = &p[(static_cast<size_t>(y) * w + x) * 2];
                px[0] = static_cast<uint8_t>(Y);
                // The even pixel carries the pair's U and the odd one its V, which gives the byte
                // order Y U Y V.
                px[1] = static_cast<uint8_t>((x & 1) ? V : U);
            }
        break;
    case PictureFormat::Yuv420: {
        // Chroma sizes round up so that an odd last column or row still has a sample. 176 x 144
        // gives 88 x 72, and the buffer is 25344 + 2 * 6336 = 38016 bytes.
        const int cw = (w + 1) / 2, ch = (h + 1) / 2;
        p.resize(static_cast<size_t>(w) * h + 2 * static_cast<size_t>(cw) * ch);
        uint8_t* uPlane = p.data() + static_cast<size_t>(w) * h;
        // The U plane comes first and the V plane directly behind it; StridedPlanesAreReadRowByRow
        // walks the buffer in this same order.
        uint8_t* vPlane = uPlane + static_cast<size_t>(cw) * ch;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                ToYuv(at(x, y), Y, U, V);
                p[static_cast<size_t>(y) * w + x] = static_cast<uint8_t>(Y);
                // Each 2 x 2 block takes its chroma from its top-left pixel. No averaging is
                // needed, as the parts are flat colours and the sizes used here put their borders
                // between blocks.
                if (x % 2 == 0 && y % 2 == 0) {
                    uPlane[(y / 2) * cw + x / 2] = static_cast<uint8_t>(U);
                    vPlane[(y / 2) * cw + x / 2] = static_cast<uint8_t>(V);
                }
            }
        break;
    }
    }
    return p;
}

::testing::AssertionResult Near(const QImage& image, int x, int y, Rgb want) {
    const QRgb got = image.pixel(x, y);
    // The limit holds for each channel on its own. It is far below the distance between the
    // palette's colours, so it lets rounding through but not a neighbour's picture.
    const int tolerance = 10; // rounding of the colour conversions
    if (std::abs(qRed(got) - want.r) <= tolerance && std::abs(qGreen(got) - want.g) <= tolerance &&
        std::abs(qBlue(got) - want.b) <= tolerance)
        return ::testing::AssertionSuccess();
    // The message carries the point and both colours, as a bare failure inside a loop over cells
    // would not tell which part was wrong.
    return ::testing::AssertionFailure()
           << "at " << x << "," << y << " got " << qRed(got) << "," << qGreen(got) << "," << qBlue(got)
           << " want " << want.r << "," << want.g << "," << want.b;
}

// The colours of cell i's picture and the three points of its cell where they show.
struct Expected {
    Rgb topLeft, topRight, bottom;
};
Expected ColoursOf(int i) {
    // Offsets 0, 5 and 11 give a picture three different colours; cell 14 gets entries 14, 3 and
    // 9. The first index has no modulo, so i must stay within 0 to 15.
    return {kPalette[i], kPalette[(i + 5) % 16], kPalette[(i + 11) % 16]};
}
void ExpectCellShows(const QImage& image, const CRect& r, const Expected& e, int cell) {
    SCOPED_TRACE("cell " + std::to_string(cell));
    // The points lie well inside the three parts, away from the borders where scaling blends
    // colours. A 160 x 120 cell at the origin is probed at (40, 30), (120, 30) and (80, 94).
    EXPECT_TRUE(Near(image, r.left + r.Width() / 4, r.top + r.Height() / 4, e.topLeft));
    EXPECT_TRUE(Near(image, r.left + 3 * r.Width() / 4, r.top + r.Height() / 4, e.topRight));
    EXPECT_TRUE(Near(image, r.left + r.Width() / 2, r.top + 3 * r.Height() / 4 + 4, e.bottom));
}

constexpr COLORREF kCaption = RGB(255, 255, 0);
// The marks are solid fills, so the tests compare them exactly instead of with Near. Each is also
// further than Near's tolerance from every palette colour, so a mark is not taken for a picture.
constexpr COLORREF kLogo = RGB(0, 0, 255);
constexpr COLORREF kSpill = RGB(255, 0, 255);

// The window that holds the surface and draws its captions, as the live view does: a caption
// mark at the cell's bottom left, a logo in an empty cell, and a mark that tries to run past the
// cell's right edge.
class Holder : public CWnd {
public:
    std::vector<int> drawn; // cells in the order their items came

protected:
    void OnDrawItem(int, LPDRAWITEMSTRUCT dis) override {
        // Recorded before the branch below, so empty cells are listed too. Tests clear the list
        // before the step whose repaints they count.
        drawn.push_back(static_cast<int>(dis->itemID));
        CDC* dc = dis->pDC;
        const CRect r(dis->rcItem);
        // An itemData of 0 marks a cell without a picture. It gets the logo over its whole area
        // and no caption.
        if (dis->itemData == 0) {
            dc->FillSolidRect(&r, kLogo);
            return;
        }
        dc->SetBkMode(TRANSPARENT);
        dc->SetTextColor(kCaption);
        // Covers left + 4 to left + 11 and bottom - 12 to bottom - 5, which is why the caption
        // check reads the pixel at left + 6, bottom - 8.
        dc->FillSolidRect(r.left + 4, r.bottom - 12, 8, 8, kCaption);
        dc->TextOut(r.left + 16, r.bottom - 26, "C" + std::to_string(dis->itemID + 1));
        // Starts 4 pixels inside the right edge and is 24 wide, so 20 would fall into the next
        // cell if the device context did not clip. The tests look at right - 2 for the mark and at
        // right + 10 for the neighbour's picture.
        dc->FillSolidRect(r.right - 4, r.top, 24, 6, kSpill);
    }
};

// The surface with its paints and pacing ticks counted.
class CountingSurface : public VideoSurface {
public:
    int paints = 0;
    int ticks = 0;

protected:
    void OnPaint() override {
        // Counts paint messages, not cells: one paint may cover several cells, which Holder::drawn
        // then lists one by one.
        ++paints;
        VideoSurface::OnPaint();
    }
    void OnTimer(UINT_PTR id) override {
        // Adds 1 for the pacing timer only; another timer of the surface would leave the count
        // alone. The base call must follow, since it does the tick's work.
        ticks += id == kPaintTimerId;
        VideoSurface::OnTimer(id);
    }
};

class VideoSurfaceTest : public testing_ui::UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        // Set before the windows exist, so that their creation is watched as well. The hook
        // reports drawing on a wrong thread and may therefore run on one, hence the lock.
        ui::SetThreadFaultHook([this](const char* what) {
            std::lock_guard g(faultLock);
            faults.emplace_back(what);
        });
        ASSERT_TRUE(
            holder.Create(nullptr, nullptr, WS_POPUP | WS_VISIBLE, CRect(0, 0, 640, 480), nullptr, 0));
        // The surface fills its parent from the origin, so surface coordinates and holder
        // coordinates are the same at the start of each test.
        ASSERT_TRUE(surface.Create(WS_CHILD | WS_VISIBLE, CRect(0, 0, 640, 480), &holder, 300));
    }
    void TearDown() override {
        // The hook captures this fixture, so it is taken out before the fixture goes away.
        ui::SetThreadFaultHook({});
        // The streamed text is evaluated only when the expectation fails, so front() is not called
        // on an empty list.
        EXPECT_TRUE(faults.empty()) << "a window was drawn off the UI thread: " << faults.front();
        UiTest::TearDown();
    }
    // Waits for the surface's worker from another thread, so the UI thread delivers no repaint
    // meanwhile.
    void WaitConvertedOffUi() {
        BOOL done = FALSE;
        std::thread waiter([&] { done = surface.WaitConverted(60000); });
        // The join blocks the UI thread without turning its loop, and it makes the waiter's write
        // to done visible here.
        waiter.join();
        ASSERT_TRUE(done);
    }
    std::mutex faultLock;
    std::vector<std::string> faults;
    // Hands a picture of one colour per part to the cell, from a worker or from this thread.
    void Hand(int cell, PictureFormat format, int w, int h, const Expected& e, bool byWorker) {
        const auto bytes = MakePicture(format, w, h, e.topLeft, e.topRight, e.bottom);
        // The bytes belong to Hand and are gone when it returns. The tests thus rely on SetPicture
        // not needing them afterwards, although scaling and painting come later.
        auto hand = [&] { EXPECT_TRUE(surface.SetPicture(cell, format, bytes.data(), bytes.size(), w, h)); };
        if (byWorker)
            std::thread(hand).join();
        else
            hand();
    }
    // Members are destroyed in reverse order: the surface goes before its parent, and both go
    // before the fault list and its lock.
    Holder holder;
    CountingSurface surface;
};

struct Source {
    PictureFormat format;
    int width, height;
};
// Sizes of the recorders' pictures, in the three forms producers hand over.
constexpr Source kSources[] = {{PictureFormat::Yuy2, 352, 288},   {PictureFormat::Yuv420, 176, 144},
                               {PictureFormat::Bgr24, 704, 576},  {PictureFormat::Yuy2, 320, 240},
                               {PictureFormat::Yuv420, 720, 480}, {PictureFormat::Bgr24, 160, 120},
                               {PictureFormat::Yuy2, 640, 240},   {PictureFormat::Yuv420, 352, 288}};

TEST_F(VideoSurfaceTest, AWorkersPicturesShowScaledIntoTheirCellsWithTheParentsCaptions) {
    ASSERT_TRUE(surface.SetDivision(16));
    std::thread producer([&] {
        for (int i = 0; i < 15; ++i) { // the last cell stays empty
            // Eight sources serve fifteen cells, so cell 8 starts again with the first one.
            // Neighbouring cells thereby differ in form and size as well as in colour.
            const Source& s = kSources[i % std::size(kSources)];
            const Expected e = ColoursOf(i);
            const auto bytes = MakePicture(s.format, s.width, s.height, e.topLeft, e.topRight, e.bottom);
            EXPECT_TRUE(surface.SetPicture(i, s.format, bytes.data(), bytes.size(), s.width, s.height));
        }
    });
    producer.join();
    // Conversion must be finished before events are processed, or a cell could be grabbed without
    // its picture.
    ASSERT_TRUE(surface.WaitConverted(600000));
    testing_ui::ProcessEvents();
    const QImage image = testing_ui::Grab(surface);
    ASSERT_EQ(image.size(), QSize(640, 480));
    for (int i = 0; i < 15; ++i) {
        const CRect r = surface.GetCellRect(i);
        // A 4 x 4 grid of 160 x 120 cells filled row by row: cell 6 is column 2, row 1, which is
        // (320, 120) to (480, 240).
        ASSERT_EQ(r, CRect((i % 4) * 160, (i / 4) * 120, (i % 4) * 160 + 160, (i / 4) * 120 + 120));
        ExpectCellShows(image, r, ColoursOf(i), i);
        EXPECT_EQ(image.pixel(r.left + 6, r.bottom - 8), qRgb(255, 255, 0)) << "caption of cell " << i;
        // The mark aimed past the right edge stays inside the cell.
        EXPECT_EQ(image.pixel(r.right - 2, r.top + 2), qRgb(255, 0, 255)) << "cell " << i;
        // Cells in the last column have no right neighbour, and the one beside cell 14 holds the
        // logo, not a picture.
        if (i % 4 != 3 && i != 14) { // cell 15 is empty
            EXPECT_TRUE(Near(image, r.right + 10, r.top + 2, ColoursOf(i + 1).topLeft)) << "cell " << i;
        }
    }
    const CRect empty = surface.GetCellRect(15);
    EXPECT_EQ(image.pixel(empty.CenterPoint().x, empty.CenterPoint().y), qRgb(0, 0, 255))
        << "logo of the empty cell";
    const ui::VideoSurfaceStats stats = surface.GetStats();
    EXPECT_EQ(stats.handed, 15u);
    EXPECT_EQ(stats.painted, 15u);
    // One picture per cell leaves nothing to replace. Once all is painted, handed equals painted
    // plus replaced, a sum that later tests check under load.
    EXPECT_EQ(stats.replaced, 0u);
}

TEST_F(VideoSurfaceTest, AProducerFasterThanPaintingReplacesPicturesWithOneRepaintPerCell) {
    ASSERT_TRUE(surface.SetDivision(4));
    // Lets the repaint for the new division pass first, so that it does not count among the draws
    // checked below.
    testing_ui::ProcessEvents();
    holder.drawn.clear();
    constexpr int kPictures = 60;
    std::thread producer([&] {
        for (int n = 0; n < kPictures; ++n)
            for (int cell : {0, 3}) {
                const Rgb c = kPalette[n % 16];
                // One colour for the whole picture and another for each round, so the colour on
                // screen tells which round was painted.
                const auto bytes = MakePicture(PictureFormat::Yuy2, 352, 288, c, c, c);
                EXPECT_TRUE(
                    surface.SetPicture(cell, PictureFormat::Yuy2, bytes.data(), bytes.size(), 352, 288));
            }
    });
    producer.join();
    WaitConvertedOffUi();
    ui::VideoSurfaceStats stats = surface.GetStats();
    EXPECT_EQ(stats.handed, 2u * kPictures);
    EXPECT_EQ(stats.painted, 0u) << "nothing is painted while the UI thread is busy";
    // 60 pictures for each of two cells make 120 handed. The newest of each still waits for its
    // paint, so 118 are replaced.
    EXPECT_EQ(stats.replaced, 2u * (kPictures - 1)) << "all but the newest of each cell are replaced";
    testing_ui::ProcessEvents();
    stats = surface.GetStats();
    EXPECT_EQ(stats.painted, 2u);
    EXPECT_EQ(stats.painted + stats.replaced, stats.handed);
    int draws0 = 0, draws3 = 0;
    for (int cell : holder.drawn) {
        draws0 += cell == 0;
        draws3 += cell == 3;
    }
    EXPECT_EQ(draws0, 1) << "one repaint for all the pictures of cell 0";
    EXPECT_EQ(draws3, 1);
    const QImage image = testing_ui::Grab(surface);
    // The last round is n = 59, which gives palette entry 11. The two points below are the centres
    // of cells 0 and 3.
    const Rgb last = kPalette[(kPictures - 1) % 16];
    EXPECT_TRUE(Near(image, 160, 120, last));
    EXPECT_TRUE(Near(image, 480, 360, last));
}

// Each division's grid, and the cells of a mask taking the grid positions in cell order.
TEST_F(VideoSurfaceTest, DivisionsLayTheMasksCellsOutOnTheirGrid) {
    struct Case {
        int division;
        // Bit i lets cell i into the layout. 0x000A has bits 1 and 3, so cell 1 takes the first
        // position and cell 3 the second.
        WORD mask;
        int cell;
        CRect rect; // on the 640 x 480 surface
    };
    // An empty rectangle is expected for a cell whose bit is clear or whose position lies past the
    // division. Thirds are cut to whole pixels: 640 / 3 gives the edges 213 and 426. The cells of
    // 6 and 13 sit where the 4 x 4 grid has them: position 5 is column 1, row 1, and position 12
    // is column 0, row 3.
    const Case cases[] = {
        {1, 0xFFFF, 0, CRect(0, 0, 640, 480)},
        {1, 0xFFFF, 1, CRect()},
        {4, 0xFFFF, 3, CRect(320, 240, 640, 480)},
        {4, 0xFFFF, 4, CRect()},
        {9, 0xFFFF, 4, CRect(213, 160, 426, 320)},
        {9, 0x001F, 4, CRect(213, 160, 426, 320)},
        {9, 0x001F, 5, CRect()},
        {16, 0xFFFF, 15, CRect(480, 360, 640, 480)},
        {6, 0xFFFF, 5, CRect(160, 120, 320, 240)},
        {13, 0xFFFF, 12, CRect(0, 360, 160, 480)},
        {4, 0x000A, 1, CRect(0, 0, 320, 240)},
        {4, 0x000A, 3, CRect(320, 0, 640, 240)},
        {4, 0x000A, 0, CRect()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("division " + std::to_string(c.division) + " mask " + std::to_string(c.mask) + " cell " +
                     std::to_string(c.cell));
        ASSERT_TRUE(surface.SetDivision(c.division, c.mask));
        EXPECT_EQ(surface.GetCellRect(c.cell), c.rect);
    }
    for (int bad : {0, 2, 3, 5, 17, -4})
        EXPECT_FALSE(surface.SetDivision(bad)) << bad;
    // Depends on the table's last row, division 4 with mask 0x000A, being the layout still in
    // force. A row added after it changes the rectangle expected here.
    EXPECT_EQ(surface.GetCellRect(3), CRect(320, 0, 640, 240)) << "a refused division keeps the layout";
    EXPECT_EQ(surface.GetCellRect(16), CRect());
}

// Pictures handed over on the UI thread are kept as they came and converted by the surface's
// worker; those handed over by a worker are converted at once and kept in their planar step.
class VideoSurfaceKeptTest : public VideoSurfaceTest, public ::testing::WithParamInterface<bool> {};
// The parameter is Hand's byWorker, so each test of this suite runs once for either way of keeping
// a picture.
INSTANTIATE_TEST_SUITE_P(HandedOver, VideoSurfaceKeptTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? "ByAWorker" : "OnTheUiThread";
                         });

TEST_P(VideoSurfaceKeptTest, APictureIsScaledAgainWhenItsCellChangesSize) {
    ASSERT_TRUE(surface.SetDivision(16));
    const Expected e = ColoursOf(6);
    // The only picture handed over in this test. Everything shown after the later layout changes
    // has to come from what the surface kept of it.
    Hand(5, PictureFormat::Yuv420, 352, 288, e, GetParam());
    ASSERT_TRUE(surface.WaitConverted(600000));
    testing_ui::ProcessEvents();
    ExpectCellShows(testing_ui::Grab(surface), surface.GetCellRect(5), e, 5);

    // Zoomed over the whole surface, placed by hand, then in a grid that follows the window's size.
    ASSERT_TRUE(surface.SetDivision(1, 0x0020));
    ASSERT_TRUE(surface.WaitConverted(600000));
    testing_ui::ProcessEvents();
    ExpectCellShows(testing_ui::Grab(surface), CRect(0, 0, 640, 480), e, 5);
    const CRect placed(20, 30, 220, 180);
    // A rectangle set by hand overrides the grid until the next SetDivision, which puts the cell
    // back on it.
    ASSERT_TRUE(surface.SetCellRect(5, &placed));
    ASSERT_TRUE(surface.WaitConverted(600000));
    testing_ui::ProcessEvents();
    ExpectCellShows(testing_ui::Grab(surface), placed, e, 5);
    ASSERT_TRUE(surface.SetDivision(4, 0x0020));
    // The window shrinks after the division is set, so the grid has to be computed again from the
    // new size: half of 300 x 200 gives 150 x 100.
    surface.MoveWindow(0, 0, 300, 200);
    ASSERT_TRUE(surface.WaitConverted(600000));
    testing_ui::ProcessEvents();
    EXPECT_EQ(surface.GetCellRect(5), CRect(0, 0, 150, 100));
    ExpectCellShows(testing_ui::Grab(surface), CRect(0, 0, 150, 100), e, 5);
    const ui::VideoSurfaceStats stats = surface.GetStats();
    EXPECT_EQ(stats.handed, 1u);
    // The count is of pictures, not of draws: this one has been shown at four sizes by now.
    EXPECT_EQ(stats.painted, 1u) << "scaling again does not make a new picture";
}

// A packed picture converted in one pass is kept as the cell's converted picture and scaled
// from it when the cell grows, and shrinks back with the grid.
TEST_P(VideoSurfaceKeptTest, APackedPictureIsScaledAgainFromItsConvertedPicture) {
    ASSERT_TRUE(surface.SetDivision(16));
    const Expected e = ColoursOf(9);
    Hand(7, PictureFormat::Yuy2, 352, 288, e, GetParam());
    ASSERT_TRUE(surface.WaitConverted(600000));
    testing_ui::ProcessEvents();
    ExpectCellShows(testing_ui::Grab(surface), surface.GetCellRect(7), e, 7);
    // Bit 7 alone, so cell 7 takes the single position and grows from 160 x 120 to the whole
    // surface, more than the 352 x 288 of its source.
    ASSERT_TRUE(surface.SetDivision(1, 0x0080));
    ASSERT_TRUE(surface.WaitConverted(600000));
    testing_ui::ProcessEvents();
    ExpectCellShows(testing_ui::Grab(surface), CRect(0, 0, 640, 480), e, 7);
    ASSERT_TRUE(surface.SetDivision(9));
    ASSERT_TRUE(surface.WaitConverted(600000));
    testing_ui::ProcessEvents();
    ExpectCellShows(testing_ui::Grab(surface), surface.GetCellRect(7), e, 7);
    EXPECT_EQ(surface.GetStats().handed, 1u);
    // Neither growing nor shrinking counts as a new picture or as a second paint of the old one.
    EXPECT_EQ(surface.GetStats().painted, 1u);
}

TEST_P(VideoSurfaceKeptTest, APictureHandedToAHiddenCellShowsWhenTheCellIsShown) {
    // Only cell 0 is in the layout, so cell 5 has an empty rectangle and no size to scale its
    // picture to.
    ASSERT_TRUE(surface.SetDivision(4, 0x0001));
    ASSERT_EQ(surface.GetCellRect(5), CRect());
    const Expected e = ColoursOf(12);
    Hand(5, PictureFormat::Yuy2, 352, 288, e, GetParam());
    ASSERT_TRUE(surface.WaitConverted(600000));
    testing_ui::ProcessEvents();
    // A picture in a hidden cell is neither painted nor replaced; it stays pending until the cell
    // is shown.
    EXPECT_EQ(surface.GetStats().painted, 0u);

    // Bits 0 and 5: cell 5 takes the second position of the 2 x 2 grid, at the top right.
    ASSERT_TRUE(surface.SetDivision(4, 0x0021));
    ASSERT_TRUE(surface.WaitConverted(600000));
    testing_ui::ProcessEvents();
    ASSERT_EQ(surface.GetCellRect(5), CRect(320, 0, 640, 240));
    ExpectCellShows(testing_ui::Grab(surface), CRect(320, 0, 640, 240), e, 5);
    const ui::VideoSurfaceStats stats = surface.GetStats();
    EXPECT_EQ(stats.handed, 1u);
    EXPECT_EQ(stats.painted, 1u);
    EXPECT_EQ(stats.replaced, 0u);
}

// While pictures keep coming, repaints wait for the pacing tick, and one paint on the tick covers
// every cell with a new picture and no other; a quiet tick stops the ticks, and the first picture
// after that is painted without waiting for one.
TEST_F(VideoSurfaceTest, RepaintsComeOnTheTickInOnePaintForAllCellsWithNewPictures) {
    ASSERT_TRUE(surface.SetDivision(4));
    testing_ui::ProcessEvents();
    // This paint starts the pacing ticks, on which the rest of the test depends. The picture is
    // handed over by a worker and so converted within the call, and no wait is needed before
    // events are processed.
    Hand(3, PictureFormat::Yuy2, 352, 288, ColoursOf(3), true);
    testing_ui::ProcessEvents();
    EXPECT_EQ(surface.GetStats().painted, 1u) << "the first picture is painted at once";
    EXPECT_EQ(surface.ticks, 0);

    holder.drawn.clear();
    // Counted from here, as creating the window and the first picture have already caused paints.
    const int paints = surface.paints;
    std::thread producer([&] {
        for (int n = 0; n < 3; ++n)
            for (int cell : {0, 1, 2}) {
                // The last round, n = 2, gives entries 8, 9 and 10 for cells 0, 1 and 2, the
                // colours looked for after the tick.
                const Rgb c = kPalette[(4 * n + cell) % 16];
                const auto bytes = MakePicture(PictureFormat::Yuy2, 352, 288, c, c, c);
                EXPECT_TRUE(
                    surface.SetPicture(cell, PictureFormat::Yuy2, bytes.data(), bytes.size(), 352, 288));
            }
    });
    producer.join();
    testing_ui::ProcessEvents();
    // Stops one millisecond short of the tick, and the next step adds that millisecond, so the two
    // together pin the period exactly.
    testing_ui::AdvanceTime(VideoSurface::kPaintPeriodMs - 1);
    testing_ui::ProcessEvents();
    EXPECT_EQ(surface.paints, paints) << "nothing is painted before the tick";
    EXPECT_EQ(surface.GetStats().painted, 1u);

    testing_ui::AdvanceTime(1);
    testing_ui::ProcessEvents();
    EXPECT_EQ(surface.ticks, 1);
    EXPECT_EQ(surface.paints, paints + 1) << "one paint for the three cells";
    EXPECT_EQ(holder.drawn, (std::vector<int>{0, 1, 2})) << "each new cell drawn once, cell 3 not again";
    ui::VideoSurfaceStats stats = surface.GetStats();
    EXPECT_EQ(stats.handed, 10u);
    EXPECT_EQ(stats.painted, 4u);
    // Nine pictures for three cells leave three to paint and six replaced; with the first one of
    // cell 3 that makes 10 handed = 4 painted + 6 replaced.
    EXPECT_EQ(stats.replaced, 6u) << "the older two of each cell's three";
    const QImage image = testing_ui::Grab(surface);
    for (int cell : {0, 1, 2}) {
        SCOPED_TRACE("cell " + std::to_string(cell));
        EXPECT_TRUE(Near(image, surface.GetCellRect(cell).CenterPoint().x,
                         surface.GetCellRect(cell).CenterPoint().y, kPalette[(8 + cell) % 16]));
    }

    // A quiet tick, then no more of them.
    testing_ui::AdvanceTime(VideoSurface::kPaintPeriodMs);
    // The period before this one brought the quiet tick, the second in all. Twenty more periods
    // must add none, which shows that the timer was stopped and not merely idle.
    testing_ui::AdvanceTime(20 * VideoSurface::kPaintPeriodMs);
    EXPECT_EQ(surface.ticks, 2);
    Hand(1, PictureFormat::Yuy2, 352, 288, ColoursOf(7), true);
    testing_ui::ProcessEvents();
    stats = surface.GetStats();
    EXPECT_EQ(stats.painted, 5u) << "painted at once after the quiet spell";
    EXPECT_EQ(stats.painted + stats.replaced, stats.handed);
    ExpectCellShows(testing_ui::Grab(surface), surface.GetCellRect(1), ColoursOf(7), 1);
}

TEST_F(VideoSurfaceTest, BadPicturesAreRefusedAndTheShownOneStays) {
    ASSERT_TRUE(surface.SetDivision(1));
    const Expected e = ColoursOf(2);
    const auto good = MakePicture(PictureFormat::Yuy2, 352, 288, e.topLeft, e.topRight, e.bottom);
    // The one accepted picture. It must still be shown and be the only one counted after all the
    // refusals below.
    ASSERT_TRUE(surface.SetPicture(0, PictureFormat::Yuy2, good.data(), good.size(), 352, 288));
    ASSERT_TRUE(surface.WaitConverted(600000));

    // Large enough for any size tried with it, so the 4098 x 16 case can be refused only for its
    // width and not for missing bytes.
    const std::vector<uint8_t> big(4098u * 4098u * 3u, 0x80);
    struct Case {
        const char* what;
        int cell;
        PictureFormat format;
        const void* bits;
        size_t bytes;
        int width, height;
    };
    const Case cases[] = {
        {"cell below 0", -1, PictureFormat::Yuy2, good.data(), good.size(), 352, 288},
        {"cell 16", 16, PictureFormat::Yuy2, good.data(), good.size(), 352, 288},
        {"no bits", 0, PictureFormat::Yuy2, nullptr, good.size(), 352, 288},
        {"bytes short of the picture", 0, PictureFormat::Yuy2, good.data(), good.size() - 1, 352, 288},
        {"4:2:0 planes short by a chroma row", 0, PictureFormat::Yuv420, good.data(),
         352u * 288u + 2u * 176u * 144u - 176u, 352, 288},
        {"odd width of packed 4:2:2", 0, PictureFormat::Yuy2, good.data(), good.size(), 351, 288},
        {"no width", 0, PictureFormat::Bgr24, good.data(), good.size(), 0, 288},
        {"negative height", 0, PictureFormat::Bgr24, good.data(), good.size(), 352, -2},
        {"wider than any picture", 0, PictureFormat::Bgr24, big.data(), big.size(), 4098, 16},
        {"unknown form", 0, static_cast<PictureFormat>(7), good.data(), good.size(), 352, 288},
    };
    // Each row spoils one thing and keeps the rest valid. An odd width of 351, for instance, comes
    // with more bytes than it needs, so the byte count cannot be the reason for the refusal.
    for (const Case& c : cases)
        EXPECT_FALSE(surface.SetPicture(c.cell, c.format, c.bits, c.bytes, c.width, c.height)) << c.what;

    ui::PictureView view = ui::PackedPicture(PictureFormat::Yuv420, good.data(), good.size(), 352, 288);
    ASSERT_NE(view.planes[0], nullptr);
    // A chroma row of a picture 352 wide has 176 bytes.
    view.strides[1] = 100; // shorter than a chroma row
    EXPECT_FALSE(surface.SetPicture(0, view)) << "stride shorter than a row";
    // Built anew so that the missing plane is the only thing wrong with the view.
    view = ui::PackedPicture(PictureFormat::Yuv420, good.data(), good.size(), 352, 288);
    view.planes[2] = nullptr;
    EXPECT_FALSE(surface.SetPicture(0, view)) << "missing plane";

    // Refused pictures do not enter the statistics, so handed minus painted and replaced stays the
    // number of pending pictures.
    EXPECT_EQ(surface.GetStats().handed, 1u);
    testing_ui::ProcessEvents();
    ExpectCellShows(testing_ui::Grab(surface), CRect(0, 0, 640, 480), e, 0);
}

TEST_F(VideoSurfaceTest, StridedPlanesAreReadRowByRow) {
    ASSERT_TRUE(surface.SetDivision(1));
    const Expected e = ColoursOf(9);
    constexpr int w = 176, h = 144, pad = 32;
    const auto packed = MakePicture(PictureFormat::Yuv420, w, h, e.topLeft, e.topRight, e.bottom);
    // The same picture with padded rows, as a decoder's frame has them.
    const int strides[3] = {w + pad, w / 2 + pad, w / 2 + pad};
    // Halving without rounding up is enough here because w and h are even.
    const int rows[3] = {h, h / 2, h / 2};
    std::vector<uint8_t> planes[3];
    const uint8_t* from = packed.data();
    ui::PictureView view;
    view.format = PictureFormat::Yuv420;
    view.width = w;
    view.height = h;
    for (int p = 0; p < 3; ++p) {
        const int rowBytes = p == 0 ? w : w / 2;
        // The padding is zero, unlike the picture's bytes. A reader that took rows as packed would
        // run into it, shift the rows after it and show wrong colours.
        planes[p].assign(static_cast<size_t>(strides[p]) * rows[p], 0);
        // The source pointer runs on through Y, U and V without a reset, as the packed planes have
        // no gaps: 25344 + 6336 + 6336 bytes.
        for (int r = 0; r < rows[p]; ++r, from += rowBytes)
            std::copy(from, from + rowBytes, planes[p].begin() + static_cast<ptrdiff_t>(r) * strides[p]);
        // Taken after assign, which may move the storage. The vectors are not resized afterwards
        // and outlive the SetPicture call.
        view.planes[p] = planes[p].data();
        view.strides[p] = strides[p];
    }
    ASSERT_TRUE(surface.SetPicture(0, view));
    ASSERT_TRUE(surface.WaitConverted(600000));
    testing_ui::ProcessEvents();
    ExpectCellShows(testing_ui::Grab(surface), CRect(0, 0, 640, 480), e, 0);
}

// A cell of an odd number of rows is converted in whole row pairs: its last row still shows the
// picture's bottom, and nothing runs into the cell below it.
TEST_F(VideoSurfaceTest, CellsOfAnOddNumberOfRowsShowThePictureDownToTheirLastRow) {
    const Expected e = ColoursOf(2);
    const Rgb below = kPalette[12];
    // Each height leaves one row over after whole pairs: 165 is 82 pairs and a row, 99 is 49 and a
    // row, and 3 is one and a row.
    constexpr int kHeights[] = {165, 99, 3};
    for (const int h : kHeights) {
        SCOPED_TRACE(h);
        // The second cell starts at the very row where the first one ends, so a row pair written
        // past the first cell's end would land in it.
        const CRect cell(40, 10, 260, 10 + h), next(40, 10 + h, 260, 10 + h + 40);
        ASSERT_TRUE(surface.SetCellRect(0, &cell));
        ASSERT_TRUE(surface.SetCellRect(1, &next));
        Hand(0, PictureFormat::Yuy2, 352, 288, e, true);
        Hand(1, PictureFormat::Yuv420, 176, 144, {below, below, below}, true);
        ASSERT_TRUE(surface.WaitConverted(600000));
        testing_ui::ProcessEvents();
        const QImage image = testing_ui::Grab(surface);
        // These are x = 41, 150 and 254. The spill mark begins at 256, so the last point misses it
        // in the top row of the lower cell.
        for (const int x : {cell.left + 1, cell.left + 110, cell.right - 6}) { // clear of the marks
            EXPECT_TRUE(Near(image, x, cell.bottom - 1, e.bottom)) << "last row at " << x;
            EXPECT_TRUE(Near(image, x, next.top, below)) << "first row of the cell below at " << x;
        }
        if (h > 4) {
            EXPECT_TRUE(Near(image, cell.left + 10, cell.top, e.topLeft));
        }
    }
}

TEST_F(VideoSurfaceTest, AClearedCellShowsNothingAndItsUnpaintedPictureIsCounted) {
    ASSERT_TRUE(surface.SetDivision(4));
    const Rgb c = kPalette[4];
    const auto bytes = MakePicture(PictureFormat::Bgr24, 320, 240, c, c, c);
    ASSERT_TRUE(surface.SetPicture(1, PictureFormat::Bgr24, bytes.data(), bytes.size(), 320, 240));
    ASSERT_TRUE(surface.SetPicture(2, PictureFormat::Bgr24, bytes.data(), bytes.size(), 320, 240));
    ASSERT_TRUE(surface.WaitConverted(600000));
    testing_ui::ProcessEvents();
    QImage image = testing_ui::Grab(surface);
    EXPECT_TRUE(Near(image, 480, 100, c));
    EXPECT_TRUE(Near(image, 160, 340, c));

    // No events are processed between this and the clearing, so cell 2 loses a picture that was
    // never painted, while the picture cleared from cell 1 had been.
    ASSERT_TRUE(surface.SetPicture(2, PictureFormat::Bgr24, bytes.data(), bytes.size(), 320, 240));
    surface.ClearCell(1);
    surface.ClearCell(2);
    // Waits for work that was under way when the cells were cleared, so that a late result putting
    // a picture back would show in the grab.
    ASSERT_TRUE(surface.WaitConverted(600000));
    testing_ui::ProcessEvents();
    image = testing_ui::Grab(surface);
    EXPECT_EQ(image.pixel(480, 100), qRgb(0, 0, 255)) << "the empty cell's logo";
    EXPECT_EQ(image.pixel(160, 340), qRgb(0, 0, 255));
    const ui::VideoSurfaceStats stats = surface.GetStats();
    EXPECT_EQ(stats.handed, 3u);
    EXPECT_EQ(stats.painted, 2u);
    // A cleared picture counts as replaced if it was not painted, which keeps the sum: 3 handed =
    // 2 painted + 1 replaced.
    EXPECT_EQ(stats.replaced, 1u) << "the third picture was cleared before it was painted";
}

// A picture placed in a part of its cell fills that part, scaled to it, and the rest of the cell
// shows the background; a new part moves the picture without a new picture, and none gives the
// whole cell back.
TEST_F(VideoSurfaceTest, APicturePlacedInAPartOfItsCellFillsThatPartOnly) {
    ASSERT_TRUE(surface.SetDivision(4));
    surface.SetBackgroundColor(RGB(0, 0, 0));
    const Expected e = ColoursOf(3);
    // Relative to the cell. The first cell starts at the surface's origin, so the same rectangle
    // serves for the probes in ExpectCellShows.
    const CRect part(20, 0, 300, 200); // in the first cell, 320 x 240
    ASSERT_TRUE(surface.SetCellPictureRect(0, &part));
    Hand(0, PictureFormat::Yuy2, 352, 288, e, true);
    ASSERT_TRUE(surface.WaitConverted(600000));
    testing_ui::ProcessEvents();
    QImage image = testing_ui::Grab(surface);
    ExpectCellShows(image, part, e, 0);
    // One point each to the left of, to the right of and below the part, which spans x 20 to 299
    // and y 0 to 199.
    for (const QPoint p : {QPoint(5, 100), QPoint(310, 100), QPoint(160, 220)})
        EXPECT_EQ(image.pixel(p), qRgb(0, 0, 0)) << p.x() << "," << p.y() << ": the cell outside the part";

    const CRect moved(0, 40, 280, 240);
    ASSERT_TRUE(surface.SetCellPictureRect(0, &moved));
    ASSERT_TRUE(surface.WaitConverted(600000));
    // An earlier paint may have started the pacing ticks. Moving the clock by one period lets a
    // repaint that waits for the tick come before the grab.
    testing_ui::AdvanceTime(VideoSurface::kPaintPeriodMs);
    testing_ui::ProcessEvents();
    image = testing_ui::Grab(surface);
    ExpectCellShows(image, moved, e, 0);
    // Right of and above the moved part, so the background must show here.
    EXPECT_EQ(image.pixel(310, 20), qRgb(0, 0, 0));

    ASSERT_TRUE(surface.SetCellPictureRect(0, nullptr));
    ASSERT_TRUE(surface.WaitConverted(600000));
    testing_ui::AdvanceTime(VideoSurface::kPaintPeriodMs);
    testing_ui::ProcessEvents();
    ExpectCellShows(testing_ui::Grab(surface), surface.GetCellRect(0), e, 0);
    // All three placements were drawn from one picture; none of them asked the producer for
    // another.
    EXPECT_EQ(surface.GetStats().handed, 1u);
}

} // namespace
