// The auto-login users of autolink.dat checked against the current site's user file: the rights
// an accepted user brings, the sites without a user, the refusals, and the alarm's full rights.
#include "source/center/connect/AutoLinkList.h"

#include "platform/base/Settings.h"
#include "source/center/common/AppUtil.h"
#include "source/center/common/IniStore.h"
#include "source/center/session/ServiceManager.h"
#include "source/center/session/SessionWaits.h"
#include "source/center/session/SiteContext.h"
#include "source/center/session/tests/ScopedSiteContexts.h"
#include "testing/TempStation.h"
#include "testing/fakesite/FakeSite.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

namespace {

namespace fs = std::filesystem;

constexpr const char* kSite = "0000001";

class RecordingOwner : public CAutoLinkOwner {
public:
    bool IsCurrentSiteEmergency() override { return emergency; }
    void SetAutoLoginUserName(const std::string& name) override { userName = name; }
    int GetOemType() override { return oemType; }

    bool emergency = false;
    std::optional<std::string> userName; // none until the list sets one
    int oemType = 0;
};

// A session logged in to the fake site as the current slot, whose folder holds the site's users.
class AutoLinkListTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(site.Start());
        plat::Settings::SetString(plat::Hive::LocalMachine, "SOFTWARE\\ZER4\\PORT", "Main_Control_Port",
                                  std::to_string(site.ControlPort()));
        plat::Settings::SetString(plat::Hive::LocalMachine, "SOFTWARE\\ZER4\\PORT", "Main_Video_Port",
                                  std::to_string(site.VideoPort()));
        SetSessionWaitsForTests(5000);
        ASSERT_EQ(session.Connect("127.0.0.1", kSite), 0);
        ASSERT_TRUE(session.Login(kSite, fakesite::kSitePassword));
        contexts.SetSession(0, &session).SetCurrentSession(&session).SetCurrentIndex(0).SetExpiryState(0, 1);
        CIniStore users((LocalFilePath(session.GetSiteFolder()) / "User_Org.Dat").string());
        users.SetValue("userinfo", "count", "1", true);
        users.SetValue("userinfo", "name1", "op", true);
        users.SetValue("op", "password", "Secret", true);
        users.SetValue("op", "camstate", "255", true);
        users.SetValue("op", "psa", "4660", true);
        users.SetValue("op", "psa1", "-32766", true);
        fs::create_directories(LocalFilePath(session.GetSiteFolder()));
        ASSERT_TRUE(users.WriteFile());
    }
    void TearDown() override {
        session.CloseConnect();
        SetSessionWaitsForTests(0);
        site.Stop();
    }
    // autolink.dat with the site's section (none when name is null).
    void WriteAutoLink(const char* name, const std::string& password) {
        fs::remove(station.Root() / "data" / "autolink.dat");
        CIniStore file(GetAppDirectory() + CAutoLinkList::kFileName);
        file.SetValue("0000002", "name", "other", true);
        if (name) {
            file.SetValue(kSite, "autolink", "1", true);
            file.SetValue(kSite, "name", name, true);
            file.SetValue(kSite, "pwd", password, true);
        }
        fs::create_directories(station.Root() / "data");
        ASSERT_TRUE(file.WriteFile());
    }

    testing_support::TempStation station;
    fakesite::FakeSite site;
    CServiceManager session;
    RecordingOwner owner;
    CAutoLinkList list{&owner};
    session_test::ScopedSiteContexts contexts;
};

TEST_F(AutoLinkListTest, TheSitesUserDecidesItsRights) {
    struct Case {
        const char* what;
        bool file;
        const char* name; // null: no section for the site
        std::string password;
        bool emergency;
        bool result;
        uint16_t rights; // all three words, or the user's when kUser
        const char* userName;
        std::optional<std::string> mainWindowName;
    };
    constexpr uint16_t kUser = 1;
    const Case cases[] = {
        {"no file", false, nullptr, "", false, true, 0xFFFF, "", std::nullopt},
        {"no section", true, nullptr, "", false, true, 0xFFFF, "", std::nullopt},
        {"user and password", true, "op", "Secret", false, true, kUser, "op", "op"},
        {"password in other case", true, "op", "SECRET", false, true, kUser, "op", "op"},
        {"name in other case", true, "OP", "secret", false, true, kUser, "op", "op"},
        {"wrong password", true, "op", "Secrets", false, false, 0, "op", std::nullopt},
        {"unknown user", true, "guest", "x", false, false, 0, "guest", std::nullopt},
        {"name too long", true, "n123456789n123456789n123456789n123456789", "x", false, false, 0, "",
         std::nullopt},
        {"password too long", true, "op", std::string(40, 'p'), false, false, 0, "", std::nullopt},
        {"alarm, wrong password", true, "op", "bad", true, true, 0xFFFF, "", ""},
        {"alarm, no section", true, nullptr, "", true, true, 0xFFFF, "", ""},
    };
    for (const Case& c : cases) {
        if (c.file)
            WriteAutoLink(c.name, c.password);
        else
            fs::remove(station.Root() / "data" / "autolink.dat");
        owner.emergency = c.emergency;
        owner.userName.reset();
        EXPECT_EQ(list.Load(kSite), c.result) << c.what;
        const bool user = c.rights == kUser;
        EXPECT_EQ(list.GetPsa(kSite), user ? 0x1234 : c.rights) << c.what;
        EXPECT_EQ(list.GetPsa1(kSite), user ? 0x8002 : c.rights) << c.what;
        EXPECT_EQ(list.GetCamState(kSite), user ? 0x00FF : c.rights) << c.what;
        EXPECT_EQ(list.GetUserName(kSite), c.userName) << c.what;
        EXPECT_EQ(owner.userName, c.mainWindowName) << c.what;
    }
    EXPECT_EQ(list.GetCount(), 1) << "an entry is replaced by each load of its site";
}

TEST_F(AutoLinkListTest, ASiteNeverLoadedHasNothing) {
    WriteAutoLink("op", "Secret");
    ASSERT_TRUE(list.Load(kSite));
    for (const char* id : {"0000002", "", "0000001 "}) {
        EXPECT_EQ(list.GetPsa(id), 0) << id;
        EXPECT_EQ(list.GetPsa1(id), 0) << id;
        EXPECT_EQ(list.GetCamState(id), 0) << id;
        EXPECT_EQ(list.GetUserName(id), "") << id;
        tagAUTO_LINK_INFO info{};
        EXPECT_FALSE(list.Lookup(id, info)) << id;
    }
}

TEST_F(AutoLinkListTest, AUserFileThatCannotBeReadAcceptsNoUser) {
    WriteAutoLink("op", "Secret");
    // The site supplied no User_Org.dat: its User.Dat is read, and there is none.
    contexts.SetExpiryState(0, 0);
    EXPECT_FALSE(list.Load(kSite));
    EXPECT_EQ(list.GetPsa1(kSite), 0);
    // OEM variant 202 reads User.Dat too.
    contexts.SetExpiryState(0, 1);
    owner.oemType = 202;
    EXPECT_FALSE(list.Load(kSite));
    owner.oemType = 0;
    EXPECT_TRUE(list.Load(kSite));
    EXPECT_EQ(list.GetPsa(kSite), 0x1234);
}

} // namespace

TEST_F(AutoLinkListTest, AnAlarmsEveryRightEndsWithItsSlot) {
    WriteAutoLink("op", "Secret");
    // The alarm's slot: every right, whoever the file names; its end leaves no entry at all.
    owner.emergency = true;
    ASSERT_TRUE(list.Load(kSite));
    ASSERT_EQ(list.GetPsa(kSite), 0xFFFF);
    list.EndEmergency(kSite);
    tagAUTO_LINK_INFO info{};
    EXPECT_FALSE(list.Lookup(kSite, info));
    EXPECT_EQ(list.GetPsa1(kSite), 0);
    EXPECT_EQ(list.GetCamState(kSite), 0);

    // Loaded since for a slot no alarm connected: the end of the alarm's slot leaves it as it is.
    owner.emergency = true;
    ASSERT_TRUE(list.Load(kSite));
    owner.emergency = false;
    ASSERT_TRUE(list.Load(kSite));
    list.EndEmergency(kSite);
    EXPECT_EQ(list.GetPsa(kSite), 0x1234);
    EXPECT_EQ(list.GetUserName(kSite), "op");
    // A site no alarm ever connected is not touched either.
    list.EndEmergency("0000002");
    EXPECT_EQ(list.GetCount(), 1);
}
