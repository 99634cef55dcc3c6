/*
 * Routes each decoded picture to the cell that shows it and keeps the cells' rectangles, either
 * for sixteen holders painted by one frame or for a single display window. CreateViewers picks the
 * mode from the owner, and nearly every other method branches on it. The camera mask is the shared
 * state: SetCameras stores it, Relayout turns it and the stored areas into rectangles, and
 * single-window pictures outside the mosaic carry it along. ShowFrame holds the viewers lock
 * shared during routing, while making and destroying viewers takes it alone.
 */
#include "source/center/liveview/windows/PopupViewerManager.h"

#include "platform/base/CriticalSection.h"
#include "platform/ui/UiThread.h"
#include "source/center/liveview/MosaicMasks.h"
#include "source/center/liveview/windows/PopupViewerHost.h"
#include "source/center/liveview/windows/VideoDisplayDlg.h"
#include "source/center/session/ServiceManager.h"
#include "source/center/session/SiteContext.h"
#include "source/center/session/SiteSetupStore.h"

#include <algorithm>

CPopupViewerManager::CPopupViewerManager(ILiveViewOwner* owner, IPopupViewerHost* host)
    : m_owner(owner), m_host(host) {
    g_MosaicState.SetPopupFrame(nullptr);
    m_notices.SetCurrentSite(g_nCurSite);
    g_SiteContexts.WatchCurrentSlot(this);
}

// The watch ends first, so the site contexts no longer point at a manager whose viewers are being
// torn down.
CPopupViewerManager::~CPopupViewerManager() {
    g_SiteContexts.UnwatchCurrentSlot(this);
    DestroyViewers();
}

void CPopupViewerManager::OnCurrentSlot(int slot) {
    m_notices.SetCurrentSite(slot);
}

// The pointer is also kept here because CreateViewers hands it to a frame made later.
void CPopupViewerManager::UsePlayback(const IPlaybackControl* playback) {
    m_playback = playback;
    if (m_frame)
        m_frame->UsePlayback(playback);
}

void CPopupViewerManager::SetDisplayFactory(std::function<std::unique_ptr<ISingleWindowDisplay>()> factory) {
    m_displayFactory = std::move(factory);
}

// Null for a cell outside 0 to 15 and for a holder not made yet. The picture routes rely on this
// to drop a picture, for instance when the mosaic mapping answers -1.
CPopupImageViewer* CPopupViewerManager::GetHolder(int cell) const {
    return cell >= 0 && cell < kCells ? m_holders[static_cast<size_t>(cell)].get() : nullptr;
}

// Can be called again: holders, frame and display that exist are kept, and only what is absent is
// made. The mode is read anew each time, and without an owner it is single-window.
void CPopupViewerManager::CreateViewers() {
    std::lock_guard guard(m_viewersLock);
    m_popupMode = m_owner && m_owner->IsPopupViewerMode();
    if (!m_popupMode) {
        if (!m_display && m_displayFactory)
            m_display = m_displayFactory();
        // Stays null when there is no factory or the factory fails; ShowInSingleWindow then drops
        // its pictures.
        m_window = m_display ? &m_display->Window() : nullptr;
        if (m_window)
            m_window->UseNotices(&m_notices);
        return;
    }
    CPopupViewerFrame::Holders holders{};
    for (int i = 0; i < kCells; ++i) {
        auto& h = m_holders[static_cast<size_t>(i)];
        if (!h)
            h = std::make_unique<CPopupImageViewer>(m_owner);
        holders[static_cast<size_t>(i)] = h.get();
    }
    if (!m_frame) {
        CWnd* main = m_host ? m_host->GetMainWindow() : nullptr;
        auto frame = std::make_unique<CPopupViewerFrame>(holders, m_rects, m_owner, m_host, main);
        frame->UseNotices(&m_notices);
        frame->UsePlayback(m_playback);
        // A frame that could not be created is discarded here, so null is published below and a
        // later call tries again.
        if (frame->Create(main))
            m_frame = std::move(frame);
    }
    g_MosaicState.SetPopupFrame(m_frame.get());
}

// The published frame pointer is cleared before the frame goes, and the frame goes before the
// holders, because it was given plain pointers to them.
void CPopupViewerManager::DestroyViewers() {
    std::lock_guard guard(m_viewersLock);
    g_MosaicState.SetPopupFrame(nullptr);
    m_frame.reset();
    for (auto& h : m_holders)
        h.reset();
    if (m_display) {
        if (m_display->IsShownState())
            m_display->HideVideo();
        m_display.reset();
    }
    m_window = nullptr;
}

// Only stores the two areas. The cells take their new places at the next SetCameras, which runs
// Relayout.
void CPopupViewerManager::SetVideoRects(int left, int top, int right, int bottom, int searchLeft,
                                        int searchTop, int searchRight, int searchBottom) {
    m_videoArea = CRect(left, top, right, bottom);
    m_searchArea = CRect(searchLeft, searchTop, searchRight, searchBottom);
}

// --- pictures ---

void CPopupViewerManager::ShowFrame(LiveCellSlot slot, const CLivePicture& picture) {
    // Held until the picture has been handed over. Both routes may take the site context lock
    // inside it, so code that needs both locks must take this one first.
    std::shared_lock guard(m_viewersLock);
    if (m_popupMode)
        ShowInPopup(slot, picture);
    else
        ShowInSingleWindow(slot, picture);
}

void CPopupViewerManager::ShowInSingleWindow(LiveCellSlot slot, const CLivePicture& picture) {
    if (!m_display || !m_window)
        return;
    if (!g_bLanMode) {
        // Over a connected dial-up session the line has no room for the pictures. The session
        // may close meanwhile: the slot tables are read under their lock.
        std::lock_guard site(SiteContextLock());
        if (g_pCurSession && g_pCurSession->IsConnected())
            return;
    }
    const bool mosaic = g_MosaicState.IsCurrentScreen();
    // Playback comes with site -1. Outside the mosaic, cell 3 of site 0 or -1 passes the test
    // below and cell 3 of site 1 is dropped; in the mosaic, site 1 passes and -1 is dropped.
    const int cell = slot.cell;
    // The mosaic shows the sites' live pictures; outside it the cells are the first site's
    // cameras or the played ones, so a picture of another site has no cell there.
    if ((mosaic ? slot.site < 0 : slot.site > 0) || cell < 0 || cell >= kCells)
        return;
    if (!m_display->IsShownState()) {
        // The set-up empties the window's cells, so a picture that only prepares it is not shown.
        PrepareDisplay(cell);
        // On the user-interface thread the set-up has already run, so outside the mosaic the
        // picture goes on to be shown. On another thread it may only have been posted.
        if (mosaic || !ui::IsUiThread())
            return;
    }
    const WORD mask = mosaic ? g_wCurrentScreenMask.load() : m_cameraMask.load();
    // Outside the mosaic the site becomes -1, so the first site's pictures and played ones reach
    // the window in the same form.
    m_window->ShowCellPicture(LiveCellSlot{mosaic ? slot.site : -1, cell}, picture, mask);
}

void CPopupViewerManager::PrepareDisplay(int cell) {
    if (ui::IsUiThread()) {
        m_display->Prepare(cell);
        return;
    }
    // The window's set-up moves windows: the decode thread leaves it to the user-interface thread
    // (which may be waiting for the decode thread to end), once until it has run.
    if (m_preparePosted.exchange(true))
        return;
    // The exchange lets one caller through while a set-up is pending, so the cell prepared is that
    // of the picture that asked first. The window may have been shown by other means before this
    // runs, hence the second check. The weak pointer keeps the post from prolonging the display's
    // life.
    ui::PostToUiThread([this, weak = std::weak_ptr<ISingleWindowDisplay>(m_display), cell] {
        if (const auto display = weak.lock()) {
            m_preparePosted = false;
            if (!display->IsShownState())
                display->Prepare(cell);
        }
    });
}

void CPopupViewerManager::ShowInPopup(LiveCellSlot slot, const CLivePicture& picture) {
    CPopupViewerFrame* frame = m_frame.get();
    // Popup mode shows pictures only over the LAN.
    if (!g_bLanMode || !frame || slot.cell < 0)
        return;
    if (g_MosaicState.IsCurrentScreen()) {
        const int site = slot.site, c = slot.cell;
        if (site < 0 || site >= kMaxSiteContexts || c >= kCells)
            return;
        // The site's masks as of the picture's frame (the site may close while it is shown); a
        // picture that brings none (playback) takes them from the site's store, under its lock.
        uint16_t cellMask = picture.siteCellMask, cameraMask = picture.siteCameraMask;
        if (cellMask == 0 && cameraMask == 0) {
            std::lock_guard siteLock(SiteContextLock());
            const CSiteSetupStore* store = g_apSiteStore[site];
            if (!store)
                return;
            cellMask = store->m_wCameraMask2;
            cameraMask = store->m_wCameraMask1;
        }
        // Holders are filled by rank, not by mosaic cell: with cells 2, 4 and 5 on the screen, a
        // picture for cell 4 goes to holder 1.
        const popupview::MosaicPlace place =
            popupview::MapCurrentScreenCell(c, g_wCurrentScreenMask, cellMask, cameraMask);
        // A picture whose cell left the mosaic on its way has no holder: it is dropped.
        CPopupImageViewer* holder = GetHolder(place.cell);
        if (!holder)
            return;
        if (!holder->IsPrepared()) {
            holder->Prepare("", m_rects[static_cast<size_t>(place.cell)], nullptr, place.camera);
            holder->SetSite(site);
            holder->SetDecoderSlot(c);
            return; // a picture that only prepares its holder is not shown
        }
        // Any other value was left by the route outside the mosaic, which stores a camera or
        // channel here.
        if (holder->GetCell() != -1) {
            holder->SetCell(-1);
            holder->SetCamera(place.camera);
        }
        holder->SetSite(site);
        holder->SetCamera(place.camera);
        holder->SetDecoderSlot(c);
        // While one cell is zoomed, pictures for the others are dropped, but their holders' site,
        // camera and decoder slot have already been brought up to date above.
        const int zoomed = frame->GetSelectedCell();
        if (zoomed == -1 || zoomed == place.cell) {
            holder->AddFrame(picture, "");
            frame->RefreshCell(place.cell, 1);
        }
        return;
    }
    const bool fixed = frame->IsFixedDivision();
    const int zoomed = frame->GetSelectedCell();
    // In a fixed division with nothing zoomed, the frame chooses the cell and the picture's own
    // cell number is ignored.
    const bool rotating = fixed && zoomed == -1;
    // Outside the mosaic a cell is the first site's camera or a played one (the rotation takes
    // whatever comes), so a picture of another site has no holder.
    if (!rotating && slot.site > 0)
        return;
    const int n = rotating ? frame->GetRotationCell() : slot.cell;
    CPopupImageViewer* holder = GetHolder(n);
    if (!holder)
        return;
    // Unlike in the mosaic, the picture that prepares a holder is shown at once, even if another
    // cell is zoomed.
    if (!holder->IsPrepared()) {
        holder->Prepare("", m_rects[static_cast<size_t>(n)], nullptr, n);
        holder->SetSite(g_nCurSite);
        holder->SetCell(n);
        holder->SetDecoderSlot(n);
        holder->AddFrame(picture, "");
        frame->RefreshCell(n, 1);
        return;
    }
    const int channel = frame->GetCurrentChannel();
    holder->SetSite(g_nCurSite);
    holder->SetCell(fixed ? channel : n);
    holder->SetDecoderSlot(fixed ? channel : n);
    // With nothing zoomed each picture is kept. In a free division with cell 5 zoomed, a picture
    // for cell 5 is kept and one for cell 6 dropped; in a fixed division the zoomed cell is
    // compared with the current channel instead.
    if (zoomed == -1 || (!fixed && n == zoomed) || (fixed && zoomed == channel)) {
        holder->AddFrame(picture, "");
        // While the full-screen change settles, the holder still takes the picture and only the
        // repaint is left out.
        if (!frame->IsFullScreenSettling())
            frame->RefreshCell(n, 1);
    }
}

// --- cameras and layout ---

void CPopupViewerManager::Relayout() {
    // The side is at least 1 even for an empty mask, so the divisions below hold. Five cameras in
    // popup mode on an 800 x 600 area give side 3, w = 800 / 3 - 6 = 260 and h = 194. Position 4
    // then becomes (266, 200, 532, 400): the 6 pixels are added back, so neighbouring cells touch.
    const int a = popupview::GridSide(popupview::BitCount(m_cameraMask), m_popupMode);
    const bool search = g_MosaicState.IsSearchLayout();
    const CRect area = search ? m_searchArea : m_videoArea;
    const int w = area.Width() / a - 6, h = area.Height() / a - 6;
    // The rectangles start at 0, 0, so the frame itself has to carry the area's offset.
    if (m_popupMode && m_frame)
        m_frame->MoveFrame(area);
    const auto place = [&](int position) {
        const int left = (w + 6) * (position % a), top = (h + 6) * (position / a);
        return RECT{left, top, left + w + 6, top + h + 6};
    };
    // In the search layout a rectangle belongs to a grid position; the mask counts only through
    // the grid's side.
    if (search) {
        for (int j = 0; j < a * a && j < kCells; ++j)
            m_rects[static_cast<size_t>(j)] = place(j);
        return;
    }
    // Here a rectangle belongs to a camera, and the cameras that are on close up without gaps:
    // with cameras 1 and 3, camera 1 gets position 0 and camera 3 position 1. Entries of other
    // cameras keep their old values.
    int k = 0;
    const uint16_t mask = m_cameraMask;
    for (int camera = 0; camera < kCells; ++camera)
        if ((mask >> camera) & 1u)
            m_rects[static_cast<size_t>(camera)] = place(k++);
}

void CPopupViewerManager::SetCameras(uint16_t mask) {
    // Stored before Relayout, which reads the mask for the grid and the places.
    m_cameraMask = mask;
    Relayout();
    if (!m_popupMode) {
        if (!m_display)
            return;
        if (const int selected = m_display->GetSelectedCell(); selected != 0) {
            m_display->ClearSelection(selected);
            m_display->SetTextHeight(kUnzoomedTextHeight);
        }
        // A window not shown yet is passed over; ShowInSingleWindow hands it the mask with each
        // picture.
        if (m_display->IsShownState())
            m_display->SetCameraMask(mask);
        return;
    }
    CPopupViewerFrame* frame = m_frame.get();
    if (!frame)
        return;
    // Outside the LAN mosaic holder i stands for camera i, so the mask's bits are the visibility.
    if (!g_bLanMode || !(g_MosaicState.IsCurrentScreen())) {
        for (int i = 0; i < kCells; ++i)
            frame->SetCellVisible(i, (mask >> i) & 1u);
        return;
    }
    // The mosaic: the placed cells take holders 0, 1, 2 ... with the site and camera each shows.
    for (int i = 0; i < kCells; ++i)
        frame->SetCellVisible(i, false);
    int i = 0;
    for (int j = 0; j < kCells; ++j) {
        if (!((mask >> j) & 1u))
            continue;
        frame->SetCellVisible(i, true);
        // The lowest site slot whose cell mask contains cell j wins; g_nSiteTop itself is included
        // in the search.
        int site = -1;
        for (int s = 0; s <= g_nSiteTop && s < kMaxSiteContexts; ++s)
            if (g_apSiteStore[s] && ((g_apSiteStore[s]->m_wCameraMask2 >> j) & 1u)) {
                site = s;
                break;
            }
        if (site < 0)
            continue;
        const CSiteSetupStore& store = *g_apSiteStore[site];
        // A site's cells and selected cameras are paired in order. With cells 2 and 4 and cameras
        // 0 and 3, cell 4 is the site's second and shows camera 3.
        const int r = liveview::CountBitsUpTo(store.m_wCameraMask2, j);
        const int camera = liveview::NthSetBit(store.m_wCameraMask1, r);
        // A cell whose site selected too few cameras shows none, not the camera of the cell before.
        if (CPopupImageViewer* holder = GetHolder(i))
            holder->SetSiteCamera(camera < kCells ? camera : -1, site);
        ++i;
    }
    frame->InvalidateFrame(false);
}

void CPopupViewerManager::AddCamera(int camera) {
    if (camera < 0 || camera >= kCells)
        return;
    if (!m_popupMode && m_display)
        m_display->SetDivisionForCameras(1);
    const uint16_t bit = static_cast<uint16_t>(1u << camera);
    if (m_cameraMask & bit)
        return;
    // SetCameras comes before SetDivision, which in popup mode ignores its argument and counts the
    // new mask: adding camera 4 to cameras 0 to 3 makes five, so the division goes from 4 to 9.
    SetCameras(static_cast<uint16_t>(m_cameraMask | bit));
    if (m_popupMode)
        SetDivision(0);
}

void CPopupViewerManager::RemoveCamera(int camera) {
    if (camera < 0 || camera >= kCells)
        return;
    if (!m_popupMode && m_display)
        m_display->SetDivisionForCameras(1);
    const uint16_t bit = static_cast<uint16_t>(1u << camera);
    if (!(m_cameraMask & bit))
        return;
    // Same order as in AddCamera: going from five cameras to four brings the division back from 9
    // to 4.
    SetCameras(static_cast<uint16_t>(m_cameraMask & ~bit));
    if (m_popupMode)
        SetDivision(0);
}

void CPopupViewerManager::SetDivision(int division) {
    if (!m_popupMode) {
        m_division = division;
        if (m_display)
            m_display->SetLiveDivision(division);
        return;
    }
    m_division = popupview::DivisionForCount(popupview::BitCount(m_cameraMask));
}

void CPopupViewerManager::ShowOneCamera(int camera, const RECT& rect) {
    if (camera < 0 || camera >= kCells)
        return;
    if (!m_popupMode) {
        if (m_display)
            m_display->ShowCell(camera, rect);
        return;
    }
    // Replaces the whole mask without Relayout, so the caller's rectangle stands until the next
    // SetCameras computes the places again.
    m_cameraMask = static_cast<uint16_t>(1u << camera);
    m_rects[static_cast<size_t>(camera)] = rect;
}

void CPopupViewerManager::ShowViewers(int showCommand) {
    if (m_popupMode) {
        if (m_frame) {
            m_frame->ShowWindow(showCommand);
            m_frame->InvalidateFrame(true);
        }
        return;
    }
    // A window that has not been prepared ignores the command; the first picture brings it up.
    if (m_display && m_display->IsShownState())
        m_display->Show(showCommand);
}

void CPopupViewerManager::CloseAllViewers() {
    if (m_popupMode && m_frame)
        m_frame->ResetCells(true);
}

void CPopupViewerManager::HideViewer(int cell) {
    if (!m_popupMode || !m_frame || cell == m_frame->GetSelectedCell())
        return;
    if (CPopupImageViewer* holder = GetHolder(cell))
        holder->ResetImage();
}

// Acts in single-window mode only; the popup frame is repainted through ShowViewers instead.
void CPopupViewerManager::RedrawAll() {
    if (!m_popupMode && m_display && m_display->IsShownState())
        m_display->Redraw();
}

void CPopupViewerManager::ResetFrame() {
    if (m_frame)
        m_frame->ResetLayout();
}
