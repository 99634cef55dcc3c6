// The users and rights page in a plain property sheet against the fake site: a user file that
// could not be downloaded refuses every change, a new user is stored in lower case and uploaded
// with its validity and PTZ priority, a changed user keeps his password when the edits stay
// empty, and the master rules and the logged-in user's own account are guarded on OK and Delete.
#include "source/center/setup/windows/SetupPasswordNew.h"

#include "platform/strings/ResString.h"
#include "platform/ui/PropertySheet.h"
#include "source/center/common/IniStore.h"
#include "source/center/users/windows/tests/UsersUiFixture.h"
#include "testing/ui/Input.h"

#include <cstring>
#include <filesystem>
#include <functional>
#include <string>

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
    // The site's user list: a master "admin" with Password Setup, a plain "guard", one master more.
    void SiteUsers(bool withSecondMaster = true) const {
        CIniStore file((siteFiles / "User_Org.Dat").string());
        std::vector<std::tuple<std::string, std::string, int, int>> users = {
            {"admin", "Adm1n", static_cast<int16_t>(0xFFFF), PSA1_MASTER},
            {"guard", "G0", 0x0001, PSA1_SEARCH},
        };
        if (withSecondMaster)
            users.push_back({"chief", "C", PSA_PASSWORD_SETUP, PSA1_MASTER});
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
    void Start(bool expiryFile = true) {
        Connect(users_ui_test::ClockBlock(1710064800u, 2024, 3, 10, 10, 0, 0));
        contexts.SetExpiryState(0, 1);
        if (expiryFile) {
            tagUSER_EXPIRY none{};
            std::strcpy(none.name, "logout");
            none.noLimit = 1;
            station.WriteFile(fs::relative(siteFolder / "UExpired.dat", station.Root()),
                              std::string(reinterpret_cast<const char*>(&none), sizeof none));
        }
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

} // namespace
