// The folder picker's path rules, its checks that offer to create a folder, and the drive
// formatter of a system without a format dialog.
#include "source/center/common/windows/PathDialog.h"
#include "platform/base/DriveMap.h"
#include "platform/tools/OSV.h"
#include "source/center/common/windows/FormatDrive.h"
#include "testing/TempStation.h"
#include "testing/ui/Input.h"
#include "testing/ui/UiTest.h"

#include <filesystem>

namespace {

// Checks the path functions of CPathDialog as plain calls first, then with a temporary station in
// which only drive D has a folder, and finally through the modal picker that uses them. Touch and
// MakeSurePathExists answer 0 for success, 1 for a malformed path and 2 for a folder that cannot
// be made, and MakeSurePathExists adds -1 when the user declines. Answers to message boxes are
// queued in the prompter before the call that opens the box, so the order of those lines matters.
TEST(PathRulesTest, TouchInTestOnlyMode) {
    struct Case {
        const char* path;
        int result;
    };
    const Case cases[] = {
        {"C:\\", 0},     {"C:", 1},         {"C:\\a\\", 1}, {"C:\\a<b", 1}, {"1:\\a", 1}, {"C:/a", 1},
        {"C:\\a\\b", 0}, {"C:\\a\\\\b", 1}, {"C:\\ a", 1},  {"", 1},        {nullptr, 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CPathDialog::Touch(c.path, true), c.result) << (c.path ? c.path : "(null)");
}

// IsFileNameValid judges a single part of a path, so a colon or a backslash fails it. A space is
// accepted inside the name but not at its start.
TEST(PathRulesTest, FolderNames) {
    struct Case {
        const char* name;
        int valid;
    };
    const Case cases[] = {{" lead", 0}, {"trail.", 0},  {"a:b", 0}, {"inner space", 1},
                          {"", 0},      {nullptr, 0},   {"..", 0},  {"tab\t", 0},
                          {"a|b", 0},   {"backup1", 1}, {"a\\b", 0}};
    for (const Case& c : cases)
        EXPECT_EQ(CPathDialog::IsFileNameValid(c.name), c.valid) << (c.name ? c.name : "(null)");
}

TEST(PathRulesTest, ConcatPathAddsASeparatorExceptAfterTheRoot) {
    // ConcatPath changes the string it is given. "C:\" already ends in a backslash, so x follows
    // directly; "C:\y" does not, so one is put in before z.
    std::string root = "C:\\";
    EXPECT_EQ(CPathDialog::ConcatPath(&root, "x"), 0);
    EXPECT_EQ(root, "C:\\x");
    std::string folder = "C:\\y";
    EXPECT_EQ(CPathDialog::ConcatPath(&folder, "z"), 0);
    EXPECT_EQ(folder, "C:\\y\\z");
    // Without its backslash "C:" is not a root that can be extended, and the answer is 1, as for a
    // null string.
    std::string tooShort = "C:";
    EXPECT_EQ(CPathDialog::ConcatPath(&tooShort, "z"), 1);
    EXPECT_EQ(CPathDialog::ConcatPath(nullptr, "z"), 1);
}

TEST(FormatDriveTest, AnUnknownSystemFormatsNothing) {
    // The assertion ends the test on a system whose version is known, so FormatDrive is not
    // reached there with a drive letter.
    ASSERT_EQ(COSV::GetVersion(), COSV::kUnknownSystem);
    EXPECT_EQ(CFormatDrive::FormatDrive("E:", 1), 0);
    EXPECT_EQ(CFormatDrive::FormatDrive(nullptr, 2), 0);
}

class PathDialogTest : public testing_ui::UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        std::filesystem::create_directories(plat::DriveFolder('D'));
    }
    // As a member the station is constructed before SetUp runs, so it is already in place when the
    // folder of D is made.
    testing_support::TempStation station;
};

TEST_F(PathDialogTest, TouchMakesTheFoldersOfAPath) {
    EXPECT_EQ(CPathDialog::Touch("D:\\backup\\site1", false), 0);
    EXPECT_TRUE(std::filesystem::is_directory(plat::DriveFolder('D') / "backup" / "site1"));
    // "Q:\" is well formed, so the answer is 2 for the missing drive and not the 1 of a bad path.
    EXPECT_EQ(CPathDialog::Touch("Q:\\", false), 2) << "a drive without its folder";
    EXPECT_EQ(CPathDialog::Touch("Q:\\x", false), 2);
}

TEST_F(PathDialogTest, MissingFolderIsCreatedOnlyWhenTheUserSaysYes) {
    prompter.AnswerMessageBox(IDNO);
    EXPECT_EQ(CPathDialog::MakeSurePathExists("D:\\new"), -1);
    EXPECT_FALSE(std::filesystem::exists(plat::DriveFolder('D') / "new"));
    ASSERT_EQ(prompter.Boxes().size(), 1u);
    EXPECT_EQ(prompter.Boxes()[0].text, "Folder \"D:\\new\" is not exist.\n\nCreate?");
    EXPECT_EQ(prompter.Boxes()[0].type, static_cast<UINT>(MB_YESNO | MB_ICONQUESTION));
    prompter.AnswerMessageBox(IDYES);
    EXPECT_EQ(CPathDialog::MakeSurePathExists("D:\\new"), 0);
    EXPECT_TRUE(std::filesystem::is_directory(plat::DriveFolder('D') / "new"));
    EXPECT_EQ(CPathDialog::MakeSurePathExists("D:\\new"), 0) << "an existing folder asks nothing";
    // The bad name is found before any offer to create the folder, so a single OK is enough here.
    prompter.AnswerMessageBox(IDOK);
    EXPECT_EQ(CPathDialog::MakeSurePathExists("D:\\a<b"), 1);
    EXPECT_EQ(prompter.Boxes().back().text,
              "Folder \"D:\\a<b\" is not valid name.\n\nEnter another folder name.");
    // Two boxes open in a row for "Q:\x": the offer to create, answered Yes, and then the failure
    // message, answered OK. The answers are queued in that order, and back() reads the second box.
    prompter.AnswerMessageBox(IDYES);
    prompter.AnswerMessageBox(IDOK);
    EXPECT_EQ(CPathDialog::MakeSurePathExists("Q:\\x"), 2);
    EXPECT_EQ(prompter.Boxes().back().text,
              "Folder \"Q:\\x\" can't be created.\n\nEnter another folder name.");
}

TEST_F(PathDialogTest, StoredFormOfALocalFolder) {
    const auto d = plat::DriveFolder('D');
    std::filesystem::create_directories(d / "clips" / "day1");
    EXPECT_EQ(CPathDialog::ToStoredPath((d / "clips" / "day1").string()), "D:\\clips\\day1");
    // The drive's own folder keeps its backslash, the form that Touch accepts as a root.
    EXPECT_EQ(CPathDialog::ToStoredPath(d.string()), "D:\\");
    EXPECT_EQ(CPathDialog::ToStoredPath("/"), "") << "a folder on no drive is none";
}

TEST_F(PathDialogTest, PickerAcceptsATypedFolderAfterTheChecks) {
    CPathDialog picker("Backup folder", "Choose the folder", "D:\\", nullptr);
    // The handler runs while DoModal below is open and works the picker from inside. Its last
    // click on OK closes the picker, so DoModal answers IDOK and not the IDCANCEL given here.
    prompter.AnswerModal(IDCANCEL, [&](CWnd& w) {
        CWnd* edit = w.GetDlgItem(CPathDialog::kEditId);
        CWnd* ok = w.GetDlgItem(IDOK);
        ASSERT_NE(edit, nullptr);
        ASSERT_NE(ok, nullptr);
        EXPECT_EQ(edit->GetWindowText(), "D:\\") << "the initial folder is selected";
        edit->SetWindowText("");
        EXPECT_FALSE(ok->IsWindowEnabled()) << "no path, no OK";
        // OK depends only on there being some text; the name itself is checked when OK is clicked.
        testing_ui::TypeText(*edit, "D:\\a<b");
        EXPECT_TRUE(ok->IsWindowEnabled());
        prompter.AnswerMessageBox(IDOK);
        testing_ui::ClickControl(w, IDOK);
        EXPECT_TRUE(::IsWindow(w.m_hWnd)) << "an invalid name keeps the picker open";
        edit->SetWindowText("D:\\picked");
        prompter.AnswerMessageBox(IDYES);
        testing_ui::ClickControl(w, IDOK);
    });
    EXPECT_EQ(picker.DoModal(), IDOK);
    EXPECT_EQ(picker.GetPathName(), "D:\\picked");
    EXPECT_TRUE(std::filesystem::is_directory(plat::DriveFolder('D') / "picked"));
}

TEST_F(PathDialogTest, CancelledPickerAnswersMinusOne) {
    CPathDialog picker(nullptr, nullptr, nullptr, nullptr);
    prompter.AnswerModal(IDCANCEL);
    // Cancelling gives -1 and not IDCANCEL, so a caller cannot test for IDCANCEL.
    EXPECT_EQ(picker.DoModal(), -1);
}

} // namespace
