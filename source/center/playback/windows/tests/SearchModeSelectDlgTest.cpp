// The playback source dialog over a temporary station: drives and kinds list the right site
// folders, each row keeps its own folder name (ABC and ABCD), the periods come in section order,
// a clicked period hands its jump and camera texts on, a short jump text is refused, and OK
// without a site falls back to the backup kind.
#include "source/center/playback/windows/SearchModeSelectDlg.h"

#include "platform/base/DriveMap.h"
#include "platform/tools/tests/TimeTestSupport.h"
#include "platform/ui/Button.h"
#include "platform/ui/ComboBox.h"
#include "source/center/playback/windows/tests/SourceTreeFixture.h"
#include "testing/TempStation.h"
#include "testing/ui/Input.h"
#include "testing/ui/UiTest.h"

#include <string>
#include <vector>

namespace {

using D = CSearchModeSelectDlg;

// Both kinds of source are read from one tree. C:\Vdb\BACKUP holds three folders, one of them an
// export, and C:\Vdb itself holds SITE1 and NowScreen beside BACKUP, so a list that takes in a
// folder of another kind shows up as an extra row.
class SearchModeSelectDlgTest : public testing_ui::UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        tz = tools_test::UsEastern();
        // The folder ABC is a prefix of ABCD, and the display names sort the other way round from
        // the folders. A row matched by prefix, or by its place in folder order, would therefore
        // give the wrong site.
        tree.AddSite("C:\\Vdb\\BACKUP", "ABC", "Zeta", "", &tz);
        tree.AddSite("C:\\Vdb\\BACKUP", "ABCD", "Alpha", "", &tz);
        tree.AddSite("C:\\Vdb\\BACKUP", "Export_AVI", "Nope", "", &tz);
        tree.AddSite("C:\\Vdb", "SITE1", "One", "", &tz);
        tree.AddSite("C:\\Vdb", "NowScreen", "", "");
        CVTime start, end;
        ASSERT_TRUE(start.SetLocalTime(2014, 3, 5, 10, 20, 30, 0, &tz, 1));
        ASSERT_TRUE(end.SetLocalTime(2014, 3, 5, 11, 0, 0, 0, &tz, 1));
        tree.AddPeriod("C:\\Vdb\\BACKUP\\ABCD\\descrpt.ini", 0,
                       {start, end, "first", "gate", "10.0.0.1", "history,2014/03/05 10:20:30:01", ":0:5"});
        // Start and end are the same here, and the texts differ from those of section 0, so a
        // click on the second row can be told from the first row's choice.
        tree.AddPeriod("C:\\Vdb\\BACKUP\\ABCD\\descrpt.ini", 1,
                       {end, end, "second", "yard", "10.0.0.2", "history,2014/03/05 11:00:00:02", ":3"});
        // This jump text has a date but no time of day, the case the dialog refuses. Its camera
        // text is well formed, which shows that the two are judged separately.
        tree.AddPeriod("C:\\Vdb\\BACKUP\\ABC\\descrpt.ini", 0,
                       {start, end, "short", "lobby", "10.0.0.3", "history,2014/03/05", ":1"});
    }

    static CListBox& Sites(CWnd& dlg) { return *static_cast<CListBox*>(dlg.GetDlgItem(D::IDC_SITE_LIST)); }
    static CListCtrl& Periods(CWnd& dlg) { return *static_cast<CListCtrl*>(dlg.GetDlgItem(D::IDC_PERIODS)); }
    static std::vector<std::string> SiteRows(CWnd& dlg) {
        std::vector<std::string> rows;
        for (int i = 0; i < Sites(dlg).GetCount(); ++i) {
            std::string text;
            Sites(dlg).GetText(i, text);
            rows.push_back(text);
        }
        return rows;
    }
    // Compares the whole row text, leading spaces included, and gives -1 when no row matches;
    // callers check for that before clicking.
    static int RowOf(CWnd& dlg, const std::string& text) {
        const std::vector<std::string> rows = SiteRows(dlg);
        for (size_t i = 0; i < rows.size(); ++i)
            if (rows[i] == text)
                return static_cast<int>(i);
        return -1;
    }
    // The click goes to the middle of the row's rectangle, so the selection passes through the
    // list's own mouse handling. A failed assert leaves only this helper, not the test that called
    // it.
    static void ClickSite(CWnd& dlg, int row) {
        CRect rc;
        ASSERT_NE(Sites(dlg).GetItemRect(row, &rc), LB_ERR);
        testing_ui::Click(Sites(dlg), rc.CenterPoint());
    }
    static void ClickPeriod(CWnd& dlg, int row) {
        CRect rc;
        ASSERT_TRUE(Periods(dlg).GetItemRect(row, &rc, LVIR_BOUNDS));
        testing_ui::Click(Periods(dlg), rc.CenterPoint());
    }

    testing_support::TempStation station;
    // Declared after station because it is built from a reference to it; members are built in this
    // order and destroyed in reverse.
    source_tree::Tree tree{station};
    TIME_ZONE_INFORMATION tz{};
    // The starting word tells a text that was never written from one the dialog set to empty.
    std::string history = "untouched", camera = "untouched";
};

TEST_F(SearchModeSelectDlgTest, EachRowKeepsItsFolderNameAndPeriodsComeInSectionOrder) {
    // The two strings live in the fixture and carry over between passes. The ABCD pass leaves the
    // 11:00:00 jump text in history, so the empty string seen in the ABC pass must have been
    // written during that pass.
    for (const char* chosen : {"ABCD", "ABC"}) {
        SCOPED_TRACE(chosen);
        D dlg;
        dlg.SetPendingTexts(&history, &camera);
        // The answer is set up before DoModal, which does not return until the dialog ends; the
        // lambda runs while the dialog is open.
        prompter.AnswerModal(IDOK, [&](CWnd& w) {
            // Backup data at start: the export folder is left out.
            const std::vector<std::string> rows = SiteRows(w);
            ASSERT_EQ(rows.size(), 2u);
            // Names are right-aligned to eight characters: Alpha gets three spaces and Zeta four.
            // Looking rows up by text keeps the test free of the list's order.
            const int abcd = RowOf(w, "   Alpha : ABCD"), abc = RowOf(w, "    Zeta : ABC");
            ASSERT_GE(abcd, 0);
            ASSERT_GE(abc, 0);
            ClickSite(w, std::string(chosen) == "ABCD" ? abcd : abc);
            if (std::string(chosen) == "ABCD") {
                ASSERT_EQ(Periods(w).GetItemCount(), 2);
                EXPECT_EQ(Periods(w).GetItemText(0, 0), "first");
                EXPECT_EQ(Periods(w).GetItemText(0, 3), "03/05/2014 10:20:30");
                EXPECT_EQ(Periods(w).GetItemText(1, 0), "second");
                // No period has been clicked yet: choosing the site already hands on the texts of
                // its first period.
                EXPECT_EQ(history, "history,2014/03/05 10:20:30:01");
                EXPECT_EQ(camera, ":0:5");
                ClickPeriod(w, 1);
                EXPECT_EQ(history, "history,2014/03/05 11:00:00:02");
                EXPECT_EQ(camera, ":3");
            } else {
                // ABC's jump text is short: it is refused, its camera text still goes on.
                ASSERT_EQ(Periods(w).GetItemCount(), 1);
                EXPECT_EQ(history, "");
                EXPECT_EQ(camera, ":1");
            }
            testing_ui::ClickControl(w, IDOK);
        });
        ASSERT_EQ(dlg.DoModal(), IDOK);
        EXPECT_EQ(dlg.GetSourceKind(), 0);
        EXPECT_EQ(dlg.GetSite(), chosen);
        EXPECT_EQ(dlg.GetFolder(), "C:\\Vdb\\BACKUP");
        EXPECT_EQ(dlg.GetSiteFolder(), std::string("C:\\Vdb\\BACKUP\\") + chosen);
    }
}

TEST_F(SearchModeSelectDlgTest, RemovableDiskLeavesOutTheOtherKindsFolders) {
    D dlg;
    prompter.AnswerModal(IDOK, [&](CWnd& w) {
        testing_ui::ClickControl(w, D::IDC_REMOVABLE);
        // No row is clicked in this test, yet GetSite gives SITE1 below, so the list's first site
        // is taken by itself.
        EXPECT_EQ(SiteRows(w), std::vector<std::string>{"     One : SITE1"});
        testing_ui::ClickControl(w, IDOK);
    });
    ASSERT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(dlg.GetSourceKind(), 1);
    EXPECT_EQ(dlg.GetSite(), "SITE1");
    EXPECT_EQ(dlg.GetFolder(), "C:\\Vdb");
}

TEST_F(SearchModeSelectDlgTest, OkWithoutASiteGivesTheBackupKindAndKeepsTheLastSite) {
    D dlg;
    dlg.SetPendingTexts(&history, &camera);
    prompter.AnswerModal(IDOK, [&](CWnd& w) {
        // The search cache folder does not exist: no sites, and the pending texts stay.
        testing_ui::ClickControl(w, D::IDC_SEARCH_CACHE);
        EXPECT_TRUE(SiteRows(w).empty());
        testing_ui::ClickControl(w, IDOK);
    });
    ASSERT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(dlg.GetSourceKind(), 0);
    // The scan at opening chose the first backup site; with none selected now it stays.
    EXPECT_FALSE(dlg.GetSite().empty());
    // Only the kind falls back to backup; the folder stays that of the source clicked last.
    EXPECT_EQ(dlg.GetFolder(), "C:\\Vdb\\DIZUDESEARCH");
}

// The station's program runs from drive E, which holds one backup of one site; drive C holds
// another. Drive E is a CD-ROM or a fixed drive as the test says.
class SearchModeSelectCdTest : public testing_ui::UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        // Drive E gets its folder before the loop below adds a site under it. Its kind is left to
        // each test.
        ASSERT_TRUE(plat::SetDriveFolder('E', station.Root()));
        tz = tools_test::UsEastern();
        CVTime start, end;
        ASSERT_TRUE(start.SetLocalTime(2014, 3, 5, 10, 20, 30, 0, &tz, 1));
        ASSERT_TRUE(end.SetLocalTime(2014, 3, 5, 11, 0, 0, 0, &tz, 1));
        for (const char* drive : {"C:", "E:"}) {
            const std::string folder = std::string(drive) + "\\Vdb\\BACKUP";
            // The site is HOME on C and DISC on E, so the name alone tells which drive the dialog
            // read.
            const std::string site = drive[0] == 'C' ? "HOME" : "DISC";
            tree.AddSite(folder, site, site.c_str(), "", &tz);
            tree.AddPeriod(folder + "\\" + site + "\\descrpt.ini", 0,
                           {start, end, site, "gate", "10.0.0.1", "history,2014/03/05 10:20:30:01", ":0"});
        }
    }
    // Opens the dialog, lets it act on its own, and reads what it showed; the answer is Cancel
    // unless the dialog ended itself.
    int Open(D& dlg) {
        // What the controls show is copied into members while the dialog is open, for the test to
        // check after DoModal. The enabled list is only appended to, so a test calls this once.
        prompter.AnswerModal(IDCANCEL, [&](CWnd& w) {
            for (int id : {D::IDC_REMOVABLE, D::IDC_NOWSCREEN, D::IDC_SEARCH_CACHE})
                enabled.push_back(w.GetDlgItem(id)->IsWindowEnabled() != FALSE);
            backupEnabled = w.GetDlgItem(D::IDC_BACKUP)->IsWindowEnabled() != FALSE;
            auto& drives = *static_cast<CComboBox*>(w.GetDlgItem(D::IDC_DRIVE));
            drives.GetLBText(drives.GetCurSel(), drive);
            // Comes after the reads, since events handled here may end the dialog.
            testing_ui::ProcessEvents();
        });
        return static_cast<int>(dlg.DoModal());
    }

    testing_support::TempStation station;
    source_tree::Tree tree{station};
    TIME_ZONE_INFORMATION tz{};
    std::vector<bool> enabled;
    bool backupEnabled = false;
    std::string drive;
};

TEST_F(SearchModeSelectCdTest, RunFromACdTheDialogOpensTheCdsOnlyBackupByItself) {
    // Set before the dialog opens, as the drive's kind decides both the starting drive and which
    // sources are enabled.
    ASSERT_TRUE(plat::SetDriveKind('E', plat::DriveKind::CdRom));
    D dlg;
    // The prompter was told to answer Cancel, so OK can only come from the dialog ending itself.
    EXPECT_EQ(Open(dlg), IDOK) << "one backup of one site on the CD opens without a word";
    EXPECT_EQ(enabled, (std::vector<bool>{false, false, false})) << "only backups are offered";
    EXPECT_TRUE(backupEnabled);
    EXPECT_EQ(drive, "E:\\");
    EXPECT_EQ(dlg.GetSourceKind(), 0);
    EXPECT_EQ(dlg.GetSite(), "DISC");
    EXPECT_EQ(dlg.GetFolder(), "E:\\Vdb\\BACKUP");
}

TEST_F(SearchModeSelectCdTest, RunFromAFixedDriveTheDialogWaitsWithEverySourceOpen) {
    D dlg;
    // Cancel is the prompter's answer: the dialog did not end itself, although drive E again holds
    // a single backup of one site.
    EXPECT_EQ(Open(dlg), IDCANCEL);
    EXPECT_EQ(enabled, (std::vector<bool>{true, true, true}));
    EXPECT_EQ(drive, "C:\\") << "the first drive";
}

class SearchModeSelectEmptyTest : public testing_ui::UiTest {
protected:
    // This station has no backup site, so the scan at opening finds none to remember, unlike in
    // the first fixture.
    testing_support::TempStation station;
    source_tree::Tree tree_{station};
};

TEST_F(SearchModeSelectEmptyTest, NoSiteEverChosenGivesAnEmptySite) {
    tree_.AddSite("C:\\Vdb\\NOWSCREEN", "LIVE", nullptr, nullptr);
    D dlg;
    prompter.AnswerModal(IDOK, [&](CWnd& w) {
        testing_ui::ClickControl(w, D::IDC_NOWSCREEN);
        testing_ui::ClickControl(w, IDOK);
    });
    ASSERT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(dlg.GetSourceKind(), 2);
    EXPECT_EQ(dlg.GetSite(), "LIVE");

    // A second dialog object starts afresh: LIVE, chosen in the first one, is not carried over,
    // and the site stays empty while the kind falls back to 0.
    D empty;
    prompter.AnswerModal(IDOK, [&](CWnd& w) {
        testing_ui::ClickControl(w, D::IDC_SEARCH_CACHE);
        testing_ui::ClickControl(w, IDOK);
    });
    ASSERT_EQ(empty.DoModal(), IDOK);
    EXPECT_EQ(empty.GetSourceKind(), 0);
    EXPECT_EQ(empty.GetSite(), "");
}

} // namespace
