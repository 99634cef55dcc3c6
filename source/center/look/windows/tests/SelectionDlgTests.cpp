// The three selection dialogs: hours as a mask, cameras that may be chosen, and the recorded days
// of a month as sorted texts.
#include "source/center/look/windows/CameraSelectDlg.h"
#include "source/center/look/windows/DateListDlg.h"
#include "source/center/look/windows/HourSelectDlg.h"

#include "platform/ui/ListBox.h"
#include "testing/ui/Input.h"
#include "testing/ui/UiTest.h"

#include <string>
#include <vector>

namespace {

// Runs each dialog with a callback queued beforehand that clicks its controls, then checks the
// result code and what the dialog object holds. Check boxes have consecutive control IDs, so a box
// is reached as first ID plus index. Indexes and mask bits count from 0, while the camera labels
// and the days count from 1.
class SelectionDlgTest : public testing_ui::UiTest {};

TEST_F(SelectionDlgTest, HoursOpenFromTheMaskAndAllSwitchesEveryHour) {
    CHourSelectDlg dlg;
    // Bit h stands for the hour that starts at h, so these two bits tick the first and the last
    // box.
    dlg.m_dwHourMask = (1u << 0) | (1u << 23);
    prompter.AnswerModal(IDCANCEL, [&](CWnd& w) {
        EXPECT_EQ(w.GetWindowText(), "Set Active Time");
        EXPECT_EQ(w.GetDlgItemText(IDCANCEL), "Cancel");
        EXPECT_EQ(w.GetDlgItemText(CHourSelectDlg::IDC_ALL), "All");
        EXPECT_EQ(w.GetDlgItemText(CHourSelectDlg::IDC_HOUR_FIRST), "0:00-1:00");
        EXPECT_EQ(w.GetDlgItemText(CHourSelectDlg::IDC_HOUR_FIRST + 23), "11:00-12:00(PM)");
        for (int h = 0; h < 24; ++h)
            EXPECT_EQ(w.IsDlgButtonChecked(CHourSelectDlg::IDC_HOUR_FIRST + h), h == 0 || h == 23 ? 1u : 0u)
                << h;
        // Ticks all 24 boxes just before Cancel, so the unchanged mask below shows that Cancel
        // drops the ticks.
        testing_ui::ClickControl(w, CHourSelectDlg::IDC_ALL);
        testing_ui::ClickControl(w, IDCANCEL);
    });
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    EXPECT_EQ(dlg.m_dwHourMask, (1u << 0) | (1u << 23));

    // "All" on and then off again clears all 24 hours.
    prompter.AnswerModal(IDOK, [&](CWnd& w) {
        // Hours 0 and 23 are ticked already from the kept mask. "All" must set every box, not flip
        // each one, or these two would go off.
        testing_ui::ClickControl(w, CHourSelectDlg::IDC_ALL);
        for (int h = 0; h < 24; ++h)
            EXPECT_EQ(w.IsDlgButtonChecked(CHourSelectDlg::IDC_HOUR_FIRST + h), 1u) << h;
        testing_ui::ClickControl(w, CHourSelectDlg::IDC_ALL);
        testing_ui::ClickControl(w, CHourSelectDlg::IDC_HOUR_FIRST + 5);
        testing_ui::ClickControl(w, IDOK);
    });
    EXPECT_EQ(dlg.DoModal(), IDOK);
    // Only hour 5 was ticked after the clearing, so bits 0 and 23 of the old mask must be gone
    // too.
    EXPECT_EQ(dlg.m_dwHourMask, 1u << 5);
}

TEST_F(SelectionDlgTest, CamerasNotInUseCannotBeChosen) {
    // The callback gets the index from 0, so the refused 2 and 4 are the boxes of Camera3 and
    // Camera5.
    CCameraSelectDlg dlg(nullptr, [](int camera) { return camera != 2 && camera != 4; });
    dlg.m_anSelect[7] = 1; // a run always starts with nothing chosen
    prompter.AnswerModal(IDOK, [&](CWnd& w) {
        EXPECT_EQ(w.GetDlgItemText(CCameraSelectDlg::IDC_CAMERA_FIRST), "Camera1");
        EXPECT_EQ(w.GetDlgItemText(CCameraSelectDlg::IDC_CAMERA_FIRST + 15), "Camera16");
        EXPECT_EQ(w.GetDlgItemText(CCameraSelectDlg::IDC_GROUP), "Select the Cameras");
        EXPECT_EQ(w.GetDlgItemText(IDOK), "OK");
        EXPECT_EQ(w.GetDlgItem(IDCANCEL), nullptr);
        // One button works both ways: its caption changes with each click and names what the next
        // click will do. Boxes of cameras not in use stay unticked and disabled.
        testing_ui::ClickControl(w, CCameraSelectDlg::IDC_SELECT_ALL);
        EXPECT_EQ(w.GetDlgItemText(CCameraSelectDlg::IDC_SELECT_ALL), "Deselect All");
        for (int i = 0; i < 16; ++i) {
            const bool free = i != 2 && i != 4;
            EXPECT_EQ(w.IsDlgButtonChecked(CCameraSelectDlg::IDC_CAMERA_FIRST + i), free ? 1u : 0u) << i;
            EXPECT_EQ(w.GetDlgItem(CCameraSelectDlg::IDC_CAMERA_FIRST + i)->IsWindowEnabled() != FALSE, free)
                << i;
        }
        testing_ui::ClickControl(w, CCameraSelectDlg::IDC_SELECT_ALL);
        EXPECT_EQ(w.GetDlgItemText(CCameraSelectDlg::IDC_SELECT_ALL), "Select All");
        EXPECT_EQ(w.IsDlgButtonChecked(CCameraSelectDlg::IDC_CAMERA_FIRST), 0u);
        testing_ui::ClickControl(w, CCameraSelectDlg::IDC_CAMERA_FIRST + 9);
        testing_ui::ClickControl(w, IDOK);
    });
    EXPECT_EQ(dlg.DoModal(), IDOK);
    // Entry 7, set before the run, must be 0 again; only index 9, the box of Camera10, was chosen.
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(dlg.m_anSelect[i], i == 9 ? 1 : 0) << i;
}

TEST_F(SelectionDlgTest, DateListShowsTheRecordedDaysInOrder) {
    // Month and day are padded with a blank to two places. A blank sorts before any digit, so text
    // order is date order: "2005- 3- 7" comes before "2005- 3-31".
    EXPECT_EQ(CDateListDlg::DayText(2005, 3, 7), "2005- 3- 7");
    CDateListDlg dlg;
    dlg.SetPosition(120, 80);
    prompter.AnswerModal(IDOK, [&](CWnd& w) {
        auto* list = static_cast<CListBox*>(w.GetDlgItem(CDateListDlg::IDC_DAYS));
        // Sized up front, because GetText fills an existing string for each row.
        std::vector<std::string> lines(static_cast<size_t>(list->GetCount()));
        for (int i = 0; i < list->GetCount(); ++i)
            list->GetText(i, lines[static_cast<size_t>(i)]);
        EXPECT_EQ(lines, (std::vector<std::string>{"2005- 3- 1", "2005- 3- 7", "2005- 3-31"}));
        // The last row is selected at opening, so OK without a choice returns the latest recorded
        // day.
        EXPECT_EQ(list->GetCurSel(), 2);
        EXPECT_TRUE(w.GetDlgItem(IDOK)->IsWindowEnabled());
        CRect r;
        w.GetWindowRect(&r);
        EXPECT_EQ(r.left, 120);
        EXPECT_EQ(r.top, 80);
        testing_ui::ClickControl(w, IDOK);
    });
    // Bit n stands for day n + 1: bits 0, 6 and 30 give the 1st, 7th and 31st.
    EXPECT_EQ(dlg.DoModalForMonth(2005, 3, (1u << 0) | (1u << 6) | (1u << 30)), IDOK);
    EXPECT_EQ(dlg.GetResult(), "2005- 3-31");

    // A month without recordings offers only Cancel.
    CDateListDlg empty;
    prompter.AnswerModal(IDCANCEL, [&](CWnd& w) {
        EXPECT_FALSE(w.GetDlgItem(IDOK)->IsWindowEnabled());
        // With no day to return, a click on the disabled OK must have no effect; the run ends as
        // cancelled and the result stays empty.
        testing_ui::ClickControl(w, IDOK);
    });
    EXPECT_EQ(empty.DoModalForMonth(2005, 2, 0), IDCANCEL);
    EXPECT_EQ(empty.GetResult(), "");
}

} // namespace
