// The Setup command's road: the connect procedure runs the local options sheet through the
// connection's windows and, on OK with a changed display page, gives the page's reconnection
// interval and status-bar flags to the main window; Cancel gives it nothing.
#include "source/center/connect/ConnectProcedure.h"
#include "source/center/connect/windows/ConnectDialogs.h"

#include "platform/base/Settings.h"
#include "platform/ui/PropertySheet.h"
#include "source/center/common/ClientConfig.h"
#include "source/center/connect/tests/ConnectMainWindowDouble.h"
#include "source/center/look/windows/SetupDisplay.h"
#include "source/center/look/windows/tests/RecordingOptionsHost.h"
#include "testing/TempStation.h"
#include "testing/ui/Input.h"
#include "testing/ui/UiTest.h"

#include <cstring>
#include <optional>
#include <utility>

namespace {

// Drives RunSetupSheet through real CConnectDialogs windows with doubles at both ends: OptionsMain
// captures what reaches the main window, and the recording host holds the config that is read back
// afterwards. SetUp ties the host to the windows and the windows to the procedure. Each sheet run
// is scripted on prompter first, because RunSetupSheet returns only when the sheet has ended.
class OptionsMain : public CConnectMainWindowDouble {
public:
    int GetConnectFinished() override { return 1; }
    void TakeDisplayOptions(int32_t reconnectSec, uint32_t flags) override {
        taken.emplace(reconnectSec, flags);
    }

    std::optional<std::pair<int32_t, uint32_t>> taken;
};

class SetupSheetRunTest : public testing_ui::UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        plat::Settings::SetString(plat::Hive::LocalMachine, "SOFTWARE\\ZER4\\DialUp", "Modems",
                                  "/dev/no-modem");
        station.WriteFile("data/A.dat", "41424344\r\nTRUE\r\n2");
        windows.SetOptionsHost(&host, 0, false);
        procedure.SetHost(&main, &windows);
    }
    // The order of these members matters: windows takes the address of main, and procedure,
    // declared last, is destroyed before the objects SetUp hands to it.
    testing_support::TempStation station;
    OptionsMain main;
    look_test::RecordingOptionsHost host;
    CConnectDialogs windows{nullptr, &main};
    CConnectProcedure procedure;
};

TEST_F(SetupSheetRunTest, OkGivesTheDisplayPagesValuesToTheMainWindow) {
    prompter.AnswerModal(IDOK, [&](CWnd& sheet) {
        auto& property = static_cast<CPropertySheet&>(sheet);
        // As in MFC, a page gets its window when it is first activated, so page 1 is activated
        // before its controls are used.
        property.SetActivePage(1);
        CWnd& page = *property.GetPage(1);
        page.SetDlgItemText(CSetupDisplay::IDC_INTERVAL, "90");
        testing_ui::ClickControl(page, CSetupDisplay::IDC_SENSOR_BAR);
        testing_ui::ClickControl(sheet, IDOK);
    });
    procedure.RunSetupSheet();
    ASSERT_TRUE(main.taken.has_value());
    EXPECT_EQ(main.taken->first, 90);
    // Equality, not a bit test: the one click must set this flag and leave the others clear.
    EXPECT_EQ(main.taken->second, CLIENT_CONFIG_FLAG_SENSOR_BAR);
    EXPECT_EQ(host.config.GetReconnectSec(), 90);
}

TEST_F(SetupSheetRunTest, CancelGivesNothing) {
    prompter.AnswerModal(IDCANCEL, [&](CWnd& sheet) { testing_ui::ClickControl(sheet, IDCANCEL); });
    procedure.RunSetupSheet();
    EXPECT_FALSE(main.taken.has_value());
    // Without options host the windows run no sheet at all.
    CConnectDialogs bare(nullptr, &main);
    procedure.SetHost(&main, &bare);
    procedure.RunSetupSheet();
    EXPECT_FALSE(main.taken.has_value());
    // The count covers both calls, so the second one opened no sheet.
    EXPECT_EQ(prompter.ModalRuns(), 1);
}

} // namespace
