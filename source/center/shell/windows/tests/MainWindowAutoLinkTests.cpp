// The main window's auto-link list: the current site's rights come from its auto-login user as the
// site's user file has it, and the minute's validity check ends the session of a user whose time is
// over by the site's clock.
#include "MainWindowHandlersFixture.h"

#include "source/center/common/IniStore.h"
#include "source/center/users/UserExpiryList.h"

#include <cstring>

namespace skin_test {
namespace {

namespace fs = std::filesystem;

constexpr const char* kSite = "0000001";

// The window with the auto-link list's calls as they are.
class AutoLinkDlg : public TestSkinDlg {
public:
    using CDizudeDlg::UserExpiryReason;
};

tagUSER_EXPIRY Entry(const char* name, int endDay, int fromHour, int toHour) {
    tagUSER_EXPIRY e{};
    std::strncpy(e.name, name, sizeof e.name - 1);
    e.startYear = 2024 - 1970;
    e.startMonth = 3;
    e.startDay = 1;
    e.endYear = 2024 - 1970;
    e.endMonth = 3;
    e.endDay = static_cast<int16_t>(endDay);
    e.startHour = static_cast<int16_t>(fromHour);
    e.endHour = static_cast<int16_t>(toHour);
    return e;
}

class MainWindowAutoLinkTest : public MainWindowTest {
protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        std::strcpy(store.m_pSiteInfo->szSiteID, kSite);
        siteFiles = station.Root() / "site";
        fs::create_directories(siteFiles);
        site.UpdateState([&](fakesite::SiteState& s) { s.filesFolder = siteFiles; });
        ConnectSession(kSite);
        ASSERT_TRUE(testing_ui::OffUiThread([&] { return session->Login(kSite, fakesite::kSitePassword); }));
        OpenSlot0();
        contexts.SetExpiryState(0, 1);
        // The site's users, as the connection left them in the site folder.
        CIniStore users((LocalFilePath(session->GetSiteFolder()) / "User_Org.Dat").string());
        users.SetValue("userinfo", "count", "1", true);
        users.SetValue("userinfo", "name1", "op", true);
        users.SetValue("op", "password", "pw", true);
        users.SetValue("op", "camstate", "15", true);
        users.SetValue("op", "psa", "16384", true);
        users.SetValue("op", "psa1", "2", true);
        fs::create_directories(LocalFilePath(session->GetSiteFolder()));
        ASSERT_TRUE(users.WriteFile());
        CIniStore autolink(GetAppDirectory() + CAutoLinkList::kFileName);
        autolink.SetValue(kSite, "name", "op", true);
        autolink.SetValue(kSite, "pwd", "PW", true);
        fs::create_directories(station.Root() / "data");
        ASSERT_TRUE(autolink.WriteFile());

        window = new AutoLinkDlg;
        dlg.reset(window);
        ASSERT_TRUE(dlg->Create());
    }
    // The site's clock on a day of 2024, and the session's copy of it once the site has answered.
    void SetSiteTime(int month, int day, int hour) {
        site.UpdateState([&](fakesite::SiteState& s) {
            s.dateTime = {0xE8,
                          0x07,
                          static_cast<uint8_t>(month),
                          0,
                          0,
                          0,
                          static_cast<uint8_t>(day),
                          0,
                          static_cast<uint8_t>(hour),
                          0,
                          0,
                          0,
                          0,
                          0,
                          0,
                          0};
        });
        // The capability answer comes after the time answer: once it is here, so is the time.
        ASSERT_TRUE(testing_ui::OffUiThread([&] {
            session->RequestSiteTime();
            return session->RequestSiteCapabilities();
        }));
    }
    void SiteHasExpiryList(const std::vector<tagUSER_EXPIRY>& entries) {
        station.WriteFile("site/UExpired.Dat", std::string(reinterpret_cast<const char*>(entries.data()),
                                                           entries.size() * sizeof(tagUSER_EXPIRY)));
    }

    fs::path siteFiles;
    AutoLinkDlg* window = nullptr;
};

TEST_F(MainWindowAutoLinkTest, TheCurrentSitesRightsAreItsAutoLoginUsers) {
    EXPECT_EQ(window->GetSitePsa1(), 0) << "a site never loaded has no rights";
    ASSERT_TRUE(window->AutoLink().List().Load(kSite));
    EXPECT_EQ(window->GetSitePsa1(), 2);
    EXPECT_EQ(window->GetSitePsa(), 0x4000);
    EXPECT_EQ(window->GetSiteCamState(), 15);
    EXPECT_EQ(window->AutoLink().UserName(), "op");

    // Connected by an alarm: every right, and no auto-login user.
    contexts.SetAlarmSlot(0, true);
    ASSERT_TRUE(window->AutoLink().List().Load(kSite));
    EXPECT_EQ(window->GetSitePsa1(), 0xFFFF);
    EXPECT_EQ(window->AutoLink().UserName(), "");
}

// The alarm's every right stays with the alarm's site: an operator's site before it closes, the
// alarm's site moves down a slot, and a site opened after it has its own rights.
TEST_F(MainWindowAutoLinkTest, ASiteOpenedAfterAnAlarmSiteMovedGetsItsOwnRights) {
    ASSERT_TRUE(OpenSiteContext(window)); // slot 1: an operator's site
    ASSERT_TRUE(OpenSiteContext(window)); // slot 2: the alarm's site
    g_SiteContexts.MarkAlarmSlot(2);
    const CServiceManager* alarmSite = g_apSiteSession[2];
    ASSERT_TRUE(g_SiteContexts.MakeCurrent(1));
    CloseSiteContext();
    ASSERT_EQ(g_apSiteSession[1], alarmSite);
    ASSERT_TRUE(OpenSiteContext(window)); // slot 2 again: a third site
    ASSERT_EQ(g_nCurSite, 2);
    window->AutoLink().List().Load(kSite);
    EXPECT_NE(window->AutoLink().List().GetPsa1(kSite), 0xFFFF) << "the third site's rights are its own";
    ASSERT_TRUE(g_SiteContexts.MakeCurrent(1));
    ASSERT_TRUE(window->AutoLink().List().Load(kSite));
    EXPECT_EQ(window->AutoLink().List().GetPsa1(kSite), 0xFFFF) << "the alarm's site keeps its mark";
    while (g_nSiteTop > 0) {
        g_SiteContexts.MakeCurrent(g_nSiteTop);
        CloseSiteContext();
    }
    g_SiteContexts.MakeCurrent(0);
}

TEST_F(MainWindowAutoLinkTest, TheValidityCheckJudgesTheUserByTheSitesClock) {
    ASSERT_TRUE(window->AutoLink().List().Load(kSite));
    SiteHasExpiryList({Entry("op", 31, 8, 17)});
    testing_ui::RunOffUiThread([&] { session->DownloadSetupFile("UExpired.Dat", 4096); });
    struct Case {
        int month, day, hour;
        const char* user;
        int reason;
    };
    for (const Case& c : {Case{3, 31, 12, "op", 0}, Case{3, 31, 17, "op", 0}, Case{3, 31, 18, "op", -3},
                          Case{3, 31, 7, "op", -3}, Case{4, 1, 12, "op", -1}, Case{3, 31, 12, "guest", -2}}) {
        SetSiteTime(c.month, c.day, c.hour);
        EXPECT_EQ(window->UserExpiryReason(0, c.user), c.reason) << c.month << "-" << c.day << " " << c.hour;
    }
}

TEST_F(MainWindowAutoLinkTest, TheMinutesCheckEndsTheSessionOfAUserWhoseDayIsOver) {
    ASSERT_TRUE(window->AutoLink().List().Load(kSite));
    SiteHasExpiryList({Entry("op", 31, 0, 23)});
    SetSiteTime(3, 31, 12);
    dlg->SetTimer(mainwnd::kUserValidityTimer, mainwnd::kUserValidityTimerMs);
    testing_ui::AdvanceTime(mainwnd::kUserValidityTimerMs);
    testing_ui::ProcessEvents();
    EXPECT_TRUE(session->IsConnected()) << "within its last day";

    SetSiteTime(4, 1, 12);
    testing_ui::AdvanceTime(mainwnd::kUserValidityTimerMs);
    testing_ui::ProcessEvents();
    EXPECT_FALSE(session->IsConnected()) << "the site's next day";
}

} // namespace
} // namespace skin_test
