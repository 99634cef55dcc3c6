// The local command port: the real command launcher sends an "fdip," command from its command file
// and the client connects the listed site of that address and jumps to the moment; the forms as a
// table sent by a plain peer; a text dripped byte by byte acted on once, whole; the eleventh peer
// closed; peers whose line is not whole in time closed; a 501-character text dropped; an HTTP request
// refused; and no answer on an address other than the loopback.
#include "SkinWindowFixture.h"

#include "platform/base/Process.h"
#include "platform/net/TcpSocket.h"
#include "programs/common/commandport/CommandPortText.h"
#include "source/center/common/AppUtil.h"
#include "source/center/shell/windows/DizudeApp.h"
#include "source/center/shell/windows/MainCommandPort.h"
#include "testing/ScopedEnv.h"

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace skin_test {
namespace {

CSiteItem Listed(const char* id, const char* address) {
    CSiteItem item{};
    item.SiteInfo.wPort = 8080;
    std::strncpy(item.SiteInfo.szSiteID, id, sizeof item.SiteInfo.szSiteID - 1);
    std::strncpy(item.SiteInfo.szAddress, address, sizeof item.SiteInfo.szAddress - 1);
    std::strncpy(item.SiteInfo.szSiteName, "Listed", sizeof item.SiteInfo.szSiteName - 1);
    return item;
}

// The test window stands in for what connects a site with its own connect calls.
class CommandDlg : public TestSkinDlg, public CMainConnectCalls {
public:
    // The window is handed the test's calls, made over its own procedures once the window is.
    CommandDlg()
        : TestSkinDlg(this), CMainConnectCalls(m_ConnectProcedure, SiteList().Sites(), AutoLink().List()) {}
    std::vector<std::string> connected;
    std::vector<std::pair<std::string, int>> jumps;
    // Whether each jump was made by the Search command's own last step.
    std::vector<bool> jumpsInSearch;
    bool inSearch = false;
    std::vector<CSiteItem> listed;
    // Runs once at the start of the next connection, as the connection's own dialog would serve
    // the window's messages while it waits for the site.
    std::function<void()> whileConnecting;

protected:
    bool RunConnectLanSite(const CSiteInfo& site) override {
        if (auto during = std::exchange(whileConnecting, {}))
            during();
        CServiceManager* session = g_pCurSession;
        const std::string id(site.szSiteID, strnlen(site.szSiteID, sizeof site.szSiteID));
        if (!session || !g_pCurSiteStore)
            return false;
        *g_pCurSiteStore->m_pSiteInfo = site;
        if (testing_ui::OffUiThread([&] { return session->Connect(site.szAddress, id.c_str()); }) != 0 ||
            !testing_ui::OffUiThread([&] { return session->Login(id.c_str(), fakesite::kSitePassword); }))
            return false;
        for (int n = 0; n < 4; ++n)
            g_pCurSiteStore->m_abHwSetup[n] = 0x01;
        g_pCurSiteStore->m_bHwLoaded = 1;
        connected.push_back(id);
        return true;
    }
    size_t ListedSiteCount() override { return listed.size(); }
    const CSiteItem* ListedSite(size_t index) override {
        return index < listed.size() ? &listed[index] : nullptr;
    }
    bool JumpToTime(const std::string& text, int thousandths) override {
        jumps.push_back({text, thousandths});
        jumpsInSearch.push_back(inSearch);
        return true;
    }
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override {
        const bool search = LOWORD(wParam) == IDC_SEARCH;
        if (search)
            inSearch = true;
        const BOOL result = TestSkinDlg::OnCommand(wParam, lParam);
        if (search)
            inSearch = false;
        return result;
    }
};

class CommandPortTest : public SkinWindowTest {
protected:
    void SetUp() override {
        SkinWindowTest::SetUp();
        WriteSkinFiles();
        SetLanConnection();
        ASSERT_TRUE(site.Start());
        plat::Settings::SetString(plat::Hive::LocalMachine, "SOFTWARE\\ZER4\\PORT", "Main_Control_Port",
                                  std::to_string(site.ControlPort()));
        plat::Settings::SetString(plat::Hive::LocalMachine, "SOFTWARE\\ZER4\\PORT", "Main_Video_Port",
                                  std::to_string(site.VideoPort()));
        contexts.SetCurrentPointers(nullptr, nullptr).SetTop(-1).SetCurrentIndex(-1);
        window = std::make_unique<CommandDlg>();
        window->listed = {Listed("ST01", "127.0.0.1"), Listed("ST02", "192.0.2.44")};
        ASSERT_TRUE(window->Create());
        window->ShowWindow(SW_SHOW);
        testing_ui::ProcessEvents();
        ASSERT_TRUE(window->CommandPort().Start(0));
        port = window->CommandPort().Port();
        ASSERT_NE(port, 0);
    }
    void TearDown() override {
        if (window && window->m_hWnd)
            window->DestroyWindow();
        window.reset();
        contexts.SetTop(-1).SetCurrentIndex(-1);
        SkinWindowTest::TearDown();
    }
    template <class Fn> bool Until(Fn done, int turns = 500) {
        for (int i = 0; i < turns && !done(); ++i) {
            testing_ui::ProcessEvents();
            testing_ui::AdvanceTime(10);
        }
        return done();
    }
    // The peer's calls wait on sockets: they run on a worker while the window's loop turns.
    plat::net::TcpSocket Peer() {
        plat::net::TcpSocket peer;
        EXPECT_EQ(testing_ui::OffUiThread([&] { return peer.Connect("127.0.0.1", port, 2000); }),
                  plat::net::kNetOk);
        return peer;
    }
    static int SendText(plat::net::TcpSocket& peer, const std::string& text) {
        return testing_ui::OffUiThread([&] { return peer.SendAll(text.data(), text.size(), 2000); });
    }
    void Send(const std::string& text) {
        plat::net::TcpSocket peer = Peer();
        ASSERT_EQ(SendText(peer, text), plat::net::kNetOk);
    }

    uint16_t port = 0;
    std::unique_ptr<CommandDlg> window;
};

TEST_F(CommandPortTest, TheCommandLauncherPlaysAListedSite) {
    station.WriteFile("drives/c/DvrCmd/Pexil.dat", "127.0.0.1 2006.05.12 21:12:54 01\r\n");
    testing_support::ScopedEnv portEnv("PEXIL_TEST_COMMAND_PORT", std::to_string(port));
    const int pid = plat::LaunchProcess(PEXIL_PROGRAM, {});
    ASSERT_GT(pid, 0);
    // The launcher is a process of its own, started in real time: the window's loop turns until it
    // has handed its text over and ended, however long that takes on a loaded machine.
    EXPECT_EQ(testing_ui::OffUiThread([&] { return plat::WaitProcess(pid, 60000); }), std::optional<int>(0));
    ASSERT_TRUE(Until([&] { return !window->jumps.empty(); }));
    EXPECT_EQ(window->connected, std::vector<std::string>{"ST01"});
    EXPECT_EQ(window->jumps[0], (std::pair<std::string, int>{"history,2006,05,12,21,12,54,01", 0}));
}

TEST_F(CommandPortTest, FormsByTable) {
    const std::string moment = "2006,05,12,21,12,54,05";
    struct Case {
        const char* name;
        std::string text;
        std::vector<std::string> connected;
        std::vector<std::pair<std::string, int>> jumps;
    };
    const Case cases[] = {
        {"fdip of a listed address",
         "fdip," + moment + ",250,a,127.0.0.1",
         {"ST01"},
         {{"history," + moment, 250}}},
        {"fdip of an address not listed", "fdip," + moment + ",000,a,10.9.9.9", {}, {}},
        {"find of a listed site", "find," + moment + ",007,x,ST01", {"ST01"}, {{"history," + moment, 7}}},
        {"time jump", "history," + moment, {}, {{"history," + moment, 0}}},
        {"view of a site ID over 7", "view,ABCDEFGH", {}, {}},
        {"viewcam with a long server id",
         "<cmd><cmd_type>viewcam</cmd_type><server_id>ST01ST01</server_id><cam_list>1</cam_list></cmd>",
         {},
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        window->connected.clear();
        window->jumps.clear();
        Send(c.text);
        Until([&] {
            return window->CommandPort().Text(0).empty() && window->CommandPort().FindFreeSlot() == 0;
        });
        Until([&] { return !window->jumps.empty(); }, 50);
        EXPECT_EQ(window->connected, c.connected);
        EXPECT_EQ(window->jumps, c.jumps);
        window->Connect().DisconnectSite(true);
    }
}

// A find while the live layout is shown leaves its moment waiting for the Search command, which
// plays it once as its last step; nothing is left waiting afterwards. With the layout already up
// the moment is played at once.
TEST_F(CommandPortTest, AFindOpeningTheSearchIsPlayedByTheSearchCommand) {
    const std::string moment = "2006,05,12,21,12,54,05";
    ASSERT_FALSE(window->m_bSearchLayout);
    Send("find," + moment + ",042,x,ST01");
    ASSERT_TRUE(Until([&] { return !window->jumps.empty(); }, 3000));
    Until([&] { return window->CommandPort().Text(0).empty() && window->CommandPort().FindFreeSlot() == 0; });
    EXPECT_TRUE(window->m_bSearchLayout);
    EXPECT_EQ(window->jumps, (std::vector<std::pair<std::string, int>>{{"history," + moment, 42}}));
    EXPECT_EQ(window->jumpsInSearch, std::vector<bool>{true});
    EXPECT_TRUE(window->Search().m_strPendingFindTime.empty());
    EXPECT_TRUE(window->Search().m_strPendingFindText.empty());

    // The operator's own Search afterwards plays nothing.
    window->jumps.clear();
    window->jumpsInSearch.clear();
    window->SendMessage(WM_COMMAND, IDC_SEARCH, 0);
    EXPECT_TRUE(window->jumps.empty());

    Send("find," + moment + ",001,x,ST01");
    ASSERT_TRUE(Until([&] { return !window->jumps.empty(); }, 3000));
    EXPECT_EQ(window->jumps, (std::vector<std::pair<std::string, int>>{{"history," + moment, 1}}));
    EXPECT_EQ(window->jumpsInSearch, std::vector<bool>{false});
}

// The launcher connected the site straight into the search, where no camera is latched: the
// person's Close of that search leaves the site's live view, the cameras its connection would have
// latched (none were saved: every camera it has) in the mosaic, not a black area.
TEST_F(CommandPortTest, ClosingASearchTheLauncherOpenedShowsTheSiteLive) {
    Send("find,2006,05,12,21,12,54,05,042,x,ST01");
    ASSERT_TRUE(Until([&] { return !window->jumps.empty(); }, 3000));
    Until([&] { return window->CommandPort().Text(0).empty() && window->CommandPort().FindFreeSlot() == 0; });
    ASSERT_TRUE(window->m_bSearchLayout);
    ASSERT_EQ(g_wCurrentScreenMask.load(), 0) << "the connection latched nothing";
    CWnd* close = window->GetDlgItem(IDC_MAIN_CLOSE);
    ASSERT_NE(close, nullptr);
    window->SendMessage(WM_COMMAND, IDC_MAIN_CLOSE, LparamFromHwnd(close->m_hWnd));
    ASSERT_TRUE(Until([&] { return !window->m_bSearchLayout && g_MosaicState.IsCurrentScreen(); }));
    EXPECT_EQ(g_wCurrentScreenMask.load(), 0x000F) << "the site's four cameras";
}

// A site that a command closes to show another keeps the cameras it showed: its camera list is
// written as it goes, for its next connection to restore them.
TEST_F(CommandPortTest, ASiteACommandClosesKeepsItsCameraList) {
    Send("view,ST01");
    ASSERT_TRUE(Until([&] { return !window->connected.empty() && g_MosaicState.IsCurrentScreen(); }, 3000));
    ASSERT_NE(g_pCurSession, nullptr);
    // The site's folder, as the site's files fill it at a real connection.
    const std::filesystem::path list = LocalFilePath(g_pCurSession->GetSiteFolder() + "CameraList.dat");
    std::filesystem::create_directories(list.parent_path());
    // The operator leaves the mosaic (which keeps the list itself) and the list goes.
    window->SendMessage(WM_COMMAND, IDC_CURRENT_SCREEN, 0);
    ASSERT_TRUE(Until([&] { return !g_MosaicState.IsCurrentScreen(); }));
    std::filesystem::remove(list);

    // A site the list does not hold: the open one closes, and nothing else connects.
    Send("view,ST09");
    ASSERT_TRUE(Until([&] { return !g_pCurSession || !g_pCurSession->IsConnected(); }, 3000));
    std::ifstream file(list, std::ios::binary);
    unsigned char bytes[2] = {};
    ASSERT_TRUE(file.read(reinterpret_cast<char*>(bytes), sizeof bytes))
        << "the closed site's list was not kept";
    EXPECT_EQ(bytes[0] | (bytes[1] << 8), 0x000F) << "the four cameras the command showed";
}

// Commands that come while the window connects a site wait for the connection and are carried
// out after it, in the order they came, though their peers closed meanwhile: none runs among the
// connection's steps (where its own connect would be refused) and none is dropped.
TEST_F(CommandPortTest, CommandsThatComeWhileASiteConnectsAreCarriedOutAfterIt) {
    const std::string moment = "2006,05,12,21,12,54,05";
    const std::string later = "2006,05,12,21,13,00,02";
    window->whileConnecting = [&] {
        Send("fdip," + moment + ",250,a,127.0.0.1");
        Send("history," + later);
        // The connection's dialog serves the window's messages: both texts come, their peers close.
        EXPECT_TRUE(Until([&] {
            return window->CommandPort().HeldTexts() == 2 && window->CommandPort().FindFreeSlot() == 0;
        }));
        EXPECT_TRUE(window->jumps.empty()) << "carried out while the site connected";
    };
    window->Connect().ConnectListedSite(&window->listed[0]);
    ASSERT_TRUE(g_pCurSession && g_pCurSession->IsConnected());
    ASSERT_TRUE(Until([&] { return window->jumps.size() == 2; }, 3000));
    EXPECT_EQ(window->connected, std::vector<std::string>{"ST01"}) << "the site is connected once";
    EXPECT_EQ(window->jumps, (std::vector<std::pair<std::string, int>>{{"history," + moment, 250},
                                                                       {"history," + later, 0}}));
    EXPECT_EQ(window->CommandPort().HeldTexts(), 0u);
}

// As many commands as the port keeps come while a site connects: all are carried out after it, in
// the order they came. More are refused: a peer still listening reads why, whether its text ended
// at the pause or at the close of its sending side, and the log says it; the kept ones run all
// the same.
TEST_F(CommandPortTest, CommandsUpToTheBoundWaitInOrderAndMoreAreRefusedAloud) {
    constexpr size_t kKept = CMainCommandPort::kMaxHeldTexts;
    // A distinct moment per command: its minute and second count it.
    const auto moment = [](size_t n) {
        char text[64];
        std::snprintf(text, sizeof text, "2006,05,12,%.2d,%.2d,%.2d,00", static_cast<int>(10 + n / 3600 % 10),
                      static_cast<int>(n / 60 % 60), static_cast<int>(n % 60));
        return std::string(text);
    };
    // The refusal each extra peer reads: one whose text ends after the pause, one that closes its
    // sending side after its text.
    std::string answers[2];
    window->whileConnecting = [&] {
        for (size_t n = 0; n < kKept; ++n) {
            Send("history," + moment(n));
            ASSERT_TRUE(Until([&] {
                return window->CommandPort().HeldTexts() == n + 1 &&
                       window->CommandPort().FindFreeSlot() == 0;
            })) << n;
        }
        for (size_t extra = 0; extra < 2; ++extra) {
            const std::string text = "history," + moment(kKept + extra);
            testing::internal::CaptureStderr();
            plat::net::TcpSocket peer = Peer();
            ASSERT_EQ(SendText(peer, text), plat::net::kNetOk);
            if (extra == 1)
                peer.ShutdownSend();
            EXPECT_TRUE(Until([&] { return window->CommandPort().RefusedTexts() == extra + 1; })) << extra;
            char bytes[256] = {};
            const int got =
                testing_ui::OffUiThread([&] { return peer.Receive(bytes, sizeof bytes - 1, 5000); });
            const std::string log = testing::internal::GetCapturedStderr();
            answers[extra].assign(bytes, got > 0 ? static_cast<size_t>(got) : 0);
            EXPECT_NE(log.find(text), std::string::npos) << log;
            EXPECT_NE(log.find("refused"), std::string::npos) << log;
        }
        EXPECT_EQ(window->CommandPort().HeldTexts(), kKept);
        EXPECT_TRUE(window->jumps.empty()) << "carried out while the site connected";
    };
    window->Connect().ConnectListedSite(&window->listed[0]);
    ASSERT_TRUE(g_pCurSession && g_pCurSession->IsConnected());
    for (const std::string& answer : answers)
        EXPECT_EQ(answer,
                  "Refused: " + std::to_string(kKept) +
                      " commands already wait for the client to be free; send this one again later.\r\n");
    ASSERT_TRUE(Until([&] { return window->jumps.size() >= kKept; }, 5000));
    ASSERT_EQ(window->jumps.size(), kKept) << "the refused ones are not carried out";
    for (size_t n = 0; n < kKept; ++n)
        ASSERT_EQ(window->jumps[n].first, "history," + moment(n)) << "in the order they came: " << n;
    EXPECT_EQ(window->CommandPort().HeldTexts(), 0u);
}

TEST_F(CommandPortTest, DrippedTextIsActedOnOnceWhole) {
    const std::string text = "fdip,2006,05,12,21,12,54,05,000,a,127.0.0.1";
    plat::net::TcpSocket peer = Peer();
    for (const char c : text) {
        ASSERT_EQ(SendText(peer, std::string(1, c)), plat::net::kNetOk);
        ASSERT_TRUE(
            Until([&] { return window->CommandPort().Text(0).size() > 0 || !window->jumps.empty(); }));
        testing_ui::ProcessEvents();
    }
    EXPECT_TRUE(window->jumps.empty()) << "nothing before the text has ended";
    peer.Close();
    ASSERT_TRUE(Until([&] { return !window->jumps.empty(); }));
    EXPECT_EQ(window->jumps.size(), 1u);
    EXPECT_EQ(window->connected, std::vector<std::string>{"ST01"});

    // A peer that stays open: the text counts as ended after half a second without a byte.
    window->jumps.clear();
    plat::net::TcpSocket quiet = Peer();
    ASSERT_EQ(SendText(quiet, "history,2006,05,12,21,12,54,05"), plat::net::kNetOk);
    ASSERT_TRUE(Until([&] { return !window->jumps.empty(); }));
    EXPECT_EQ(window->jumps.size(), 1u);
}

TEST_F(CommandPortTest, EleventhPeerClosedAndLongTextDropped) {
    std::vector<plat::net::TcpSocket> peers;
    for (int n = 0; n < 10; ++n)
        peers.push_back(Peer());
    ASSERT_TRUE(Until([&] { return window->CommandPort().FindFreeSlot() == 10; }));
    plat::net::TcpSocket extra = Peer();
    char byte = 0;
    EXPECT_EQ(testing_ui::OffUiThread([&] { return extra.Receive(&byte, 1, 5000); }), plat::net::kNetClosed)
        << "the eleventh is closed at once";
    ASSERT_EQ(SendText(peers[3], "x"), plat::net::kNetOk);
    ASSERT_TRUE(Until([&] { return window->CommandPort().Text(3) == "x"; }));
    peers.clear();
    ASSERT_TRUE(Until([&] { return window->CommandPort().FindFreeSlot() == 0; }));

    plat::net::TcpSocket peer = Peer();
    const std::string longText(501, 'k');
    ASSERT_EQ(SendText(peer, longText), plat::net::kNetOk);
    testing_ui::ProcessEvents();
    Until([&] { return window->CommandPort().Text(0).empty(); }, 100);
    EXPECT_TRUE(window->CommandPort().Text(0).empty());
    EXPECT_TRUE(window->jumps.empty());
}

// Local programs whose line is not whole in time hold no slot for long: a connection is closed
// kLineWholeMs after it connected, silent or sending a byte of a text now and then, and a command
// sent afterwards is carried out. A connection whose command was taken has the whole time again
// for its next line.
TEST_F(CommandPortTest, ConnectionsWhoseLineIsNotWholeInTimeAreClosedSoACommandStillGetsIn) {
    std::vector<plat::net::TcpSocket> silent;
    for (int n = 0; n < 8; ++n)
        silent.push_back(Peer());
    plat::net::TcpSocket dripping = Peer();
    plat::net::TcpSocket commanding = Peer();
    ASSERT_TRUE(Until([&] { return window->CommandPort().FindFreeSlot() == 10; }));
    // Half the time passes; one peer sends a byte of a text, the other a whole command.
    testing_ui::AdvanceTime(CMainCommandPort::kLineWholeMs / 2);
    ASSERT_EQ(SendText(dripping, "h"), plat::net::kNetOk);
    ASSERT_TRUE(Until([&] { return window->CommandPort().Text(8) == "h"; }, 10));
    const std::string command = "history,2006,05,12,21,12,54,05";
    ASSERT_EQ(SendText(commanding, command), plat::net::kNetOk);
    ASSERT_TRUE(Until([&] { return !window->jumps.empty(); }));
    // The time of the first line is over (the command took its pause to end, under the rest).
    testing_ui::AdvanceTime(CMainCommandPort::kLineWholeMs / 2 - CMainCommandPort::kIdleMs + 10);
    silent.push_back(std::move(dripping));
    for (plat::net::TcpSocket& peer : silent) {
        char byte = 0;
        EXPECT_EQ(testing_ui::OffUiThread([&] { return peer.Receive(&byte, 1, 5000); }),
                  plat::net::kNetClosed)
            << "a connection whose line is not whole is closed, whatever it sent";
    }
    char byte = 0;
    EXPECT_EQ(testing_ui::OffUiThread([&] { return commanding.Receive(&byte, 1, 100); }),
              plat::net::kNetTimeout)
        << "a connection whose command was taken has the time for its next line";
    ASSERT_TRUE(Until([&] { return window->CommandPort().FindFreeSlot() == 0; }));
    testing_ui::AdvanceTime(CMainCommandPort::kLineWholeMs);
    EXPECT_EQ(testing_ui::OffUiThread([&] { return commanding.Receive(&byte, 1, 5000); }),
              plat::net::kNetClosed)
        << "and no longer";

    window->jumps.clear();
    Send(command);
    ASSERT_TRUE(Until([&] { return !window->jumps.empty(); }));
    EXPECT_EQ(window->jumps, (std::vector<std::pair<std::string, int>>{{command, 0}}));
}

// A web page in a browser of this station can reach the loopback port: an HTTP request is
// refused at its first bytes and its connection closed, whatever its body carries, and a command
// counts only at the start of a text. The same tagged command sent alone shows the site.
TEST_F(CommandPortTest, AnHttpRequestOrACommandInsideATextIsRefused) {
    const std::string viewCam =
        "<cmd><cmd_type>viewcam</cmd_type><server_id>ST01</server_id><cam_list>1</cam_list></cmd>";
    const std::string headers = "Host: 127.0.0.1:5111\r\nContent-Type: text/plain\r\nContent-Length: " +
                                std::to_string(viewCam.size()) + "\r\n\r\n";
    struct Case {
        const char* name;
        std::vector<std::string> chunks; // sent one after the other, each seen before the next
        bool closedByClient;
    };
    const Case cases[] = {
        {"a POST whose body is a command", {"POST / HTTP/1.1\r\n" + headers + viewCam}, true},
        {"a POST arriving in pieces", {"PO", "ST /x HTTP/1.1\r\n", headers + viewCam}, true},
        {"a POST past the slot's limit",
         {"POST / HTTP/1.1\r\nX-Pad: " + std::string(600, 'p') + "\r\n" + headers, viewCam},
         true},
        {"a GET naming a command", {"GET /view,ST01 HTTP/1.1\r\n\r\n"}, true},
        {"a command after other text", {"xx" + viewCam}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        window->connected.clear();
        plat::net::TcpSocket peer = Peer();
        for (const std::string& chunk : c.chunks) {
            if (SendText(peer, chunk) != plat::net::kNetOk)
                break; // the client closed the connection already
            Until(
                [&] {
                    return !window->CommandPort().Text(0).empty() ||
                           window->CommandPort().FindFreeSlot() == 0;
                },
                50);
        }
        if (c.closedByClient) {
            char byte = 0;
            EXPECT_EQ(testing_ui::OffUiThread([&] { return peer.Receive(&byte, 1, 5000); }),
                      plat::net::kNetClosed);
        }
        peer.Close();
        ASSERT_TRUE(Until([&] { return window->CommandPort().FindFreeSlot() == 0; }));
        Until([&] { return !window->connected.empty(); }, 100);
        EXPECT_TRUE(window->connected.empty());
        EXPECT_TRUE(window->CommandPort().Text(0).empty());
    }

    Send(viewCam);
    ASSERT_TRUE(Until([&] { return !window->connected.empty(); }, 3000));
    EXPECT_EQ(window->connected, std::vector<std::string>{"ST01"});
}

TEST_F(CommandPortTest, NotReachableOnOtherAddresses) {
    for (const std::string& address : CDizudeApp::GetLocalAddresses()) {
        if (address.rfind("127.", 0) == 0)
            continue;
        plat::net::TcpSocket peer;
        EXPECT_NE(testing_ui::OffUiThread([&] { return peer.Connect(address, port, 2000); }),
                  plat::net::kNetOk)
            << address;
    }
    // The loopback address answers.
    plat::net::TcpSocket local = Peer();
    EXPECT_TRUE(local.IsOpen());
}

} // namespace
} // namespace skin_test
