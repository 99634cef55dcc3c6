// The search layout's month calendar: 42 day buttons, six weeks from Sunday, for the month of the
// play time in the searched site's clock. Each button shows by its colours whether its day lies in
// the month, holds recordings, is the play date or is the selected day.
#include "source/center/shell/windows/DizudeDlg.h"

void CDizudeDlg::RefreshPlayDateTime() {
    if (m_Playback.RefreshCalendar())
        DrawCalendarDays();
}

void CDizudeDlg::MarkRecordedDays(const CVTime& date) {
    m_Playback.MarkRecordedDays(date);
}

void CDizudeDlg::DrawCalendarDays() {
    for (int i = 0; i < searchplay::kCalendarCells; ++i) {
        const searchplay::CALENDAR_DAY& cell = m_Playback.CalendarDays()[static_cast<size_t>(i)];
        if (CSkinButton* b = GetSkinButton(searchplay::CalendarIdOfCell(i)))
            b->SetNumberCaption(cell.day, 8, 0, cell.inMonth != 0, cell.hasRecordings != 0,
                                cell.playDate != 0, cell.selected != 0, 0);
    }
}
