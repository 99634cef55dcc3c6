// The editable list: a click on a cell of the selected row edits it in place; Enter writes the
// text back, Escape writes nothing.
#include "source/center/common/windows/EditListCtrl.h"
#include "source/center/common/windows/InPlaceEdit.h"
#include "testing/ui/Input.h"
#include "testing/ui/UiTest.h"

namespace {

// Counts the end-of-edit notices that get as far as the parent. The list is expected to answer
// them itself, so the count should stay at 0.
class Parent : public CWnd {
public:
    int endEdits = 0;

protected:
    BOOL OnNotify(WPARAM, LPARAM l, LRESULT*) override {
        if (reinterpret_cast<NMHDR*>(l)->code == LVN_ENDLABELEDIT)
            ++endEdits;
        return TRUE;
    }
};

// A single-selection report list of two rows. Its columns are 100, 150 and 4 pixels wide; the last
// is there to be too narrow for editing.
class EditListCtrlTest : public testing_ui::UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        ASSERT_TRUE(parent.Create(nullptr, nullptr, WS_POPUP, CRect(0, 0, 400, 300), nullptr, 0));
        parent.ShowWindow(SW_SHOW);
        ASSERT_TRUE(list.Create(WS_CHILD | WS_VISIBLE | LVS_REPORT | LVS_SINGLESEL, CRect(10, 10, 390, 290),
                                &parent, 40));
        list.InsertColumn(0, "Time", LVCFMT_LEFT, 100);
        list.InsertColumn(1, "Memo", LVCFMT_LEFT, 150);
        list.InsertColumn(2, "Tiny", LVCFMT_LEFT, 4);
        list.InsertItem(0, "10:00");
        list.SetItemText(0, 1, "first");
        list.InsertItem(1, "11:00");
        list.SetItemText(1, 1, "second");
        testing_ui::ProcessEvents();
    }
    CPoint Cell(int row, int column) {
        CRect r;
        list.GetSubItemRect(row, column, LVIR_BOUNDS, r);
        return r.CenterPoint();
    }
    // Finds the editor as a child of the list by its id and gives null when no edit is open. The
    // cast holds only while no other child uses that id.
    CInPlaceEdit* OpenEditor() { return static_cast<CInPlaceEdit*>(list.GetDlgItem(CInPlaceEdit::kId)); }
    Parent parent;
    CEditListCtrl list;
};

TEST_F(EditListCtrlTest, HitTestFindsRowAndColumn) {
    int column = -1;
    EXPECT_EQ(list.HitTestEx(Cell(1, 1), &column), 1);
    EXPECT_EQ(column, 1);
    EXPECT_EQ(list.HitTestEx(Cell(0, 0), &column), 0);
    EXPECT_EQ(column, 0);
    // The point at y 250 lies below both rows, so no row is found.
    EXPECT_EQ(list.HitTestEx(CPoint(5, 250), &column), -1);
}

// Editing needs two things: the row must already be selected, and the column must not be the
// first. The three clicks take these in turn, and only the third opens the editor.
TEST_F(EditListCtrlTest, FirstClickSelectsSecondClickOnAnotherColumnEdits) {
    testing_ui::Click(list, Cell(0, 1));
    EXPECT_EQ(list.GetNextItem(-1, LVNI_SELECTED), 0);
    EXPECT_EQ(OpenEditor(), nullptr) << "a row not yet selected is only selected";
    testing_ui::Click(list, Cell(0, 0));
    EXPECT_EQ(OpenEditor(), nullptr) << "the first column is never edited";
    testing_ui::Click(list, Cell(0, 1));
    CInPlaceEdit* edit = OpenEditor();
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->GetWindowText(), "first");
    CRect cell, box;
    list.GetSubItemRect(0, 1, LVIR_BOUNDS, cell);
    edit->GetWindowRect(&box);
    // GetWindowRect answers in screen coordinates and the cell is in the list's client
    // coordinates, so the box is converted before the two are compared.
    list.ScreenToClient(&box);
    EXPECT_EQ(box.left, cell.left + 4);
    // The box starts 4 pixels inside the cell and is 150 - 3 = 147 pixels wide, the width the
    // growth check below starts from.
    EXPECT_EQ(box.right, cell.left + 4 + 150 - 3);
    // End puts the caret after "first", so the typed words are appended to the old text.
    testing_ui::PressKey(*edit, Qt::Key_End);
    testing_ui::TypeText(*edit, " memo that is much longer than the column is wide");
    edit->GetWindowRect(&box);
    EXPECT_GT(box.Width(), 147) << "the box widens as the text grows";
    testing_ui::PressKey(*edit, Qt::Key_Return);
    testing_ui::ProcessEvents();
    EXPECT_EQ(OpenEditor(), nullptr) << "Enter ends the edit";
    EXPECT_EQ(list.GetItemText(0, 1), "first memo that is much longer than the column is wide");
    EXPECT_EQ(parent.endEdits, 0) << "the list answers its own end-of-edit notice";
}

TEST_F(EditListCtrlTest, EscapeWritesNothingAndNarrowColumnsAreNotEdited) {
    // Opens the editor directly, with no click and no row selected beforehand.
    ASSERT_NE(list.EditSubLabel(1, 1), nullptr);
    CInPlaceEdit* edit = OpenEditor();
    ASSERT_NE(edit, nullptr);
    testing_ui::TypeText(*edit, "changed");
    testing_ui::PressKey(*edit, Qt::Key_Escape);
    testing_ui::ProcessEvents();
    EXPECT_EQ(OpenEditor(), nullptr);
    EXPECT_EQ(list.GetItemText(1, 1), "second");
    EXPECT_EQ(list.EditSubLabel(1, 2), nullptr) << "a column of 4 pixels is never edited";
    // Column 3 and row 5 do not exist; both give null, just as the narrow column does.
    EXPECT_EQ(list.EditSubLabel(1, 3), nullptr);
    EXPECT_EQ(list.EditSubLabel(5, 1), nullptr);
}

} // namespace
