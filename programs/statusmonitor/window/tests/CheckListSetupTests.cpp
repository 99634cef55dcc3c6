// The check-list setup dialog over the station's site lists: what it offers and shows, Add with
// sites that are listed already, Remove, and OK writing CList.dat (or staying open when it cannot).
#include "programs/statusmonitor/window/CheckListSetupDlg.h"
#include "programs/statusmonitor/window/tests/MonitorFixture.h"
#include "testing/ui/Input.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

using corvina_test::Bytes;
using corvina_test::Item;
using corvina_test::MonitorTest;
using testing_support::TempStation;

// The tests compare the dialog's boxes by their exact text. In English: the site is already added;
// duplicate sites were not added; the changed check list applies after the program is restarted.
constexpr const char* kAlreadyAdded = "이미 추가된 싸이트 입니다.";
constexpr const char* kDuplicates = "중복된 싸이트는 추가 되지 않았습니다.";
constexpr const char* kRestart = "변경된 검사 목록은 프로그램\n 재시작후에 적용 됩니다.";

// The record that Add is expected to store for a site: zero except for the site itself, state 4
// for each camera and the dial-up flag. Whole files are compared byte by byte with these records,
// so a new field with a value other than zero has to be set here as well.
CSiteAutoCheckInfo Listed(const CSiteItem& item, bool dialUp) {
    CSiteAutoCheckInfo info{};
    info.SiteItem = item;
    for (int32_t& state : info.nCameraState)
        state = 4;
    info.nDialUp = dialUp;
    return info;
}

std::vector<std::string> Rows(CListCtrl& list) {
    std::vector<std::string> rows;
    for (int i = 0; i < list.GetItemCount(); ++i)
        rows.push_back(list.GetItemText(i, 0));
    return rows;
}

// Setting the state of one row leaves the others selected, so the old selection is cleared first.
void Select(CListCtrl& list, std::initializer_list<int> rows) {
    for (int i = 0; i < list.GetItemCount(); ++i)
        list.SetItemState(i, 0, LVIS_SELECTED);
    for (int row : rows)
        list.SetItemState(row, LVIS_SELECTED, LVIS_SELECTED);
}

// The LAN list of the fixture (N1, N2 under a group) and a dial-up list with P1.
class CheckListSetupTest : public MonitorTest {
protected:
    void SetUp() override {
        MonitorTest::SetUp();
        station.WriteFile("data/PSiteCInfo.dat", Bytes(Item(1, "P1", "Farm", "0311112222")));
    }
    // Collects the boxes in the order they were asked, so that one comparison checks their
    // wording, order and number.
    std::vector<std::string> BoxTexts() const {
        std::vector<std::string> texts;
        for (const testing_ui::AskedBox& box : prompter.Boxes())
            texts.push_back(box.text);
        return texts;
    }
    std::filesystem::path CheckListFile() const { return station.Root() / "data" / "CList.dat"; }
};

TEST_F(CheckListSetupTest, OffersEverySiteAndShowsTheStoredCheckList) {
    // P1 is stored in the check list and yet expected among the offered sites below: being listed
    // does not take a site out of the offer.
    station.WriteFile("data/CList.dat", Bytes(Listed(Item(1, "P1", "Farm", "0311112222"), true)));
    CCheckListSetupDlg dialog;
    QImage shown;
    prompter.AnswerModal(IDCANCEL, [&](CWnd& wnd) {
        auto& dlg = static_cast<CCheckListSetupDlg&>(wnd);
        EXPECT_EQ("Setup check list", dlg.GetWindowText());
        EXPECT_EQ("Remove all", dlg.GetDlgItem(CCheckListSetupDlg::IDC_REMOVE_ALL)->GetWindowText());
        EXPECT_EQ((std::vector<std::string>{"N1(Gate)", "N2(Yard)", "P1(Farm)"}), Rows(dlg.SiteList()));
        EXPECT_EQ((std::vector<std::string>{"P1(Farm)"}), Rows(dlg.CheckList()));
        LVITEM item{};
        item.mask = LVIF_IMAGE;
        // Row 2 is P1 from the dial-up list and has picture 3; row 0 is N1 from the LAN list and
        // has picture 2.
        item.iItem = 2;
        ASSERT_TRUE(dlg.SiteList().GetItem(&item));
        EXPECT_EQ(3, item.iImage);
        item.iItem = 0;
        ASSERT_TRUE(dlg.SiteList().GetItem(&item));
        EXPECT_EQ(2, item.iImage);
        // Grabbed while the dialog is still open; the pixels are counted after DoModal has
        // returned.
        shown = testing_ui::Grab(dlg);
    });
    EXPECT_EQ(IDCANCEL, dialog.DoModal());
    EXPECT_TRUE(prompter.Boxes().empty());
    EXPECT_FALSE(dialog.m_bChanged);
    // The dial-up pictures stand beside P1 in both lists: a person sees their amber screens.
    int amber = 0;
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x) {
            const QColor c = shown.pixelColor(x, y);
            // Strong red, medium green and little blue count as amber: (230, 160, 40) does, while
            // white fails on green and blue.
            amber += c.red() > 200 && c.green() > 140 && c.green() < 200 && c.blue() < 90;
        }
    // At least 30 amber pixels for each of the two P1 rows.
    EXPECT_GE(amber, 2 * 30);
}

TEST_F(CheckListSetupTest, AMissingSiteListIsReportedAndTheCheckListIsNotRead) {
    // Only the dial-up list goes. The LAN sites are still offered, but the check list stays empty
    // although its file holds N1.
    std::filesystem::remove(station.Root() / "data" / "PSiteCInfo.dat");
    station.WriteFile("data/CList.dat", Bytes(Listed(Item(1, "N1", "Gate", "127.0.0.1"), false)));
    CCheckListSetupDlg dialog;
    // The box comes while the dialog is being set up, before it runs.
    prompter.AnswerMessageBox(IDOK);
    prompter.AnswerModal(IDCANCEL, [&](CWnd& wnd) {
        auto& dlg = static_cast<CCheckListSetupDlg&>(wnd);
        EXPECT_EQ((std::vector<std::string>{"N1(Gate)", "N2(Yard)"}), Rows(dlg.SiteList()));
        EXPECT_TRUE(Rows(dlg.CheckList()).empty());
    });
    dialog.DoModal();
    EXPECT_EQ((std::vector<std::string>{"Load failed to SITE list ."}), BoxTexts());
}

TEST_F(CheckListSetupTest, AddKeepsListedSitesOutAndSaysSoOnceThenOkWritesTheList) {
    CCheckListSetupDlg dialog;
    prompter.AnswerModal(IDOK, [&](CWnd& wnd) {
        auto& dlg = static_cast<CCheckListSetupDlg&>(wnd);
        ASSERT_TRUE(testing_ui::ClickControl(dlg, CCheckListSetupDlg::IDC_ADD)); // nothing picked
        Select(dlg.SiteList(), {0});
        ASSERT_TRUE(testing_ui::ClickControl(dlg, CCheckListSetupDlg::IDC_ADD));
        ASSERT_TRUE(testing_ui::ClickControl(dlg, CCheckListSetupDlg::IDC_ADD)); // N1 again, alone
        // N1 is left out as a duplicate, while N2 and P1 of the same selection still go in.
        Select(dlg.SiteList(), {0, 1, 2});
        ASSERT_TRUE(testing_ui::ClickControl(dlg, CCheckListSetupDlg::IDC_ADD)); // N1 among others
        EXPECT_EQ((std::vector<std::string>{"N1(Gate)", "N2(Yard)", "P1(Farm)"}), Rows(dlg.CheckList()));
        ASSERT_TRUE(testing_ui::ClickControl(dlg, IDOK));
    });
    // One answer for each expected box: Add with nothing picked, N1 added again alone, N1 among
    // three sites, and the restart notice after OK. The Add that first lists N1 asks nothing. The
    // answers are set up before DoModal, because the boxes open while it runs.
    for (int i = 0; i < 4; ++i)
        prompter.AnswerMessageBox(IDOK);
    EXPECT_EQ(IDOK, dialog.DoModal());
    EXPECT_EQ((std::vector<std::string>{"선택된 싸이트가 없습니다", kAlreadyAdded, kDuplicates, kRestart}),
              BoxTexts());
    EXPECT_TRUE(dialog.m_bChanged);
    // The file is the bare records one after another in the order they were added. P1 alone has
    // the dial-up flag, which comes from the list it was offered from.
    EXPECT_EQ(Bytes(Listed(Item(1, "N1", "Gate", "127.0.0.1"), false)) +
                  Bytes(Listed(Item(1, "N2", "Yard", "127.0.0.1"), false)) +
                  Bytes(Listed(Item(1, "P1", "Farm", "0311112222"), true)),
              TempStation::ReadFile(CheckListFile()));
}

TEST_F(CheckListSetupTest, RemoveTakesTheSelectedRowsAndRemoveAllLeavesAnEmptyFile) {
    station.WriteFile("data/CList.dat", Bytes(Listed(Item(1, "N1", "Gate", "127.0.0.1"), false)) +
                                            Bytes(Listed(Item(1, "N2", "Yard", "127.0.0.1"), false)) +
                                            Bytes(Listed(Item(1, "P1", "Farm", "0311112222"), true)));
    CCheckListSetupDlg first;
    prompter.AnswerModal(IDOK, [&](CWnd& wnd) {
        auto& dlg = static_cast<CCheckListSetupDlg&>(wnd);
        ASSERT_TRUE(testing_ui::ClickControl(dlg, CCheckListSetupDlg::IDC_REMOVE)); // nothing picked
        // Two rows that are not neighbours: once row 0 is gone, P1 moves from row 2 to row 1, so a
        // removal that went on with the old row numbers would miss it.
        Select(dlg.CheckList(), {0, 2});
        ASSERT_TRUE(testing_ui::ClickControl(dlg, CCheckListSetupDlg::IDC_REMOVE));
        EXPECT_EQ((std::vector<std::string>{"N2(Yard)"}), Rows(dlg.CheckList()));
        ASSERT_TRUE(testing_ui::ClickControl(dlg, IDOK));
    });
    // Two boxes come: Remove with nothing picked, and the restart notice after OK.
    prompter.AnswerMessageBox(IDOK);
    prompter.AnswerMessageBox(IDOK);
    first.DoModal();
    EXPECT_EQ((std::vector<std::string>{"삭제할 목록을 선택해 주십시요.", kRestart}), BoxTexts());
    EXPECT_EQ(Bytes(Listed(Item(1, "N2", "Yard", "127.0.0.1"), false)),
              TempStation::ReadFile(CheckListFile()));

    // The second dialog starts from the file the first one wrote, which holds N2 alone.
    CCheckListSetupDlg second;
    prompter.AnswerModal(IDOK, [&](CWnd& wnd) {
        ASSERT_TRUE(testing_ui::ClickControl(wnd, CCheckListSetupDlg::IDC_REMOVE_ALL));
        EXPECT_TRUE(Rows(static_cast<CCheckListSetupDlg&>(wnd).CheckList()).empty());
        ASSERT_TRUE(testing_ui::ClickControl(wnd, IDOK));
    });
    prompter.AnswerMessageBox(IDOK);
    second.DoModal();
    // An empty check list is stored as a file of zero bytes; the file is not deleted.
    EXPECT_TRUE(std::filesystem::exists(CheckListFile()));
    EXPECT_EQ(0u, std::filesystem::file_size(CheckListFile()));
}

TEST_F(CheckListSetupTest, CancelAndAFailedWriteLeaveTheFileAsItWas) {
    const std::string stored = Bytes(Listed(Item(1, "N1", "Gate", "127.0.0.1"), false));
    station.WriteFile("data/CList.dat", stored);
    CCheckListSetupDlg cancelled;
    prompter.AnswerModal(IDCANCEL, [&](CWnd& wnd) {
        ASSERT_TRUE(testing_ui::ClickControl(wnd, CCheckListSetupDlg::IDC_REMOVE_ALL));
        ASSERT_TRUE(testing_ui::ClickControl(wnd, IDCANCEL));
    });
    // Remove all emptied the rows of the dialog only; without OK neither the file nor m_bChanged
    // changes.
    EXPECT_EQ(IDCANCEL, cancelled.DoModal());
    EXPECT_FALSE(cancelled.m_bChanged);
    EXPECT_EQ(stored, TempStation::ReadFile(CheckListFile()));

    // A folder where the file should be: the write fails, the dialog says so and stays open.
    std::filesystem::remove(CheckListFile());
    station.WriteFile("data/CList.dat/keep", "x");
    CCheckListSetupDlg failing;
    prompter.AnswerModal(IDCANCEL, [&](CWnd& wnd) {
        ASSERT_TRUE(testing_ui::ClickControl(wnd, IDOK));
        ASSERT_TRUE(testing_ui::ClickControl(wnd, IDCANCEL));
    });
    prompter.AnswerMessageBox(IDOK);
    // Had OK ended the dialog, it would have answered IDOK.
    EXPECT_EQ(IDCANCEL, failing.DoModal());
    EXPECT_EQ((std::vector<std::string>{"검사 목록 생성 실패!"}), BoxTexts());
    // A write that failed does not count as a change.
    EXPECT_FALSE(failing.m_bChanged);
}

} // namespace
