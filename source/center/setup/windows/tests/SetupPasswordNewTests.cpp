// The users and rights page in a plain property sheet against the fake site: a user file that
// could not be downloaded refuses every change, a new user is stored in lower case and uploaded
// with its validity and PTZ priority, a changed user keeps his password when the edits stay
// empty, a validity that fails a check is refused with that check's words and changes nothing, a
// changed user's first day moves to now while his last day is still to come, and the master rules
// and the logged-in user's own account are guarded on OK and Delete.
#include "source/center/setup/windows/SetupPasswordNew.h"

#include "platform/strings/ResString.h"
#include "platform/ui/DateTimeCtrl.h"
#include "platform/ui/PropertySheet.h"
#include "source/center/common/IniStore.h"
#include "source/center/tools/ptz/PtzUserPriority.h"
#include "source/center/users/windows/tests/UsersUiFixture.h"
#include "testing/ui/Input.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace {

namespace fs = std::filesystem;

class UsersPageTest : public users_ui_test::SiteWindowTest {
protected:
    void SetUp() override {
        SiteWindowTest::SetUp();
        context.productTitle = "Dizude";
        context.loginUser = "admin";
        context.loginPsa1 = PSA1_MASTER;
        context.cameraInUse[0] = context.cameraInUse[1] = true;
    }
    // A user of the site's list: name, password, psa and psa1.
    using Account = std::tuple<std::string, std::string, int, int>;
    static Account Admin() { return {"admin", "Adm1n", static_cast<int16_t>(0xFFFF), PSA1_MASTER}; }
    static Account Guard() { return {"guard", "G0", 0x0001, PSA1_SEARCH}; }
    static Account Master(const std::string& name, bool passwordSetup) {
        return {name, "M", passwordSetup ? PSA_PASSWORD_SETUP : 0, PSA1_MASTER};
    }
    // The site's user list: a master "admin" with Password Setup, a plain "guard", one master more.
    void SiteUsers(bool withSecondMaster = true) const {
        std::vector<Account> users = {Admin(), Guard()};
        if (withSecondMaster)
            users.push_back(Master("chief", true));
        SiteUsers(users);
    }
    void SiteUsers(const std::vector<Account>& users) const {
        CIniStore file((siteFiles / "User_Org.Dat").string());
        file.SetValueInt("userinfo", "count", static_cast<int>(users.size()), true);
        for (size_t i = 0; i < users.size(); ++i)
            file.SetValue("userinfo", "name" + std::to_string(i + 1), std::get<0>(users[i]), true);
        for (const auto& [name, password, psa, psa1] : users) {
            file.SetValue(name, "password", password, true);
            file.SetValue(name, "group", "", true);
            file.SetValueInt(name, "camstate", 3, true);
            file.SetValueInt(name, "psa", psa, true);
            file.SetValueInt(name, "psa1", psa1, true);
        }
        ASSERT_TRUE(file.WriteFile());
    }
    // Connected at 10:00:00 of 2024-03-10 by the site's clock, with the validity list the connect
    // fetched: the default entry and the entries given.
    void Start(bool expiryFile = true, const std::vector<tagUSER_EXPIRY>& validity = {}) {
        Connect(users_ui_test::ClockBlock(1710064800u, 2024, 3, 10, 10, 0, 0));
        contexts.SetExpiryState(0, 1);
        if (expiryFile)
            FetchedValidity(validity);
    }
    // The validity list as the connect fetched it into the site folder, which the page reads when it
    // opens: the default entry and the entries given.
    void FetchedValidity(const std::vector<tagUSER_EXPIRY>& validity) const {
        tagUSER_EXPIRY none{};
        std::strcpy(none.name, "logout");
        none.noLimit = 1;
        std::string bytes(reinterpret_cast<const char*>(&none), sizeof none);
        for (const tagUSER_EXPIRY& entry : validity)
            bytes.append(reinterpret_cast<const char*>(&entry), sizeof entry);
        station.WriteFile(fs::relative(siteFolder / "UExpired.dat", station.Root()), bytes);
    }
    // The boxes asked from the given one on, each as its text and caption.
    std::vector<std::pair<std::string, std::string>> BoxWordsFrom(size_t first) const {
        const auto all = BoxWords();
        return {all.begin() + static_cast<std::ptrdiff_t>(std::min(first, all.size())), all.end()};
    }
    // A validity entry: the first and last days (year, month, day) and the daily time.
    static tagUSER_EXPIRY Validity(const char* name, std::array<int, 3> first, std::array<int, 3> last,
                                   int startHour = 8, int endHour = 18, bool never = false) {
        tagUSER_EXPIRY entry{};
        std::strncpy(entry.name, name, sizeof entry.name - 1);
        entry.startYear = static_cast<int16_t>(first[0] - 1970);
        entry.startMonth = static_cast<int16_t>(first[1]);
        entry.startDay = static_cast<int16_t>(first[2]);
        entry.endYear = static_cast<int16_t>(last[0] - 1970);
        entry.endMonth = static_cast<int16_t>(last[1]);
        entry.endDay = static_cast<int16_t>(last[2]);
        entry.startHour = static_cast<int16_t>(startHour);
        entry.endHour = static_cast<int16_t>(endHour);
        entry.noLimit = never ? 1 : 0;
        return entry;
    }
    // The validity list as the site holds it after the page's uploads, judged at the page's now.
    CUserExpiryList SiteValidity() const {
        CUserExpiryList expiry(siteFiles.string() + "/", MakeSiteClock(2024, 3, 10, 10, 0, 0));
        EXPECT_EQ(expiry.Load(), 1);
        return expiry;
    }
    static void SetPicker(CWnd& page, int id, int year, int month, int day, int hour = 0, int minute = 0) {
        const SYSTEMTIME time{static_cast<WORD>(year), static_cast<WORD>(month),  0, static_cast<WORD>(day),
                              static_cast<WORD>(hour), static_cast<WORD>(minute), 0, 0};
        ASSERT_TRUE(static_cast<CDateTimeCtrl*>(page.GetDlgItem(id))->SetTime(&time));
    }
    static SYSTEMTIME Picker(CWnd& page, int id) {
        SYSTEMTIME time{};
        static_cast<CDateTimeCtrl*>(page.GetDlgItem(id))->GetTime(&time);
        return time;
    }
    static int RowOf(CWnd& page, const std::string& name) {
        const std::vector<std::string> rows = Rows(page);
        return static_cast<int>(std::find(rows.begin(), rows.end(), name) - rows.begin());
    }
    // Runs the page in a plain sheet; the action works the page.
    // Boxes asked while the page opens come before the sheet's modal run.
    void RunPage(const std::function<void(CSetupPasswordNew&)>& action, int boxes = 0, int openingBoxes = 0) {
        CSetupPasswordNew page(CurrentSiteHandle(), context);
        for (int i = 0; i < openingBoxes; ++i)
            prompter.AnswerMessageBox(IDOK);
        prompter.AnswerModal(IDCANCEL, [&](CWnd&) { action(page); });
        for (int i = 0; i < boxes; ++i)
            prompter.AnswerMessageBox(IDOK);
        CPropertySheet sheet("Setup");
        sheet.AddPage(&page);
        sheet.DoModal();
    }
    static std::vector<std::string> Rows(CWnd& page) {
        auto& list = *static_cast<CListCtrl*>(page.GetDlgItem(CSetupPasswordNew::IDC_USER_LIST));
        std::vector<std::string> rows;
        for (int r = 0; r < list.GetItemCount(); ++r)
            rows.push_back(list.GetItemText(r, 0));
        return rows;
    }
    static void ClickRow(CWnd& page, int row) {
        auto& list = *static_cast<CListCtrl*>(page.GetDlgItem(CSetupPasswordNew::IDC_USER_LIST));
        CRect rect;
        ASSERT_TRUE(list.GetItemRect(row, &rect, LVIR_BOUNDS));
        testing_ui::Click(list, rect.CenterPoint());
    }
    bool Uploaded() const {
        const auto frames = site.Received();
        return std::any_of(frames.begin(), frames.end(), [](const auto& f) { return f.code == 403; });
    }
    // The boxes asked, each as its text and caption.
    std::vector<std::pair<std::string, std::string>> BoxWords() const {
        std::vector<std::pair<std::string, std::string>> words;
        for (const auto& box : prompter.Boxes())
            words.emplace_back(box.text, box.caption);
        return words;
    }
    static std::pair<std::string, std::string> Said(UINT text, UINT caption) {
        return {LoadResString(text), LoadResString(caption)};
    }
    std::vector<std::string> BoxTexts() const {
        std::vector<std::string> texts;
        for (const auto& box : prompter.Boxes())
            texts.push_back(box.text);
        return texts;
    }
    static tagUSER_INFO SiteUser(const fs::path& file, const std::string& name) {
        tagUSER_INFO info{};
        EXPECT_EQ(ReadUserRecord(file.string(), name, &info), 1) << name;
        return info;
    }

    USERS_PAGE_CONTEXT context;
};

TEST_F(UsersPageTest, AUserListThatCouldNotBeDownloadedRefusesEveryChange) {
    Start(); // the site serves no user file
    RunPage(
        [&](CSetupPasswordNew& page) {
            EXPECT_TRUE(page.IsRefusingEdits());
            EXPECT_EQ(Rows(page), std::vector<std::string>{"LOGOUT"});
            EXPECT_FALSE(page.GetDlgItem(CSetupPasswordNew::IDC_APPLY)->IsWindowEnabled());
            site.ClearReceived();
            page.SendMessage(WM_COMMAND, MAKEWPARAM(CSetupPasswordNew::IDC_APPLY, BN_CLICKED), 0);
            page.SendMessage(WM_COMMAND, MAKEWPARAM(CSetupPasswordNew::IDC_SEND, BN_CLICKED), 0);
            EXPECT_FALSE(Uploaded()) << "the site's users are not replaced by LOGOUT alone";
        },
        1, 1); // said at opening and again on OK
    EXPECT_EQ(BoxTexts(), (std::vector<std::string>{LoadResString(27241), LoadResString(27241)}));
    EXPECT_FALSE(fs::exists(siteFiles / "User_Org.Dat"));
}

TEST_F(UsersPageTest, ANewUserIsStoredInLowerCaseAndUploadedWithItsValidityAndPriority) {
    SiteUsers();
    Start();
    RunPage(
        [&](CSetupPasswordNew& page) {
            EXPECT_FALSE(page.IsRefusingEdits());
            EXPECT_EQ(Rows(page), (std::vector<std::string>{"admin", "guard", "chief", "LOGOUT"}));
            EXPECT_EQ(page.GetDlgItemText(CSetupPasswordNew::IDC_PASSWORD), "")
                << "stored passwords are not shown";
            ASSERT_TRUE(testing_ui::ClickControl(page, CSetupPasswordNew::IDC_ADD_USER));
            EXPECT_EQ(page.GetEditMode(), 1);
            EXPECT_EQ(page.IsDlgButtonChecked(CSetupPasswordNew::IDC_NEVER), static_cast<UINT>(BST_CHECKED))
                << "a master adds users that never expire unless told otherwise";
            // "admin" in any case does nothing; a name that exists in other capitals is refused.
            page.SetDlgItemText(CSetupPasswordNew::IDC_USER_NAME, "ADMIN");
            ASSERT_TRUE(testing_ui::ClickControl(page, CSetupPasswordNew::IDC_APPLY));
            page.SetDlgItemText(CSetupPasswordNew::IDC_USER_NAME, "Guard");
            ASSERT_TRUE(testing_ui::ClickControl(page, CSetupPasswordNew::IDC_APPLY));
            EXPECT_EQ(page.GetEditMode(), 1);
            site.ClearReceived();
            page.SetDlgItemText(CSetupPasswordNew::IDC_USER_NAME, "NewGuy");
            page.SetDlgItemText(CSetupPasswordNew::IDC_PASSWORD, "Pw9");
            page.SetDlgItemText(CSetupPasswordNew::IDC_CONFIRM, "pw9"); // differs: nothing happens
            ASSERT_TRUE(testing_ui::ClickControl(page, CSetupPasswordNew::IDC_APPLY));
            EXPECT_FALSE(Uploaded());
            page.SetDlgItemText(CSetupPasswordNew::IDC_CONFIRM, "Pw9");
            ASSERT_TRUE(testing_ui::ClickControl(page, CSetupPasswordNew::IDC_PASSWORD_SETUP));
            ASSERT_TRUE(testing_ui::ClickControl(page, CSetupPasswordNew::IDC_FIRST_CAMERA + 1));
            ASSERT_TRUE(testing_ui::ClickControl(page, CSetupPasswordNew::IDC_APPLY));
            EXPECT_EQ(page.GetEditMode(), 0);
            EXPECT_EQ(Rows(page), (std::vector<std::string>{"admin", "guard", "chief", "LOGOUT", "newguy"}));
        },
        1); // the name that exists
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{LoadResString(27240)});
    // What the site received.
    const tagUSER_INFO added = SiteUser(siteFiles / "User_Org.Dat", "newguy");
    EXPECT_STREQ(added.password, "Pw9");
    EXPECT_EQ(added.psa, PSA_PASSWORD_SETUP);
    EXPECT_EQ(added.psa1 & PSA1_MASTER, 0) << "a user added here is never a master";
    EXPECT_EQ(added.camstate, 2);
    EXPECT_STREQ(SiteUser(siteFiles / "User_Org.Dat", "admin").password, "Adm1n") << "the others are kept";
    CUserExpiryList expiry((siteFiles.string() + "/"), MakeSiteClock(2024, 3, 10, 10, 0, 0));
    ASSERT_EQ(expiry.Load(), 1);
    EXPECT_EQ(expiry.GetMode("NewGuy"), UEX_NO_LIMIT);
    EXPECT_EQ(expiry.GetStartDate("newguy"), CSiteDateTime(2024, 3, 10));
    EXPECT_EQ(expiry.GetEndDate("newguy"), CSiteDateTime(2024, 6, 8));
    EXPECT_STREQ(expiry.GetAt(1).name, "NewGuy") << "the validity record keeps the name as typed";
    CIniStore ptz((siteFiles / "PTZUser.dat").string());
    ASSERT_TRUE(ptz.ReadFile());
    EXPECT_EQ(ptz.GetValueInt("newguy", "priority"), 30);
}

// The page shows each user the priority that the camera-control requests send for him: the PTZ
// tools' look-up of PTZUser.dat, a section without its key included. A user the file does not name
// is shown the priority of a new entry.
TEST_F(UsersPageTest, EachUserIsShownThePriorityHisCameraRequestsSend) {
    SiteUsers();
    Start();
    // PTZUser.dat as the connect left it in the site folder.
    CIniStore file((siteFolder / "PTZUser.dat").string());
    file.SetValueInt("admin", "priority", 12, true);
    file.SetValue("guard", "level", "7", true); // a section without "priority"
    ASSERT_TRUE(file.WriteFile());
    const struct {
        const char* name;
        bool inFile;
        int shown;
    } users[] = {{"admin", true, 12}, {"guard", true, 0}, {"chief", false, 30}};
    RunPage([&](CSetupPasswordNew& page) {
        // The page opens on its first user.
        EXPECT_EQ(page.GetDlgItemText(CSetupPasswordNew::IDC_USER_NAME), "admin");
        EXPECT_EQ(page.GetDlgItemText(CSetupPasswordNew::IDC_PTZ_VALUE), "12");
        for (const auto& user : users) {
            SCOPED_TRACE(user.name);
            ClickRow(page, RowOf(page, user.name));
            ASSERT_EQ(page.GetDlgItemText(CSetupPasswordNew::IDC_USER_NAME), user.name);
            EXPECT_EQ(page.GetDlgItemText(CSetupPasswordNew::IDC_PTZ_VALUE), std::to_string(user.shown));
            if (user.inFile) {
                EXPECT_EQ(GetPtzUserPriority(session.GetSiteFolder(), user.name), user.shown);
            }
        }
    });
}

TEST_F(UsersPageTest, AChangedUserKeepsHisPasswordAndMovesToTheEnd) {
    SiteUsers();
    Start();
    RunPage(
        [&](CSetupPasswordNew& page) {
            ClickRow(page, 1); // guard, who has no validity entry
            EXPECT_EQ(page.GetDlgItemText(CSetupPasswordNew::IDC_USER_NAME), "guard");
            ASSERT_TRUE(testing_ui::ClickControl(page, 1349)); // Motion Setup
            // Without an entry both times read 0:00: refused until Never Expires is chosen.
            ASSERT_TRUE(testing_ui::ClickControl(page, CSetupPasswordNew::IDC_APPLY));
            EXPECT_EQ(Rows(page), (std::vector<std::string>{"admin", "guard", "chief", "LOGOUT"}));
            ASSERT_TRUE(testing_ui::ClickControl(page, CSetupPasswordNew::IDC_NEVER));
            ASSERT_TRUE(testing_ui::ClickControl(page, CSetupPasswordNew::IDC_APPLY));
            EXPECT_EQ(Rows(page), (std::vector<std::string>{"admin", "chief", "LOGOUT", "guard"}));
        },
        1);
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{LoadResString(27235)});
    const tagUSER_INFO guard = SiteUser(siteFiles / "User_Org.Dat", "guard");
    EXPECT_STREQ(guard.password, "G0") << "empty edits keep the stored password";
    EXPECT_EQ(guard.psa, PSA_HARDWARE | PSA_MOTION);
    EXPECT_EQ(guard.psa1, PSA1_SEARCH);
    CUserExpiryList expiry((siteFiles.string() + "/"), MakeSiteClock(2024, 3, 10, 10, 0, 0));
    ASSERT_EQ(expiry.Load(), 1);
    EXPECT_EQ(expiry.GetMode("guard"), UEX_NO_LIMIT);
}

TEST_F(UsersPageTest, MasterRulesAndTheOwnAccountAreGuarded) {
    SiteUsers(false); // admin is the only master
    Start();
    RunPage(
        [&](CSetupPasswordNew& page) {
            site.ClearReceived();
            ClickRow(page, 0); // admin, the logged-in user
            page.SendMessage(WM_COMMAND, MAKEWPARAM(CSetupPasswordNew::IDC_DELETE, BN_CLICKED), 0);
            EXPECT_EQ(Rows(page).size(), 3u);
            EXPECT_FALSE(Uploaded());
        },
        1);
    // Logged in as the plain guard: the master admin's rights may not be changed or deleted.
    context.loginUser = "guard";
    context.loginPsa1 = PSA1_SEARCH;
    RunPage(
        [&](CSetupPasswordNew& page) {
            ClickRow(page, 0);
            EXPECT_FALSE(page.GetDlgItem(1347)->IsWindowEnabled()) << "a master's rights are not offered";
            page.SendMessage(WM_COMMAND, MAKEWPARAM(CSetupPasswordNew::IDC_APPLY, BN_CLICKED), 0);
            EXPECT_FALSE(page.GetDlgItem(CSetupPasswordNew::IDC_DELETE)->IsWindowEnabled());
            page.SendMessage(WM_COMMAND, MAKEWPARAM(CSetupPasswordNew::IDC_DELETE, BN_CLICKED), 0);
            EXPECT_FALSE(Uploaded());
        },
        1);
    EXPECT_EQ(BoxTexts(), (std::vector<std::string>{LoadResString(64806), LoadResString(27243)}));
}

TEST_F(UsersPageTest, DeletingAUserUploadsTheListWithoutHimAndShowsTheLastRow) {
    SiteUsers();
    Start();
    RunPage([&](CSetupPasswordNew& page) {
        ClickRow(page, 1); // guard
        ASSERT_TRUE(testing_ui::ClickControl(page, CSetupPasswordNew::IDC_DELETE));
        EXPECT_EQ(Rows(page), (std::vector<std::string>{"admin", "chief", "LOGOUT"}));
        EXPECT_EQ(page.GetDlgItemText(CSetupPasswordNew::IDC_USER_NAME), "LOGOUT");
    });
    tagUSER_INFO gone{};
    EXPECT_EQ(ReadUserRecord((siteFiles / "User_Org.Dat").string(), "guard", &gone), 0);
    CUserStore store;
    ASSERT_EQ(store.LoadFrom((siteFiles / "User_Org.Dat").string()), 1);
    EXPECT_EQ(store.GetCount(), 3) << "one LOGOUT entry, not two";
}

// A new user's validity, entered by a master on "Expiry Date", is judged at the site's now
// (10:00 of 2024-03-10) in a fixed order; each refusal says which check failed, keeps the page on
// the new user with what was entered, and stores and uploads nothing.
TEST_F(UsersPageTest, ANewUsersValidityIsRefusedByTheFirstCheckItFails) {
    struct Case {
        const char* what;
        std::array<int, 3> first, last;
        int startHour, startMinute, endHour, endMinute;
        UINT text, caption;
    };
    const Case cases[] = {
        {"first day yesterday", {2024, 3, 9}, {2024, 3, 20}, 8, 0, 18, 0, 65386, 64599},
        {"last day yesterday, before the first", {2024, 3, 10}, {2024, 3, 9}, 8, 0, 18, 0, 65386, 64599},
        {"first day after the last", {2024, 3, 15}, {2024, 3, 12}, 8, 0, 18, 0, 65387, 64599},
        {"daily start and end the same minute", {2024, 3, 10}, {2024, 3, 20}, 8, 0, 8, 0, 27235, 27233},
        {"daily start an hour after the end", {2024, 3, 10}, {2024, 3, 20}, 18, 0, 8, 0, 27234, 27233},
        {"daily start minutes after the end", {2024, 3, 10}, {2024, 3, 20}, 8, 30, 8, 10, 27234, 27233},
    };
    SiteUsers();
    Start();
    const std::string validityBefore = station.ReadFile(siteFolder / "UExpired.dat");
    std::vector<std::pair<std::string, std::string>> expected;
    RunPage(
        [&](CSetupPasswordNew& page) {
            ASSERT_TRUE(testing_ui::ClickControl(page, CSetupPasswordNew::IDC_ADD_USER));
            ASSERT_TRUE(testing_ui::ClickControl(page, CSetupPasswordNew::IDC_EXPIRES));
            ASSERT_TRUE(page.GetDlgItem(CSetupPasswordNew::IDC_FIRST_DAY)->IsWindowEnabled());
            page.SetDlgItemText(CSetupPasswordNew::IDC_USER_NAME, "Visitor");
            page.SetDlgItemText(CSetupPasswordNew::IDC_PASSWORD, "v1");
            page.SetDlgItemText(CSetupPasswordNew::IDC_CONFIRM, "v1");
            site.ClearReceived();
            for (const Case& c : cases) {
                SCOPED_TRACE(c.what);
                SetPicker(page, CSetupPasswordNew::IDC_FIRST_DAY, c.first[0], c.first[1], c.first[2]);
                SetPicker(page, CSetupPasswordNew::IDC_LAST_DAY, c.last[0], c.last[1], c.last[2]);
                SetPicker(page, CSetupPasswordNew::IDC_START_TIME, 2024, 3, 10, c.startHour, c.startMinute);
                SetPicker(page, CSetupPasswordNew::IDC_END_TIME, 2024, 3, 10, c.endHour, c.endMinute);
                const size_t asked = prompter.Boxes().size();
                ASSERT_TRUE(testing_ui::ClickControl(page, CSetupPasswordNew::IDC_APPLY));
                ASSERT_EQ(prompter.Boxes().size(), asked + 1);
                EXPECT_EQ(BoxWords().back(), Said(c.text, c.caption));
                EXPECT_EQ(page.GetEditMode(), 1) << "the new user is still being entered";
                EXPECT_EQ(page.GetDlgItemText(CSetupPasswordNew::IDC_USER_NAME), "Visitor");
                const SYSTEMTIME first = Picker(page, CSetupPasswordNew::IDC_FIRST_DAY);
                EXPECT_EQ(std::make_tuple(int(first.wYear), int(first.wMonth), int(first.wDay)),
                          std::make_tuple(c.first[0], c.first[1], c.first[2]));
                const SYSTEMTIME start = Picker(page, CSetupPasswordNew::IDC_START_TIME);
                EXPECT_EQ(std::make_pair(int(start.wHour), int(start.wMinute)),
                          std::make_pair(c.startHour, c.startMinute));
                expected.push_back(Said(c.text, c.caption));
            }
            EXPECT_FALSE(Uploaded());
            EXPECT_EQ(Rows(page), (std::vector<std::string>{"admin", "guard", "chief", "LOGOUT"}));

            // Today to a later day, 8:00 to 18:00: taken.
            SetPicker(page, CSetupPasswordNew::IDC_FIRST_DAY, 2024, 3, 10);
            SetPicker(page, CSetupPasswordNew::IDC_LAST_DAY, 2024, 3, 20);
            SetPicker(page, CSetupPasswordNew::IDC_START_TIME, 2024, 3, 10, 8, 0);
            SetPicker(page, CSetupPasswordNew::IDC_END_TIME, 2024, 3, 10, 18, 0);
            ASSERT_TRUE(testing_ui::ClickControl(page, CSetupPasswordNew::IDC_APPLY));
            EXPECT_EQ(page.GetEditMode(), 0);
            EXPECT_TRUE(Uploaded());
        },
        static_cast<int>(std::size(cases)));
    EXPECT_EQ(BoxWords(), expected);
    EXPECT_NE(station.ReadFile(siteFolder / "UExpired.dat"), validityBefore);
    const CUserExpiryList validity = SiteValidity();
    ASSERT_EQ(validity.GetCount(), 2) << "one entry added after the refusals, none before";
    EXPECT_EQ(validity.GetMode("visitor"), UEX_LIMITED);
    EXPECT_EQ(validity.GetStartDate("visitor"), CSiteDateTime(2024, 3, 10));
    EXPECT_EQ(validity.GetEndDate("visitor"), CSiteDateTime(2024, 3, 20));
    EXPECT_EQ(validity.GetStartDateTime("visitor"), CSiteDateTime(2024, 3, 10, 8, 0, 0));
    EXPECT_EQ(validity.GetEndDateTime("visitor"), CSiteDateTime(2024, 3, 20, 18, 0, 0));
}

// A changed user's validity is not held to now: a first day in the past is no refusal. While his
// last day is still to come (after today) the first day moves to now, the site's date; with a last
// day of today, or one already past, it stays. The order of the days and the daily time are still
// checked.
TEST_F(UsersPageTest, AChangedUsersFirstDayMovesToNowWhileHisLastDayIsStillToCome) {
    struct Case {
        const char* what;
        std::array<int, 3> last;
        std::array<int, 3> storedFirst;
    };
    const Case cases[] = {
        {"last day tomorrow", {2024, 3, 11}, {2024, 3, 10}},
        {"last day next month", {2024, 4, 30}, {2024, 3, 10}},
        {"last day today", {2024, 3, 10}, {2024, 3, 1}},
        {"last day gone", {2024, 3, 5}, {2024, 3, 1}},
    };
    SiteUsers();
    Start();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FetchedValidity({Validity("guard", {2024, 3, 1}, c.last)});
        const size_t asked = prompter.Boxes().size();
        RunPage([&](CSetupPasswordNew& page) {
            ClickRow(page, RowOf(page, "guard"));
            ASSERT_EQ(page.GetDlgItemText(CSetupPasswordNew::IDC_USER_NAME), "guard");
            EXPECT_EQ(page.IsDlgButtonChecked(CSetupPasswordNew::IDC_EXPIRES),
                      static_cast<UINT>(BST_CHECKED));
            site.ClearReceived();
            ASSERT_TRUE(testing_ui::ClickControl(page, CSetupPasswordNew::IDC_APPLY));
            EXPECT_TRUE(Uploaded());
        });
        EXPECT_EQ(BoxWordsFrom(asked), (std::vector<std::pair<std::string, std::string>>{}));
        const CUserExpiryList validity = SiteValidity();
        EXPECT_EQ(validity.GetStartDate("guard"),
                  CSiteDateTime(c.storedFirst[0], c.storedFirst[1], c.storedFirst[2]));
        EXPECT_EQ(validity.GetEndDate("guard"), CSiteDateTime(c.last[0], c.last[1], c.last[2]));
        EXPECT_EQ(validity.GetStartDateTime("guard").GetHour(), 8) << "the daily time is kept";
        EXPECT_EQ(validity.GetEndDateTime("guard").GetHour(), 18);
    }

    // The days the wrong way round, or a daily start after the end, are refused for a changed user
    // too.
    SiteUsers();
    FetchedValidity({Validity("guard", {2024, 3, 1}, {2024, 3, 20})});
    const size_t asked = prompter.Boxes().size();
    const std::string validityBefore = station.ReadFile(siteFolder / "UExpired.dat");
    RunPage(
        [&](CSetupPasswordNew& page) {
            ClickRow(page, RowOf(page, "guard"));
            site.ClearReceived();
            SetPicker(page, CSetupPasswordNew::IDC_FIRST_DAY, 2024, 3, 21);
            ASSERT_TRUE(testing_ui::ClickControl(page, CSetupPasswordNew::IDC_APPLY));
            SetPicker(page, CSetupPasswordNew::IDC_FIRST_DAY, 2024, 3, 1);
            SetPicker(page, CSetupPasswordNew::IDC_END_TIME, 2024, 3, 10, 7, 59);
            ASSERT_TRUE(testing_ui::ClickControl(page, CSetupPasswordNew::IDC_APPLY));
            EXPECT_FALSE(Uploaded());
        },
        2);
    EXPECT_EQ(BoxWordsFrom(asked),
              (std::vector<std::pair<std::string, std::string>>{Said(65387, 64599), Said(27234, 27233)}));
    EXPECT_EQ(station.ReadFile(siteFolder / "UExpired.dat"), validityBefore);
}

// The master rules on OK and Delete, logged in as a master who is not among the site's users: a
// master must keep Password Setup while no other master but "admin" has it, the only master may
// not be deleted, and a master may be deleted only while another master but "admin" keeps
// Password Setup. Each refusal changes and uploads nothing.
TEST_F(UsersPageTest, TheMasterRulesRefuseWhatWouldLeaveNoMasterWithPasswordSetup) {
    context.loginUser = "boss";
    struct Case {
        const char* what;
        std::vector<Account> users;
        const char* shown;
        int button;
        UINT refusal; // 0: done
        bool deleteEnabledAfter;
    };
    const Case cases[] = {
        {"Password Setup taken from the master, admin aside the only one",
         {Admin(), Guard(), Master("chief", true)},
         "chief",
         CSetupPasswordNew::IDC_APPLY,
         65385,
         true},
        {"Password Setup taken from the master, another master keeps it",
         {Admin(), Master("chief", true), Master("deputy", true)},
         "chief",
         CSetupPasswordNew::IDC_APPLY,
         0,
         true},
        {"the only master deleted", {Admin(), Guard()}, "admin", CSetupPasswordNew::IDC_DELETE, 65390, true},
        {"a master deleted, admin aside no master with Password Setup",
         {Admin(), Guard(), Master("chief", true), Master("deputy", false)},
         "chief",
         CSetupPasswordNew::IDC_DELETE,
         65385,
         false},
        {"a master deleted, another keeps Password Setup",
         {Admin(), Master("chief", true), Master("deputy", true)},
         "chief",
         CSetupPasswordNew::IDC_DELETE,
         0,
         false},
    };
    Start();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SiteUsers(c.users);
        std::vector<tagUSER_EXPIRY> validity;
        for (const Account& user : c.users)
            validity.push_back(
                Validity(std::get<0>(user).c_str(), {2024, 1, 1}, {2024, 12, 31}, 0, 23, true));
        FetchedValidity(validity);
        const size_t asked = prompter.Boxes().size();
        const std::string usersBefore = station.ReadFile(siteFiles / "User_Org.Dat");
        std::vector<std::string> rowsBefore, rowsAfter;
        RunPage(
            [&](CSetupPasswordNew& page) {
                rowsBefore = Rows(page);
                ClickRow(page, RowOf(page, c.shown));
                ASSERT_EQ(page.GetDlgItemText(CSetupPasswordNew::IDC_USER_NAME), c.shown);
                if (c.button == CSetupPasswordNew::IDC_APPLY) {
                    ASSERT_EQ(page.IsDlgButtonChecked(CSetupPasswordNew::IDC_PASSWORD_SETUP),
                              static_cast<UINT>(BST_CHECKED));
                    ASSERT_TRUE(testing_ui::ClickControl(page, CSetupPasswordNew::IDC_PASSWORD_SETUP));
                }
                site.ClearReceived();
                ASSERT_TRUE(testing_ui::ClickControl(page, c.button));
                EXPECT_EQ(Uploaded(), c.refusal == 0);
                rowsAfter = Rows(page);
                if (c.refusal != 0) {
                    EXPECT_EQ(page.GetDlgItem(CSetupPasswordNew::IDC_DELETE)->IsWindowEnabled() != FALSE,
                              c.deleteEnabledAfter);
                }
            },
            c.refusal != 0 ? 1 : 0);
        if (c.refusal != 0) {
            EXPECT_EQ(BoxWordsFrom(asked),
                      (std::vector<std::pair<std::string, std::string>>{Said(c.refusal, 64599)}));
            EXPECT_EQ(rowsAfter, rowsBefore);
            EXPECT_EQ(station.ReadFile(siteFiles / "User_Org.Dat"), usersBefore);
        } else {
            EXPECT_EQ(BoxWordsFrom(asked), (std::vector<std::pair<std::string, std::string>>{}));
            tagUSER_INFO chief{};
            const int found = ReadUserRecord((siteFiles / "User_Org.Dat").string(), "chief", &chief);
            if (c.button == CSetupPasswordNew::IDC_DELETE) {
                EXPECT_EQ(found, 0) << "chief is deleted";
            } else {
                ASSERT_EQ(found, 1);
                EXPECT_EQ(chief.psa & PSA_PASSWORD_SETUP, 0);
                EXPECT_NE(chief.psa1 & PSA1_MASTER, 0) << "chief stays a master";
            }
        }
    }
}

} // namespace
