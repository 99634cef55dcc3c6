/*
 * Runs the search control: a day's recorded minutes per camera, a calendar, and the selected time
 * and cameras. Records pass through AddData into m_kinds, one bit per kind for each minute and
 * camera; ComputeData then filters them by the search option into m_active, so it has to run after
 * a batch of adds. Clicks that change the date, time, option or cameras update the state first and
 * then tell the parent through Notify, while the public setters send no event. Times are converted
 * with the zone given to Create, or a null zone when there was none.
 */
#include "platform/controls/QuillaSearchCtrl.h"

#include <algorithm>
#include <cstring>

namespace {

// Leaves the calendar rules to CVTime: the result of SetTime at midnight decides whether the date
// exists.
bool ValidDate(int year, int month, int day) {
    CVTime t;
    return t.SetTime(year, month, day, 0, 0, 0, 0);
}

// The kinds a search option makes a minute active with.
constexpr uint8_t kOptionKinds[4] = {0x0F, 1u << QSC_KIND_PREALARM, 1u << QSC_KIND_SENSOR,
                                     1u << QSC_KIND_MOTION};

} // namespace

CQuillaSearchCtrl::CQuillaSearchCtrl() = default;

CQuillaSearchCtrl::~CQuillaSearchCtrl() = default;

BOOL CQuillaSearchCtrl::Create(const RECT& rect, const tagQSCCREATESTRUCT* create, CImage*, CImage*,
                               const CVTime& now, const TIME_ZONE_INFORMATION* tz, CWnd* parent, UINT id) {
    if (m_hWnd || !parent || !create)
        return FALSE;
    // The whole record is copied, so the titles are later read from the control's own copy.
    m_create = *create;
    // The camera masks are 16 bits wide, so no more than 16 cameras are taken.
    m_cameras = std::clamp(create->nCameraCount, 1, 16);
    m_hasTz = tz != nullptr;
    if (tz)
        m_tz = *tz;
    // The date and time are set before the window exists, so messages sent during its creation
    // find them ready. When the conversion fails they keep their former values.
    SYSTEMTIME st{};
    if (now.GetLocalSystemTime(m_hasTz ? &m_tz : nullptr, &st, nullptr)) {
        m_year = m_calYear = st.wYear;
        m_month = m_calMonth = st.wMonth;
        m_day = st.wDay;
        m_shownHour = st.wHour;
        m_selMinute = st.wHour * 60 + st.wMinute;
    }
    if (!CreateEx(0, nullptr, "", WS_CHILD | WS_VISIBLE, rect, parent, id))
        return FALSE;
    // The title tips are optional: the control is still created when they cannot be. Tool ids
    // start at 1 for camera 0.
    if (m_titleTips.Create(this)) {
        for (int camera = 0; camera < m_cameras; ++camera) {
            const std::string title = GetCameraTitle(camera);
            const CRect row = CameraRect(camera);
            if (!title.empty())
                m_titleTips.AddTool(this, title.c_str(), &row, static_cast<UINT_PTR>(camera + 1));
        }
    }
    return TRUE;
}

std::string CQuillaSearchCtrl::GetCameraTitle(int camera) const {
    if (camera < 0 || camera >= m_cameras)
        return {};
    const char* title = m_create.szCameraTitle[camera];
    // A title that fills its array has no terminator, so the read is bounded by the array's size.
    return std::string(title, strnlen(title, sizeof m_create.szCameraTitle[camera]));
}

// SendMessage returns only after the parent has handled the event, and the parent may query the
// control meanwhile; callers therefore update the state before calling this.
void CQuillaSearchCtrl::Notify(int code, long value) {
    if (CWnd* parent = GetParent())
        parent->SendMessage(WM_QUILLASEARCH_EVENT, static_cast<WPARAM>(code), static_cast<LPARAM>(value));
}

// Returns the local minute counted from midnight, 13:45 giving 13 * 60 + 45 = 825, or -1 when the
// time cannot be converted or falls on another day. AddData drops the record on -1.
int CQuillaSearchCtrl::MinuteOfDay(const CVTime& time) const {
    SYSTEMTIME st{};
    if (!time.GetLocalSystemTime(m_hasTz ? &m_tz : nullptr, &st, nullptr))
        return -1;
    // Only records of the day the control shows count.
    if (st.wYear != m_year || st.wMonth != m_month || st.wDay != m_day)
        return -1;
    return st.wHour * 60 + st.wMinute;
}

void CQuillaSearchCtrl::ClearData() {
    for (auto& minute : m_kinds)
        minute.fill(0);
    m_active.Clear();
    if (m_hWnd)
        Invalidate(FALSE);
}

void CQuillaSearchCtrl::AddData(int camera, const CVTime& time, int kind) {
    if (camera < 0 || camera >= m_cameras)
        return;
    const int minute = MinuteOfDay(time);
    if (minute < 0)
        return;
    // The bit is added to those already there, so a minute can hold several kinds and a repeated
    // record changes nothing.
    m_kinds[static_cast<size_t>(minute)][static_cast<size_t>(camera)] |= static_cast<uint8_t>(1u << kind);
}

void CQuillaSearchCtrl::AddNormalData(int camera, const CVTime& time) {
    AddData(camera, time, QSC_KIND_NORMAL);
}

void CQuillaSearchCtrl::AddPrealarmData(int camera, const CVTime& time) {
    AddData(camera, time, QSC_KIND_PREALARM);
}

// A value of zero adds no record; any other value counts the same, as its size is not kept.
void CQuillaSearchCtrl::AddSensorData(int camera, const CVTime& time, long value) {
    if (value)
        AddData(camera, time, QSC_KIND_SENSOR);
}

void CQuillaSearchCtrl::AddMotionData(int camera, const CVTime& time, long value) {
    if (value)
        AddData(camera, time, QSC_KIND_MOTION);
}

// Rebuilds the active minutes from nothing, so kinds left out by a new option disappear while
// m_kinds keeps them for the next change. m_option indexes the table unchecked; SetSearchOption
// accepts only the listed options.
void CQuillaSearchCtrl::ComputeData() {
    m_active.Clear();
    const uint8_t kinds = kOptionKinds[m_option];
    for (int minute = 0; minute < CActiveMinutes::kMinutes; ++minute)
        for (int camera = 0; camera < m_cameras; ++camera)
            if (m_kinds[static_cast<size_t>(minute)][static_cast<size_t>(camera)] & kinds)
                m_active.SetActive(minute, camera);
    if (m_hWnd)
        Invalidate(FALSE);
}

uint8_t CQuillaSearchCtrl::GetMinuteKinds(int camera, int minute) const {
    if (camera < 0 || camera >= 16 || minute < 0 || minute >= CActiveMinutes::kMinutes)
        return 0;
    return m_kinds[static_cast<size_t>(minute)][static_cast<size_t>(camera)];
}

// An invalid date changes nothing. A valid one also turns the calendar to its month, but the
// stored minutes stay until ClearData, and later adds are matched against the new date.
void CQuillaSearchCtrl::SetDate(int year, int month, int day) {
    if (!ValidDate(year, month, day))
        return;
    m_year = m_calYear = year;
    m_month = m_calMonth = month;
    m_day = day;
    if (m_hWnd)
        Invalidate(FALSE);
}

void CQuillaSearchCtrl::GetDate(int* year, int* month, int* day) const {
    *year = m_year;
    *month = m_month;
    *day = m_day;
}

void CQuillaSearchCtrl::GetCalendarMonth(int* year, int* month) const {
    *year = m_calYear;
    *month = m_calMonth;
}

void CQuillaSearchCtrl::ClearDateMark() {
    m_marks.clear();
    if (m_hWnd)
        Invalidate(FALSE);
}

void CQuillaSearchCtrl::AddDateMark(int year, int month, int day) {
    if (!ValidDate(year, month, day))
        return;
    m_marks.emplace(year, month, day);
    if (m_hWnd)
        Invalidate(FALSE);
}

BOOL CQuillaSearchCtrl::IsDateMarked(int year, int month, int day) const {
    return m_marks.count({year, month, day}) ? TRUE : FALSE;
}

void CQuillaSearchCtrl::ShowCalender(BOOL show) {
    m_showCalendar = show != FALSE;
    if (m_hWnd)
        Invalidate(FALSE);
}

void CQuillaSearchCtrl::DropDownCalendar(BOOL open) {
    m_dropDown = open != FALSE;
    if (m_hWnd)
        Invalidate(FALSE);
}

// Joins the shown date with the selected minute, split back into hour and minute: 825 gives 13:45.
CVTime CQuillaSearchCtrl::GetSelectedTime() const {
    CVTime t;
    t.SetLocalTime(m_year, m_month, m_day, m_selMinute / 60, m_selMinute % 60, 0, 0,
                   m_hasTz ? &m_tz : nullptr, 1);
    return t;
}

// Takes only the time of day; the shown date stays even when the given time lies on another one.
void CQuillaSearchCtrl::SetCurrentTime(const CVTime& time) {
    SYSTEMTIME st{};
    if (!time.GetLocalSystemTime(m_hasTz ? &m_tz : nullptr, &st, nullptr))
        return;
    m_shownHour = st.wHour;
    m_selMinute = m_cursorMinute = st.wHour * 60 + st.wMinute;
    if (m_hWnd)
        Invalidate(FALSE);
}

void CQuillaSearchCtrl::SetSelectedCamera(uint16_t mask, BOOL redraw) {
    m_selected = static_cast<uint16_t>(mask & m_enabledCameras);
    if (redraw && m_hWnd)
        Invalidate(FALSE);
}

void CQuillaSearchCtrl::EnableSelectedCamera(uint16_t mask, int state) {
    if (state)
        m_enabledCameras = static_cast<uint16_t>(m_enabledCameras | mask);
    else
        m_enabledCameras = static_cast<uint16_t>(m_enabledCameras & ~mask);
    // Keeps the selection within the enabled cameras: with 0x05 selected, disabling 0x01 leaves
    // 0x04. Enabling that camera again does not select it again.
    m_selected = static_cast<uint16_t>(m_selected & m_enabledCameras);
    if (m_hWnd)
        Invalidate(FALSE);
}

void CQuillaSearchCtrl::SetSearchOption(int option) {
    if (option < QSC_OPTION_ALL || option > QSC_OPTION_MOTION)
        return;
    m_option = option;
    ComputeData();
}

void CQuillaSearchCtrl::EnableDatePicker(BOOL enable) {
    m_datePicker = enable != FALSE;
    // An open drop-down is closed with the picker, since clicks could no longer close it.
    if (!m_datePicker)
        m_dropDown = false;
    if (m_hWnd)
        Invalidate(FALSE);
}

void CQuillaSearchCtrl::EnableIndexSearch(BOOL enable) {
    m_indexSearch = enable != FALSE;
}

void CQuillaSearchCtrl::EnablePannel(BOOL enable) {
    m_panel = enable != FALSE;
    if (m_hWnd)
        Invalidate(FALSE);
}

void CQuillaSearchCtrl::EnableCamera(BOOL enable) {
    m_cameraRow = enable != FALSE;
    if (m_hWnd)
        Invalidate(FALSE);
}

// The lock only makes OnLButtonDown ignore clicks; the setters still work.
void CQuillaSearchCtrl::ViewLock(BOOL lock) {
    m_viewLock = lock != FALSE;
}

uint32_t CQuillaSearchCtrl::ISGetSelectedMask(int kind) const {
    return kind >= 0 && kind < 4 ? m_isMask[static_cast<size_t>(kind)] : 0;
}

BOOL CQuillaSearchCtrl::ISGetSelectedItem(tagISDATA*) const {
    return FALSE; // the index list holds no items
}

void CQuillaSearchCtrl::ISOnSearchStop(long a, long b, long c) {
    m_isResult = {a, b, c};
}

// The event carries no date, so the parent has to read it with GetDate.
void CQuillaSearchCtrl::PickDate(int year, int month, int day) {
    SetDate(year, month, day);
    m_dropDown = false;
    Invalidate(FALSE);
    Notify(QSC_EVENT_DATE, 0);
}

// Counts months from year 0 so that year ends need no special case: January 2024 is 2024 * 12 + 0
// = 24288, one back is 24287, which gives year 2023 and month 11 + 1 = 12. An index below 12 would
// be year 0 or earlier and is refused. The event passes the new index, and the selected date
// stays.
void CQuillaSearchCtrl::StepCalendarMonth(int delta) {
    int index = m_calYear * 12 + (m_calMonth - 1) + delta;
    if (index < 12)
        return;
    m_calYear = index / 12;
    m_calMonth = index % 12 + 1;
    Invalidate(FALSE);
    Notify(delta < 0 ? QSC_EVENT_MONTH_BACK : QSC_EVENT_MONTH_AHEAD, index);
}

// Returns true for any point inside the calendar, even where nothing reacts or the picker is
// disabled, so that the click does not reach the controls beneath it.
bool CQuillaSearchCtrl::ClickCalendar(CPoint point) {
    if (!CalendarRect().PtInRect(point))
        return false;
    if (!m_datePicker)
        return true;
    if (MonthBackRect().PtInRect(point)) {
        StepCalendarMonth(-1);
        return true;
    }
    if (MonthAheadRect().PtInRect(point)) {
        StepCalendarMonth(1);
        return true;
    }
    if (TodayRect().PtInRect(point)) {
        SYSTEMTIME st{};
        if (CVTime::GetTickCount().GetLocalSystemTime(m_hasTz ? &m_tz : nullptr, &st, nullptr))
            PickDate(st.wYear, st.wMonth, st.wDay);
        return true;
    }
    // Days the month lacks, such as 30 February, are skipped before their place is asked for.
    for (int day = 1; day <= 31; ++day)
        if (ValidDate(m_calYear, m_calMonth, day) &&
            CalendarDayRect(m_calYear, m_calMonth, day).PtInRect(point)) {
            PickDate(m_calYear, m_calMonth, day);
            return true;
        }
    return true;
}

void CQuillaSearchCtrl::OnLButtonDown(UINT, CPoint point) {
    if (!IsWindowEnabled() || !m_panel || m_viewLock)
        return;
    // The calendar is tried first because it can lie over the other controls.
    if (IsCalendarShown() && ClickCalendar(point))
        return;
    if (DayBackRect().PtInRect(point) || DayAheadRect().PtInRect(point)) {
        if (!m_datePicker)
            return;
        // The day is built and read back without the control's time zone, so no zone offset enters
        // the step.
        CVTime day(m_year, m_month, m_day, 0, 0, 0, 0);
        day.OffsetDate(DayBackRect().PtInRect(point) ? -1 : 1);
        SYSTEMTIME st{};
        day.GetGMTSystemTime(&st);
        PickDate(st.wYear, st.wMonth, st.wDay);
        return;
    }
    if (DateTextRect().PtInRect(point)) {
        if (m_datePicker)
            DropDownCalendar(!m_dropDown);
        return;
    }
    for (int option = QSC_OPTION_ALL; option <= QSC_OPTION_MOTION; ++option)
        if (OptionRect(option).PtInRect(point)) {
            // The active minutes are recomputed before the event, so the parent already sees the
            // new option's result.
            SetSearchOption(option);
            Notify(QSC_EVENT_ACTIVE, 0);
            return;
        }
    for (int hour = 0; hour < 24; ++hour)
        if (HourRect(hour).PtInRect(point)) {
            m_shownHour = hour;
            // Choosing an hour also selects its first minute: hour 13 gives 780.
            m_selMinute = hour * 60;
            Invalidate(FALSE);
            Notify(QSC_EVENT_HOUR, m_selMinute);
            return;
        }
    for (int camera = 0; camera < m_cameras; ++camera) {
        if (CameraRect(camera).PtInRect(point)) {
            const uint16_t bit = static_cast<uint16_t>(1u << camera);
            // A click on a disabled camera ends here without a change or an event.
            if (!m_cameraRow || !(m_enabledCameras & bit))
                return;
            m_selected = static_cast<uint16_t>(m_selected ^ bit);
            Invalidate(FALSE);
            Notify(QSC_EVENT_CAMERA, camera);
            return;
        }
        for (int col = 0; col < 60; ++col)
            if (MinuteRect(camera, col).PtInRect(point)) {
                // The columns are the minutes of the shown hour: column 20 in hour 13 gives 13 *
                // 60 + 20 = 800. The row clicked does not matter to the event, which carries only
                // the minute.
                m_selMinute = m_shownHour * 60 + col;
                Invalidate(FALSE);
                Notify(QSC_EVENT_TIME, m_selMinute);
                return;
            }
    }
}
