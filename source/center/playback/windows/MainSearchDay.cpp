// The search layout's day buttons, the play date and time the search panel picks, the placing and
// zoom reset of the playback picture, the search camera buttons' enabling and the BackUp toggle of
// the picture tools.
#include "libs/playengine/VThreadPlay.h"
#include "source/center/common/windows/MainWindowIds.h"
#include "source/center/liveview/windows/LiveViewPart.h"
#include "source/center/liveview/windows/MainLiveCalls.h"
#include "source/center/liveview/windows/PopupViewerManager.h"
#include "source/center/look/SkinInfo.h"
#include "source/center/playback/PlaybackPart.h"
#include "source/center/playback/windows/MainSearch.h"
#include "source/center/playback/windows/SearchPanelDlg.h"
#include "source/center/playback/windows/SearchSliderState.h"
#include "source/center/session/ServiceManager.h"

namespace {

// Pictures at least this wide place at the video area's right edge.
constexpr int kWidePicture = 640;

// The strip reaches 8 pixels past the area's right edge: an area at 10, 700 wide, is repainted up
// to 718.
CRect VideoAreaRepaint(const SKIN_PLACE& area) {
    return CRect(area.x, area.y, area.x + area.cx + 8, area.y + area.cy);
}

} // namespace

// A cell for which PickDay gives no time changes nothing. The panel loads the day only while the
// site is connected, but the calendar and the time fields follow the pick in either case.
void CMainSearch::SelectCalendarDay(int cell) {
    const std::optional<CVTime> next = m_parts.playback.PickDay(cell);
    if (!next)
        return;
    // The days are drawn directly, since RefreshPlayDateTime would draw them only if
    // RefreshCalendar reported a change.
    DrawCalendarDays();
    InvalidatePlayTimeAreas();
    if (CServiceManager* session = m_window.CurrentSite().session; session && session->IsConnected())
        if (CSearchPanelDlg* panel = Panel())
            panel->LoadDay(*next);
}

// Takes the site's wall clock, down to the second; milliseconds are not passed on. The panel is
// not told of the new time, unlike in MoveSearchToTime.
void CMainSearch::SetPlaybackTime(const SYSTEMTIME& local) {
    if (!m_parts.playback.CanChangeTime())
        return;
    CVTime next;
    // The conversion must succeed before MoveTo is tried, so a date that cannot be converted never
    // reaches the playback.
    if (!next.SetLocalTime(local.wYear, local.wMonth, local.wDay, local.wHour, local.wMinute, local.wSecond,
                           0, m_parts.playback.TimeZone(), 1) ||
        !m_parts.playback.MoveTo(next))
        return;
    m_parts.playback.AskMonthDays(next);
    RefreshPlayDateTime();
    InvalidatePlayTimeAreas();
}

// Takes a CVTime, so no time zone is needed, and leaves it to MoveTo alone to refuse. The panel is
// brought along too, with both the day and the time within it.
void CMainSearch::MoveSearchToTime(const CVTime& time) {
    if (!m_parts.playback.MoveTo(time))
        return;
    m_parts.playback.AskMonthDays(time);
    RefreshPlayDateTime();
    InvalidatePlayTimeAreas();
    if (CSearchPanelDlg* panel = Panel()) {
        panel->LoadDay(time);
        panel->SetCurrentTime(time, 1);
    }
}

void CMainSearch::ResetPictureZoom() {
    if (!g_pSkinInfo)
        return;
    const SKIN_PLACE& area = g_pSkinInfo->m_rcSearchVideo;
    // The anchor is the middle of the area's top edge: for an area at 100, 50 and 640 wide it is
    // 420, 50.
    m_parts.sliders.m_ptPicture = CPoint(area.x + area.cx / 2, area.y);
    m_nPictureZoom = 100;
    const CRect repaint = VideoAreaRepaint(area);
    m_window.Frame().InvalidateRect(&repaint, FALSE);
    // The picture's brightness goes back to neutral; its smooth/sharp level stays as set.
    if (m_window.EnlargedPlaybackCell() != -1 && m_parts.live.Viewers().GetDisplay())
        m_window.LiveCalls().DisplaySetBrightnessLevel(100);
}

// Sets only the picture's x. In an area at 100, 700 wide, a picture 640 wide gets 100 + 700 - 8 =
// 792, while one of 639, or no enlarged cell, gets 100.
void CMainSearch::FitPictureToVideoArea() {
    if (!g_pSkinInfo)
        return;
    const SKIN_PLACE& area = g_pSkinInfo->m_rcSearchVideo;
    const int cell = m_window.EnlargedPlaybackCell();
    const int width = cell != -1 ? m_window.LiveCalls().DisplayCellImageSize(cell).cx : 0;
    m_nPictureX = width >= kWidePicture ? area.x + area.cx - 8 : area.x;
    const CRect repaint = VideoAreaRepaint(area);
    m_window.Frame().InvalidateRect(&repaint, FALSE);
}

// The flag holds the state last applied here. A call with the same state does nothing, so it will
// not correct a button that was enabled or disabled elsewhere.
void CMainSearch::EnableSearchCameraButtons(bool enable) {
    if (enable == m_bSearchCamerasEnabled)
        return;
    m_bSearchCamerasEnabled = enable;
    for (int n = 0; n < 16; ++n)
        if (CWnd* b = m_window.Frame().GetDlgItem(IDC_SEARCH_CAMERA_FIRST + n))
            b->EnableWindow(enable ? TRUE : FALSE);
    if (CSearchPanelDlg* panel = Panel())
        panel->EnableSearchControls(enable ? 1 : 0);
}

void CMainSearch::OnBackUpTools() {
    if (!m_window.IsSkinned() || !g_pSkinInfo)
        return;
    const tagSKIN_INFO& skin = *g_pSkinInfo;
    m_bBackUpTools = !m_bBackUpTools;
    // The skins drawn here all give the button its on and off faces.
    const SKIN_GROUP& off = skin.m_BackUp;
    // The on face has its own place in the skin but is drawn at the off face's size, so both must
    // be equally large.
    const POINT cell = m_bBackUpTools ? skin.m_ptBackUpOnCell : POINT{off.bx, off.by};
    m_window.SetButtonFace(IDC_BACKUP, cell.x, cell.y, off.cx, off.cy);
    m_window.ShowControl(IDC_SAVE_STILL, m_bBackUpTools);
    m_window.ShowControl(IDC_PRINT_STILL, m_bBackUpTools);
    // Saving to CD stays hidden in both states of the toggle.
    m_window.ShowControl(IDC_SAVE_CD, false);
    if (CWnd* b = m_window.Frame().GetDlgItem(IDC_BACKUP)) {
        CRect r;
        b->GetWindowRect(&r);
        // GetWindowRect gives screen coordinates, while the frame's InvalidateRect expects client
        // ones.
        m_window.Frame().ScreenToClient(&r);
        m_window.Frame().InvalidateRect(&r, FALSE);
    }
}
