// The Other page against the fake site: the division list that the site's model and overlay flag
// give, and the chosen division sent at once as 650 with its position in the list.
#include "platform/ui/ComboBox.h"
#include "source/center/common/AppUtil.h"
#include "source/center/session/ServiceCodes.h"
#include "source/center/setup/windows/DizudeEtcSetup.h"
#include "source/center/setup/windows/DizudeSetupSheet.h"
#include "source/center/setup/windows/tests/SetupWindowFixture.h"

#include <optional>
#include <string>
#include <vector>

namespace {

using setup_test::SetupWindowTest;
using Page = CDizudeEtcSetup;

// One site as its login describes it, with the list the page must offer and, where a choice is
// made, the bytes the site must receive.
struct EtcCase {
    const char* name;
    int32_t model;
    std::optional<int32_t> overlay; // none: the login answer has no "IsOverlay"
    bool lite;
    std::vector<std::string> items;
    int choose;       // list index chosen; -1: none
    const char* sent; // the body of 650
};

class EtcPageTest : public SetupWindowTest, public testing::WithParamInterface<EtcCase> {
protected:
    // Replaces the fixture's usual Connect, because the model and overlay flag travel in the login
    // answer and must be scripted before the login. Connecting and logging in block, so they run
    // off the UI thread; the session is made current only after they finish.
    void ConnectAs(int32_t model, std::optional<int32_t> overlay) {
        fakesite::LoginScript login;
        login.siteModel = model;
        login.isOverlay = overlay;
        site.SetLogin(login);
        testing_ui::RunOffUiThread([&] {
            ASSERT_EQ(session.Connect("127.0.0.1", "Depot"), 0);
            ASSERT_TRUE(session.Login("code", fakesite::kSitePassword));
        });
        contexts.SetCurrentSession(&session).SetCurrentIndex(0);
    }
};

// All checks run inside the sheet's modal run. With both rights words at 0 the sheet has a single
// page, so index 0 is the Other page.
TEST_P(EtcPageTest, DivisionListAndTheNumberSent) {
    const EtcCase& c = GetParam();
    host.psa = 0; // the Other page needs no right
    host.psa1 = 0;
    host.lite = c.lite;
    ConnectAs(c.model, c.overlay);
    prompter.AnswerModal(IDOK, [&](CWnd& w) {
        auto& sheet = static_cast<CDizudeSetupSheet&>(w);
        ASSERT_EQ(sheet.GetPageCount(), 1);
        ASSERT_EQ(sheet.GetTabs()[0].kind, SetupPageKind::Etc);
        auto& page = *static_cast<Page*>(sheet.GetPage(0));
        ASSERT_NE(page.m_hWnd, nullptr);
        auto* list = static_cast<CComboBox*>(page.GetDlgItem(Page::IDC_DIVISION));
        std::vector<std::string> items;
        for (int i = 0; i < list->GetCount(); ++i) {
            std::string text;
            list->GetLBText(i, text);
            items.push_back(text);
        }
        EXPECT_EQ(items, c.items);
        EXPECT_EQ(list->GetCurSel(), -1) << "the site's own division is not known";
        // The style bit tells whether the control itself is shown, whatever the state of its
        // parent windows.
        EXPECT_FALSE(page.GetDlgItem(IDC_SETUP_SEND)->GetStyle() & WS_VISIBLE);
        EXPECT_TRUE(page.GetDlgItem(IDC_SETUP_CLOSE)->GetStyle() & WS_VISIBLE);
        EXPECT_FALSE(page.GetDlgItem(Page::IDC_TRANSFER)->GetStyle() & WS_VISIBLE);
        // The cases with an empty list have nothing to choose. They must skip this part, also
        // because their sent text is too short for the three bytes read below.
        if (c.choose >= 0) {
            site.ClearReceived();
            list->SetCurSel(c.choose);
            // SetCurSel does not notify the parent, so the message that a user's choice would
            // cause is sent by hand. No Send button is involved: the choice goes out at once.
            page.SendMessage(WM_COMMAND, MAKEWPARAM(Page::IDC_DIVISION, CBN_SELCHANGE),
                             reinterpret_cast<LPARAM>(list->GetSafeHwnd()));
            fakesite::ReceivedFrame frame;
            ASSERT_TRUE(site.WaitForFrame(SVC_SITE_SCREEN_DIVISION, 5000, &frame));
            // Three bytes are compared: the number padded to two characters and its closing zero.
            // The number is the list index plus one, so index 1 gives " 2" and index 7 gives " 8".
            EXPECT_EQ(std::string(frame.binary.begin(), frame.binary.end()), std::string(c.sent, 3));
        }
        sheet.CloseSheet();
    });
    CDizudeSetupLauncher launcher;
    launcher.OpenSetupSheet(nullptr, CurrentSiteHandle());
    // Proves that the sheet really opened. Otherwise the checks in the lambda would be skipped and
    // the test would still pass.
    EXPECT_EQ(prompter.ModalRuns(), 1);
}

// Model 1010 appears twice with the same overlay flag: the lite program offers six entries, the
// full one none. Model 1016 gives eight entries with the flag set, but none when the login answer
// leaves the flag out, so a missing flag is not the same as 0 or 1.
const EtcCase kCases[] = {
    {"Model1004FullScreen", 1004, 0, false, {"04 DIVIDE SCREEN", "FULL SCREEN"}, 1, " 2"},
    {"Model1016OverlayRotate",
     1016,
     1,
     false,
     {"[ 01 - 04 ] SCREEN", "[ 05 - 08 ] SCREEN", "[ 09 - 12 ] SCREEN", "[ 13 - 16 ] SCREEN",
      "09 DIVIDE SCREEN", "16 DIVIDE SCREEN", "FULL SCREEN", "ROTATE SCREEN"},
     7,
     " 8"},
    {"Model1008Plain",
     1008,
     0,
     false,
     {"04 DIVIDE SCREEN", "06 DIVIDE SCREEN", "09 DIVIDE SCREEN", "FULL SCREEN", "ROTATE SCREEN"},
     0,
     " 1"},
    {"Model1010Lite",
     1010,
     1,
     true,
     {"04 DIVIDE SCREEN", "06 DIVIDE SCREEN", "09 DIVIDE SCREEN", "10 DIVIDE SCREEN", "FULL SCREEN",
      "ROTATE SCREEN"},
     5,
     " 6"},
    {"Model1010Full", 1010, 1, false, {}, -1, ""},
    {"NoOverlayKey", 1016, std::nullopt, false, {}, -1, ""},
};

// The case name becomes part of the test's name, so it must be unique and made of letters and
// digits only.
INSTANTIATE_TEST_SUITE_P(Sites, EtcPageTest, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<EtcCase>& info) {
                             return std::string(info.param.name);
                         });

} // namespace
