// The frame's mouse: zooming a cell, the main window's notices, mouse PTZ in a zoomed live cell
// and the zoom box tools of a zoomed played cell.
#include "platform/base/Clock.h"
#include "platform/ui/Cursor.h"
#include "platform/ui/Keys.h"
#include "source/center/liveview/LiveViewOwner.h"
#include "source/center/liveview/MosaicState.h"
#include "source/center/liveview/VideoCellClick.h"
#include "source/center/liveview/windows/PopupViewerFrame.h"
#include "source/center/liveview/windows/PopupViewerFrameSurface.h"
#include "source/center/liveview/windows/PopupViewerHost.h"
#include "source/center/session/CurrentSite.h"
#include "source/center/session/ServiceManager.h"
#include "source/center/session/SiteContext.h"
#include "source/center/session/SiteSetupStore.h"

#include <algorithm>

namespace {
constexpr UINT kZoomInCursor = 123;
constexpr UINT kZoomOutCursor = 124;
constexpr UINT kPanCursor = 269;
} // namespace

// Answers which holder's picture lies under a point, -1 for none. With a cell zoomed every point
// counts as that cell, so callers that need the picture itself also test m_zoomRect.
int CPopupViewerFrame::HitTestCell(CPoint point) const {
    if (m_zoomed >= 0)
        return m_zoomed;
    const CRect area = Area();
    const int side = std::max(m_side, 1);
    const int cw = area.Width() / side, ch = area.Height() / side;
    if (cw <= 0 || ch <= 0)
        return -1;
    // Integer division leaves a strip of pixels past the last cell; fit folds it back. With side 3
    // and width 1000, cw is 333, so x = 999 gives column 3 and becomes 2.
    const auto fit = [side](int v) { return v < 0 ? v + 1 : v >= side ? v - 1 : v; };
    const int p = fit(point.y / ch) * side + fit(point.x / cw);
    if (p < 0 || p >= kCells)
        return -1;
    // Here the holder number is the place number, so a place whose bit is clear is empty.
    if (m_liveMode || m_fixedDivision)
        return (m_visible >> p) & 1u ? p : -1;
    // Otherwise the visible holders are packed in rising order, and place p shows the holder of
    // the (p + 1)th set bit. With mask 0b1010, place 0 is holder 1, place 1 is holder 3, and place
    // 2 gives -1.
    int rank = 0;
    for (int i = 0; i < kCells; ++i)
        if ((m_visible >> i) & 1u)
            if (++rank == p + 1)
                return i;
    return -1;
}

bool CPopupViewerFrame::CanMousePtz(int n) const {
    if ((m_host && m_host->IsSearchPanelShown()) || g_MosaicState.IsSearchLayout())
        return false;
    const CPopupImageViewer* h = Holder(n);
    if (!h || !currentsite::IsSessionConnected())
        return false;
    // Both numbers index arrays below, so they are checked before the store is looked up.
    const int site = h->GetSite(), camera = h->GetCamera();
    if (site < 0 || site >= kMaxSiteContexts || camera < 0 || camera >= kCells)
        return false;
    const CSiteSetupStore* store = g_apSiteStore[site];
    if (!store || !m_host || !m_host->HasMousePtzRights(site))
        return false;
    // Only the high four bits count: 0x10 allows mouse PTZ, 0x0F does not.
    return (store->m_abHwSetup[camera] & 0xF0) != 0;
}

// Posts the click, so the main window handles it after the current mouse handler has returned. The
// picture is filled in only for code 3 or while a cell is zoomed; a negative cell is dropped.
void CPopupViewerFrame::NotifyMainWindow(int n, int code) {
    if (n < 0)
        return;
    VideoCellClick click{code};
    if (code == 3 || m_zoomed >= 0) {
        if (const CPopupImageViewer* h = Holder(n))
            click.picture =
                m_liveMode ? VideoCellClick::LivePicture(h->GetSite(), h->GetCamera()) : h->GetCell();
    }
    CWnd* main = m_host ? m_host->GetMainWindow() : nullptr;
    if (main && main->GetSafeHwnd())
        main->PostMessage(WM_VIDEO_CELL_CLICK, static_cast<WPARAM>(n), static_cast<LPARAM>(click.Pack()));
}

// Feeds the 16 bytes of PtzPacket to the dome input one at a time, in order. The cell is
// zero-based here and goes out as n + 1.
void CPopupViewerFrame::SendPtzCommand(int n, int command, int value, int parameter) {
    IDomeInput* dome = m_host ? m_host->GetDomeInput() : nullptr;
    if (!dome)
        return;
    for (BYTE b : popupview::PtzPacket(n, command, value, parameter))
        dome->OnDomeByte(b, 1);
}

void CPopupViewerFrame::OnLButtonDown(UINT flags, CPoint point) {
    m_lastMouse = point;
    const int z = m_zoomed;
    // Outside mouse PTZ a single press acts as a double click, so one click zooms a cell or leaves
    // the zoom. In a PTZ cell the press steers, and only a real double click leaves the zoom.
    if (z < 0 || !m_liveMode || !CanMousePtz(HitTestCell(point))) {
        OnLButtonDblClk(flags, point);
        return;
    }
    const uint32_t now = plat::GetTickCount();
    // The unsigned difference stays right when the tick count wraps; m_hasPressed keeps the first
    // press from being compared with the initial 0.
    if (m_hasPressed && now - m_lastPress < kPressDebounceMs)
        return;
    m_hasPressed = true;
    m_lastPress = now;
    m_ptzActive = true;
    SetTimer(kPtzTimer, 10);
    // This stop covers the time until PtzTick runs; a tick that finds the button still held
    // cancels it.
    if (!m_stopPending) {
        SetTimer(kStopTimer, 50);
        m_stopPending = true;
    }
}

void CPopupViewerFrame::OnLButtonDblClk(UINT, CPoint point) {
    if (m_zoomed >= 0) {
        if (m_zoomRect.PtInRect(point))
            SelectCell(-1);
        return;
    }
    // This blocks only zooming in, since the way out of a zoom has already returned above.
    if (m_playing && currentsite::IsSessionConnected())
        return;
    const int n = HitTestCell(point);
    if (HasCellImage(n))
        SelectCell(n);
}

void CPopupViewerFrame::OnLButtonUp(UINT, CPoint point) {
    m_lastMouse = point;
    // Only clears the flag: the next PtzTick sends the stop and ends its timer.
    if (m_liveMode)
        m_ptzActive = false;
}

// The order of the cases matters: in full screen a right press does nothing but leave it, and an
// unzoomed live cell only reports the click. What follows works on the zoomed picture.
void CPopupViewerFrame::OnRButtonDown(UINT, CPoint point) {
    if (m_fullScreen) {
        SetFullScreen(false);
        if (g_MosaicState.IsSearchLayout() && m_host)
            m_host->ShowSearchPanel();
        return;
    }
    const CRect area = Area();
    const int W = area.Width(), H = area.Height();
    if (m_liveMode && m_zoomed < 0) {
        NotifyMainWindow(HitTestCell(point), 3);
        return;
    }
    if (!m_zoomRect.PtInRect(point))
        return;
    CPopupImageViewer* h = Holder(m_zoomed);
    if (!h)
        return;
    if (m_liveMode) {
        SIZE size = h->GetImageSize();
        if (size.cx > 384)
            size.cy *= 2;
        // Each press widens the picture by 80 and heightens it by 60 until one side reaches the
        // area; the next press returns it to its own size, centred. In an 800 x 600 area a 320 x
        // 240 picture starts at (240, 180, 560, 420), fills the area after six presses and is
        // reset by the seventh.
        CRect& z = m_zoomRect;
        if (z.Width() < W && z.Height() < H)
            z = CRect(std::max<int>(z.left - 40, 0), z.top - 30, std::min<int>(z.right + 40, W),
                      z.bottom + 30);
        else
            z = CRect((W - size.cx) / 2, (H - size.cy) / 2, W - (W - size.cx) / 2, H - (H - size.cy) / 2);
        ApplyLayout();
        InvalidateFrame(true);
        return;
    }
    // The tools take the point relative to the zoom rectangle, which they get along with it.
    const CPoint p(point.x - m_zoomRect.left, point.y - m_zoomRect.top);
    switch (m_host ? m_host->GetMouseTool() : -1) {
    case 0:
        h->ZoomIn(p, m_zoomRect);
        InvalidateFrame(false);
        break;
    case 1:
        h->ZoomOut(p, m_zoomRect);
        InvalidateFrame(false);
        break;
    case 2:
        SetCursor(ui::LoadCursorResource(kPanCursor));
        m_panning = true;
        m_panPoint = p;
        // With the capture, moves and the release still arrive when the pointer is dragged off the
        // surface.
        if (m_surface)
            m_surface->SetCapture();
        break;
    default:
        InvalidateFrame(false);
        break;
    }
}

void CPopupViewerFrame::OnRButtonUp(UINT, CPoint) {
    if (!m_panning)
        return;
    m_panning = false;
    m_panPoint = CPoint(0, 0);
    ReleaseCapture();
}

void CPopupViewerFrame::OnMouseMove(UINT, CPoint point) {
    m_lastMouse = point;
    if (m_panning && !m_liveMode) {
        const CPoint p(point.x - m_zoomRect.left, point.y - m_zoomRect.top);
        // The same dead zone as in PanBox. m_panPoint moves on only when a step is applied, so
        // slow small moves add up instead of being lost.
        if (std::abs(p.x - m_panPoint.x) > 4 || std::abs(p.y - m_panPoint.y) > 3) {
            if (CPopupImageViewer* h = Holder(m_zoomed))
                h->Pan(SIZE{m_panPoint.x - p.x, m_panPoint.y - p.y}, m_zoomRect);
            m_panPoint = p;
            InvalidateFrame(false);
        }
        return;
    }
    if (m_liveMode && m_zoomed >= 0 && m_ptzActive) {
        const CRect area = Area();
        const popupview::PtzZone zone =
            popupview::MousePtzZone(point.x, point.y, area.Width(), area.Height());
        if (zone.cursor)
            SetCursor(ui::LoadCursorResource(static_cast<UINT>(zone.cursor)));
    }
}

BOOL CPopupViewerFrame::OnMouseWheel(UINT, short delta, CPoint) {
    const int z = m_zoomed;
    if (!m_liveMode || z < 0 || !CanMousePtz(z))
        return TRUE;
    // Setting a running timer again restarts it, so a series of wheel steps gets one stop, two
    // seconds after the last.
    SetTimer(kStopTimer, 2000);
    m_stopPending = true;
    const int zoom = delta > 0 ? 32 : 16;
    for (int i = 0; i < 8; ++i)
        SendPtzCommand(z, popupview::kPtzMove, zoom, 0);
    return TRUE;
}

BOOL CPopupViewerFrame::OnSetCursor(CWnd* wnd, UINT hitTest, UINT message) {
    // This message carries no point, so the last one stored by the mouse handlers is used.
    if (!m_liveMode && m_zoomed >= 0 && m_host && m_zoomRect.PtInRect(m_lastMouse)) {
        const int tool = m_host->GetMouseTool();
        if (tool == 0 || tool == 1) {
            SetCursor(ui::LoadCursorResource(tool == 0 ? kZoomInCursor : kZoomOutCursor));
            return TRUE;
        }
    }
    return CDialog::OnSetCursor(wnd, hitTest, message);
}

void CPopupViewerFrame::OnTimer(UINT_PTR id) {
    switch (id) {
    case kPtzTimer:
        PtzTick();
        return;
    case kStopTimer:
        // Window timers repeat, so the stop and settle timers are killed on their first tick to
        // fire once.
        KillTimer(kStopTimer);
        SendPtzCommand(m_zoomed, popupview::kPtzMove, popupview::kPtzStop, 0);
        m_stopPending = false;
        return;
    case kSettleTimer:
        KillTimer(kSettleTimer);
        m_settling = false;
        return;
    default:
        CDialog::OnTimer(id);
    }
}

// Every 10 ms while a button is held in a zoomed live cell: the speed by the pointer's distance
// from the centre and the directions of its zone; a stop when the button is up.
void CPopupViewerFrame::PtzTick() {
    const int z = m_zoomed;
    // The key state is polled, so the movement ends even if OnLButtonUp never arrived. A second
    // stop follows 200 ms later through kStopTimer.
    if (!(GetKeyState(VK_LBUTTON) & 0x8000)) {
        KillTimer(kPtzTimer);
        m_ptzActive = false;
        SendPtzCommand(z, popupview::kPtzMove, popupview::kPtzStop, 0);
        SetTimer(kStopTimer, 200);
        m_stopPending = true;
        return;
    }
    if (!m_ptzActive) {
        KillTimer(kPtzTimer);
        SendPtzCommand(z, popupview::kPtzMove, popupview::kPtzStop, 0);
        return;
    }
    // A stop left over from the press or the wheel would break off the movement while the button
    // is held.
    if (m_stopPending) {
        KillTimer(kStopTimer);
        m_stopPending = false;
    }
    const CRect area = Area();
    const popupview::PtzZone zone =
        popupview::MousePtzZone(m_lastMouse.x, m_lastMouse.y, area.Width(), area.Height());
    // The speed goes out before the directions. In a 900 x 600 area the point (675, 300) is 225 of
    // 450 from the centre, giving speed 127 and the direction right alone; the middle zone sends
    // just a stop.
    if (zone.speed >= 0)
        SendPtzCommand(z, popupview::kPtzSpeed, zone.speed, zone.speed);
    for (int direction : zone.directions)
        SendPtzCommand(z, popupview::kPtzMove, direction, 0);
    if (zone.cursor)
        SetCursor(ui::LoadCursorResource(static_cast<UINT>(zone.cursor)));
}
