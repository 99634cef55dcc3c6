// The progress box on the window layer: shown after Begin, modal to its parent, texts a second after
// they were set, closes that wait for the window, and Escape reported to the owner.
#include "programs/common/statuslinkwindows/progress/ProgressWnd.h"
#include "testing/ui/Input.h"
#include "testing/ui/UiTest.h"

#include <vector>

namespace {

// Stands in for the program's window: it notes the closing notice and still passes each message to
// CWnd, so enabling and disabling work as usual.
class Owner : public CWnd {
public:
    std::vector<UINT> heard;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message == CProgressWnd::WM_PROGRESS_CLOSED)
            heard.push_back(message);
        return CWnd::WindowProc(message, wParam, lParam);
    }
};

class ProgressWndTest : public testing_ui::UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        ASSERT_TRUE(owner.Create(nullptr, "Owner", WS_POPUP | WS_VISIBLE, CRect(0, 0, 400, 300), nullptr, 0));
    }
    // Outlives the boxes, which are locals of the test bodies; their destructors may still reach
    // it through the plain parent pointer.
    Owner owner;
};

// Title and close both come before the window and must wait for it: the first turn of the loop
// creates the box with its title already shown, and the close follows once the clock moves.
TEST_F(ProgressWndTest, ACloseRightAfterBeginEndsTheBoxOnceItExistsWithoutANotice) {
    CProgressWnd box(&owner);
    box.SetNotifyHWnd(owner.GetSafeHwnd());
    box.SetTitle("Connecting...");
    box.Begin();
    box.Close(0);
    EXPECT_EQ(box.GetSafeHwnd(), nullptr) << "the window comes when the thread handles its messages";
    EXPECT_EQ(box.IsShowing(), 0);
    testing_ui::ProcessEvents();
    ASSERT_NE(box.GetSafeHwnd(), nullptr);
    EXPECT_EQ(box.IsShowing(), 1);
    EXPECT_EQ(box.GetDlgItemText(CProgressWnd::kTextId), "Connecting...");
    EXPECT_FALSE(owner.IsWindowEnabled()) << "modal to its parent";
    // Even a delay of 0 does not end the box while it is being made; it takes a step of the manual
    // clock.
    testing_ui::AdvanceTime(20);
    EXPECT_EQ(box.GetSafeHwnd(), nullptr);
    EXPECT_EQ(box.IsShowing(), 0);
    EXPECT_TRUE(owner.IsWindowEnabled());
    // Close is the program's own doing, so no notice is sent although a notify window is set.
    EXPECT_TRUE(owner.heard.empty());
}

// The first title is set at 0 and the second at 500, which replaces it and starts the second anew.
// At 1499 the text is still empty, so the first title never appeared at 1000; at 1500 the second
// one shows. Close(2000) then ends the box at 3500, not at 3499.
TEST_F(ProgressWndTest, OnlyTheSecondOfTwoQuickTitlesIsShownASecondLater) {
    CProgressWnd box(&owner);
    box.Begin();
    testing_ui::ProcessEvents();
    ASSERT_NE(box.GetSafeHwnd(), nullptr);
    // The template: a box without caption, 126 x 24 dialog units, one visible line of text.
    EXPECT_EQ(box.GetStyle() & WS_CAPTION, 0u);
    ASSERT_NE(box.GetDlgItem(CProgressWnd::kTextId), nullptr);
    EXPECT_TRUE(box.GetDlgItem(CProgressWnd::kTextId)->IsWindowVisible());
    ASSERT_NE(box.GetDlgItem(CProgressWnd::kHiddenEditId), nullptr);
    EXPECT_FALSE(box.GetDlgItem(CProgressWnd::kHiddenEditId)->IsWindowVisible());

    box.SetTitle("Sending the mail...");
    testing_ui::AdvanceTime(500);
    box.SetTitle("Waiting for the server...");
    testing_ui::AdvanceTime(999);
    EXPECT_EQ(box.GetDlgItemText(CProgressWnd::kTextId), "");
    testing_ui::AdvanceTime(1);
    EXPECT_EQ(box.GetDlgItemText(CProgressWnd::kTextId), "Waiting for the server...");
    box.Close(2000);
    testing_ui::AdvanceTime(1999);
    EXPECT_EQ(box.IsShowing(), 1);
    testing_ui::AdvanceTime(1);
    EXPECT_EQ(box.IsShowing(), 0);
}

// Escape reaches OnCancel and Return reaches OnOK, and both end in EndBox.
TEST_F(ProgressWndTest, EscapeEndsTheBoxAndTellsTheOwner) {
    CProgressWnd box(&owner);
    box.SetNotifyHWnd(owner.GetSafeHwnd());
    box.Begin();
    testing_ui::ProcessEvents();
    ASSERT_NE(box.GetSafeHwnd(), nullptr);
    testing_ui::PressKey(*box.GetDlgItem(CProgressWnd::kTextId), Qt::Key_Escape);
    EXPECT_EQ(box.GetSafeHwnd(), nullptr);
    // No events are processed between the key and this check, because the notice is sent, not
    // posted.
    EXPECT_EQ(owner.heard, std::vector<UINT>{CProgressWnd::WM_PROGRESS_CLOSED});
    EXPECT_TRUE(owner.IsWindowEnabled());

    // Without a notify window nobody hears of it.
    CProgressWnd quiet(&owner);
    quiet.Begin();
    testing_ui::ProcessEvents();
    ASSERT_NE(quiet.GetSafeHwnd(), nullptr);
    testing_ui::PressKey(*quiet.GetDlgItem(CProgressWnd::kTextId), Qt::Key_Return);
    EXPECT_EQ(quiet.GetSafeHwnd(), nullptr);
    // Still the one notice from the first box: the second has no notify handle, so EndBox sends
    // nothing.
    EXPECT_EQ(owner.heard.size(), 1u);
}

// Begin has queued a Show that the loop turns to only after the box is gone. Had it run, it would
// have disabled the owner, so an enabled owner shows that the alive flag stopped it.
TEST_F(ProgressWndTest, ABoxDeletedBeforeItsWindowCameMakesNone) {
    {
        CProgressWnd box(&owner);
        box.Begin();
    }
    testing_ui::ProcessEvents();
    EXPECT_TRUE(owner.IsWindowEnabled());
}

} // namespace
