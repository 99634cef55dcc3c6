// The search layout's day buttons, the play date and time the search panel picks, the placing and
// zoom reset of the playback picture, the search camera buttons' enabling and the BackUp toggle of
// the picture tools.
#include "libs/playengine/VThreadPlay.h"
#include "source/center/liveview/windows/PopupViewerManager.h"
#include "source/center/look/SkinInfo.h"
#include "source/center/playback/windows/SearchPanelDlg.h"
#include "source/center/session/ServiceManager.h"
#include "source/center/session/SiteContext.h"
#include "source/center/shell/windows/DizudeDlg.h"
#include "source/center/shell/windows/MainSearch.h"

namespace {

// Pictures at least this wide place at the video area's right edge.
constexpr int kWidePicture = 640;

// The rectangle runs 8 pixels past the area's right edge: with x 100 and cx 640 it ends at 748,
// not 740.
CRect VideoAreaRepaint(const SKIN_PLACE& area) {
    return CRect(area.x, area.y, area.x + area.cx + 8, area.y + area.cy);
}

} // namespace

// When PickDay returns no day, nothing is redrawn or loaded. A picked day shows in the calendar
// and the time areas even without a connection; only loading it into the panel needs a connected
// site.
void CMainSearch::SelectCalendarDay(int cell) {
    const std::optional<CVTime> next = m_dlg.m_Playback.PickDay(cell);
    if (!next)
        return;
    DrawCalendarDays();
    InvalidatePlayTimeAreas();
    if (g_pCurSession && g_pCurSession->IsConnected())
        if (CSearchPanelDlg* panel = m_dlg.GetSearchPanelDlg())
            panel->LoadDay(*next);
}

void CMainSearch::SetPlaybackTime(const SYSTEMTIME& local) {
    if (!m_dlg.m_Playback.CanChangeTime())
        return;
    CVTime next;
    // The fields are read in the playback's time zone. The test short-circuits, so MoveTo is
    // reached only with a time that could be built, and a refusal by either leaves the calendar as
    // it was.
    if (!next.SetLocalTime(local.wYear, local.wMonth, local.wDay, local.wHour, local.wMinute, local.wSecond,
                           0, m_dlg.m_Playback.TimeZone(), 1) ||
        !m_dlg.m_Playback.MoveTo(next))
        return;
    m_dlg.m_Playback.AskMonthDays(next);
    RefreshPlayDateTime();
    InvalidatePlayTimeAreas();
}

// Unlike SetPlaybackTime, this does not ask CanChangeTime itself and also carries the panel along:
// the moment's day is loaded first, then the panel is set to the moment.
void CMainSearch::MoveSearchToTime(const CVTime& time) {
    if (!m_dlg.m_Playback.MoveTo(time))
        return;
    m_dlg.m_Playback.AskMonthDays(time);
    RefreshPlayDateTime();
    InvalidatePlayTimeAreas();
    if (CSearchPanelDlg* panel = m_dlg.GetSearchPanelDlg()) {
        panel->LoadDay(time);
        panel->SetCurrentTime(time, 1);
    }
}

void CMainSearch::ResetPictureZoom() {
    if (!g_pSkinInfo)
        return;
    const SKIN_PLACE& area = g_pSkinInfo->m_rcSearchVideo;
    // The point is the middle of the area's top edge: x 100 and cx 640 give 420.
    m_dlg.Sliders().m_ptPicture = CPoint(area.x + area.cx / 2, area.y);
    m_nPictureZoom = 100;
    const CRect repaint = VideoAreaRepaint(area);
    m_dlg.InvalidateRect(&repaint, FALSE);
    if (g_nPlaybackCell != -1 && m_dlg.GetLiveView().Viewers().GetDisplay())
        m_dlg.LiveCalls().DisplaySetSmoothSharp(100);
}

void CMainSearch::FitPictureToVideoArea() {
    if (!g_pSkinInfo)
        return;
    const SKIN_PLACE& area = g_pSkinInfo->m_rcSearchVideo;
    // With no playback cell the width counts as 0, so the picture goes to the left edge. For x 100
    // and cx 700, a width of 640 gives 792 and 639 gives 100.
    const int width = g_nPlaybackCell != -1 ? m_dlg.LiveCalls().DisplayCellImageSize(g_nPlaybackCell).cx : 0;
    m_nPictureX = width >= kWidePicture ? area.x + area.cx - 8 : area.x;
    const CRect repaint = VideoAreaRepaint(area);
    m_dlg.InvalidateRect(&repaint, FALSE);
}

void CMainSearch::EnableSearchCameraButtons(bool enable) {
    // The flag starts true, so a first call with true touches neither the buttons nor the panel;
    // only a change of state reaches them.
    if (enable == m_bSearchCamerasEnabled)
        return;
    m_bSearchCamerasEnabled = enable;
    for (int n = 0; n < 16; ++n)
        if (CWnd* b = m_dlg.GetDlgItem(IDC_SEARCH_CAMERA_FIRST + n))
            b->EnableWindow(enable ? TRUE : FALSE);
    if (CSearchPanelDlg* panel = m_dlg.GetSearchPanelDlg())
        panel->EnableSearchControls(enable ? 1 : 0);
}

void CMainSearch::OnBackUpTools() {
    if (!m_dlg.IsSkinned() || !g_pSkinInfo)
        return;
    const tagSKIN_INFO& skin = *g_pSkinInfo;
    // Flipped only after the skin checks, so a call without a skin keeps the state.
    m_bBackUpTools = !m_bBackUpTools;
    // The skins drawn here all give the button its on and off faces.
    const SKIN_GROUP& off = skin.m_BackUp;
    // Only the face's position differs between on and off; the size comes from the off group in
    // both states.
    const POINT cell = m_bBackUpTools ? skin.m_ptBackUpOnCell : POINT{off.bx, off.by};
    m_dlg.SetButtonFace(IDC_BACKUP, cell.x, cell.y, off.cx, off.cy);
    m_dlg.ShowControl(IDC_SAVE_STILL, m_bBackUpTools);
    m_dlg.ShowControl(IDC_PRINT_STILL, m_bBackUpTools);
    m_dlg.ShowControl(IDC_SAVE_CD, false);
    if (CWnd* b = m_dlg.GetDlgItem(IDC_BACKUP)) {
        CRect r;
        b->GetWindowRect(&r);
        // GetWindowRect answers in screen coordinates, while InvalidateRect expects the dialog's
        // client coordinates.
        m_dlg.ScreenToClient(&r);
        m_dlg.InvalidateRect(&r, FALSE);
    }
}
