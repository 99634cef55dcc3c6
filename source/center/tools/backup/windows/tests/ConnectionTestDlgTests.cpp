// The connection test against the backup server on loopback: a login that lists the drives and
// reads the codec list, a wrong password, a server that never answers (failure after 30 seconds
// of the manual clock), and a fake server that is too old for AVI or announces more drives than
// it sends.
#include "libs/filetransfer/lanmere/FTMessages.h"
#include "libs/filetransfer/lanmere/FrameSender.h"
#include "platform/base/Event.h"
#include "platform/net/TcpSocket.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/EventLoop.h"
#include "programs/backupserver/tests/ServerFixture.h"
#include "source/center/tools/backup/windows/ConnectionTestDlg.h"
#include "testing/ui/Input.h"
#include "testing/ui/UiTest.h"

#include <atomic>
#include <cstring>
#include <thread>

namespace {

class ConnectionTestDlgTest : public testing_ui::UiTest {
protected:
    void SetUp() override {
        testing_ui::UiTest::SetUp();
        plat::Settings::SetString(plat::Hive::LocalMachine, CServerSettings::kSettingsKey, "BindAddress",
                                  "127.0.0.1");
        for (char d : {'C', 'D'})
            std::filesystem::create_directories(plat::DriveFolder(d));
    }
    void TearDown() override {
        // The server waits for its threads: off the window's thread.
        testing_ui::RunOffUiThread([&] { server.reset(); });
        testing_ui::UiTest::TearDown();
    }
    void StartServer(const char* password) {
        bool started = false;
        int changed = -1;
        testing_ui::RunOffUiThread([&] {
            server = std::make_unique<CBackupServerCore>(&view);
            server->SetCompressorLister([] {
                return std::vector<std::string>{"MPEG-4 part 2", "Microsoft MPEG-4 V2"};
            });
            started = server->Start(uint16_t{0});
            if (started)
                changed = server->ChangePassword("", password, password);
        });
        ASSERT_TRUE(started);
        ASSERT_EQ(changed, CServerSettings::kPasswordChanged);
        UsePort(server->GetPort());
    }
    static void UsePort(uint16_t port) {
        plat::Settings::SetString(plat::Hive::LocalMachine, ft::kPortKey, ft::kPortValue,
                                  std::to_string(port));
    }
    // Lets the transfer threads' reports come in real time, the loop turning (bounded).
    template <class Fn> static bool Until(Fn done) {
        plat::Event never(true, false);
        for (int round = 0; round < 400; ++round) {
            testing_ui::ProcessEvents();
            if (done())
                return true;
            ui::WaitPumping(never, 25);
        }
        return done();
    }
    static std::string Status(CWnd& d) { return d.GetDlgItemText(CConnectionTestDlg::IDC_STATUS); }
    static int Drives(CWnd& d) {
        return static_cast<CComboBox*>(d.GetDlgItem(CConnectionTestDlg::IDC_DRIVES))->GetCount();
    }
    static bool CloseEnabled(CWnd& d) {
        return d.GetDlgItem(CConnectionTestDlg::IDC_CLOSE)->IsWindowEnabled();
    }
    INT_PTR Run(CConnectionTestDlg& dlg, const char* password, int aviCheck,
                const std::function<void(CConnectionTestDlg&)>& action) {
        prompter.AnswerModal(IDCANCEL, [action](CWnd& w) { action(static_cast<CConnectionTestDlg&>(w)); });
        return dlg.DoModal("127.0.0.1", password, aviCheck);
    }

    testing_support::TempStation station;
    tandrel_test::RecordingView view;
    std::unique_ptr<CBackupServerCore> server;
};

TEST_F(ConnectionTestDlgTest, ALoginListsTheDrivesAndOneIsChosen) {
    StartServer("pw1");
    CConnectionTestDlg dlg;
    const INT_PTR answer = Run(dlg, "pw1", 1, [&](CConnectionTestDlg& d) {
        EXPECT_EQ(Status(d), "Connecting...");
        EXPECT_FALSE(CloseEnabled(d));
        ASSERT_TRUE(Until([&] { return Drives(d) >= 2 && d.GetCodecCount() == 2; })) << Status(d);
        EXPECT_EQ(Status(d), "Connection Success");
        EXPECT_EQ(d.GetServerVersion(), "1.008");
        auto* drives = static_cast<CComboBox*>(d.GetDlgItem(CConnectionTestDlg::IDC_DRIVES));
        drives->SetCurSel(drives->FindStringExact(-1, "D:"));
        // Enter and Escape leave it open; its button closes it.
        d.SendMessage(WM_COMMAND, IDOK, 0);
        d.SendMessage(WM_COMMAND, IDCANCEL, 0);
        testing_ui::ClickControl(d, CConnectionTestDlg::IDC_CLOSE);
    });
    EXPECT_EQ(answer, IDOK);
    EXPECT_EQ(dlg.GetSelectedDrive(), "D:");
}

TEST_F(ConnectionTestDlgTest, AWrongPasswordIsSaid) {
    StartServer("pw1");
    CConnectionTestDlg dlg;
    Run(dlg, "nope", 0, [&](CConnectionTestDlg& d) {
        ASSERT_TRUE(Until([&] { return Status(d) != "Connecting..."; }));
        EXPECT_EQ(Status(d), "Missmatch Password");
        EXPECT_TRUE(CloseEnabled(d));
        EXPECT_EQ(Drives(d), 0);
        testing_ui::ClickControl(d, CConnectionTestDlg::IDC_CLOSE);
    });
    EXPECT_EQ(dlg.GetSelectedDrive(), "");
}

TEST_F(ConnectionTestDlgTest, AServerThatNeverAnswersFailsAfterThirtySeconds) {
    plat::net::TcpListener silent; // takes the connection, never reads it
    ASSERT_EQ(silent.Listen("127.0.0.1", 0), plat::net::kNetOk);
    UsePort(silent.Port());
    CConnectionTestDlg dlg;
    Run(dlg, "pw1", 0, [&](CConnectionTestDlg& d) {
        testing_ui::AdvanceTime(29 * CConnectionTestDlg::kLoginStepMs);
        EXPECT_EQ(Status(d), "Connecting...");
        EXPECT_FALSE(CloseEnabled(d));
        testing_ui::AdvanceTime(CConnectionTestDlg::kLoginStepMs);
        EXPECT_EQ(Status(d), "Connection Failed");
        EXPECT_TRUE(CloseEnabled(d));
        testing_ui::ClickControl(d, CConnectionTestDlg::IDC_CLOSE);
    });
    EXPECT_EQ(dlg.GetSelectedDrive(), "");
}

// A server of our own making: answers the login with a version and the first request (the drive
// list's) with the given frame, counts the requests after it, and holds the connection until the
// test ends.
class FakeServer {
public:
    FakeServer(std::string version, ft::Bytes driveList) {
        EXPECT_EQ(m_listener.Listen("127.0.0.1", 0), plat::net::kNetOk);
        m_thread = std::thread([this, version, driveList] {
            // The dialog may come late on a loaded machine: the server waits for it until the test
            // ends, not for a time of its own.
            plat::net::TcpSocket link;
            int accepted = plat::net::kNetTimeout;
            while (!m_stop && accepted == plat::net::kNetTimeout)
                accepted = m_listener.Accept(link, 100);
            if (accepted != plat::net::kNetOk)
                return;
            ft::FrameSender sender(link);
            uint8_t buffer[4096];
            int login = plat::net::kNetTimeout;
            while (!m_stop && login == plat::net::kNetTimeout)
                login = link.Receive(buffer, sizeof buffer, 100);
            if (login <= 0)
                return;
            sender.Send(ft::EncodeLoginReply(true, version));
            while (!m_stop) {
                const int n = link.Receive(buffer, sizeof buffer, 100);
                if (n == 0 || (n < 0 && n != plat::net::kNetTimeout))
                    return;
                // The first request is the drive list's; the rest are only counted.
                if (n > 0 && m_requests++ == 0)
                    sender.Send(driveList);
            }
        });
    }
    ~FakeServer() {
        m_stop = true;
        m_thread.join();
    }
    uint16_t Port() const { return m_listener.Port(); }
    int Requests() const { return m_requests; }

private:
    plat::net::TcpListener m_listener;
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_requests{0};
    std::thread m_thread;
};

// With the AVI check a server must say "1.003" or later (its text compared byte by byte): an
// older one is said and left; one that passes lists its drives and, after them, is asked its codecs.
TEST_F(ConnectionTestDlgTest, AServerTooOldForAviIsSaidAndLeft) {
    const ft::FT_DRIVE drives[1] = {{2, 3, {}}};
    const struct {
        const char* version;
        bool avi;
    } cases[] = {
        {"1.002", false}, {"1.002a", false}, {"1.0021", false}, {"1.00", false},
        {"0.999", false}, {"1.003", true},   {"1.0031", true},  {"1.008", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.version);
        FakeServer fake(c.version, ft::EncodeDriveList(drives));
        UsePort(fake.Port());
        CConnectionTestDlg dlg;
        Run(dlg, "pw1", 1, [&](CConnectionTestDlg& d) {
            ASSERT_TRUE(Until([&] { return Status(d) != "Connecting..."; }));
            if (!c.avi) {
                EXPECT_EQ(Status(d), "Can not support Dizude AVI Backup");
                EXPECT_EQ(Drives(d), 0);
            } else {
                EXPECT_EQ(Status(d), "Connection Success");
                // The drive list, then the codec request.
                EXPECT_TRUE(Until([&] { return Drives(d) == 1 && fake.Requests() >= 2; }));
            }
            testing_ui::ClickControl(d, CConnectionTestDlg::IDC_CLOSE);
        });
    }
}

TEST_F(ConnectionTestDlgTest, AHostileDriveCountReadsOnlyTheDrivesThatCame) {
    const ft::FT_DRIVE drives[2] = {{2, 3, {}}, {3, 5, {}}};
    ft::Bytes list = ft::EncodeDriveList(drives);
    const uint32_t hostile = 1000000;
    std::memcpy(list.data() + offsetof(ft::FT_DRIVE_LIST, count), &hostile, sizeof hostile);
    FakeServer fake("1.001", list);
    UsePort(fake.Port());
    CConnectionTestDlg dlg;
    Run(dlg, "pw1", 0, [&](CConnectionTestDlg& d) {
        ASSERT_TRUE(Until([&] { return fake.Requests() > 0; }));
        // Time for the answer to arrive and be read, or refused by the library.
        Until([&] { return Drives(d) > 0; });
        EXPECT_EQ(Status(d), "Connection Success");
        EXPECT_LE(Drives(d), 2);
        testing_ui::ClickControl(d, CConnectionTestDlg::IDC_CLOSE);
    });
}

} // namespace
