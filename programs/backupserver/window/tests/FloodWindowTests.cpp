// The backup server's window under a flood of logins from several addresses: its memory stays
// bounded however many refusals come (the log box keeps its last lines, the reports waiting for it
// are bounded), a known client at the strangers' address and a client at a fresh address still
// get in, and the system's end request ends it at once whatever is waiting to be shown.
#include "platform/ui/UiThread.h"
#include "programs/backupserver/tests/LoginFlood.h"
#include "programs/backupserver/window/tests/ServerWindowFixture.h"
#include "testing/HeapInUse.h"

#include <atomic>
#include <chrono>
#include <csignal>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

using namespace tandrel_window_test;

namespace {

// The strangers' addresses: 127.0.0.2 to 127.0.0.9, four connections each.
std::vector<std::string> FloodAddresses() {
    std::vector<std::string> addresses;
    for (int i = 2; i <= 9; ++i)
        addresses.push_back("127.0.0." + std::to_string(i));
    return addresses;
}

constexpr size_t kMegabyte = 1024 * 1024;

} // namespace

TEST_F(ServerWindowTest, ReportsWaitingForTheWindowAreBoundedToWhatItWouldShow) {
    testing_ui::ProcessEvents();
    const std::vector<std::string> start = LogLines();
    constexpr size_t kLines = 3 * CBackupServerDlg::kMaxLogLines;
    // A session's reports pile up while the window is busy elsewhere: its lines, then the
    // progress of its upload far beyond what waits, then its end.
    std::thread session([&] {
        window->AddSession({"10.0.0.5(site-1)", "Nightly", "", 0, 0, 0});
        for (size_t i = 0; i < kLines; ++i)
            window->AddLogLine("line " + std::to_string(i));
        for (size_t i = 0; i < 2 * CBackupServerDlg::kMaxQueuedRowChanges; ++i)
            window->UpdateUpload({"10.0.0.5", "", "D:\\vdb\\a.dat", 100000, static_cast<int32_t>(i), 0});
        window->RemoveSession("10.0.0.5");
    });
    session.join();
    // Taken in turn by turn: the lines that would have left the box at once never came in.
    std::vector<std::string> lines;
    for (int turn = 0; turn < 100 && lines.size() < start.size() + CBackupServerDlg::kMaxLogLines; ++turn) {
        testing_ui::ProcessEvents();
        lines = LogLines();
    }
    ASSERT_EQ(lines.size(), start.size() + CBackupServerDlg::kMaxLogLines);
    EXPECT_EQ(lines[start.size()], "line " + std::to_string(kLines - CBackupServerDlg::kMaxLogLines));
    EXPECT_EQ(lines.back(), "line " + std::to_string(kLines - 1));
    EXPECT_EQ(Clients().GetItemCount(), 0) << "the session's end is not lost behind its progress";
}

TEST_F(ServerWindowTest, ALoginFloodHoldsTheWindowsMemoryAndTheRightLoginsStillGetIn) {
    GivePassword();
    // The site logs in once from the address the strangers will share: it is known from then on.
    ASSERT_TRUE(testing_ui::OffUiThread([&] {
        tandrel_test::RawClient site;
        return site.ConnectFrom("127.0.0.2", port) &&
               site.Login(tandrel_test::kPassword, "Nightly", "site-7");
    }));
    // Without a password every login is refused at once: the fastest flood there is.
    ASSERT_EQ(window->GetServer()->ChangePassword(tandrel_test::kPassword, "", ""),
              CServerSettings::kPasswordChanged);
    tandrel_test::LoginFlood flood({.port = port, .addresses = FloodAddresses()});
    // Once the log box is full the window holds no more, however many refusals follow.
    constexpr uint64_t kSettled = 10000;
    constexpr uint64_t kMore = 60000;
    ASSERT_TRUE(testing_ui::OffUiThread([&] { return flood.WaitForRefusals(kSettled); }));
    testing_ui::ProcessEvents();
    const size_t settled = testing_support::HeapInUse();
    ASSERT_TRUE(testing_ui::OffUiThread([&] { return flood.WaitForRefusals(kSettled + kMore); }));
    testing_ui::ProcessEvents();
    const size_t after = testing_support::HeapInUse();
    EXPECT_LT(after, settled + 32 * kMegabyte) << "held " << (after - settled) / kMegabyte << " MB more";
    EXPECT_LE(LogLines().size(), 2u * CBackupServerDlg::kMaxLogLines);

    // With a password again the strangers' wrong passwords make their logins wait, holding the
    // places of their addresses: the known site at their address and a client at a fresh one get
    // in all the same.
    ASSERT_EQ(window->GetServer()->ChangePassword("", tandrel_test::kPassword, tandrel_test::kPassword),
              CServerSettings::kPasswordChanged);
    const uint64_t before = flood.Refusals();
    ASSERT_TRUE(testing_ui::OffUiThread(
        [&] { return flood.WaitForRefusals(before + 8, 3 * tandrel_test::kWaitMs); }));
    const struct {
        const char* address;
        const char* id;
    } clients[] = {{"127.0.0.2", "site-7"}, {"127.0.0.20", "site-9"}};
    for (const auto& c : clients) {
        SCOPED_TRACE(c.address);
        EXPECT_TRUE(testing_ui::OffUiThread([&] {
            tandrel_test::RawClient client;
            return client.ConnectFrom(c.address, port) &&
                   client.Login(tandrel_test::kPassword, "Nightly", c.id);
        }));
    }
    testing_ui::OffUiThread([&] { flood.Stop(); });
}

namespace {

// The program's start with its window on a free port, under a flood of refused logins and with
// the window's reports queued as fast as a thread can: the system's end request comes then.
class FloodedServerApp : public CBackupServerApp {
public:
    std::chrono::steady_clock::duration endTook{};
    bool flooded = false;

    BOOL InitInstance() override {
        // The window's own modal loop runs, as in the program.
        ui::Prompter* scripted = ui::SetPrompter(nullptr);
        CBackupServerDlg dialog(uint16_t{0});
        m_pMainWnd = &dialog;
        std::unique_ptr<tandrel_test::LoginFlood> flood;
        std::atomic<bool> stopReports{false};
        std::thread reports;
        std::thread ender;
        std::atomic<std::chrono::steady_clock::time_point> askedAt{};
        ui::PostToUiThread([&] {
            flood = std::make_unique<tandrel_test::LoginFlood>(tandrel_test::LoginFlood::Options{
                .port = dialog.GetServer()->GetPort(), .addresses = FloodAddresses()});
            reports = std::thread([&] {
                for (uint64_t i = 0; !stopReports.load(); ++i)
                    dialog.AddLogLine("report " + std::to_string(i));
            });
            ender = std::thread([&] {
                flooded = flood->WaitForRefusals(20000);
                askedAt.store(std::chrono::steady_clock::now());
                ::kill(::getpid(), SIGTERM);
            });
        });
        dialog.DoModal();
        endTook = std::chrono::steady_clock::now() - askedAt.load();
        stopReports.store(true);
        reports.join();
        ender.join();
        flood->Stop();
        m_pMainWnd = nullptr;
        ui::SetPrompter(scripted);
        return FALSE;
    }
};

} // namespace

TEST_F(ServerWindowTest, TheEndRequestEndsTheServerAtOnceWhateverIsWaitingToBeShown) {
    // Only one server per station: the fixture's goes first.
    window->DestroyWindow();
    window.reset();
    FloodedServerApp app;
    EXPECT_EQ(AfxWinMain(0, nullptr), 0);
    EXPECT_TRUE(app.flooded);
    EXPECT_LT(app.endTook, std::chrono::seconds(5))
        << std::chrono::duration_cast<std::chrono::milliseconds>(app.endTook).count() << " ms";
}
