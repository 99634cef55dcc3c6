// The monitor end to end against the fake site's status side on the loopback: what a person sees
// in the camera-status tab after Connect, a state change the site pushes, the record period the
// site sends, every site of the list shown under its group, the site's memos in their tab, and a
// site that falls silent dropped by the poll.
// The site side comes first: Qt, which the windows bring in, takes some of its names as keywords.
#include "testing/statussite/FakeRecorderDb.h"
#include "testing/statussite/StatusSite.h"

#include "libs/statuslink/FixedText.h"
#include "platform/base/PortTable.h"
#include "programs/statusmonitor/CorvinaIds.h"
#include "programs/statusmonitor/window/MemoPane.h"
#include "programs/statusmonitor/window/StatePictureCtrl.h"
#include "programs/statusmonitor/window/TabWnd.h"
#include "programs/statusmonitor/window/tests/MonitorFixture.h"
#include "testing/ScopedEnv.h"
#include "testing/ui/Input.h"

#include <gtest/gtest.h>

#include <chrono>
#include <ctime>
#include <functional>

namespace {

using corvina_test::MonitorTest;
using statussite::SiteParts;

// Turns the loop until done holds, for at most five seconds of real time: the site runs on its
// own thread over real sockets, the monitor's timers on the manual clock.
bool TurnUntil(const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!done()) {
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        osprane::PumpMessages(20);
    }
    return true;
}

// The colour at the middle of a lamp, as the grabbed camera-status tab shows it.
COLORREF LampColour(const QImage& tab, CWnd& pane, CStatePictureCtrl& lamp) {
    CRect r;
    lamp.GetWindowRect(&r);
    pane.ScreenToClient(&r);
    const QColor c = tab.pixelColor(r.CenterPoint().x, r.CenterPoint().y);
    return RGB(c.red(), c.green(), c.blue());
}

class StatusSiteTest : public MonitorTest {
protected:
    void SetUp() override {
        MonitorTest::SetUp();
        statussite::SitePlan plan;
        plan.database = station.Root() / "site.db";
        ASSERT_TRUE(site.Start(plan));
        ASSERT_TRUE(plat::WritePortText(plat::PortId::Corvina, std::to_string(site.Port())));
        ASSERT_TRUE(site.Run([](SiteParts& s) {
            s.cameras.SetOn(0);
            s.cameras.SetVideoLoss(1);
            s.controls.SetOn(0);
            s.rec.SetRecOn();
            statussite::AddMemoRow(s.db, 1700000000, "Lens cleaned", "Camera 3");
        }));
        ASSERT_TRUE(MakeFrame());
    }
    void TearDown() override {
        if (frame && CWnd::FromHandle(frameHwnd))
            frame->DestroyWindow();
        frame = nullptr;
        site.Stop();
        MonitorTest::TearDown();
    }
    void Connect() {
        CTreeCtrl& tree = frame->SiteTree()->GetTreeCtrl();
        tree.SelectItem(tree.GetChildItem(tree.GetRootItem()));
        frame->SendMessage(WM_COMMAND, corvina::ID_CONNECT, 0);
        ASSERT_TRUE(TurnUntil([&] {
            return frame->Link().IsConnected() &&
                   frame->CameraPane()->CameraPicture(0).Shown() != CStatePictureCtrl::kUnknown;
        }));
        // The record state is asked for last: once it is in, every answer to the connect is.
        ASSERT_TRUE(TurnUntil([&] { return !frame->CameraPane()->RecordTimeText().empty(); }));
        testing_ui::AdvanceTime(corvina::kProgressCloseMs);
    }
    QImage CameraTab() {
        testing_ui::ProcessEvents();
        return testing_ui::Grab(*frame->CameraPane());
    }

    statussite::StatusSite site;
};

TEST_F(StatusSiteTest, TheCameraTabShowsTheSiteStatesAndFollowsAChange) {
    Connect();
    EXPECT_EQ(1, site.Stations());
    CCorvinaPane& pane = *frame->CameraPane();
    QImage shown = CameraTab();
    const struct {
        int camera;
        COLORREF colour;
    } lamps[] = {
        {0, CStatePictureCtrl::ColourOf(CStatePictureCtrl::kCameraOn)},
        {1, CStatePictureCtrl::ColourOf(CStatePictureCtrl::kCameraVideoLoss)},
    };
    for (const auto& lamp : lamps)
        EXPECT_EQ(lamp.colour, LampColour(shown, pane, pane.CameraPicture(lamp.camera))) << lamp.camera;

    // The site's camera 2 comes back: the site pushes the change and the lamp turns green.
    ASSERT_TRUE(site.Run([](SiteParts& s) { s.cameras.SetOn(1); }));
    ASSERT_TRUE(TurnUntil([&] { return pane.CameraPicture(1).Shown() == CStatePictureCtrl::kCameraOn; }));
    shown = CameraTab();
    EXPECT_EQ(CStatePictureCtrl::ColourOf(CStatePictureCtrl::kCameraOn),
              LampColour(shown, pane, pane.CameraPicture(1)));
}

TEST_F(StatusSiteTest, TheRecordTimeIsTheSitesPeriodWithItsEndAdvancingEachSecond) {
    testing_support::ScopedTimeZone zone("UTC0");
    // The site records from 2023-11-14 22:13:20 and has recorded up to an hour later.
    constexpr time_t kStart = 1700000000;
    constexpr time_t kStop = kStart + 3600;
    ASSERT_TRUE(site.Run([](SiteParts& s) {
        s.rec.SetStartedTime(kStart);
        s.rec.SetRecStopTime(kStop);
    }));
    const auto period = [](time_t end) {
        char text[64];
        std::tm tm{};
        gmtime_r(&end, &tm);
        std::strftime(text, sizeof text, "2023/11/14 - 22:13:20 ~ %Y/%m/%d - %H:%M:%S", &tm);
        return std::string(text);
    };
    Connect();
    CCorvinaPane& pane = *frame->CameraPane();
    // Connect's own wait has let some seconds pass already: the end is the site's plus those.
    const std::string first = pane.RecordTimeText();
    int passed = -1;
    for (int s = 0; s < 600 && passed < 0; ++s)
        if (first == period(kStop + s))
            passed = s;
    ASSERT_GE(passed, 0) << first;
    CWnd* text = pane.GetDlgItem(CCorvinaPane::IDC_RECORD_TIME);
    ASSERT_NE(text, nullptr);
    testing_ui::ProcessEvents();
    const QImage before = testing_ui::Grab(*text);

    testing_ui::AdvanceTime(5000);
    EXPECT_EQ(period(kStop + passed + 5), pane.RecordTimeText());
    testing_ui::ProcessEvents();
    EXPECT_NE(before, testing_ui::Grab(*text)) << "the advancing end is drawn";
}

TEST_F(StatusSiteTest, EverySiteOfTheListIsOnScreenUnderItsGroupWhileTheLinkIsUp) {
    Connect();
    CTestTree& view = *frame->SiteTree();
    EXPECT_FALSE(view.IsWindowEnabled());
    CTreeCtrl& tree = view.GetTreeCtrl();
    testing_ui::ProcessEvents();
    const QImage shown = testing_ui::Grab(view);
    CRect client;
    view.GetClientRect(&client);
    HTREEITEM group = tree.GetRootItem();
    ASSERT_NE(group, nullptr);
    int sites = 0;
    for (HTREEITEM item = tree.GetChildItem(group); item; item = tree.GetNextSiblingItem(item)) {
        SCOPED_TRACE(tree.GetItemText(item));
        ++sites;
        CRect row;
        ASSERT_TRUE(tree.GetItemRect(item, &row, TRUE));
        ASSERT_FALSE(row.IsRectEmpty()) << "the site's row is hidden in a closed group";
        EXPECT_TRUE(client.PtInRect(row.CenterPoint()));
        // Something is drawn in the row: the site's picture and text on the tree's light face.
        bool ink = false;
        for (int y = row.top; y < row.bottom && !ink; ++y)
            for (int x = row.left; x < row.right && !ink; ++x)
                ink = qGray(shown.pixel(x, y)) < 180;
        EXPECT_TRUE(ink);
    }
    EXPECT_EQ(sites, 2);
}

TEST_F(StatusSiteTest, TheMemoTabListsTheSiteMemos) {
    Connect();
    frame->TabWnd()->SetActiveView(1);
    CMemoPane* memos = frame->MemoPane();
    ASSERT_TRUE(TurnUntil([&] { return memos->List().GetItemCount() == 1; }));
    EXPECT_EQ("Lens cleaned", memos->List().GetItemText(0, 1));
}

TEST_F(StatusSiteTest, ASiteThatFallsSilentIsDroppedOnTheFourthPoll) {
    Connect();
    site.Silence(true);
    for (int tick = 0; tick < 3; ++tick) {
        testing_ui::AdvanceTime(corvina::kPollTimerMs);
        EXPECT_TRUE(frame->Link().IsConnected()) << "tick " << tick + 1;
    }
    testing_ui::AdvanceTime(corvina::kPollTimerMs);
    EXPECT_FALSE(frame->Link().IsConnected());
    EXPECT_TRUE(frame->SiteTree()->IsWindowEnabled());
    EXPECT_EQ(CStatePictureCtrl::kUnknown, frame->CameraPane()->CameraPicture(0).Shown());
    site.Silence(false);
    ASSERT_TRUE(TurnUntil([&] { return site.Stations() == 0; }));
}

} // namespace
