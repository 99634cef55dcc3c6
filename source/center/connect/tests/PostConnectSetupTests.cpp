// The set-up after a site's connect, against the fake site: the files asked for and their order,
// Connected.dat as written and uploaded, the refusals of the login and of the user, and the OEM
// variant without user files. Also the port and site-ID rules of the procedures.
#include "source/center/connect/ConnectProcedure.h"
#include "source/center/connect/ConnectedFile.h"
#include "source/center/connect/PostConnectSetup.h"

#include "platform/base/Settings.h"
#include "source/center/session/ServiceCodes.h"
#include "source/center/session/ServiceManager.h"
#include "source/center/session/tests/SessionTestSupport.h"
#include "source/center/users/UserExpiryList.h"
#include "testing/TempStation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

using session_test::SiteFixture;

constexpr const char* kSiteId = "S0001";

// The bytes of an INI line as the client's INI files store it: upper-case hex, then 0D 0D 0A.
std::string HexLine(const std::string& text) {
    // Two digits for each byte, high half first: "ip=" becomes "69703D". The line end is written
    // raw, not as hex. Reading the characters as unsigned keeps the index within 0 to 15 for bytes
    // above 127.
    static const char* digits = "0123456789ABCDEF";
    std::string line;
    for (unsigned char c : text) {
        line += digits[c >> 4];
        line += digits[c & 15];
    }
    return line + "\r\r\n";
}

// A set-up whose user check answers what the test says, so the refusal path is seen on its own.
class ScriptedSetup : public CPostConnectSetup {
public:
    using CPostConnectSetup::CPostConnectSetup;
    // 0 lets the user pass; any other value is the message ID the set-up is to end with.
    // checkedUser stays empty as long as the check is not called, which tests use to see that it
    // was skipped.
    uint32_t refusal = 0;
    std::string checkedUser;

protected:
    // Replaces the judgement alone. Fetching the lists, choosing the user and acting on the answer
    // remain those of CPostConnectSetup; tests of the real judgement use that class directly.
    uint32_t CheckUserValidity(const std::string&, const std::string& user) override {
        checkedUser = user;
        return refusal;
    }
};

class PostConnectSetupTest : public SiteFixture {
protected:
    // The base set-up goes first, because everything after it works on the base's station and
    // site. One folder serves as the source of the files the site gives and as the target of
    // uploads, so an uploaded Connected.dat is found in it.
    void SetUp() override {
        SiteFixture::SetUp();
        siteFiles = station.Root() / "site-files";
        std::filesystem::create_directories(siteFiles);
        site.UpdateState([&](fakesite::SiteState& state) { state.filesFolder = siteFiles; });
        // Not every file the set-up asks for is put here: CCSetup.dat, CBackTel.dat, Capture.dat,
        // vsinfo.vif, etc.dat and PTZUser.dat are missing. The set-up must ask for them and still
        // end with 0.
        for (const char* name :
             {"User_Org.dat", "UExpired.dat", "SysInfo.dat", "HWSetup.dat", "ACSetup.dat", "WaterMark.dat"})
            PutSiteFile(name, std::string("content of ") + name);
        // The auto-login user of the site.
        std::filesystem::create_directories(station.Root() / "data");
        // The stream is a temporary, closed at the end of the statement, so the file is complete
        // before a session reads it.
        std::ofstream(station.Root() / "data" / "autolink.dat", std::ios::binary)
            << HexLine("[s0001]") << HexLine("name=Operator");
    }
    // The session is a member and would otherwise outlive the base's TearDown. Ending it first
    // closes the client's side while the fixture is still whole.
    void TearDown() override {
        session.reset();
        SiteFixture::TearDown();
    }
    // A fresh session: a session keeps the refusals of its logins.
    void NewSession() { session = std::make_unique<CServiceManager>(); }
    // Opening for output truncates, so a second call with the same name replaces the file; the
    // expiry test relies on this for each case.
    void PutSiteFile(const std::string& name, const std::string& bytes) {
        std::ofstream(siteFiles / name, std::ios::binary) << bytes;
    }
    // Takes the raw pointer of the current session. Call it after NewSession: a request made
    // earlier would point to the destroyed session.
    CPostConnectRequest Request() {
        CPostConnectRequest request;
        request.session = session.get();
        request.siteId = kSiteId;
        request.password = fakesite::kSitePassword;
        request.address = "127.0.0.1";
        request.autoLinkPath = (station.Root() / "data" / "autolink.dat").string();
        return request;
    }
    // Connects the fixture's session and then runs the set-up on it, so the set-up's request must
    // hold that same session. Connect is expected to give 0 even where the site refuses the login;
    // such a refusal comes out of the set-up's result.
    CPostConnectResult Run(ScriptedSetup& setup) {
        EXPECT_EQ(session->Connect("127.0.0.1", kSiteId), 0);
        return setup.Run(cancel);
    }
    // What the site was asked, in order: file names for 400, "<code>" for the other requests.
    std::vector<std::string> Requests() {
        std::vector<std::string> asked;
        // Turns the received frames into short readable names, so that a test can compare a whole
        // conversation as one list. Video frames are left out because they are not part of the
        // set-up's questions.
        for (const fakesite::ReceivedFrame& frame : site.Received()) {
            if (frame.video)
                continue;
            if (frame.code == SVC_FILE_GET) {
                // The file name is at the start of the binary part. strnlen ends it at the first
                // zero byte, or at the end of the data if there is none.
                const auto* name = reinterpret_cast<const char*>(frame.binary.data());
                asked.emplace_back(name, strnlen(name, frame.binary.size()));
            } else if (frame.code == SVC_FILE_PUT) {
                // An upload of any other file shows as "put ?", so it makes the comparison fail
                // instead of passing unseen.
                asked.push_back(frame.text.find("Connected.dat") != std::string::npos ? "put Connected.dat"
                                                                                      : "put ?");
            } else {
                asked.push_back("<" + std::to_string(frame.code) + ">");
            }
        }
        return asked;
    }
    // The client's own folder for the site, as opposed to siteFiles, which is the site's side.
    // Tests compare the two to tell a file kept here from one uploaded.
    std::filesystem::path SiteFolder() const { return station.Root() / "dizude" / kSiteId; }

    std::filesystem::path siteFiles;
    std::unique_ptr<CServiceManager> session = std::make_unique<CServiceManager>();
    // Passed to each run and not set by these tests, so every set-up here ends by its own result.
    std::atomic<bool> cancel{false};
    std::vector<uint32_t> steps;
};

TEST_F(PostConnectSetupTest, AsksForTheFilesInOrderAndLeavesConnectedDatAtTheSite) {
    ScriptedSetup setup(Request(), [&](uint32_t step) { steps.push_back(step); });
    const CPostConnectResult result = Run(setup);

    EXPECT_EQ(result.resultCode, 0);
    // 1 goes with a user who was checked and passed; the runs without user files below expect 0.
    EXPECT_EQ(result.expiryState, 1);
    EXPECT_EQ(setup.checkedUser, "operator"); // values read from an INI file come back in lower case
    EXPECT_TRUE(result.hwLoaded);
    EXPECT_TRUE(result.acLoaded);
    EXPECT_TRUE(result.watermarkRead);
    // The watermark is a raw buffer with no length to go by, so the first 12 bytes of "content of
    // WaterMark.dat" are compared, which reaches the W of the name.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(result.watermarkSetting), 12), "content of W");
    EXPECT_EQ(result.qtxId, "QTX-0001");
    EXPECT_EQ(steps, (std::vector<uint32_t>{IDS_CONNECT_CHECKING, IDS_CONNECT_RECEIVING}));

    // The site's time is asked for twice once its expiry list is in: the minute's validity check
    // judges by that answer.
    const std::vector<std::string> expected = {
        "<200>",       "User_Org.dat", "UExpired.dat", "<791>",       "<791>",         "put Connected.dat",
        "SysInfo.dat", "HWSetup.dat",  "ACSetup.dat",  "CCSetup.dat", "CBackTel.dat",  "Capture.dat",
        "vsinfo.vif",  "etc.dat",      "<610>",        "PTZUser.dat", "WaterMark.dat", "<830>",
        "<433>"};
    // Compared as a whole, so an extra, missing or moved request fails. Connected.dat goes out
    // after the validity check and before the first settings file, so a refused user leaves no
    // trace at the site.
    EXPECT_EQ(Requests(), expected);

    // Connected.dat, here and at the site: this station's address and the auto-login user.
    const std::string bytes = HexLine("[updated]") + HexLine("ip=" + CConnectedFile::LocalStationAddress()) +
                              HexLine("username=operator");
    EXPECT_EQ(testing_support::TempStation::ReadFile(SiteFolder() / "Connected.dat"), bytes);
    EXPECT_EQ(testing_support::TempStation::ReadFile(siteFiles / "Connected.dat"), bytes);
    // The expected bytes are built from the same address, so an empty one would match on both
    // sides. This line rules that out.
    EXPECT_FALSE(CConnectedFile::LocalStationAddress().empty());
}

TEST_F(PostConnectSetupTest, WithoutUserFilesOrInTheVariantWithoutThemNoUserIsCheckedAndNothingIsLeft) {
    struct Case {
        const char* what;
        int oem;
        bool siteHasUserOrg;
        std::vector<std::string> head; // the requests up to SysInfo.dat
        bool ptzUser;
    };
    // The order matters: the second case deletes User_Org.dat for the rest of the test, while the
    // first needs it there to show that variant 202 goes to User.Dat without asking for it. A site
    // lacking the file is asked for it first and for User.Dat next.
    const Case cases[] = {
        {"variant 202", kOemNoUserFiles, true, {"<200>", "User.Dat", "SysInfo.dat"}, false},
        {"site without User_Org.dat", 0, false, {"<200>", "User_Org.dat", "User.Dat", "SysInfo.dat"}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (!c.siteHasUserOrg)
            std::filesystem::remove(siteFiles / "User_Org.dat");
        site.ClearReceived();
        CPostConnectRequest request = Request();
        request.oemType = c.oem;
        ScriptedSetup setup(request, nullptr);
        // Would turn the result into -3 if the check were called, so the 0 expected below proves
        // that it was not.
        setup.refusal = IDS_USER_EXPIRED; // never asked
        const CPostConnectResult result = Run(setup);
        EXPECT_EQ(result.resultCode, 0);
        EXPECT_EQ(result.expiryState, 0);
        const std::vector<std::string> asked = Requests();
        // Stops the test when too few requests came, because the range taken below would run past
        // the end of the list.
        ASSERT_GE(asked.size(), c.head.size());
        EXPECT_EQ(std::vector<std::string>(asked.begin(), asked.begin() + c.head.size()), c.head);
        EXPECT_EQ(std::count(asked.begin(), asked.end(), "PTZUser.dat"), c.ptzUser ? 1 : 0);
        EXPECT_FALSE(std::filesystem::exists(siteFiles / "Connected.dat"));
        EXPECT_FALSE(std::filesystem::exists(SiteFolder() / "Connected.dat"));
        NewSession();
    }
}

TEST_F(PostConnectSetupTest, AnInvalidUserEndsTheSetUpWithMinusThreeAndTheMessageAlwaysShown) {
    for (const uint32_t refusal : {IDS_USER_EXPIRED, IDS_USER_NOT_ACTIVE, IDS_USER_OUTSIDE_WINDOW}) {
        SCOPED_TRACE(refusal);
        site.ClearReceived();
        // Comes before Request, which copies the session's pointer. The previous pass left its
        // session closed by a refusal.
        NewSession();
        CPostConnectRequest request = Request();
        request.automaticRetry = true; // a refused user is told even then
        ScriptedSetup setup(request, [&](uint32_t step) { steps.push_back(step); });
        setup.refusal = refusal;
        const CPostConnectResult result = Run(setup);
        EXPECT_EQ(result.resultCode, -3);
        EXPECT_EQ(result.messageId, refusal);
        // Differs from a refused login, where an automatic retry suppresses the message.
        EXPECT_TRUE(result.showMessage);
        EXPECT_FALSE(session->IsConnected());
        EXPECT_FALSE(session->IsBusy());
        // The site-time requests may still be on their way when the refusal closes the links.
        std::vector<std::string> asked = Requests();
        // How many of these requests arrive depends on timing, so they are taken out and the rest
        // is compared exactly. Nothing may follow UExpired.dat: neither the upload nor a settings
        // file.
        std::erase(asked, "<791>");
        EXPECT_EQ(asked, (std::vector<std::string>{"<200>", "User_Org.dat", "UExpired.dat"}));
        EXPECT_FALSE(std::filesystem::exists(siteFiles / "Connected.dat"));
        // steps gathers the reports of all three passes, so just the latest is looked at.
        EXPECT_EQ(steps.back(), IDS_CONNECT_DISCONNECTED);
    }
}

// One user's validity record as UExpired.dat holds it.
std::string ExpiryRecord(const char* name, int y0, int m0, int d0, int y1, int m1, int d1, int h0, int h1) {
    // Zeroed first, so the fields not set here and the rest of the name are zero. Copying at most
    // one byte less than the field keeps the name terminated.
    tagUSER_EXPIRY e{};
    std::strncpy(e.name, name, sizeof(e.name) - 1);
    // Years are counted from 1970: 2024 is stored as 54. Months and days are stored as they are,
    // with 1 for January.
    e.startYear = int16_t(y0 - 1970);
    e.startMonth = int16_t(m0);
    e.startDay = int16_t(d0);
    e.endYear = int16_t(y1 - 1970);
    e.endMonth = int16_t(m1);
    e.endDay = int16_t(d1);
    e.startHour = int16_t(h0);
    e.endHour = int16_t(h1);
    // The structure's bytes in memory are the file's record, so a single record is a complete list
    // with one user.
    return std::string(reinterpret_cast<const char*>(&e), sizeof(e));
}

TEST_F(PostConnectSetupTest, TheSitesExpiryListJudgedByTheSitesClockRefusesTheUser) {
    // The site's clock as its login reports it: 2024-03-31 16:00.
    fakesite::LoginScript login;
    // The year is little-endian at offset 4: E8 07 is 0x07E8, or 2024. Month 3, day 31 and hour 16
    // follow. A fixed site clock makes the outcome independent of the day the test runs.
    login.timeZone = std::array<uint8_t, 16>{0, 0, 0, 0, 0xE8, 0x07, 3, 31, 16, 0, 0};
    site.SetLogin(login);
    struct Case {
        const char* what;
        std::string record;
        int result;
        uint32_t message;
    };
    // Each record misses the clock, 31 March at 16:00, in one way: it ends on 30 March, starts on
    // 1 April, or covers the date but allows hours 8 to 12. The valid one covers both the date and
    // the hour.
    const Case cases[] = {
        {"valid", ExpiryRecord("OPERATOR", 2024, 3, 1, 2024, 4, 30, 8, 18), 0, 0},
        {"expired", ExpiryRecord("operator", 2024, 3, 1, 2024, 3, 30, 8, 18), -3, IDS_USER_EXPIRED},
        {"not yet active", ExpiryRecord("operator", 2024, 4, 1, 2024, 4, 30, 8, 18), -3, IDS_USER_NOT_ACTIVE},
        {"outside the daily window", ExpiryRecord("operator", 2024, 3, 1, 2024, 4, 30, 8, 12), -3,
         IDS_USER_OUTSIDE_WINDOW},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PutSiteFile("UExpired.dat", c.record);
        NewSession();
        // The real class, so the answer comes from the fetched list and the site's time. The step
        // callback may be null.
        CPostConnectSetup setup(Request(), nullptr);
        ASSERT_EQ(session->Connect("127.0.0.1", kSiteId), 0);
        const CPostConnectResult result = setup.Run(cancel);
        EXPECT_EQ(result.resultCode, c.result);
        EXPECT_EQ(result.messageId, c.message);
        // Connected.dat is kept for an accepted user alone. It is removed after each case, or the
        // file of the first, valid case would still be there for the refused ones.
        EXPECT_EQ(std::filesystem::exists(SiteFolder() / "Connected.dat"), c.result == 0);
        std::filesystem::remove(SiteFolder() / "Connected.dat");
    }
}

// The site's validity list cannot be fetched: the list of an earlier connect is not kept to judge
// the user by. No list leaves the user without an entry, who passes at connect.
TEST_F(PostConnectSetupTest, AValidityListThatCannotBeFetchedLeavesNoEarlierListToJudgeBy) {
    // The site's clock as its login reports it: 2024-03-31 16:00.
    fakesite::LoginScript login;
    login.timeZone = std::array<uint8_t, 16>{0, 0, 0, 0, 0xE8, 0x07, 3, 31, 16, 0, 0};
    site.SetLogin(login);
    // Every call gets a new session, but the site folder on disk is shared. That folder is the one
    // way a list from the first connect could reach the second.
    const auto connect = [&] {
        NewSession();
        CPostConnectSetup setup(Request(), nullptr);
        EXPECT_EQ(session->Connect("127.0.0.1", kSiteId), 0);
        return setup.Run(cancel);
    };
    // The first connect finds the user expired and keeps the site's list in the site folder.
    PutSiteFile("UExpired.dat", ExpiryRecord("operator", 2024, 3, 1, 2024, 3, 30, 8, 18));
    // These assertions set the stage: the list must have refused the user and must be in the site
    // folder. Without both, a pass on the second connect would prove nothing.
    CPostConnectResult result = connect();
    ASSERT_EQ(result.resultCode, -3);
    ASSERT_EQ(result.messageId, IDS_USER_EXPIRED);
    ASSERT_TRUE(std::filesystem::exists(SiteFolder() / "UExpired.dat"));
    // Now the site cannot give its list.
    std::filesystem::remove(siteFiles / "UExpired.dat");
    site.ClearReceived();
    result = connect();
    EXPECT_EQ(result.resultCode, 0);
    EXPECT_EQ(result.messageId, 0u);
    // Still 1, as for a user who was checked and passed: a missing list does not count as a site
    // without user files.
    EXPECT_EQ(result.expiryState, 1);
    const auto asked = Requests();
    EXPECT_NE(std::find(asked.begin(), asked.end(), "UExpired.dat"), asked.end()) << "the list was asked for";
    EXPECT_FALSE(std::filesystem::exists(SiteFolder() / "UExpired.dat")) << "no list from before is left";
    EXPECT_TRUE(std::filesystem::exists(SiteFolder() / "Connected.dat"));
}

TEST_F(PostConnectSetupTest, AnEmergencyConnectionChecksNoUserAndLeavesAnEmptyUserName) {
    CPostConnectRequest request = Request();
    request.emergency = true;
    ScriptedSetup setup(request, nullptr);
    // Would end the set-up with -3 if an emergency connection asked the check after all.
    setup.refusal = IDS_USER_EXPIRED;
    const CPostConnectResult result = Run(setup);
    EXPECT_EQ(result.resultCode, 0);
    EXPECT_TRUE(setup.checkedUser.empty());
    // The file is still uploaded, with the station's address. The user line stays in place with
    // nothing after the equals sign, although autolink.dat names a user.
    EXPECT_EQ(testing_support::TempStation::ReadFile(siteFiles / "Connected.dat"),
              HexLine("[updated]") + HexLine("ip=" + CConnectedFile::LocalStationAddress()) +
                  HexLine("username="));
}

TEST_F(PostConnectSetupTest, ARefusedLoginGivesMinusThreeWithTheReasonsText) {
    struct Case {
        const char* what;
        fakesite::LoginScript login;
        int oem;
        bool automaticRetry;
        uint32_t message;
    };
    // Each script changes one answer of an otherwise normal login. For the wrong password it is
    // the site that expects another one, so the request stays the same in all cases.
    fakesite::LoginScript wrongPassword;
    wrongPassword.password = "other";
    fakesite::LoginScript full;
    full.overc = 1;
    fakesite::LoginScript setupMode;
    setupMode.setup = 1;
    fakesite::LoginScript noConnection;
    noConnection.noModem = 1;
    // The three setup-mode rows share one script and differ in the variant alone: 203 and 202 have
    // texts of their own, and another variant such as 7 gets the general one.
    const Case cases[] = {
        {"wrong password", wrongPassword, 0, false, IDS_CONNECT_LOGIN_FAILED},
        {"site full", full, 0, false, IDS_CONNECT_SITE_FULL},
        {"setup mode, variant 203", setupMode, 203, false, 64663},
        {"setup mode, variant 202", setupMode, 202, false, 65404},
        {"setup mode, other variant", setupMode, 7, false, 64624},
        {"no connection", noConnection, 0, false, IDS_CONNECT_NO_CONNECTION},
        {"automatic retry", wrongPassword, 0, true, IDS_CONNECT_LOGIN_FAILED},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        site.SetLogin(c.login);
        site.ClearReceived();
        NewSession();
        CPostConnectRequest request = Request();
        request.oemType = c.oem;
        request.automaticRetry = c.automaticRetry;
        ScriptedSetup setup(request, nullptr);
        const CPostConnectResult result = Run(setup);
        EXPECT_EQ(result.resultCode, -3);
        EXPECT_EQ(result.messageId, c.message);
        // An automatic retry keeps the message ID but asks for no message box, so nobody has to
        // dismiss one at each attempt.
        EXPECT_EQ(result.showMessage, !c.automaticRetry);
        EXPECT_FALSE(session->IsConnected());
        EXPECT_FALSE(session->IsBusy());
        // The login is the one request the site sees. No file may be asked for once it has been
        // refused.
        EXPECT_EQ(Requests(), std::vector<std::string>{"<200>"});
    }
}

// --- the procedures' rules ---

TEST(ConnectProcedureRules, AControlPortThatIsNoPortIsReplacedBy8080WrittenBack) {
    testing_support::TempStation station;
    struct Case {
        const char* stored;
        uint16_t port;
        const char* after;
    };
    // Reading stops at the first character that is no digit, after leading blanks: " 8081" and
    // "8082x" are accepted and their stored text stays as it was. Zero, a negative number, text,
    // an empty value and 70000, which is above 65535, give 8080.
    const Case cases[] = {{"9000", 9000, "9000"},   {"0", 8080, "8080"},     {"abc", 8080, "8080"},
                          {"-5", 8080, "8080"},     {"70000", 8080, "8080"}, {"", 8080, "8080"},
                          {" 8081", 8081, " 8081"}, {"8082x", 8082, "8082x"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        plat::Settings::SetString(plat::Hive::LocalMachine, CConnectProcedure::kPortKey,
                                  CConnectProcedure::kControlPortValue, c.stored);
        // Reading has a side effect: it writes the replacement back. It must therefore come before
        // the look at the stored value below.
        EXPECT_EQ(CConnectProcedure::ReadControlPort(), c.port);
        EXPECT_EQ(plat::Settings::GetString(plat::Hive::LocalMachine, CConnectProcedure::kPortKey,
                                            CConnectProcedure::kControlPortValue),
                  c.after);
    }
}

TEST(ConnectProcedureRules, TheSitePasswordIsASettingWith9157ByDefault) {
    testing_support::TempStation station;
    EXPECT_EQ(CConnectProcedure::DefaultSitePassword(), "9157");
    plat::Settings::SetString(plat::Hive::LocalMachine, CConnectProcedure::kConnectKey,
                              CConnectProcedure::kSitePasswordValue, "4321");
    // The second call sees the new value, so the password is read from the settings each time and
    // not kept from the first call.
    EXPECT_EQ(CConnectProcedure::DefaultSitePassword(), "4321");
}

TEST(ConnectProcedureRules, OnlyAPlainNameIsASiteId) {
    for (const char* good : {"S0001", "site-7", "A.B"})
        EXPECT_TRUE(CConnectProcedure::IsPlainSiteId(good)) << good;
    // The ID becomes a folder name under the station, so a separator or a dot name would lead out
    // of that folder. The backslash is refused as well as the slash, while a dot inside a name, as
    // in "A.B", is allowed.
    for (const char* bad : {"", ".", "..", "../x", "a/b", "a\\b", "/etc"})
        EXPECT_FALSE(CConnectProcedure::IsPlainSiteId(bad)) << bad;
}

} // namespace
