// The site-loss part alone, with a window that records what it is asked: a close that comes while
// the connect dialog is open waits for the dialog, however often the retry timer looks, and runs
// once, with its reason, when the dialog has closed; a site the window's notices call adopted is
// alive from then on.
#include "source/center/connect/ConnectProcedure.h"
#include "source/center/shell/windows/MainSiteLoss.h"
#include "source/center/shell/windows/MainWindowIds.h"

#include "platform/base/Clock.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace {

class RecordingWindow : public CMainSiteLoss::Window {
public:
    void ArmTimer(UINT_PTR id, uint32_t ms) override { armed.emplace_back(id, ms); }
    void StopTimer(UINT_PTR id) override { stopped.push_back(id); }
    void RunCommand(int id) override { commands.push_back(id); }
    void ShowWarning(const std::string&) override {}
    bool IsSearchPanelShown() override { return false; }
    void ReleaseSearchPanel() override {}
    void CloseSetupSheet() override {}
    std::string AutoLinkUserName(const std::string&) override { return {}; }
    SiteHandle CurrentSite() override { return {}; }
    bool MakeSiteCurrent(int) override { return false; }
    void HideAuxCommandWindow() override { ++handlerRuns; } // the last step of every run
    bool IsConnecting() override { return false; }
    void DisconnectCurrentSiteQuietly() override {}
    void CloseLostSite(uint32_t) override { throw std::logic_error("no slot closes in these cases"); }
    void ResumeMosaic(bool) override {}
    void UpdateConnectionView() override {}

    std::vector<std::pair<UINT_PTR, uint32_t>> armed;
    std::vector<UINT_PTR> stopped;
    std::vector<int> commands;
    int handlerRuns = 0;
};

// Sets the connect dialog's flag for the case and puts it back.
class ConnectDialog {
public:
    explicit ConnectDialog(bool open) : m_saved(g_bConnectDlgClosed) { SetOpen(open); }
    ~ConnectDialog() { g_bConnectDlgClosed = m_saved; }
    void SetOpen(bool open) { g_bConnectDlgClosed = open ? 0 : 1; }

private:
    int m_saved;
};

} // namespace

TEST(MainSiteLoss, ACloseWhileTheConnectDialogIsOpenRunsOnceTheDialogHasClosed) {
    ConnectDialog dialog(true);
    RecordingWindow window;
    CMainWindowNotices notices;
    CMainSiteLoss loss(window, notices);

    loss.OnSessionClosed(0);
    const std::vector<std::pair<UINT_PTR, uint32_t>> retry{
        {mainwnd::kSessionClosedRetryTimer, mainwnd::kSessionClosedRetryMs}};
    EXPECT_EQ(window.armed, retry);
    EXPECT_EQ(window.handlerRuns, 0) << "put off while the dialog is open";

    loss.OnRetryTimer(mainwnd::kSessionClosedRetryTimer);
    EXPECT_TRUE(window.stopped.empty()) << "the timer keeps looking while the dialog is open";
    EXPECT_EQ(window.handlerRuns, 0);

    dialog.SetOpen(false);
    loss.OnRetryTimer(mainwnd::kSessionClosedRetryTimer);
    EXPECT_EQ(window.stopped, std::vector<UINT_PTR>{mainwnd::kSessionClosedRetryTimer});
    EXPECT_EQ(window.handlerRuns, 1) << "the put-off close runs once";
    EXPECT_FALSE(loss.Watch().IsRunning());

    loss.OnRetryTimer(mainwnd::kSessionClosedRetryTimer);
    EXPECT_EQ(window.handlerRuns, 1) << "and is not run again";
    EXPECT_TRUE(window.commands.empty());
}

TEST(MainSiteLoss, ASiteTheNoticesCallAdoptedIsAliveNow) {
    RecordingWindow window;
    CMainWindowNotices notices;
    CMainSiteLoss loss(window, notices);
    const int64_t now = std::chrono::system_clock::to_time_t(plat::Now());
    loss.Watch().SetAlive(2, now - 3600);
    ASSERT_TRUE(loss.Watch().IsSilent(2, now));

    notices.Tell(CMainWindowNotices::SiteAdopted{{2, nullptr, nullptr}, "DEM", false});
    EXPECT_FALSE(loss.Watch().IsSilent(2, now)) << "the adopted slot's alive time is now";
    EXPECT_FALSE(loss.Watch().IsSilent(2, now + 1));
}
