// The station's account dialogs: the first run's account, the login with its three chances, the
// change of the password keeping the file's other lines, and an account of the older hex form
// accepted once and rewritten as a hash.
#include "source/center/users/windows/AccountDialogs.h"
#include "source/center/users/windows/ChangeAccountDlg.h"
#include "source/center/users/windows/LoginDlg.h"
#include "source/center/users/windows/NewAccountDlg.h"

#include "platform/strings/ResString.h"
#include "platform/ui/Edit.h"
#include "source/center/users/AccountFile.h"
#include "source/center/users/AccountPassword.h"
#include "testing/TempStation.h"
#include "testing/ui/Input.h"
#include "testing/ui/UiTest.h"

#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace account_ui;

// Each test queues its answers in prompter before DoModal, which blocks until the dialog ends:
// scripts that type into the dialogs, and one answer for every message box expected. The results
// are then read from the boxes shown, the account file and the recorded exits.
class AccountDialogTest : public testing_ui::UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        // The program exit is replaced by a recorder, so that a dialog that ends the program
        // leaves the test process running and its code in exits. TearDown has to put the former
        // handler back, since this one captures the fixture.
        previousExit = SetProgramExit([this](int code) { exits.push_back(code); });
    }
    void TearDown() override {
        SetProgramExit(previousExit);
        UiTest::TearDown();
    }
    users::AccountFileLines Lines() const {
        users::AccountFileLines lines;
        // EXPECT and not ASSERT, because ASSERT returns without a value and so cannot stand in a
        // function that returns the lines.
        EXPECT_EQ(users::ReadAccountFile(lines), 0);
        return lines;
    }
    void WriteAccount(const std::string& password, const std::string& line2 = "FALSE",
                      const std::string& line3 = "1") const {
        ASSERT_EQ(users::WriteAccountFile({users::MakeAccountPasswordLine(password), line2, line3}), 0);
    }
    // Types texts into edits and presses a button.
    static void Enter(CWnd& dlg, std::initializer_list<std::pair<int, const char*>> texts,
                      int button = IDOK) {
        // Only the fields named are set. The others keep what an earlier Enter typed, which the
        // test of the password change relies on.
        for (const auto& [id, text] : texts)
            dlg.SetDlgItemText(id, text);
        // A failed ASSERT leaves only this helper; the calling script goes on with its next step.
        ASSERT_TRUE(testing_ui::ClickControl(dlg, button));
    }
    // The texts stand in the order in which the boxes were shown, over the whole test, so a test
    // with two dialogs sees the boxes of both.
    std::vector<std::string> BoxTexts() const {
        std::vector<std::string> texts;
        for (const auto& box : prompter.Boxes())
            texts.push_back(box.text);
        return texts;
    }

    testing_support::TempStation station;
    std::vector<int> exits;
    ProgramExit previousExit;
};

TEST_F(AccountDialogTest, TheFirstRunsAccountIsKeptAsAHash) {
    // IDCANCEL ends the dialog only if it is still open after the script. A result of IDOK
    // therefore shows that the dialog accepted the entries and closed by itself.
    prompter.AnswerModal(IDCANCEL, [](CWnd& dlg) {
        std::string caption;
        dlg.GetWindowText(caption);
        EXPECT_EQ(caption, "New Account Creation");
        EXPECT_EQ(static_cast<CEdit*>(dlg.GetDlgItem(CNewAccountDlg::IDC_PASSWORD))->GetLimitText(), 64u);
        // Three tries in one dialog: empty fields, a confirmation that differs only in its first
        // capital, and a matching pair. The first two bring one message each, the third none.
        Enter(dlg, {{CNewAccountDlg::IDC_PASSWORD, ""}, {CNewAccountDlg::IDC_CONFIRM, ""}});
        Enter(dlg, {{CNewAccountDlg::IDC_PASSWORD, "Gate7"}, {CNewAccountDlg::IDC_CONFIRM, "gate7"}});
        Enter(dlg, {{CNewAccountDlg::IDC_PASSWORD, "Gate7"}, {CNewAccountDlg::IDC_CONFIRM, "Gate7"}});
    });
    prompter.AnswerMessageBox(IDOK);
    prompter.AnswerMessageBox(IDOK);
    CNewAccountDlg dlg;
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(BoxTexts(),
              (std::vector<std::string>{LoadResString(IDS_ENTER_NEW_PASSWORD), LoadResString(IDS_NO_MATCH)}));
    const auto lines = Lines();
    EXPECT_TRUE(users::IsHashedAccountLine(lines.line1));
    // The line is checked by verifying the password against it, not by comparing its text with an
    // expected hash.
    EXPECT_EQ(users::CheckAccountPassword(lines.line1, "Gate7"), users::AccountCheck::Right);
    EXPECT_EQ(lines.line2, "") << "the next start asks for the password";
}

TEST_F(AccountDialogTest, ANewAccountThatCannotBeWrittenSaysSoAndStaysOpen) {
    // A directory that is not empty stands where the account file belongs, so it can neither be
    // opened as a file nor simply replaced by one.
    fs::create_directories(station.Root() / "data" / "A.dat" / "blocked");
    prompter.AnswerModal(IDCANCEL, [](CWnd& dlg) {
        Enter(dlg, {{CNewAccountDlg::IDC_PASSWORD, "x"}, {CNewAccountDlg::IDC_CONFIRM, "x"}});
    });
    prompter.AnswerMessageBox(IDOK);
    CNewAccountDlg dlg;
    // IDCANCEL is the script's closing answer: the failed write did not end the dialog.
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    EXPECT_EQ(BoxTexts(), (std::vector<std::string>{LoadResString(IDS_CANNOT_CREATE)}));
}

TEST_F(AccountDialogTest, TheLoginLetsTheRightPasswordInAndEndsTheProgramAfterThreeWrongOnes) {
    WriteAccount("Gate7");
    prompter.AnswerModal(IDCANCEL, [](CWnd& dlg) {
        Enter(dlg, {{CLoginDlg::IDC_PASSWORD, ""}});
        Enter(dlg, {{CLoginDlg::IDC_PASSWORD, "gate7"}}); // other capitals are wrong
        Enter(dlg, {{CLoginDlg::IDC_PASSWORD, "Gate7"}});
    });
    // One box for the empty field and one for the wrong capitals; the right password shows none.
    prompter.AnswerMessageBox(IDOK);
    prompter.AnswerMessageBox(IDOK);
    CLoginDlg login;
    EXPECT_EQ(login.DoModal(), IDOK);
    EXPECT_EQ(BoxTexts(), (std::vector<std::string>{LoadResString(IDS_ENTER_PASSWORD),
                                                    LoadResString(IDS_VALID_PASSWORD)}));
    // Checked before the second login, so that the single exit found later must come from that
    // one.
    EXPECT_TRUE(exits.empty());

    prompter.AnswerModal(IDCANCEL, [](CWnd& dlg) {
        for (const char* wrong : {"a", "b", "c"})
            Enter(dlg, {{CLoginDlg::IDC_PASSWORD, wrong}});
    });
    // One box for each wrong entry. The last of them is the one that speaks of too many attempts.
    for (int i = 0; i < 3; ++i)
        prompter.AnswerMessageBox(IDOK);
    CLoginDlg second;
    EXPECT_NE(second.DoModal(), IDOK);
    EXPECT_EQ(exits, std::vector<int>{kTooManyAttemptsExitCode}) << "the program ends with a non-zero code";
    EXPECT_EQ(BoxTexts().back(), LoadResString(IDS_TOO_MANY_ATTEMPTS));
    EXPECT_NE(kTooManyAttemptsExitCode, 0);
}

TEST_F(AccountDialogTest, AnOlderHexAccountIsAcceptedOnceAndRewrittenAsAHash) {
    // "Gate7" in the older form, with the display page's two lines.
    station.WriteFile("data/A.dat", "4761746537\r\nTRUE\r\n1");
    // A single login both accepts the old line and rewrites it; no other dialog is involved.
    prompter.AnswerModal(IDCANCEL, [](CWnd& dlg) { Enter(dlg, {{CLoginDlg::IDC_PASSWORD, "Gate7"}}); });
    CLoginDlg login;
    EXPECT_EQ(login.DoModal(), IDOK);
    const auto lines = Lines();
    EXPECT_TRUE(users::IsHashedAccountLine(lines.line1));
    EXPECT_EQ(users::CheckAccountPassword(lines.line1, "Gate7"), users::AccountCheck::Right);
    EXPECT_EQ(lines.line2, "TRUE");
    EXPECT_EQ(lines.line3, "1");
    // Searches the whole file, so that the old hex text is not left behind on some other line
    // either.
    EXPECT_EQ(testing_support::TempStation::ReadFile(station.Root() / "data" / "A.dat").find("4761746537"),
              std::string::npos);
}

TEST_F(AccountDialogTest, AMissingAccountFileLeavesOnlyCancel) {
    // No account was written for this station, so even a filled field ends in the message that the
    // file could not be opened.
    prompter.AnswerModal(IDCANCEL, [](CWnd& dlg) { Enter(dlg, {{CLoginDlg::IDC_PASSWORD, "x"}}); });
    prompter.AnswerMessageBox(IDOK);
    CLoginDlg login;
    // The login stayed open after its message, and only the closing answer ended it.
    EXPECT_EQ(login.DoModal(), IDCANCEL);
    EXPECT_EQ(BoxTexts(), (std::vector<std::string>{LoadResString(IDS_COULD_NOT_OPEN)}));
}

TEST_F(AccountDialogTest, TheChangeKeepsLinesTwoAndThreeAndTheLoginThenChecksItsOwnField) {
    WriteAccount("Gate7", "FALSE", "1");
    // Two wrong entries in the login, a change of the password, then an empty field: the login
    // checks its own field at once; then the new password lets the client start.
    prompter.AnswerModal(IDCANCEL, [](CWnd& dlg) {
        Enter(dlg, {{CLoginDlg::IDC_PASSWORD, "a"}});
        // Pressing the change button opens the second dialog inside this script. When that closes,
        // the login's own field is still empty, which brings its message without another press of
        // OK.
        Enter(dlg, {{CLoginDlg::IDC_PASSWORD, ""}}, CLoginDlg::IDC_CHANGE);
        Enter(dlg, {{CLoginDlg::IDC_PASSWORD, "New8"}});
    });
    prompter.AnswerMessageBox(IDOK); // the wrong "a"
    // Queued after the login's script because the change dialog opens second.
    prompter.AnswerModal(IDCANCEL, [](CWnd& dlg) {
        Enter(dlg, {{CChangeAccountDlg::IDC_OLD, "wrong"}});
        Enter(dlg, {{CChangeAccountDlg::IDC_OLD, "Gate7"}, {CChangeAccountDlg::IDC_NEW, ""}});
        Enter(dlg, {{CChangeAccountDlg::IDC_NEW, "New8"}, {CChangeAccountDlg::IDC_CONFIRM, "new8"}});
        // Only the confirmation is typed again; the old and the new password still stand in their
        // fields from the steps before.
        Enter(dlg, {{CChangeAccountDlg::IDC_CONFIRM, "New8"}});
    });
    for (int i = 0; i < 4; ++i)
        prompter.AnswerMessageBox(IDOK); // wrong old, empty new, no match, then the login's empty field
    CLoginDlg login;
    EXPECT_EQ(login.DoModal(), IDOK);
    // Five boxes for the five answers queued. The text for a wrong password comes twice, first for
    // the login's "a" and then for the wrong old password in the change dialog.
    EXPECT_EQ(BoxTexts(),
              (std::vector<std::string>{LoadResString(IDS_VALID_PASSWORD), LoadResString(IDS_VALID_PASSWORD),
                                        LoadResString(IDS_ENTER_NEW_PASSWORD), LoadResString(IDS_NO_MATCH),
                                        LoadResString(IDS_ENTER_PASSWORD)}));
    const auto lines = Lines();
    EXPECT_EQ(users::CheckAccountPassword(lines.line1, "New8"), users::AccountCheck::Right);
    EXPECT_EQ(lines.line2, "FALSE");
    EXPECT_EQ(lines.line3, "1");
    // One wrong password in the login and one in the change dialog do not end the program.
    EXPECT_TRUE(exits.empty());
}

TEST_F(AccountDialogTest, AChangeOnAFileWithOnlyLineOneWritesTwoEmptyLines) {
    ASSERT_EQ(users::WriteAccountFile({users::MakeAccountPasswordLine("Gate7"), "", ""}), 0);
    // The argument is read before WriteFile replaces the file, so the hashed line just written
    // becomes the file's whole content.
    station.WriteFile("data/A.dat", Lines().line1); // line 1 alone, as the first run leaves it
    prompter.AnswerModal(IDCANCEL, [](CWnd& dlg) {
        Enter(dlg, {{CChangeAccountDlg::IDC_OLD, "Gate7"},
                    {CChangeAccountDlg::IDC_NEW, "z"},
                    {CChangeAccountDlg::IDC_CONFIRM, "z"}});
    });
    CChangeAccountDlg change;
    EXPECT_EQ(change.DoModal(), IDOK);
    const std::string bytes = testing_support::TempStation::ReadFile(station.Root() / "data" / "A.dat");
    EXPECT_TRUE(bytes.ends_with("\r\n\r\n")) << bytes;
    // Three wrong old passwords end the program.
    prompter.AnswerModal(IDCANCEL, [](CWnd& dlg) {
        for (const char* wrong : {"a", "b", "c"})
            Enter(dlg, {{CChangeAccountDlg::IDC_OLD, wrong}});
    });
    for (int i = 0; i < 3; ++i)
        prompter.AnswerMessageBox(IDOK);
    CChangeAccountDlg again;
    // The result is not looked at; what counts is the exit recorded below. The successful change
    // before it added none.
    again.DoModal();
    EXPECT_EQ(exits, std::vector<int>{kTooManyAttemptsExitCode});
}

} // namespace
