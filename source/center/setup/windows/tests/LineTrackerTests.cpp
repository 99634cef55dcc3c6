// The line tracker on a window: ends and whole line dragged by queued mouse input, Escape and the
// right button undoing a drag, a drag whose last position is too short or outside the bounds
// leaving the line where it last fitted, and the drawn line with its handles and arrowhead.
#include "source/center/setup/windows/LineTracker.h"

#include "platform/ui/PaintDC.h"
#include "platform/ui/Wnd.h"
#include "source/center/setup/windows/tests/PrintGeometry.h"
#include "testing/ui/Input.h"
#include "testing/ui/UiTest.h"

#include <QImage>

#include <ostream>
#include <vector>

namespace {

// A black window that draws one line tracker.
class Canvas : public CWnd {
public:
    CLineTracker* line = nullptr;

protected:
    void OnPaint() override {
        CPaintDC dc(this);
        CRect r;
        GetClientRect(&r);
        dc.FillSolidRect(&r, RGB(0, 0, 0));
        if (line)
            line->Draw(&dc);
    }
};

class LineTrackerTest : public testing_ui::UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        ASSERT_TRUE(
            canvas.Create(nullptr, "canvas", WS_POPUP | WS_VISIBLE, CRect(0, 0, 400, 300), nullptr, 0));
        canvas.line = &line;
        testing_ui::ProcessEvents();
    }
    void TearDown() override {
        canvas.DestroyWindow();
        UiTest::TearDown();
    }
    // Queues the moves (and the release at the last, or a cancel) and tracks from press.
    bool Drag(CPoint press, const std::vector<CPoint>& moves, int cancelKey = 0, bool rightButton = false) {
        for (const CPoint& p : moves)
            testing_ui::QueueMouseMove(canvas, p);
        if (cancelKey)
            testing_ui::QueueKey(canvas, cancelKey);
        else if (rightButton)
            testing_ui::QueueMousePress(canvas, moves.back(), Qt::RightButton);
        else
            testing_ui::QueueMouseRelease(canvas, moves.back());
        return line.Track(&canvas, press.x, press.y);
    }
    Canvas canvas;
    CLineTracker line;
};

} // namespace

TEST_F(LineTrackerTest, DragsMoveAnEndOrTheWholeLine) {
    const struct {
        const char* what;
        CRect bounds;
        CPoint press;
        std::vector<CPoint> moves;
        bool result;
        CPoint start, end;
    } cases[] = {
        {"end handle", {}, {300, 100}, {{310, 120}, {320, 140}}, true, {100, 100}, {320, 140}},
        {"start handle", {}, {100, 100}, {{90, 90}, {80, 60}}, true, {80, 60}, {300, 100}},
        {"whole line", {}, {200, 105}, {{210, 115}, {220, 125}}, true, {120, 120}, {320, 120}},
        {"press on nothing", {}, {200, 200}, {{210, 210}}, false, {100, 100}, {300, 100}},
        // The last position is too short: the line stays where it last was long enough.
        {"too short", {}, {300, 100}, {{200, 150}, {102, 103}}, true, {100, 100}, {200, 150}},
        // The end is held inside the bounds by the cursor's confinement.
        {"confined", {50, 50, 350, 250}, {300, 100}, {{380, 270}}, true, {100, 100}, {349, 249}},
        // Moving the whole line: the cursor stops where both ends stay inside.
        {"whole line confined", {50, 50, 350, 250}, {200, 100}, {{300, 100}}, true, {149, 100}, {349, 100}},
    };
    for (const auto& c : cases) {
        line.SetPoints({100, 100}, {300, 100});
        line.SetBounds(c.bounds);
        // A press on nothing starts no loop, so no input is queued for it.
        const bool result = line.HitTest(c.press.x, c.press.y) == analytics::kHitNothing
                                ? line.Track(&canvas, c.press.x, c.press.y)
                                : Drag(c.press, c.moves);
        EXPECT_EQ(result, c.result) << c.what;
        EXPECT_EQ(line.GetStart(), c.start) << c.what;
        EXPECT_EQ(line.GetEnd(), c.end) << c.what;
    }
}

TEST_F(LineTrackerTest, EscapeOrTheRightButtonPutsTheLineBack) {
    for (const bool escape : {true, false}) {
        line.SetPoints({100, 100}, {300, 100});
        EXPECT_FALSE(Drag({300, 100}, {{250, 200}, {260, 210}}, escape ? Qt::Key_Escape : 0, !escape));
        EXPECT_EQ(line.GetStart(), CPoint(100, 100));
        EXPECT_EQ(line.GetEnd(), CPoint(300, 100));
    }
}

TEST_F(LineTrackerTest, EmptyLinesAreNeitherHitNorDrawn) {
    line.SetMinSize(8, 8);
    line.SetPoints({10, 10}, {14, 30});
    EXPECT_FALSE(line.IsEmpty()) << "its height is 20";
    line.SetPoints({10, 10}, {14, 15});
    EXPECT_TRUE(line.IsEmpty());
    EXPECT_EQ(line.HitTest(10, 10), analytics::kHitNothing);
    line.Clear();
    EXPECT_TRUE(line.IsEmpty());
    canvas.Invalidate();
    const QImage shown = testing_ui::Grab(canvas);
    EXPECT_EQ(shown.pixel(10, 10), qRgb(0, 0, 0));
}

TEST_F(LineTrackerTest, TheGateShowsItsLineHandlesBarsAndArrowhead) {
    line.SetMinSize(8, 8);
    line.SetPenColour(RGB(0, 255, 0));
    line.SetHandleColour(RGB(255, 255, 0));
    line.SetPoints({100, 150}, {300, 150});
    canvas.Invalidate();
    const QImage shown = testing_ui::Grab(canvas);
    EXPECT_EQ(shown.pixel(200, 150), qRgb(0, 255, 0)) << "the line";
    EXPECT_EQ(shown.pixel(98, 148), qRgb(255, 255, 0)) << "the start handle";
    EXPECT_EQ(shown.pixel(302, 152), qRgb(255, 255, 0)) << "the end handle";
    EXPECT_EQ(shown.pixel(100, 120), qRgb(0, 255, 0)) << "the bar across the start";
    EXPECT_EQ(shown.pixel(300, 180), qRgb(0, 255, 0)) << "the bar across the end";
    EXPECT_EQ(shown.pixel(100, 200), qRgb(0, 0, 0)) << "the bars are 80 pixels long";
    EXPECT_EQ(shown.pixel(294, 146), qRgb(0, 255, 0)) << "an arrowhead stroke";
}
