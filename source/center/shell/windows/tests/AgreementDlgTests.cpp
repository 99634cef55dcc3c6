// The terms dialog: its accept button follows the tick, each acceptance counts the starts down to
// 0 in Data/LAgreement.ini, a file that cannot be written keeps the dialog open, and declining
// touches nothing.
#include "source/center/shell/windows/AgreementDlg.h"

#include "platform/ui/Button.h"
#include "platform/ui/Keys.h"
#include "testing/TempStation.h"
#include "testing/ui/Input.h"
#include "testing/ui/UiTest.h"

#include <QImage>

#include <filesystem>
#include <string>

namespace {

// Runs the real dialog modally against a station folder of its own and checks what it leaves in
// the count file. Each test queues a script with the prompter before DoModal; the script receives
// the open dialog and clicks its controls as a person would. The file is then read back as raw
// bytes, so line ends count too. Expected counts follow one rule: the held count less one, never
// below 0, with 3 held when the file gives no usable number.
class AgreementTest : public testing_ui::UiTest {
protected:
    std::filesystem::path CountFile() const { return station.Root() / "Data" / "LAgreement.ini"; }
    std::string Count() const { return testing_support::TempStation::ReadFile(CountFile()); }
    static bool AcceptEnabled(CWnd& dlg) { return dlg.GetDlgItem(IDOK)->IsWindowEnabled() != FALSE; }
    static QImage ButtonPicture(CWnd& dlg) { return testing_ui::Grab(*dlg.GetDlgItem(IDOK)); }
    // One start that accepts: tick, then the accept button.
    INT_PTR AcceptOnce() {
        // The first argument is the result DoModal gives when the script leaves the dialog open.
        // With IDCANCEL there, an IDOK from this method can come only from the accept button. The
        // script has to be queued before DoModal, which blocks until the dialog ends.
        prompter.AnswerModal(IDCANCEL, [](CWnd& dlg) {
            ASSERT_TRUE(testing_ui::ClickControl(dlg, CAgreementDlg::IDC_ACCEPT_CHECK));
            ASSERT_TRUE(testing_ui::ClickControl(dlg, IDOK));
        });
        CAgreementDlg dlg;
        return dlg.DoModal();
    }

    testing_support::TempStation station;
};

TEST_F(AgreementTest, TheAcceptButtonWorksOnlyWhileTheBoxIsTicked) {
    // Set by the script and checked at the end, because a script that never ran would let every
    // expectation inside it go unnoticed.
    bool checked = false;
    prompter.AnswerModal(IDCANCEL, [&](CWnd& dlg) {
        checked = true;
        std::string terms;
        ASSERT_NE(dlg.GetDlgItem(CAgreementDlg::IDC_TERMS), nullptr);
        dlg.GetDlgItem(CAgreementDlg::IDC_TERMS)->GetWindowText(terms);
        EXPECT_NE(terms.find("END-USER LICENCE AGREEMENT"), std::string::npos);
        EXPECT_NE(terms.find("5. LIMITATION."), std::string::npos);
        std::string caption;
        dlg.GetDlgItem(IDOK)->GetWindowText(caption);
        EXPECT_EQ(caption, "I Accept.");
        EXPECT_EQ(dlg.GetDlgItemText(CAgreementDlg::IDC_TITLE), "Pentrix Dizude License Agreement")
            << "the title is the string table's, not the template's";

        EXPECT_EQ(dlg.IsDlgButtonChecked(CAgreementDlg::IDC_ACCEPT_CHECK), static_cast<UINT>(BST_UNCHECKED));
        EXPECT_FALSE(AcceptEnabled(dlg));
        // The greyed picture is kept as the reference: the ticked button must differ from it and
        // the cleared one must match it again.
        const QImage disabled = ButtonPicture(dlg);
        // Return, and the button's own command, accept nothing while the box is clear.
        testing_ui::PressKey(dlg, Qt::Key_Return);
        // The command is sent straight to the dialog, past the disabled button, so the command's
        // handler has to check the tick itself.
        dlg.SendMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
        EXPECT_FALSE(std::filesystem::exists(CountFile()));

        ASSERT_TRUE(testing_ui::ClickControl(dlg, CAgreementDlg::IDC_ACCEPT_CHECK));
        EXPECT_TRUE(AcceptEnabled(dlg));
        EXPECT_NE(ButtonPicture(dlg), disabled) << "the button no longer looks greyed";
        ASSERT_TRUE(testing_ui::ClickControl(dlg, CAgreementDlg::IDC_ACCEPT_CHECK));
        EXPECT_FALSE(AcceptEnabled(dlg)) << "cleared again";
        EXPECT_EQ(ButtonPicture(dlg), disabled);
        // The click is delivered to the greyed button and must change nothing; the dialog stays
        // open and ends with the script's IDCANCEL.
        ASSERT_TRUE(testing_ui::ClickControl(dlg, IDOK));
        EXPECT_FALSE(std::filesystem::exists(CountFile()));
    });
    CAgreementDlg dlg;
    EXPECT_EQ(dlg.DoModal(), IDCANCEL) << "nothing ended the dialog with IDOK";
    EXPECT_TRUE(checked);
}

TEST_F(AgreementTest, ThreeAcceptancesCountTwoOneZero) {
    EXPECT_EQ(CAgreementDlg::ReadCount(), 3) << "a new station";
    EXPECT_FALSE(CAgreementDlg::IsAccepted());
    // A new station holds 3, so the three acceptances write 2, 1 and 0, each as a whole line with
    // its CR LF.
    const char* expected[] = {"2\r\n", "1\r\n", "0\r\n"};
    for (const char* count : expected) {
        EXPECT_EQ(AcceptOnce(), IDOK);
        EXPECT_EQ(Count(), count);
    }
    EXPECT_TRUE(CAgreementDlg::IsAccepted());
    // One modal run for each acceptance; reading the count opens no dialog.
    EXPECT_EQ(prompter.ModalRuns(), 3);
}

TEST_F(AgreementTest, TheHeldCountIsReadWithinItsRange) {
    struct Case {
        const char* file; // null: no file
        int held;
        const char* written; // after one acceptance
    };
    // Each row is read and then accepted once. "9" and "-1" lie outside 0 to 3 and read as 3, so 2
    // is written. Blanks around the number are allowed (" 2 " reads as 2), a trailing letter is
    // not ("2x" reads as 3), and a bare "\n" ending is written back as CR LF.
    const Case cases[] = {
        {nullptr, 3, "2\r\n"}, {"3", 3, "2\r\n"},
        {"2\r\n", 2, "1\r\n"}, {"1\n", 1, "0\r\n"},
        {"0", 0, "0\r\n"}, // accepted stays accepted
        {"9", 3, "2\r\n"},     {"-1", 3, "2\r\n"},
        {"", 3, "2\r\n"},      {"two", 3, "2\r\n"}, // no number is no acceptance
        {"2x", 3, "2\r\n"},    {" 2 \r\nkept line\r\n", 2, "1\r\nkept line\r\n"},
    };
    for (const Case& c : cases) {
        // The previous row's acceptance left a file behind, which would otherwise be read by a row
        // that wants none.
        std::filesystem::remove(CountFile());
        if (c.file)
            station.WriteFile("Data/LAgreement.ini", c.file);
        EXPECT_EQ(CAgreementDlg::ReadCount(), c.held) << (c.file ? c.file : "<none>");
        EXPECT_EQ(CAgreementDlg::IsAccepted(), c.held == 0);
        EXPECT_EQ(AcceptOnce(), IDOK);
        EXPECT_EQ(Count(), c.written) << (c.file ? c.file : "<none>");
    }
}

TEST_F(AgreementTest, AFileThatCannotBeWrittenKeepsTheDialogOpenUntilAnAcceptWorks) {
    // A folder where the file belongs: it can be neither read nor replaced.
    std::filesystem::create_directories(CountFile());
    prompter.AnswerModal(IDCANCEL, [](CWnd& dlg) {
        ASSERT_TRUE(testing_ui::ClickControl(dlg, CAgreementDlg::IDC_ACCEPT_CHECK));
        ASSERT_TRUE(testing_ui::ClickControl(dlg, IDOK));
    });
    // The answer for the box that reports the failed write, queued before the dialog runs.
    prompter.AnswerMessageBox(IDOK);
    CAgreementDlg first;
    EXPECT_EQ(first.DoModal(), IDCANCEL) << "the failed accept did not end the dialog";
    ASSERT_EQ(prompter.Boxes().size(), 1u);
    EXPECT_EQ(prompter.Boxes()[0].text, "Couldn't create File");
    EXPECT_TRUE(std::filesystem::is_directory(CountFile()));

    // The next accept of the same dialog tries again.
    prompter.AnswerModal(IDCANCEL, [this](CWnd& dlg) {
        ASSERT_TRUE(testing_ui::ClickControl(dlg, CAgreementDlg::IDC_ACCEPT_CHECK));
        ASSERT_TRUE(testing_ui::ClickControl(dlg, IDOK));
        // The prompter's list keeps growing over the test: one box from the first dialog and one
        // from this one's first accept.
        EXPECT_EQ(prompter.Boxes().size(), 2u);
        // The folder is empty, so remove can delete it; the second click in the same dialog then
        // finds the path free and writes the file.
        std::filesystem::remove(CountFile());
        ASSERT_TRUE(testing_ui::ClickControl(dlg, IDOK));
    });
    prompter.AnswerMessageBox(IDOK);
    CAgreementDlg second;
    EXPECT_EQ(second.DoModal(), IDOK);
    // A folder in the file's place holds no count, so 3 less one is written; the failed accepts
    // took nothing off.
    EXPECT_EQ(Count(), "2\r\n");
}

TEST_F(AgreementTest, DecliningTouchesNothing) {
    struct Case {
        const char* file; // null: no file
    };
    // The row without a file has to come first: the later rows' WriteFile creates the Data folder,
    // which that row expects to be absent.
    const Case cases[] = {{nullptr}, {"2\r\n"}, {"9"}};
    for (const Case& c : cases) {
        std::filesystem::remove(CountFile());
        if (c.file)
            station.WriteFile("Data/LAgreement.ini", c.file);
        // last_write_time throws for a missing file, so the row without one takes an empty time
        // that is not compared.
        const auto stamp = c.file ? std::filesystem::last_write_time(CountFile())
                                  : decltype(std::filesystem::last_write_time(CountFile())){};
        // The fallback is IDOK here, the reverse of the other tests, so the IDCANCEL expected
        // below can come only from the cancel button.
        prompter.AnswerModal(IDOK, [](CWnd& dlg) {
            ASSERT_TRUE(testing_ui::ClickControl(dlg, CAgreementDlg::IDC_ACCEPT_CHECK));
            ASSERT_TRUE(testing_ui::ClickControl(dlg, IDCANCEL));
        });
        CAgreementDlg dlg;
        EXPECT_EQ(dlg.DoModal(), IDCANCEL);
        if (!c.file) {
            EXPECT_FALSE(std::filesystem::exists(CountFile()));
            EXPECT_FALSE(std::filesystem::exists(station.Root() / "Data")) << "not even its folder";
        } else {
            EXPECT_EQ(Count(), c.file);
            // Equal content would not reveal a rewrite with the same bytes; the unchanged time
            // does.
            EXPECT_EQ(std::filesystem::last_write_time(CountFile()), stamp);
        }
    }
}

} // namespace
