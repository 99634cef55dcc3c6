// The search layout's month calendar: 42 day buttons, six weeks from Sunday, for the month of the
// play time in the searched site's clock. Each button shows by its colours whether its day lies in
// the month, holds recordings, is the play date or is the selected day.
#include "source/center/shell/windows/DizudeDlg.h"
#include "source/center/shell/windows/MainSearch.h"

void CMainSearch::RefreshPlayDateTime() {
    if (m_dlg.m_Playback.RefreshCalendar())
        DrawCalendarDays();
}

void CMainSearch::MarkRecordedDays(const CVTime& date) {
    m_dlg.m_Playback.MarkRecordedDays(date);
}

void CMainSearch::DrawCalendarDays() {
    for (int i = 0; i < searchplay::kCalendarCells; ++i) {
        const searchplay::CALENDAR_DAY& cell = m_dlg.m_Playback.CalendarDays()[static_cast<size_t>(i)];
        if (CSkinButton* b = m_dlg.GetSkinButton(searchplay::CalendarIdOfCell(i)))
            b->SetNumberCaption(cell.day, 8, 0, cell.inMonth != 0, cell.hasRecordings != 0,
                                cell.playDate != 0, cell.selected != 0, 0);
    }
}
