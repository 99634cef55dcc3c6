// The search layout's month calendar: 42 day buttons, six weeks from Sunday, for the month of the
// play time in the searched site's clock. Each button shows by its colours whether its day lies in
// the month, holds recordings, is the play date or is the selected day.
#include "source/center/common/windows/SkinButton.h"
#include "source/center/playback/PlaybackPart.h"
#include "source/center/playback/SearchPlayRules.h"
#include "source/center/playback/windows/MainSearch.h"

void CMainSearch::RefreshPlayDateTime() {
    if (m_parts.playback.RefreshCalendar())
        DrawCalendarDays();
}

void CMainSearch::MarkRecordedDays(const CVTime& date) {
    m_parts.playback.MarkRecordedDays(date);
}

void CMainSearch::DrawCalendarDays() {
    for (int i = 0; i < searchplay::kCalendarCells; ++i) {
        const searchplay::CALENDAR_DAY& cell = m_parts.playback.CalendarDays()[static_cast<size_t>(i)];
        if (CSkinButton* b = m_window.GetSkinButton(searchplay::CalendarIdOfCell(i)))
            b->SetNumberCaption(cell.day, 8, 0, cell.inMonth != 0, cell.hasRecordings != 0,
                                cell.playDate != 0, cell.selected != 0, 0);
    }
}
