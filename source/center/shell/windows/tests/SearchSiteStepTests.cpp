// The search layout's site buttons, pressed: two fake sites, each with a recorded store and a
// version that opens the search panel, connected in slots 0 and 1. "SearchSiteUP" and
// "SearchSiteDown" tear the running search down and open it again for the next or the previous
// site, wrapping at either end.
#include "MainWindowHandlersFixture.h"

#include "libs/playengine/VThreadPlay.h"
#include "platform/base/DriveMap.h"
#include "platform/base/Event.h"
#include "platform/ui/EventLoop.h"
#include "source/center/liveview/windows/VideoDisplayDlg.h"
#include "source/center/playback/SearchPlayRules.h"
#include "source/center/playback/ThreadPlayCenterDizude.h"
#include "source/center/playback/windows/SearchPanelDlg.h"
#include "testing/fakesite/RecordedStore.h"

#include <array>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace skin_test {
namespace {

// The window under a search step: what is left of the search it tore down each time it redraws
// its viewers, first for the new site.
class StepDlg : public HookedDlg {
public:
    using CDizudeDlg::m_bSiteSearchStep;
    struct Left {
        int slot = -1;
        bool thread = false;
        bool panel = false;
        bool audio = false;
        bool sidePanel = false;
        bool sidePanelOpen = false;
    };
    std::vector<Left> atSwitch;

    // The side panel's calendar shows.
    bool SidePanelShown() {
        CWnd* day = GetDlgItem(searchplay::CalendarIdOfCell(0));
        return day && (day->GetStyle() & WS_VISIBLE);
    }

protected:
    void ViewerRedrawAll() override {
        if (m_bSiteSearchStep)
            atSwitch.push_back({g_nCurSite, Playback().Thread() != nullptr, GetSearchPanelDlg() != nullptr,
                                m_pAudioOut != nullptr, SidePanelShown(), m_bPanelOpen != 0});
        HookedDlg::ViewerRedrawAll();
    }
};

class SearchSiteStepTest : public MainWindowTest {
protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        SetLanConnection();
        SetLocalNow(2024, 5, 6, 12, 0, 0);
        plat::SetDriveFolder('C', station.Root() / "drives" / "c");
        std::filesystem::create_directories(station.Root() / "drives" / "c");
        ASSERT_TRUE(StartSites());
        plat::Settings::SetString(plat::Hive::LocalMachine, "SOFTWARE\\ZER4\\PORT", "Main_Control_Port",
                                  std::to_string(site.ControlPort()));
        plat::Settings::SetString(plat::Hive::LocalMachine, "SOFTWARE\\ZER4\\PORT", "Main_Video_Port",
                                  std::to_string(site.VideoPort()));
        for (int n = 0; n < 2; ++n) {
            fakesite::RecordedStore::Plan plan;
            plan.folder = station.Root() / ("site-record-" + std::to_string(n));
            plan.start = CVTime(2024, 5, 6, 10, 0, 0, 0);
            plan.minutes = 1;
            plan.cameras = 0x000F;
            plan.framesPerMinute = 2;
            auto recorded = std::make_shared<fakesite::RecordedStore>();
            ASSERT_TRUE(recorded->Build(plan));
            (n == 0 ? site : second).UpdateState([&](fakesite::SiteState& s) { s.store = recorded; });
        }

        window = std::make_unique<StepDlg>();
        // The sites' auto-login user sees every camera and may search.
        window->rights = AUTOLINK_RIGHTS{0xFFFF, 0xFFFF, 0xFFFF};
        window->hasRights = true;
        ASSERT_TRUE(window->Create());
        window->ShowWindow(SW_SHOW);
        testing_ui::ProcessEvents();

        ASSERT_NO_FATAL_FAILURE(Open(0, "127.0.0.1", "SA"));
        ASSERT_NO_FATAL_FAILURE(Open(1, "127.0.0.2", "SB"));
        contexts.SetTop(1).MakeCurrent(0);
    }
    void TearDown() override {
        if (window && window->m_hWnd)
            window->DestroyWindow(); // ends the playback thread, the live view and the sites
        window.reset();
        for (auto& open : sessions)
            if (open)
                testing_ui::RunOffUiThread([&] { open->CloseConnect(); });
        second.Stop();
        MainWindowTest::TearDown();
    }

    // The first site where the fixture's port settings point, the second at its own address on the
    // same ports. The ports the first got may be held at the second address by another program's
    // connection: then both move to another pair.
    bool StartSites() {
        for (int attempt = 0; attempt < 50; ++attempt) {
            if (!site.Start())
                return false;
            if (second.Start(site.ControlPort(), site.VideoPort(), "127.0.0.2"))
                return true;
            site.Stop();
        }
        return false;
    }
    // A session to the site at address, logged in, in slot with a store of four cameras.
    void Open(int slot, const char* address, const char* id) {
        auto& opened = sessions[static_cast<size_t>(slot)];
        opened = std::make_unique<CServiceManager>();
        ASSERT_EQ(testing_ui::OffUiThread([&] { return opened->Connect(address, id); }), 0);
        ASSERT_TRUE(testing_ui::OffUiThread([&] { return opened->Login(id, fakesite::kSitePassword); }));
        CSiteSetupStore& into = stores[static_cast<size_t>(slot)];
        into.m_pSiteInfo = std::make_unique<CSiteInfo>();
        std::memset(into.m_pSiteInfo.get(), 0, sizeof(CSiteInfo));
        std::memcpy(into.m_pSiteInfo->szSiteID, id, std::strlen(id));
        std::memcpy(into.m_pSiteInfo->szAddress, address, std::strlen(address));
        for (int n = 0; n < 4; ++n)
            into.m_abHwSetup[n] = 0x01;
        into.m_bHwLoaded = 1;
        contexts.Put(slot, opened.get(), &into);
    }

    // Lets the threads and the sites work in real time, the window's loop turning, until done
    // holds, for at most 20 s.
    template <class Fn> bool Until(Fn done) {
        plat::Event never(true, false);
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (std::chrono::steady_clock::now() < end) {
            testing_ui::ProcessEvents();
            if (done())
                return true;
            ui::WaitPumping(never, 50);
        }
        testing_ui::ProcessEvents();
        return done();
    }
    // The search runs for the site of slot: the layout, the panel and a thread over its session.
    bool SearchesSlot(int slot) {
        return window->IsSearchPanelShown() && window->GetSearchPanelDlg() &&
               dynamic_cast<CThreadPlayCenterDizude*>(window->Playback().Thread()) &&
               window->Playback().Searches(g_apSiteSession[slot]);
    }
    bool Enabled(int id) {
        CWnd* w = window->GetDlgItem(id);
        return w && w->IsWindowEnabled();
    }

    fakesite::FakeSite second;
    std::array<std::unique_ptr<CServiceManager>, 2> sessions;
    std::array<CSiteSetupStore, 2> stores;
    std::unique_ptr<StepDlg> window;
};

TEST_F(SearchSiteStepTest, TheSiteButtonsMoveTheWholeSearchToTheNextOrPreviousSiteUnlessRefused) {
    window->SendMessage(WM_COMMAND, IDC_SEARCH, 0);
    ASSERT_TRUE(SearchesSlot(0));

    struct Step {
        int button;
        int from;
        int to;
    };
    const Step steps[] = {
        {IDC_SEARCH_SITE_UP, 0, 1},   // the next site
        {IDC_SEARCH_SITE_UP, 1, 0},   // after the last, the first
        {IDC_SEARCH_SITE_DOWN, 0, 1}, // before the first, the last
        {IDC_SEARCH_SITE_DOWN, 1, 0}, // the previous site
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(std::to_string(step.button) + " from slot " + std::to_string(step.from));
        ASSERT_EQ(g_nCurSite, step.from);
        // The search's side panel has slid open.
        ASSERT_TRUE(Until([&] { return window->m_bPanelOpen != 0 && window->SidePanelShown(); }));
        window->atSwitch.clear();
        window->SendMessage(WM_COMMAND, step.button, 0);
        EXPECT_EQ(g_nCurSite, step.to);
        EXPECT_TRUE(SearchesSlot(step.to));
        EXPECT_TRUE(Enabled(step.button));
        EXPECT_EQ(window->m_bSiteSearchStep, 0);
        // The site changed with the search torn down whole: no thread, panel or audio window,
        // and the side panel hidden and closed.
        ASSERT_FALSE(window->atSwitch.empty());
        const StepDlg::Left& left = window->atSwitch.front();
        EXPECT_EQ(left.slot, step.to);
        EXPECT_FALSE(left.thread);
        EXPECT_FALSE(left.panel);
        EXPECT_FALSE(left.audio);
        EXPECT_FALSE(left.sidePanel);
        EXPECT_FALSE(left.sidePanelOpen);
    }

    // A step the rights or the connections refuse changes nothing: the search stays with its
    // site. The site keeps its users' file: its users' rights count.
    const std::filesystem::path users = LocalFilePath(sessions[0]->GetSiteFolder() + "user_org.dat");
    std::filesystem::create_directories(users.parent_path());
    std::ofstream(users) << "users";

    struct Case {
        const char* name;
        std::function<void()> make;
        std::function<void()> undo;
    };
    const Case cases[] = {
        {"the next site's user may not search", [&] { window->rights.psa1 = 0x0001; },
         [&] { window->rights.psa1 = 0xFFFF; }},
        {"a connection is being made", [&] { g_bConnectDlgClosed = 0; }, [&] { g_bConnectDlgClosed = 1; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const CVThreadPlay* thread = window->Playback().Thread();
        window->atSwitch.clear();
        c.make();
        for (int button : {IDC_SEARCH_SITE_UP, IDC_SEARCH_SITE_DOWN})
            window->SendMessage(WM_COMMAND, button, 0);
        c.undo();
        EXPECT_EQ(g_nCurSite, 0);
        EXPECT_TRUE(SearchesSlot(0));
        EXPECT_EQ(window->Playback().Thread(), thread) << "the search was torn down";
        EXPECT_TRUE(window->atSwitch.empty());
    }
}

} // namespace
} // namespace skin_test
