// The schedule grid: a click, a Ctrl click and a drag select cells and tell the parent with their
// codes, the selection is walked column by column, and a time edit reaches the parent as code 4.
#include "platform/controls/VGridSchedule.h"

#include "platform/ui/Messages.h"
#include "platform/ui/Wnd.h"
#include "testing/ui/Input.h"
#include "testing/ui/UiTest.h"

#include <cstring>
#include <utility>
#include <vector>

namespace {

class Parent : public CWnd {
public:
    std::vector<std::pair<WPARAM, LPARAM>> notes;
    Parent() {
        MapMessage(WM_VGRID_NOTIFY, [this](WPARAM w, LPARAM l) -> LRESULT {
            notes.emplace_back(w, l);
            return 0;
        });
    }
};

class VGridScheduleTest : public testing_ui::UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        ASSERT_TRUE(
            parent.Create(nullptr, nullptr, WS_POPUP | WS_VISIBLE, CRect(0, 0, 400, 700), nullptr, 0));
        tagVGSCS cs{};
        cs.cellWidth = 80;
        cs.cellHeight = 20;
        std::strcpy(cs.columnTitle[0], "Weekday");
        ASSERT_TRUE(grid.Create(cs, &parent));
    }
    std::vector<std::pair<int, int>> Selected() const {
        std::vector<std::pair<int, int>> cells;
        int column = 0, row = 0;
        for (bool more = grid.GetFirstSelectedItem(column, row); more;
             more = grid.GetNextSelectedItem(column, row))
            cells.emplace_back(column, row);
        return cells;
    }
    CPoint Centre(int column, int row) const { return grid.CellRect(column, row).CenterPoint(); }
    Parent parent;
    CVGridSchedule grid;
};

TEST_F(VGridScheduleTest, ClickCtrlClickAndDragSelectAndTellTheParent) {
    testing_ui::Click(grid, Centre(1, 5));
    EXPECT_EQ(Selected(), (std::vector<std::pair<int, int>>{{1, 5}}));
    testing_ui::PressMouse(grid, Centre(0, 2), Qt::LeftButton, Qt::ControlModifier);
    testing_ui::ReleaseMouse(grid, Centre(0, 2), Qt::LeftButton, Qt::ControlModifier);
    EXPECT_EQ(Selected(), (std::vector<std::pair<int, int>>{{0, 2}, {1, 5}}));
    // A drag from (2, 22) to (1, 23) selects the block alone.
    testing_ui::PressMouse(grid, Centre(2, 22));
    testing_ui::MoveMouse(grid, Centre(1, 23));
    testing_ui::ReleaseMouse(grid, Centre(1, 23));
    EXPECT_EQ(Selected(), (std::vector<std::pair<int, int>>{{1, 22}, {1, 23}, {2, 22}, {2, 23}}));
    ASSERT_EQ(parent.notes.size(), 3u);
    EXPECT_EQ(parent.notes[0].first, kVGridClick);
    EXPECT_EQ(parent.notes[1].first, kVGridToggle);
    EXPECT_EQ(parent.notes[2].first, kVGridDrag);
    // A click on the titles or the hour column changes nothing.
    testing_ui::Click(grid, CPoint(10, 10));
    testing_ui::Click(grid, CPoint(10, grid.CellRect(0, 4).CenterPoint().y));
    EXPECT_EQ(Selected().size(), 4u);
    grid.ClearSelect();
    EXPECT_TRUE(Selected().empty());
}

TEST_F(VGridScheduleTest, TimeValuesAndTextsStayWithTheirCells) {
    EXPECT_LT(grid.GetTime(0, 0), 0);
    EXPECT_LT(grid.GetTime(3, 0), 0); // outside the grid
    grid.SetTime(2, 23, 15);
    grid.SetItemText(2, 23, "M:S");
    EXPECT_EQ(grid.GetTime(2, 23), 15);
    EXPECT_EQ(grid.GetItemText(2, 23), "M:S");
    grid.SetTimeByUser(1, 7, 30);
    ASSERT_EQ(parent.notes.size(), 1u);
    EXPECT_EQ(parent.notes[0].first, kVGridTime);
    EXPECT_EQ(parent.notes[0].second, (7 << 16) | 1);
    EXPECT_EQ(grid.GetTime(1, 7), 30);
}

TEST_F(VGridScheduleTest, SelectedCellsArePaintedAsSelected) {
    grid.SelectItem(0, 0, false);
    const QImage image = testing_ui::Grab(grid);
    const CRect selected = grid.CellRect(0, 0), plain = grid.CellRect(0, 1);
    // A corner pixel inside each cell, clear of the text and the lines.
    const QColor on = image.pixelColor(selected.left + 3, selected.top + 3);
    const QColor off = image.pixelColor(plain.left + 3, plain.top + 3);
    EXPECT_EQ(off, QColor(255, 255, 255));
    EXPECT_NE(on, off);
    EXPECT_LT(on.red(), 100);
}

} // namespace
