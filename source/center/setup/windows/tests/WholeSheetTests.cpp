// The whole sheet as an operator with every right meets it: against a site serving a whole set of
// setup files, every page the sheet has for a site of today's version gets its tab, in order, and
// each tab opens its page.
#include "platform/ui/PropertyPage.h"
#include "platform/ui/TabCtrl.h"
#include "source/center/setup/SetupSheetTabs.h"
#include "source/center/setup/TextOverlayConfig.h"
#include "source/center/setup/windows/DizudeSetupSheet.h"
#include "source/center/setup/windows/tests/SetupWindowFixture.h"
#include "testing/sitesetup/SiteSetupFixture.h"

#include <string>
#include <vector>

namespace {

using namespace setup_test;

class WholeSheetTest : public SetupWindowTest {
protected:
    void SetUp() override {
        SetupWindowTest::SetUp();
        sitesetup::SiteSetupFixture files(0x0001);
        std::string error;
        ASSERT_TRUE(files.Write(siteFiles, error)) << error;
        CTextOverlayConfig display;
        display.m_strFileName = (siteFiles / "display.dat").string();
        ASSERT_EQ(display.Save(), 1);
        site.UpdateState([](fakesite::SiteState& s) { s.textOverlay = "TRUE"; });
        host.psa = 0xFFFF;
        host.psa1 = 0xFFFF;
        host.camState = 0xFFFF;
        Connect("4.120 Patch6");
        store.m_bHwLoaded = 1;
        store.m_abHwSetup[0] = 1;
        bool overlay = false;
        testing_ui::RunOffUiThread([&] { overlay = session.QueryTextOverlay(); });
        ASSERT_TRUE(overlay);
    }

    // The tabs' titles as the tab control shows them, after stepping through every tab; each
    // tab's page must have been made when it was shown.
    // The site serves its user files, so every page opens without a message, the users page
    // included (also when the sheet opens on it).
    std::vector<std::string> StepThroughTabs() {
        std::vector<std::string> titles;
        prompter.AnswerModal(IDOK, [&](CWnd& w) {
            auto& sheet = static_cast<CDizudeSetupSheet&>(w);
            CTabCtrl* tabs = sheet.GetTabControl();
            ASSERT_NE(tabs, nullptr);
            for (int i = 0; i < sheet.GetPageCount(); ++i) {
                ASSERT_TRUE(sheet.SetActivePage(i));
                testing_ui::ProcessEvents();
                EXPECT_NE(sheet.GetPage(i)->m_hWnd, nullptr) << "tab " << i;
                char text[64] = {};
                TCITEM item{};
                item.mask = TCIF_TEXT;
                item.pszText = text;
                item.cchTextMax = sizeof text;
                tabs->GetItem(i, &item);
                titles.emplace_back(text);
            }
            sheet.CloseSheet();
        });
        CDizudeSetupLauncher launcher;
        launcher.OpenSetupSheet(nullptr, CurrentSiteHandle());
        for (const auto& box : prompter.Boxes())
            ADD_FAILURE() << "a page said: " << box.text;
        return titles;
    }
};

TEST_F(WholeSheetTest, OnALanLinkEveryPageHasItsTabInOrderAndOpens) {
    // The sheet opens on the sixth tab, the server information.
    EXPECT_EQ(StepThroughTabs(), kLanTabs);
}

TEST_F(WholeSheetTest, OnADialUpLinkTheTerminalFollows) {
    host.lan = false;
    std::vector<std::string> dialUp = kLanTabs;
    dialUp.push_back("Terminal");
    // The sheet opens on the seventh tab, the users page.
    EXPECT_EQ(StepThroughTabs(), dialUp);
}

} // namespace
