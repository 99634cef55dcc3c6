// The start's account step: the first run makes the station's account, a later start asks for it
// unless line 2 of the account file is exactly "FALSE", and a refused dialog ends the start.
#include "platform/base/Settings.h"
#include "platform/ui/ScreenCaps.h"
#include "source/center/common/StationFlags.h"
#include "source/center/session/SiteContext.h"
#include "source/center/shell/windows/DizudeApp.h"
#include "source/center/shell/windows/DizudeDlg.h"
#include "source/center/users/AccountFile.h"
#include "testing/TempStation.h"
#include "testing/ui/UiTest.h"

#include <filesystem>
#include <string>

namespace {

// Starts the application with its agreement, new-account and login dialogs replaced by set
// answers, and counts how often the two account dialogs run. Each case puts an account file on a
// fresh station, or none, calls InitInstance and compares the result and both counts with its row.
// Screen and terms are prepared in SetUp so that neither can end the start, which leaves the
// account file and the dialog answers to decide.
class AccountApp : public CDizudeApp {
public:
    INT_PTR newAccountAnswer = IDOK;
    INT_PTR loginAnswer = IDOK;
    int newAccountRuns = 0;
    int loginRuns = 0;

protected:
    bool IsRunFromCd() override { return false; }
    INT_PTR RunAgreementDialog() override { return IDOK; }
    INT_PTR RunNewAccountDialog() override {
        ++newAccountRuns;
        // The dialog leaves the new account behind.
        if (newAccountAnswer == IDOK)
            users::WriteAccountFile({"HASH", "", ""});
        return newAccountAnswer;
    }
    INT_PTR RunLoginDialog() override {
        ++loginRuns;
        return loginAnswer;
    }
};

class AppAccountStepTest : public testing_ui::UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        screen = ui::ScreenCaps{1280, 1024, 32};
        // The screen record is passed by pointer, so it is a member of the fixture; TearDown takes
        // it back before the fixture is destroyed.
        ui::SetTestScreenCaps(&screen);
        g_bCommandLineConnect = 0;
        // A count of 0 means the terms are already accepted.
        station.WriteFile("Data/LAgreement.ini", "0\r\n");
    }
    void TearDown() override {
        ui::SetTestScreenCaps(nullptr);
        UiTest::TearDown();
    }
    testing_support::TempStation station;
    ui::ScreenCaps screen;
};

struct AccountCase {
    const char* name;
    const char* account; // null: no file
    INT_PTR newAnswer, loginAnswer;
    bool started;
    int newRuns, loginRuns;
};
// A missing file and an empty one both lead to the new-account dialog. "AB" alone has no second
// line, so the login runs, as it does for "false" in lower case. No row runs both dialogs: an
// account just made is not asked for again.
const AccountCase kCases[] = {
    {"FirstRun", nullptr, IDOK, IDOK, true, 1, 0},
    {"FirstRunCancelled", nullptr, IDCANCEL, IDOK, false, 1, 0},
    {"EmptyFile", "", IDOK, IDOK, true, 1, 0},
    {"LineOneAloneAsks", "AB", IDOK, IDOK, true, 0, 1},
    {"FalseStartsWithout", "AB\r\nFALSE\r\n0", IDOK, IDOK, true, 0, 0},
    {"LowerCaseFalseAsks", "AB\r\nfalse\r\n0", IDOK, IDOK, true, 0, 1},
    {"TrueAsks", "AB\r\nTRUE\r\n0", IDOK, IDOK, true, 0, 1},
    {"LoginCancelled", "AB\r\nTRUE\r\n0", IDOK, IDCANCEL, false, 0, 1},
};

class AppAccountStepCases : public AppAccountStepTest, public ::testing::WithParamInterface<AccountCase> {};

TEST_P(AppAccountStepCases, TheAccountFileDecidesWhichDialogRuns) {
    const AccountCase& c = GetParam();
    if (c.account)
        station.WriteFile("data/A.dat", c.account);
    AccountApp app;
    app.newAccountAnswer = c.newAnswer;
    app.loginAnswer = c.loginAnswer;
    const BOOL started = app.InitInstance();
    testing_ui::ProcessEvents();
    EXPECT_EQ(started != FALSE, c.started);
    EXPECT_EQ(app.newAccountRuns, c.newRuns);
    EXPECT_EQ(app.loginRuns, c.loginRuns);
    // Called after refused starts as well, so the exit has to cope with a start that ended
    // half-way.
    app.ExitInstance();
}

INSTANTIATE_TEST_SUITE_P(Accounts, AppAccountStepCases, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
