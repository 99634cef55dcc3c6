// The check combo box: clicks in the open list toggle checks without closing it.
#include "source/center/common/windows/CheckComboBox.h"
#include "testing/ui/Input.h"
#include "testing/ui/UiTest.h"

#include <QAbstractItemView>
#include <QComboBox>

namespace {

constexpr int kId = 1717;

// Counts the selection-change notices the combo sends to its parent; the tests use the count to
// tell the user's toggles from checks set by the program.
class Parent : public CWnd {
public:
    int selChanges = 0;

protected:
    BOOL OnCommand(WPARAM w, LPARAM) override {
        if (LOWORD(w) == kId && HIWORD(w) == CBN_SELCHANGE)
            ++selChanges;
        return TRUE;
    }
};

class CheckComboBoxTest : public testing_ui::UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        ASSERT_TRUE(
            parent.Create(nullptr, nullptr, WS_POPUP | WS_VISIBLE, CRect(0, 0, 300, 300), nullptr, 0));
        ASSERT_TRUE(combo.Create(WS_CHILD | WS_VISIBLE | WS_VSCROLL, CRect(10, 10, 160, 200), &parent, kId));
        for (const char* t : {"Preset 1", "Preset 2", "Preset 3"})
            combo.AddString(t);
    }
    // Opens the list and returns the list's own window, found through COMBOBOXINFO. Clicks and
    // keys for the open list must go to that window, not to the combo.
    CWnd* OpenList() {
        combo.ShowDropDown(TRUE);
        COMBOBOXINFO info{};
        combo.GetComboBoxInfo(&info);
        return CWnd::FromHandle(info.hwndList);
    }
    Parent parent;
    CCheckComboBox combo;
};

TEST_F(CheckComboBoxTest, ClickTogglesAndKeepsTheListOpen) {
    EXPECT_TRUE(combo.GetStyle() & CBS_OWNERDRAWVARIABLE);
    CWnd* list = OpenList();
    ASSERT_NE(list, nullptr) << "the check combo box answers for its list";
    ASSERT_TRUE(combo.GetDroppedState());
    CRect item;
    // Index 1 is "Preset 2". The rectangle comes back in the list's client coordinates.
    ASSERT_NE(list->SendMessage(LB_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&item)), LB_ERR);
    testing_ui::Click(*list, item.CenterPoint());
    EXPECT_TRUE(combo.GetCheck(1));
    EXPECT_FALSE(combo.GetCheck(0));
    EXPECT_EQ(parent.selChanges, 1);
    EXPECT_TRUE(combo.GetDroppedState()) << "the list stays open";
    EXPECT_EQ(combo.GetCurSel(), CB_ERR) << "no item becomes the selection";
    // A second click on the same row clears the check and sends a second notice.
    testing_ui::Click(*list, item.CenterPoint());
    EXPECT_FALSE(combo.GetCheck(1));
    EXPECT_EQ(parent.selChanges, 2);
    // Below the last item nothing changes.
    testing_ui::Click(*list, CPoint(item.CenterPoint().x, item.bottom + 3 * item.Height()));
    // With rows of equal height, "Preset 3" ends one height below item.bottom, so the point three
    // heights below it hits no row.
    EXPECT_EQ(parent.selChanges, 2);
    EXPECT_EQ(list->SendMessage(LB_GETCURSEL), -1) << "the list's own selection query answers -1";
    combo.ShowDropDown(FALSE);
}

TEST_F(CheckComboBoxTest, SetCheckOutsideTheListFailsAndTextStaysEmpty) {
    // Three strings give the indices 0 to 2, so 3 and -1 are the nearest values outside the list
    // on either side.
    EXPECT_EQ(combo.SetCheck(3, TRUE), CB_ERR);
    EXPECT_EQ(combo.SetCheck(-1, TRUE), CB_ERR);
    EXPECT_EQ(combo.SetCheck(2, TRUE), 0);
    EXPECT_TRUE(combo.GetCheck(2));
    combo.SelectAll(TRUE);
    EXPECT_TRUE(combo.GetCheck(0) && combo.GetCheck(1) && combo.GetCheck(2));
    combo.SelectAll(FALSE);
    EXPECT_FALSE(combo.GetCheck(2));
    EXPECT_EQ(combo.GetWindowText(), "");
    EXPECT_EQ(parent.selChanges, 0) << "checks set by the program are not the user's changes";
}

// Without the option a typed "P" neither selects an item, though all three begin with it, nor
// sends a notice. Once SetOption(1) is called, the Down key gets through and the parent hears one
// change.
TEST_F(CheckComboBoxTest, TypingOnTheClosedControlFollowsTheOption) {
    testing_ui::TypeText(combo, "P");
    EXPECT_EQ(combo.GetCurSel(), CB_ERR);
    EXPECT_EQ(parent.selChanges, 0);
    combo.SetOption(1);
    testing_ui::PressKey(combo, Qt::Key_Down);
    EXPECT_EQ(parent.selChanges, 1) << "with the option set, keys reach the control";
}

TEST_F(CheckComboBoxTest, SpaceTogglesTheHighlightedItem) {
    CWnd* list = OpenList();
    ASSERT_NE(list, nullptr);
    auto* qcombo = static_cast<QComboBox*>(combo.GetWidget());
    // The highlight is placed on row 2 through the Qt view, so Space has a known target and no
    // mouse click has already toggled it.
    qcombo->view()->setCurrentIndex(qcombo->model()->index(2, 0));
    testing_ui::PressKey(*list, Qt::Key_Space);
    EXPECT_TRUE(combo.GetCheck(2));
    EXPECT_EQ(parent.selChanges, 1);
    combo.ShowDropDown(FALSE);
}

} // namespace
