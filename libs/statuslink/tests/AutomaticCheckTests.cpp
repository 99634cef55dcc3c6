// The automatic check of a site list on the manual clock, against sites on the loopback.
#include "libs/statuslink/AutomaticCheckProcessor.h"
#include "libs/statuslink/FixedText.h"
#include "libs/statuslink/tests/DialSupport.h"
#include "libs/statuslink/tests/SiteFixture.h"

#include <iterator>

using namespace osprane;
using namespace statuslink_test;

namespace {

constexpr const char* kPortKey = "SOFTWARE\\ZER4\\PORT\\";

// Builds a list entry whose camera states all start at 4. A test can then tell a state that was
// left alone (4) from one the site reported, such as 2 for lost video.
CSiteAutoCheckInfo Entry(const std::string& address, int dialUp = 0) {
    CSiteAutoCheckInfo info{};
    WriteField(info.SiteItem.SiteInfo.szAddress, address);
    info.SiteItem.nKind = CSiteItem::kSite;
    for (int32_t& state : info.nCameraState)
        state = 4;
    info.nDialUp = dialUp;
    return info;
}

// Port 0 lets the system pick a free port. The number is read before the listener is destroyed on
// return, so the caller gets a port on which this test no longer listens.
uint16_t ClosedPort() {
    plat::net::TcpListener gone;
    gone.Listen("127.0.0.1", 0);
    return gone.Port();
}

// Runs the processor against the fixture's loopback server. The manual clock fires its timer,
// while connections and answers need the message pump, so a test moves time and then pumps. The
// processor is declared after the two windows it notifies and so is destroyed before them.
struct CheckFixture : SiteFixture {
    ScopedClock clock{1700000000};
    RecorderWindow view;  // gets each site
    RecorderWindow frame; // gets the end of the run
    CAutomaticCheckProcessor processor;
    CSiteAutoCheckInfoList list;

    void SetUp() override {
        SiteFixture::SetUp();
        // A failed ASSERT in the base SetUp returns from that function only; without this check
        // the set-up would go on with a half-built site.
        if (HasFatalFailure())
            return;
        // The processor takes the site's port from this setting. Tests rewrite it to point the
        // check at a closed or a silent port.
        plat::Settings::SetString(plat::Hive::LocalMachine, kPortKey, "Corvina", std::to_string(port));
        ASSERT_EQ(processor.SetNotifyHWnd(&view), 1);
        processor.SetNotifyMainHWnd(&frame);
        // The index counts from 0, so camera 2 shows up as nCameraState[1].
        cameras.SetVideoLoss(1); // camera 2 lost its video
        DrainMessages();
    }
    // One tick of the processor's timer, then the site's answer.
    bool Tick(size_t sitesDone, uint32_t periodMs = 1000) {
        // sitesDone is the total since the test began, not since the last start, because view
        // keeps its messages: the first site of a second run can be Tick(2).
        AdvanceManualTimers(periodMs);
        return PumpUntil([&] { return view.Count(WM_CHECK_SITE_DONE) >= sitesDone; });
    }
    // The wParam of each message is the site's index in the list, so the result shows which sites
    // were finished and in what order.
    std::vector<WPARAM> SitesDone() const {
        std::vector<WPARAM> done;
        for (const Message& m : view.messages)
            if (m.message == WM_CHECK_SITE_DONE)
                done.push_back(m.wParam);
        return done;
    }
};

} // namespace

TEST_F(CheckFixture, ARunChecksEverySiteInTurnAndThenEnds) {
    EXPECT_EQ(processor.StartCheck(&list, 1000), 0) << "an empty list";
    list.push_back(Entry("127.0.0.1"));
    list.push_back(Entry("127.0.0.1"));
    list.push_back(Entry("127.0.0.1"));
    // A period of 0 is refused even with sites in the list, and the refused start must leave no
    // timer behind.
    EXPECT_EQ(processor.StartCheck(&list, 0), 0);
    EXPECT_FALSE(IsTimerSet(processor.GetSafeHwnd(), CAutomaticCheckProcessor::kTimerCheck));
    ASSERT_EQ(processor.StartCheck(&list, 1000), 1);

    // Nothing before the period has passed.
    AdvanceManualTimers(999);
    // Pumping gives a connection that was started too early the chance to show up; the manual
    // clock stays at 999.
    PumpQuiet(50, 300);
    EXPECT_EQ(server.GetConnectNum(), 0);
    EXPECT_EQ(processor.IsProcessingNow(), 0);
    // 999 + 1 reaches the period of 1000 exactly, so the first site is checked on this very
    // millisecond.
    ASSERT_TRUE(Tick(1, 1));
    EXPECT_EQ(processor.IsProcessingNow(), 1);
    ASSERT_TRUE(Tick(2));
    ASSERT_TRUE(Tick(3));
    EXPECT_EQ(frame.Count(WM_CHECK_RUN_DONE), 0u);
    // Three sites take four ticks: the end is reported by the tick that finds no site left, not by
    // the third site's answer.
    AdvanceManualTimers(1000);
    EXPECT_EQ(frame.Count(WM_CHECK_RUN_DONE), 1u);
    EXPECT_EQ(SitesDone(), (std::vector<WPARAM>{0, 1, 2}));
    EXPECT_EQ(processor.IsProcessingNow(), 0);
    // Four cameras on the site, camera 2 without video; the station keeps 4 where the site reports
    // nothing it takes.
    const std::vector<int32_t> expected{4, 2, 4, 4, 4, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3};
    for (const CSiteAutoCheckInfo& entry : list) {
        EXPECT_EQ(entry.nConnected, 1);
        EXPECT_EQ(std::vector<int32_t>(entry.nCameraState, entry.nCameraState + 16), expected);
    }
    // The run is over: no more ticks until the next start.
    AdvanceManualTimers(5000);
    EXPECT_EQ(frame.Count(WM_CHECK_RUN_DONE), 1u);
    EXPECT_EQ(view.Count(WM_CHECK_SITE_DONE), 3u);
}

TEST_F(CheckFixture, AFailedSiteKeepsItsStatesAndTheNextIsStillChecked) {
    list.push_back(Entry("127.0.0.1"));
    // With the port closed the connection fails, yet the site still counts as done. Its camera 2
    // stays at 4, where a real answer would have made it 2.
    plat::Settings::SetString(plat::Hive::LocalMachine, kPortKey, "Corvina", std::to_string(ClosedPort()));
    ASSERT_EQ(processor.StartCheck(&list, 1000), 1);
    ASSERT_TRUE(Tick(1));
    EXPECT_EQ(list.front().nConnected, 0);
    EXPECT_EQ(list.front().nCameraState[1], 4);
    AdvanceManualTimers(1000);
    EXPECT_EQ(frame.Count(WM_CHECK_RUN_DONE), 1u);

    // The site is back at the next run.
    plat::Settings::SetString(plat::Hive::LocalMachine, kPortKey, "Corvina", std::to_string(port));
    ASSERT_EQ(processor.StartCheck(&list, 1000), 1);
    // The first run already left one message in view, so the second run's site makes two.
    ASSERT_TRUE(Tick(2));
    EXPECT_EQ(list.front().nConnected, 1);
    EXPECT_EQ(list.front().nCameraState[1], 2);
}

TEST_F(CheckFixture, AMissingPortIsRepairedWith8084) {
    plat::Settings::DeleteValue(plat::Hive::LocalMachine, kPortKey, "Corvina");
    list.push_back(Entry("127.0.0.1"));
    ASSERT_EQ(processor.StartCheck(&list, 1000), 1);
    AdvanceManualTimers(1000);
    // The value is looked up straight after the tick, without waiting for a site: the repair
    // belongs to starting the check, not to its result.
    EXPECT_EQ(CAutomaticCheckProcessor::GetRegValueString(plat::Hive::LocalMachine, kPortKey, "Corvina"),
              "8084");
    processor.StopCheck();
    // Reading a value that does not exist gives an empty text.
    EXPECT_EQ(CAutomaticCheckProcessor::GetRegValueString(plat::Hive::LocalMachine, "SOFTWARE\\NONE", "x"),
              "");
}

TEST_F(CheckFixture, PauseDropsTheSiteBeingCheckedAndResumeGoesOnWithTheNext) {
    list.push_back(Entry("127.0.0.1"));
    list.push_back(Entry("127.0.0.1"));
    ASSERT_EQ(processor.StartCheck(&list, 1000), 1);
    AdvanceManualTimers(1000);
    // No messages are pumped between the tick and the pause, so the first site's check is still
    // open when it is dropped.
    processor.PauseCheck(); // before the first site has answered
    PumpQuiet(50, 500);
    // Three whole periods pass while paused, and neither a late answer nor a new check may be
    // reported.
    AdvanceManualTimers(3000);
    EXPECT_TRUE(SitesDone().empty());
    processor.ResumeCheck();
    ASSERT_TRUE(Tick(1));
    // Only index 1 is reported: site 0 was dropped by the pause and is not tried again in this
    // run.
    EXPECT_EQ(SitesDone(), std::vector<WPARAM>{1});
    AdvanceManualTimers(1000);
    EXPECT_EQ(frame.Count(WM_CHECK_RUN_DONE), 1u);
}

TEST_F(CheckFixture, StopEndsTheRunSilentlyAndTheNextStartEndsAtOnce) {
    list.push_back(Entry("127.0.0.1"));
    list.push_back(Entry("127.0.0.1"));
    ASSERT_EQ(processor.StartCheck(&list, 1000), 1);
    ASSERT_TRUE(Tick(1));
    // Stopped with one of two sites done. The five periods that follow must bring neither the
    // second site nor the message for the end of the run.
    processor.StopCheck();
    EXPECT_EQ(processor.IsProcessingNow(), 0);
    AdvanceManualTimers(5000);
    PumpQuiet(50, 300);
    EXPECT_EQ(SitesDone().size(), 1u);
    EXPECT_EQ(frame.Count(WM_CHECK_RUN_DONE), 0u);

    // The first start after a stop is accepted, but its first tick reports the end of the run
    // without checking a site. Only the start after that checks sites again, which is why the
    // total goes from 1 to 2 there.
    ASSERT_EQ(processor.StartCheck(&list, 1000), 1);
    AdvanceManualTimers(1000);
    EXPECT_EQ(frame.Count(WM_CHECK_RUN_DONE), 1u);
    EXPECT_EQ(SitesDone().size(), 1u);
    ASSERT_EQ(processor.StartCheck(&list, 1000), 1);
    ASSERT_TRUE(Tick(2));
}

TEST_F(CheckFixture, ASiteThatNeverAnswersIsGivenUp) {
    plat::net::TcpListener silent;
    ASSERT_EQ(silent.Listen("127.0.0.1", 0), plat::net::kNetOk);
    plat::Settings::SetString(plat::Hive::LocalMachine, kPortKey, "Corvina", std::to_string(silent.Port()));
    list.push_back(Entry("127.0.0.1"));
    ASSERT_EQ(processor.StartCheck(&list, 1000), 1);
    AdvanceManualTimers(1000);
    // The accepted socket stays open until the test ends and sends nothing, so what ends the check
    // is the answer limit and not a closed connection.
    plat::net::TcpSocket accepted;
    ASSERT_EQ(silent.Accept(accepted, 3000), plat::net::kNetOk);
    // nConnected becomes 1 as soon as the connection stands, before any answer, and goes back to 0
    // when the site is given up.
    ASSERT_TRUE(PumpUntil([&] { return list.front().nConnected == 1; }));
    // Tests the limit to the millisecond: one before it the site is still pending, and the next
    // one gives it up.
    AdvanceManualTimers(CAutomaticCheckProcessor::kAnswerLimitMs - 1);
    EXPECT_TRUE(SitesDone().empty());
    AdvanceManualTimers(1);
    EXPECT_EQ(SitesDone(), std::vector<WPARAM>{0});
    EXPECT_EQ(list.front().nConnected, 0);
}

TEST_F(CheckFixture, ANotifyWindowMustExist) {
    CAutomaticCheckProcessor other;
    EXPECT_EQ(other.SetNotifyHWnd(nullptr), 0);
    EXPECT_EQ(other.SetNotifyHWnd(&view), 1);
}

// A dial-up site of the list: dialled with its address field as the number, then reached at the far
// end of the link.
struct DialCheck : CheckFixture {
    plat::Event unusedGate{true, false};
    std::unique_ptr<dialup_testing::PtyModem> modem;
};

TEST_F(DialCheck, ADialUpSiteIsDialledAndReached) {
    // The entry holds only a telephone number. The address to connect to comes from the far end of
    // the link, set here to the loopback so that the call ends at the fixture's server.
    modem =
        std::make_unique<dialup_testing::PtyModem>(dialup_testing::ModemScript{.remoteAddress = "127.0.0.1"});
    // These settings put the pseudo-terminal modem and the fake pppd in place of real ones, so
    // they must be written before the check dials.
    plat::Settings::SetString(plat::Hive::LocalMachine, plat::dialup::kSettingsKey,
                              plat::dialup::kModemsValue, modem->Device());
    plat::Settings::SetString(plat::Hive::LocalMachine, plat::dialup::kSettingsKey,
                              plat::dialup::kPppdPathValue, dialup_testing::FakePppdPath());
    list.push_back(Entry("5554321", 1));
    ASSERT_EQ(processor.StartCheck(&list, 1000), 1);
    ASSERT_TRUE(Tick(1));
    EXPECT_EQ(list.front().nConnected, 1);
    EXPECT_EQ(list.front().nCameraState[1], 2);
    const std::vector<std::string> commands = modem->Commands();
    // The number is the entry's address field behind the dial command ATDT. The test searches the
    // list because other commands may come before or after it.
    EXPECT_NE(std::find(commands.begin(), commands.end(), "ATDT5554321"), commands.end());
    EXPECT_EQ(DialStation::ActiveLinks(), 0u) << "hung up after the site's report";
}
