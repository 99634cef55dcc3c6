// The Terminal page of a dial-up site: every command ends in the notice and the command line keeps
// what was typed; text the modem link hands over is appended to the output area.
#include "platform/ui/Edit.h"
#include "source/center/setup/windows/DizudeSetupSheet.h"
#include "source/center/setup/windows/DizudeTerminal.h"
#include "source/center/setup/windows/tests/SetupWindowFixture.h"
#include "testing/ui/Input.h"

#include <string>
#include <vector>

namespace {

using setup_test::SetupWindowTest;
using Page = CDizudeTerminal;

class TerminalPageTest : public SetupWindowTest {
protected:
    void SetUp() override {
        SetupWindowTest::SetUp();
        host.psa = 0;
        host.psa1 = 0;
        host.lan = false;
        Connect();
    }
    void RunTerminal(const std::function<void(Page&)>& action) {
        prompter.AnswerModal(IDOK, [&](CWnd& w) {
            auto& sheet = static_cast<CDizudeSetupSheet&>(w);
            ASSERT_EQ(sheet.GetTabs().size(), 2u);
            ASSERT_EQ(sheet.GetTabs()[1].kind, SetupPageKind::Terminal);
            sheet.SetActivePage(1);
            auto& page = *static_cast<Page*>(sheet.GetPage(1));
            ASSERT_NE(page.m_hWnd, nullptr);
            EXPECT_EQ(sheet.GetTabs()[1].titleId, 0u);
            EXPECT_STREQ(sheet.GetTabs()[1].englishTitle, "Terminal");
            action(page);
            sheet.CloseSheet();
        });
        CDizudeSetupLauncher launcher;
        launcher.OpenSetupSheet(nullptr, CurrentSiteHandle());
    }
    static std::vector<std::string> Lines(CHistoryComboBox& list) {
        std::vector<std::string> lines;
        for (int i = 0; i < list.GetCount(); ++i) {
            std::string text;
            list.GetLBText(i, text);
            lines.push_back(text);
        }
        return lines;
    }
    // The notices shown, each checked for its text and caption.
    size_t Notices() const {
        for (const auto& box : prompter.Boxes()) {
            EXPECT_EQ(box.text, "Terminal is not installed on LAN version !!!");
            EXPECT_EQ(box.caption, "zq8");
        }
        return prompter.Boxes().size();
    }
};

TEST_F(TerminalPageTest, EveryCommandEndsInTheNoticeAndStaysInTheList) {
    RunTerminal([&](Page& page) {
        CHistoryComboBox& list = page.GetCommandList();
        EXPECT_EQ(Lines(list), (std::vector<std::string>{"DIR", "SET", "DIR/W"}));
        list.SetFocus();
        site.ClearReceived();

        // The plus sign gives the notice as it is typed, and Return again.
        prompter.AnswerMessageBox(IDOK);
        prompter.AnswerMessageBox(IDOK);
        testing_ui::TypeText(list, "DIR+");
        EXPECT_EQ(Notices(), 1u);
        testing_ui::PressKey(list, Qt::Key_Return);
        EXPECT_EQ(Notices(), 2u);
        EXPECT_EQ(Lines(list).front(), "DIR+");
        EXPECT_TRUE(page.GetCommandText().empty()) << "emptied after the notice";

        // Return on an empty line still gives it.
        list.SetWindowText("");
        prompter.AnswerMessageBox(IDOK);
        testing_ui::PressKey(list, Qt::Key_Return);
        EXPECT_EQ(Notices(), 3u);

        // A command chosen from the list goes to the top of it.
        list.SetCurSel(list.FindStringExact(-1, "SET"));
        prompter.AnswerMessageBox(IDOK);
        testing_ui::PressKey(list, Qt::Key_Return);
        EXPECT_EQ(Notices(), 4u);
        EXPECT_EQ(Lines(list).front(), "SET");
        EXPECT_TRUE(site.Received().empty()) << "nothing goes to the site";
        EXPECT_EQ(prompter.Pending(), 0u);
    });
}

TEST_F(TerminalPageTest, LinkTextIsAppendedWithAnEmptyLine) {
    RunTerminal([&](Page& page) {
        auto* output = static_cast<CEdit*>(page.GetDlgItem(Page::IDC_OUTPUT));
        EXPECT_TRUE(output->GetWindowText().empty());
        std::vector<std::string> texts{"Volume in drive C", std::string(1500, 'x')};
        size_t next = 0;
        page.SetReceivedTextSource([&] { return texts[next++]; });
        page.SendMessage(Page::WM_TERMINAL_TEXT, 0, 0);
        page.SendMessage(Page::WM_TERMINAL_TEXT, 0, 0);
        const std::string shown = output->GetWindowText();
        const std::string expected = "Volume in drive C\r\n\r\n" + std::string(1024, 'x') + "\r\n\r\n";
        // The edit may keep its line ends as it likes; compare without carriage returns.
        auto plain = [](std::string s) {
            std::erase(s, '\r');
            return s;
        };
        EXPECT_EQ(plain(shown), plain(expected));
    });
}

} // namespace
