/*
 * Drives the two AUX command windows and the dome receiver window through real controls and
 * messages, and checks what reaches the interfaces behind them. Fakes take the place of the main
 * window and the panel: they record each command, record and handler call, and answer with fixed
 * values such as camera 7. The AUX command tests share a fixture that creates and shows the
 * window, while the other two tests build their dialogs themselves. Simulated time stands in for
 * waiting, so the half-second rest can be checked to the millisecond.
 */
#include "source/center/tools/ptz/windows/DomeReceiverDlg.h"
#include "source/center/tools/ptz/windows/PtzAuxCommandDlg.h"
#include "source/center/tools/ptz/windows/PtzAuxDlg.h"
#include "testing/ui/Input.h"
#include "testing/ui/UiTest.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <tuple>
#include <vector>

namespace {

class RecordingOwner : public IPtzAuxOwner {
public:
    void SendPtzAuxCommand(int32_t camera, const std::string& command, int32_t parameter) override {
        commands.emplace_back(camera, command, parameter);
    }
    void OnAuxCommandWindowClosed() override { ++closed; }
    int32_t GetSelectedPtzCamera() override { return camera; }
    void SendPtzAuxRecord(const void* bytes, int32_t length) override {
        const auto* p = static_cast<const uint8_t*>(bytes);
        // Copies the bytes, because the caller's record is a local of OnExecute and is gone once
        // that returns.
        records.emplace_back(p, p + length);
    }

    std::vector<std::tuple<int32_t, std::string, int32_t>> commands;
    std::vector<std::vector<uint8_t>> records;
    int closed = 0;
    // The auxiliary record takes its camera from here, so the 7 in the expected records below is
    // this value. The AUX command window uses the camera given to SetCommandList instead.
    int32_t camera = 7;
};

// The description is built from the caption, so a test can tell from the text alone which entry is
// selected: "Go home" shows "about Go home".
CPtzAuxCommandItem Item(int32_t max, const char* command, const char* caption, int32_t second = 0) {
    CPtzAuxCommandItem item;
    item.Set(max, command, caption, std::string("about ") + caption, second);
    return item;
}

class PtzAuxCommandWindow : public testing_ui::UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        dlg = std::make_unique<CPtzAuxCommandDlg>(owner);
        ASSERT_TRUE(dlg->Create());
        dlg->ShowWindow(SW_SHOW);
        testing_ui::ProcessEvents();
    }
    void TearDown() override {
        // TearDown also runs after a failed ASSERT in SetUp, so both the dialog and its window may
        // be missing here.
        if (dlg && dlg->m_hWnd)
            dlg->DestroyWindow();
        dlg.reset();
        UiTest::TearDown();
    }
    bool Enabled(int id) { return dlg->GetDlgItem(id)->IsWindowEnabled() != FALSE; }
    // Reads the control's own style bit. IsWindowVisible would also depend on whether the parent
    // window is shown.
    bool Shown(int id) { return (dlg->GetDlgItem(id)->GetStyle() & WS_VISIBLE) != 0; }
    // The rectangle comes in screen coordinates and is converted to the dialog's client area, so
    // the result does not depend on where the window stands.
    int Top(int id) {
        CRect rc;
        dlg->GetDlgItem(id)->GetWindowRect(&rc);
        dlg->ScreenToClient(&rc);
        return rc.top;
    }
    // A failed ASSERT here leaves only this helper. The caller's own check on the number of
    // commands then stops the test.
    void Execute(const std::string& typed) {
        dlg->SetDlgItemText(CPtzAuxCommandDlg::IDC_PARAM1, typed);
        ASSERT_TRUE(testing_ui::ClickControl(*dlg, IDOK));
        testing_ui::ProcessEvents();
    }

    // Declared before the dialog, which keeps a reference to it, so that it is destroyed after the
    // dialog.
    RecordingOwner owner;
    std::unique_ptr<CPtzAuxCommandDlg> dlg;
};

TEST_F(PtzAuxCommandWindow, ATwoEntryListFillsTheWindowAndAnEmptyOneChangesNothing) {
    EXPECT_EQ(dlg->GetWindowText(), "AUX");
    EXPECT_EQ(dlg->GetDlgItemText(IDOK), "Execute");
    dlg->SetCommandList(4, {Item(-1, "HOME", "Go home"), Item(9, "ZOOMTO", "Zoom to", 1)});
    ASSERT_EQ(dlg->GetItems().size(), 2u);
    EXPECT_EQ(dlg->SendDlgItemMessage(CPtzAuxCommandDlg::IDC_COMMAND, CB_GETCOUNT, 0, 0), 2);
    EXPECT_EQ(dlg->SendDlgItemMessage(CPtzAuxCommandDlg::IDC_COMMAND, CB_GETCURSEL, 0, 0), 0);
    EXPECT_EQ(dlg->GetCamera(), 4);
    EXPECT_EQ(dlg->GetDlgItemText(CPtzAuxCommandDlg::IDC_DESCRIPTION), "about Go home");
    // No parameter for the first entry: the field is off, one parameter row.
    EXPECT_FALSE(Enabled(CPtzAuxCommandDlg::IDC_PARAM1));
    EXPECT_FALSE(Shown(CPtzAuxCommandDlg::IDC_PARAM2));
    EXPECT_EQ(dlg->GetDlgItemText(CPtzAuxCommandDlg::IDC_PARAM1_LABEL), "Parameter:");
    EXPECT_EQ(Top(CPtzAuxCommandDlg::IDC_DESCRIPTION_GROUP), 70);

    dlg->SendDlgItemMessage(CPtzAuxCommandDlg::IDC_COMMAND, CB_SETCURSEL, 1, 0);
    // CB_SETCURSEL sends no selection notification to the parent, so the handler is called by
    // hand.
    dlg->OnSelChangeCommand();
    EXPECT_TRUE(Enabled(CPtzAuxCommandDlg::IDC_PARAM1));
    EXPECT_TRUE(Shown(CPtzAuxCommandDlg::IDC_PARAM2));
    EXPECT_EQ(dlg->GetDlgItemText(CPtzAuxCommandDlg::IDC_PARAM1_LABEL), "Parameter 1:");
    // The second parameter row moves the description group down by 28, from 70 to 98.
    EXPECT_EQ(Top(CPtzAuxCommandDlg::IDC_DESCRIPTION_GROUP), 98);
    EXPECT_EQ(Top(CPtzAuxCommandDlg::IDC_DESCRIPTION), 118);

    dlg->SetCommandList(9, {});
    EXPECT_EQ(dlg->GetItems().size(), 2u) << "an empty list keeps the old one";
}

TEST_F(PtzAuxCommandWindow, ExecuteSendsTheReducedParameterAndRestsHalfASecond) {
    // A limit above 0 caps the value, so 7 with limit 3 goes out as 3. Limit 0 does not cap: 5000
    // stays 5000. An empty text sends 0 when the limit is -1, but -1 when the limit is 5. The
    // field afterwards shows the value that was sent.
    const struct {
        int32_t max;
        const char* typed;
        int32_t sent;
        const char* shown;
    } cases[] = {
        {3, "7", 3, "3"},          {3, "123456789", 3, "3"}, {-1, "", 0, "0"},
        {0, "5000", 5000, "5000"}, {5, "", -1, "-1"},        {2147483647, "42", 42, "42"},
    };
    for (const auto& c : cases) {
        owner.commands.clear();
        dlg->SetCommandList(2, {Item(c.max, "CMD", "Command")});
        Execute(c.typed);
        ASSERT_EQ(owner.commands.size(), 1u) << c.typed;
        EXPECT_EQ(owner.commands[0], std::make_tuple(2, std::string("CMD"), c.sent)) << c.typed;
        EXPECT_EQ(dlg->GetDlgItemText(CPtzAuxCommandDlg::IDC_PARAM1), c.shown);
        // A second press within the rest is not possible.
        EXPECT_FALSE(Enabled(IDOK));
        // One millisecond short of the rest the button is still off, and the next one turns it on.
        // That also readies it for the next case in the loop.
        testing_ui::AdvanceTime(CPtzAuxCommandDlg::kExecuteRestMs - 1);
        EXPECT_FALSE(Enabled(IDOK));
        testing_ui::AdvanceTime(1);
        EXPECT_TRUE(Enabled(IDOK));
    }
}

TEST_F(PtzAuxCommandWindow, ExitHidesTheWindowAndReleasesTheButton) {
    dlg->SetCommandList(2, {Item(0, "CMD", "Command")});
    ASSERT_TRUE(testing_ui::ClickControl(*dlg, IDCANCEL));
    testing_ui::ProcessEvents();
    EXPECT_FALSE(dlg->IsWindowVisible());
    EXPECT_EQ(owner.closed, 1);
    // Exit also empties the list, so the direct OnOK call below finds no selected entry.
    EXPECT_TRUE(dlg->GetItems().empty());
    // Execute without a selection does nothing.
    dlg->OnOK();
    EXPECT_TRUE(owner.commands.empty());
}

TEST(PtzAuxWindow, ShotPresetCallSendsTypeFiveValueHundred) {
    testing_ui::EnsureApplication();
    RecordingOwner owner;
    CPtzAuxDlg dlg(owner);
    ASSERT_TRUE(dlg.Create());
    // Reads the last record as three 32-bit numbers in the order type, value, camera.
    const auto sent = [&] {
        std::vector<int32_t> r(3);
        std::memcpy(r.data(), owner.records.back().data(), 12);
        return r;
    };
    // The start: Aux On, its first entry, Dropdown ticked.
    ASSERT_TRUE(testing_ui::ClickControl(dlg, CPtzAuxDlg::IDC_EXECUTE));
    ASSERT_EQ(owner.records.back().size(), 12u);
    EXPECT_EQ(sent(), (std::vector<int32_t>{1, 1, 7}));

    ASSERT_TRUE(testing_ui::ClickControl(dlg, CPtzAuxDlg::IDC_SHOT));
    ASSERT_TRUE(testing_ui::ClickControl(dlg, CPtzAuxDlg::IDC_EXECUTE));
    // Choosing Shot refills the combo and selects its first entry, so the value changes from 1 to
    // 100 without a touch on the combo.
    EXPECT_EQ(sent(), (std::vector<int32_t>{5, 100, 7}));

    // Without Dropdown the typed code goes.
    ASSERT_TRUE(testing_ui::ClickControl(dlg, CPtzAuxDlg::IDC_DROPDOWN));
    EXPECT_TRUE(dlg.GetDlgItem(CPtzAuxDlg::IDC_CODE)->IsWindowEnabled());
    dlg.SetDlgItemText(CPtzAuxDlg::IDC_CODE, "321");
    ASSERT_TRUE(testing_ui::ClickControl(dlg, CPtzAuxDlg::IDC_EXECUTE));
    // The type still follows the radio button. Only the source of the value has changed.
    EXPECT_EQ(sent(), (std::vector<int32_t>{5, 321, 7}));
    dlg.DestroyWindow();
}

// The receiver's window takes its bytes both ways.
class CountingPanel : public IDomePanel {
public:
    bool IsDomeInputIgnored() override { return false; }
    const CPtzPanelState* GetDomePanelState() override { return &state; }
    uint8_t GetCameraHardware(int) override { return 0x11; }
    // Only button 1088, zoom in, keeps a latch here. The others read as released.
    int GetButtonLatched(int id) override { return id == 1088 ? zoomIn : 0; }
    void SetButtonPushState(int id, bool down) override {
        if (id == 1088)
            zoomIn = down;
    }
    void RunMotionHandler(int id) override { handlers.push_back(id); }
    time_t DomeNow() override { return 1; }
    CPtzPanelState state;
    int zoomIn = 0;
    std::vector<int> handlers;
};

TEST(DomeReceiverWindow, BytesByMessageAndByCall) {
    testing_ui::EnsureApplication();
    CountingPanel panel;
    CDomeReceiverDlg dlg(panel);
    ASSERT_TRUE(dlg.Create());
    EXPECT_FALSE(dlg.IsWindowVisible());
    // Five bytes go in by window message and the sixth by a direct call. Together they must run
    // the zoom in handler exactly once and leave its button pressed.
    for (BYTE b : {2, 3, 1, 16, 0})
        dlg.SendMessage(CDomeReceiverDlg::WM_DOME_BYTE, b, 0);
    IDomeInput& input = dlg;
    input.OnDomeByte(22, 1);
    EXPECT_EQ(panel.handlers, std::vector<int>{1088});
    EXPECT_EQ(panel.zoomIn, 1);
    dlg.DestroyWindow();
}

} // namespace
