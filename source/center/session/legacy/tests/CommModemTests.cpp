// The modem command link against an older site on a pseudo terminal: the closed-line answers, the
// dial and its outcomes, the "PMS_" exchanges, the site's events, a file through sz and rz, and a
// command given during a transfer that leaves after it.
#include "source/center/session/legacy/CommM.h"

#include "platform/base/DriveMap.h"
#include "platform/base/MessageQueue.h"
#include "platform/base/Settings.h"
#include "platform/dialup/DialUpSettings.h"
#include "source/center/session/legacy/LegacyProtocol.h"
#include "testing/NoticeRecorder.h"
#include "testing/TempStation.h"
#include "testing/legacysite/LegacyModemSite.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <mutex>
#include <thread>

namespace {

using legacysite::LegacyModemSite;
using legacysite::ModemSiteScript;

// The link's poll thread calls this host while the test thread reads it. The lists are therefore
// guarded by a lock, and the disconnect count is atomic.
class RecordingHost : public CNoLegacyLinkHost {
public:
    void OnCommEvent(int event) override {
        std::lock_guard guard(lock);
        events.push_back(event);
    }
    void PlaySound(const std::filesystem::path& file) override {
        std::lock_guard guard(lock);
        sounds.push_back(file.filename().string());
    }
    void PostOutputState(uint8_t value) override {
        std::lock_guard guard(lock);
        bits.push_back(value);
    }
    // Returns a copy made under the lock, so the caller can compare it while the poll thread goes
    // on adding events.
    std::vector<int> Events() {
        std::lock_guard guard(lock);
        return events;
    }
    std::vector<std::string> Sounds() {
        std::lock_guard guard(lock);
        return sounds;
    }
    void OnSiteDisconnect() override { ++disconnects; }
    std::atomic<int> disconnects{0};
    std::mutex lock;
    std::vector<int> events;
    std::vector<std::string> sounds;
    std::vector<uint8_t> bits;
};

// With no line open, every request must report failure by its own value, -1 or false, and
// CloseLine and HangUp must be harmless.
TEST(CommModemClosed, EveryQueryTakesItsClosedLineBranchAtOnce) {
    testing_support::TempStation station;
    CCommDrv driver;
    CCommM link(&driver);
    EXPECT_EQ(link.GetDialMode(), -1);
    EXPECT_FALSE(driver.IsConnected());
    EXPECT_FALSE(link.IsLineAlive());
    EXPECT_FALSE(link.SetManualControl(true, 3));
    EXPECT_FALSE(link.RequestFile("Setup.dat", 3));
    EXPECT_FALSE(link.SendFileRetry(station.WriteFile("a", "a"), 2));
    EXPECT_EQ(link.WaitWord("PMS_VERSION\r", "VERSION", 3), -1);
    EXPECT_FALSE(link.Dial("5551234", 3, 10));
    EXPECT_FALSE(link.IsPolling());
    link.CloseLine();
    link.HangUp();
}

// Joins the link to a scripted site through a pseudo terminal. The site must exist first because
// its device name goes into the settings, where port 1 is looked up when the line is opened.
class CommModemTest : public ::testing::Test {
protected:
    void SetUp() override {
        station.WriteFile("sitefiles/Setup.dat", std::string(20000, 'Z') + "end");
        char number[8];
        // Built for password 42 and month 6, so the tests that log in must use the same pair: 42 +
        // 6 plus the addend, filled to five digits.
        std::snprintf(number, sizeof number, "%.5d", 42 + 6 + legacy::kLoginAddend);
        login = number;
        site = std::make_unique<LegacyModemSite>(
            ModemSiteScript{.loginNumber = login, .files = station.Root() / "sitefiles"});
        ASSERT_FALSE(site->Device().empty());
        plat::Settings::SetString(plat::Hive::LocalMachine, plat::dialup::kSettingsKey,
                                  plat::dialup::kPortsValue, site->Device());
        link.SetHost(&host);
        link.SetModemCommand("AT\r");
    }
    // Closes the line while the host, driver and site still exist, because events can reach the
    // host from the poll thread.
    void TearDown() override { link.CloseLine(); }

    // Dials only if the port was opened. The hyphen in the number is deliberate input: the link
    // has to cope with written phone numbers.
    bool Connect() { return link.OpenLine(CCommDrv::kModeTone, 1) && link.Dial("555-1234", 1, 5); }

    testing_support::TempStation station;
    std::string login;
    std::unique_ptr<LegacyModemSite> site;
    RecordingHost host;
    CCommDrv driver;
    CCommM link{&driver};
};

// Runs the driver without the link above it. Each modem answer maps to one result, and only result
// 0 may leave the driver connected.
TEST_F(CommModemTest, DialOutcomes) {
    const struct {
        const char* answer;
        int result;
    } cases[] = {{"CONNECT 9600", 0}, {"NO DIALTONE", 1}, {"BUSY", 2}, {"NO CARRIER", 3}, {"ERROR", 4}};
    ASSERT_TRUE(driver.OpenPort(CCommDrv::kModeTone, 1));
    for (const auto& c : cases) {
        site->SetDialAnswer(c.answer);
        EXPECT_EQ(driver.Dial("5551234", 90), c.result) << c.answer;
        EXPECT_EQ(driver.IsConnected(), c.result == 0) << c.answer;
        // Must go out before Disconnect, while the line can still carry it, so that the site is
        // ready for the next dial.
        driver.SendString("NO CARRIER"); // the site leaves the call
        driver.Disconnect();
    }
    site->SetDialAnswer("");
    EXPECT_EQ(driver.Dial("5551234", 10), -1) << "silence";
    // Counted after the silent dial, so an unchanged count proves that the two refused strings
    // sent nothing. A semicolon or a carriage return could otherwise let a second modem command
    // follow the number.
    const size_t sent = site->Lines().size();
    EXPECT_EQ(driver.Dial("555;ATH", 10), -1) << "not a dial string";
    EXPECT_EQ(driver.Dial("5551234\rATZ", 10), -1);
    EXPECT_EQ(site->Lines().size(), sent) << "nothing went out";
}

// Brackets, spaces and hyphens are dropped, so "(055) 123-45" is dialled as 05512345. In pulse
// mode the digits follow ATD directly, with no tone letter between them.
TEST_F(CommModemTest, BusyIsTriedAgainAndPulseDialsTheDigitsAlone) {
    site->SetDialAnswer("BUSY");
    ASSERT_TRUE(link.OpenLine(CCommDrv::kModePulse, 1));
    EXPECT_FALSE(link.Dial("(055) 123-45", 3, 2));
    int dials = 0;
    for (const std::string& line : site->Lines()) {
        // Searching backwards from position 0 can match only at the start, so this is a prefix
        // test. Other modem commands in the list are passed over.
        if (line.rfind("ATD", 0) == 0) {
            ++dials;
            EXPECT_EQ(line, "ATD05512345");
        }
    }
    // A busy answer uses up one of the three attempts, and each attempt sends its own dial
    // command.
    EXPECT_EQ(dials, 3);
    EXPECT_EQ(link.GetDialMode(), CCommDrv::kModePulse);
}

TEST_F(CommModemTest, PmsExchangesAfterTheDial) {
    ASSERT_TRUE(Connect());
    EXPECT_TRUE(driver.IsConnected());
    EXPECT_TRUE(link.Login("SITE7", "42", 6));
    EXPECT_TRUE(site->WaitForLine("PMS_PWORDSITE7" + login));
    EXPECT_EQ(link.GetVersion(), 123);
    EXPECT_EQ(link.GetSearchDate(), "20240101-20240131");
    EXPECT_TRUE(link.SetAlarmState(true));
    EXPECT_TRUE(link.SetManualControl(true, 3));
    EXPECT_TRUE(link.SendPtzCommand(2, 1, 7));
    // The output number is written with two digits before the state, so output 3 switched on
    // becomes "03ON".
    EXPECT_TRUE(site->WaitForLine("PMS_MNUAL03ON"));
    // The arguments 2, 1 and 7 are written with four, one and two digits: 0002, 1 and 07.
    EXPECT_TRUE(site->WaitForLine("PMS_PTILT0002107"));
}

// An answer may come in two reads, cut anywhere, with or without the "SITE_" of an event line
// before it: the version and the search dates are read whole all the same.
TEST_F(CommModemTest, AnswersSplitAcrossTwoReadsAreReadWhole) {
    ASSERT_TRUE(Connect());
    ASSERT_TRUE(link.Login("SITE7", "42", 6));
    // The cut is the position where the answer is divided. With "SITE_" before it, 1 and 3 fall
    // inside that prefix, 5 falls right behind it, and the larger values fall in the answer
    // itself.
    const struct {
        const char* prefix;
        size_t cut;
    } cases[] = {
        {"", 0},       {"", 1},       {"", 4},       {"", 7},       {"", 9},       {"", 11},
        {"SITE_", 0},  {"SITE_", 1},  {"SITE_", 3},  {"SITE_", 5},  {"SITE_", 6},  {"SITE_", 8},
        {"SITE_", 12}, {"SITE_", 13}, {"SITE_", 15}, {"SITE_", 16}, {"SITE_", 20}, {"SITE_", 25},
    };
    for (const auto& c : cases) {
        // One setting serves both queries below, so each cut is tried on two answers of different
        // content.
        site->SetAnswerForm(c.prefix, c.cut);
        EXPECT_EQ(link.GetVersion(), 123) << c.prefix << " cut at " << c.cut;
        EXPECT_EQ(link.GetSearchDate(), "20240101-20240131") << c.prefix << " cut at " << c.cut;
    }
}

// Sends events with no request pending, so the poll thread has to read them. Of the nine SEN
// events only number 3 has a sound file, and only that one may be played and answered with MSGOK.
TEST_F(CommModemTest, SiteEventsOnTheIdleLine) {
    station.WriteFile("data/msg3.wav", "RIFF");
    ASSERT_TRUE(Connect());
    site->Send("SITE_BSANGAB12345\r");
    ASSERT_TRUE(site->WaitForLine("PMSOK"));
    for (int n = 1; n <= 9; ++n) {
        char text[16];
        std::snprintf(text, sizeof text, "SITE_SEN%.2d\r", n);
        site->Send(text);
        if (n == 3) {
            ASSERT_TRUE(site->WaitForLine("MSGOK"));
        }
    }
    site->Send("SITE_ADATA10000001\r");
    // The site is never sent the line "never", so the call serves as a pause of up to 20 ms. The
    // loop gives the alarm about two seconds to reach the host.
    for (int i = 0; i < 100 && host.Events().size() < 1; ++i)
        site->WaitForLine("never", 20);
    // Sent only after the wait for the alarm, so that the expected order of the two events is
    // certain.
    site->Send("NO CARRIER\r");
    for (int i = 0; i < 100 && host.Events().size() < 2; ++i)
        site->WaitForLine("never", 20);
    EXPECT_EQ(host.Events(), (std::vector<int>{kCommEventAlarm, kCommEventClosed}));
    const std::vector<std::string> sounds = host.Sounds();
    EXPECT_EQ(sounds, (std::vector<std::string>{"emergency.wav", "msg3.wav"}))
        << "only the sound that exists";
    int msgok = 0;
    for (const std::string& line : site->Lines())
        msgok += line == "MSGOK" ? 1 : 0;
    // The other eight events must stay unanswered. One MSGOK too many would tell the site that a
    // message was played when it was not.
    EXPECT_EQ(msgok, 1);
    EXPECT_FALSE(driver.IsConnected()) << "the carrier is gone";
    EXPECT_TRUE(std::filesystem::is_directory(station.Root() / "Dizude" / "AB12345"));
}

TEST_F(CommModemTest, TheSiteClosingTheLinkIsToldToTheOperatorAndClosesTheSite) {
    // "CENTER-DIS" on the idle line (the poll thread reads it) and as the answer to a request.
    ASSERT_TRUE(Connect());
    // Both passes share one dial, so the notice on the idle line must leave the link able to carry
    // the next request.
    for (const bool duringRequest : {false, true}) {
        // A new recorder for each pass makes the count of one notice below belong to that pass
        // alone.
        testing_support::NoticeRecorder notices;
        const int before = host.disconnects.load();
        if (duringRequest) {
            // Marks the line as in use. The poll thread could otherwise read the answer before
            // WaitWord sees it.
            link.SetBusy(true);
            // WaitWord blocks this thread, so another one plays the site. It answers only once the
            // request has arrived.
            std::thread answer([&] {
                if (site->WaitForLine("PMS_JCCLS"))
                    site->Send("CENTER-DIS\r");
            });
            // The awaited word never comes. The result 8 tells the caller that the site closed the
            // link, which differs from the -1 of a closed line.
            EXPECT_EQ(link.WaitWord("PMS_JCCLS\r", "NEVER", 5), 8);
            // Joined before the pass ends, because the thread works on this test's objects by
            // reference.
            answer.join();
            link.SetBusy(false);
        } else {
            site->Send("CENTER-DIS\r");
            for (int i = 0; i < 250 && host.disconnects.load() == before; ++i)
                site->WaitForLine("never", 20);
        }
        EXPECT_EQ(host.disconnects.load(), before + 1) << duringRequest;
        const auto told = notices.Notices();
        ASSERT_EQ(told.size(), 1u) << duringRequest;
        EXPECT_EQ(told[0].kind, plat::NoticeKind::Warning);
        EXPECT_EQ(told[0].text, "Connection failed because site program disconnected");
    }
}

// The site sends a file while a command is given in the middle of the transfer. The command must
// wait, since its bytes would otherwise mix with the transfer on the same line.
TEST_F(CommModemTest, AFileThroughSzAndACommandQueuedDuringIt) {
    ASSERT_TRUE(Connect());
    site->Send("SITE_BSANGSITE007\r"); // the site code names the folder
    ASSERT_TRUE(site->WaitForLine("PMSOK"));
    // The site can see PMSOK before the code is readable here, so the code is waited for
    // separately. The file's folder depends on it.
    for (int i = 0; i < 100 && link.GetSiteCode().empty(); ++i)
        site->WaitForLine("never", 20);
    ASSERT_EQ(link.GetSiteCode(), "SITE007");
    // Given while the file comes: it is kept until the transfer has ended, then written.
    bool held = false;
    // Posted before the request because RequestFile returns only when the transfer is over. The
    // call runs from this thread's queue during that time, and it must do so before the captured
    // variables go out of scope.
    plat::MessageQueue::Current()->PostCall([&] {
        EXPECT_TRUE(driver.IsReceiving());
        EXPECT_TRUE(link.SendCommand("PMS_ADATA\r"));
        held = driver.GetPending() == "PMS_ADATA\r";
    });
    ASSERT_TRUE(link.RequestFile("Setup.dat", 2));
    // The file ends in its own marker, so equality also proves that the last bytes after the 20000
    // equal ones arrived.
    EXPECT_EQ(testing_support::TempStation::ReadFile(station.Root() / "Dizude" / "SITE007" / "Setup.dat"),
              std::string(20000, 'Z') + "end");
    EXPECT_TRUE(held);
    EXPECT_TRUE(driver.GetPending().empty()) << "written once the transfer ended";
    EXPECT_FALSE(driver.IsReceiving());
    EXPECT_FALSE(link.RequestFile("../escape", 1)) << "a name that leaves the site folder";
}

TEST(CommModemData, TheDataFolderNeedsFiveMegabytesCountedIn64Bits) {
    testing_support::TempStation station;
    CCommDrv driver;
    CCommM link(&driver);
    // No line is open: the event is handed in directly, only to give the link the site code
    // SITE009 for the folder name.
    link.ProcessSiteEvent("SITE_DOORSSITE009");
    const struct {
        // The bound itself is refused: 5242880 free bytes are too few and 5242881 are enough. The
        // low 32 bits of 6 << 40 are all zero, so a count kept in 32 bits would see an empty disk
        // and refuse it.
        uint64_t freeBytes;
        bool made;
    } cases[] = {{5ull * 1024 * 1024, false}, {5ull * 1024 * 1024 + 1, true}, {6ull << 40, true}, {0, false}};
    for (const auto& c : cases) {
        plat::SetDriveSpaceSource([&](char) { return plat::DriveSpace{c.freeBytes, c.freeBytes}; });
        const std::filesystem::path folder = link.PrepareDataFolder();
        EXPECT_EQ(!folder.empty(), c.made) << c.freeBytes;
        if (c.made) {
            EXPECT_EQ(folder, plat::DriveFolder('C') / "Data" / "SITE009");
        }
    }
    // The installed function refers to a loop variable that is gone by now, so it must be removed
    // before anything else asks for the drive space.
    plat::SetDriveSpaceSource({});
}

} // namespace
