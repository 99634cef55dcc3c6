// The search layout's day buttons, the play date and time the search panel picks, the placing and
// zoom reset of the playback picture, the search camera buttons' enabling and the BackUp toggle of
// the picture tools.
#include "libs/playengine/VThreadPlay.h"
#include "source/center/look/SkinInfo.h"
#include "source/center/playback/windows/SearchPanelDlg.h"
#include "source/center/session/ServiceManager.h"
#include "source/center/session/SiteContext.h"
#include "source/center/shell/windows/DizudeDlg.h"

namespace {

// Pictures at least this wide place at the video area's right edge.
constexpr int kWidePicture = 640;

// Both picture functions below repaint through this, so they cover the same strip, 8 pixels past
// the area's right edge: x 100 with cx 640 gives a right side of 748.
CRect VideoAreaRepaint(const SKIN_PLACE& area) {
    return CRect(area.x, area.y, area.x + area.cx + 8, area.y + area.cy);
}

} // namespace

// PickDay decides whether the cell stands for a day; with no answer nothing is redrawn or loaded.
void CDizudeDlg::SelectCalendarDay(int cell) {
    const std::optional<CVTime> next = m_Playback.PickDay(cell);
    if (!next)
        return;
    DrawCalendarDays();
    InvalidatePlayTimeAreas();
    // The buttons and time areas follow the pick even offline; only the panel's load needs a
    // connected session.
    if (g_pCurSession && g_pCurSession->IsConnected())
        if (CSearchPanelDlg* panel = GetSearchPanelDlg())
            panel->LoadDay(*next);
}

// Reads the picked time in the playback's own time zone and drops its milliseconds. If the
// conversion fails, MoveTo is not called and the old time stays.
void CDizudeDlg::SetPlaybackTime(const SYSTEMTIME& local) {
    if (!m_Playback.CanChangeTime())
        return;
    CVTime next;
    if (!next.SetLocalTime(local.wYear, local.wMonth, local.wDay, local.wHour, local.wMinute, local.wSecond,
                           0, m_Playback.TimeZone(), 1) ||
        !m_Playback.MoveTo(next))
        return;
    m_Playback.AskMonthDays(next);
    RefreshPlayDateTime();
    InvalidatePlayTimeAreas();
}

// Unlike SetPlaybackTime, this does not ask CanChangeTime, and it takes the open panel along: the
// day is loaded first, then the time within it is set.
void CDizudeDlg::MoveSearchToTime(const CVTime& time) {
    if (!m_Playback.MoveTo(time))
        return;
    m_Playback.AskMonthDays(time);
    RefreshPlayDateTime();
    InvalidatePlayTimeAreas();
    if (CSearchPanelDlg* panel = GetSearchPanelDlg()) {
        panel->LoadDay(time);
        panel->SetCurrentTime(time, 1);
    }
}

void CDizudeDlg::ResetPictureZoom() {
    if (!g_pSkinInfo)
        return;
    const SKIN_PLACE& area = g_pSkinInfo->m_rcSearchVideo;
    // Centre of the area's top edge: x 100 with cx 640 gives 420.
    m_ptPicture = CPoint(area.x + area.cx / 2, area.y);
    m_nPictureZoom = 100;
    const CRect repaint = VideoAreaRepaint(area);
    InvalidateRect(&repaint, FALSE);
    // The stored zoom is reset in any case; the display is told only while a cell is enlarged (-1
    // means none).
    if (g_nPlaybackCell != -1 && HasDisplayWindow())
        DisplaySetSmoothSharp(100);
}

void CDizudeDlg::FitPictureToVideoArea() {
    if (!g_pSkinInfo)
        return;
    const SKIN_PLACE& area = g_pSkinInfo->m_rcSearchVideo;
    // With no enlarged cell the width counts as 0, which selects the left edge. For an area at x
    // 100 with cx 700, a 640 wide picture gets 792 and a 639 wide one gets 100.
    const int width = g_nPlaybackCell != -1 ? DisplayCellImageSize(g_nPlaybackCell).cx : 0;
    m_nPictureX = width >= kWidePicture ? area.x + area.cx - 8 : area.x;
    const CRect repaint = VideoAreaRepaint(area);
    InvalidateRect(&repaint, FALSE);
}

void CDizudeDlg::EnableSearchCameraButtons(bool enable) {
    if (enable == m_bSearchCamerasEnabled)
        return;
    m_bSearchCamerasEnabled = enable;
    for (int n = 0; n < 16; ++n)
        if (CWnd* b = GetDlgItem(IDC_SEARCH_CAMERA_FIRST + n))
            b->EnableWindow(enable ? TRUE : FALSE);
    if (CSearchPanelDlg* panel = GetSearchPanelDlg())
        panel->EnableSearchControls(enable ? 1 : 0);
}

void CDizudeDlg::OnBackUpTools() {
    if (!IsSkinned() || !g_pSkinInfo)
        return;
    const tagSKIN_INFO& skin = *g_pSkinInfo;
    // Flipped first, since the face and the two still buttons below follow the new value.
    m_bBackUpTools = !m_bBackUpTools;
    // The skins drawn here all give the button its on and off faces.
    const SKIN_GROUP& off = skin.m_BackUp;
    // Only the cell's position differs between on and off; the size comes from the off face for
    // both.
    const POINT cell = m_bBackUpTools ? skin.m_ptBackUpOnCell : POINT{off.bx, off.by};
    SetButtonFace(IDC_BACKUP, cell.x, cell.y, off.cx, off.cy);
    ShowControl(IDC_SAVE_STILL, m_bBackUpTools);
    ShowControl(IDC_PRINT_STILL, m_bBackUpTools);
    ShowControl(IDC_SAVE_CD, false);
    if (CWnd* b = GetDlgItem(IDC_BACKUP)) {
        CRect r;
        b->GetWindowRect(&r);
        // GetWindowRect answers in screen coordinates, while InvalidateRect takes this window's
        // client coordinates.
        ScreenToClient(&r);
        InvalidateRect(&r, FALSE);
    }
}
