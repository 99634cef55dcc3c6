// The Setup button of the main window: the local options sheet opens only while the current site
// is not connected, and what its OK saves reaches the window at once.
#include "SkinWindowFixture.h"

#include "platform/strings/ResString.h"
#include "platform/ui/PropertySheet.h"
#include "source/center/look/windows/SetupDisplay.h"
#include "testing/ui/Input.h"

namespace skin_test {
namespace {

class MainWindowOptionsTest : public SkinWindowTest {
protected:
    void SetUp() override {
        SkinWindowTest::SetUp();
        WriteSkinFiles();
        SetLanConnection();
        plat::Settings::SetString(plat::Hive::LocalMachine, "SOFTWARE\\ZER4\\DialUp", "Modems",
                                  "/dev/no-modem");
        station.WriteFile("data/A.dat", "41424344\r\nTRUE\r\n2");
        CreateWindow();
    }
};

TEST_F(MainWindowOptionsTest, SetupOpensTheLocalSheetWithoutASiteAndTheRemoteSheetWithOne) {
    prompter.AnswerModal(IDOK, [&](CWnd& sheet) {
        EXPECT_EQ(sheet.GetWindowText(), "Setup");
        auto& property = static_cast<CPropertySheet&>(sheet);
        property.SetActivePage(1);
        CWnd& page = *property.GetPage(1);
        testing_ui::ClickControl(page, CSetupDisplay::IDC_DESCENDING);
        testing_ui::ClickControl(page, CSetupDisplay::IDC_START_PASSWORD);
        testing_ui::ClickControl(page, CSetupDisplay::IDC_CONTROL_BAR);
        testing_ui::ClickControl(sheet, IDOK);
    });
    dlg->SendMessage(WM_COMMAND, IDC_SETUP, 0);
    EXPECT_EQ(prompter.ModalRuns(), 1);
    EXPECT_EQ(dlg->m_nSiteSortOrder, 1);
    EXPECT_EQ(dlg->m_bStartWithPassword, 0);
    // The window starts with both status bars shown; the click took the control bar away.
    EXPECT_EQ(dlg->m_ClientConfig.GetControlStatusBar(), 0);
    EXPECT_EQ(dlg->m_ClientConfig.GetSensorStatusBar(), 2);
    EXPECT_EQ(testing_support::TempStation::ReadFile(station.Root() / "data" / "A.dat"),
              "41424344\r\nFALSE\r\n1");

    // With the current site connected the button opens the site's remote setup sheet instead.
    ConnectSession();
    prompter.AnswerModal(IDOK, [&](CWnd& sheet) {
        EXPECT_NE(dynamic_cast<CDizudeSetupSheet*>(&sheet), nullptr);
        EXPECT_EQ(sheet.GetWindowText(), LoadResString(65358));
    });
    dlg->SendMessage(WM_COMMAND, IDC_SETUP, 0);
    EXPECT_EQ(prompter.ModalRuns(), 2);
    EXPECT_EQ(g_bSetupSheetOpen, 0);
}

} // namespace
} // namespace skin_test
