// The emergency-connect port end to end: the fake site pushes its record from 127.0.0.2 (a site of
// the address book) while the record's own address text names another machine; the client
// connects to the fake site that listens on 127.0.0.2, latches the camera, sounds the alarm and
// arms the end of the display. The connection procedure is replaced by a double that connects and
// logs the current slot's session in. A stranger on 127.0.0.3 writes and connects nothing and is
// closed at its accept; a listed site raises alarms under its own ID only, and a site the book
// names by host name is heard from the address its name gives.
#include "SkinWindowFixture.h"

#include "platform/base/DriveMap.h"
#include "platform/base/PortTable.h"
#include "platform/base/Settings.h"
#include "platform/net/TcpSocket.h"
#include "platform/ui/TimerService.h"
#include "source/center/common/AppUtil.h"
#include "source/center/common/EmergencyRecord.h"
#include "source/center/common/IniStore.h"
#include "source/center/common/windows/WarningDlg.h"
#include "source/center/connect/ConnectProcedure.h"
#include "source/center/connect/SiteListFile.h"
#include "source/center/shell/windows/DizudeApp.h"
#include "source/center/shell/windows/MainEmergency.h"
#include "testing/fakesite/AlarmPush.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace skin_test {
namespace {

constexpr const char* kSiteAddress = "127.0.0.2";
constexpr const char* kStranger = "127.0.0.3";  // in no list of the station
constexpr const char* kOtherSite = "127.0.0.4"; // another site of the address book

// Whether this machine lets a socket leave from 127.0.0.2 (every Linux loopback does).
bool CanUseSecondLoopback() {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    inet_pton(AF_INET, kSiteAddress, &a.sin_addr);
    const bool ok = fd >= 0 && bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    if (fd >= 0)
        close(fd);
    return ok;
}

class AlarmDlg : public TestSkinDlg {
public:
    using CDizudeDlg::m_Emergency;
    using CDizudeDlg::m_pWarningDlg;
    using CDizudeDlg::MakeSiteCurrent;
    std::vector<std::string> connects; // the addresses the procedure was asked to connect
    std::vector<std::string> sounds;
    bool holdConnect = false; // the next alarm arrives while this one connects
    std::function<void()> duringConnect;

    // Connects and logs the current slot in, as the connection procedure does.
    void ConnectCurrent(const std::string& address, const std::string& id) {
        CServiceManager* session = g_pCurSession;
        if (!session || !g_pCurSiteStore)
            return;
        if (testing_ui::OffUiThread([&] { return session->Connect(address.c_str(), id.c_str()); }) != 0)
            return;
        if (!testing_ui::OffUiThread([&] { return session->Login(id.c_str(), fakesite::kSitePassword); }))
            return;
        SetRecordText(g_pCurSiteStore->m_pSiteInfo->szAddress, address);
        SetRecordText(g_pCurSiteStore->m_pSiteInfo->szSiteID, id);
        for (int n = 0; n < 4; ++n)
            g_pCurSiteStore->m_abHwSetup[n] = 0x01;
        g_pCurSiteStore->m_bHwLoaded = 1;
        Connect().SetConnectFinished(1);
    }

protected:
    void RunConnectEmergency(const std::string& address, const EMERGENCY_RECORD& record) override {
        connects.push_back(address);
        if (duringConnect) {
            auto call = std::move(duringConnect);
            call();
        }
        ConnectCurrent(address, RecordText(record.szSiteID));
    }
    void PlayAlarmSound(const std::string& file) override { sounds.push_back(file); }

public:
    // What the warning window shows, and whether it is shown.
    std::string WarningText() {
        CWnd* text = m_pWarningDlg ? m_pWarningDlg->GetDlgItem(CWarningDlg::kTextId) : nullptr;
        return text ? text->GetWindowText() : std::string();
    }
    bool WarningShown() { return m_pWarningDlg && (m_pWarningDlg->GetStyle() & WS_VISIBLE) != 0; }
};

class EmergencyPortTest : public SkinWindowTest {
protected:
    void SetUp() override {
        SkinWindowTest::SetUp();
        if (!CanUseSecondLoopback())
            GTEST_SKIP() << "no 127.0.0.2 on this machine";
        WriteSkinFiles();
        SetLanConnection();
        ASSERT_TRUE(site.Start(0, 0, kSiteAddress));
        plat::Settings::SetString(plat::Hive::LocalMachine, "SOFTWARE\\ZER4\\PORT", "Main_Control_Port",
                                  std::to_string(site.ControlPort()));
        plat::Settings::SetString(plat::Hive::LocalMachine, "SOFTWARE\\ZER4\\PORT", "Main_Video_Port",
                                  std::to_string(site.VideoPort()));
        contexts.SetCurrentPointers(nullptr, nullptr).SetTop(-1).SetCurrentIndex(-1);
        g_bConnectDlgClosed = 1;
        window = std::make_unique<AlarmDlg>();
        ASSERT_TRUE(window->Create());
        window->ShowWindow(SW_SHOW);
        testing_ui::ProcessEvents();
        ASSERT_TRUE(app.StartEmergencyListener(0, "127.0.0.1"));
        port = app.GetEmergencyPort();
        ASSERT_NE(port, 0);
        station.WriteFile("data/autolink.dat", "");
        CIniStore links(GetAppDirectory() + "\\data\\autolink.dat");
        links.SetValue("ST01", "sndfile", "C:\\WAV\\alarm.wav", true);
        links.SetValueInt("ST01", "duration", 7, true);
        ASSERT_TRUE(links.WriteFile());
        // The address book knows the site on 127.0.0.2.
        ASSERT_EQ(CSiteListFile::WriteList({CSiteListFile::MakeGroup("Server"),
                                            CSiteListFile::MakeSite("ST01", "Hall", kSiteAddress, 8080, 1)},
                                           CSiteListFile::kLanList),
                  0);
    }
    void TearDown() override {
        app.StopEmergencyListener();
        if (window && window->m_hWnd)
            window->DestroyWindow();
        window.reset();
        contexts.SetTop(-1).SetCurrentIndex(-1);
        SkinWindowTest::TearDown();
    }
    template <class Fn> bool Until(Fn done) {
        for (int i = 0; i < 500 && !done(); ++i) {
            testing_ui::ProcessEvents();
            testing_ui::AdvanceTime(10);
        }
        return done();
    }
    // Until, and then, for what another thread brings in (a socket's reader), the loop turning
    // without moving the clock until a deadline generous for a loaded machine. Only for waits
    // that must end in success: a wait that may fail keeps to Until.
    template <class Fn> bool UntilPatiently(Fn done) {
        if (Until(done))
            return true;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!done() && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            testing_ui::ProcessEvents();
        }
        return done();
    }
    // Hands over what the sockets hold without moving the clock.
    void Settle() {
        for (int i = 0; i < 20; ++i)
            testing_ui::ProcessEvents();
    }
    bool Push(const EMERGENCY_RECORD& record, const std::vector<size_t>& pieces = {},
              const char* from = kSiteAddress) {
        return fakesite::PushRecord("127.0.0.1", port, record, from, pieces);
    }
    // Pushes a record and turns the event loop until the client has acted on it and closed the
    // connection, which the sender holds open: first a piece, once that connection is taken the
    // rest.
    bool Deliver(const EMERGENCY_RECORD& record, const char* from = kSiteAddress) {
        const size_t before = app.GetEmergencyConnectionCount();
        fakesite::AlarmPush push;
        return push.Connect("127.0.0.1", port, from) && push.Send(&record, 100) &&
               Until([&] { return app.GetEmergencyConnectionCount() == before + 1; }) &&
               push.Send(reinterpret_cast<const char*>(&record) + 100, sizeof record - 100) &&
               Until([&] { return app.GetEmergencyConnectionCount() == before; });
    }
    // The address book holds the site on 127.0.0.2 (ST01) and another on 127.0.0.4 (ST05).
    static bool BookHallAndGate() {
        return CSiteListFile::WriteList({CSiteListFile::MakeGroup("Server"),
                                         CSiteListFile::MakeSite("ST01", "Hall", kSiteAddress, 8080, 1),
                                         CSiteListFile::MakeSite("ST05", "Gate", kOtherSite, 8080, 1)},
                                        CSiteListFile::kLanList) == 0;
    }
    void SetSenders(const char* list) {
        plat::Settings::SetString(plat::Hive::LocalMachine, plat::kPortTableKey,
                                  CDizudeApp::kEmergencySitesValue, list);
    }
    bool AnyLatched() {
        for (int camera = 0; camera < 16; ++camera)
            if (Latched(IDC_CAMERA_FIRST + camera))
                return true;
        return false;
    }
    bool TimerSet(UINT_PTR id) const { return ui::TimerService::IsSet(window->m_hWnd, id); }
    bool Latched(int id) {
        CSkinButton* b = window->GetSkinButton(id);
        return b && b->IsLatched();
    }
    static bool AnyAlarmSlot() {
        for (int slot = 0; slot < kMaxSiteContexts; ++slot)
            if (g_SiteContexts.IsAlarmSlot(slot))
                return true;
        return false;
    }
    bool Connected(int slot) const {
        return slot >= 0 && slot <= g_nSiteTop && g_apSiteSession[slot] &&
               g_apSiteSession[slot]->IsConnected();
    }

    CDizudeApp app;
    uint16_t port = 0;
    std::unique_ptr<AlarmDlg> window;
};

TEST_F(EmergencyPortTest, AlarmConnectsToTheSenderShowsTheCameraAndSounds) {
    ASSERT_TRUE(Push(fakesite::MakeAlarmRecord("ST01", "10.9.8.7", 1234, 30, 2)));
    ASSERT_TRUE(Until([&] {
        return !window->connects.empty() && window->Connect().GetSiteTitle().empty() &&
               Latched(IDC_CAMERA_FIRST + 2);
    }));
    EXPECT_EQ(window->connects, std::vector<std::string>{kSiteAddress})
        << "never the address the record claims";
    EXPECT_TRUE(Connected(0));
    EXPECT_EQ(site.LastSiteCode(), "ST01");
    EXPECT_EQ(RecordText(g_pCurSiteStore->m_pSiteInfo->szSiteID), "ST01");
    EXPECT_TRUE(Latched(IDC_CAMERA_FIRST + 2));
    EXPECT_EQ(window->sounds, std::vector<std::string>{"c:\\wav\\alarm.wav"});
    EXPECT_TRUE(TimerSet(mainwnd::kAlarmSoundTimer));
    EXPECT_TRUE(TimerSet(mainwnd::kEmergencyEndTimer));
    EXPECT_TRUE(window->m_Emergency.IsAlarmConnected());
    EXPECT_TRUE(g_SiteContexts.IsAlarmSlot(0));
    EXPECT_EQ(g_bCurrentScreen, 1) << "the alarm ends in the mosaic";
    EXPECT_TRUE(Until([&] { return app.GetEmergencyConnectionCount() == 0; }))
        << "the site closed its connection";
}

TEST_F(EmergencyPortTest, CasesByTable) {
    struct Case {
        const char* name;
        EMERGENCY_RECORD record;
        std::vector<size_t> pieces;
        bool connects;
        int latchedCamera; // -1: none
        uint32_t endMs;    // the end of the display's period; 0: not armed
    };
    const Case cases[] = {
        {"display seconds past the longest period are clamped, not wrapped",
         fakesite::MakeAlarmRecord("ST01", "x", 1, INT32_MAX, 4),
         {},
         true,
         4,
         2147483000u},
        {"camera 16 touches no button",
         fakesite::MakeAlarmRecord("ST01", "x", 1, 30, 16),
         {},
         true,
         -1,
         30000},
        {"camera -1 touches no button",
         fakesite::MakeAlarmRecord("ST01", "x", 1, 30, -1),
         {},
         true,
         -1,
         30000},
        {"display seconds 0 arm no end", fakesite::MakeAlarmRecord("ST01", "x", 1, 0, 5), {}, true, 5, 0},
        {"a record in two pieces", fakesite::MakeAlarmRecord("ST01", "x", 1, 30, 1), {100}, true, 1, 30000},
        {"a site ID that is no plain name", fakesite::MakeAlarmRecord("..", "x", 1, 30, 1), {}, false, -1, 0},
        {"a site ID with a separator", fakesite::MakeAlarmRecord("a/../b", "x", 1, 30, 1), {}, false, -1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        window->connects.clear();
        // Without a camera the alarm arrives while the mosaic is on (entering it would ask for a
        // camera first).
        if (c.latchedCamera < 0)
            g_MosaicState.SetCurrentScreen(true);
        ASSERT_TRUE(Push(c.record, c.pieces));
        Until([&] { return app.GetEmergencyConnectionCount() == 0 && !window->connects.empty(); });
        Until([&] { return app.GetEmergencyConnectionCount() == 0; });
        EXPECT_EQ(!window->connects.empty(), c.connects);
        for (int camera = 0; camera < 16; ++camera)
            EXPECT_EQ(Latched(IDC_CAMERA_FIRST + camera), camera == c.latchedCamera) << camera;
        EXPECT_EQ(TimerSet(mainwnd::kEmergencyEndTimer), c.endMs != 0);
        if (c.endMs != 0) {
            EXPECT_EQ(ui::TimerService::Period(window->m_hWnd, mainwnd::kEmergencyEndTimer), c.endMs);
        }
        // The next case starts from no site, outside the mosaic.
        testing_ui::AdvanceTime(CLiveViewPart::kCurrentScreenDebounceMs + 10);
        if (c.latchedCamera < 0)
            g_MosaicState.SetCurrentScreen(false);
        if (g_bCurrentScreen)
            window->OnCurrentScreen();
        window->Connect().DisconnectSite(true);
        ASSERT_FALSE(Connected(g_nCurSite));
        for (int camera = 0; camera < 16; ++camera)
            if (CSkinButton* b = window->GetSkinButton(IDC_CAMERA_FIRST + camera))
                b->SetLatched(false);
        window->KillTimer(mainwnd::kEmergencyEndTimer);
        if (g_bCurrentScreen)
            window->OnCurrentScreen();
    }
}

TEST_F(EmergencyPortTest, ShortRecordAndSearchLayoutDoNothing) {
    // 211 bytes and a close: nothing happens.
    {
        fakesite::AlarmPush push;
        ASSERT_TRUE(push.Connect("127.0.0.1", port, kSiteAddress));
        const EMERGENCY_RECORD record = fakesite::MakeAlarmRecord("ST01", "x", 1, 30, 1);
        ASSERT_TRUE(push.Send(&record, sizeof record - 1));
        ASSERT_TRUE(Until([&] { return app.GetEmergencyConnectionCount() == 1; }));
    }
    EXPECT_TRUE(Until([&] { return app.GetEmergencyConnectionCount() == 0; }));
    // The search layout ignores the alarm and its connection goes.
    window->m_bSearchLayout = 1;
    ASSERT_TRUE(Push(fakesite::MakeAlarmRecord("ST01", "x", 1, 30, 1)));
    EXPECT_TRUE(Until([&] { return app.GetEmergencyConnectionCount() == 0; }));
    window->m_bSearchLayout = 0;
    EXPECT_TRUE(window->connects.empty());
    EXPECT_FALSE(Latched(IDC_CAMERA_FIRST + 1));
}

TEST_F(EmergencyPortTest, SecondAlarmDuringTheFirstConnectStops) {
    // The sender holds two sites of the book, so either alarm may be taken.
    ASSERT_EQ(CSiteListFile::WriteList({CSiteListFile::MakeGroup("Server"),
                                        CSiteListFile::MakeSite("ST01", "Hall", kSiteAddress, 8080, 1),
                                        CSiteListFile::MakeSite("ST02", "Yard", kSiteAddress, 8080, 1)},
                                       CSiteListFile::kLanList),
              0);
    // The second site keeps its end open after its record: the client's close shows that it has
    // taken the alarm. A connection not yet accepted would be taken only after the first connect.
    fakesite::AlarmPush second;
    window->duringConnect = [&] {
        ASSERT_TRUE(second.Connect("127.0.0.1", port, kSiteAddress));
        ASSERT_TRUE(second.SendRecord(fakesite::MakeAlarmRecord("ST02", "x", 1, 30, 3)));
        ASSERT_TRUE(second.EndSending());
        ASSERT_TRUE(UntilPatiently([&] { return second.PeerHasClosed(); }))
            << "the second alarm was not taken while the first connected";
        EXPECT_TRUE(window->Emergency().IsConnecting());
    };
    ASSERT_TRUE(Push(fakesite::MakeAlarmRecord("ST01", "x", 1, 30, 2)));
    ASSERT_TRUE(Until([&] { return Latched(IDC_CAMERA_FIRST + 2); }));
    EXPECT_EQ(window->connects.size(), 1u) << "the second alarm found the first one connecting";
    EXPECT_FALSE(Latched(IDC_CAMERA_FIRST + 3));
}

TEST_F(EmergencyPortTest, BackupNoticesWriteOnlyForThisStation) {
    std::filesystem::create_directories(plat::DriveFolder('E'));
    const CVTime start(2006, 5, 12, 21, 0, 0, 0), end(2006, 5, 12, 22, 0, 0, 0);
    // The site's notices under its own site code.
    ASSERT_TRUE(
        Push(fakesite::MakeBackupNotice("127.0.0.1", "E:", "Set9", "ST01", "10.0.0.9", "Hall", start, end)));
    ASSERT_TRUE(
        Push(fakesite::MakeBackupNotice("10.200.0.1", "E:", "Set9", "ST01", "10.0.0.9", "Yard", start, end)));
    ASSERT_TRUE(
        Push(fakesite::MakeBackupNotice("127.0.0.1", "E:", "..", "ST01", "10.0.0.9", "Gate", start, end)));
    ASSERT_TRUE(Until([&] { return app.GetEmergencyConnectionCount() == 0; }));
    CIniStore notes((plat::DriveFolder('E') / "vdb" / "backup" / "Set9" / "descrpt.ini").string());
    ASSERT_TRUE(Until([&] { return notes.ReadFile() && notes.GetSectionCount() == 1; }));
    EXPECT_EQ(notes.GetValue("0", "location"), "hall");
    EXPECT_TRUE(window->connects.empty()) << "a notice connects nothing";
    EXPECT_EQ(app.HandleBackupNotice(fakesite::MakeAlarmRecord("ST01", "x", 1, 0, 0)), 0);
}

TEST_F(EmergencyPortTest, ABackupNoticeIsTakenOnlyUnderTheSendersOwnSiteCode) {
    ASSERT_TRUE(BookHallAndGate());
    std::filesystem::create_directories(plat::DriveFolder('E'));
    const CVTime start(2006, 5, 12, 21, 0, 0, 0), end(2006, 5, 12, 22, 0, 0, 0);
    const std::filesystem::path file = plat::DriveFolder('E') / "vdb" / "backup" / "Set9" / "descrpt.ini";
    struct Case {
        const char* name;
        const char* senders; // EmergencyConnectSites
        const char* from;
        const char* code;
        bool taken;
    };
    const Case cases[] = {
        {"another listed site's code", "", kSiteAddress, "ST05", false},
        {"a code the book does not hold", "", kSiteAddress, "ST09", false},
        {"no code", "", kSiteAddress, "", false},
        {"every sender, a listed site's code", "*", kStranger, "ST01", false},
        {"its own code", "", kSiteAddress, "ST01", true},
        {"named sender, a code the book does not hold", kStranger, kStranger, "ST09", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetSenders(c.senders);
        std::filesystem::remove_all(plat::DriveFolder('E') / "vdb");
        testing::internal::CaptureStderr();
        const bool delivered = Deliver(
            fakesite::MakeBackupNotice("127.0.0.1", "E:", "Set9", c.code, "10.0.0.9", "Hall", start, end),
            c.from);
        const std::string log = testing::internal::GetCapturedStderr();
        ASSERT_TRUE(delivered);
        CIniStore notes(file.string());
        EXPECT_EQ(notes.ReadFile() && notes.GetSectionCount() == 1, c.taken);
        EXPECT_EQ(std::filesystem::exists(file.parent_path()), c.taken) << "no folder made for it";
        const std::string refusal = std::string("a backup notice from ") + c.from + " under site ID \"" +
                                    c.code + "\" refused: not the sender's own site";
        EXPECT_EQ(log.find(refusal) != std::string::npos, !c.taken) << log;
    }
    EXPECT_TRUE(window->connects.empty()) << "a notice connects nothing";
}

TEST_F(EmergencyPortTest, AStrangerHasNothingWrittenOrConnected) {
    std::filesystem::create_directories(plat::DriveFolder('E'));
    const CVTime start(2006, 5, 12, 21, 0, 0, 0), end(2006, 5, 12, 22, 0, 0, 0);
    const EMERGENCY_RECORD notice =
        fakesite::MakeBackupNotice("127.0.0.1", "E:", "Set9", "S1", "10.0.0.9", "Hall", start, end);
    const std::filesystem::path backup = plat::DriveFolder('E') / "vdb";
    struct Case {
        const char* name;
        const char* senders; // EmergencyConnectSites
        bool taken;
    };
    const Case cases[] = {
        {"no setting: the address book alone", "", false},
        {"a list without the sender", "10.1.1.1, 10.1.1.2", false},
        {"a list that names the sender", "10.1.1.1;127.0.0.3", true},
        {"every sender", "*", true},
    };
    // The alarm names a site the address book does not hold: a named sender may speak for it.
    const EMERGENCY_RECORD alarm = fakesite::MakeAlarmRecord("ST07", "x", 1, 30, 2);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetSenders(c.senders);
        window->connects.clear();
        if (c.taken) {
            ASSERT_TRUE(Deliver(notice, kStranger));
            ASSERT_TRUE(Deliver(alarm, kStranger));
        } else {
            for (const EMERGENCY_RECORD* record : {&notice, &alarm}) {
                // Closed at its accept: it never holds a place, and what it sends is not read.
                fakesite::AlarmPush push;
                ASSERT_TRUE(push.Connect("127.0.0.1", port, kStranger));
                EXPECT_TRUE(Until([&] { return push.PeerHasClosed(); }));
                EXPECT_EQ(app.GetEmergencyConnectionCount(), 0u);
                push.Send(record, sizeof *record);
                Settle();
            }
        }
        EXPECT_EQ(std::filesystem::exists(backup), c.taken) << "no folder made for a stranger";
        EXPECT_EQ(window->connects,
                  c.taken ? std::vector<std::string>{kStranger} : std::vector<std::string>{});
        // Nobody listens on the stranger's address: its connection fails and nothing is shown.
        EXPECT_FALSE(Connected(g_nCurSite));
        EXPECT_FALSE(AnyLatched());
        EXPECT_FALSE(AnyAlarmSlot());
        std::filesystem::remove_all(backup);
    }
}

// The setting names a sender by host name: "localhost" is the address 127.0.0.1, which no entry
// of the book holds.
TEST_F(EmergencyPortTest, ASenderTheSettingNamesByHostNameIsHeard) {
    const EMERGENCY_RECORD alarm = fakesite::MakeAlarmRecord("ST07", "x", 1, 30, 2);
    SetSenders("10.1.1.1, localhost");
    ASSERT_TRUE(Deliver(alarm, "127.0.0.1"));
    EXPECT_EQ(window->connects, std::vector<std::string>{"127.0.0.1"});

    // Named no more: closed at its accept.
    SetSenders("10.1.1.1");
    window->connects.clear();
    fakesite::AlarmPush push;
    ASSERT_TRUE(push.Connect("127.0.0.1", port, "127.0.0.1"));
    EXPECT_TRUE(Until([&] { return push.PeerHasClosed(); }));
    EXPECT_EQ(app.GetEmergencyConnectionCount(), 0u);
    EXPECT_TRUE(window->connects.empty());
}

TEST_F(EmergencyPortTest, HeldConnectionsNeverKeepAnAlarmOut) {
    // Connections held open by a listed address (strangers take no place at all).
    std::vector<std::unique_ptr<fakesite::AlarmPush>> held;
    for (size_t n = 0; n < CDizudeApp::kMaxEmergencyConnections; ++n) {
        held.push_back(std::make_unique<fakesite::AlarmPush>());
        ASSERT_TRUE(held.back()->Connect("127.0.0.1", port, kSiteAddress));
        ASSERT_TRUE(Until([&] { return app.GetEmergencyConnectionCount() == n + 1; }));
    }
    // The site's alarm; the site keeps its connection open after the record.
    fakesite::AlarmPush push;
    ASSERT_TRUE(push.Connect("127.0.0.1", port, kSiteAddress));
    ASSERT_TRUE(push.SendRecord(fakesite::MakeAlarmRecord("ST01", "x", 1, 30, 2)));
    ASSERT_TRUE(Until([&] { return Latched(IDC_CAMERA_FIRST + 2); }));
    EXPECT_EQ(window->connects, std::vector<std::string>{kSiteAddress});
    EXPECT_TRUE(Connected(0));
    // The oldest held connection gave its place up and the served one went, though its sender
    // still holds it.
    EXPECT_TRUE(
        Until([&] { return app.GetEmergencyConnectionCount() == CDizudeApp::kMaxEmergencyConnections - 1; }));
    EXPECT_TRUE(push.IsOpen());
}

TEST_F(EmergencyPortTest, StrangersAreClosedAtTheAcceptAndNeverPushOutASitesAlarm) {
    // The site's record is on its way when more strangers than there are places connect.
    const EMERGENCY_RECORD record = fakesite::MakeAlarmRecord("ST01", "x", 1, 30, 2);
    fakesite::AlarmPush push;
    ASSERT_TRUE(push.Connect("127.0.0.1", port, kSiteAddress));
    ASSERT_TRUE(push.Send(&record, 100));
    ASSERT_TRUE(Until([&] { return app.GetEmergencyConnectionCount() == 1; }));
    std::vector<std::unique_ptr<fakesite::AlarmPush>> strangers;
    for (size_t n = 0; n < CDizudeApp::kMaxEmergencyConnections + 4; ++n) {
        strangers.push_back(std::make_unique<fakesite::AlarmPush>());
        ASSERT_TRUE(strangers.back()->Connect("127.0.0.1", port, kStranger));
        ASSERT_TRUE(Until([&] { return strangers.back()->PeerHasClosed(); })) << n;
        EXPECT_EQ(app.GetEmergencyConnectionCount(), 1u) << n;
    }
    // The rest of the record arrives and is acted on.
    ASSERT_TRUE(push.Send(reinterpret_cast<const char*>(&record) + 100, sizeof record - 100));
    ASSERT_TRUE(Until([&] { return Latched(IDC_CAMERA_FIRST + 2); }));
    EXPECT_EQ(window->connects, std::vector<std::string>{kSiteAddress});
}

TEST_F(EmergencyPortTest, AnAlarmIsTakenOnlyUnderTheSendersOwnSiteId) {
    ASSERT_TRUE(BookHallAndGate());
    struct Case {
        const char* name;
        const char* senders; // EmergencyConnectSites
        const char* from;
        const char* id;
        bool taken;
    };
    // The cases that connect come last: each leaves its site connected.
    const Case cases[] = {
        {"another listed site's ID", "", kSiteAddress, "ST05", false},
        {"an ID the book does not hold", "", kSiteAddress, "ST09", false},
        {"named sender, a listed site's ID", kStranger, kStranger, "ST01", false},
        {"every sender, a listed site's ID", "*", kStranger, "ST05", false},
        {"named sender, an ID the book does not hold", kStranger, kStranger, "ST09", true},
        {"its own ID", "", kSiteAddress, "ST01", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetSenders(c.senders);
        window->connects.clear();
        ASSERT_TRUE(Deliver(fakesite::MakeAlarmRecord(c.id, "x", 1, 30, 2), c.from));
        EXPECT_EQ(window->connects, c.taken ? std::vector<std::string>{c.from} : std::vector<std::string>{});
    }
    EXPECT_EQ(RecordText(g_pCurSiteStore->m_pSiteInfo->szSiteID), "ST01");
}

// Every name under .example stands for the site's address. Each Fresh name is one the sender check
// has never looked up, so the next connection's check looks it up, turning the loop while the
// sender's bytes arrive.
class ExampleNames {
public:
    ExampleNames() {
        // The look-ups run on workers of their own: the count they add to is shared with them.
        plat::net::SetNameResolverForTests([count = m_lookUps](const std::string& host, uint32_t& address) {
            ++*count;
            return host.ends_with(".example") && inet_pton(AF_INET, kSiteAddress, &address) == 1;
        });
    }
    ~ExampleNames() { plat::net::SetNameResolverForTests(nullptr); }
    static std::string Fresh() {
        static int count = 0;
        return "hall-" + std::to_string(++count) + ".example";
    }
    // The book holds ST01 by this name alone.
    static bool Book(const std::string& name) {
        return CSiteListFile::WriteList({CSiteListFile::MakeGroup("Server"),
                                         CSiteListFile::MakeSite("ST01", "Hall", name, 8080, 1)},
                                        CSiteListFile::kLanList) == 0;
    }
    int LookUps() const { return m_lookUps->load(); }

private:
    std::shared_ptr<std::atomic<int>> m_lookUps = std::make_shared<std::atomic<int>>(0);
};

// The record that arrives while the check looks the book's host name up is still read and acted on.
TEST_F(EmergencyPortTest, ASiteTheBookNamesByHostNameRaisesItsAlarm) {
    ExampleNames names;
    ASSERT_TRUE(ExampleNames::Book(ExampleNames::Fresh()));
    ASSERT_TRUE(Deliver(fakesite::MakeAlarmRecord("ST01", "x", 1, 30, 2)));
    EXPECT_GT(names.LookUps(), 0) << "the check looked the name up";
    EXPECT_EQ(window->connects, std::vector<std::string>{kSiteAddress}) << "the sender's own address";
    EXPECT_TRUE(Until([&] { return Latched(IDC_CAMERA_FIRST + 2); }));
    EXPECT_EQ(RecordText(g_pCurSiteStore->m_pSiteInfo->szSiteID), "ST01");
}

// A site the book names by host name sends and is done before its check ends: part of a record
// closes its connection at once, without waiting for its time; a whole record is acted on.
TEST_F(EmergencyPortTest, ASiteTheBookNamesByHostNameIsHeardThoughItIsDoneAtOnce) {
    ExampleNames names;
    const EMERGENCY_RECORD record = fakesite::MakeAlarmRecord("ST01", "x", 1, 30, 2);
    struct Case {
        const char* name;
        size_t bytes;
        bool acted;
    };
    // The case that acts comes last: it leaves the site connected.
    const Case cases[] = {
        {"part of a record", sizeof record - 1, false},
        {"the whole record", sizeof record, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A name not looked up yet, so this connection's check looks it up.
        ASSERT_TRUE(ExampleNames::Book(ExampleNames::Fresh()));
        const int before = names.LookUps();
        fakesite::AlarmPush push;
        ASSERT_TRUE(push.Connect("127.0.0.1", port, kSiteAddress));
        ASSERT_TRUE(push.Send(&record, c.bytes));
        ASSERT_TRUE(push.EndSending());
        // Well before the connection's time is up.
        EXPECT_TRUE(Until([&] { return push.PeerHasClosed(); }));
        EXPECT_GT(names.LookUps(), before);
        EXPECT_EQ(app.GetEmergencyConnectionCount(), 0u);
        EXPECT_EQ(Until([&] { return Latched(IDC_CAMERA_FIRST + 2); }), c.acted);
        EXPECT_EQ(window->connects,
                  c.acted ? std::vector<std::string>{kSiteAddress} : std::vector<std::string>{});
    }
}

TEST_F(EmergencyPortTest, TheAlarmsEveryRightGoesWithItsSlot) {
    // An entry loaded for a site no alarm connected stays throughout.
    ASSERT_TRUE(window->Connect().LoadAutoLink("OPS"));
    const uint16_t operatorRights = window->AutoLink().List().GetPsa("OPS");
    ASSERT_TRUE(Deliver(fakesite::MakeAlarmRecord("ST01", "x", 1, 30, 2)));
    ASSERT_TRUE(Until([&] { return Latched(IDC_CAMERA_FIRST + 2); }));
    ASSERT_TRUE(g_SiteContexts.IsAlarmSlot(g_nCurSite));
    ASSERT_EQ(window->GetSitePsa(), 0xFFFF) << "the alarm's slot is watched with every right";

    // The end of the emergency display closes the alarm's slot.
    testing_ui::AdvanceTime(CLiveViewPart::kCurrentScreenDebounceMs + 30 * 1000);
    ASSERT_TRUE(Until([&] { return !Connected(g_nCurSite) && !g_SiteContexts.IsAlarmSlot(g_nCurSite); }));
    tagAUTO_LINK_INFO info{};
    EXPECT_FALSE(window->AutoLink().List().Lookup("ST01", info)) << "no entry outlives the alarm's slot";
    EXPECT_EQ(window->AutoLink().List().GetPsa("OPS"), operatorRights);
    // A later connection of the same site that no alarm made (in the fresh first context) finds no
    // right it was not given.
    window->ConnectCurrent(kSiteAddress, "ST01");
    ASSERT_TRUE(Connected(g_nCurSite));
    EXPECT_FALSE(g_SiteContexts.IsAlarmSlot(g_nCurSite));
    EXPECT_EQ(window->GetSitePsa(), 0);
    EXPECT_EQ(window->GetSitePsa1(), 0);
    EXPECT_EQ(window->GetSiteCamState(), 0);
}

TEST_F(EmergencyPortTest, SilentConnectionsAreClosedByTheTimerWithNobodyElseConnecting) {
    // Every place is taken by a connection that says nothing, or only part of a record.
    const EMERGENCY_RECORD record = fakesite::MakeAlarmRecord("ST01", "x", 1, 30, 2);
    std::vector<std::unique_ptr<fakesite::AlarmPush>> held;
    for (size_t n = 0; n < CDizudeApp::kMaxEmergencyConnections; ++n) {
        held.push_back(std::make_unique<fakesite::AlarmPush>());
        ASSERT_TRUE(held.back()->Connect("127.0.0.1", port, kSiteAddress));
        if (n % 2) {
            ASSERT_TRUE(held.back()->Send(&record, 100));
        }
        ASSERT_TRUE(Until([&] { return app.GetEmergencyConnectionCount() == n + 1; }));
    }
    testing_ui::AdvanceTime(CDizudeApp::kEmergencyRecordMs - 200);
    testing_ui::ProcessEvents();
    EXPECT_EQ(app.GetEmergencyConnectionCount(), CDizudeApp::kMaxEmergencyConnections)
        << "not before their time";
    testing_ui::AdvanceTime(200);
    EXPECT_EQ(app.GetEmergencyConnectionCount(), 0u);
    // The rest of a record that comes too late is not acted on (the send may find the connection
    // gone).
    held.back()->Send(reinterpret_cast<const char*>(&record) + 100, sizeof record - 100);
    Settle();
    EXPECT_TRUE(window->connects.empty());
    // The freed places take the next alarm.
    ASSERT_TRUE(Deliver(record));
    EXPECT_EQ(window->connects, std::vector<std::string>{kSiteAddress});
}

TEST_F(EmergencyPortTest, ARecordInPartsIsActedOnOnlyWithinTheTimeFromItsAccept) {
    struct Case {
        const char* name;
        uint32_t gapMs; // between the record's four parts
        bool acted;
    };
    const uint32_t limit = CDizudeApp::kEmergencyRecordMs;
    // The case that acts comes last: it leaves the site connected and the camera shown.
    const Case cases[] = {
        {"parts that keep coming past the time", limit / 2, false},
        {"parts that end within the time", limit / 4, true},
    };
    const EMERGENCY_RECORD record = fakesite::MakeAlarmRecord("ST01", "x", 1, 30, 2);
    const auto* bytes = reinterpret_cast<const char*>(&record);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        window->connects.clear();
        fakesite::AlarmPush push;
        ASSERT_TRUE(push.Connect("127.0.0.1", port, kSiteAddress));
        ASSERT_TRUE(Until([&] { return app.GetEmergencyConnectionCount() == 1; }));
        for (size_t offset = 0; offset < sizeof record; offset += 53) {
            if (offset > 0)
                testing_ui::AdvanceTime(c.gapMs);
            // A part after the connection was closed may find it gone.
            push.Send(bytes + offset, std::min<size_t>(53, sizeof record - offset));
            Settle();
        }
        EXPECT_EQ(Until([&] { return Latched(IDC_CAMERA_FIRST + 2); }), c.acted);
        EXPECT_EQ(window->connects.size(), c.acted ? 1u : 0u);
        EXPECT_TRUE(Until([&] { return app.GetEmergencyConnectionCount() == 0; }));
    }
}

TEST_F(EmergencyPortTest, AnAlarmNeverTakesOverASiteTheOperatorHasOpen) {
    // The operator has the site open in the first context under its own ID.
    ASSERT_EQ(g_nSiteTop, 0);
    window->ConnectCurrent(kSiteAddress, "OPS");
    ASSERT_TRUE(Connected(0));
    ASSERT_TRUE(window->Connect().LoadAutoLink("OPS"));
    const uint32_t rights = window->AutoLink().List().GetPsa("OPS");
    ASSERT_TRUE(Deliver(fakesite::MakeAlarmRecord("ST01", "x", 1, 30, 2)));
    EXPECT_TRUE(window->connects.empty()) << "the open site is shown, not connected again";
    EXPECT_EQ(g_nCurSite, 0);
    EXPECT_EQ(RecordText(g_pCurSiteStore->m_pSiteInfo->szSiteID), "OPS") << "its site ID stays";
    EXPECT_FALSE(AnyAlarmSlot()) << "no emergency slot: the site keeps the operator's rights";
    EXPECT_EQ(window->AutoLink().List().GetPsa("OPS"), rights);
    EXPECT_EQ(window->AutoLink().List().GetPsa("ST01"), 0) << "no entry loaded for the record's ID";
    EXPECT_FALSE(TimerSet(mainwnd::kEmergencyEndTimer)) << "the end of the display would disconnect it";
    EXPECT_TRUE(Latched(IDC_CAMERA_FIRST + 2));
    EXPECT_FALSE(window->WarningShown()) << "an alarm that is shown needs no word";
}

// Every context holds a site the operator opened, none of them the alarming one: the alarm does not
// take one over, and the site the operator looks at stays as it is; but the alarm sounds, and the
// warning window names the site and says why it was not connected.
TEST_F(EmergencyPortTest, AnAlarmWithEveryContextInUseSoundsAndSaysWhyItsSiteWasNotConnected) {
    ASSERT_TRUE(BookHallAndGate());
    CIniStore links(GetAppDirectory() + "\\data\\autolink.dat");
    links.ReadFile();
    links.SetValue("ST05", "sndfile", "C:\\WAV\\gate.wav", true);
    links.SetValueInt("ST05", "duration", 9, true);
    ASSERT_TRUE(links.WriteFile());
    // The first context holds the site on 127.0.0.2, the others sites of the operator's elsewhere.
    ASSERT_EQ(g_nSiteTop, 0);
    window->ConnectCurrent(kSiteAddress, "ST01");
    ASSERT_TRUE(Connected(0));
    while (g_nSiteTop < kMaxSiteContexts - 1) {
        ASSERT_TRUE(OpenSiteContext(window.get()));
        SetRecordText(g_pCurSiteStore->m_pSiteInfo->szAddress, "10.0.0." + std::to_string(g_nSiteTop));
        SetRecordText(g_pCurSiteStore->m_pSiteInfo->szSiteID, "OPS" + std::to_string(g_nSiteTop));
    }
    ASSERT_TRUE(window->MakeSiteCurrent(3));
    ASSERT_FALSE(window->WarningShown());

    ASSERT_TRUE(Deliver(fakesite::MakeAlarmRecord("ST05", "x", 1, 30, 5), kOtherSite));
    EXPECT_TRUE(window->connects.empty());
    EXPECT_EQ(g_nSiteTop, kMaxSiteContexts - 1);
    EXPECT_EQ(g_nCurSite, 3);
    EXPECT_EQ(RecordText(g_pCurSiteStore->m_pSiteInfo->szSiteID), "OPS3");
    EXPECT_FALSE(AnyAlarmSlot());
    EXPECT_FALSE(TimerSet(mainwnd::kEmergencyEndTimer));
    EXPECT_FALSE(Latched(IDC_CAMERA_FIRST + 5));
    EXPECT_EQ(window->sounds, std::vector<std::string>{"c:\\wav\\gate.wav"});
    EXPECT_TRUE(TimerSet(mainwnd::kAlarmSoundTimer));
    EXPECT_TRUE(window->WarningShown());
    EXPECT_EQ(window->WarningText(),
              "Alarm from site ST05 (127.0.0.4) not connected: 16 sites are already open. Close a site to "
              "connect it.");
    while (g_nSiteTop > 0) {
        window->MakeSiteCurrent(g_nSiteTop);
        CloseSiteContext();
    }
    window->MakeSiteCurrent(0);
}

TEST_F(EmergencyPortTest, AFullDescriptionFileKeepsListingTheNewestNotices) {
    std::filesystem::create_directories(plat::DriveFolder('E'));
    const auto file = plat::DriveFolder('E') / "vdb" / "backup" / "Set5" / "descrpt.ini";
    std::filesystem::create_directories(file.parent_path());
    {
        CIniStore store(file.string());
        for (int n = 0; n < kMaxBackupNoticeSections - 1; ++n)
            store.SetValue(std::to_string(n), "location", "old" + std::to_string(n), true);
        ASSERT_TRUE(store.WriteFile());
    }
    const CVTime start(2006, 5, 12, 21, 0, 0, 0), end(2006, 5, 12, 22, 0, 0, 0);
    // The site's own notices, told apart by their locations.
    for (const char* location : {"LAST", "MORE1", "MORE2"})
        ASSERT_TRUE(Deliver(
            fakesite::MakeBackupNotice("127.0.0.1", "E:", "Set5", "ST01", "10.0.0.9", location, start, end)));
    CIniStore store(file.string());
    ASSERT_TRUE(store.ReadFile());
    EXPECT_EQ(store.GetSectionCount(), kMaxBackupNoticeSections);
    EXPECT_EQ(store.GetValue("0", "location"), "old2");
    EXPECT_EQ(store.GetValue(std::to_string(kMaxBackupNoticeSections - 3), "location"), "last");
    EXPECT_EQ(store.GetValue(std::to_string(kMaxBackupNoticeSections - 1), "location"), "more2");
}

TEST_F(EmergencyPortTest, PortFromThePortTable) {
    plat::Settings::SetString(plat::Hive::LocalMachine, plat::kPortTableKey, "Emergency_Connect", "0");
    app.StopEmergencyListener();
    app.StartEmergencyListener(); // 6911 may be taken on this machine; the value is what counts
    EXPECT_EQ(
        plat::Settings::GetString(plat::Hive::LocalMachine, plat::kPortTableKey, "Emergency_Connect", ""),
        "6911");
}

} // namespace
} // namespace skin_test
