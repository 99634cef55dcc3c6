#include "source/center/tools/windows/HolidaySettingDlg.h"
#include "testing/ui/Input.h"
#include "testing/ui/UiTest.h"

#include <functional>

namespace {

class HolidayDlgTest : public testing_ui::UiTest {
protected:
    void SetUp() override {
        testing_ui::UiTest::SetUp();
        Insert(2024, 12, 25, 1);
        Insert(2024, 1, 1, 0);
        Insert(2024, 3, 4, 3); // weekly: cannot be added here, kept all the same
    }
    void Insert(int y, int m, int d, int kind) {
        tagHOLIDAY h{};
        h.wYear = static_cast<uint16_t>(y);
        h.byMonth = static_cast<uint8_t>(m);
        h.byDay = static_cast<uint8_t>(d);
        manager.Insert(h, kind);
    }
    INT_PTR Run(const std::function<void(CHolidaySettingDlg&)>& action) {
        prompter.AnswerModal(IDCANCEL, [action](CWnd& w) { action(static_cast<CHolidaySettingDlg&>(w)); });
        CHolidaySettingDlg dlg(&manager);
        return dlg.DoModal();
    }
    static std::vector<std::string> Rows(CHolidaySettingDlg& dlg) {
        std::vector<std::string> rows;
        for (int i = 0; i < dlg.GetList().GetItemCount(); ++i)
            rows.push_back(dlg.GetList().GetItemText(i, 0) + " " + dlg.GetList().GetItemText(i, 1));
        return rows;
    }
    void Add(CHolidaySettingDlg& dlg, int y, int m, int d, int kind) {
        ASSERT_TRUE(dlg.GetCalender().SetDate(y, m, d, 1));
        static_cast<CComboBox*>(dlg.GetDlgItem(CHolidaySettingDlg::IDC_ROTATE))->SetCurSel(kind);
        ASSERT_TRUE(testing_ui::ClickControl(dlg, CHolidaySettingDlg::IDC_ADD));
    }
    void ClickHeader(CHolidaySettingDlg& dlg) {
        CHeaderCtrl* header = dlg.GetList().GetHeaderCtrl();
        ASSERT_NE(header, nullptr);
        CRect col;
        header->GetItemRect(0, &col);
        testing_ui::Click(*header, col.CenterPoint());
    }
    std::vector<std::tuple<int, int, int, int>> Held() const {
        std::vector<std::tuple<int, int, int, int>> out;
        for (int kind = 0; kind < HOLIDAY_KIND_COUNT; ++kind)
            for (int i = 0; i < manager.GetItemCount(kind); ++i) {
                tagHOLIDAY h{};
                manager.GetItem(kind, i, h);
                out.emplace_back(h.wYear, h.byMonth, h.byDay, kind);
            }
        return out;
    }
    CHolidayManager manager;
};

// Opening lists the manager's holidays by date with their rotation texts ("Week" for kind 3);
// Add puts a date in its sorted place; the same date and rotation again is ignored, another
// rotation of it is added; OK writes the list back, kind 3 included.
TEST_F(HolidayDlgTest, AddDuplicateAndOkRoundTrip) {
    EXPECT_EQ(Run([&](CHolidaySettingDlg& dlg) {
                  std::string text;
                  dlg.GetWindowText(text);
                  EXPECT_EQ(text, "Custom Configuration");
                  EXPECT_EQ(Rows(dlg),
                            (std::vector<std::string>{"2024-01-01 ", "2024-03-04 Week", "2024-12-25 Year"}));
                  EXPECT_EQ(dlg.GetCalenderInfo().dwSize, 476u);
                  EXPECT_STREQ(dlg.GetCalenderInfo().szToday, "Today");
                  EXPECT_EQ(dlg.GetCalenderInfo().crColors[1], 0x1E1EC8u);
                  Add(dlg, 2024, 6, 15, 2);
                  Add(dlg, 2024, 6, 15, 2);
                  Add(dlg, 2024, 6, 15, 0);
                  EXPECT_EQ(Rows(dlg),
                            (std::vector<std::string>{"2024-01-01 ", "2024-03-04 Week", "2024-06-15 ",
                                                      "2024-06-15 Month", "2024-12-25 Year"}));
                  ASSERT_TRUE(testing_ui::ClickControl(dlg, IDOK));
              }),
              IDOK);
    EXPECT_EQ(Held(),
              (std::vector<std::tuple<int, int, int, int>>{
                  {2024, 1, 1, 0}, {2024, 6, 15, 0}, {2024, 12, 25, 1}, {2024, 6, 15, 2}, {2024, 3, 4, 3}}));
}

// Deleting the selected rows and then Cancel leaves the manager exactly as it was.
TEST_F(HolidayDlgTest, DeleteThenCancelLeavesTheManager) {
    const auto before = Held();
    EXPECT_EQ(Run([&](CHolidaySettingDlg& dlg) {
                  dlg.GetList().SetItemState(0, LVIS_SELECTED, LVIS_SELECTED);
                  dlg.GetList().SetItemState(2, LVIS_SELECTED, LVIS_SELECTED);
                  ASSERT_TRUE(testing_ui::ClickControl(dlg, CHolidaySettingDlg::IDC_DELETE));
                  EXPECT_EQ(Rows(dlg), std::vector<std::string>{"2024-03-04 Week"});
                  ASSERT_TRUE(testing_ui::ClickControl(dlg, IDCANCEL));
              }),
              IDCANCEL);
    EXPECT_EQ(Held(), before);
}

// The first header click keeps the ascending order, the second turns it; OK then inserts the
// holidays latest first.
TEST_F(HolidayDlgTest, HeaderClicksSortBothWays) {
    Insert(2024, 12, 25, 0); // the same date, another kind: kind breaks the tie
    EXPECT_EQ(Run([&](CHolidaySettingDlg& dlg) {
                  ClickHeader(dlg);
                  EXPECT_EQ(Rows(dlg).front(), "2024-01-01 ");
                  EXPECT_EQ(Rows(dlg)[2], "2024-12-25 ");
                  ClickHeader(dlg);
                  EXPECT_EQ(Rows(dlg), (std::vector<std::string>{"2024-12-25 Year", "2024-12-25 ",
                                                                 "2024-03-04 Week", "2024-01-01 "}));
                  ASSERT_TRUE(testing_ui::ClickControl(dlg, IDOK));
              }),
              IDOK);
    tagHOLIDAY first{};
    ASSERT_TRUE(manager.GetItem(0, 0, first));
    EXPECT_EQ(first.byMonth, 12);
}

// A rotation full to what the manager keeps refuses one more date at Add with a box, so nothing
// is shown that OK would not keep; another rotation still takes it, and OK keeps every row shown.
TEST_F(HolidayDlgTest, AddPastWhatARotationKeepsIsRefusedWithABox) {
    for (int year = 1900; manager.GetItemCount(2) < static_cast<int>(CHolidayManager::kMaxPerKind); ++year)
        Insert(year, 1, 1, 2);
    size_t shown = 0;
    EXPECT_EQ(Run([&](CHolidaySettingDlg& dlg) {
                  const int before = dlg.GetList().GetItemCount();
                  prompter.AnswerMessageBox(IDOK);
                  Add(dlg, 2024, 6, 15, 2);
                  ASSERT_EQ(prompter.Boxes().size(), 1u);
                  EXPECT_EQ(
                      prompter.Boxes()[0].text,
                      "This rotation already holds 400 holidays, as many as the holiday list keeps: the "
                      "date was not added. Delete one of them first.");
                  EXPECT_EQ(dlg.GetList().GetItemCount(), before) << "nothing shown that would not be kept";
                  Add(dlg, 2024, 6, 15, 0);
                  EXPECT_EQ(dlg.GetList().GetItemCount(), before + 1);
                  EXPECT_EQ(prompter.Boxes().size(), 1u);
                  shown = static_cast<size_t>(dlg.GetList().GetItemCount());
                  ASSERT_TRUE(testing_ui::ClickControl(dlg, IDOK));
              }),
              IDOK);
    EXPECT_EQ(Held().size(), shown);
    EXPECT_EQ(manager.GetItemCount(2), static_cast<int>(CHolidayManager::kMaxPerKind));
}

} // namespace
