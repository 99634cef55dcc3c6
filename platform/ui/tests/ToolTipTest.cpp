// The tooltip control: a tip shows after the mouse rests on its tool for the initial delay (on the
// manual clock), below the mouse, with the tool's text and colours; it goes after its time, on a
// press, or when the mouse leaves; rectangle tools, text updates, relayed messages and tracking.
#include "platform/ui/Button.h"
#include "platform/ui/ToolTipCtrl.h"
#include "platform/ui/Wnd.h"
#include "testing/ui/Input.h"
#include "testing/ui/UiTest.h"

#include <QWidget>

namespace {

// Drives one tooltip control over two tools: a whole button, and a rectangle of the owner window
// known by id 7. Simulated or relayed mouse messages start the wait, the manual clock carries it
// to its end, and ShownText tells what is visible, with an empty string meaning no tip. The owner
// has to exist before the button and the tip are created on it, and both tools are registered
// before a test starts.
class ToolTipTest : public testing_ui::UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        ASSERT_TRUE(owner.Create(nullptr, "page", WS_POPUP | WS_VISIBLE, CRect(0, 0, 300, 200), nullptr, 0));
        ASSERT_TRUE(button.Create("Connect", WS_CHILD | WS_VISIBLE, CRect(10, 100, 90, 130), &owner, 1001));
        ASSERT_TRUE(tip.Create(&owner));
        ASSERT_TRUE(tip.AddTool(&button, "Connect to the site"));
        const CRect zone(150, 0, 250, 50);
        ASSERT_TRUE(tip.AddTool(&owner, "Zone", &zone, 7));
    }
    CPoint Screen(CWnd& wnd, CPoint p) {
        wnd.ClientToScreen(&p);
        return p;
    }
    // Declared first and so destroyed last, after the button and the tip that were created with it
    // as their parent.
    CWnd owner;
    CButton button;
    CToolTipCtrl tip;
};

TEST_F(ToolTipTest, ATipShowsAfterTheMouseRestsAndGoesAfterItsTime) {
    EXPECT_EQ(tip.GetToolCount(), 2);
    EXPECT_EQ(tip.GetDelayTime(TTDT_INITIAL), 500);
    EXPECT_EQ(tip.GetDelayTime(TTDT_AUTOPOP), 5000);
    testing_ui::MoveMouse(button, CPoint(5, 5));
    testing_ui::AdvanceTime(300);
    testing_ui::MoveMouse(button, CPoint(6, 5)); // a move starts the wait again
    // The second move came at 300, so the tip is due at 800; this stops at 799, well past the 500
    // counted from the first move.
    testing_ui::AdvanceTime(499);
    EXPECT_EQ(tip.ShownText(), "");
    testing_ui::AdvanceTime(1);
    EXPECT_EQ(tip.ShownText(), "Connect to the site");
    const CPoint at = Screen(button, CPoint(6, 5));
    EXPECT_EQ(tip.GetWidget()->pos(), QPoint(at.x, at.y + 20)) << "below the mouse";
    testing_ui::MoveMouse(button, CPoint(8, 5));
    EXPECT_EQ(tip.ShownText(), "Connect to the site") << "moving on the tool keeps the tip";
    testing_ui::AdvanceTime(4999);
    EXPECT_EQ(tip.ShownText(), "Connect to the site");
    testing_ui::AdvanceTime(1);
    EXPECT_EQ(tip.ShownText(), "") << "gone after its time";

    // A press ends the tip, and the wait for one.
    testing_ui::MoveMouse(button, CPoint(20, 5));
    testing_ui::AdvanceTime(500);
    EXPECT_FALSE(tip.ShownText().empty());
    testing_ui::PressMouse(button, CPoint(20, 5));
    EXPECT_EQ(tip.ShownText(), "");
    testing_ui::ReleaseMouse(button, CPoint(20, 5));
    // The mouse still rests on the button, yet twice the initial delay brings no tip: after a
    // press, the release alone does not start a new wait.
    testing_ui::AdvanceTime(1000);
    EXPECT_EQ(tip.ShownText(), "");
}

TEST_F(ToolTipTest, RectangleToolsTextsActivationAndColours) {
    struct Case {
        CPoint point;
        const char* text;
    };
    // The zone spans x 150 to 250 and y 0 to 50: the first point is inside, the second left of it,
    // the third below it. The last two also miss the button, so no tool answers there.
    for (const Case& c : {Case{{200, 20}, "Zone"}, Case{{100, 20}, ""}, Case{{200, 80}, ""}}) {
        testing_ui::MoveMouse(owner, c.point);
        testing_ui::AdvanceTime(500);
        EXPECT_EQ(tip.ShownText(), c.text) << c.point.x << "," << c.point.y;
        // Hides the tip between cases, so a text left from one point cannot pass for the result of
        // the next.
        tip.Pop();
    }

    testing_ui::MoveMouse(owner, CPoint(210, 20));
    testing_ui::AdvanceTime(500);
    tip.UpdateTipText("Zone 2", &owner, 7);
    EXPECT_EQ(tip.ShownText(), "Zone 2") << "a shown tip takes the new text";
    EXPECT_EQ(tip.GetText(&owner, 7), "Zone 2");

    tip.SetTipBkColor(RGB(255, 255, 0));
    tip.SetTipTextColor(RGB(0, 0, 255));
    const QImage picture = testing_ui::Grab(tip);
    // Read close to the top right corner, away from the letters, to get the plain background.
    EXPECT_EQ(picture.pixel(picture.width() - 3, 3), qRgb(255, 255, 0));
    // Counts nearly blue pixels instead of exact ones, since smoothed letter edges blend into the
    // yellow. The background itself never counts: its red is 255 and its blue 0.
    int blue = 0;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            blue += qBlue(picture.pixel(x, y)) > 200 && qRed(picture.pixel(x, y)) < 60 ? 1 : 0;
    EXPECT_GT(blue, 10) << "the text in the tip's text colour";

    tip.Activate(FALSE);
    EXPECT_EQ(tip.ShownText(), "") << "deactivating hides the tip";
    testing_ui::MoveMouse(owner, CPoint(220, 20));
    testing_ui::AdvanceTime(1000);
    EXPECT_EQ(tip.ShownText(), "");
    // Switched on again before the tool is removed, so the missing tip below is due to the removal
    // and not to the control being inactive.
    tip.Activate(TRUE);
    tip.DelTool(&owner, 7);
    // The button's tool is the one left.
    EXPECT_EQ(tip.GetToolCount(), 1);
    testing_ui::MoveMouse(owner, CPoint(230, 20));
    testing_ui::AdvanceTime(1000);
    EXPECT_EQ(tip.ShownText(), "");
}

TEST_F(ToolTipTest, RelayedMessagesAndTrackingTips) {
    // A mouse move handed over from PreTranslateMessage counts as one seen on the tool.
    MSG move{owner.m_hWnd, WM_MOUSEMOVE, 0, MAKELPARAM(200, 10), 0, {0, 0}};
    // The point (200, 10) packed into the message is in the owner's client coordinates and lies
    // inside the zone; the mouse itself is not moved here.
    tip.RelayEvent(&move);
    testing_ui::AdvanceTime(500);
    EXPECT_EQ(tip.ShownText(), "Zone");
    MSG press{owner.m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(200, 10), 0, {0, 0}};
    tip.RelayEvent(&press);
    EXPECT_EQ(tip.ShownText(), "");

    // A tracking tool shows only when its owner says, where it says.
    CToolTipCtrl tracking;
    ASSERT_TRUE(tracking.Create(&owner));
    // Names the button as the tool's window with id 0, which is why TrackActivate below is given
    // the button.
    TOOLINFO info{sizeof(TOOLINFO), TTF_TRACK | TTF_ABSOLUTE, button.m_hWnd, 0, {0, 0, 0, 0}, "Tracked"};
    ASSERT_TRUE(tracking.AddTool(info));
    EXPECT_FALSE(tracking.AddTool(info)) << "one tool per window and id";
    testing_ui::MoveMouse(button, CPoint(5, 5));
    // Twenty times the initial delay of 500, so resting on the button does not bring up a tracking
    // tip.
    testing_ui::AdvanceTime(10000);
    EXPECT_EQ(tracking.ShownText(), "");
    tracking.TrackPosition(40, 50);
    tracking.TrackActivate(TRUE, &button);
    EXPECT_EQ(tracking.ShownText(), "Tracked");
    // Exactly the tracked point, without the 20 pixels that a tip following the mouse is set below
    // it.
    EXPECT_EQ(tracking.GetWidget()->pos(), QPoint(40, 50));
    // Twice the 5000 after which an ordinary tip goes.
    testing_ui::AdvanceTime(10000);
    EXPECT_EQ(tracking.ShownText(), "Tracked") << "no time limit of its own";
    tracking.TrackActivate(FALSE, &button);
    EXPECT_EQ(tracking.ShownText(), "");
}

} // namespace
