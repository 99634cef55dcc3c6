// The sortable list: each column type's order, header clicks, the column-type check, the check
// boxes of state images, and owner drawing.
#include "source/center/common/windows/SortListCtrl.h"
#include "platform/ui/Gdi.h"
#include "testing/ui/Input.h"
#include "testing/ui/UiTest.h"

#include <vector>

namespace {

// Builds a report list of two columns, fills the second with text and checks the row order that
// sorting leaves. The cells hold only strings; the type set for a column decides how two of them
// are compared, and SortColumn or a click on the header starts the sort. Types are set before
// sorting, since a column without them sorts as plain text, and header clicks do nothing until
// EnableSort has switched sorting on. The last tests turn to the check boxes and to rows the list
// draws itself.
class SortListCtrlTest : public testing_ui::UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        ASSERT_TRUE(
            parent.Create(nullptr, nullptr, WS_POPUP | WS_VISIBLE, CRect(0, 0, 500, 300), nullptr, 0));
        ASSERT_TRUE(list.Create(WS_CHILD | WS_VISIBLE | LVS_REPORT, CRect(0, 0, 500, 300), &parent, 4254));
        list.InsertColumn(0, "Site", LVCFMT_LEFT, 120);
        list.InsertColumn(1, "Value", LVCFMT_LEFT, 120);
    }
    // Replaces the rows. Row i is named after its starting position and carries 100 + i as item
    // data, so a test can tell after a sort where a row came from.
    void Fill(const std::vector<std::string>& values) {
        list.DeleteAllItems();
        for (size_t i = 0; i < values.size(); ++i) {
            const std::string name = "row" + std::to_string(i);
            list.InsertItem(static_cast<int>(i), name.c_str());
            list.SetItemText(static_cast<int>(i), 1, values[i].c_str());
            list.SetItemData(static_cast<int>(i), 100 + i);
        }
    }
    std::vector<std::string> Column(int c) {
        std::vector<std::string> out;
        for (int i = 0; i < list.GetItemCount(); ++i)
            out.push_back(list.GetItemText(i, c));
        return out;
    }
    void ClickHeader(int column) {
        // The header is a window of its own, so the click goes to it, at a point in its own
        // coordinates.
        CHeaderCtrl* header = list.GetHeaderCtrl();
        CRect r;
        header->GetItemRect(column, &r);
        testing_ui::Click(*header, r.CenterPoint());
    }
    CWnd parent;
    CSortListCtrl list;
};

// The descending order is taken as the ascending one reversed, so a row set should hold no cells
// that compare as equal.
struct TypeCase {
    const char* name;
    unsigned char type;
    std::vector<std::string> cells;
    std::vector<std::string> ascending;
};

// Plain text goes by character code, which puts the capitals A and B before a and b. As an integer
// "9x" counts as 9 and stands before 10, and as a decimal 10.25 comes after 2.5; as text both
// pairs would be the other way round.
const TypeCase kTypeCases[] = {
    {"text is case-sensitive", SORT_TEXT, {"b", "B", "a", "A"}, {"A", "B", "a", "b"}},
    {"text ignoring case",
     SORT_TEXT_NOCASE,
     {"beta", "Alpha", "alpha2", "Gamma"},
     {"Alpha", "alpha2", "beta", "Gamma"}},
    {"integer by leading digits", SORT_INTEGER, {"10", "9x", "100", "-5"}, {"-5", "9x", "10", "100"}},
    {"date and time",
     SORT_DATETIME,
     {"2004/05/01 10:00:00", "2003/12/31 23:59:59", "2004/05/01 09:59:59"},
     {"2003/12/31 23:59:59", "2004/05/01 09:59:59", "2004/05/01 10:00:00"}},
    {"decimal", SORT_DECIMAL, {"2.5", "10.25", "-1", "2.4"}, {"-1", "2.4", "2.5", "10.25"}},
    {"time of day without reference",
     SORT_TIMEOFDAY,
     {"23:00", "01:30", "12:00"},
     {"01:30", "12:00", "23:00"}},
    {"no order keeps the rows", SORT_NONE, {"c", "a", "b"}, {"c", "a", "b"}},
};

TEST_F(SortListCtrlTest, EachColumnTypeSortsInItsOrder) {
    for (const TypeCase& c : kTypeCases) {
        SCOPED_TRACE(c.name);
        const unsigned char types[] = {SORT_TEXT, c.type};
        ASSERT_TRUE(list.SetColumnTypes(types, 2));
        Fill(c.cells);
        list.SortColumn(1, TRUE);
        EXPECT_EQ(Column(1), c.ascending);
        list.SortColumn(1, FALSE);
        std::vector<std::string> descending(c.ascending.rbegin(), c.ascending.rend());
        // Without an order there is nothing to reverse, so for SORT_NONE only the first call is
        // checked.
        if (c.type != SORT_NONE) {
            EXPECT_EQ(Column(1), descending);
        }
    }
}

TEST_F(SortListCtrlTest, ItemDataSurvivesTheSort) {
    const unsigned char types[] = {SORT_TEXT, SORT_INTEGER};
    list.SetColumnTypes(types, 2);
    Fill({"3", "1", "2"});
    list.SortColumn(1, TRUE);
    // The cells 3, 1, 2 carry 100, 101, 102. Sorted they read 1, 2, 3, so the data must read 101,
    // 102, 100.
    EXPECT_EQ(list.GetItemData(0), 101u);
    EXPECT_EQ(list.GetItemData(2), 100u);
    EXPECT_EQ(list.GetItemText(0, 0), "row1");
}

TEST_F(SortListCtrlTest, TimeOfDayBeforeTheReferenceCountsAsTheNextDay) {
    // With the reference at 20:00, 21:00 is the same evening and 01:00 falls on the next day, so
    // 21:00 comes first. A null reference leaves plain clock order, where 21:00 is later.
    QDateTime reference(QDate(2004, 5, 1), QTime(20, 0));
    EXPECT_LT(CSortListCtrl::CompareCells(SORT_TIMEOFDAY, "21:00", "01:00", reference), 0);
    EXPECT_GT(CSortListCtrl::CompareCells(SORT_TIMEOFDAY, "21:00", "01:00", QDateTime()), 0);
}

TEST_F(SortListCtrlTest, UnparsableDateLeavesThePairUnordered) {
    // An answer of 0 means that the pair has no order, not that the cells are equal; equal dates
    // and decimals answer 1.
    EXPECT_EQ(CSortListCtrl::CompareCells(SORT_DATETIME, "yesterday", "2004/05/01", QDateTime()), 0);
    EXPECT_EQ(CSortListCtrl::CompareCells(SORT_DATETIME, "2004/05/01", "2004/05/01", QDateTime()), 1)
        << "equal dates answer 1";
    EXPECT_EQ(CSortListCtrl::CompareCells(SORT_DECIMAL, "1.5", "1.5", QDateTime()), 1);
    EXPECT_EQ(CSortListCtrl::CompareCells(SORT_NONE, "a", "b", QDateTime()), 0);
}

TEST_F(SortListCtrlTest, HeaderClicksSortUpThenDownAndAnotherColumnStartsUp) {
    const unsigned char types[] = {SORT_TEXT, SORT_INTEGER};
    list.SetColumnTypes(types, 2);
    Fill({"2", "3", "1"});
    ClickHeader(1);
    EXPECT_EQ(Column(1), (std::vector<std::string>{"2", "3", "1"})) << "sorting is off";
    // The click made while sorting was off leaves no trace: the next one starts ascending and not
    // descending.
    EXPECT_FALSE(list.EnableSort(TRUE));
    ClickHeader(1);
    EXPECT_EQ(Column(1), (std::vector<std::string>{"1", "2", "3"}));
    EXPECT_TRUE(list.IsAscending());
    ClickHeader(1);
    EXPECT_EQ(Column(1), (std::vector<std::string>{"3", "2", "1"}));
    EXPECT_FALSE(list.IsAscending());
    ClickHeader(0);
    EXPECT_EQ(list.GetSortColumn(), 0);
    EXPECT_TRUE(list.IsAscending());
    EXPECT_EQ(Column(0), (std::vector<std::string>{"row0", "row1", "row2"}));
}

TEST_F(SortListCtrlTest, ATypeAboveSixRejectsTheWholeArray) {
    const unsigned char good[] = {SORT_TEXT, SORT_DECIMAL};
    ASSERT_TRUE(list.SetColumnTypes(good, 2));
    // The single 7 spoils the array although its other entries are valid. The types set before it
    // are dropped too, so column 1 is no longer decimal.
    const unsigned char bad[] = {SORT_TEXT, 7, SORT_INTEGER};
    EXPECT_FALSE(list.SetColumnTypes(bad, 3));
    // Without types the column sorts as plain text.
    Fill({"10", "9"});
    // As decimals 9 would come before 10; as text "10" comes first because '1' is below '9'.
    list.SortColumn(1, TRUE);
    EXPECT_EQ(Column(1), (std::vector<std::string>{"10", "9"}));
}

TEST_F(SortListCtrlTest, ClickOnTheStateIconTogglesTheCheckBox) {
    list.SetExtendedStyle(LVS_EX_CHECKBOXES);
    Fill({"a"});
    EXPECT_FALSE(list.GetCheck(0));
    CRect r;
    list.GetItemRect(0, &r, LVIR_BOUNDS);
    // LVIR_BOUNDS covers the row from its left edge, so 4 pixels in lands on the state image in
    // front of the text.
    testing_ui::Click(list, CPoint(r.left + 4, r.CenterPoint().y));
    EXPECT_TRUE(list.GetCheck(0));
    testing_ui::Click(list, CPoint(r.left + 4, r.CenterPoint().y));
    EXPECT_FALSE(list.GetCheck(0));
}

TEST_F(SortListCtrlTest, OwnerDrawnRowsShowTheSelectionHighlight) {
    CSortListCtrl drawn;
    ASSERT_TRUE(drawn.Create(WS_CHILD | WS_VISIBLE | LVS_REPORT | LVS_OWNERDRAWFIXED | LVS_SHOWSELALWAYS,
                             CRect(0, 0, 300, 100), &parent, 4255));
    drawn.InsertColumn(0, "Site", LVCFMT_LEFT, 150);
    drawn.InsertColumn(1, "Address", LVCFMT_RIGHT, 150);
    drawn.InsertItem(0, "Main gate");
    drawn.SetItemText(0, 1, "10.0.0.1");
    // The test never gives this list the focus, so the highlight depends on LVS_SHOWSELALWAYS.
    drawn.SetItemState(0, LVIS_SELECTED, LVIS_SELECTED);
    CRect label;
    drawn.GetItemRect(0, &label, LVIR_LABEL);
    const QImage picture = testing_ui::Grab(drawn);
    const COLORREF h = GetSysColor(COLOR_HIGHLIGHT);
    // One pixel in from the label's left edge shows the background and not the text.
    EXPECT_EQ(picture.pixel(label.left + 1, label.CenterPoint().y),
              qRgb(GetRValue(h), GetGValue(h), GetBValue(h)))
        << "a selected row is highlighted while the list always shows its selection";
    CRect cell;
    drawn.GetSubItemRect(0, 1, LVIR_BOUNDS, cell);
    // The column is right-aligned, so the left end of the cell is empty. White there shows that
    // the highlight covers the label and does not run across the whole row.
    EXPECT_EQ(picture.pixel(cell.left + 2, cell.CenterPoint().y), qRgb(255, 255, 255));
}

} // namespace
