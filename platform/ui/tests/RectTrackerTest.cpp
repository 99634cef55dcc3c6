// Rectangle trackers: handles and body found by hit test, a rectangle moved, resized and drawn
// as a rubber band by mouse events given to the tracking loop, Escape undoing it, the band shown
// over the window while it runs, the cursor clip and the cursor over a handle.
#include "platform/ui/RectTracker.h"
#include "platform/ui/PaintDC.h"
#include "platform/ui/Wnd.h"
#include "testing/ui/Input.h"
#include "testing/ui/UiTest.h"

#include <QPainter>
#include <QWidget>

#include <ostream>
#include <vector>

// Rectangles print as their edges in failure messages.
void PrintTo(const CRect& r, std::ostream* os) {
    *os << "(" << r.left << "," << r.top << "," << r.right << "," << r.bottom << ")";
}

namespace {

// A white window.
class Canvas : public CWnd {
protected:
    // Fills the whole client area white at each repaint. White reads as grey 255, so a dark pixel
    // found in a grab of this window comes from what the tracker drew over it.
    void OnPaint() override {
        CPaintDC dc(this);
        CRect r;
        GetClientRect(&r);
        dc.FillSolidRect(&r, RGB(255, 255, 255));
    }
};

// A tracker that looks at the window each time its rectangle changes during tracking.
class WatchedTracker : public CRectTracker {
public:
    using CRectTracker::CRectTracker;
    // May stay null: the tracker then records rectangles and takes no pictures.
    CWnd* window = nullptr;
    std::vector<CRect> seen;
    QImage lastShown;
    // m_rect already holds the new rectangle when this runs, and old is the one before it. The
    // window is grabbed here because the band can be seen only while tracking runs. lastShown is
    // overwritten at each change, so after tracking it shows the last one.
    void OnChangedRect(const CRect& old) override {
        seen.push_back(m_rect);
        if (window)
            lastShown = testing_ui::Grab(*window);
        CRectTracker::OnChangedRect(old);
    }
};

// Gives each test a fresh, shown canvas of 400 x 300. The points the tests press and move to are
// in its client coordinates.
class RectTrackerTest : public testing_ui::UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        ASSERT_TRUE(
            canvas.Create(nullptr, "canvas", WS_POPUP | WS_VISIBLE, CRect(0, 0, 400, 300), nullptr, 0));
        testing_ui::ProcessEvents();
    }
    void TearDown() override {
        // The clip belongs to the whole desktop session, not to the canvas. Lifting it here also
        // covers a test that stopped early at a failed ASSERT, because TearDown still runs then.
        ClipCursor(nullptr);
        canvas.DestroyWindow();
        UiTest::TearDown();
    }
    // Queues input for the tracking loop, which runs once Track is called.
    void QueueDrag(const std::vector<CPoint>& moves, bool release = true) {
        // Everything must be queued before Track is called: Track runs its own loop and comes back
        // only when the drag has ended, so the test has no chance to add input in between.
        for (const CPoint& p : moves)
            testing_ui::QueueMouseMove(canvas, p);
        // The button goes up at the last point moved to, so moves must not be empty. With release
        // false the caller has to queue something else that ends the loop, as the Escape test
        // does.
        if (release)
            testing_ui::QueueMouseRelease(canvas, moves.back());
    }
    void QueueEscape() { testing_ui::QueueKey(canvas, Qt::Key_Escape); }
    Canvas canvas;
};

// Counts the pixels of row y darker than grey 80, from the column from up to but not including to;
// each comparison adds 0 or 1. A range of 50 to 150 looks at 100 pixels. The row and columns must
// lie inside the image.
int DarkPixelsOnRow(const QImage& image, int y, int from, int to) {
    int n = 0;
    for (int x = from; x < to; ++x)
        n += qGray(image.pixel(x, y)) < 80;
    return n;
}

TEST_F(RectTrackerTest, HitTestFindsTheEightHandlesAndTheBody) {
    // Right and bottom are exclusive edges, so (198, 178) is two pixels from the far corner (200,
    // 180). With resizeInside a handle takes up part of the rectangle; with resizeOutside it lies
    // beyond it, so (96, 96) is the top-left handle while (101, 101) is already body.
    const CRect r(100, 100, 200, 180);
    const struct {
        UINT style;
        CPoint point;
        int hit;
    } cases[] = {
        {CRectTracker::solidLine | CRectTracker::resizeInside, {101, 101}, CRectTracker::hitTopLeft},
        {CRectTracker::solidLine | CRectTracker::resizeInside, {198, 101}, CRectTracker::hitTopRight},
        {CRectTracker::solidLine | CRectTracker::resizeInside, {198, 178}, CRectTracker::hitBottomRight},
        {CRectTracker::solidLine | CRectTracker::resizeInside, {101, 178}, CRectTracker::hitBottomLeft},
        {CRectTracker::solidLine | CRectTracker::resizeInside, {150, 101}, CRectTracker::hitTop},
        {CRectTracker::solidLine | CRectTracker::resizeInside, {198, 140}, CRectTracker::hitRight},
        {CRectTracker::solidLine | CRectTracker::resizeInside, {150, 178}, CRectTracker::hitBottom},
        {CRectTracker::solidLine | CRectTracker::resizeInside, {101, 140}, CRectTracker::hitLeft},
        {CRectTracker::solidLine | CRectTracker::resizeInside, {150, 140}, CRectTracker::hitMiddle},
        {CRectTracker::solidLine | CRectTracker::resizeInside, {50, 50}, CRectTracker::hitNothing},
        {CRectTracker::solidLine | CRectTracker::resizeOutside, {96, 96}, CRectTracker::hitTopLeft},
        {CRectTracker::solidLine | CRectTracker::resizeOutside, {101, 101}, CRectTracker::hitMiddle},
        {CRectTracker::solidLine, {101, 101}, CRectTracker::hitMiddle}, // no handles without a resize style
    };
    for (const auto& c : cases) {
        CRectTracker tracker(&r, c.style);
        EXPECT_EQ(tracker.HitTest(c.point), c.hit)
            << "style " << c.style << " at " << c.point.x << "," << c.point.y;
    }
    // A rectangle too short for side handles keeps its corners.
    CRectTracker small(CRect(10, 10, 25, 60), CRectTracker::resizeInside);
    // The rectangle is 15 wide and 50 high. In the mask, bit n stands for the handle whose hit
    // code is n: 0x50 is bits 4 and 6, top and bottom, and 0x0F is the four corners.
    EXPECT_EQ(small.GetHandleMask() & 0x50u, 0u) << "no top and bottom handles on a narrow rectangle";
    EXPECT_EQ(small.GetHandleMask() & 0x0Fu, 0x0Fu);
}

TEST_F(RectTrackerTest, TrackedByMouseEventsMovesAndResizes) {
    // A drag counts as the distance from the press to the last point, so the pointer keeps its
    // place within the handle. Body: (150, 140) to (180, 170) adds 30 to all four edges. Corner:
    // 198 to 248 moves right from 200 to 250. Top: 101 to 60 moves top from 100 to 59. Left: 101
    // to 300 would put left at 299, past right at 200; without inversion it stops at 200 - 8 =
    // 192, with it 299 stands and left is greater than right.
    const struct {
        const char* what;
        CPoint press;
        std::vector<CPoint> moves;
        BOOL allowInvert;
        CRect expected;
    } cases[] = {
        {"body moved", {150, 140}, {{160, 150}, {180, 170}}, FALSE, {130, 130, 230, 210}},
        {"bottom-right corner", {198, 178}, {{220, 190}, {248, 208}}, FALSE, {100, 100, 150 + 100, 210}},
        {"top side", {150, 101}, {{150, 60}}, FALSE, {100, 59, 200, 180}},
        {"left side stops at the minimum", {101, 140}, {{300, 140}}, FALSE, {192, 100, 200, 180}},
        {"left side crosses over when allowed", {101, 140}, {{300, 140}}, TRUE, {299, 100, 200, 180}},
    };
    for (const auto& c : cases) {
        CRectTracker tracker(CRect(100, 100, 200, 180), CRectTracker::solidLine | CRectTracker::resizeInside);
        // Set here because the expected 192 in the fourth case depends on a minimum width of 8.
        tracker.m_sizeMin = CSize(8, 8);
        QueueDrag(c.moves);
        EXPECT_TRUE(tracker.Track(&canvas, c.press, c.allowInvert)) << c.what;
        EXPECT_EQ(tracker.m_rect, c.expected) << c.what;
        // The mouse is captured during tracking. If the capture stayed after the release, later
        // mouse input would go on reaching the canvas.
        EXPECT_EQ(CWnd::GetCapture(), nullptr) << c.what << ": the mouse is given back";
    }
}

TEST_F(RectTrackerTest, EscapeOrAPressOnNothingChangesNothing) {
    CRectTracker tracker(CRect(100, 100, 200, 180), CRectTracker::solidLine | CRectTracker::resizeInside);
    // No release is queued, so Escape ends the drag after the body has already been moved by (30,
    // 30). The starting rectangle must then come back.
    QueueDrag({{160, 150}, {180, 170}}, false);
    QueueEscape();
    EXPECT_FALSE(tracker.Track(&canvas, CPoint(150, 140)));
    EXPECT_EQ(tracker.m_rect, CRect(100, 100, 200, 180));
    EXPECT_EQ(CWnd::GetCapture(), nullptr);

    // Nothing is queued for this call, so Track has to return at once: in its loop it would find
    // no input to end it.
    EXPECT_FALSE(tracker.Track(&canvas, CPoint(20, 20))) << "a point on nothing tracks nothing";
    EXPECT_EQ(tracker.m_rect, CRect(100, 100, 200, 180));

    // The result tells whether the rectangle changed, not whether a drag took place: a full press,
    // move and release with no distance gives FALSE.
    QueueDrag({{150, 140}});
    EXPECT_FALSE(tracker.Track(&canvas, CPoint(150, 140))) << "released where it started";
}

TEST_F(RectTrackerTest, RubberBandShowsOverTheWindowWhileItIsDrawn) {
    WatchedTracker tracker;
    tracker.window = &canvas;
    QueueDrag({{100, 80}, {150, 120}});
    // The press point becomes one corner of the band and the pointer drags the opposite one, so
    // the tracker needs no rectangle beforehand.
    EXPECT_TRUE(tracker.TrackRubberBand(&canvas, CPoint(50, 50)));
    EXPECT_EQ(tracker.m_rect, CRect(50, 50, 150, 120));
    // One entry for each move; the release adds none, since it comes at the point of the last
    // move.
    EXPECT_EQ(tracker.seen, (std::vector<CRect>{{50, 50, 100, 80}, {50, 50, 150, 120}}));
    // While tracking, the band's dotted outline lay over the window; afterwards it is gone.
    EXPECT_GT(DarkPixelsOnRow(tracker.lastShown, 50, 50, 150), 20);
    // The bottom edge is exclusive: a band ending at 120 has its lowest line on row 119. Row 130
    // lies below the band and must be clear.
    EXPECT_GT(DarkPixelsOnRow(tracker.lastShown, 119, 50, 150), 20);
    EXPECT_EQ(DarkPixelsOnRow(tracker.lastShown, 130, 50, 150), 0);
    // Lets the canvas handle pending repaints before it is grabbed again to show that the outline
    // has gone.
    testing_ui::ProcessEvents();
    EXPECT_EQ(DarkPixelsOnRow(testing_ui::Grab(canvas), 50, 50, 150), 0);

    // Drawn backwards, the band is the same rectangle once normalised.
    WatchedTracker back;
    // The press at (60, 70) is right of and below the release at (20, 30), so the band's edges can
    // come back swapped. A copy is normalised before the comparison.
    QueueDrag({{20, 30}});
    EXPECT_TRUE(back.TrackRubberBand(&canvas, CPoint(60, 70)));
    CRect r = back.m_rect;
    r.NormalizeRect();
    EXPECT_EQ(r, CRect(20, 30, 60, 70));
}

TEST_F(RectTrackerTest, RubberBandWithoutInversionKeepsItsMinimumSize) {
    // Style 9 (solid line, handles inside) with a 4 x 4 minimum, as a new text area is drawn.
    const struct {
        const char* what;
        // The press is the fixed top-left corner, and the minimum is applied to width and height
        // separately. A release at (51, 51) gives 50 + 4 = 54 both ways. Dragged to (20, 10), the
        // band does not turn over but stays at 54, 54. Dragged to (150, 40), the width follows to
        // 150 while the bottom is held at 54.
        std::vector<CPoint> moves;
        CRect expected;
    } cases[] = {
        {"dragged out", {{80, 70}, {130, 110}}, {50, 50, 130, 110}},
        {"released next to the press", {{51, 51}}, {50, 50, 54, 54}},
        {"dragged up and left of the press", {{90, 90}, {20, 10}}, {50, 50, 54, 54}},
        {"only across", {{150, 40}}, {50, 50, 150, 54}},
    };
    for (const auto& c : cases) {
        // A new tracker for each case, so that no case starts from the rectangle or settings of
        // the one before.
        CRectTracker tracker;
        tracker.m_nStyle = CRectTracker::solidLine | CRectTracker::resizeInside;
        tracker.m_sizeMin = CSize(4, 4);
        QueueDrag(c.moves);
        EXPECT_TRUE(tracker.TrackRubberBand(&canvas, CPoint(50, 50), FALSE)) << c.what;
        EXPECT_EQ(tracker.m_rect, c.expected) << c.what;
    }
}

TEST_F(RectTrackerTest, HatchedStyleDrawsItsBodyHatchedWithHandles) {
    // Style 41: solid line, handles inside, hatched inside.
    CRectTracker tracker(CRect(100, 100, 200, 180),
                         CRectTracker::solidLine | CRectTracker::resizeInside | CRectTracker::hatchInside);
    QImage image(400, 300, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        // The inner block ends the painting before the pixels are read. dc is declared after
        // painter and so goes first, while the painter it draws with still exists.
        QPainter painter(&image);
        CDC dc(&painter);
        tracker.Draw(&dc);
    }
    int hatched = 0;
    // Looks at 80 pixels across the middle row, starting and ending 10 in from the sides to miss
    // the outline and the side handles. Between 6 and 69 of them must be dark: some hatch lines,
    // with gaps between them.
    for (int x = 110; x < 190; ++x)
        hatched += qGray(image.pixel(x, 140)) < 80;
    EXPECT_GT(hatched, 5) << "the body carries the hatch";
    EXPECT_LT(hatched, 70) << "a hatch, not a fill";
    EXPECT_EQ(qGray(image.pixel(197, 177)), 0) << "the bottom-right handle";
    EXPECT_EQ(qGray(image.pixel(210, 140)), 255) << "nothing outside";
}

TEST_F(RectTrackerTest, CursorClipHoldsTheTrackedPoints) {
    CRect clip(0, 0, 120, 100);
    // ClipCursor works in screen coordinates, so the client rectangle is converted first.
    canvas.ClientToScreen(&clip);
    ASSERT_TRUE(ClipCursor(&clip));
    CRect back;
    ASSERT_TRUE(GetClipCursor(&back));
    EXPECT_EQ(back, clip);
    CRectTracker tracker;
    QueueDrag({{300, 250}});
    EXPECT_TRUE(tracker.TrackRubberBand(&canvas, CPoint(10, 10)));
    // The pointer is sent to (300, 250), but the clip's right 120 and bottom 100 are exclusive, so
    // the farthest point it can reach is (119, 99).
    EXPECT_EQ(tracker.m_rect, CRect(10, 10, 119, 99));
}

TEST_F(RectTrackerTest, DrawShowsOutlineAndHandles) {
    CRectTracker tracker(CRect(100, 100, 200, 180), CRectTracker::solidLine | CRectTracker::resizeInside);
    QImage image(400, 300, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        CDC dc(&painter);
        tracker.Draw(&dc);
    }
    EXPECT_EQ(qGray(image.pixel(150, 100)), 0) << "the top edge";
    EXPECT_EQ(qGray(image.pixel(150, 179)), 0) << "the bottom edge, inside the rectangle";
    EXPECT_EQ(qGray(image.pixel(150, 180)), 255) << "nothing below it";
    EXPECT_EQ(qGray(image.pixel(103, 103)), 0) << "inside the top-left handle";
    EXPECT_EQ(qGray(image.pixel(150, 140)), 255) << "the body stays clear";
    CRect trueRect;
    // The true rectangle takes in the handles. These lie inside, so it equals the tracker's own
    // rectangle.
    tracker.GetTrueRect(&trueRect);
    EXPECT_EQ(trueRect, CRect(100, 100, 200, 180));
}

TEST_F(RectTrackerTest, CursorOverAHandleTakesItsShape) {
    CRectTracker tracker(CRect(100, 100, 200, 180), CRectTracker::solidLine | CRectTracker::resizeInside);
    // SetCursor is given no point: it goes by where the mouse is, so the mouse must be moved
    // first.
    testing_ui::MoveMouse(canvas, CPoint(198, 178));
    EXPECT_TRUE(tracker.SetCursor(&canvas, HTCLIENT));
    EXPECT_EQ(canvas.GetWidget()->cursor().shape(), Qt::SizeFDiagCursor);
    testing_ui::MoveMouse(canvas, CPoint(150, 101));
    EXPECT_TRUE(tracker.SetCursor(&canvas, HTCLIENT));
    EXPECT_EQ(canvas.GetWidget()->cursor().shape(), Qt::SizeVerCursor);
    // The mouse is still over the top handle, so it is the hit code alone that makes this call
    // answer FALSE.
    EXPECT_FALSE(tracker.SetCursor(&canvas, 2)) << "not the client area";
    testing_ui::MoveMouse(canvas, CPoint(20, 20));
    EXPECT_FALSE(tracker.SetCursor(&canvas, HTCLIENT));
}

} // namespace
