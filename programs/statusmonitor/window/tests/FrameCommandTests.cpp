// The frame's commands that need no site: the options dialog, Exit, and the direct-connect start
// whose file is too short.
#include "platform/ui/WinApp.h"
#include "programs/statusmonitor/CorvinaIds.h"
#include "programs/statusmonitor/window/MonitorSetupDlg.h"
#include "programs/statusmonitor/window/SystemLogPane.h"
#include "programs/statusmonitor/window/tests/MonitorFixture.h"
#include "testing/ui/Input.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

using corvina_test::Bytes;
using corvina_test::MonitorTest;
using testing_support::TempStation;

TEST_F(MonitorTest, OptionsDialogStoresAllFourFieldsAndItsFile) {
    ASSERT_TRUE(MakeFrame());
    prompter.AnswerModal(IDOK, [](CWnd& dialog) {
        auto* format = static_cast<CComboBox*>(dialog.GetDlgItem(CMonitorSetupDlg::IDC_CLOCK_FORMAT));
        format->SetCurSel(2);
        ASSERT_TRUE(testing_ui::ClickControl(dialog, CMonitorSetupDlg::IDC_TOP_MOST));
        ASSERT_TRUE(testing_ui::ClickControl(dialog, CMonitorSetupDlg::IDC_REFRESH_MEMO));
        ASSERT_TRUE(testing_ui::ClickControl(dialog, IDOK));
    });
    frame->SendMessage(WM_COMMAND, corvina::ID_SETUP, 0);
    const tagSetup expected{2, 0, 1, 1};
    EXPECT_EQ(Bytes(expected), Bytes(frame->Setup()));
    EXPECT_EQ(Bytes(expected), TempStation::ReadFile(station.Root() / "data" / "CorvinaSetup.dat"));

    // Cancel changes neither the record nor the file.
    prompter.AnswerModal(IDCANCEL, [](CWnd& dialog) {
        ASSERT_TRUE(testing_ui::ClickControl(dialog, CMonitorSetupDlg::IDC_TOP_MOST));
        ASSERT_TRUE(testing_ui::ClickControl(dialog, IDCANCEL));
    });
    frame->SendMessage(WM_COMMAND, corvina::ID_SETUP, 0);
    EXPECT_EQ(Bytes(expected), Bytes(frame->Setup()));
    EXPECT_EQ(Bytes(expected), TempStation::ReadFile(station.Root() / "data" / "CorvinaSetup.dat"));
}

TEST_F(MonitorTest, ShortDirectConnectFileStaysAndNoConnectStarts) {
    station.WriteFile("CorvinaDConnect.dat", std::string(50, 'x'));
    ASSERT_TRUE(MakeFrame(true));
    EXPECT_TRUE(std::filesystem::exists(station.Root() / "CorvinaDConnect.dat"));
    EXPECT_FALSE(frame->SiteSelected());
    EXPECT_FALSE(frame->Link().IsConnecting());
}

TEST_F(MonitorTest, DocumentOffersACommandToEveryPaneOfTheViewTree) {
    ASSERT_TRUE(MakeFrame());
    CWinApp app("Corvina check/monitoring program");
    app.m_pMainWnd = frame;
    // The shown tab is the camera state; the system log's search button reaches its pane all the
    // same, which answers that no site is connected.
    ASSERT_NE(frame->GetActiveView(), static_cast<CView*>(frame->SystemLogPane()));
    prompter.AnswerMessageBox(IDOK);
    frame->SendMessage(WM_COMMAND, CSystemLogPane::IDC_SEARCH, 0);
    ASSERT_EQ(prompter.Boxes().size(), 1u);
    EXPECT_EQ(prompter.Boxes().back().text, "Not connected state");
    // A command no pane takes goes on through the document's own routing and is not taken.
    EXPECT_FALSE(document.OnCmdMsg(0x7ABC, 0));
    app.m_pMainWnd = nullptr;
}

TEST_F(MonitorTest, ExitClosesTheFrame) {
    ASSERT_TRUE(MakeFrame());
    frame->SendMessage(WM_COMMAND, corvina::ID_EXIT, 0);
    testing_ui::ProcessEvents();
    EXPECT_EQ(nullptr, CWnd::FromHandle(frameHwnd));
    frame = nullptr;
}

} // namespace
