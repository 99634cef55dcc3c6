/*
 * Shows up to kCells picture holders in a square grid on one video surface, with one of them
 * enlarged on request. The grid side, the visibility mask, the mode flags and the zoomed cell
 * decide what shows; ApplyLayout turns them into a role, a holder and a place for each surface
 * cell. It then ties each shown holder to the surface cell of its own index, after which pictures
 * go from holder to surface directly. OnDrawItem adds texts and logos from the stored roles. A
 * method that changes the state must therefore run ApplyLayout afterwards, then invalidate.
 */
#include "source/center/liveview/windows/PopupViewerFrame.h"

#include "platform/imaging/DibEx.h"
#include "platform/imaging/ImageExport.h"
#include "platform/ui/DC.h"
#include "platform/ui/Keys.h"
#include "platform/ui/Messages.h"
#include "source/center/liveview/LiveViewOwner.h"
#include "source/center/liveview/MosaicState.h"
#include "source/center/liveview/VideoCellClick.h"
#include "source/center/liveview/windows/PopupViewerFrameSurface.h"
#include "source/center/liveview/windows/PopupViewerHost.h"
#include "source/center/session/CurrentSite.h"
#include "source/center/session/ServiceManager.h"
#include "source/center/session/SiteContext.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Posted to the frame when a refreshed cell may answer the main window's pending zoom request.
constexpr UINT WM_CHECK_ZOOM_REQUEST = WM_USER + 0x182;

// Template 182: an empty dialog whose OK and Cancel buttons are hidden.
constexpr ui::DlgItem kItems[] = {
    {ui::Ctl::Button, IDOK, 0, 0, 50, 14, "OK", BS_DEFPUSHBUTTON},
    {ui::Ctl::Button, IDCANCEL, 0, 0, 50, 14, "Cancel", 0},
};
constexpr ui::DlgTemplate kTemplate{
    CPopupViewerFrame::IDD, 0, 0, 320, 240, nullptr, WS_POPUP, nullptr, 0, kItems};

// The logos tried in turn for empty cells, relative to the working folder.
constexpr const char* kLogoNames[] = {"Image/RX9Logo", "Image/MQ3Logo", "Image/ZTLogo"};

} // namespace

// The surface object exists from here on, but its window is made in OnInitDialog; until then
// ApplyLayout and InvalidateFrame leave it alone. The skin is asked for once, and without a host
// the frame counts as unskinned.
CPopupViewerFrame::CPopupViewerFrame(const Holders& holders, CellRects& rects, ILiveViewOwner* owner,
                                     IPopupViewerHost* host, CWnd* parent)
    : CDialog(kTemplate, parent), m_holders(holders), m_rects(rects), m_owner(owner), m_host(host),
      m_skinned(host && host->IsSkinned()), m_surface(std::make_unique<Surface>(*this)),
      m_logo(std::make_unique<CDibEx>()) {
    // -1 means no holder; a zero here would name holder 0.
    m_roleHolder.fill(-1);
    MapMessage(WM_CHECK_ZOOM_REQUEST, &CPopupViewerFrame::OnCheckZoomRequest);
}

CPopupViewerFrame::~CPopupViewerFrame() {
    // Each holder keeps a plain pointer to the surface and may be given a picture on the decode
    // thread, so all are detached before the surface is destroyed with the members.
    for (CPopupImageViewer* h : m_holders)
        if (h)
            h->SetPresenter(nullptr, -1);
    // Done here rather than left to the base class, whose destructor runs after the surface and
    // the logo are gone.
    DestroyWindow();
}

BOOL CPopupViewerFrame::Create(CWnd* parent) {
    return CDialog::Create(parent ? parent : m_pParentWnd);
}

BOOL CPopupViewerFrame::OnInitDialog() {
    CDialog::OnInitDialog();
    CRect client;
    GetClientRect(&client);
    if (!m_surface->Create(WS_CHILD | WS_VISIBLE, client, this, IDC_POPUP_VIEW))
        return FALSE;
    m_surface->SetBackgroundColor(RGB(0, 0, 0));
    // Starts at the origin with the client's size; MoveFrame later stores the rectangle the window
    // is moved to. Layout takes only width and height from it.
    m_normalArea = CRect(0, 0, client.Width(), client.Height());
    // Must follow the surface's Create, since ApplyLayout returns early while the surface has no
    // window.
    LayoutCells(m_normalArea);
    return TRUE;
}

BOOL CPopupViewerFrame::PreTranslateMessage(MSG* msg) {
    // Escape never closes the frame.
    if (msg && msg->message == WM_KEYDOWN && msg->wParam == VK_ESCAPE)
        return TRUE;
    return CDialog::PreTranslateMessage(msg);
}

void CPopupViewerFrame::OnSize(UINT type, int cx, int cy) {
    CDialog::OnSize(type, cx, cy);
    // Size messages can arrive while the dialog is being created, before the surface has its
    // window. Only the surface is resized here; the cells keep their rectangles until LayoutCells
    // runs.
    if (m_surface && m_surface->GetSafeHwnd())
        m_surface->MoveWindow(0, 0, cx, cy, FALSE);
}

CRect CPopupViewerFrame::Area() const {
    return m_fullScreen ? m_fullArea : m_normalArea;
}

// Answers the grid rectangle of position n, not the enlarged one and not the place a playback cell
// was packed into. An index out of range gives an empty rectangle.
RECT CPopupViewerFrame::GetCellRectangle(int n) const {
    if (n < 0 || n >= kCells)
        return RECT{};
    return m_cellRects[n];
}

// --- layout ---

void CPopupViewerFrame::LayoutCells(const CRect& area) {
    // The side is a divisor below, so anything under 1 counts as 1.
    const int side = std::max(m_side, 1);
    // Whole pixels only: 640 x 480 at side 3 gives cells of 213 x 160 and leaves one column at the
    // right uncovered. Cell 5 is then column 2, row 1, at (426, 160).
    const int w = area.Width() / side, h = area.Height() / side;
    for (int i = 0; i < side * side && i < kCells; ++i) {
        const int left = w * (i % side), top = h * (i / side);
        m_cellRects[i] = CRect(left, top, left + w, top + h);
        m_rects[i] = m_cellRects[i];
    }
    // A new layout ends the zoom without the steps SelectCell takes on leaving a cell. A caller
    // that wants those steps, or wants the zoom back, has to call SelectCell itself.
    m_zoomed = -1;
    ApplyLayout();
}

void CPopupViewerFrame::LoadEmptyCellLogo() {
    // Emptied first, so a single-cell grid or a failed load leaves no old logo behind; OnDrawItem
    // then draws nothing in logo cells.
    m_logo->Empty();
    if (m_side <= 1)
        return;
    for (const char* name : kLogoNames) {
        char path[64];
        std::snprintf(path, sizeof path, "%s%d.bmp", name, 4);
        if (m_logo->ReadDib(path))
            return;
    }
}

void CPopupViewerFrame::SetGrid(int side) {
    // A side other than 2, 3 or 4 leaves the visibility mask as it was.
    m_side = side;
    if (side == 2)
        m_visible = 0xF;
    else if (side == 3)
        m_visible = 0x1FF;
    else if (side == 4)
        m_visible = 0xFFFF;
    // Comes before LayoutCells, which would forget the zoomed cell; this way its holder still gets
    // its zoom box and full width reset.
    SelectCell(-1);
    LayoutCells(Area());
    LoadEmptyCellLogo();
    ResetCells(true);
}

void CPopupViewerFrame::AutoGrid() {
    const int count = popupview::BitCount(m_visible);
    // The smallest side from 2 to 4 that holds the count: 4 visible cells give 2, 5 give 3, 10
    // give 4.
    const int side = count <= 4 ? 2 : count <= 9 ? 3 : 4;
    // A zoom forces the full layout even at the same side, because LayoutCells is what ends it.
    // Otherwise the rectangles still hold and only the roles are worked out again.
    if (side != m_side || m_zoomed >= 0) {
        m_side = side;
        LayoutCells(Area());
        LoadEmptyCellLogo();
    } else {
        ApplyLayout();
    }
}

void CPopupViewerFrame::SetCellVisible(int cell, bool on) {
    if (cell < 0 || cell >= kCells)
        return;
    if (on)
        m_visible |= 1u << cell;
    else
        m_visible &= ~(1u << cell);
    AutoGrid();
}

// Keeps side and zoom. With an empty mask the positions turn to logos, unless a cell is zoomed or
// the fixed division is on.
void CPopupViewerFrame::ClearMask() {
    m_visible = 0;
    ApplyLayout();
    InvalidateFrame(true);
}

void CPopupViewerFrame::SetFixedDivision(bool on) {
    m_fixedDivision = on;
    if (on) {
        // The mask is filled to match the grid, for example 0x1FF for side 3; another side keeps
        // its mask. Switching off empties it, so cells must be made visible again one by one.
        m_visible = m_side == 2 ? 0xF : m_side == 3 ? 0x1FF : m_side == 4 ? 0xFFFF : m_visible.load();
        LayoutCells(Area());
        ResetCells(true);
    } else {
        m_visible = 0;
        ApplyLayout();
    }
}

void CPopupViewerFrame::SetCurrentChannel(int channel) {
    // Pictures of the former channel are dropped only on a real change, so repeating the call does
    // not blank the cells.
    if (channel != m_currentChannel)
        ResetCells(true);
    m_currentChannel = channel;
}

int CPopupViewerFrame::GetViewerChannel(int n) const {
    const CPopupImageViewer* h = Holder(n);
    return h ? h->GetCamera() : -1;
}

void CPopupViewerFrame::MoveFrame(const RECT& rect) {
    const CRect r(rect);
    const bool changed = r != m_normalArea;
    m_normalArea = r;
    // In full screen the window stays where it is; the stored rectangle is used when
    // SetFullScreen(false) asks Area().
    if (m_hWnd && !m_fullScreen)
        MoveWindow(&r, TRUE);
    // An unchanged rectangle skips the layout, so a repeated call does not end a zoom.
    if (changed)
        LayoutCells(CRect(0, 0, r.Width(), r.Height()));
}

void CPopupViewerFrame::ApplyLayout() {
    Surface* s = m_surface.get();
    if (!s || !s->GetSafeHwnd())
        return;
    // The whole plan is made in local arrays first; the surface and the holders are touched only
    // in the two passes at the end.
    std::array<Role, kCells> roles{};
    std::array<int, kCells> holderOf{};
    std::array<CRect, kCells> places{};
    holderOf.fill(-1);
    const int positions = std::min(m_side * m_side, kCells);
    // Read once, so that all the loops below work from the same mask even if it changes meanwhile.
    const uint32_t visible = m_visible;
    const int zoomed = m_zoomed;
    // A zoomed cell is the only one with a role; the others stay at None and are detached and
    // cleared below.
    if (zoomed >= 0 && zoomed < kCells) {
        roles[zoomed] = Role::Holder;
        holderOf[zoomed] = zoomed;
        places[zoomed] = m_zoomRect;
    } else if (m_liveMode || m_fixedDivision) {
        // Holder i shows in position i; an empty live position shows the logo.
        for (int i = 0; i < positions; ++i) {
            places[i] = m_cellRects[i];
            if (m_fixedDivision || (visible >> i) & 1u) {
                roles[i] = Role::Holder;
                holderOf[i] = i;
            } else {
                roles[i] = Role::Logo;
            }
        }
    } else {
        // Playback: the visible holders fill the positions in cell order, the logo the rest.
        int position = 0;
        // With cells 1 and 6 visible at side 2, holder 1 takes position 0 and holder 6 position 1;
        // cells 0 and 2, the first without a role, carry the logo at positions 2 and 3. Only the
        // place moves: a holder keeps the surface cell of its own index.
        for (int i = 0; i < kCells && position < positions; ++i)
            if ((visible >> i) & 1u) {
                roles[i] = Role::Holder;
                holderOf[i] = i;
                places[i] = m_cellRects[position++];
            }
        for (int i = 0; i < kCells && position < positions; ++i)
            if (roles[i] == Role::None) {
                roles[i] = Role::Logo;
                places[i] = m_cellRects[position++];
            }
    }
    for (int i = 0; i < kCells; ++i) {
        // Detached before the cell is cleared, or a picture arriving in between could fill it
        // again.
        if (CPopupImageViewer* h = m_holders[i]; h && roles[i] != Role::Holder)
            h->SetPresenter(nullptr, -1);
        if (roles[i] != Role::Holder)
            s->ClearCell(i);
        m_roles[i] = roles[i];
        m_roleHolder[i] = holderOf[i];
        s->SetCellRect(i, roles[i] == Role::None ? nullptr : &places[i]);
    }
    // A second pass, because SetPresenter hands over the holder's picture at once and the cell
    // must already have its new place.
    for (int i = 0; i < kCells; ++i)
        if (roles[i] == Role::Holder && m_holders[i])
            m_holders[i]->SetPresenter(s, i);
}

// --- cells and pictures ---

void CPopupViewerFrame::RefreshCell(int n, int) {
    if (n < 0 || n >= kCells)
        return;
    // The picture itself reached the surface through the holder; what is left is the frame's
    // own bookkeeping of the refresh.
    if (m_liveMode) {
        const int zoomed = m_zoomed;
        // While a cell is zoomed, refreshes of the others are not recorded.
        if (zoomed >= 0 && n != zoomed)
            return;
        m_lastRefreshed = n;
        // The exchange lets one check wait in the queue at a time, however many pictures arrive.
        // Posting makes the selection run on the thread that owns the frame's window.
        if (zoomed < 0 && g_MosaicState.PendingZoom().load() != -1 && !m_zoomCheckPosted.exchange(true))
            PostMessage(WM_CHECK_ZOOM_REQUEST);
        return;
    }
    if (m_fixedDivision && m_zoomed < 0) {
        const int positions = std::min(m_side * m_side, kCells);
        // Steps through the positions and wraps: 0, 1, 2, 3, 0 at side 2.
        int next = m_rotation + 1;
        if (next >= positions)
            next = 0;
        m_rotation = next;
    }
}

LRESULT CPopupViewerFrame::OnCheckZoomRequest(WPARAM, LPARAM) {
    // Cleared before the check, so a refresh that comes during it can post another.
    m_zoomCheckPosted = false;
    CheckZoomRequest();
    return 0;
}

// A zoom the main window asked for is carried out once the cell of that site and camera shows.
void CPopupViewerFrame::CheckZoomRequest() {
    if (!m_liveMode || m_zoomed >= 0)
        return;
    const int request = g_MosaicState.PendingZoom().load();
    const int a = m_lastRefreshed;
    const CPopupImageViewer* h = Holder(a);
    if (request == -1 || !h)
        return;
    // The request packs the camera in the low four bits and the site above them: site 3, camera 5
    // is 3 * 16 + 5 = 53. Without a match it stays pending for a later refresh.
    if ((request & 0xF) == h->GetCamera() && (request >> 4) == h->GetSite()) {
        SelectCell(a);
        g_MosaicState.ClearPendingZoom();
    }
}

void CPopupViewerFrame::ResetCells(bool erase) {
    for (CPopupImageViewer* h : m_holders)
        if (h)
            h->ResetImage();
    InvalidateFrame(erase);
}

void CPopupViewerFrame::ResetOtherCells(int n, bool erase) {
    const CPopupImageViewer* kept = Holder(n);
    // Cell n is spared only if its holder is on the current channel; otherwise it is reset like
    // the rest.
    const bool keep = kept && kept->GetCamera() == m_currentChannel;
    for (int i = 0; i < kCells; ++i)
        if (m_holders[i] && !(keep && i == n))
            m_holders[i]->ResetImage();
    InvalidateFrame(erase);
}

void CPopupViewerFrame::ResetLayout() {
    m_visible = 0;
    // Set directly, so the SelectCell call below finds no cell to leave and posts no leave
    // message. Live mode is also set before that call, which makes it drop all pictures.
    m_zoomed = -1;
    m_side = 1;
    m_rotation = 0;
    m_fullScreen = m_ptzActive = m_stopPending = m_fixedDivision = m_painted = false;
    m_liveMode = true;
    m_playing = false;
    m_panning = false;
    for (CPopupImageViewer* h : m_holders)
        if (h)
            h->ResetZoom();
    m_fullArea = CRect(0, 0, 1024, 768);
    SelectCell(-1);
    LayoutCells(m_normalArea);
}

void CPopupViewerFrame::InvalidateFrame(bool erase) {
    if (m_hWnd)
        Invalidate(erase);
    if (m_surface && m_surface->GetSafeHwnd())
        m_surface->Invalidate(FALSE);
}

// Enlarges cell n, or returns to the grid for -1; an n past the last cell counts as -1. The order
// matters: the zoom rectangle is found first, the old cell is left while m_zoomed still names it,
// and only then is the new one stored and laid out.
void CPopupViewerFrame::SelectCell(int n) {
    const CRect area = Area();
    if (n >= kCells)
        n = -1;
    if (m_liveMode) {
        m_zoomRect = CRect(0, 0, area.Width(), area.Height());
    } else if (const CPopupImageViewer* h = Holder(n); h && h->HasImage()) {
        const SIZE size = h->GetImageSize();
        const int w = size.cx;
        // Pictures wider than 584 are shown at double height. For 704 x 240 in a 640 x 480 area
        // the height becomes 480, the left edge -32 is held at 0 and the right edge 672 at 640.
        const int hh = w > 584 ? 2 * size.cy : size.cy;
        if (m_fullScreen) {
            m_zoomRect = CRect(0, 0, area.Width(), area.Height());
        } else {
            const int left = (area.Width() - w) / 2, top = (area.Height() - hh) / 2;
            m_zoomRect = CRect(std::max(left, 0), top, std::min(left + w, 640), top + hh);
        }
    }
    const int z = m_zoomed;
    if (CPopupImageViewer* old = Holder(z)) {
        old->ResetZoom();
        if (!m_liveMode) {
            // Leaving a cell while playback stands still undoes its picture adjustments; during
            // play they stay.
            if (!m_playing)
                RestoreCell(z);
            CWnd* main = m_host ? m_host->GetMainWindow() : nullptr;
            // Sent, not posted: the main window has dealt with it before m_zoomed changes.
            if (main && !currentsite::IsSessionConnected())
                main->SendMessage(WM_VIEWER_CELL_SELECTED, static_cast<WPARAM>(z), 0);
        }
        // Switched off before the new cell is switched on, so selecting the same cell again ends
        // with full width on.
        old->SetFullWidth(false);
    }
    m_zoomed = n;
    if (m_liveMode) {
        if (n == -1)
            ResetCells(true);
        else if (CPopupImageViewer* h = Holder(n))
            h->SetFullWidth(true);
        ApplyLayout();
        InvalidateFrame(true);
        if (n == -1 && z >= 0) {
            // The main window hears that the cell left its zoom (wparam -1, with the cell's site
            // and camera), so that its mosaic and the PTZ panel of the enlarged camera follow.
            VideoCellClick left{2};
            if (const CPopupImageViewer* h = Holder(z))
                left.picture = VideoCellClick::LivePicture(h->GetSite(), h->GetCamera());
            CWnd* main = m_host ? m_host->GetMainWindow() : nullptr;
            if (main && main->GetSafeHwnd())
                main->PostMessage(WM_VIDEO_CELL_CLICK, static_cast<WPARAM>(-1),
                                  static_cast<LPARAM>(left.Pack()));
        } else {
            NotifyMainWindow(n, 2);
        }
        return;
    }
    // Only running playback drops its pictures on return to the grid; a paused one keeps them.
    if (m_playing && n == -1)
        ResetCells(false);
    if (CPopupImageViewer* h = Holder(n))
        h->SetFullWidth(true);
    ApplyLayout();
    InvalidateFrame(true);
    if (m_host && m_host->IsSearchPanelShown())
        m_host->LockForPlayback(n != -1 ? 1 : 0);
}

void CPopupViewerFrame::SetFullScreen(bool on) {
    if (on == m_fullScreen)
        return;
    m_settling = true;
    m_fullScreen = on;
    const CRect area = Area();
    // SelectCell leaves this rectangle in force for a playback cell without a picture.
    m_zoomRect = CRect(0, 0, area.Width(), area.Height());
    if (m_hWnd)
        MoveWindow(&area, TRUE);
    // Saved because LayoutCells resets it. As SelectCell then sees no old cell, the holder keeps
    // its zoom box and adjustments across the switch.
    const int z = m_zoomed;
    LayoutCells(CRect(0, 0, area.Width(), area.Height()));
    SelectCell(z);
    if (m_hWnd) {
        SetWindowPos(on ? &wndTopMost : &wndNoTopMost, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        ShowWindow(SW_SHOWNOACTIVATE);
        SetTimer(kSettleTimer, 1);
    }
    InvalidateFrame(true);
}

int CPopupViewerFrame::AdjustSelectedCell(int command) {
    CPopupImageViewer* h = Holder(m_zoomed);
    if (!h)
        return 0;
    const bool changed = h->AdjustImage(command);
    InvalidateFrame(false);
    return changed ? 1 : 0;
}

void CPopupViewerFrame::SetCellAdjustLevel(int n, int value) {
    // 100 is neutral: 130 becomes level 30, and 70 becomes -30.
    if (CPopupImageViewer* h = Holder(n))
        h->SetBrightnessLevel(value - 100);
}

void CPopupViewerFrame::SetCellSmoothSharp(int n, int value) {
    constexpr int kNeutral = 100, kStep = 5;
    // One filter step per 5 units, cut toward zero: 125 sharpens by 5, 90 smooths by 2, and 96 to
    // 104 give 0.
    if (CPopupImageViewer* h = Holder(n))
        h->SetSmoothSharp((value - kNeutral) / kStep);
}

void CPopupViewerFrame::RestoreCell(int n) {
    if (CPopupImageViewer* h = Holder(n))
        h->RestoreOriginal();
}

void CPopupViewerFrame::ZoomSelectedCell(bool in, bool reset) {
    const CPopupImageViewer* h = Holder(m_zoomed);
    if (!h)
        return;
    const SIZE size = h->GetImageSize();
    // Pictures wider than 384 are not resized by this command.
    if (size.cx > 384)
        return;
    const CRect area = Area();
    const int W = area.Width(), H = area.Height();
    CRect& z = m_zoomRect;
    if (in) {
        // Each step adds 80 to the width and 60 to the height. A 320 x 240 picture centred in 640
        // x 480 goes from (160, 120, 480, 360) to (120, 90, 520, 390) and fills the area after
        // four steps; the next call with reset returns it to picture size.
        if (z.Width() < W && z.Height() < H)
            z = CRect(std::max<int>(z.left - 40, 0), z.top - 30, std::min<int>(z.right + 40, W),
                      z.bottom + 30);
        else if (reset)
            z = CRect((W - size.cx) / 2, (H - size.cy) / 2, W - (W - size.cx) / 2, H - (H - size.cy) / 2);
    } else {
        // The reverse way: shrinks until either side is down to the picture's, and with reset the
        // next call jumps to the whole area.
        if (z.Width() > size.cx && z.Height() > size.cy)
            z = CRect(z.left + 40, z.top + 30, z.right - 40, z.bottom - 30);
        else if (reset)
            z = CRect(0, 0, W, H);
    }
    ApplyLayout();
    InvalidateFrame(false);
}

bool CPopupViewerFrame::HasCellImage(int n) const {
    const CPopupImageViewer* h = Holder(n);
    return h && h->HasImage();
}

std::string CPopupViewerFrame::GetCellCaption(int n) const {
    const CPopupImageViewer* h = Holder(n);
    return h ? h->GetCaption() : std::string();
}

std::string CPopupViewerFrame::GetCellTimeText(int n) const {
    const CPopupImageViewer* h = Holder(n);
    return h ? h->GetTimeText() : std::string();
}

int CPopupViewerFrame::GetCellSequenceNumber(int n) const {
    const CPopupImageViewer* h = Holder(n);
    return h ? h->GetSequenceNumber() : 0;
}

SIZE CPopupViewerFrame::GetCellImageSize(int n) const {
    const CPopupImageViewer* h = Holder(n);
    return h ? h->GetImageSize() : SIZE{0, 0};
}

// Answers 0 only without a holder. A 1 may still come with a null buffer, when there is no
// picture, no target area, no memory or the resize failed, so the caller must test it. A buffer
// that is returned comes from malloc and is the caller's to free.
int CPopupViewerFrame::GetCellImage(int n, BYTE** buffer, SIZE* size, const CImageExport* exporter) const {
    const CPopupImageViewer* h = Holder(n);
    if (!h)
        return 0;
    const CRect target = n == m_zoomed ? CRect(m_zoomRect) : CRect(m_rects[n]);
    // Filled in before the buffer is looked at, so a call with a null buffer serves to ask the
    // size alone.
    if (size)
        *size = SIZE{target.Width(), target.Height()};
    if (!buffer)
        return 1;
    *buffer = nullptr;
    int bw = 0, bh = 0;
    const std::vector<BYTE> box = h->CopyZoomBox(bw, bh);
    const int tw = target.Width(), th = target.Height();
    if (box.empty() || tw <= 0 || th <= 0)
        return 1;
    auto* out = static_cast<BYTE*>(std::malloc(static_cast<size_t>(tw) * th * 4 + 1024));
    CImageExport local;
    const CImageExport& ex = exporter ? *exporter : local;
    if (out && !ex.Resize(box.data(), out, bw, bh, tw, th)) {
        std::free(out);
        out = nullptr;
    }
    *buffer = out;
    return 1;
}

// --- painting: the surface paints the pictures, the frame the texts and logos ---

void CPopupViewerFrame::OnDrawItem(int id, LPDRAWITEMSTRUCT dis) {
    if (id != IDC_POPUP_VIEW || !dis || dis->itemID >= static_cast<UINT>(kCells)) {
        CDialog::OnDrawItem(id, dis);
        return;
    }
    const int i = static_cast<int>(dis->itemID);
    CDC* dc = dis->pDC;
    const CRect r(dis->rcItem);
    if (m_roles[i] == Role::Logo) {
        if (!m_logo->IsEmpty()) {
            const SIZE s = m_logo->GetDimensions();
            dc->StretchDib(r.left, r.top, r.Width(), r.Height(), *m_logo, 0, 0, s.cx, s.cy, SRCCOPY);
        }
        return;
    }
    // The item number is the surface cell, and m_roleHolder gives the holder ApplyLayout put
    // there.
    const CPopupImageViewer* h = Holder(m_roleHolder[i]);
    if (m_roles[i] != Role::Holder || !h)
        return;
    if (dis->itemData)
        m_painted = true;
    CellTextContext context;
    context.currentScreen = g_MosaicState.IsCurrentScreen();
    context.searchLayout = g_MosaicState.IsSearchLayout();
    // Without notices the context keeps its defaults: site -1 and no watermark proof.
    if (m_notices) {
        context.currentSite = m_notices->CurrentSite();
        context.showWatermark = m_notices->WatermarkCheck();
    }
    context.skinned = m_skinned;
    context.division = m_side * m_side;
    context.playbackMoves = context.searchLayout && PlaybackMoves(m_playback);
    // The zoomed cell asks for large text, which PaintTexts grants in height (18 instead of 10)
    // only on the current screen.
    h->PaintTexts(dc, r, i == m_zoomed, context);
}

// The frame keeps ownership; the pointer is good only as long as the frame lives.
ui::VideoSurface* CPopupViewerFrame::GetSurface() {
    return m_surface.get();
}
