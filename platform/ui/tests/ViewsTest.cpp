// Report lists, trees and tab controls: items, hit tests, sorting, and the notifications the
// windows rely on.
#include "platform/ui/ListCtrl.h"
#include "platform/ui/TabCtrl.h"
#include "platform/ui/TreeCtrl.h"
#include "testing/ui/Input.h"
#include "testing/ui/UiTest.h"

#include <QCoreApplication>
#include <QHelpEvent>
#include <QToolTip>
#include <QTreeWidget>

#include <tuple>
#include <vector>

namespace {

// Stands in as the parent window of the controls under test and keeps what they tell it, so that a
// test can compare the notices with what it did. Nothing here clears the records, so they add up
// over a whole test.
class Parent : public CWnd {
public:
    // Holds only the common header of each notice. The fields that belong to one kind of notice
    // are cut off by the copy, so OnNotify must read them from the original pointer.
    std::vector<NMHDR> heard;
    std::vector<int> columnsClicked;
    std::vector<int> changedRows;
    // Check-box changes: row, old and new check state (1 clear, 2 set).
    std::vector<std::tuple<int, UINT, UINT>> checks;
    // Written into the result of TCN_SELCHANGING: nonzero keeps the tab control on its current
    // tab, zero lets the change go ahead.
    LRESULT refuseTabChange = 0;
    HTREEITEM dragged = nullptr;

protected:
    BOOL OnNotify(WPARAM, LPARAM l, LRESULT* result) override {
        auto* hdr = reinterpret_cast<NMHDR*>(l);
        heard.push_back(*hdr);
        if (hdr->code == LVN_COLUMNCLICK)
            columnsClicked.push_back(reinterpret_cast<NMLISTVIEW*>(l)->iSubItem);
        // Looks at the new state alone, so a row that loses the selection adds no entry.
        if (hdr->code == LVN_ITEMCHANGED && (reinterpret_cast<NMLISTVIEW*>(l)->uNewState & LVIS_SELECTED))
            changedRows.push_back(reinterpret_cast<NMLISTVIEW*>(l)->iItem);
        // The exclusive-or keeps just the bits that differ, so a change of selection alone masks
        // to zero and is skipped. The state image index starts at bit 12: 0x1000 shifts down to 1
        // and 0x2000 to 2. The code is compared before nm is read, because other notices carry
        // other structures behind the same header.
        if (auto* nm = reinterpret_cast<NMLISTVIEW*>(l);
            hdr->code == LVN_ITEMCHANGED && ((nm->uOldState ^ nm->uNewState) & LVIS_STATEIMAGEMASK))
            checks.emplace_back(nm->iItem, (nm->uOldState & LVIS_STATEIMAGEMASK) >> 12,
                                (nm->uNewState & LVIS_STATEIMAGEMASK) >> 12);
        if (hdr->code == TCN_SELCHANGING)
            *result = refuseTabChange;
        if (hdr->code == TVN_BEGINDRAG)
            dragged = reinterpret_cast<NMTREEVIEW*>(l)->itemNew.hItem;
        // Marks the notice as handled, so the value put into the result counts as the answer; the
        // tab refusal depends on that.
        return TRUE;
    }
};

// Owns the parent window that the tests hang their controls on. The controls are locals of the
// test bodies, so they are destroyed before this fixture and its parent.
class ViewsTest : public testing_ui::UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        // A fatal failure in SetUp keeps the test body from running, so no test creates a control
        // under a parent that was not made.
        ASSERT_TRUE(
            parent.Create(nullptr, "parent", WS_POPUP | WS_VISIBLE, CRect(0, 0, 400, 300), nullptr, 0));
    }
    // Counts from the start of the test, not since the last call: a second click is seen as a
    // total that has grown.
    size_t Count(UINT code) const {
        size_t n = 0;
        for (const NMHDR& h : parent.heard)
            n += h.code == code;
        return n;
    }
    Parent parent;
};

// Receives the item data of two rows, not their indices, and the value given to SortItems as its
// third argument. A negative result puts the first row ahead: data 7 and 10 give -3 ascending and
// 3 descending.
int CALLBACK_ByData(LPARAM a, LPARAM b, LPARAM descending) {
    return descending ? static_cast<int>(b - a) : static_cast<int>(a - b);
}

TEST_F(ViewsTest, ReportListRowsColumnsAndHitTest) {
    CListCtrl list;
    ASSERT_TRUE(list.Create(WS_CHILD | WS_VISIBLE | LVS_REPORT, CRect(0, 0, 300, 200), &parent, 10));
    EXPECT_EQ(list.InsertColumn(0, "Name", LVCFMT_LEFT, 100), 0);
    EXPECT_EQ(list.InsertColumn(1, "Size", LVCFMT_RIGHT, 60), 1);
    EXPECT_EQ(list.InsertItem(0, "b"), 0);
    EXPECT_EQ(list.InsertItem(1, "a"), 1);
    list.SetItemText(0, 1, "20");
    list.SetItemData(0, 2);
    list.SetItemData(1, 1);
    EXPECT_EQ(list.GetItemText(0, 1), "20");
    EXPECT_EQ(list.GetItemCount(), 2);
    EXPECT_EQ(list.GetColumnWidth(1), 60);
    CRect row1;
    ASSERT_TRUE(list.GetItemRect(1, &row1, LVIR_BOUNDS));
    // The bounds of a row span its columns, 100 + 60 = 160, and not the 300 of the whole control.
    EXPECT_EQ(row1.Width(), 160);
    EXPECT_EQ(list.HitTest(row1.CenterPoint()), 1);
    // Near the bottom of a control 200 high, far below the two rows, so the point hits no item.
    EXPECT_EQ(list.HitTest(CPoint(5, 199)), -1);
    CRect sub;
    ASSERT_TRUE(list.GetSubItemRect(0, 1, LVIR_BOUNDS, sub));
    // The second column begins where the first one, 100 wide, ends.
    EXPECT_EQ(sub.left, 100);
    EXPECT_FALSE(list.GetItemRect(7, &row1, LVIR_BOUNDS)) << "a row that does not exist has no rectangle";
}

TEST_F(ViewsTest, ReportListColumnsCanAllBeDeletedAndMadeAgain) {
    CListCtrl list;
    ASSERT_TRUE(list.Create(WS_CHILD | WS_VISIBLE | LVS_REPORT, CRect(0, 0, 300, 200), &parent, 10));
    EXPECT_FALSE(list.DeleteColumn(0)) << "a new list has no column";
    list.InsertColumn(0, "Name", LVCFMT_LEFT, 100);
    list.InsertColumn(1, "Size", LVCFMT_LEFT, 60);
    int deleted = 0;
    // Deletes index 0 again and again because the remaining columns move down to it. The limit of
    // 5 ends the loop even if the delete should go on succeeding, so a failure shows as a wrong
    // count and not as a hang.
    while (deleted < 5 && list.DeleteColumn(0))
        ++deleted;
    EXPECT_EQ(deleted, 2) << "the delete fails once the last column is gone";
    // An index past the end is brought back to the end: 3 is asked for while there are no columns,
    // so the column lands at 0.
    EXPECT_EQ(list.InsertColumn(3, "Again", LVCFMT_LEFT, 80), 0) << "the next column is the first";
    EXPECT_EQ(list.InsertColumn(1, "Second", LVCFMT_LEFT, 80), 1);
    EXPECT_EQ(list.GetHeaderCtrl()->GetItemCount(), 2);
}

TEST_F(ViewsTest, ReportListSortsByCompareFunctionAndKeepsTheSelection) {
    CListCtrl list;
    list.Create(WS_CHILD | WS_VISIBLE | LVS_REPORT, CRect(0, 0, 300, 200), &parent, 10);
    list.InsertColumn(0, "Name", LVCFMT_LEFT, 100);
    for (int i = 0; i < 4; ++i) {
        const std::string t = std::to_string(i);
        list.InsertItem(i, t.c_str());
        // The data runs against the row order: rows 0 to 3 get 10, 9, 8 and 7. Sorting upwards by
        // data therefore turns the rows round to "3", "2", "1", "0".
        list.SetItemData(i, static_cast<uintptr_t>(10 - i));
    }
    list.SetItemState(0, LVIS_SELECTED, LVIS_SELECTED);
    ASSERT_TRUE(list.SortItems(CALLBACK_ByData, 0));
    EXPECT_EQ(list.GetItemText(0, 0), "3");
    EXPECT_EQ(list.GetItemText(3, 0), "0");
    // The selection belongs to the item and not to the position: the row "0" was selected at index
    // 0 and is still selected at index 3.
    EXPECT_EQ(list.GetNextItem(-1, LVNI_SELECTED), 3);
    list.SortItems(CALLBACK_ByData, 1);
    EXPECT_EQ(list.GetItemText(0, 0), "0");
}

TEST_F(ViewsTest, ReportListTellsOfSelectionClicksAndColumnClicks) {
    CListCtrl list;
    list.Create(WS_CHILD | WS_VISIBLE | LVS_REPORT | LVS_SINGLESEL, CRect(0, 0, 300, 200), &parent, 10);
    list.InsertColumn(0, "Name", LVCFMT_LEFT, 100);
    list.InsertColumn(1, "Kind", LVCFMT_LEFT, 100);
    list.InsertItem(0, "x");
    list.InsertItem(1, "y");
    list.SetItemState(0, LVIS_SELECTED, LVIS_SELECTED);
    // A selection made by the program is reported too, unlike a tab change made by the program.
    EXPECT_EQ(parent.changedRows, std::vector<int>{0});
    CRect r;
    list.GetItemRect(1, &r, LVIR_BOUNDS);
    testing_ui::Click(list, r.CenterPoint());
    // The search from -1 returns the first selected row, so 1 also proves that the click took the
    // selection away from row 0.
    EXPECT_EQ(list.GetNextItem(-1, LVNI_SELECTED), 1);
    EXPECT_EQ(Count(NM_CLICK), 1u);
    CHeaderCtrl* header = list.GetHeaderCtrl();
    ASSERT_NE(header, nullptr);
    EXPECT_EQ(header->GetItemCount(), 2);
    CRect col;
    header->GetItemRect(1, &col);
    // The rectangle is in the header's own coordinates, so the click goes to the header and not to
    // the list; the parent still hears of it as a column click.
    testing_ui::Click(*header, col.CenterPoint());
    EXPECT_EQ(parent.columnsClicked, std::vector<int>{1});
}

TEST_F(ViewsTest, ReportListTellsEveryChangeOfACheckBox) {
    CListCtrl list;
    list.Create(WS_CHILD | WS_VISIBLE | LVS_REPORT, CRect(0, 0, 300, 200), &parent, 10);
    list.SetExtendedStyle(LVS_EX_CHECKBOXES | LVS_EX_FULLROWSELECT);
    list.InsertColumn(0, "Name", LVCFMT_LEFT, 120);
    list.InsertItem(0, "x");
    list.InsertItem(1, "y");
    EXPECT_FALSE(list.GetCheck(1));
    EXPECT_TRUE(parent.checks.empty()) << "a new row is not a change";

    list.SetCheck(1, TRUE);
    list.SetCheck(1, TRUE); // no change, no notice
    EXPECT_TRUE(list.GetCheck(1));
    list.SetCheck(0, TRUE);
    list.SetCheck(0, FALSE);
    list.SetItemState(1, LVIS_SELECTED, LVIS_SELECTED); // the selection is no check change
    // Five calls give three entries, in the order they were made: the repeated SetCheck on row 1
    // and the selection add none.
    EXPECT_EQ((std::vector<std::tuple<int, UINT, UINT>>{{1, 1, 2}, {0, 1, 2}, {0, 2, 1}}), parent.checks);
}

// With the info-tip style, a row whose text a narrow view cuts off shows the whole text in a tip
// where the pointer rests; a row that fits shows none, and neither does a view without the style.
TEST_F(ViewsTest, AnInfoTipShowsACutRowWhole) {
    const std::string cut = "DEMO01 (Demo recorder at the gate)";
    // Sends the help event straight to the viewport instead of waiting for the pointer to rest,
    // then reads the application-wide tip text, which is empty while no tip is shown.
    const auto tipAt = [](CListCtrl& list, int row) {
        auto* view = dynamic_cast<QTreeWidget*>(list.GetWidget());
        EXPECT_NE(view, nullptr);
        if (!view)
            return QString("no view");
        const QPoint at = view->visualItemRect(view->topLevelItem(row)).center();
        QHelpEvent help(QEvent::ToolTip, at, view->viewport()->mapToGlobal(at));
        QCoreApplication::sendEvent(view->viewport(), &help);
        return QToolTip::text();
    };
    struct Case {
        const char* name;
        DWORD exStyle;
        int row;
        std::string tip;
    };
    // In this order: a tip once shown fades out on a timer of its own.
    const Case cases[] = {
        {"no info tips", LVS_EX_FULLROWSELECT, 0, ""},
        {"a row that fits", LVS_EX_INFOTIP | LVS_EX_FULLROWSELECT, 1, ""},
        {"a cut row", LVS_EX_INFOTIP | LVS_EX_FULLROWSELECT, 0, cut},
    };
    for (const Case& c : cases) {
        CListCtrl list;
        ASSERT_TRUE(list.Create(WS_CHILD | WS_VISIBLE | LVS_REPORT | LVS_NOCOLUMNHEADER, CRect(0, 0, 90, 120),
                                &parent, 11));
        list.InsertColumn(0, "Server Info", LVCFMT_LEFT);
        // The column is wider than the text needs while the view is only 90 wide, so it is the
        // view that cuts the row off and not the column.
        list.SetColumnWidth(0, 300);
        list.SetExtendedStyle(c.exStyle);
        list.InsertItem(0, cut.c_str());
        list.InsertItem(1, "A");
        testing_ui::ProcessEvents();
        EXPECT_EQ(tipAt(list, c.row).toStdString(), c.tip) << c.name;
    }
    // The last case leaves its tip up, and the tip belongs to the whole application, so it is
    // taken down before another test runs.
    QToolTip::hideText();
}

TEST_F(ViewsTest, TreeItemsAndStaleHandles) {
    CTreeCtrl tree;
    ASSERT_TRUE(tree.Create(WS_CHILD | WS_VISIBLE | TVS_HASBUTTONS | TVS_LINESATROOT, CRect(0, 0, 200, 200),
                            &parent, 20));
    HTREEITEM site = tree.InsertItem("Site");
    HTREEITEM cam1 = tree.InsertItem("Camera 1", site);
    HTREEITEM cam2 = tree.InsertItem("Camera 2", site);
    tree.SetItemData(cam2, 99);
    EXPECT_EQ(tree.GetCount(), 3u);
    EXPECT_EQ(tree.GetRootItem(), site);
    EXPECT_EQ(tree.GetChildItem(site), cam1);
    EXPECT_EQ(tree.GetNextSiblingItem(cam1), cam2);
    EXPECT_EQ(tree.GetParentItem(cam2), site);
    EXPECT_EQ(tree.GetItemData(cam2), 99u);
    EXPECT_TRUE(tree.SelectItem(cam1));
    EXPECT_EQ(tree.GetSelectedItem(), cam1);
    // Counted before the delete, so that notices sent while items go cannot change the number.
    EXPECT_EQ(Count(TVN_SELCHANGED), 1u);
    // Takes both children along, so the count drops from 3 to 0 and cam1 and cam2 become stale
    // without having been deleted themselves.
    EXPECT_TRUE(tree.DeleteItem(site));
    EXPECT_EQ(tree.GetCount(), 0u);
    EXPECT_FALSE(tree.SelectItem(cam1)) << "a deleted item's handle is refused";
    EXPECT_EQ(tree.GetItemText(cam2), "");
}

TEST_F(ViewsTest, TreeLinesAtRootGivenAfterCreationMakeRoomForTheTopLevelButtons) {
    CTreeCtrl tree;
    ASSERT_TRUE(tree.Create(WS_CHILD | WS_VISIBLE, CRect(0, 0, 200, 200), &parent, 21));
    HTREEITEM group = tree.InsertItem("Group");
    // The group needs a child, since an item without one has no expand button to make room for.
    tree.InsertItem("Site", group);
    // TRUE asks for the rectangle of the text alone, so its left edge moves with the indent. It is
    // measured afresh after each change of style.
    const auto textLeft = [&] {
        CRect r;
        EXPECT_TRUE(tree.GetItemRect(group, &r, TRUE));
        return r.left;
    };
    const LONG plain = textLeft();
    tree.ModifyStyle(0, TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT);
    EXPECT_GT(textLeft(), plain) << "the group's expand button stands before it";
    // Only the root lines go; the buttons and lines styles stay set. The return to the old edge
    // shows that the room at the top level depends on this one style.
    tree.ModifyStyle(TVS_LINESATROOT, 0);
    EXPECT_EQ(textLeft(), plain);
}

TEST_F(ViewsTest, TreeDragStartsAfterTheDragDistance) {
    CTreeCtrl tree;
    tree.Create(WS_CHILD | WS_VISIBLE, CRect(0, 0, 200, 200), &parent, 20);
    HTREEITEM item = tree.InsertItem("Camera");
    CRect r;
    ASSERT_TRUE(tree.GetItemRect(item, &r, TRUE));
    const CPoint p = r.CenterPoint();
    testing_ui::PressMouse(tree, p);
    // One pixel from the press is still within the drag distance, so no drag is reported; the next
    // move, 40 pixels from the press, is past it.
    testing_ui::MoveMouse(tree, CPoint(p.x + 1, p.y));
    EXPECT_EQ(parent.dragged, nullptr);
    testing_ui::MoveMouse(tree, CPoint(p.x + 40, p.y));
    EXPECT_EQ(parent.dragged, item);
    testing_ui::ReleaseMouse(tree, CPoint(p.x + 40, p.y));
}

TEST_F(ViewsTest, TabChangeByUserIsAskedAndReportedByProgramIsNot) {
    CTabCtrl tab;
    ASSERT_TRUE(tab.Create(WS_CHILD | WS_VISIBLE, CRect(0, 0, 300, 30), &parent, 30));
    tab.InsertItem(0, "One");
    tab.InsertItem(1, "Two");
    tab.InsertItem(2, "Three");
    EXPECT_EQ(tab.GetCurSel(), 0);
    // Returns the tab that was selected before, 0, and moves to tab 2 without a notice.
    EXPECT_EQ(tab.SetCurSel(2), 0);
    EXPECT_TRUE(parent.heard.empty());
    CRect second;
    ASSERT_TRUE(tab.GetItemRect(1, &second));
    parent.refuseTabChange = 1;
    // The parent is asked once and refuses, so tab 2 stays selected and no TCN_SELCHANGE follows.
    // The same click succeeds below once the refusal is lifted.
    testing_ui::Click(tab, second.CenterPoint());
    EXPECT_EQ(tab.GetCurSel(), 2);
    EXPECT_EQ(Count(TCN_SELCHANGING), 1u);
    EXPECT_EQ(Count(TCN_SELCHANGE), 0u);
    parent.refuseTabChange = 0;
    testing_ui::Click(tab, second.CenterPoint());
    EXPECT_EQ(tab.GetCurSel(), 1);
    EXPECT_EQ(Count(TCN_SELCHANGE), 1u);
    TCHITTESTINFO hit{second.CenterPoint(), 0};
    EXPECT_EQ(tab.HitTest(&hit), 1);
}

} // namespace
