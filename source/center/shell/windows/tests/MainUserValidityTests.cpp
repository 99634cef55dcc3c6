// The users' validity over the whole road, against the fake site on 127.0.0.1: a site handed over
// to the window is connected by the connection procedure and its connect dialog, as a person's
// station does it, and the window's once-a-minute check then judges the auto-login user by the
// site's own clock. A user valid on the site's date stays through every check; one whose last day
// runs out is closed with the reason, at the first check that sees the site's next day; one
// already expired is refused at the connect. Against the fake site program, whose clock runs, its
// limited user stays through the minute checks.
#include "SkinWindowFixture.h"

#include "platform/strings/ResString.h"
#include "source/center/common/AppUtil.h"
#include "source/center/common/IniStore.h"
#include "source/center/common/windows/WarningDlg.h"
#include "source/center/connect/PostConnectSetup.h"
#include "source/center/connect/windows/LanConnectDlg.h"
#include "source/center/session/ServiceCodes.h"
#include "source/center/shell/windows/MainWindowIds.h"
#include "source/center/users/UserExpiryList.h"
#include "testing/sitesetup/SiteSetupFixture.h"

#include <array>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace skin_test {
namespace {

namespace fs = std::filesystem;

constexpr const char* kSiteId = "S0001";
constexpr uint16_t kPassword = 4321;
// A bound on the test's waits for the site; never reached when the code is right.
constexpr uint32_t kBoundMs = 20000;

// The site's clock as its login answer carries it: a time value, the year, then month, day, hour,
// minute and second.
std::array<uint8_t, 16> LoginClock(int month, int day, int hour) {
    return {0, 0, 0, 0, 0xE8, 0x07, uint8_t(month), uint8_t(day), uint8_t(hour), 0, 0, 0, 0, 0, 0, 0};
}
// The same moment as the site's time answer carries it: year, month, weekday, day, hour, minute,
// second and milliseconds, 16 bits each.
std::array<uint8_t, 16> SiteTime(int month, int day, int hour) {
    return {0xE8, 0x07, uint8_t(month), 0, 0, 0, uint8_t(day), 0, uint8_t(hour), 0, 0, 0, 0, 0, 0, 0};
}

// A user valid from 2024-03-01 to the given last day of 2024, all day.
tagUSER_EXPIRY ValidUntil(const char* name, int month, int day) {
    tagUSER_EXPIRY e{};
    std::strncpy(e.name, name, sizeof e.name - 1);
    e.startYear = e.endYear = 2024 - 1970;
    e.startMonth = 3;
    e.startDay = 1;
    e.endMonth = int16_t(month);
    e.endDay = int16_t(day);
    e.endHour = 23;
    e.endMinute = 59;
    return e;
}

class ValidityDlg : public TestSkinDlg {
public:
    using CDizudeDlg::m_pWarningDlg;

    std::string WarningText() {
        CWnd* text = m_pWarningDlg ? m_pWarningDlg->GetDlgItem(CWarningDlg::kTextId) : nullptr;
        return text ? text->GetWindowText() : std::string();
    }
    bool WarningShown() { return m_pWarningDlg && (m_pWarningDlg->GetStyle() & WS_VISIBLE) != 0; }
};

class MainUserValidityTest : public SkinWindowTest {
protected:
    void SetUp() override {
        SkinWindowTest::SetUp();
        InstallWindowMessagePump();
        WriteSkinFiles();
        SetLanConnection();
        g_MosaicState.SetCurrentScreen(false);
        g_MosaicState.SetCurrentScreenMask(0);
        g_bConnectDlgClosed = 1;
        // The window opens the first site context itself.
        contexts.SetCurrentPointers(nullptr, nullptr).SetTop(-1).SetCurrentIndex(-1);

        // The site: its user "op" with the password the station keeps for it, and its clock at
        // noon of 2024-03-31, in its login answer and in its answer to the time request.
        siteFiles = station.Root() / "site-files";
        fs::create_directories(siteFiles);
        CIniStore users((siteFiles / "User_Org.dat").string());
        users.SetValue("userinfo", "count", "1", true);
        users.SetValue("userinfo", "name1", "op", true);
        users.SetValue("op", "password", "pw", true);
        users.SetValue("op", "camstate", "15", true);
        ASSERT_TRUE(users.WriteFile());
        // The hardware block makes the site usable to the window.
        for (const char* name : {"HWSetup.dat", "ACSetup.dat"})
            station.WriteFile("site-files/" + std::string(name), std::string(64, '\x01'));
        fakesite::LoginScript login;
        login.password = std::to_string(kPassword);
        login.timeZone = LoginClock(3, 31, 12);
        site.SetLogin(login);
        site.UpdateState([&](fakesite::SiteState& s) {
            s.filesFolder = siteFiles;
            s.dateTime = SiteTime(3, 31, 12);
        });
        ASSERT_TRUE(site.Start());
        plat::Settings::SetString(plat::Hive::LocalMachine, "SOFTWARE\\ZER4\\PORT", "Main_Control_Port",
                                  std::to_string(site.ControlPort()));
        plat::Settings::SetString(plat::Hive::LocalMachine, "SOFTWARE\\ZER4\\PORT", "Main_Video_Port",
                                  std::to_string(site.VideoPort()));
        // The station logs in to the site as "op".
        CIniStore autolink(GetAppDirectory() + "\\data\\autolink.dat");
        autolink.SetValue(kSiteId, "name", "op", true);
        autolink.SetValue(kSiteId, "pwd", "pw", true);
        fs::create_directories(station.Root() / "data");
        ASSERT_TRUE(autolink.WriteFile());

        window = std::make_unique<ValidityDlg>();
        ASSERT_TRUE(window->Create());
        window->ShowWindow(SW_SHOW);
        testing_ui::ProcessEvents();
    }
    void TearDown() override {
        if (window && window->m_hWnd)
            window->DestroyWindow(); // closes every site, joined
        window.reset();
        contexts.SetTop(-1).SetCurrentIndex(-1);
        SetMessagePumpHook({});
        SkinWindowTest::TearDown();
    }

    void SiteHasExpiryList(const tagUSER_EXPIRY& entry) {
        station.WriteFile("site-files/UExpired.dat",
                          std::string(reinterpret_cast<const char*>(&entry), sizeof entry));
    }
    // The site handed over by a companion program: the window connects it through the connection
    // procedure, whose connect dialog runs as the clock and the site let it.
    void HandOverSite() {
        CSiteInfo record{};
        record.wPort = 8080;
        record.wPassword = kPassword;
        std::strcpy(record.szAddress, "127.0.0.1");
        std::strcpy(record.szSiteID, kSiteId);
        std::strcpy(record.szSiteName, "Depot");
        station.WriteFile("CenterDConnect.dat",
                          std::string(reinterpret_cast<const char*>(&record), sizeof record));
        prompter.AnswerModal(IDCANCEL, [](CWnd& window) {
            auto& dialog = static_cast<CLanConnectDlg&>(window);
            testing_ui::AdvanceTime(CLanConnectDlg::kStartMs);
            for (int turn = 0; turn < 6 && !dialog.IsFinished(); ++turn) {
                testing_ui::RunOffUiThread([&] { dialog.WaitForWorker(kBoundMs); });
                testing_ui::ProcessEvents();
                if (!dialog.IsFinished())
                    testing_ui::AdvanceTime(CLanConnectDlg::kStartMs);
            }
            EXPECT_TRUE(dialog.IsFinished());
        });
        window->SendMessage(CDizudeDlg::WM_ACTIVATE_PROGRAM, 0, 0);
        testing_ui::ProcessEvents();
    }
    // One turn of the window's once-a-minute check.
    void MinutePasses() {
        testing_ui::AdvanceTime(mainwnd::kUserValidityTimerMs);
        testing_ui::ProcessEvents();
    }
    bool Connected() const { return g_apSiteSession[0] && g_apSiteSession[0]->IsConnected(); }
    int SiteTimeRequests() const {
        int n = 0;
        for (const fakesite::ReceivedFrame& frame : site.Received())
            n += !frame.video && frame.code == SVC_SITE_TIME_REQ;
        return n;
    }
    // Waits until the session holds the site's answer to its last time request: a check asks for
    // the site's time and the next check judges by the answer. An answer the site holds back is
    // let go (it may be kept only after the request was seen).
    bool SessionHasSiteTime(const std::array<uint8_t, 16>& time) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kBoundMs);
        return testing_ui::OffUiThread([&] {
            for (;;) {
                site.ReleaseHeld(SVC_SITE_TIME_REQ);
                uint8_t held[CServiceManager::kDateTimeSize] = {};
                if (g_apSiteSession[0])
                    g_apSiteSession[0]->GetSiteDateTime(held);
                if (std::memcmp(held, time.data(), sizeof held) == 0)
                    return true;
                if (std::chrono::steady_clock::now() > deadline)
                    return false;
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
        });
    }

    fs::path siteFiles;
    std::unique_ptr<ValidityDlg> window;
};

TEST_F(MainUserValidityTest, AUserValidOnTheSitesDateStaysThroughEveryMinutesCheck) {
    SiteHasExpiryList(ValidUntil("op", 4, 30));
    HandOverSite();
    ASSERT_TRUE(Connected());
    EXPECT_EQ(g_anSiteExpiryState[0], 1);
    EXPECT_EQ(SiteTimeRequests(), 2) << "the connect asks for the site's time";
    EXPECT_TRUE(SessionHasSiteTime(SiteTime(3, 31, 12)));

    for (int check = 1; check <= 2; ++check) {
        SCOPED_TRACE(check);
        site.ClearReceived();
        MinutePasses();
        EXPECT_TRUE(Connected());
        EXPECT_TRUE(site.WaitForFrame(SVC_SITE_TIME_REQ, kBoundMs))
            << "each check asks for the time the next one judges by";
        EXPECT_TRUE(SessionHasSiteTime(SiteTime(3, 31, 12)));
    }
    EXPECT_FALSE(window->WarningShown()) << window->WarningText();
    EXPECT_EQ(site.OpenControlLinks(), 1);
}

TEST_F(MainUserValidityTest, AUserWhoseLastDayRunsOutIsClosedWithTheReason) {
    SiteHasExpiryList(ValidUntil("op", 3, 31));
    HandOverSite();
    ASSERT_TRUE(Connected());

    // Midnight passes at the site: the first check still judges by the time the connect received,
    // and asks for the site's time anew. The site's answer comes after the check (held here until
    // the check is over, as a site a network away answers).
    site.UpdateState([](fakesite::SiteState& s) { s.dateTime = SiteTime(4, 1, 0); });
    site.SetReplyMode(SVC_SITE_TIME_REQ, fakesite::ReplyMode::Hold);
    site.ClearReceived();
    MinutePasses();
    EXPECT_TRUE(Connected()) << window->WarningText();
    ASSERT_TRUE(site.WaitForFrame(SVC_SITE_TIME_REQ, kBoundMs));
    site.SetReplyMode(SVC_SITE_TIME_REQ, fakesite::ReplyMode::Answer);
    ASSERT_TRUE(SessionHasSiteTime(SiteTime(4, 1, 0)));

    // The second judges by the site's next day: the session ends and the person is told why.
    MinutePasses();
    EXPECT_FALSE(Connected());
    EXPECT_TRUE(site.WaitForNoLinks(kBoundMs));
    EXPECT_TRUE(window->WarningShown());
    EXPECT_EQ(window->WarningText(),
              "Server 'S0001' has disconnected.\nYour account, 'op', might have been expired.");
}

TEST_F(MainUserValidityTest, AUserExpiredOnTheSitesDateIsRefusedAtTheConnect) {
    SiteHasExpiryList(ValidUntil("op", 3, 30));
    HandOverSite();
    EXPECT_FALSE(Connected());
    EXPECT_TRUE(site.WaitForNoLinks(kBoundMs));
    EXPECT_TRUE(window->WarningShown());
    EXPECT_EQ(window->WarningText(), LoadResString(IDS_USER_EXPIRED));
}

// The user's validity judged at the connect and at the minute's check, by the site's clock at noon
// of 2024-03-31. At the connect only a user the site's list refuses is turned away: a user without
// an entry (another user's list, or no list the site can give) and a site without a login user go
// on. The minute's check then closes a session whose user has no entry, whose last day has passed
// or who is outside the daily window; the first day plays no part there.

// The site's UExpired.dat; none when the site cannot give it.
using ExpiryList = std::optional<std::vector<tagUSER_EXPIRY>>;

struct ValidityCase {
    const char* what;
    const char* user;     // the site's login user in autolink.dat ("" none)
    ExpiryList atConnect; // the site's list at the connect
    const char* refusal;  // the warning at the connect; null: connected
    ExpiryList atMinute;  // the site's list by the minute's check
    const char* closed;   // the warning after the minute's check; null: still connected
};

tagUSER_EXPIRY Entry(const char* name, std::array<int, 2> from, std::array<int, 2> to, int startHour,
                     int endHour) {
    tagUSER_EXPIRY e = ValidUntil(name, to[0], to[1]);
    e.startMonth = int16_t(from[0]);
    e.startDay = int16_t(from[1]);
    e.startHour = int16_t(startHour);
    e.endHour = int16_t(endHour);
    e.endMinute = 0;
    return e;
}

const ExpiryList kNoList;
const ExpiryList kAllMonth{{ValidUntil("op", 4, 30)}};
const ExpiryList kGuestOnly{{ValidUntil("guest", 4, 30)}};
const ExpiryList kLastDayPast{{ValidUntil("op", 3, 30)}};
const ExpiryList kFromTomorrow{{Entry("op", {4, 1}, {4, 30}, 0, 23)}};
const ExpiryList kMorningsOnly{{Entry("op", {3, 1}, {4, 30}, 8, 10)}};
const char* const kNoEntryClosed =
    "Your account 'op' has been deleted from zq8Dizude. \nConnection to the Server 'S0001' was terminated.";
const char* const kExpiredClosed =
    "Server 'S0001' has disconnected.\nYour account, 'op', might have been expired.";
const char* const kWindowClosed =
    "Server 'S0001' has disconnected.\nThe active time of your account, 'op', has expired.";
const char* const kExpiredRefusal = "Your user account has expired. \nPlease contact your administrator.";
const char* const kNotActiveRefusal = "Your account is currently not active.";

const ValidityCase kValidityCases[] = {
    {"valid", "op", kAllMonth, nullptr, kAllMonth, nullptr},
    {"no entry in the site's list", "op", kGuestOnly, nullptr, kGuestOnly, kNoEntryClosed},
    {"no list the site can give", "op", kNoList, nullptr, kNoList, kNoEntryClosed},
    {"no login user", "", kGuestOnly, nullptr, kNoList, nullptr},
    {"expired", "op", kLastDayPast, kExpiredRefusal, kLastDayPast, nullptr},
    {"not yet started", "op", kFromTomorrow, kNotActiveRefusal, kFromTomorrow, nullptr},
    {"outside the daily window", "op", kMorningsOnly, kNotActiveRefusal, kMorningsOnly, nullptr},
    {"taken out of the list after the connect", "op", kAllMonth, nullptr, kGuestOnly, kNoEntryClosed},
    {"its last day moved back after the connect", "op", kAllMonth, nullptr, kLastDayPast, kExpiredClosed},
    {"its daily window closed after the connect", "op", kAllMonth, nullptr, kMorningsOnly, kWindowClosed},
    {"its first day moved on after the connect", "op", kAllMonth, nullptr, kFromTomorrow, nullptr},
};

class UserValidityTableTest : public MainUserValidityTest,
                              public ::testing::WithParamInterface<ValidityCase> {
protected:
    void SiteHas(const ExpiryList& list) {
        fs::remove(siteFiles / "UExpired.dat");
        if (list)
            station.WriteFile("site-files/UExpired.dat",
                              std::string(reinterpret_cast<const char*>(list->data()),
                                          list->size() * sizeof(tagUSER_EXPIRY)));
    }
};

TEST_P(UserValidityTableTest, AtTheConnectAndAtTheMinutesCheck) {
    const ValidityCase& c = GetParam();
    CIniStore autolink(GetAppDirectory() + "\\data\\autolink.dat");
    ASSERT_TRUE(autolink.ReadFile());
    autolink.SetValue(kSiteId, "name", c.user, true);
    ASSERT_TRUE(autolink.WriteFile());
    SiteHas(c.atConnect);

    HandOverSite();
    if (c.refusal) {
        EXPECT_FALSE(Connected());
        EXPECT_TRUE(site.WaitForNoLinks(kBoundMs));
        EXPECT_TRUE(window->WarningShown());
        EXPECT_EQ(window->WarningText(), c.refusal);
        return;
    }
    ASSERT_TRUE(Connected()) << window->WarningText();
    EXPECT_FALSE(window->WarningShown()) << window->WarningText();
    ASSERT_TRUE(SessionHasSiteTime(SiteTime(3, 31, 12)));

    SiteHas(c.atMinute);
    MinutePasses();
    if (c.closed) {
        EXPECT_FALSE(Connected());
        EXPECT_TRUE(site.WaitForNoLinks(kBoundMs));
        EXPECT_TRUE(window->WarningShown());
        EXPECT_EQ(window->WarningText(), c.closed);
    } else {
        EXPECT_TRUE(Connected()) << window->WarningText();
        EXPECT_FALSE(window->WarningShown()) << window->WarningText();
        EXPECT_EQ(site.OpenControlLinks(), 1);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, UserValidityTableTest, ::testing::ValuesIn(kValidityCases),
                         [](const ::testing::TestParamInfo<ValidityCase>& info) {
                             std::string name;
                             for (const char* p = info.param.what; *p; ++p)
                                 if (std::isalnum(static_cast<unsigned char>(*p)))
                                     name += *p;
                             return name;
                         });

#ifdef DZ_FAKESITE_PROGRAM
// The fake site program as the demo and a person run it, on free ports, its standard output read
// for the line that names them; ended (SIGTERM) with the test.
class SiteProgram {
public:
    explicit SiteProgram(std::vector<std::string> args) {
        int fds[2] = {-1, -1};
        if (::pipe2(fds, O_CLOEXEC) != 0)
            return;
        std::vector<char*> argv;
        for (std::string& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        std::fflush(nullptr);
        m_pid = ::fork();
        if (m_pid == 0) {
            ::dup2(fds[1], STDOUT_FILENO);
            ::execv(argv[0], argv.data());
            ::_exit(127);
        }
        ::close(fds[1]);
        m_fd = fds[0];
    }
    ~SiteProgram() {
        if (m_pid > 0) {
            ::kill(m_pid, SIGTERM);
            int status = 0;
            ::waitpid(m_pid, &status, 0);
        }
        if (m_fd >= 0)
            ::close(m_fd);
    }
    SiteProgram(const SiteProgram&) = delete;
    SiteProgram& operator=(const SiteProgram&) = delete;

    // The control and video ports of the site's first line, read for at most ms.
    bool Ports(unsigned& control, unsigned& video, int ms) {
        std::string text;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (m_fd >= 0 && text.find('\n') == std::string::npos) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            pollfd waiting{m_fd, POLLIN, 0};
            if (left.count() <= 0 || ::poll(&waiting, 1, static_cast<int>(left.count())) != 1)
                return false;
            char chunk[256];
            const ssize_t n = ::read(m_fd, chunk, sizeof chunk);
            if (n <= 0)
                return false;
            text.append(chunk, static_cast<size_t>(n));
        }
        return std::sscanf(text.c_str(), "fake site on 127.0.0.1: control port %u, video port %u", &control,
                           &video) == 2;
    }

private:
    pid_t m_pid = -1;
    int m_fd = -1;
};

// The program's clock runs on from the moment it is given, in its login answer and in its answers
// to the time requests; its limited user (the one the demo names) is valid around that day. Logged
// in as him, the station stays connected through two of the window's minute checks, each judged
// by the site's clock as the previous check received it.
TEST_F(MainUserValidityTest, TheFakeSiteProgramsLimitedUserStaysThroughTheMinuteChecks) {
    const fs::path files = station.Root() / "program-site";
    sitesetup::SiteSetupFixture setup;
    setup.users.push_back(sitesetup::LimitedUserAround(2024, 3, 31));
    std::string error;
    ASSERT_TRUE(setup.Write(files, error)) << error;
    SiteProgram program({DZ_FAKESITE_PROGRAM, "--control-port", "0", "--video-port", "0", "--files",
                         files.string(), "--password", std::to_string(kPassword), "--site-time",
                         "2024-03-31 12:00:00"});
    unsigned control = 0, video = 0;
    ASSERT_TRUE(program.Ports(control, video, kBoundMs));
    plat::Settings::SetString(plat::Hive::LocalMachine, "SOFTWARE\\ZER4\\PORT", "Main_Control_Port",
                              std::to_string(control));
    plat::Settings::SetString(plat::Hive::LocalMachine, "SOFTWARE\\ZER4\\PORT", "Main_Video_Port",
                              std::to_string(video));
    CIniStore autolink(GetAppDirectory() + "\\data\\autolink.dat");
    autolink.SetValue(kSiteId, "name", sitesetup::kLimitedUserName, true);
    autolink.SetValue(kSiteId, "pwd", sitesetup::kLimitedUserPassword, true);
    ASSERT_TRUE(autolink.WriteFile());

    // The session holds the site's time of 2024-03-31 once the answer to its last request came.
    const auto siteTimeCame = [&] {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kBoundMs);
        return testing_ui::OffUiThread([&] {
            for (;;) {
                uint8_t held[CServiceManager::kDateTimeSize] = {};
                if (g_apSiteSession[0])
                    g_apSiteSession[0]->GetSiteDateTime(held);
                const SITE_CLOCK clock = SiteClockFromSystemTime(held);
                if (clock.bKnown && clock.year == 2024 && clock.month == 3 && clock.day == 31)
                    return true;
                if (std::chrono::steady_clock::now() > deadline)
                    return false;
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
        });
    };
    HandOverSite();
    ASSERT_TRUE(Connected()) << window->WarningText();
    EXPECT_EQ(g_anSiteExpiryState[0], 1);
    for (int check = 1; check <= 2; ++check) {
        SCOPED_TRACE(check);
        ASSERT_TRUE(siteTimeCame());
        MinutePasses();
        EXPECT_TRUE(Connected()) << window->WarningText();
    }
    EXPECT_FALSE(window->WarningShown()) << window->WarningText();
}
#endif

} // namespace
} // namespace skin_test
