// The port dialog: defaults shown and stored at opening, OK only while something differs, the
// refusals of texts that are no distinct ports, and a valid OK that writes the whole table in its
// order and restarts nothing.
#include "source/center/look/windows/NetworkPortDlg.h"

#include "platform/base/PortTable.h"
#include "platform/base/Settings.h"
#include "platform/strings/ResString.h"
#include "testing/TempStation.h"
#include "testing/ui/Input.h"
#include "testing/ui/UiTest.h"

#include <array>
#include <string>
#include <vector>

namespace {

// Each test queues its answer with the prompter before DoModal, because the callback works on the
// dialog while it is open; the stored settings are read back afterwards. One index, a
// plat::PortId, ties together an edit control, its stored value and its default, so the helpers
// below take that index alone. The checks fall into three stages: what opening writes, what a
// refused OK leaves alone, and what an accepted OK writes.
constexpr std::string_view kKey = "SOFTWARE\\ZER4\\PORT";
// Indexed by PortId, which is not the screen order: the edit of entry 8 stands above that of entry
// 7. The nine numbers are distinct, so changing one field in a test can clash only through the
// text put there.
constexpr const char* kDefaults[plat::kPortCount] = {"8080", "8081", "8083", "8084", "8085",
                                                     "8090", "3001", "6911", "3005"};

class NetworkPortDlgTest : public testing_ui::UiTest {
protected:
    static bool OkEnabled(CWnd& w) { return w.GetDlgItem(IDOK)->IsWindowEnabled() != FALSE; }
    static int Edit(int index) { return CNetworkPortDlg::IDC_PORT_FIRST + index; }
    // The fallback is no port text, so a value that was never written fails the comparison instead
    // of passing as an empty one.
    static std::string Stored(int index) {
        return plat::Settings::GetString(plat::Hive::LocalMachine, kKey,
                                         plat::PortRowOf(static_cast<plat::PortId>(index)).valueName,
                                         "<missing>");
    }
    // Writes past the dialog's own checks, so a test can plant a text such as "0" that OK would
    // refuse.
    static void Store(int index, const char* text) {
        plat::Settings::SetString(plat::Hive::LocalMachine, kKey,
                                  plat::PortRowOf(static_cast<plat::PortId>(index)).valueName, text);
    }
    testing_support::TempStation station;
};

TEST_F(NetworkPortDlgTest, OpensWithDefaultsStoredEvenWhenCancelled) {
    // Rows set beforehand must survive opening, even "0", which is no usable port; the other seven
    // must come up with their defaults.
    Store(3, "0");
    Store(4, "9999");
    prompter.AnswerModal(IDCANCEL, [&](CWnd& w) {
        EXPECT_EQ(w.GetWindowText(), "Network Port Setting");
        EXPECT_EQ(w.GetDlgItemText(1814), "MainControl Port");
        EXPECT_EQ(w.GetDlgItemText(1822), "EmergencyConnect Port");
        EXPECT_EQ(w.GetDlgItemText(1823), "Two-Way Audio(Audio) Port");
        for (int i = 0; i < plat::kPortCount; ++i) {
            const std::string expected = i == 3 ? "0" : i == 4 ? "9999" : kDefaults[i];
            EXPECT_EQ(w.GetDlgItemText(Edit(i)), expected) << i;
        }
        EXPECT_FALSE(OkEnabled(w));
        // A change enables OK; the old text typed back disables it again.
        w.SetDlgItemText(Edit(2), "");
        // The field was emptied first, so the typed digits are the whole text.
        testing_ui::TypeText(*w.GetDlgItem(Edit(2)), "9000");
        EXPECT_TRUE(OkEnabled(w));
        // End moves the caret behind "808", so the typed 3 makes "8083", the default of row 2.
        // Typed in front it would make "3808", and OK would rightly stay enabled.
        w.SetDlgItemText(Edit(2), "808");
        testing_ui::PressKey(*w.GetDlgItem(Edit(2)), Qt::Key_End);
        testing_ui::TypeText(*w.GetDlgItem(Edit(2)), "3");
        EXPECT_FALSE(OkEnabled(w));
    });
    CNetworkPortDlg dlg;
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    // The dialog was cancelled, so defaults found here were written by the opening and not by OK.
    for (int i = 0; i < plat::kPortCount; ++i) {
        const std::string expected = i == 3 ? "0" : i == 4 ? "9999" : kDefaults[i];
        EXPECT_EQ(Stored(i), expected) << i;
    }
    // The edits stand in screen order: the two last rows changed places.
    CRect audio, emergency;
    // The rectangles are copied out inside the callback, since the edits exist only while the
    // dialog is open.
    prompter.AnswerModal(IDCANCEL, [&](CWnd& w) {
        w.GetDlgItem(Edit(8))->GetWindowRect(&audio);
        w.GetDlgItem(Edit(7))->GetWindowRect(&emergency);
    });
    CNetworkPortDlg again;
    again.DoModal();
    EXPECT_LT(audio.top, emergency.top);
}

TEST_F(NetworkPortDlgTest, TextsThatAreNoDistinctPortsAreRefusedAndNothingWritten) {
    struct Case {
        int index;
        const char* text;
    };
    // Each case spoils one field and leaves the other eight at their defaults. Ports are compared
    // as numbers: "08080" counts as 8080 and clashes with row 0, though the texts differ.
    const Case cases[] = {
        {2, ""},      // an empty field
        {2, "8081"},  // the video port's number
        {1, "08080"}, // the control port's number with a leading zero
        {5, "70000"}, // beyond the port range
        {6, "0"},     // no port at all
    };
    // Settings carry over from case to case, so a refusal that wrote anything would also spoil the
    // start of the next case.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        prompter.AnswerModal(IDOK, [&](CWnd& w) {
            w.SetDlgItemText(Edit(c.index), c.text);
            testing_ui::ClickControl(w, IDOK);
        });
        prompter.AnswerMessageBox(IDOK);
        CNetworkPortDlg dlg;
        // The result is IDOK here just as after a valid OK, so only the message and the stored
        // values tell a refusal from a success.
        EXPECT_EQ(dlg.DoModal(), IDOK);
        // Stops the test before back() is called on an empty list.
        ASSERT_FALSE(prompter.Boxes().empty());
        EXPECT_EQ(prompter.Boxes().back().text, LoadResString(CNetworkPortDlg::IDS_BAD_PORTS));
        for (int i = 0; i < plat::kPortCount; ++i)
            EXPECT_EQ(Stored(i), kDefaults[i]) << i;
    }
}

TEST_F(NetworkPortDlgTest, AValidOkWritesTheWholeTableInOrderAndRestartsNothing) {
    prompter.AnswerModal(IDOK, [&](CWnd& w) {
        w.SetDlgItemText(Edit(0), "0900");
        w.SetDlgItemText(Edit(8), "4005");
        // The table is written whole again, in the dialog's own order.
        plat::Settings::DeleteKey(plat::Hive::LocalMachine, kKey);
        // The defaults stored at opening are gone by now, so every value found after this click
        // was written by OK.
        testing_ui::ClickControl(w, IDOK);
    });
    prompter.AnswerMessageBox(IDOK);
    CNetworkPortDlg dlg;
    EXPECT_EQ(dlg.DoModal(), IDOK);
    ASSERT_EQ(prompter.Boxes().size(), 1u);
    EXPECT_EQ(prompter.Boxes()[0].text, "Restart your computer to apply your new port settings!");
    // The number is stored, not the typed text: "0900" loses its leading zero.
    EXPECT_EQ(Stored(0), "900");
    EXPECT_EQ(Stored(8), "4005");
    // Row 5 was not edited, yet it is back after the key was deleted.
    EXPECT_EQ(Stored(5), "8090");
    std::vector<std::string> names;
    plat::Settings::EnumValues(plat::Hive::LocalMachine, kKey, names);
    // P2P_Audio comes before Emergency_Connect, as on the screen, where the edit of index 8 stands
    // above that of index 7.
    const std::vector<std::string> order = {"Main_Control_Port", "Main_Video_Port", "AstraUpgrade",
                                            "Corvina",           "Sirenta",         "CenterBackupServer",
                                            "P2P_Cmd",           "P2P_Audio",       "Emergency_Connect"};
    EXPECT_EQ(names, order);
    EXPECT_EQ(plat::ReadPort(plat::PortId::MainControl), 900);
}

} // namespace
