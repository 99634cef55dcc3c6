/*
 * Sizes a month calendar from its creation record and passes dates to and from the base control as
 * SYSTEMTIME values.
 */
#include "platform/controls/Calender.h"

namespace {

// The calendar's own control id under its parent.
constexpr UINT kCalenderId = 0xC417;

} // namespace

BOOL CCalender::Create(DWORD style, DWORD, const tagCALENDERINFO* info, HICON, CWnd* parent, CWnd*) {
    // The size field is checked before the record is copied, so a refused one leaves m_info as it
    // was.
    if (!info || info->dwSize != sizeof(tagCALENDERINFO) || !parent)
        return FALSE;
    m_info = *info;
    // Cells 20 wide with margins of 1 give 7 * 20 + 2 = 142.
    const int width = 7 * info->wCellWidth + 2 * info->wMarginX;
    // The month's title, the row of day names and six weeks.
    const int height = info->wTitleHeight + info->wHeaderHeight + 6 * info->wCellHeight + 2 * info->wMarginY;
    const RECT rect{0, 0, width, height};
    return CMonthCalCtrl::Create(style, rect, parent, kCalenderId);
}

BOOL CCalender::SetDate(UINT year, UINT month, UINT day, int) {
    SYSTEMTIME date{};
    date.wYear = static_cast<WORD>(year);
    date.wMonth = static_cast<WORD>(month);
    date.wDay = static_cast<WORD>(day);
    return SetCurSel(&date);
}

BOOL CCalender::GetDate(UINT& year, UINT& month, UINT& day) const {
    SYSTEMTIME date{};
    // On failure the caller's three values stay untouched.
    if (!GetCurSel(&date))
        return FALSE;
    year = date.wYear;
    month = date.wMonth;
    day = date.wDay;
    return TRUE;
}
