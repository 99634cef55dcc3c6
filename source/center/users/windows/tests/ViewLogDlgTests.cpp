// The site log viewer against the fake site: the tree's order and the site's day chosen at
// opening, the day's entries newest first in the site's clock, comments stored and sent back to
// the site, the export file, and a hostile log list that writes nothing outside the logs folder.
#include "source/center/users/windows/ViewLogDlg.h"

#include "UsersUiFixture.h"
#include "source/center/common/IniStore.h"
#include "testing/ui/Input.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace {

namespace fs = std::filesystem;

// 2004-01-15 09:00:00 UTC; the site's clock shows 10:00:00.
constexpr uint32_t kLoginTime = 1074157200u;

// The keyboard the viewer is given: records what it was asked.
class RecordingKeyboard : public CViewLogDlg::Keyboard {
public:
    // Keeps the owner of each call, so that a test can tell both how often the keyboard was asked
    // for and over which window.
    void Show(CWnd* owner) override { owners.push_back(owner); }
    void Hide() override { ++hides; }
    std::vector<CWnd*> owners;
    int hides = 0;
};

// The reader of the day files gives every text in lower case.
std::string Lower(std::string text) {
    // The lambda takes an unsigned char because std::tolower is undefined for negative values
    // other than EOF.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

class ViewLogTest : public users_ui_test::SiteWindowTest {
protected:
    // The viewer keeps a reference to the keyboard, so it lives in the fixture and outlasts the
    // dialogs the tests create.
    RecordingKeyboard keyboard;
    fs::path Logs() const { return siteFolder / "logs"; }
    // Writes the list into the local site folder, where the viewer reads it. Connect has to come
    // first, since it sets siteFolder. The days of a section get the keys f0, f1 and so on, in the
    // order given.
    void WriteLogList(const std::vector<std::pair<std::string, std::vector<std::string>>>& sections) const {
        fs::create_directories(Logs());
        CIniStore list((Logs() / "loglist.ini").string());
        for (const auto& [section, days] : sections)
            for (size_t i = 0; i < days.size(); ++i)
                list.SetValue(section, "f" + std::to_string(i), days[i], true);
        ASSERT_TRUE(list.WriteFile());
    }
    // A day file the site serves: entries in file order.
    struct Entry {
        uint32_t time;
        const char* user;
        const char* msg;
        const char* memo; // null: no key
    };
    // Writes into the folder the fake site serves, not into the local logs. Rows that appear in
    // the viewer have therefore come through a download.
    void WriteSiteDay(const std::string& name, const std::vector<Entry>& entries) const {
        fs::create_directories((siteFiles / name).parent_path());
        CIniStore day((siteFiles / name).string());
        for (const Entry& e : entries) {
            // An entry's section is named by its time in decimal, the same value by which a
            // comment is stored later.
            const std::string section = std::to_string(e.time);
            day.SetValue(section, "name", e.user, true);
            day.SetValue(section, "msg", e.msg, true);
            // Without the key the viewer shows an empty comment, which differs here from an entry
            // that has one.
            if (e.memo)
                day.SetValue(section, "memo", e.memo, true);
        }
        ASSERT_TRUE(day.WriteFile());
    }
    void StandardSite() {
        // The clock fields stand one hour ahead of the time value, so the offset is 3600 seconds.
        // The date in them is the day the viewer selects at opening.
        Connect(users_ui_test::ClockBlock(kLoginTime, 2004, 1, 15, 10, 0, 0));
        // The months are given oldest first, the reverse of the order the tree shows. "janvier" is
        // not among the viewer's own month names, but the month is listed all the same.
        WriteLogList({{"december2003.logs", {"lg02122003.log"}},
                      {"january2004.logs", {"lg02012004.log", "lg15012004.log"}},
                      {"janvier2004.logs", {"lg03012004.log"}}});
        // A site keeps each day of its log in the day's month folder.
        WriteSiteDay("January2004.logs/lg15012004.log", {{kLoginTime, "admin", "login", nullptr},
                                                         {kLoginTime + 60, "guard", "door open", "checked"}});
    }
    static CTreeCtrl& Tree(CWnd& dlg) {
        return *static_cast<CTreeCtrl*>(dlg.GetDlgItem(CViewLogDlg::IDC_TREE));
    }
    static CListCtrl& List(CWnd& dlg) {
        return *static_cast<CListCtrl*>(dlg.GetDlgItem(CViewLogDlg::IDC_LIST));
    }
    // Reads the direct children only, in the order shown: under the root these are months, under a
    // month its days.
    static std::vector<std::string> Children(CTreeCtrl& tree, HTREEITEM parent) {
        std::vector<std::string> texts;
        for (HTREEITEM item = tree.GetChildItem(parent); item; item = tree.GetNextSiblingItem(item))
            texts.push_back(tree.GetItemText(item));
        return texts;
    }
    // Joins the four columns with bars, so a row without a comment ends in a bar.
    static std::vector<std::string> Rows(CListCtrl& list) {
        std::vector<std::string> rows;
        for (int r = 0; r < list.GetItemCount(); ++r)
            rows.push_back(list.GetItemText(r, 0) + "|" + list.GetItemText(r, 1) + "|" +
                           list.GetItemText(r, 2) + "|" + list.GetItemText(r, 3));
        return rows;
    }
    // Clicks the middle of the row with the mouse, because the viewer takes the entry from the
    // click notification and not from the list's selection.
    static void ClickRow(CListCtrl& list, int row) {
        CRect rect;
        ASSERT_TRUE(list.GetItemRect(row, &rect, LVIR_BOUNDS));
        testing_ui::Click(list, rect.CenterPoint());
    }
    // Whether the site received a request of that code.
    bool Asked(int32_t code) const {
        const auto frames = site.Received();
        return std::any_of(frames.begin(), frames.end(), [code](const auto& f) { return f.code == code; });
    }
    static bool ExportEnabled(CWnd& dlg) {
        return dlg.GetDlgItem(CViewLogDlg::IDC_EXPORT)->IsWindowEnabled() != FALSE;
    }
};

TEST_F(ViewLogTest, TheSitesDayIsChosenAndItsEntriesStandNewestFirst) {
    StandardSite();
    // The script runs with the dialog already set up, so the day chosen at opening has been
    // fetched and its rows stand in the list.
    prompter.AnswerModal(IDCANCEL, [](CWnd& dlg) {
        CTreeCtrl& tree = Tree(dlg);
        const HTREEITEM root = tree.GetRootItem();
        EXPECT_EQ(tree.GetItemText(root), "Log Records");
        // The newer year comes first, and the two months of 2004 stand in the reverse of the list
        // file's order.
        EXPECT_EQ(Children(tree, root),
                  (std::vector<std::string>{"2004-janvier", "2004-january", "2003-december"}));
        // January is the second child, after "2004-janvier".
        const HTREEITEM january = tree.GetNextSiblingItem(tree.GetChildItem(root));
        EXPECT_EQ(Children(tree, january), (std::vector<std::string>{"2004-01-15", "2004-01-02"}));
        ASSERT_NE(tree.GetSelectedItem(), nullptr);
        EXPECT_EQ(tree.GetItemText(tree.GetSelectedItem()), "2004-01-15")
            << "the site's day, matched ignoring case";
        // The guard's entry lies 60 seconds after 09:00:00 UTC; with the offset of one hour it
        // shows as 10:01:00. It is the file's last entry, and rows go in at the top, so it comes
        // first.
        EXPECT_EQ(Rows(List(dlg)),
                  (std::vector<std::string>{"guard|10:01:00|door open|checked", "admin|10:00:00|login|"}))
            << "the last entry of the file at the top, in the site's clock";
        EXPECT_TRUE(ExportEnabled(dlg));
        // Choosing the root empties the list and disables Export.
        tree.SelectItem(root);
        EXPECT_TRUE(Rows(List(dlg)).empty());
        EXPECT_FALSE(ExportEnabled(dlg));
    });
    CViewLogDlg dlg(CurrentSiteHandle(), keyboard);
    dlg.DoModal();
}

TEST_F(ViewLogTest, ACommentGoesIntoTheShownDayAndBackToTheSite) {
    StandardSite();
    prompter.AnswerModal(IDCANCEL, [this](CWnd& dlg) {
        CListCtrl& list = List(dlg);
        // The steps below use rows 0 and 1, so the script stops here if the day was not loaded.
        ASSERT_EQ(list.GetItemCount(), 2);
        // Before a row was clicked nothing is stored.
        dlg.SetDlgItemText(CViewLogDlg::IDC_COMMENT, "ignored");
        // Drops the requests made while the viewer opened, so that the check below sees only what
        // the button causes.
        site.ClearReceived();
        ASSERT_TRUE(testing_ui::ClickControl(dlg, CViewLogDlg::IDC_ADD_COMMENTS));
        EXPECT_FALSE(Asked(403)) << "no upload";
        // This entry has no comment, so the click must also replace the "ignored" typed before
        // with an empty text.
        ClickRow(list, 1); // admin's entry
        EXPECT_EQ(dlg.GetDlgItemText(CViewLogDlg::IDC_COMMENT), "");
        ClickRow(list, 0);
        EXPECT_EQ(dlg.GetDlgItemText(CViewLogDlg::IDC_COMMENT), "checked");
        // Clicked again, since the comment goes with the entry clicked last and that was the
        // guard's.
        ClickRow(list, 1);
        dlg.SetDlgItemText(CViewLogDlg::IDC_COMMENT, "Seen By Day Shift");
        ASSERT_TRUE(testing_ui::ClickControl(dlg, CViewLogDlg::IDC_ADD_COMMENTS));
        EXPECT_EQ(list.GetItemText(1, 3), "Seen By Day Shift") << "as typed";
        // The site received the day file with the comment.
        CIniStore uploaded((siteFiles / "January2004.logs" / "lg15012004.log").string());
        ASSERT_TRUE(uploaded.ReadFile());
        // The comment is looked up by the entry's time, and in lower case, as the reader of the
        // file gives it, although the list shows it as typed.
        EXPECT_EQ(uploaded.GetValue(std::to_string(kLoginTime), "memo"), "seen by day shift");
        // The other entry's comment must survive the rewriting of the file.
        EXPECT_EQ(uploaded.GetValue(std::to_string(kLoginTime + 60), "memo"), "checked");

        // With the root or a month chosen the list is empty, but the comment still goes with the
        // entry clicked last into the day file loaded last, and that file to the site.
        CTreeCtrl& tree = Tree(dlg);
        const HTREEITEM root = tree.GetRootItem();
        // The first month is "2004-janvier", not the month of the loaded day. A comment that
        // followed the tree's selection would miss the January file.
        const HTREEITEM month = tree.GetChildItem(root);
        for (const auto& [item, comment] :
             {std::pair{root, "Noted At The Root"}, std::pair{month, "Noted At A Month"}}) {
            SCOPED_TRACE(comment);
            tree.SelectItem(item);
            // Makes sure that no row is left to take the comment, so that only the remembered
            // entry can.
            ASSERT_EQ(list.GetItemCount(), 0);
            dlg.SetDlgItemText(CViewLogDlg::IDC_COMMENT, comment);
            // Cleared in each pass; otherwise the upload of an earlier pass would satisfy the
            // check.
            site.ClearReceived();
            ASSERT_TRUE(testing_ui::ClickControl(dlg, CViewLogDlg::IDC_ADD_COMMENTS));
            EXPECT_TRUE(Asked(403)) << "the day file went to the site";
            // The local month folder has the log list's spelling, "january2004.logs", while the
            // site's folder begins with a capital.
            CIniStore local((Logs() / "january2004.logs" / "lg15012004.log").string());
            ASSERT_TRUE(local.ReadFile());
            EXPECT_EQ(local.GetValue(std::to_string(kLoginTime), "memo"), Lower(comment));
            EXPECT_EQ(local.GetValue(std::to_string(kLoginTime + 60), "memo"), "checked");
            // Read from the folder the fake site keeps uploads in, which shows that the file
            // arrived with the new comment and not only that a request was made.
            CIniStore sent((siteFiles / "January2004.logs" / "lg15012004.log").string());
            ASSERT_TRUE(sent.ReadFile());
            EXPECT_EQ(sent.GetValue(std::to_string(kLoginTime), "memo"), Lower(comment));
        }
    });
    CViewLogDlg dlg(CurrentSiteHandle(), keyboard);
    dlg.DoModal();
}

TEST_F(ViewLogTest, TheExportWritesOneLinePerRow) {
    StandardSite();
    const fs::path out = station.Root() / "export.txt";
    prompter.AnswerModal(
        IDCANCEL, [](CWnd& dlg) { ASSERT_TRUE(testing_ui::ClickControl(dlg, CViewLogDlg::IDC_EXPORT)); });
    // Answers the file dialog that the Export button opens, with the path to write.
    prompter.AnswerFile(IDOK, out.string());
    CViewLogDlg dlg(CurrentSiteHandle(), keyboard);
    dlg.DoModal();
    // The entry texts are right-aligned, so "login" has four more spaces before it than "door
    // open". The admin's line keeps the gap before its empty comment. The rows stand as in the
    // list, newest first.
    EXPECT_EQ(testing_support::TempStation::ReadFile(out),
              "     guard    10:01:00                       door open         checked\r\n"
              "     admin    10:00:00                           login         \r\n");
    // A file that cannot be made is said so.
    prompter.AnswerModal(IDCANCEL, [&](CWnd& dlg) {
        // Called directly so that its result can be checked. The folders of the path do not exist,
        // and opening a file stream does not create them. The loaded day matters too, as an empty
        // list would return true before any file is opened.
        EXPECT_FALSE(
            static_cast<CViewLogDlg&>(dlg).ExportToFile((station.Root() / "no" / "such" / "x.txt").string()));
    });
    prompter.AnswerMessageBox(IDOK);
    CViewLogDlg again(CurrentSiteHandle(), keyboard);
    again.DoModal();
    // Stops here if no box was shown, since back() on an empty list is undefined.
    ASSERT_FALSE(prompter.Boxes().empty());
    EXPECT_EQ(prompter.Boxes().back().text, CViewLogDlg::kExportFailedText);
}

// The keyboard button brings the keyboard up over the viewer; closing the viewer takes it away.
TEST_F(ViewLogTest, TheKeyboardButtonStartsTheKeyboardAndClosingHidesIt) {
    StandardSite();
    prompter.AnswerModal(IDOK, [this](CWnd& dlg) {
        CWnd* button = dlg.GetDlgItem(CViewLogDlg::IDC_KEYBOARD);
        ASSERT_NE(button, nullptr);
        EXPECT_TRUE(button->GetStyle() & WS_VISIBLE);
        EXPECT_TRUE(button->IsWindowEnabled());
        // The button stands drawn in the viewer, not blank.
        CRect rect;
        button->GetWindowRect(&rect);
        // The button's rectangle is in screen coordinates, while the grabbed picture starts at the
        // dialog's own corner.
        dlg.ScreenToClient(&rect);
        const QImage grab = testing_ui::Grab(dlg);
        const QImage face = grab.copy(rect.left, rect.top, rect.Width(), rect.Height());
        ASSERT_FALSE(face.isNull());
        // Compares a pixel at the edge with the one in the middle. A blank area would give the
        // same colour for both.
        EXPECT_NE(face.pixel(1, 1), face.pixel(face.width() / 2, face.height() / 2)) << "border and face";
        ASSERT_TRUE(testing_ui::ClickControl(dlg, CViewLogDlg::IDC_KEYBOARD));
        EXPECT_EQ(keyboard.owners, std::vector<CWnd*>{&dlg});
        // Bringing the keyboard up must not hide it; the only call to Hide comes when the viewer
        // is destroyed.
        EXPECT_EQ(keyboard.hides, 0);
        ASSERT_TRUE(testing_ui::ClickControl(dlg, CViewLogDlg::IDC_CLOSE));
    });
    CViewLogDlg dlg(CurrentSiteHandle(), keyboard);
    // IDOK is what the Close button ends the viewer with.
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(keyboard.owners.size(), 1u);
    EXPECT_EQ(keyboard.hides, 1);
}

TEST_F(ViewLogTest, AHostileLogListWritesNothingOutsideTheLogsFolder) {
    Connect(users_ui_test::ClockBlock(kLoginTime, 2004, 1, 15, 10, 0, 0));
    // The first section's name climbs out of the logs folder. The second section is a proper month
    // whose day names contain path separators, one of them after a beginning that looks like a
    // proper day name.
    WriteLogList(
        {{"..\\..\\..\\x2004.logs", {"lg15012004.log"}},
         {"january2004.logs", {"..\\..\\evil.log", "../../evil.log", "lg15012004.log/../../x.log"}}});
    // The site does hold a file of this name, so a request for it could succeed and leave a second
    // copy for the search below to find.
    WriteSiteDay("evil.log", {{1, "x", "y", nullptr}});
    prompter.AnswerModal(IDCANCEL, [](CWnd& dlg) {
        CTreeCtrl& tree = Tree(dlg);
        // The month with the proper name stays in the tree even though none of its days is kept.
        EXPECT_EQ(Children(tree, tree.GetRootItem()), (std::vector<std::string>{"2004-january"}));
        EXPECT_TRUE(Children(tree, tree.GetChildItem(tree.GetRootItem())).empty());
        // The site's day is not in the tree, so nothing is selected at opening and no file is
        // loaded.
        EXPECT_EQ(List(dlg).GetItemCount(), 0);
    });
    CViewLogDlg dlg(CurrentSiteHandle(), keyboard);
    dlg.DoModal();
    std::vector<std::string> made;
    // Searches the whole station and not just the logs folder, since a climbing path could end
    // anywhere in it. The site's folder lies in it too, which is why one match is expected.
    for (const auto& entry : fs::recursive_directory_iterator(station.Root()))
        if (entry.is_regular_file() && entry.path().filename().string().find("evil") != std::string::npos)
            made.push_back(entry.path().string());
    EXPECT_EQ(made, std::vector<std::string>{(siteFiles / "evil.log").string()})
        << "only the site's own copy";
    // Checked apart from the files, because a request that failed would leave no file to find.
    EXPECT_FALSE(Asked(436)) << "no day was asked for";
}

} // namespace
