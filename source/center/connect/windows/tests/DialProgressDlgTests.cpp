// The dial progress dialogs over a dialer whose answers a test scripts: the site text, the first
// attempt a second after opening, a link up in the first attempt, three failed attempts counted on
// the gauge, Cancel during an attempt, and the Enter key.
#include "source/center/connect/windows/DialProgressDlg.h"

#include "platform/base/Settings.h"
#include "platform/strings/ResString.h"
#include "source/center/connect/RasDialer.h"
#include "testing/TempStation.h"
#include "testing/ui/Input.h"
#include "testing/ui/UiTest.h"

#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <functional>

namespace {

// A dialer whose dials answer from a script; a dial may also act on the dialog while it "runs".
class ScriptedDialer : public CRasDialer {
public:
    // The call is recorded first, then the hook runs, and only then is an answer taken, so a test
    // can act on the dialog while it is still waiting for this dial. An attempt cancelled by the
    // hook is therefore counted in calls too.
    int Dial(const std::string& phone, const std::string& user, const std::string& password) override {
        calls.push_back(phone + "|" + user + "|" + password);
        if (during)
            during();
        // front() on an empty deque is undefined, so a test that scripts nothing gets 0, the same
        // answer the failing attempts use.
        if (results.empty())
            return 0;
        const int result = results.front();
        results.pop_front();
        return result;
    }
    void HangUp() override { ++hangUps; }
    std::deque<int> results;
    std::function<void()> during;
    std::vector<std::string> calls;
    int hangUps = 0;
};

// The record starts zeroed and each copy stops one byte short of its field, so a text that is too
// long is cut and still ends with a zero.
CSiteInfo Record(const char* siteId, const char* phone, const char* name) {
    CSiteInfo site{};
    std::strncpy(site.szSiteID, siteId, sizeof(site.szSiteID) - 1);
    std::strncpy(site.szAddress, phone, sizeof(site.szAddress) - 1);
    std::strncpy(site.szSiteName, name, sizeof(site.szSiteName) - 1);
    return site;
}

class DialProgressDlgTest : public testing_ui::UiTest {
protected:
    testing_support::TempStation station;
    ScriptedDialer dialer;
};

TEST_F(DialProgressDlgTest, ALinkUpInTheFirstAttemptEndsWithOk) {
    dialer.results = {1};
    CDialProgressDlg dialog(nullptr, &dialer, Record("S0007", "555-1234", "Depot"));
    // IDABORT is the result if the action leaves the dialog open. It is neither IDOK nor IDCANCEL,
    // so a dialog that failed to end by itself shows up in the check of DoModal.
    prompter.AnswerModal(IDABORT, [&](CWnd& window) {
        auto& running = static_cast<CDialProgressDlg&>(window);
        EXPECT_FALSE(running.GetDlgItem(IDCANCEL)->IsWindowEnabled()) << "no Cancel before the first attempt";
        EXPECT_EQ(running.GetDlgItemText(CDialProgressBase::IDC_SITE_TEXT),
                  "\n" + LoadResString(63032) + "S0007\n\n" + LoadResString(63033) + "555-1234\n\n" +
                      LoadResString(63034) + "Depot");
        std::string caption;
        running.GetWindowText(caption);
        EXPECT_EQ(caption, "Connecting Server");
        EXPECT_TRUE(dialer.calls.empty());
        testing_ui::AdvanceTime(CDialProgressBase::kSecondMs); // the attempt, then the check
        testing_ui::AdvanceTime(CDialProgressBase::kSecondMs);
    });
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(dialog.GetFailedAttempts(), 0);
    EXPECT_EQ(dialer.calls, std::vector<std::string>{"555-1234|Guest|9157"}) << "the station's account";
    EXPECT_EQ(dialer.hangUps, 0) << "the link stays up";
    EXPECT_EQ(dialog.GetLimit(), 10);
}

TEST_F(DialProgressDlgTest, ThreeFailedAttemptsAreCountedAndEndWithCancel) {
    // Written before the dialog exists, so that the dial finds it. It replaces only the user: the
    // recorded call changes from Guest to Operator and keeps the same password.
    plat::Settings::SetString(plat::Hive::LocalMachine, "SOFTWARE\\ZER4\\StatusLink", "DialUpUser",
                              "Operator");
    dialer.results = {0, 0, 0};
    CDialProgressTreeDlg dialog(nullptr, &dialer, "S0001", "5550001", "");
    std::vector<std::string> gaugeTexts;
    prompter.AnswerModal(IDABORT, [&](CWnd& window) {
        auto& running = static_cast<CDialProgressTreeDlg&>(window);
        // The name passed in is empty, yet its label must still be shown.
        EXPECT_NE(running.GetDlgItemText(CDialProgressBase::IDC_SITE_TEXT).find(LoadResString(63034)),
                  std::string::npos);
        // The third failure closes the window in the middle of a run, so the handle is tested
        // before each second and again after it, before the gauge is read. A text is kept only
        // when it differs from the last one, so seconds that change nothing add no entry.
        for (int second = 0; second < 6 && running.m_hWnd; ++second) {
            testing_ui::AdvanceTime(CDialProgressBase::kSecondMs);
            if (running.m_hWnd && (gaugeTexts.empty() || gaugeTexts.back() != running.GetGauge().GetText()))
                gaugeTexts.push_back(running.GetGauge().GetText());
        }
    });
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    EXPECT_EQ(dialog.GetFailedAttempts(), 3);
    EXPECT_EQ(dialer.calls.size(), 3u);
    EXPECT_EQ(dialer.calls[0], "5550001|Operator|9157");
    EXPECT_EQ(dialer.hangUps, 1) << "the third failure hangs up";
    // The limits differ by class: 120 for this dialog, 10 for CDialProgressDlg in the test above.
    EXPECT_EQ(dialog.GetLimit(), 120);
    // There is no text for a count of 3, because the window is gone before it could be read.
    EXPECT_EQ(gaugeTexts, (std::vector<std::string>{"Fail trying count 1.", "Fail trying count 2."}));
}

TEST_F(DialProgressDlgTest, CancelDuringAnAttemptHangsUp_EnterDoesNothing) {
    CDialProgressDlg dialog(nullptr, &dialer, Record("S0002", "5550002", "Yard"));
    // Cancel is disabled until the first attempt, so the click is made from inside Dial, while the
    // dialog's own call is still on the stack.
    dialer.during = [&] { EXPECT_TRUE(testing_ui::ClickControl(dialog, IDCANCEL)); };
    dialer.results = {1}; // the answer comes after the cancel: it no longer counts
    prompter.AnswerModal(IDABORT, [&](CWnd& window) {
        auto& running = static_cast<CDialProgressDlg&>(window);
        running.OnOK();
        EXPECT_TRUE(running.m_hWnd) << "Enter leaves the dialog open";
        testing_ui::AdvanceTime(CDialProgressBase::kSecondMs);
    });
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    EXPECT_EQ(dialer.hangUps, 1);
    EXPECT_EQ(dialer.calls.size(), 1u);
    // The late answer of 1 was not stored. Had it been, the dialog would report a link that Cancel
    // has already hung up.
    EXPECT_EQ(dialog.GetDialResult(), -1);
}

} // namespace
