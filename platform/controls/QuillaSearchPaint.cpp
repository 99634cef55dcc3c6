// The search control's parts: where each lies in the control, and how it is painted.
#include "platform/controls/QuillaSearchCtrl.h"

#include "platform/ui/DC.h"
#include "platform/ui/Font.h"
#include "platform/ui/PaintDC.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// These heights stack without gaps: the hour bar starts at 20 and is 16 high, so it ends at 36,
// where the minute ticks start, and the ticks have 12 pixels before the grid at 48. Changing one
// of them means moving those below it.
constexpr int kRowHeight = 20; // date picker, options and legend
constexpr int kHourBarTop = 20;
constexpr int kHourBarHeight = 16;
constexpr int kHeaderTop = 36; // minute ticks
constexpr int kGridTop = 48;
constexpr int kCameraColumn = 44;
constexpr int kCalendarCell = 24;
constexpr int kCalendarRow = 18;
// The calendar opens directly under the date picker and so lies over the hour bar and the grid.
constexpr int kCalendarTop = 20;
// Between the date picker and the hours of a one-row control.
constexpr int kOneRowGap = 6;

constexpr COLORREF kBack = RGB(22, 26, 32);
constexpr COLORREF kText = RGB(235, 238, 242);
constexpr COLORREF kDimText = RGB(110, 114, 120);
constexpr COLORREF kSelectedCamera = RGB(40, 90, 200);
constexpr COLORREF kCameraBack = RGB(60, 64, 72);

const char* const kMonthNames[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                     "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// Sunday 0 .. Saturday 6; day 1 of the time library is a Monday.
int WeekDay(int year, int month, int day) {
    const CVTime t(year, month, day, 0, 0, 0, 0);
    // Because day 1 is a Monday, day 7 is a Sunday and gives 0, so the remainder needs no shift.
    return t.GetTotalDay() % 7;
}

// Splits a text at its newlines. An empty line between two newlines is kept as an empty entry, so
// the names after it keep their positions.
std::vector<std::string> Lines(const char* text) {
    std::vector<std::string> out;
    std::string line;
    for (const char* p = text; *p; ++p) {
        if (*p == '\n') {
            out.push_back(line);
            line.clear();
        } else {
            line += *p;
        }
    }
    // A last line without a closing newline still counts.
    if (!line.empty())
        out.push_back(line);
    return out;
}

} // namespace

int CQuillaSearchCtrl::GridLeft() const {
    return kCameraColumn;
}

int CQuillaSearchCtrl::GridTop() const {
    return kGridTop;
}

int CQuillaSearchCtrl::RowHeight() const {
    CRect client;
    GetClientRect(&client);
    // The cameras share the height below the grid's top; a client 368 high with 16 cameras gives
    // (368 - 48) / 16 = 20. The minimum of 1 keeps rows from getting a zero or negative height in
    // a low control. Pixels left over by the division stay empty at the bottom.
    return std::max((client.Height() - kGridTop) / m_cameras, 1);
}

CRect CQuillaSearchCtrl::DayBackRect() const {
    // The back arrow, the date text and the ahead arrow adjoin at 16 and 134 and end at 150, which
    // is where the one-row layout starts counting.
    return CRect(0, 2, 16, kRowHeight - 2);
}

CRect CQuillaSearchCtrl::DateTextRect() const {
    return CRect(16, 2, 134, kRowHeight - 2);
}

CRect CQuillaSearchCtrl::DayAheadRect() const {
    return CRect(134, 2, 150, kRowHeight - 2);
}

bool CQuillaSearchCtrl::IsOneRow() const {
    CRect client;
    GetClientRect(&client);
    // The limit is the lower edge of the hour bar: 35 pixels is one row, 36 is the full layout.
    return client.Height() < kHourBarTop + kHourBarHeight;
}

CRect CQuillaSearchCtrl::OptionRect(int option) const {
    if (IsOneRow())
        return CRect();
    // Each box is 54 wide in a step of 56, leaving a gap of 2; option 3 lies from 408 to 462. The
    // legend in OnPaint starts from the same numbers, so change both together.
    const int left = 240 + option * 56;
    return CRect(left, 2, left + 54, kRowHeight - 2);
}

CRect CQuillaSearchCtrl::HourRect(int hour) const {
    CRect client;
    GetClientRect(&client);
    if (IsOneRow()) {
        // The hours follow the date picker in its row.
        const int first = DayAheadRect().right + kOneRowGap;
        // The hours start at 150 + 6 = 156, so a client 900 wide gives each hour (900 - 156) / 24
        // = 31 pixels.
        const int width = std::max((client.Width() - first) / 24, 1);
        const int left = first + hour * width;
        return CRect(left, 2, left + width - 1, std::max(client.Height() - 2, kRowHeight - 2));
    }
    // In the full layout the hours start at the camera column instead. A width of 764 gives 30
    // pixels an hour, so hour 2 starts at 104.
    const int width = std::max((client.Width() - kCameraColumn) / 24, 1);
    const int left = kCameraColumn + hour * width;
    return CRect(left, kHourBarTop, left + width - 1, kHourBarTop + kHourBarHeight - 1);
}

CRect CQuillaSearchCtrl::CameraRect(int camera) const {
    const int top = kGridTop + camera * RowHeight();
    return CRect(0, top, kCameraColumn - 2, top + RowHeight() - 1);
}

CRect CQuillaSearchCtrl::MinuteRect(int camera, int minuteOfHour) const {
    CRect client;
    GetClientRect(&client);
    // Minutes and hours are rounded down separately, so the two bars can end at different places:
    // at a width of 800 the 60 minutes take 12 pixels each, 720 in all, while the 24 hours take 31
    // each, 744 in all.
    const int width = std::max((client.Width() - kCameraColumn) / 60, 1);
    const int left = kCameraColumn + minuteOfHour * width;
    const int top = kGridTop + camera * RowHeight();
    return CRect(left, top, left + width - 1, top + RowHeight() - 1);
}

CRect CQuillaSearchCtrl::CalendarRect() const {
    // Nine rows: the month title, the weekday names, six weeks and the today line. Six weeks are
    // needed because a month of 31 days that starts on a Saturday reaches slot 36, in the sixth
    // row.
    return CRect(0, kCalendarTop, 7 * kCalendarCell, kCalendarTop + 9 * kCalendarRow);
}

CRect CQuillaSearchCtrl::MonthBackRect() const {
    return CRect(0, kCalendarTop, kCalendarRow, kCalendarTop + kCalendarRow);
}

CRect CQuillaSearchCtrl::MonthAheadRect() const {
    return CRect(7 * kCalendarCell - kCalendarRow, kCalendarTop, 7 * kCalendarCell,
                 kCalendarTop + kCalendarRow);
}

CRect CQuillaSearchCtrl::TodayRect() const {
    return CRect(0, kCalendarTop + 8 * kCalendarRow, 7 * kCalendarCell, kCalendarTop + 9 * kCalendarRow);
}

CRect CQuillaSearchCtrl::CalendarDayRect(int year, int month, int day) const {
    if (year != m_calYear || month != m_calMonth)
        return CRect();
    // The slot counts the blank cells before the 1st. In a month that starts on a Wednesday (3)
    // the 15th has slot 17, which is column 3 of the third week.
    const int slot = WeekDay(year, month, 1) + day - 1;
    const int left = (slot % 7) * kCalendarCell;
    const int top = kCalendarTop + 2 * kCalendarRow + (slot / 7) * kCalendarRow;
    // The cell is inset by a pixel on each side, so the marks of neighbouring days don't touch.
    return CRect(left + 1, top + 1, left + kCalendarCell - 1, top + kCalendarRow - 1);
}

// A creator's colour of 0 selects the built-in one, which means pure black can't be asked for.
// OnPaint passes -1 for a minute without recordings and gets the default case.
COLORREF CQuillaSearchCtrl::KindColour(int kind) const {
    switch (kind) {
    case QSC_KIND_NORMAL:
        return m_create.crNormal ? m_create.crNormal : RGB(0, 170, 60);
    case QSC_KIND_PREALARM:
        return m_create.crPrealarm ? m_create.crPrealarm : RGB(230, 200, 0);
    case QSC_KIND_SENSOR:
        return m_create.crSensor ? m_create.crSensor : RGB(220, 30, 30);
    case QSC_KIND_MOTION:
        return m_create.crMotion ? m_create.crMotion : RGB(255, 140, 0);
    default:
        return kNoneColour;
    }
}

BOOL CQuillaSearchCtrl::OnEraseBkgnd(CDC*) {
    // Reports the background as done, since OnPaint fills the whole client area itself; erasing
    // first would only add flicker.
    return TRUE;
}

// Relies on the font and the transparent text mode that OnPaint has already set in the device
// context.
void CQuillaSearchCtrl::PaintCalendar(CDC& dc) const {
    const CRect box = CalendarRect();
    dc.FillSolidRect(&box, RGB(34, 38, 46));
    dc.Draw3dRect(&box, RGB(140, 146, 156), RGB(10, 10, 10));
    const bool active = m_datePicker;
    dc.SetTextColor(active ? kText : kDimText);
    CRect back = MonthBackRect(), ahead = MonthAheadRect();
    dc.DrawText("<", &back, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    dc.DrawText(">", &ahead, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    char title[32];
    // The month must be 1 to 12 here, as it indexes the name table.
    std::snprintf(title, sizeof title, "%s %04d", kMonthNames[m_calMonth - 1], m_calYear);
    CRect header(back.right, back.top, ahead.left, back.bottom);
    dc.DrawText(title, &header, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    const std::vector<std::string> names = Lines(m_create.szWeekdays);
    // With fewer than seven names given, the remaining heading cells stay blank.
    for (int i = 0; i < 7 && i < static_cast<int>(names.size()); ++i) {
        CRect cell(i * kCalendarCell, kCalendarTop + kCalendarRow, (i + 1) * kCalendarCell,
                   kCalendarTop + 2 * kCalendarRow);
        dc.SetTextColor(i == 0 ? RGB(230, 90, 90) : kText);
        dc.DrawText(names[static_cast<size_t>(i)].substr(0, 2), &cell,
                    DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    }
    for (int day = 1; day <= 31; ++day) {
        CVTime probe;
        // The month's length comes from the time library: the first day that SetTime refuses, such
        // as 30 February, ends the loop.
        if (!probe.SetTime(m_calYear, m_calMonth, day, 0, 0, 0, 0))
            break;
        CRect cell = CalendarDayRect(m_calYear, m_calMonth, day);
        // The mark is filled before the frame and the number are drawn; the other way round it
        // would cover them.
        if (IsDateMarked(m_calYear, m_calMonth, day))
            dc.FillSolidRect(&cell, kMarkColour);
        if (m_calYear == m_year && m_calMonth == m_month && day == m_day)
            dc.Draw3dRect(&cell, RGB(255, 255, 255), RGB(255, 255, 255));
        char number[4];
        std::snprintf(number, sizeof number, "%d", day);
        dc.SetTextColor(active ? kText : kDimText);
        dc.DrawText(number, &cell, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    }
    CRect today = TodayRect();
    dc.SetTextColor(active ? kText : kDimText);
    dc.DrawText(m_create.szToday, &today, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
}

void CQuillaSearchCtrl::OnPaint() {
    CPaintDC dc(this);
    CRect client;
    GetClientRect(&client);
    // Has to cover the whole client area, because OnEraseBkgnd leaves the old picture in place.
    dc.FillSolidRect(&client, kBack);
    CFont font;
    font.CreateFont(-11, 0, 0, 0, 400, 0, 0, 0, 0, 0, 0, 0, 0,
                    m_create.szTimeLineFont[0] ? m_create.szTimeLineFont : "MS Sans Serif");
    // The old font is kept to be selected again at the end: the local font is destroyed before the
    // device context and must not be selected in it by then.
    CFont* oldFont = dc.SelectObject(&font);
    dc.SetBkMode(TRANSPARENT);
    // Dims the date picker, the options and the camera numbers when the window or the panel is
    // disabled; the recordings keep their colours.
    const bool live = IsWindowEnabled() && m_panel;

    // Date picker.
    const COLORREF pickerText = live && m_datePicker ? kText : kDimText;
    dc.SetTextColor(pickerText);
    CRect back = DayBackRect(), ahead = DayAheadRect(), date = DateTextRect();
    dc.FillSolidRect(&date, RGB(12, 15, 20));
    dc.DrawText("<", &back, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    dc.DrawText(">", &ahead, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    char dateText[48];
    const std::vector<std::string> names = Lines(m_create.szWeekdays);
    const int weekday = WeekDay(m_year, m_month, m_day);
    std::snprintf(dateText, sizeof dateText, "%04d-%02d-%02d %s", m_year, m_month, m_day,
                  weekday < static_cast<int>(names.size()) ? names[static_cast<size_t>(weekday)].c_str()
                                                           : "");
    dc.DrawText(dateText, &date, DT_CENTER | DT_VCENTER | DT_SINGLELINE);

    const bool oneRow = IsOneRow();
    // Search options.
    CRect title(160, 2, 238, kRowHeight - 2);
    dc.SetTextColor(kText);
    if (!oneRow)
        dc.DrawText(m_create.szOptionTitle, &title, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
    for (int option = 0; option < 4 && !oneRow; ++option) {
        CRect box = OptionRect(option);
        const bool chosen = option == m_option;
        dc.FillSolidRect(&box, chosen ? RGB(70, 90, 130) : RGB(40, 44, 52));
        // Marker 0 belongs to the chosen option, marker 1 to the others.
        std::string text = std::string(m_create.szMarker[chosen ? 0 : 1]) + " " + m_create.szOption[option];
        dc.SetTextColor(live ? kText : kDimText);
        dc.DrawText(text, &box, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    }

    // Legend: no recording, sensor, motion.
    int x = 240 + 4 * 56 + 8;
    // The order must match the first three legend texts, since both are read with the same index.
    const COLORREF legendColours[3] = {kNoneColour, KindColour(QSC_KIND_SENSOR), KindColour(QSC_KIND_MOTION)};
    for (int i = 0; i < 3 && !oneRow; ++i) {
        dc.FillSolidRect(x, 6, 10, 8, legendColours[i]);
        CRect label(x + 12, 2, x + 60, kRowHeight - 2);
        dc.SetTextColor(kText);
        dc.DrawText(m_create.szLegend[i], &label, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
        x += 62;
    }

    // Hour bar.
    CRect timeCaption(0, kHourBarTop, kCameraColumn - 2, kHourBarTop + kHourBarHeight - 1);
    if (!oneRow)
        dc.DrawText(m_create.szLegend[4], &timeCaption, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    for (int hour = 0; hour < 24; ++hour) {
        CRect cell = HourRect(hour);
        bool any = false;
        // One active minute is enough to light the hour. This reads the active minutes, which
        // depend on the search option, whereas the grid below reads the recorded kinds and shows
        // them whatever the option.
        for (int m = hour * 60; m < hour * 60 + 60 && !any; ++m)
            any = m_active.GetActive(m) != 0;
        dc.FillSolidRect(&cell, any ? KindColour(QSC_KIND_NORMAL) : kNoneColour);
        if (hour == m_shownHour)
            dc.Draw3dRect(&cell, RGB(255, 255, 255), RGB(255, 255, 255));
        char number[4];
        std::snprintf(number, sizeof number, "%d", hour);
        dc.SetTextColor(kText);
        dc.DrawText(number, &cell, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    }

    // Minute ticks and the camera column's caption.
    CRect camCaption(0, kHeaderTop, kCameraColumn - 2, kGridTop - 1);
    dc.DrawText(m_create.szCameraCaption, &camCaption, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    for (int col = 0; col < 60; col += 10) {
        // Taking the position from the first camera's cells keeps the ticks aligned with the
        // minute columns at any width.
        const CRect cell = MinuteRect(0, col);
        char tick[8];
        std::snprintf(tick, sizeof tick, "%02d:%02d", m_shownHour, col);
        dc.TextOut(cell.left, kHeaderTop, tick);
    }

    // Cameras and their minutes.
    for (int camera = 0; camera < m_cameras; ++camera) {
        const uint16_t bit = static_cast<uint16_t>(1u << camera);
        CRect label = CameraRect(camera);
        const bool enabled = (m_enabledCameras & bit) != 0;
        // The background shows selection and the text colour shows whether the camera can be used,
        // so the two states stay distinguishable.
        dc.FillSolidRect(&label, (m_selected & bit) ? kSelectedCamera : kCameraBack);
        dc.SetTextColor(enabled && m_cameraRow && live ? kText : kDimText);
        char number[12];
        std::snprintf(number, sizeof number, "%d", camera + 1);
        dc.DrawText(number, &label, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
        for (int col = 0; col < 60; ++col) {
            // Minutes are indexed over the whole day: column 30 of hour 7 is minute 450.
            const uint8_t kinds =
                m_kinds[static_cast<size_t>(m_shownHour * 60 + col)][static_cast<size_t>(camera)];
            // The kind that matters most is shown: sensor, motion, pre-alarm, continuous.
            int kind = -1;
            // A minute with continuous and sensor recording has bits 0 and 2 set, value 5, and is
            // painted as sensor.
            for (int k : {QSC_KIND_SENSOR, QSC_KIND_MOTION, QSC_KIND_PREALARM, QSC_KIND_NORMAL})
                if (kinds & (1u << k)) {
                    kind = k;
                    break;
                }
            CRect cell = MinuteRect(camera, col);
            dc.FillSolidRect(&cell, KindColour(kind));
        }
    }
    // The chosen minute.
    if (m_selMinute / 60 == m_shownHour) {
        // The frame runs from the first camera's row to the last. It is drawn after the cells,
        // which would otherwise paint over it, and only while its hour is shown: minute 450
        // appears in hour 7 at column 30.
        const CRect top = MinuteRect(0, m_selMinute % 60),
                    bottom = MinuteRect(m_cameras - 1, m_selMinute % 60);
        const CRect column(top.left, top.top, top.right, bottom.bottom);
        dc.Draw3dRect(&column, RGB(255, 255, 255), RGB(255, 255, 255));
    }

    if (IsCalendarShown())
        PaintCalendar(dc);
    // The calendar was painted last because it overlaps the other parts; now the local font can be
    // released.
    dc.SelectObject(oldFont);
}
