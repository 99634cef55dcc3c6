// The calendar and time-line control of the maker's controls, for choosing what to play: a date
// picker with a drop-down month calendar whose recorded days are marked, a time line that shows
// for every camera and minute of an hour where continuous, pre-alarm, sensor and motion
// recordings lie (with an hour bar above it), a camera column to pick the cameras to play, and
// the search options (all, pre-alarm, sensor, motion) that decide which recordings make a minute
// active. It tells its parent what the person did with message 5035 (wParam the event code,
// lParam its value; see QSC_EVENT_*). Days, hours and minutes are those of the site's clock: the
// control is given the site's time zone.
#pragma once

#include "platform/base/WinTypes.h"
#include "platform/controls/VRect.h"
#include "platform/tools/ActiveMinutes.h"
#include "platform/tools/VTime.h"
#include "platform/ui/ToolTipCtrl.h"
#include "platform/ui/Wnd.h"

#include <array>
#include <cstdint>
#include <set>
#include <string>
#include <tuple>

class CImage;

inline constexpr UINT WM_QUILLASEARCH_EVENT = 5035;

// Event codes (wParam of message 5035).
inline constexpr int QSC_EVENT_DATE = 1;         // a date was picked
inline constexpr int QSC_EVENT_CAMERA = 3;       // one camera toggled; lParam the camera 0-15
inline constexpr int QSC_EVENT_CAMERAS = 4;      // the selection changed otherwise
inline constexpr int QSC_EVENT_TIME = 5;         // the time line clicked; lParam minute of the day
inline constexpr int QSC_EVENT_INDEX_ROW = 6;    // an index row chosen
inline constexpr int QSC_EVENT_HOUR = 7;         // the hour bar clicked; lParam minute of the day
inline constexpr int QSC_EVENT_INDEX_OPEN = 8;   // an index item opened
inline constexpr int QSC_EVENT_ACTIVE = 9;       // the active minutes changed
inline constexpr int QSC_EVENT_MONTH_BACK = 10;  // the calendar went a month back; lParam y*12+m-1
inline constexpr int QSC_EVENT_MONTH_AHEAD = 11; // a month ahead

// The kinds of recording of the time line.
inline constexpr int QSC_KIND_NORMAL = 0;
inline constexpr int QSC_KIND_PREALARM = 1;
inline constexpr int QSC_KIND_SENSOR = 2;
inline constexpr int QSC_KIND_MOTION = 3;

// The search options, in their order.
inline constexpr int QSC_OPTION_ALL = 0;
inline constexpr int QSC_OPTION_PREALARM = 1;
inline constexpr int QSC_OPTION_SENSOR = 2;
inline constexpr int QSC_OPTION_MOTION = 3;

// What the creator gives the control: cameras, texts, fonts and colours.
struct tagQSCCREATESTRUCT {
    int nLeadingCount;
    int nCameraCount; // 1-16
    char szCameraTitle[16][100];
    int nChannelCount;
    char szCalendarFont[32];
    char szToday[32];
    char szWeekdays[64];  // seven names, each ended by '\n', Sunday first
    char szLegend[5][16]; // "No", "Sensor", "Motion", "Cam", "Time"
    char szCameraCaption[16];
    char szTimeLineFont[32];
    int nTimeLineFontHeight;
    char szOptionTitle[32];
    char szOption[4][16];
    char szOptionFont[32];
    char szMarker[2][4]; // the chosen and the other options' markers
    COLORREF crNormal;   // 0 for each colour: the control's own
    COLORREF crPrealarm;
    COLORREF crSensor;
    COLORREF crMotion;
};

// One item of the index list.
struct tagISDATA {
    int nKind;
    int nCamera;
    CVTime time;
};

class CQuillaSearchCtrl : public CWnd {
public:
    CQuillaSearchCtrl();
    ~CQuillaSearchCtrl() override;

    BOOL Create(const RECT& rect, const tagQSCCREATESTRUCT* create, CImage* background, CImage* buttons,
                const CVTime& now, const TIME_ZONE_INFORMATION* tz, CWnd* parent, UINT id);

    // Day data.
    void ClearData();
    void AddNormalData(int camera, const CVTime& time);
    void AddPrealarmData(int camera, const CVTime& time);
    void AddSensorData(int camera, const CVTime& time, long value);
    void AddMotionData(int camera, const CVTime& time, long value);
    // Builds the active minutes from the day's data and the search option, and repaints.
    void ComputeData();
    const CActiveMinutes& GetActiveMinutes() const { return m_active; }
    // The kinds recorded (bit per QSC_KIND_*) for a camera in a minute of the day.
    uint8_t GetMinuteKinds(int camera, int minute) const;

    // Calendar.
    void SetDate(int year, int month, int day);
    void GetDate(int* year, int* month, int* day) const;
    void ClearDateMark();
    void AddDateMark(int year, int month, int day);
    BOOL IsDateMarked(int year, int month, int day) const;
    void ShowCalender(BOOL show);
    BOOL IsCalendarShown() const { return m_showCalendar || m_dropDown; }
    // Opens or closes the date picker's drop-down calendar.
    void DropDownCalendar(BOOL open);
    // The month the calendar shows.
    void GetCalendarMonth(int* year, int* month) const;

    // Time.
    // The chosen date at the chosen minute of the site's clock.
    CVTime GetSelectedTime() const;
    // Shows a time: its hour on the time line, its minute chosen and marked.
    void SetCurrentTime(const CVTime& time);
    int GetShownHour() const { return m_shownHour; }
    int GetSelectedMinute() const { return m_selMinute; }

    // Cameras.
    uint16_t GetSelectedCamera() const { return m_selected; }
    void SetSelectedCamera(uint16_t mask, BOOL redraw);
    // state 0 disables the cameras of the mask, non-zero enables them; a disabled camera is never
    // selected.
    void EnableSelectedCamera(uint16_t mask, int state);
    uint16_t GetEnabledCameras() const { return m_enabledCameras; }
    int GetCameraCount() const { return m_cameras; }
    // The title the control was given for a camera (its tip in the camera column); empty for none.
    std::string GetCameraTitle(int camera) const;
    const CToolTipCtrl& GetTitleTips() const { return m_titleTips; }

    // Search option.
    int GetSearchOption() const { return m_option; }
    void SetSearchOption(int option);

    // Enabling.
    void EnableDatePicker(BOOL enable);
    void EnableIndexSearch(BOOL enable);
    void EnablePannel(BOOL enable);
    void EnableCamera(BOOL enable);
    void ViewLock(BOOL lock);
    BOOL IsViewLocked() const { return m_viewLock; }
    BOOL IsCameraRowEnabled() const { return m_cameraRow; }
    BOOL IsDatePickerEnabled() const { return m_datePicker; }

    // Index search. The index list itself is not part of this control yet: the mode is entered
    // only through SetIndexMode, and the list holds no items.
    BOOL IsIndexMode() const { return m_indexMode; }
    void SetIndexMode(BOOL on) { m_indexMode = on != FALSE; }
    void ShowPannel(BOOL show) { m_indexPanelShown = show != FALSE; }
    BOOL IsPannelShown() const { return m_indexPanelShown; }
    uint32_t ISGetSelectedMask(int kind) const;
    BOOL ISGetSelectedItem(tagISDATA* item) const;
    void ISMoveFirst() {}
    void ISMoveLast() {}
    void ISOnSearchStop(long a, long b, long c);

    // A control too low for the options row above the hour bar (a one-line strip) shows the date
    // picker and the 24 hours side by side in one row and leaves the options out.
    bool IsOneRow() const;
    // Geometry of the parts, in client coordinates (for painting, hit tests and tests).
    CRect DateTextRect() const;
    CRect DayBackRect() const;
    CRect DayAheadRect() const;
    CRect OptionRect(int option) const;
    CRect HourRect(int hour) const;
    CRect CameraRect(int camera) const;
    CRect MinuteRect(int camera, int minuteOfHour) const;
    CRect CalendarRect() const;
    CRect CalendarDayRect(int year, int month, int day) const;
    CRect MonthBackRect() const;
    CRect MonthAheadRect() const;
    CRect TodayRect() const;
    COLORREF KindColour(int kind) const;
    static constexpr COLORREF kNoneColour = RGB(40, 44, 52);
    static constexpr COLORREF kMarkColour = RGB(200, 40, 40);

protected:
    void OnPaint() override;
    BOOL OnEraseBkgnd(CDC* dc) override;
    void OnLButtonDown(UINT flags, CPoint point) override;

private:
    void Notify(int code, long value);
    int MinuteOfDay(const CVTime& time) const;
    void AddData(int camera, const CVTime& time, int kind);
    void PickDate(int year, int month, int day);
    void StepCalendarMonth(int delta);
    bool ClickCalendar(CPoint point);
    int GridLeft() const;
    int GridTop() const;
    int RowHeight() const;
    void PaintCalendar(class CDC& dc) const;

    tagQSCCREATESTRUCT m_create{};
    // The camera column shows numbers: each number's tip is the camera's title.
    CToolTipCtrl m_titleTips;
    TIME_ZONE_INFORMATION m_tz{};
    bool m_hasTz = false;
    int m_cameras = 16;
    std::array<std::array<uint8_t, 16>, CActiveMinutes::kMinutes> m_kinds{};
    CActiveMinutes m_active;
    int m_year = 2000, m_month = 1, m_day = 1;
    int m_calYear = 2000, m_calMonth = 1;
    std::set<std::tuple<int, int, int>> m_marks;
    bool m_showCalendar = true;
    bool m_dropDown = false;
    int m_shownHour = 0;
    int m_selMinute = 0;
    int m_cursorMinute = -1;
    uint16_t m_selected = 0;
    uint16_t m_enabledCameras = 0xFFFF;
    int m_option = QSC_OPTION_ALL;
    bool m_datePicker = true;
    bool m_indexSearch = true;
    bool m_panel = true;
    bool m_cameraRow = true;
    bool m_viewLock = false;
    bool m_indexMode = false;
    bool m_indexPanelShown = false;
    std::array<uint32_t, 4> m_isMask{};
    std::array<long, 3> m_isResult{};
};
