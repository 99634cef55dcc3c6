// The Motion page while it waits for a still picture: a camera button clicked during the wait
// waits with it, then selects its camera; the page never asks the site for two pictures at once.
#include "source/center/setup/windows/tests/MotionPageFixture.h"

#include "testing/ui/SystemInput.h"

#include <QTimer>

namespace {

using motion_test::MotionPageTest;
using Page = CDizudeMotionSetup;

constexpr int32_t kStillRequest = 105;
// Turns of the page's wait given to the click before the page is looked at: a click let through
// gets in within two or three turns.
constexpr int kTurnsForTheClick = 20;
// Bounds the turns spent waiting for the site to hold the first request, so that a request that
// never comes fails the test instead of hanging it.
constexpr int kMostTurns = 100000;

} // namespace

TEST_F(MotionPageTest, ACameraClickDuringAStillWaitWaitsForThePictureThenSelects) {
    PutSiteFiles();
    ConnectWithCameras();
    RunSheet([&](Page& page) {
        ASSERT_TRUE(page.IsLoaded());
        ASSERT_EQ(page.GetCamera(), 1);
        // On screen, so that the window system gives it input.
        page.GetTopLevelParent()->ShowWindow(SW_SHOW);
        testing_ui::ProcessEvents();
        site.ClearReceived();
        site.SetReplyMode(kStillRequest, fakesite::ReplyMode::Hold);

        // Run as the page's wait turns the loop: the user clicks camera 3 while camera 2's
        // picture is outstanding; once the site holds the request, and some turns after the
        // click, the page is looked at and the picture let go.
        bool clickGiven = false;
        int turns = 0, cameraDuringWait = 0, stillsDuringWait = 0;
        std::function<void()> duringWait = [&] {
            if (!clickGiven)
                clickGiven = testing_ui::SystemClickControl(page, Page::IDC_CAMERA_FIRST + 2);
            if ((++turns < kTurnsForTheClick || Received(kStillRequest) == 0) && turns < kMostTurns) {
                QTimer::singleShot(0, duringWait);
                return;
            }
            cameraDuringWait = page.GetCamera();
            stillsDuringWait = Received(kStillRequest);
            site.SetReplyMode(kStillRequest, fakesite::ReplyMode::Answer);
            site.ReleaseHeld(kStillRequest);
        };
        QTimer::singleShot(0, duringWait);
        ASSERT_TRUE(testing_ui::ClickControl(page, Page::IDC_CAMERA_FIRST + 1));

        EXPECT_TRUE(clickGiven);
        EXPECT_EQ(cameraDuringWait, 2) << "the click entered the page during the wait";
        EXPECT_EQ(stillsDuringWait, 1);
        // The held click came after the picture: camera 3 is selected with a picture of its own.
        EXPECT_EQ(page.GetCamera(), 3);
        EXPECT_EQ(Received(kStillRequest), 2);
        EXPECT_EQ(static_cast<CButton*>(page.GetDlgItem(Page::IDC_CAMERA_FIRST + 2))->GetCheck(),
                  BST_CHECKED);
        EXPECT_EQ(static_cast<CButton*>(page.GetDlgItem(Page::IDC_CAMERA_FIRST + 1))->GetCheck(),
                  BST_UNCHECKED);
    });
}
