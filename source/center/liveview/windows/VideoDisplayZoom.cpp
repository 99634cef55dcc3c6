// The display window's cell zoom, mouse (selection, zoom steps, playback zoom and pan, mouse PTZ)
// and picture adjustment.
#include "source/center/liveview/windows/VideoDisplayDlg.h"

#include "libs/playengine/ThreadBehindSearch.h"
#include "platform/base/Clock.h"
#include "platform/imaging/YUVBrightness.h"
#include "platform/ui/Cursor.h"
#include "platform/ui/EventLoop.h"
#include "platform/ui/Keys.h"
#include "platform/ui/UiThread.h"
#include "source/center/liveview/OverlayRenderer.h"
#include "source/center/liveview/VideoCellClick.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>

using namespace videodisplay;

namespace {

constexpr int kCursorZoomIn = 123;
constexpr int kCursorZoomOut = 124;
constexpr int kCursorPan = 269;
// Rights bits of the psa1 word: bit value 4 for a right-click notice, 4 and 0x40 for mouse PTZ.
constexpr WORD kRightCellNotice = 0x0004;
// Mouse PTZ needs this bit together with kRightCellNotice.
constexpr WORD kRightPtz = 0x0040;

void ShowCursorById(int id) {
    if (HCURSOR cursor = LoadCursor(AfxGetResourceHandle(), MAKEINTRESOURCE(static_cast<UINT>(id))))
        SetCursor(cursor);
}

// Uses the same split at 384 as ZoomedPictureSource and ZoomSourceRect; if these differ, the
// source rectangle and the overlay's source size no longer match.
int SourceWidthFor(int pictureWidth) {
    return pictureWidth <= 384 ? 340 : 680;
}

} // namespace

// ---- zoom ------------------------------------------------------------------------------------

void CVideoDisplayDlg::ConfigureOverlay(int cell) {
    std::lock_guard lock(m_lock);
    ConfigureOverlayLocked(cell);
}

// Zooms cell n, counted from 1, into the display: picks the display rectangle, resets the source
// to the whole zoomed view, moves the window, sets the layout and then shows the region. The
// caller holds m_lock.
void CVideoDisplayDlg::ConfigureOverlayLocked(int n) {
    if (n < 1 || n > kCells)
        return;
    const int cell = n - 1;
    const Cell& c = m_cells[static_cast<size_t>(cell)];
    const int w = c.size.cx, h = c.size.cy;
    SetOverlayEnlargeSet(0);
    m_textHeight = 18;
    // Full screen keeps the current display rectangle. In playback (overlay mode 2) the picture is
    // centred in the search area, at most 640 wide and with its height doubled above 384: 704 x
    // 288 is shown as 640 x 576. Live view takes the whole live area.
    if (!m_frame || !m_frame->IsFullScreen()) {
        if (g_nOverlayMode == 2) {
            const RECT area = m_frame ? m_frame->GetSearchArea() : RECT(m_display);
            const int width = std::min(w, 640), height = w <= 384 ? h : 2 * h;
            const int left = area.left + (area.right - area.left - width) / 2;
            const int top = area.top + (area.bottom - area.top - height) / 2;
            m_display = CRect(left, top, left + width, top + height);
            if (m_frame)
                m_frame->SetZoomSize(width, height);
        } else if (m_frame) {
            m_display = m_frame->GetLiveArea();
        }
    }
    m_sourceSize = SIZE{SourceWidthFor(w), h};
    // Starting from the full view drops any playback zoom left over from the cell selected before.
    m_source = videodisplay::ZoomedPictureSource(w, h);
    MoveToDisplayRect();
    // A true result means the region has to be shown again, so the flag is cleared here and tested
    // further down.
    if (SetOverlayLayout(m_display.left, m_display.top, m_display.right, m_display.bottom, m_sourceSize.cx,
                         m_sourceSize.cy, w, h, true, true)) {
        m_origins[cell] = POINT{0, 0};
        m_overlayShown = false;
    }
    m_selected = n;
    {
        // m_lock is taken before a picture lock throughout this code; the reverse order elsewhere
        // could deadlock.
        std::lock_guard cellLock(m_pictureLocks[static_cast<size_t>(cell)]);
        m_cells[static_cast<size_t>(cell)].showsAdjusted = false;
    }
    if (!m_overlayShown) {
        ShowOverlayRegion(m_display, m_sourceSize.cx, m_sourceSize.cy, m_source);
        m_overlayShown = true;
    }
    // Converting the level to a spinner value and back leaves it unchanged. The call is made for
    // its redraw, which brings back the adjusted picture after showsAdjusted was cleared above. It
    // locks m_lock again on the same thread, so that mutex has to allow re-entry.
    if (g_nOverlayMode == 2)
        SetBrightnessLevel(SpinnerFromBrightnessLevel(m_brightnessLevel));
    RefreshSurfaceLocked();
    if (m_hWnd)
        Invalidate(FALSE);
}

void CVideoDisplayDlg::ShowZoomedTileLocked() {
    if (m_selected == 0)
        return;
    const int cell = m_selected - 1;
    Cell& c = m_cells[static_cast<size_t>(cell)];
    if (c.picture.empty())
        return;
    ShowAdjustedLocked(c, static_cast<size_t>(cell));
}

void CVideoDisplayDlg::ShowAdjustedLocked(Cell& c, size_t index) {
    // The surface may be reading the cell's buffers on a decode worker.
    std::lock_guard cellLock(m_pictureLocks[index]);
    // AdjustedPictureLocked returns the picture's own buffer when both levels are 0, so comparing
    // the pointers tells whether an adjusted copy is in use.
    c.showsAdjusted = AdjustedPictureLocked(c) != c.picture.data();
}

// Leaves the picture untouched and works in `adjusted`: brightness writes the copy, then smoothing
// or sharpening runs in place on it. The first step is needed even at brightness 0, because the
// second reads only the copy. The returned pointer belongs to the cell and lasts until its buffer
// is resized.
const BYTE* CVideoDisplayDlg::AdjustedPictureLocked(Cell& c) {
    if (c.picture.empty() || (m_brightnessLevel == 0 && m_smoothSharpLevel == 0))
        return c.picture.data();
    const int w = c.size.cx, h = c.size.cy;
    c.adjusted.resize(c.picture.size());
    AdjustYuvBrightness(c.picture.data(), c.adjusted.data(), w, h, m_brightnessLevel);
    SmoothSharpYuy2(c.adjusted.data(), c.adjusted.data(), w, h, m_smoothSharpLevel, m_filterWork);
    return c.adjusted.data();
}

// Here n counts from 0, unlike in ConfigureOverlay. It needs a cell that is zoomed already, and it
// keeps m_source, so the shown part of the picture survives a change of display size. In full
// screen `rect` is ignored.
BOOL CVideoDisplayDlg::ShowCell(int n, const RECT& rect) {
    std::lock_guard lock(m_lock);
    if (m_selected == 0 || n < 0 || n >= kCells)
        return FALSE;
    m_selected = n + 1;
    if (!m_frame || !m_frame->IsFullScreen())
        m_display = rect;
    const Cell& c = m_cells[static_cast<size_t>(n)];
    SetOverlayEnlargeSet(0);
    m_sourceSize = SIZE{SourceWidthFor(c.size.cx), c.size.cy};
    if (SetOverlayLayout(m_display.left, m_display.top, m_display.right, m_display.bottom, m_sourceSize.cx,
                         m_sourceSize.cy, c.size.cx, c.size.cy, true, true)) {
        m_origins[n] = POINT{0, 0};
        m_overlayShown = false;
    }
    MoveToDisplayRect();
    ShowZoomedTileLocked();
    if (!m_overlayShown) {
        ShowOverlayRegion(m_display, m_sourceSize.cx, m_sourceSize.cy, m_source);
        m_overlayShown = true;
    }
    RefreshSurfaceLocked();
    if (m_hWnd)
        Invalidate(FALSE);
    return TRUE;
}

// Undoes what zooming a cell set up: it restores the picture's image adjustment, or resets the
// adjuster when there is no picture, and in playback brings back all cameras and turns the audio
// off. Display rectangle and cell layout are left to the caller.
void CVideoDisplayDlg::DeselectLocked() {
    const int cell = m_selected - 1;
    m_selected = 0;
    if (cell >= 0 && cell < kCells) {
        Cell& c = m_cells[static_cast<size_t>(cell)];
        if (!c.picture.empty())
            c.adjust.Adjust(c.picture.data(), kAdjustRestore, c.size.cx, c.size.cy);
        else
            c.adjust.Reset();
    }
    if (m_playback && g_nOverlayMode == 2) {
        m_playback->RestorePlaybackCameras();
        m_playback->EnablePlaybackAudio(false);
        m_playback->SetAudioPlayback(0, 0);
    }
}

// Takes a cell number from 1. Storing it as the selection first makes DeselectLocked restore that
// cell, even if another one was zoomed.
void CVideoDisplayDlg::ClearSelection(int cell) {
    std::lock_guard lock(m_lock);
    if (cell < 1 || cell > kCells || m_selected == 0)
        return;
    m_selected = cell;
    DeselectLocked();
}

// Works as a toggle: with no cell zoomed it zooms the one under the point, otherwise it returns to
// the mosaic and ignores the point. False means that a connect was busy or the point hit no shown
// cell.
BOOL CVideoDisplayDlg::SelectCellAt(UINT flags, int x, int y) {
    (void)flags;
    std::unique_lock lock(m_lock);
    if (m_sites && m_sites->IsConnectBusy())
        return FALSE;
    // Logos and texts are off while the layout changes; each path below turns them on again before
    // it ends.
    m_logosOn = m_textsOn = false;
    const bool playback = g_nOverlayMode == 2;
    bool zoomed = false;
    if (m_selected == 0) {
        const int index = videodisplay::HitTestCell(m_cellRects, m_cameraMask, POINT{x, y});
        // A miss returns 16, so the range test must come before the array access.
        if (index >= kCells || !m_cells[static_cast<size_t>(index)].shown) {
            m_logosOn = m_textsOn = true;
            RefreshSurfaceLocked();
            return FALSE;
        }
        m_clickedCell = index + 1;
        // Playback is narrowed to the clicked camera before the overlay is set up: index 5 gives
        // mask 0x20.
        if (playback && m_playback) {
            m_playback->SelectPlaybackCameras(static_cast<WORD>(1u << index));
            m_playback->EnablePlaybackAudio(true);
            m_playback->SetAudioPlayback(-1, index);
        }
        ConfigureOverlayLocked(index + 1);
        m_logosOn = m_textsOn = true;
        zoomed = true;
    } else {
        // Deselecting comes first because it needs the old m_selected. Then the display takes back
        // the full video area and the cells are laid out again in it.
        DeselectLocked();
        m_display = VideoAreaLocked();
        SetCamerasLocked(m_cameraMask);
        MoveToDisplayRect();
        m_logosOn = m_textsOn = true;
        RefreshSurfaceLocked();
        m_textHeight = 10;
    }
    // The search panel and PostCellInfo are called with m_lock released; PostCellInfo takes it
    // again itself.
    lock.unlock();
    if (m_search && m_search->HasSearchPanel())
        m_search->LockForPlayback(zoomed ? 1 : 0);
    PostCellInfo(0, kCellInfoZoomed);
    return TRUE;
}

BOOL CVideoDisplayDlg::SelectCellFromText() {
    if (!m_playback)
        return FALSE;
    // atoi returns 0 for text without a number, so such text means cell 0.
    const int index = std::atoi(g_MosaicState.FirstSearchCamera().c_str());
    std::unique_lock lock(m_lock);
    if (index < 0 || index >= kCells)
        return FALSE;
    if (m_selected == 0) {
        // The cell's own centre: the hit test then finds it as a click would.
        const RECT r = m_cellRects[index];
        if (!((m_cameraMask >> index) & 1) || !m_cells[static_cast<size_t>(index)].shown)
            return FALSE;
        // Released here because SelectCellAt takes the lock itself and keeps it out of the panel
        // call at its end.
        lock.unlock();
        return SelectCellAt(0, (r.left + r.right) / 2, (r.top + r.bottom) / 2);
    }
    lock.unlock();
    // A cell is zoomed already, so the point doesn't matter and the call returns to the mosaic.
    return SelectCellAt(0, 0, 0);
}

// On the current screen the cell is reported by its site and camera, otherwise by its index from
// 0. A cell without both leaves -1, and then nothing is posted. The message is queued, so the call
// doesn't wait for the receiver.
void CVideoDisplayDlg::PostCellInfo(WPARAM code, int kind) {
    int info = -1;
    {
        std::lock_guard lock(m_lock);
        const int clicked = m_clickedCell - 1;
        if (g_MosaicState.IsCurrentScreen()) {
            if (clicked >= 0 && clicked < kCells) {
                const Cell& c = m_cells[static_cast<size_t>(clicked)];
                if (c.site >= 0 && c.camera >= 0)
                    info = VideoCellClick::LivePicture(c.site, c.camera);
            }
        } else {
            info = clicked;
        }
    }
    const HWND target = m_frame ? m_frame->GetNotifyWindow() : nullptr;
    if (info >= 0 && target)
        ::PostMessage(target, WM_VIDEO_CELL_INFO, code,
                      static_cast<LPARAM>(VideoCellClick{kind, info}.Pack()));
}

// ---- picture adjustment ----------------------------------------------------------------------

void CVideoDisplayDlg::SetBrightnessLevel(int value) {
    std::lock_guard lock(m_lock);
    m_brightnessLevel = BrightnessLevelFromSpinner(value);
    RedrawZoomedAdjustedLocked();
}

void CVideoDisplayDlg::SetSmoothSharp(int level) {
    std::lock_guard lock(m_lock);
    // The same five steps as the brightness spinner's values.
    m_smoothSharpLevel = BrightnessLevelFromSpinner(level);
    RedrawZoomedAdjustedLocked();
}

// Does nothing unless the zoomed cell has an adjusted copy as large as its picture. The copy and
// its flag are renewed before the tile is pushed, so the push works with the new levels.
void CVideoDisplayDlg::RedrawZoomedAdjustedLocked() {
    if (m_selected == 0)
        return;
    const int cell = m_selected - 1;
    Cell& c = m_cells[static_cast<size_t>(cell)];
    if (c.adjusted.empty() || c.adjusted.size() != c.picture.size())
        return;
    ShowAdjustedLocked(c, static_cast<size_t>(cell));
    if (!m_overlayShown) {
        ShowOverlayArea(m_display, m_sourceSize.cx, m_sourceSize.cy);
        m_overlayShown = true;
    }
    PushTileLocked(cell);
}

// The cell counts from 0. The adjuster gets the cell's own picture buffer, unlike the brightness
// levels, which work on a copy.
BOOL CVideoDisplayDlg::AdjustImage(int cell, int command) {
    std::lock_guard lock(m_lock);
    if (cell < 0 || cell >= kCells)
        return FALSE;
    Cell& c = m_cells[static_cast<size_t>(cell)];
    if (c.picture.empty())
        return FALSE;
    c.newerThanAdjust = false;
    return c.adjust.Adjust(c.picture.data(), command, c.size.cx, c.size.cy) ? TRUE : FALSE;
}

BOOL CVideoDisplayDlg::ApplyImageAdjust(int command) {
    std::lock_guard lock(m_lock);
    if (m_selected == 0)
        return FALSE;
    const int cell = m_selected - 1;
    // AdjustImage locks m_lock a second time on this thread, so the mutex must allow re-entry.
    const BOOL ok = AdjustImage(cell, command);
    {
        std::lock_guard cellLock(m_pictureLocks[static_cast<size_t>(cell)]);
        // Shows the picture itself instead of the brightness copy, which was made before this
        // adjustment.
        m_cells[static_cast<size_t>(cell)].showsAdjusted = false;
    }
    ShowOverlayArea(m_display, m_sourceSize.cx, m_sourceSize.cy);
    m_overlayShown = true;
    PushTileLocked(cell);
    if (m_hWnd)
        Invalidate(FALSE);
    return ok;
}

BOOL CVideoDisplayDlg::CommitImageAdjust() {
    std::lock_guard lock(m_lock);
    if (m_selected == 0)
        return FALSE;
    Cell& c = m_cells[static_cast<size_t>(m_selected - 1)];
    // A fresh adjuster holds no change to commit.
    if (c.picture.empty() || c.adjust.IsFresh())
        return FALSE;
    return c.adjust.Commit(c.picture.data(), c.size.cx, c.size.cy) ? TRUE : FALSE;
}

// Cuts the part given by m_source out of the cell's picture and packs its rows into a buffer at
// two bytes per pixel. The returned pointer belongs to the cell: the next call for the same cell
// overwrites it, and m_lock no longer guards it after the return. `size` and `point` may be null.
const BYTE* CVideoDisplayDlg::CopyCellImage(int cell, SIZE* size, POINT* point, BOOL adjusted) {
    std::lock_guard lock(m_lock);
    if (cell < 0 || cell >= kCells)
        return nullptr;
    Cell& c = m_cells[static_cast<size_t>(cell)];
    const int w = c.size.cx, h = c.size.cy;
    if (c.picture.empty() || w <= 0 || h <= 0)
        return nullptr;
    int left = m_source.left, top = m_source.top;
    int width = m_source.right - m_source.left, height = m_source.bottom - m_source.top;
    // Brings the 340 or 680 column view to picture columns: 340 becomes 320 and 680 becomes 640.
    // Multiples of 360 are taken unscaled.
    if (w % 360 != 0) {
        left = left * 16 / 17;
        width = width * 16 / 17;
    }
    // The cut stays inside the picture, whole pixel pairs.
    left = std::clamp(left, 0, w) & ~1;
    // Position is clamped before size, so that top + height stays within the picture and the row
    // copy cannot read past its end.
    top = std::clamp(top, 0, h);
    width = std::clamp(width, 0, w - left) & ~1;
    height = std::clamp(height, 0, h - top);
    if (width <= 0 || height <= 0)
        return nullptr;
    const BYTE* from = c.picture.data();
    if (adjusted)
        from = AdjustedPictureLocked(c);
    c.exported.resize(static_cast<size_t>(width) * height * 2);
    for (int r = 0; r < height; ++r)
        std::memcpy(c.exported.data() + static_cast<size_t>(r) * width * 2,
                    from + (static_cast<size_t>(top + r) * w + left) * 2, static_cast<size_t>(width) * 2);
    if (size)
        *size = SIZE{width, height};
    if (point && c.camera >= 0 && c.camera < kCells) {
        const SIZE rec = m_recorded[static_cast<size_t>(c.camera)];
        // Rescales the caller's point from picture to recorded pixels: x 100 in a 352 wide picture
        // recorded at 704 becomes 200. Above 384 wide, y is halved afterwards. Without a recorded
        // size the point stays as given.
        if (rec.cx > 0 && rec.cy > 0) {
            point->x = point->x * rec.cx / w;
            point->y = point->y * rec.cy / h;
            if (w > 384)
                point->y /= 2;
        }
    }
    return c.exported.data();
}

// ---- PTZ and rights --------------------------------------------------------------------------

bool CVideoDisplayDlg::IsPtzCell(int index) const {
    // The index test must pass before the cell is read below. The search layout has no mouse PTZ.
    if (!m_sites || g_MosaicState.IsSearchLayout() || index < 0 || index >= kCells ||
        !m_titles.IsSessionConnected())
        return false;
    int site = -1, camera = -1;
    {
        // Site and camera are copied together under the lock; rights and title are then asked for
        // without it.
        std::lock_guard lock(m_lock);
        site = m_cells[static_cast<size_t>(index)].site;
        camera = m_cells[static_cast<size_t>(index)].camera;
    }
    const WORD rights = m_sites->GetSiteRights(site);
    if (!(rights & kRightCellNotice) || !(rights & kRightPtz))
        return false;
    std::string title;
    BYTE kind = 0;
    // The camera counts as PTZ when the upper four bits of its kind are not all zero; the title
    // text itself isn't used.
    return m_titles.GetCameraTitle(site, camera, title, kind) && (kind & 0xF0) != 0;
}

bool CVideoDisplayDlg::ZoomedIsPtz() const {
    const int selected = GetSelectedCell();
    return selected != 0 && IsPtzCell(selected - 1);
}

void CVideoDisplayDlg::SendDomePacket(BYTE command, BYTE value, BYTE parameter) {
    IDomeInput* dome = m_sites ? m_sites->GetDomeInput() : nullptr;
    if (!dome)
        return;
    // The selected cell goes in counted from 1, and as 0 when none is zoomed.
    const DomePacket packet = MakeDomePacket(GetSelectedCell(), command, value, parameter);
    for (BYTE b : packet)
        dome->OnDomeByte(b, 1);
}

void CVideoDisplayDlg::StartStopTimer(uint32_t ms) {
    // A stop that is already pending keeps its earlier time, and the new delay is ignored. Code
    // that wants to extend a movement must kill the timer and clear m_stopPending first, as
    // OnPtzTimer does.
    if (m_stopPending)
        return;
    SetTimer(kPtzStopTimer, ms);
    m_stopPending = true;
}

POINT CVideoDisplayDlg::PtzPoint() const {
    // The zones are laid out from the live area's origin in the main window's client area.
    const DWORD pos = GetMessagePos();
    // GetMessagePos gives screen coordinates, and the casts to short keep those left of or above
    // the primary monitor negative. With the client origin at 100,50 the screen point 500,400
    // becomes 387,322.
    const POINT origin = m_frame ? m_frame->GetClientOrigin() : POINT{0, 0};
    const int x = static_cast<short>(LOWORD(pos)) - origin.x;
    const int y = static_cast<short>(HIWORD(pos)) - origin.y;
    return POINT{x - kPtzOrigin.x, y - kPtzOrigin.y};
}

// Outside all zones the last cursor stays.
void CVideoDisplayDlg::SetZoneCursor(POINT p) {
    if (const PtzZone* zone = PtzZoneAt(p)) {
        m_cursor = zone->cursor;
        ShowCursorById(zone->cursor);
    }
}

void CVideoDisplayDlg::OnPtzTimer() {
    // A non-negative key state means the button is up. The release is found here by polling, so
    // the stop goes out on the next tick, and a second one follows 200 ms later from the stop
    // timer.
    if (GetKeyState(VK_LBUTTON) >= 0) {
        KillTimer(kPtzRepeatTimer);
        m_ptzActive = false;
        SendDomePacket(kDomeMove, kMoveStop, 0);
        StartStopTimer(200);
        return;
    }
    StartStopTimer(200);
    if (m_ptzActive) {
        const POINT p = PtzPoint();
        // Cancels the pending stop, including the one armed by the button press, so the camera
        // keeps moving while the button is held.
        KillTimer(kPtzStopTimer);
        m_stopPending = false;
        // The speed goes out before the direction. Inside the centre box it is -1 and no speed
        // packet is sent.
        const int speed = PtzSpeed(p);
        if (speed >= 0)
            SendDomePacket(kDomeSpeed, static_cast<BYTE>(speed), static_cast<BYTE>(speed));
        if (const PtzZone* zone = PtzZoneAt(p)) {
            // A corner zone sends two direction packets, a side zone one; the centre zone's single
            // packet is a stop.
            for (BYTE move : zone->moves)
                if (move != 0xFF)
                    SendDomePacket(kDomeMove, move, 0);
            SetZoneCursor(p);
        }
    }
    if (!m_ptzActive) {
        KillTimer(kPtzRepeatTimer);
        SendDomePacket(kDomeMove, kMoveStop, 0);
    }
}

void CVideoDisplayDlg::OnTimer(UINT_PTR id) {
    if (id == kPtzRepeatTimer) {
        OnPtzTimer();
    } else if (id == kPtzStopTimer) {
        // Windows timers repeat until killed, so this one is ended at its first tick.
        KillTimer(kPtzStopTimer);
        SendDomePacket(kDomeMove, kMoveStop, 0);
        m_stopPending = false;
    }
    CDialog::OnTimer(id);
}

// ---- mouse -----------------------------------------------------------------------------------

void CVideoDisplayDlg::OnLButtonDown(UINT flags, CPoint point) {
    // Without PTZ a single click does the same as a double click: it zooms or returns to the
    // mosaic.
    if (!ZoomedIsPtz()) {
        OnLButtonDblClk(flags, point);
        const int selected = GetSelectedCell();
        if (selected != 0) {
            // Let the zoom show before the site is told.
            ui::EventLoopTurn(100);
            if (m_sites)
                m_sites->SendSelectedCamera(selected);
        }
        CDialog::OnLButtonDown(flags, point);
        return;
    }
    const uint32_t now = plat::GetTickCount();
    // Unsigned subtraction gives the right distance even when the tick count wraps around to 0.
    // The first press passes because m_ptzPressed is still false.
    if (m_ptzPressed && now - m_lastPtzTick < kPtzDebounceMs)
        return;
    m_ptzPressed = true;
    m_ptzActive = true;
    SetTimer(kPtzRepeatTimer, kPtzRepeatMs);
    m_lastPtzTick = now;
    // Sends a stop after 50 ms unless a repeat tick cancels it first, so a short click moves the
    // camera briefly.
    StartStopTimer(50);
}

void CVideoDisplayDlg::BehindClickProc(void* self, unsigned flags, BehindPoint point) {
    // On the worker: only wait for the playback to stop, then hand the click back.
    auto* dlg = static_cast<CVideoDisplayDlg*>(self);
    const uint32_t start = dlg->m_behindClickTick.load();
    bool stopped = false;
    while (true) {
        // A missing playback counts as stopped, so the wait ends at once.
        const int status = dlg->m_playback ? dlg->m_playback->GetPlayStatus() : kPlayStop;
        if (status == kPlayStop || status == kPlayStopped) {
            stopped = true;
            break;
        }
        if (plat::GetTickCount() - start >= kBehindClickWaitMs)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // Stored before posting, because OnBehindDone reads the flags when the message arrives.
    dlg->m_behindFlags = flags;
    ::PostMessage(dlg->m_hWnd, WM_DISPLAY_BEHIND_DONE, stopped ? 1 : 0,
                  MAKELPARAM(static_cast<unsigned>(point.x), static_cast<unsigned>(point.y)));
}

// Ends the wait begun in OnLButtonDblClk on the window's own thread. The saved play status and the
// window's input come back even after a timeout; the click itself is then dropped.
LRESULT CVideoDisplayDlg::OnBehindDone(WPARAM stopped, LPARAM point) {
    if (stopped)
        SelectCellAt(m_behindFlags, static_cast<short>(LOWORD(point)), static_cast<short>(HIWORD(point)));
    if (m_playback)
        m_playback->SetPlayStatus(m_savedPlayStatus);
    EnableWindow(TRUE);
    m_behindBusy = false;
    return 0;
}

void CVideoDisplayDlg::OnLButtonDblClk(UINT flags, CPoint point) {
    {
        std::lock_guard lock(m_lock);
        if (m_packed)
            return;
    }
    const bool playback = m_playback && m_playback->HasPlaybackThread();
    // While the session is connected, a playback that can't change its time ignores the click.
    if (playback && !m_playback->CanPlaybackChangeTime() && m_titles.IsSessionConnected())
        return;
    if (playback && m_behindBusy)
        return; // a click waits for the playback already
    if (playback) {
        // Input is blocked while waiting. The play status must be saved before the stop is
        // requested, or the stop itself would be restored later.
        EnableWindow(FALSE);
        m_savedPlayStatus = m_playback->GetPlayStatus();
        m_playback->SetPlayStatus(kPlayStop);
        if (m_behind) {
            m_behindBusy = true;
            // Set before the worker gets the click, since the worker measures its timeout from
            // this tick.
            m_behindClickTick = plat::GetTickCount();
            if (m_behind->behindClick(&CVideoDisplayDlg::BehindClickProc, this, flags,
                                      BehindPoint{point.x, point.y}))
                return;
            // The worker didn't take the click, so the busy mark goes and the wait runs here
            // instead.
            m_behindBusy = false;
        }
        // Without the worker: wait here, the event loop turning, as long as the worker would.
        const uint32_t start = plat::GetTickCount();
        bool stopped = false;
        while (true) {
            const int status = m_playback->GetPlayStatus();
            if (status == kPlayStop || status == kPlayStopped) {
                stopped = true;
                break;
            }
            if (plat::GetTickCount() - start >= kBehindClickWaitMs)
                break;
            ui::EventLoopTurn(10);
        }
        if (stopped)
            SelectCellAt(flags, point.x, point.y);
        m_playback->SetPlayStatus(m_savedPlayStatus);
        EnableWindow(TRUE);
        return;
    }
    SelectCellAt(flags, point.x, point.y);
}

void CVideoDisplayDlg::OnRButtonDown(UINT flags, CPoint point) {
    // Shift with the right button zooms a PTZ camera in for about a second, until the stop timer
    // fires.
    if ((flags & MK_SHIFT) && ZoomedIsPtz()) {
        StartStopTimer(1000);
        SendDomePacket(kDomeMove, kZoomInValue, 0);
        return;
    }
    const bool full = m_frame && m_frame->IsFullScreen();
    const bool playback = g_nOverlayMode == 2;
    const int selected = GetSelectedCell();
    if (!full && !playback && selected != 0 && m_frame) {
        RECT rect;
        {
            std::lock_guard lock(m_lock);
            // The step is computed under the lock from the current display rectangle; ShowCell
            // then applies it and takes the lock itself.
            const ZoomStep step = NextLiveZoomStep(m_display, m_textHeight, m_frame->GetLiveArea(),
                                                   m_cells[static_cast<size_t>(selected - 1)].size);
            m_textHeight = step.textHeight;
            rect = step.rect;
        }
        ShowCell(selected - 1, rect);
    } else if (!full && !playback && selected == 0) {
        int site = -1;
        {
            std::lock_guard lock(m_lock);
            const int index = videodisplay::HitTestCell(m_cellRects, m_cameraMask, POINT{point.x, point.y});
            m_clickedCell = index + 1;
            if (index < kCells)
                site = m_cells[static_cast<size_t>(index)].site;
        }
        if (site >= 0 && m_sites && (m_sites->GetSiteRights(site) & kRightCellNotice))
            PostCellInfo(0, kCellInfoPtzRightClick);
    } else if (!full && playback && selected != 0 && m_search && m_search->HasSearchPanel()) {
        std::lock_guard lock(m_lock);
        const int tool = m_search->GetMouseTool();
        const SIZE size = m_cells[static_cast<size_t>(selected - 1)].size;
        // The mouse point is relative to the window, so the display rectangle is moved to 0,0
        // before the two are combined.
        const RECT display{0, 0, m_display.Width(), m_display.Height()};
        if (tool == 2) {
            ShowCursorById(kCursorPan);
            m_dragging = true;
            m_dragPoint = point;
            // Capturing the mouse lets the drag go on outside the window; OnRButtonUp releases it.
            SetCapture();
            return;
        }
        if (tool == 0 || tool == 1) { // the panel may have gone since it was asked for
            ZoomSourceRect(display, size, m_source, point.x, point.y, tool == 0 ? kZoomIn : kZoomOut,
                           m_dragPoint);
            ShowOverlayRegion(m_display, m_sourceSize.cx, m_sourceSize.cy, m_source);
            m_overlayShown = true;
            RefreshSurfaceLocked();
            Invalidate(FALSE);
        }
    }
    CDialog::OnRButtonDown(flags, point);
}

void CVideoDisplayDlg::OnRButtonUp(UINT flags, CPoint point) {
    if (::GetCapture() == m_hWnd)
        ::ReleaseCapture();
    m_dragging = false;
    if (m_frame) {
        // Read before full screen is switched off, or the test below could not tell that it had
        // been on.
        const bool wasFull = m_frame->IsFullScreen();
        m_frame->SetFullScreen(0);
        if (wasFull && g_MosaicState.IsSearchLayout()) {
            ApplyImageAdjust(kAdjustRestore);
            if (HWND target = m_frame->GetNotifyWindow())
                ::SendMessage(target, WM_COMMAND, kFullScreenRestoredCommand, 0);
        }
    }
    CDialog::OnRButtonUp(flags, point);
}

void CVideoDisplayDlg::OnMouseMove(UINT flags, CPoint point) {
    if (m_ptzActive) {
        SetZoneCursor(POINT{point.x, point.y});
    } else if (m_dragging && m_search && m_search->HasSearchPanel() && m_search->GetMouseTool() == 2) {
        std::lock_guard lock(m_lock);
        if (m_selected != 0) {
            const RECT display{0, 0, m_display.Width(), m_display.Height()};
            if (ZoomSourceRect(display, m_cells[static_cast<size_t>(m_selected - 1)].size, m_source, point.x,
                               point.y, kZoomPan, m_dragPoint)) {
                // The anchor moves only after a pan that took effect, so movements too small to
                // count add up until they pass the threshold.
                m_dragPoint = point;
                ShowOverlayRegion(m_display, m_sourceSize.cx, m_sourceSize.cy, m_source);
                RefreshSurfaceLocked();
                Invalidate(FALSE);
            }
        }
    }
    CDialog::OnMouseMove(flags, point);
}

BOOL CVideoDisplayDlg::OnMouseWheel(UINT flags, short delta, CPoint point) {
    if (!ZoomedIsPtz())
        return FALSE;
    const BYTE value = delta <= 0 ? kZoomInValue : kZoomOutValue;
    // Armed before the packets, so the zoom started by the wheel ends after two seconds at the
    // latest.
    StartStopTimer(2000);
    for (int i = 0; i < 8; ++i)
        SendDomePacket(kDomeMove, value, 0);
    return CDialog::OnMouseWheel(flags, delta, point);
}

BOOL CVideoDisplayDlg::OnSetCursor(CWnd* wnd, UINT hitTest, UINT message) {
    if (m_search && m_search->HasSearchPanel() && GetSelectedCell() != 0) {
        const int tool = m_search->GetMouseTool();
        if (tool == 0 || tool == 1) {
            ShowCursorById(tool == 0 ? kCursorZoomIn : kCursorZoomOut);
            // TRUE ends the cursor handling here; passing the message on would let the default
            // cursor replace this one.
            return TRUE;
        }
    }
    return CDialog::OnSetCursor(wnd, hitTest, message);
}
