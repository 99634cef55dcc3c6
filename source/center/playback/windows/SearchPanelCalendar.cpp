// The search panel's calendar and time line: the search control made from the site's cameras,
// a day loaded from the playback thread, the month marks, the control's events, the jumps of the
// play time and the minute and hour steps, all in the site's clock.
#include "source/center/playback/windows/SearchPanelDlg.h"

#include "platform/tools/ActiveMinutes.h"
#include "source/center/playback/windows/SearchPanelRules.h"

#include <cstring>

using namespace search_panel;

namespace {

constexpr int kStatusStopped = 6;
constexpr int kStatusTimeLine = 8;
constexpr int kStatusIndex = 9;

// strncpy writes no terminator when the text fills the space it is given, so the last byte is set
// by hand. A longer text is cut to size - 1 characters; size must be at least 1, as 0 would wrap
// round to a huge count.
void CopyText(char* out, size_t size, const char* text) {
    std::strncpy(out, text, size - 1);
    out[size - 1] = '\0';
}

} // namespace

void CSearchPanelDlg::CreateSearchControl() {
    tagQSCCREATESTRUCT cs{};
    const CameraCounts counts =
        SearchCameraCounts(m_facts.GetSiteModel(), m_facts.IsLiteEdition(), m_facts.GetSiteChannelValue());
    cs.nLeadingCount = counts.leading;
    cs.nCameraCount = counts.cameras;
    cs.nChannelCount = counts.channels;
    // The limit of 16 holds even when the site reports more cameras, and each title is cut to its
    // first 14 characters before the copy.
    for (int i = 0; i < counts.cameras && i < 16; ++i)
        CopyText(cs.szCameraTitle[i], sizeof cs.szCameraTitle[i],
                 m_facts.GetCameraTitle(i).substr(0, 14).c_str());
    CopyText(cs.szCalendarFont, sizeof cs.szCalendarFont, "MS Sans Serif");
    CopyText(cs.szToday, sizeof cs.szToday, "Today");
    CopyText(cs.szWeekdays, sizeof cs.szWeekdays, "Sun\nMon\nTue\nWed\nThu\nFri\nSat\n");
    const char* legend[5] = {"No", "Sensor", "Motion", "Cam", "Time"};
    for (int i = 0; i < 5; ++i)
        CopyText(cs.szLegend[i], sizeof cs.szLegend[i], legend[i]);
    CopyText(cs.szCameraCaption, sizeof cs.szCameraCaption, "Cam");
    CopyText(cs.szTimeLineFont, sizeof cs.szTimeLineFont, "Ms Sans Serif");
    cs.nTimeLineFontHeight = 9;
    CopyText(cs.szOptionTitle, sizeof cs.szOptionTitle, "Search Option");
    const char* options[4] = {"All", "Prealarm", "Sensor", "Motion"};
    for (int i = 0; i < 4; ++i)
        CopyText(cs.szOption[i], sizeof cs.szOption[i], options[i]);
    CopyText(cs.szOptionFont, sizeof cs.szOptionFont, "Ms Sans Serif");
    CopyText(cs.szMarker[0], sizeof cs.szMarker[0], "A");
    CopyText(cs.szMarker[1], sizeof cs.szMarker[1], "N");

    const CVRect& rect = m_pLayout->m_rcSearch[COemSiteQSPosCenter::kStateExpanded];
    m_search.Create(rect, &cs, &m_mainImage, &m_btnImage, CVTime::GetTickCount(), m_play.TimeZone(), this,
                    IDC_SEARCH_CTRL);
    m_search.EnableSelectedCamera(0, 0);
    m_search.ShowCalender(FALSE);
    // The complement names the cameras the panel may not use: with 0x000F allowed, the mask passed
    // is 0xFFF0. The cast drops the upper bits that the promotion to int brings in.
    m_search.EnableSelectedCamera(static_cast<uint16_t>(~GetAllowedCameras()), 0);
    m_search.EnableWindow(TRUE);
}

// The order matters: old data is cleared, the day's records are added, ComputeData runs after the
// last of them, and the active minutes are read from the control at the end.
void CSearchPanelDlg::LoadDay(const CVTime& day) {
    const TIME_ZONE_INFORMATION* tz = m_play.TimeZone();
    m_search.ClearData();
    // With force 0 the marks stay as they are when day lies in the month of the play time, so a
    // caller going to another month loads the day before it moves the play time.
    RefreshMonthMarks(day, 0);
    SYSTEMTIME st{};
    if (day.GetLocalSystemTime(tz, &st, nullptr))
        m_search.SetDate(st.wYear, st.wMonth, st.wDay);
    CVTime start = day;
    CVTime::ClearLCSecPDay(start, tz);
    if (CSearchPanelPlay* play = m_play.PanelPlay()) {
        // Normal and prealarm records with value 0 are dropped, while sensor and motion records
        // are passed on with their value, 0 included.
        play->EnumDayRecordMap(start, [this](int kind, int camera, const CVTime& time, long value) {
            switch (kind) {
            case QSC_KIND_NORMAL:
                if (value)
                    m_search.AddNormalData(camera, time);
                break;
            case QSC_KIND_PREALARM:
                if (value)
                    m_search.AddPrealarmData(camera, time);
                break;
            case QSC_KIND_SENSOR:
                m_search.AddSensorData(camera, time, value);
                break;
            case QSC_KIND_MOTION:
                m_search.AddMotionData(camera, time, value);
                break;
            default:
                break;
            }
            return 1;
        });
    }
    m_search.ComputeData();
    if (m_search.IsIndexMode()) {
        m_play.SetSearchCameras(m_search.GetSelectedCamera());
        UpdatePlayCameras();
    }
    if (CSearchPanelPlay* play = m_play.PanelPlay())
        play->ISearchSetActiveMinute(m_search.GetActiveMinutes());
}

// Without force, nothing is done for the month of the play time: with play at 12 March, 30 March
// returns early and 2 April goes on. A play time that cannot be converted counts as another month.
void CSearchPanelDlg::RefreshMonthMarks(const CVTime& time, int force) {
    const TIME_ZONE_INFORMATION* tz = m_play.TimeZone();
    SYSTEMTIME st{}, now{};
    if (!time.GetLocalSystemTime(tz, &st, nullptr))
        return;
    const bool sameMonth = m_play.PlayTime().GetLocalSystemTime(tz, &now, nullptr) && now.wYear == st.wYear &&
                           now.wMonth == st.wMonth;
    if (sameMonth && !force)
        return;
    CSearchPanelPlay* play = m_play.PanelPlay();
    if (!play)
        return;
    CVTime month;
    // The time is rebuilt from its local parts, the last one in hundredths of a second: 987
    // milliseconds become 98.
    if (!month.SetLocalTime(st.wYear, st.wMonth, st.wDay, st.wHour, st.wMinute, st.wSecond,
                            st.wMilliseconds / 10, tz, 1))
        return;
    // Starts at 0 so that MarkedDays does not read an unset value if the query leaves the mask
    // untouched.
    int mask = 0;
    play->GetMonthInDay(month, &mask);
    m_search.ClearDateMark();
    int days[31];
    const int n = MarkedDays(static_cast<uint32_t>(mask), days);
    for (int i = 0; i < n; ++i)
        m_search.AddDateMark(st.wYear, st.wMonth, days[i]);
}

// Without a playback object nothing changes, not even the play time. Otherwise the stopped status
// is set before the start time moves, and the time fields are redrawn just when the time differs
// from the one held.
void CSearchPanelDlg::JumpToTime(const CVTime& time) {
    CSearchPanelPlay* play = m_play.PanelPlay();
    if (!play)
        return;
    CVTime t = time;
    CVTime::ClearSecond(t);
    play->SetPlayStatus(kStatusStopped);
    if (t != m_play.PlayTime()) {
        m_play.SetPlayTime(t);
        m_frame.InvalidatePlayTimeFields(true, true);
    }
    play->SetPlayStartTime(t);
    play->SetPlayFirst();
}

// The start time goes in before the status, so it is already there when the status changes. The
// play time is not touched here; the time event calls JumpToTime first for that. Returns 0 without
// a playback object.
int CSearchPanelDlg::PlayFromTime(const CVTime& time) {
    CSearchPanelPlay* play = m_play.PanelPlay();
    if (!play)
        return 0;
    play->SetPlayStartTime(time);
    play->SetPlayStatus(kStatusTimeLine);
    return 1;
}

void CSearchPanelDlg::SetCurrentTime(const CVTime& time, int reselect) {
    m_search.SetCurrentTime(time);
    if (reselect && m_search.IsIndexMode() && m_viewers.GetPlaybackCell() != -1)
        if (CSearchDisplay* display = m_viewers.GetDisplay())
            display->ReselectCell();
}

void CSearchPanelDlg::StepMinute(int up) {
    // The qualifier is needed: inside the class the plain name finds this member, not the free
    // function that works out the time.
    const CVTime t = search_panel::StepMinute(m_play.PlayTime(), up != 0, m_play.TimeZone());
    m_play.SetPlayTime(t);
    if (CSearchPanelPlay* play = m_play.PanelPlay()) {
        play->SetPlayFirst();
        play->SetPlayStartTime(t);
    }
    m_frame.InvalidatePlayTimeFields(false, true);
    SetCurrentTime(t, 1);
}

void CSearchPanelDlg::StepHour(int up) {
    const CVTime t = search_panel::StepHour(m_play.PlayTime(), up != 0, m_play.TimeZone());
    m_play.SetPlayTime(t);
    if (CSearchPanelPlay* play = m_play.PanelPlay()) {
        play->SetPlayFirst();
        play->SetPlayStartTime(t);
    }
    m_frame.InvalidatePlayTimeFields(true, true);
    SetCurrentTime(t, 1);
}

void CSearchPanelDlg::HandleTimeSpin(int id, int direction) {
    // 1 steps up and 2 steps down. Other values are dropped here, since the tests below would take
    // them for down.
    if (direction != 1 && direction != 2)
        return;
    if (id == kSpinMinute)
        StepMinute(direction == 1);
    else if (id == kSpinHour)
        StepHour(direction == 1);
}

void CSearchPanelDlg::RefreshFromMainWindow() {
    ShowRecordState();
    if (m_skip.m_hWnd)
        m_skip.SetPos(m_play.Speed(), TRUE);
    if (m_delay.m_hWnd)
        m_delay.SetPos(m_play.DelayIndex(), TRUE);
    m_search.SetSelectedCamera(m_play.SearchCameras(), TRUE);
    SetCurrentTime(m_play.PlayTime(), 0);
}

void CSearchPanelDlg::SelectCamera(int mode, const uint16_t* mask) {
    if (mode == 1 && mask)
        m_search.SetSelectedCamera(*mask, TRUE);
}

void CSearchPanelDlg::IndexSearchProgress(int phase, int kind, long* a, long* b, long* c) {
    // Phase 0 locks the camera buttons and phase 1 frees them again. Kind 4 is accepted in phase 1
    // alone.
    if (phase == 0 && kind >= 0 && kind <= 3) {
        m_frame.EnableSearchCameraButtons(0);
        if (kind == 2)
            m_search.ISMoveFirst();
        else if (kind == 3)
            m_search.ISMoveLast();
    } else if (phase == 1 && kind >= 0 && kind <= 4) {
        m_frame.EnableSearchCameraButtons(1);
        if (a && b && c)
            m_search.ISOnSearchStop(*a, *b, *c);
    }
}

LRESULT CSearchPanelDlg::OnSearchEvent(WPARAM wParam, LPARAM lParam) {
    CSearchPanelPlay* play = m_play.PanelPlay();
    const TIME_ZONE_INFORMATION* tz = m_play.TimeZone();
    switch (static_cast<int>(wParam)) {
    case QSC_EVENT_ACTIVE:
        if (play)
            play->ISearchSetActiveMinute(m_search.GetActiveMinutes());
        break;
    case QSC_EVENT_TIME:
    case QSC_EVENT_HOUR: {
        const CVTime selected = m_search.GetSelectedTime();
        if (!play || !play->IsPossibleTimeChange())
            break;
        JumpToTime(selected);
        if (m_search.IsIndexMode())
            break;
        // Play starts when a selected camera is active at the place lParam gives: active 0x0005
        // with selection 0x0004 leaves 0x0004, while selection 0x0002 leaves 0 and playback stays
        // stopped.
        const uint16_t active = m_search.GetActiveMinutes().GetActive(static_cast<int>(lParam));
        if (active & m_search.GetSelectedCamera()) {
            if (!PlayFromTime(selected))
                JumpToTime(selected);
        } else {
            JumpToTime(selected);
        }
        break;
    }
    case QSC_EVENT_CAMERA: {
        const int camera = static_cast<int>(lParam);
        const bool panorama = m_buttons[QSB_PANORAMA].m_hWnd && m_buttons[QSB_PANORAMA].GetCheck();
        // In panorama mode the clicked camera becomes the whole selection. The range test keeps
        // the shift inside the 16 bit mask; camera 3 gives 0x0008.
        if (panorama && camera >= 0 && camera < 16)
            m_search.SetSelectedCamera(static_cast<uint16_t>(1u << camera), TRUE);
        if (InPopupMode())
            if (CSearchPopupFrame* frame = m_viewers.GetPopupFrame()) {
                if (panorama)
                    frame->SetCurrentChannel(camera);
                if (frame->GetSelectedCell() != -1)
                    frame->RestoreSelectedCell();
            }
        // Selection 0x0018 with 0x000F allowed becomes 0x0008. It is written back to the control
        // too, so the control and the play state are given the same cameras.
        const uint16_t mask = static_cast<uint16_t>(m_search.GetSelectedCamera() & GetAllowedCameras());
        m_search.SetSelectedCamera(mask, TRUE);
        m_play.SetSearchCameras(mask);
        UpdatePlayCameras();
        break;
    }
    case QSC_EVENT_CAMERAS:
        if (InPopupMode())
            if (CSearchPopupFrame* frame = m_viewers.GetPopupFrame(); frame && frame->GetSelectedCell() != -1)
                frame->RestoreSelectedCell();
        m_play.SetSearchCameras(m_search.GetSelectedCamera());
        UpdatePlayCameras();
        break;
    case QSC_EVENT_DATE: {
        const CVTime selected = m_search.GetSelectedTime();
        SYSTEMTIME local{};
        selected.GetLocalSystemTime(tz, &local, nullptr);
        // The day is loaded before the playback time is set, as RefreshMonthMarks compares it with
        // the play time. The other way round, a pick in a new month could look like the current
        // one and keep the old marks.
        LoadDay(selected);
        m_frame.SetPlaybackTime(local);
        JumpToTime(m_play.PlayTime());
        break;
    }
    case QSC_EVENT_MONTH_BACK:
    case QSC_EVENT_MONTH_AHEAD: {
        CVTime probe;
        // Forced, because the month shown need not be the play time's: with play in March, paging
        // to April and back would otherwise return early and leave April's marks.
        if (MonthProbeTime(static_cast<int>(lParam), tz, &probe))
            RefreshMonthMarks(probe, 1);
        break;
    }
    case QSC_EVENT_INDEX_ROW:
        if (m_search.IsIndexMode() && play && play->IsPossibleTimeChange())
            JumpToTime(m_search.GetSelectedTime());
        break;
    case QSC_EVENT_INDEX_OPEN:
        if (m_search.IsIndexMode() && play) {
            // The buttons stay off until IndexSearchProgress reports phase 1. Both masks are
            // handed over before the status changes, so that they are in place by then.
            m_frame.EnableSearchCameraButtons(0);
            play->ISearchSetSelectedMask(2, m_search.ISGetSelectedMask(2));
            play->ISearchSetSelectedMask(3, m_search.ISGetSelectedMask(3));
            play->SetPlayStatus(kStatusIndex);
        }
        break;
    default:
        break;
    }
    return 0;
}
