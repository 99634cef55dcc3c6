// The search layout's month calendar: 42 day buttons, six weeks from Sunday, for the month of the
// play time in the searched site's clock. Each button shows by its colours whether its day lies in
// the month, holds recordings, is the play date or is the selected day.
#include "source/center/shell/windows/DizudeDlg.h"

void CDizudeDlg::RefreshPlayDateTime() {
    int selected = m_nSelectedDayCell;
    if (!searchplay::BuildCalendar(GetPlayTime(), PlayTimeZone(), m_dwMonthDays, m_aCalendarDays,
                                   m_nCalendarCell, selected))
        return;
    m_nSelectedDayCell = selected;
    DrawCalendarDays();
}

void CDizudeDlg::MarkRecordedDays(const CVTime& date) {
    SYSTEMTIME local{};
    if (!date.GetLocalSystemTime(PlayTimeZone(), &local, nullptr))
        return;
    for (int i = 0; i < searchplay::kCalendarCells; ++i) {
        searchplay::CALENDAR_DAY& cell = m_aCalendarDays[static_cast<size_t>(i)];
        if (!cell.inMonth || !(m_dwMonthDays >> (cell.day - 1) & 1u))
            continue;
        cell.hasRecordings = 1;
        if (cell.day == local.wDay) {
            cell.selected = 1;
            m_nSelectedDayCell = i;
        }
    }
}

void CDizudeDlg::DrawCalendarDays() {
    for (int i = 0; i < searchplay::kCalendarCells; ++i) {
        const searchplay::CALENDAR_DAY& cell = m_aCalendarDays[static_cast<size_t>(i)];
        if (CSkinButton* b = GetSkinButton(searchplay::CalendarIdOfCell(i)))
            b->SetNumberCaption(cell.day, 8, 0, cell.inMonth != 0, cell.hasRecordings != 0,
                                cell.playDate != 0, cell.selected != 0, 0);
    }
}
