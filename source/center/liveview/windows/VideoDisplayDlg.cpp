// The display window's layout, pictures and painting. Its cell zoom, mouse and picture
// adjustment are in VideoDisplayZoom.cpp.
#include "source/center/liveview/windows/VideoDisplayDlg.h"

#include "libs/playengine/ThreadBehindSearch.h"
#include "platform/base/Event.h"
#include "platform/imaging/YUVBrightness.h"
#include "platform/storerecords/VFrame2.h"
#include "platform/strings/ResString.h"
#include "platform/ui/DC.h"
#include "platform/ui/EventLoop.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/PaintDC.h"
#include "platform/ui/Resources.h"
#include "platform/ui/UiThread.h"
#include "source/center/common/windows/TextDrawing.h"
#include "source/center/liveview/OverlayRenderer.h"
#include "source/center/session/SiteContext.h"

#include <QWidget>

#include <algorithm>
#include <cstring>
#include <thread>

using namespace videodisplay;

namespace {

constexpr ui::DlgItem kItems[] = {
    {ui::Ctl::Button, IDOK, 4, 4, 40, 14, "OK", BS_DEFPUSHBUTTON},
    {ui::Ctl::Button, IDCANCEL, 48, 4, 40, 14, "Cancel", 0},
};
// Borderless, without caption; its two buttons stay hidden.
constexpr ui::DlgTemplate kTemplate{
    CVideoDisplayDlg::IDD, 0, 0, 186, 95, nullptr, WS_POPUP, nullptr, 0, kItems};
// The same window made inside the main window: it moves, shows and stacks with it, so nothing of
// the main window can come over the pictures whether or not a window manager keeps owned windows
// above their owner.
constexpr ui::DlgTemplate kChildTemplate{CVideoDisplayDlg::IDD,      0,       0, 186,   95, nullptr,
                                         WS_CHILD | WS_CLIPSIBLINGS, nullptr, 0, kItems};

// The main window's work a picture from another thread leaves to the user-interface thread: refit
// a playback picture of a new size; set the search panel's image spinners back.
constexpr unsigned kOwnerFit = 1;
// The values are separate bits, so both jobs can wait together in m_ownerWork: 1 | 2 = 3 makes one
// posted message do the fitting and the spinners.
constexpr unsigned kOwnerSpinners = 2;

constexpr UINT kStrCurrentScreen = 63003;
constexpr UINT kStrOverlayError = 64807;

// One step off pure black, so it differs from the black background given to the video surface in
// OnInitDialog.
constexpr COLORREF kColourKey = RGB(1, 1, 1);
constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kTitleGreen = RGB(0, 225, 0);
constexpr COLORREF kPaleYellow = RGB(255, 255, 200);

// The logo files of the empty cells, tried in this order for a grid of n cells.
constexpr const char* kLogoStems[] = {"RX9Logo", "MQ3Logo", "ZTLogo"};

// Video black of the cell buffers: bytes 16, 128, 16, 128.
void FillVideoBlack(std::vector<BYTE>& buffer) {
    // The cell buffers are YUY2, where brightness and colour bytes alternate. Zeroed bytes would
    // show as green, so a freshly assigned buffer has to pass through here before it can be shown.
    // The bound i + 1 keeps the pair inside the buffer and makes an empty one a no-op.
    for (size_t i = 0; i + 1 < buffer.size(); i += 2) {
        buffer[i] = 16;
        buffer[i + 1] = 128;
    }
}

int RectWidth(const RECT& r) {
    return r.right - r.left;
}
int RectHeight(const RECT& r) {
    return r.bottom - r.top;
}

} // namespace

CVideoDisplayDlg::CVideoDisplayDlg(const VideoDisplayOwners& owners, const ICameraTitleSource& titles)
    : CDialog(kTemplate, nullptr), m_frame(owners.frame), m_sites(owners.sites), m_search(owners.search),
      m_playback(owners.playback), m_titles(titles) {
    // These messages carry work from the decode threads to the user-interface thread. A picture
    // may arrive on either kind of thread, but moving windows, zooming and asking the search panel
    // belong to the latter, so TakePicture and its helpers post instead of calling.
    MapMessage(WM_DISPLAY_RELAYOUT, &CVideoDisplayDlg::OnRelayoutPosted);
    MapMessage(WM_DISPLAY_ZOOM_CELL, &CVideoDisplayDlg::OnZoomCellPosted);
    MapMessage(WM_DISPLAY_SELECT_TEXT, &CVideoDisplayDlg::OnSelectTextPosted);
    MapMessage(WM_DISPLAY_BEHIND_DONE, &CVideoDisplayDlg::OnBehindDone);
    MapMessage(WM_DISPLAY_OWNER_WORK, &CVideoDisplayDlg::OnOwnerWorkPosted);
    m_behind = std::make_unique<CThreadBehindSearch>();
    // A worker that cannot start is dropped at once. A null m_behind therefore means there is no
    // thread, which is what the destructor tests before it tries to end one.
    if (!m_behind->CreateThread())
        m_behind.reset();
    m_liveDivision = 1;
    m_imageFolder = (ui::ArtworkFolder() / "image").string() + "/";
    // Without a main window the display rectangle keeps its initial value until SetDisplayRect
    // gives another; VideoAreaLocked then hands the same rectangle back.
    if (m_frame)
        m_display = m_frame->GetLiveArea();
}

CVideoDisplayDlg::~CVideoDisplayDlg() {
    // The worker may still hold a click: it ends before the window it posts to goes. Joining it
    // may wait, so on the user-interface thread the loop keeps turning meanwhile.
    if (m_behind) {
        if (ui::IsUiThread()) {
            plat::Event ended(true, false);
            std::thread ender([&] {
                m_behind->DestroyThread();
                ended.Set();
            });
            // The event is set after DestroyThread returns, so messages are handled while the
            // worker finishes. The join that follows has next to nothing left to wait for, but it
            // is needed: destroying a std::thread that is still joinable ends the program.
            ui::WaitPumping(ended, plat::kInfinite);
            ender.join();
        } else {
            m_behind->DestroyThread();
        }
    }
    ReleaseOverlay();
    DestroyWindow();
}

BOOL CVideoDisplayDlg::Create(CWnd* parent) {
    // A parent counts only when its window exists. With one, the child template is used; a null
    // parent or one not yet created gives a popup without owner. The style chosen here is what
    // IsInsideMainWindow reads later to decide how coordinates are taken.
    if (parent && parent->m_hWnd)
        return CDialog::Create(kChildTemplate, parent);
    return CDialog::Create(kTemplate, nullptr);
}

bool CVideoDisplayDlg::IsInsideMainWindow() const {
    // The answer comes from the style of the window itself, because m_frame may be set even when
    // the window was made as a popup.
    return m_hWnd && (GetStyle() & WS_CHILD) != 0;
}

BOOL CVideoDisplayDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    if (CWnd* ok = GetDlgItem(IDOK))
        ok->ShowWindow(SW_HIDE);
    if (CWnd* cancel = GetDlgItem(IDCANCEL))
        cancel->ShowWindow(SW_HIDE);
    m_surface.Create(WS_CHILD | WS_VISIBLE, CRect(0, 0, 0, 0), this, IDC_VIDEO_SURFACE);
    // The mouse belongs to the window under the pictures: clicks, zoom and PTZ are its own.
    if (QWidget* w = m_surface.GetWidget())
        w->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_surface.SetBackgroundColor(RGB(0, 0, 0));
    // The window begins with no area, the same state HideVideo returns it to. It gets its real
    // place from MoveToDisplayRect.
    MoveWindow(0, 0, 0, 0);
    return TRUE;
}

void CVideoDisplayDlg::OnSize(UINT type, int cx, int cy) {
    CDialog::OnSize(type, cx, cy);
    // A size message can come before OnInitDialog has made the surface, so its handle is tested
    // first.
    if (m_surface.m_hWnd)
        m_surface.MoveWindow(0, 0, cx, cy);
}

void CVideoDisplayDlg::SetImageFolder(const std::string& folder) {
    std::lock_guard lock(m_lock);
    m_imageFolder = folder;
    // LoadLogoLocked joins folder and file name directly, so the slash must be there. An empty
    // folder stays empty, and the names are then taken relative to the current directory.
    if (!m_imageFolder.empty() && m_imageFolder.back() != '/')
        m_imageFolder += '/';
}

// ---- geometry --------------------------------------------------------------------------------

int CVideoDisplayDlg::GetGridSide() const {
    std::lock_guard lock(m_lock);
    return GridSide(m_division);
}

CRect CVideoDisplayDlg::GetCellRect(int position) const {
    std::lock_guard lock(m_lock);
    // Positions count through the regular grid of the current division. The camera mask plays no
    // part here, unlike in m_cellRects, which ComputeCellRects fills from the mask too.
    return CRect(GridCellRect(position, GridSide(m_division), m_display.Width(), m_display.Height()));
}

void CVideoDisplayDlg::ComputeCellRects() {
    std::lock_guard lock(m_lock);
    videodisplay::ComputeCellRects(m_division, m_cameraMask, m_display.Width(), m_display.Height(),
                                   m_cellRects);
}

void CVideoDisplayDlg::SetTileOrigins(int divisorX, int divisorY, int cellWidth, int cellHeight) {
    // SetCamerasLocked calls this with m_lock already held, so the lock has to be recursive. With
    // a plain mutex this line would deadlock the layout.
    std::lock_guard lock(m_lock);
    POINT origins[kCells];
    TileOrigins(m_division, m_cameraMask, cellWidth, cellHeight, divisorX, divisorY, origins);
    // In these three regular grids no tile is drawn enlarged, so the set is emptied.
    // RefreshSurfaceLocked reads the set back from the overlay state, one bit per tile, when it
    // places the pictures.
    if (m_division == 4 || m_division == 9 || m_division == 16)
        SetOverlayEnlargeSet(0);
    for (int n = 0; n < kCells; ++n)
        m_origins[n] = origins[n];
}

int CVideoDisplayDlg::HitTestCell(int x, int y) const {
    std::lock_guard lock(m_lock);
    return videodisplay::HitTestCell(m_cellRects, m_cameraMask, POINT{x, y});
}

BOOL CVideoDisplayDlg::IsCellVisible(int cell) const {
    std::lock_guard lock(m_lock);
    return videodisplay::IsCellVisible(cell, m_cameraMask, m_division, g_nOverlayMode == 2) ? TRUE : FALSE;
}

int CVideoDisplayDlg::SetOverlayMode(int mode) {
    const int previous = g_nOverlayMode.load();
    if (mode != previous) {
        // The overlay is shrunk to a one-pixel layout before the mode changes; SetCamerasLocked
        // gives it real measures again. When the mode stays the same nothing is touched. The mode
        // found on entry is returned in both cases, so a caller can put it back.
        SetOverlayLayout(0, 0, 1, 1, 1, 1, 1, 1, true, false);
        g_MosaicState.SetOverlayMode(mode);
    }
    return previous;
}

void CVideoDisplayDlg::SetLiveDivision(int division) {
    std::lock_guard lock(m_lock);
    m_liveDivision = division;
    // The next picture lays the cells out in the new division.
    m_relayoutFlag = true;
}

int CVideoDisplayDlg::GetLiveDivision() const {
    std::lock_guard lock(m_lock);
    return m_liveDivision;
}

// The argument is ignored. The count comes from the global mask of the current screen, not from
// m_cameraMask, which may still hold the cameras of the last layout. Only m_liveDivision changes
// here; the cells move when the next picture finds m_relayoutFlag set.
void CVideoDisplayDlg::SetDivisionForCameras(int) {
    std::lock_guard lock(m_lock);
    const int count = CountCameras(g_wCurrentScreenMask);
    m_relayoutFlag = true;
    m_liveDivision = DivisionForCount(count);
}

RECT CVideoDisplayDlg::VideoAreaLocked() const {
    if (!m_frame)
        return m_display;
    // Mode 2 is playback, which has a video area of its own in the main window. The caller holds
    // m_lock and stores the result in m_display before it computes cell rectangles.
    return g_nOverlayMode == 2 ? m_frame->GetSearchArea() : m_frame->GetLiveArea();
}

void CVideoDisplayDlg::MoveToDisplayRect() {
    if (!m_hWnd)
        return;
    // The display rectangle counts from the main window's client origin: inside the main window
    // it is the window's own place, a window of its own is placed on the screen.
    const bool inside = IsInsideMainWindow();
    // A popup needs screen coordinates. With the client origin at (100, 80) and a display
    // rectangle starting at (10, 20), it goes to (110, 100), while a child window goes to (10, 20)
    // of its parent.
    const POINT origin = !inside && m_frame ? m_frame->GetClientOrigin() : POINT{0, 0};
    MoveWindow(origin.x + m_display.left, origin.y + m_display.top, m_display.Width(), m_display.Height());
    if (m_surface.m_hWnd)
        m_surface.MoveWindow(0, 0, m_display.Width(), m_display.Height());
    // Above every other control of the main window's video area.
    if (inside)
        SetWindowPos(&wndTop, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

// ---- layout ----------------------------------------------------------------------------------

void CVideoDisplayDlg::LoadLogoLocked(int side, bool divisionChanged) {
    // The first load happens once. If the file cannot be read, the empty object stays and is not
    // tried again here, so the users of m_logo test IsEmpty as well as the pointer.
    if (!m_logo) {
        m_logo = std::make_unique<CDibEx>();
        m_logo->ReadDib(m_imageFolder + "RX9Logo4.bmp");
    }
    // A single cell leaves no empty place for a logo, and an unchanged division already has its
    // picture. This spares the disk reads on repeated layouts.
    if (side <= 1 || !divisionChanged)
        return;
    // A side of 3 gives "9", so RX9Logo9.bmp is tried first, then MQ3Logo9.bmp and ZTLogo9.bmp,
    // stopping at the first that loads.
    const std::string n = std::to_string(side * side);
    // A missing file keeps the logo there is.
    for (const char* stem : kLogoStems)
        if (m_logo->ReadDib(m_imageFolder + stem + n + ".bmp"))
            break;
}

bool CVideoDisplayDlg::SetCamerasLocked(WORD mask) {
    if (mask == 0)
        videodisplay::ComputeCellRects(m_division, m_cameraMask, m_display.Width(), m_display.Height(),
                                       m_cellRects);
    m_cameraMask = mask;
    const int count = CountCameras(mask);
    const int before = m_division;
    // During playback the grid follows the number of cameras in the mask; live, the division
    // chosen by the user or by SetDivisionForCameras holds. The old value is kept in `before` so
    // that the logo is read again only on a change.
    m_division = g_nOverlayMode == 2 ? DivisionForCount(count) : m_liveDivision;
    m_relayoutFlag = false;
    videodisplay::ComputeCellRects(m_division, m_cameraMask, m_display.Width(), m_display.Height(),
                                   m_cellRects);
    const int side = GridSide(m_division);
    LoadLogoLocked(side, m_division != before);

    // Without overlay memory the layout stops here and false is returned. By now the mask,
    // division, cell rectangles and logo have already been replaced, so a failure does not restore
    // the previous layout.
    if (!QueryOverlayVideoMemory(nullptr, nullptr))
        return false;
    // The overlay plane holds one tile of fixed size per grid place, whatever the size of the
    // pictures: division 9 has side 3, so the plane is 3 tiles wide and 3 high.
    m_sourceSize = SIZE{kTileWidth * side, kTileHeight * side};
    // A true result means the tiles have to be placed anew: the origins are recomputed, and
    // clearing m_overlayShown makes the next step show the area again. Otherwise the existing
    // origins stay valid and an overlay already shown is left alone.
    if (SetOverlayLayout(m_display.left, m_display.top, m_display.right, m_display.bottom, m_sourceSize.cx,
                         m_sourceSize.cy, kTileWidth, kTileHeight, true, false)) {
        SetTileOrigins(1, 1, kTileWidth, kTileHeight);
        m_overlayShown = false;
    }
    if (!m_overlayShown) {
        ShowOverlayArea(m_display, m_sourceSize.cx, m_sourceSize.cy);
        m_overlayShown = true;
    }
    RefreshSurfaceLocked();
    if (m_hWnd)
        Invalidate(FALSE);
    return true;
}

BOOL CVideoDisplayDlg::SetCameras(WORD mask) {
    std::lock_guard lock(m_lock);
    return SetCamerasLocked(mask) ? TRUE : FALSE;
}

BOOL CVideoDisplayDlg::SetCameraMask(WORD mask) {
    std::lock_guard lock(m_lock);
    // The area is fetched before the layout because the cell rectangles are computed from the size
    // of m_display. Moving the window first, or fetching the area later, would leave the cells
    // sized for the old area.
    m_display = VideoAreaLocked();
    const bool ok = SetCamerasLocked(mask);
    MoveToDisplayRect();
    // Prepare turns logos and texts off. SetCamerasLocked has just refreshed the surface with
    // those flags, so the surface must be refreshed again below for the logos to get their cells.
    m_logosOn = m_textsOn = true;
    RefreshSurfaceLocked();
    return ok ? TRUE : FALSE;
}

BOOL CVideoDisplayDlg::SetDisplayRect(const RECT& rect) {
    std::lock_guard lock(m_lock);
    m_display = rect;
    if (m_frame)
        m_frame->StoreVideoArea(g_MosaicState.IsSearchLayout(), rect);
    MoveToDisplayRect();
    videodisplay::ComputeCellRects(m_division, m_cameraMask, m_display.Width(), m_display.Height(),
                                   m_cellRects);
    // With the search panel up and a playback picture measured, only the part in m_source is
    // shown, which can be narrower than the picture (see TakePicture). Otherwise the whole plane
    // is stretched over the rectangle.
    if (m_search && m_search->HasSearchPanel() && RectWidth(m_source) > 0 && RectHeight(m_source) > 0)
        ShowOverlayRegion(m_display, m_sourceSize.cx, m_sourceSize.cy, m_source);
    else
        ShowOverlayArea(m_display, m_sourceSize.cx, m_sourceSize.cy);
    m_overlayShown = true;
    RefreshSurfaceLocked();
    if (m_hWnd)
        Invalidate(TRUE);
    return TRUE;
}

BOOL CVideoDisplayDlg::Prepare() {
    {
        // The lock's scope ends before InitOverlay and the message box. Held through the box, it
        // would stop the decode threads in TakePicture until the user answered.
        std::lock_guard lock(m_lock);
        for (size_t n = 0; n < m_cells.size(); ++n) {
            // Locks are taken in one order, the window's first and then the cell's. The cell lock
            // is needed although the window's is held, because a hand-over in TakePicture reads
            // the buffer with the cell lock alone.
            std::lock_guard cellLock(m_pictureLocks[n]);
            Cell& c = m_cells[n];
            c.shown = false;
            c.caption.clear();
            c.timeLine.clear();
            c.ptzText.clear();
            c.picture.clear();
            c.adjusted.clear();
            c.exported.clear();
            // Without a buffer the next picture of any size allocates one.
            c.size = SIZE{0, 0};
            c.adjust.Reset();
        }
        m_recorded.fill(SIZE{0, 0});
        m_logosOn = m_textsOn = false;
    }
    if (!m_overlayInitialised) {
        if (!InitOverlay()) {
            std::string text = LoadResString(kStrOverlayError);
            // No caption of its own: the box carries the program's title, the skin record's.
            ::MessageBox(m_hWnd, text, nullptr, MB_OK | MB_ICONINFORMATION);
            return FALSE;
        }
        m_overlayInitialised = true;
    }
    std::lock_guard lock(m_lock);
    // Makes the next picture lay out the cells even when its size is the known one and no relayout
    // was asked for.
    m_firstPicture = true;
    m_display = VideoAreaLocked();
    // A viewer prepared while a cell was zoomed goes back to the grid. m_selected is cleared
    // first, since the refresh inside SetCamerasLocked draws one full-window cell as long as it is
    // nonzero.
    if (m_selected != 0) {
        m_selected = 0;
        SetCamerasLocked(m_cameraMask);
        m_textHeight = 10;
    }
    ClearSurfaceLocked();
    MoveToDisplayRect();
    if (m_hWnd)
        ShowWindow(SW_SHOWNOACTIVATE);
    // Opens the gate that OnDrawItem tests for texts and ClearCells for its work. HideVideo closes
    // it again.
    m_shownState = 1;
    if (m_playback && m_playback->HasPlaybackThread())
        m_playback->EnablePlaybackAudio(false);
    return TRUE;
}

void CVideoDisplayDlg::ClearSurface() {
    std::lock_guard lock(m_lock);
    ClearSurfaceLocked();
}

void CVideoDisplayDlg::ClearSurfaceLocked() {
    // Every cell black until its next picture; the cells keep their pictures for a relayout.
    for (int i = 0; i < kCells; ++i) {
        std::lock_guard cellLock(m_pictureLocks[static_cast<size_t>(i)]);
        m_surface.ClearCell(i);
    }
}

void CVideoDisplayDlg::HideVideo() {
    {
        std::lock_guard lock(m_lock);
        // Pictures may still arrive after this and are stored as usual; with the state at 0 their
        // texts are not painted.
        m_shownState = 0;
    }
    // Not under the lock: from a worker the move waits for the user-interface thread, which may
    // be painting a cell and waiting for the lock.
    if (m_hWnd)
        MoveWindow(0, 0, 0, 0);
}

void CVideoDisplayDlg::UseNotices(const CViewerNotices* notices) {
    std::lock_guard lock(m_lock);
    m_notices = notices;
}

void CVideoDisplayDlg::SetCurrentSite(int site, int cell) {
    std::lock_guard lock(m_lock);
    m_currentSite = site;
    m_currentCell = cell;
    // The site is remembered per cell because pictures of several sites can share the grid.
    // DrawPictureLocked uses this entry first and falls back on m_currentSite when it is negative.
    if (cell >= 0 && cell < kCells)
        m_cellSites[static_cast<size_t>(cell)] = site;
}

void CVideoDisplayDlg::SetPackedMode(bool packed) {
    std::lock_guard lock(m_lock);
    m_packed = packed;
    // Pictures in packed mode fill the cells from the first one on, so a change of mode in either
    // direction starts the count again.
    m_nextSlot = 0;
}

int CVideoDisplayDlg::GetNoPictureFlag() const {
    std::lock_guard lock(m_lock);
    return m_noPicture;
}

void CVideoDisplayDlg::ClearNoPictureFlag() {
    std::lock_guard lock(m_lock);
    m_noPicture = 0;
}

// ---- what the search panel sets ----------------------------------------------------------------

void CVideoDisplayDlg::SetPlaybackDivision(int division) {
    if (division != 4 && division != 9 && division != 16)
        return;
    std::lock_guard lock(m_lock);
    const int before = m_division;
    m_division = division;
    m_relayoutFlag = true;
    // A smaller grid may no longer have the waiting slot. Going from 16 cells to 4 with slot 7
    // next, the next picture goes to slot 0; with slot 2 next, the filling goes on where it was.
    if (m_packed && m_nextSlot >= division)
        m_nextSlot = 0;
    videodisplay::ComputeCellRects(m_division, m_cameraMask, m_display.Width(), m_display.Height(),
                                   m_cellRects);
    LoadLogoLocked(GridSide(m_division), m_division != before);
    // A zoomed cell covers the whole window, so a new grid changes nothing visible until the zoom
    // ends.
    if (m_selected == 0)
        RefreshSurfaceLocked();
    if (m_hWnd)
        Invalidate(FALSE);
}

void CVideoDisplayDlg::ForgetPictureSizes() {
    std::lock_guard lock(m_lock);
    for (size_t n = 0; n < m_cells.size(); ++n) {
        std::lock_guard cellLock(m_pictureLocks[n]);
        Cell& c = m_cells[n];
        // With the size at 0 x 0 the next picture counts as a change of size in TakePicture, which
        // allocates buffers and lays the window out again. Until then DirectPartLocked finds
        // nothing to show for the cell. Unlike Prepare, this leaves captions, time lines and
        // adjustment values alone.
        c.size = SIZE{0, 0};
        c.picture.clear();
        c.adjusted.clear();
    }
}

bool CVideoDisplayDlg::IsPackedMode() const {
    std::lock_guard lock(m_lock);
    return m_packed;
}

void CVideoDisplayDlg::ResetPackedSlot() {
    std::lock_guard lock(m_lock);
    m_nextSlot = 0;
}

void CVideoDisplayDlg::MarkRelayout() {
    std::lock_guard lock(m_lock);
    m_relayoutFlag = true;
}

bool CVideoDisplayDlg::TakeRestorePending() {
    std::lock_guard lock(m_lock);
    // Reading and clearing happen under one lock, so a request set by DrawPictureLocked is handed
    // to one caller and a later one is not lost.
    const bool was = m_restorePending;
    m_restorePending = false;
    return was;
}

bool CVideoDisplayDlg::IsImageAdjusted() const {
    std::lock_guard lock(m_lock);
    // m_selected counts from 1, with 0 for no zoomed cell, hence the test before the index is
    // formed: a value of 3 means m_cells[2].
    return m_selected != 0 && !m_cells[static_cast<size_t>(m_selected - 1)].adjust.IsFresh();
}

void CVideoDisplayDlg::RestoreOriginalImage() {
    std::unique_lock lock(m_lock);
    if (m_selected == 0)
        return;
    Cell& c = m_cells[static_cast<size_t>(m_selected - 1)];
    if (c.newerThanAdjust) {
        // The picture shown came after the adjustment began and was never adjusted: it is the
        // original; the saved older one would bring back a past frame.
        c.adjust.Reset();
        c.newerThanAdjust = false;
        return;
    }
    if (c.adjust.IsFresh())
        return;
    lock.unlock();
    ApplyImageAdjust(kAdjustRestore);
}

// ---- pictures --------------------------------------------------------------------------------

BOOL CVideoDisplayDlg::ShowPicture(const BYTE* picture, int width, int height, const CVFrame2* frame,
                                   int cell, WORD cameraMask, const SYSTEMTIME& time, bool timeValid,
                                   std::vector<BYTE>* buffer) {
    // Site -1 marks a picture that brings no site of its own: the cell's remembered site stays,
    // and the titles are looked up through m_titles.
    return TakePicture(picture, width, height, frame, cell, cameraMask, time, timeValid, buffer, -1, nullptr,
                       PlayedMarks{});
}

BOOL CVideoDisplayDlg::ShowCellPicture(LiveCellSlot slot, const CLivePicture& picture, WORD cameraMask) {
    // The window reads width x height x 2 bytes: a shorter picture is not taken.
    if (!picture.pixels || picture.width <= 0 || picture.height <= 0 ||
        picture.size < picture.width * picture.height * 2)
        return FALSE;
    return TakePicture(picture.pixels, static_cast<int>(picture.width), static_cast<int>(picture.height),
                       picture.frame, slot.cell, cameraMask, picture.localTime, true, picture.buffer,
                       slot.site, picture.titles, picture.played);
}

BOOL CVideoDisplayDlg::TakePicture(const BYTE* picture, int width, int height, const CVFrame2* frame,
                                   int cell, WORD cameraMask, const SYSTEMTIME& time, bool timeValid,
                                   std::vector<BYTE>* buffer, int site, const LiveCameraTitles* titles,
                                   const PlayedMarks& played) {
    // A null picture or a cell outside the grid is answered with TRUE and leaves the window
    // untouched. FALSE is for a picture whose measures are refused or one that DrawPictureLocked
    // did not take.
    if (picture == nullptr || cell < 0 || cell >= kCells)
        return TRUE; // nothing to draw
    // Two neighbouring YUY2 pixels share their colour bytes, so an odd width cannot be stored. The
    // upper limits also bound a cell buffer to 4096 x 4096 x 2 = 33,554,432 bytes.
    if (width <= 0 || height <= 0 || width % 2 != 0 || width > 4096 || height > 4096)
        return FALSE;
    const bool onUi = ui::IsUiThread();
    std::unique_lock lock(m_lock);
    if (site >= 0) {
        // A live picture of the mosaic: its cell shows its site from now on.
        m_currentSite = site;
        m_currentCell = cell;
        m_cellSites[static_cast<size_t>(cell)] = site;
    }
    const bool playback = g_nOverlayMode == 2;
    Cell& c = m_cells[cell];
    c.played = played;
    // Compared before the new size is stored, since the result steers everything below: the
    // playback source rectangle, the new buffers and the kind of relayout.
    const bool sizeChanged = c.size.cx != width || c.size.cy != height;
    if (sizeChanged)
        c.size = SIZE{width, height};
    if (playback) {
        m_lastPlaybackCell = cell;
        if (sizeChanged) {
            // Widths that are multiples of 360 lose a strip at the right: 720 becomes 680 and 360
            // becomes 340. A width of 704 is not such a multiple and stays whole.
            const int w = width % 360 == 0 ? (width > 384 ? width - 40 : width - 20) : width;
            m_source = RECT{0, 0, w, height};
            if (m_frame && onUi)
                m_frame->FitPictureToVideoArea();
            else if (m_frame)
                PostOwnerWorkLocked(kOwnerFit);
        }
    }

    if ((m_firstPicture && m_selected == 0) || sizeChanged || m_relayoutFlag) {
        m_firstPicture = false;
        m_cameraMask = cameraMask;
        // The mask is rebuilt from the cells that hold a picture, before the loop below takes the
        // shown mark from the cells it reallocates. DrawPictureLocked then adds the bit of the
        // cell being drawn.
        m_updatedMask = 0;
        for (int n = 0; n < kCells; ++n)
            if (m_cells[n].shown)
                m_updatedMask |= static_cast<WORD>(1u << n);
        m_division = DivisionForCount(CountCameras(cameraMask));
        if (sizeChanged) {
            const size_t bytes = static_cast<size_t>(width) * height * 2;
            for (int n = 0; n < kCells; ++n) {
                // In packed mode a picture may land in any slot whatever its camera, so all cells
                // get buffers of the new size. Otherwise only the picture's own cell is replaced
                // and the others keep theirs.
                if (n != cell && !m_packed)
                    continue;
                std::lock_guard cellLock(m_pictureLocks[static_cast<size_t>(n)]);
                Cell& b = m_cells[n];
                b.size = SIZE{width, height};
                b.adjusted.assign(bytes, 0);
                b.picture.assign(bytes, 0);
                FillVideoBlack(b.picture);
                b.shown = false;
                b.showsAdjusted = false;
            }
        }
        if (onUi) {
            RelayoutLocked(sizeChanged);
        } else {
            // The relayout moves windows: the user-interface thread does it, once for however
            // many pictures ask before it runs.
            m_pendingSizeChange = m_pendingSizeChange || sizeChanged;
            // One message stands for all requests until OnRelayoutPosted clears the mark. Changes
            // of size are gathered in m_pendingSizeChange, so a later picture of unchanged size
            // does not erase an earlier one's request.
            if (!m_relayoutPosted && m_hWnd) {
                m_relayoutPosted = true;
                ::PostMessage(m_hWnd, WM_DISPLAY_RELAYOUT, 0, 0);
            }
        }
    }
    m_textsOn = true;
    int handOver = -1;
    // While a relayout is posted the surface cells still have their old places, so the picture is
    // only stored. The posted relayout refreshes the surface and pushes the stored pictures to it.
    const bool drawn = DrawPictureLocked(picture, frame, cell, time, timeValid, titles, !m_relayoutPosted,
                                         buffer, &handOver);

    const int camera = frame && frame->GetIndex() ? frame->GetIndex()->FrameID.GetCamera() : -1;
    // When a camera was dropped on the window, its first picture tells which cell to zoom. The
    // mark holds back further messages for the same drop until OnZoomCellPosted has run.
    if (camera >= 0 && g_MosaicState.DroppedCamera() == camera && !m_dropZoomPosted && m_hWnd) {
        m_dropZoomPosted = true;
        ::PostMessage(m_hWnd, WM_DISPLAY_ZOOM_CELL, static_cast<WPARAM>(cell), 0);
    }
    if (m_firstEver) {
        m_firstEver = false;
        if (g_MosaicState.HasFirstSearchCamera() && m_hWnd)
            ::PostMessage(m_hWnd, WM_DISPLAY_SELECT_TEXT, 0, 0);
    }
    if (handOver >= 0) {
        // The cell's picture goes to the surface (converted and scaled on this thread) outside the
        // window's lock, so the cells' producers convert side by side; the picture lock keeps the
        // buffer and the surface cell as they are until it is done.
        std::unique_lock cellLock(m_pictureLocks[static_cast<size_t>(handOver)]);
        DirectPart part;
        const bool direct = DirectPartLocked(handOver, part);
        lock.unlock();
        if (direct)
            HandOverDirect(handOver, part);
    }
    return drawn ? TRUE : FALSE;
}

void CVideoDisplayDlg::RelayoutLocked(bool sizeChanged) {
    // A zoomed cell whose picture changed size needs its own overlay set up again. In the other
    // cases the grid layout is redone for the current mask.
    if (m_selected != 0 && sizeChanged)
        ConfigureOverlayLocked(m_selected);
    else
        SetCamerasLocked(m_cameraMask);
    m_logosOn = true;
    RefreshSurfaceLocked();
    if (m_hWnd)
        Invalidate(FALSE);
}

void CVideoDisplayDlg::PostOwnerWorkLocked(unsigned work) {
    // However many pictures ask before the user-interface thread runs it, the work is done once.
    const bool posted = m_ownerWork != 0;
    m_ownerWork |= work;
    if (!posted && m_hWnd)
        ::PostMessage(m_hWnd, WM_DISPLAY_OWNER_WORK, 0, 0);
}

LRESULT CVideoDisplayDlg::OnOwnerWorkPosted(WPARAM, LPARAM) {
    unsigned work = 0;
    bool selected = false;
    {
        std::lock_guard lock(m_lock);
        // The bits are taken and cleared in one step, so work asked for from here on posts a new
        // message. The owners are called after the lock is released, which keeps the decode
        // threads free while they work.
        std::swap(work, m_ownerWork);
        selected = m_selected != 0;
    }
    if ((work & kOwnerFit) && m_frame)
        m_frame->FitPictureToVideoArea();
    if ((work & kOwnerSpinners) && selected && m_search && m_search->HasSearchPanel())
        m_search->ResetImageSpinners();
    return 0;
}

LRESULT CVideoDisplayDlg::OnRelayoutPosted(WPARAM, LPARAM) {
    std::lock_guard lock(m_lock);
    // Cleared before the relayout, still under the lock, so that a picture arriving afterwards can
    // post again and pictures are pushed to the surface directly once more.
    m_relayoutPosted = false;
    const bool sizeChanged = m_pendingSizeChange;
    m_pendingSizeChange = false;
    RelayoutLocked(sizeChanged);
    return 0;
}

LRESULT CVideoDisplayDlg::OnZoomCellPosted(WPARAM wParam, LPARAM) {
    const int cell = static_cast<int>(wParam);
    {
        std::lock_guard lock(m_lock);
        // Cleared ahead of the range check; otherwise a message with a bad cell would block
        // zooming by drop for good.
        m_dropZoomPosted = false;
        if (cell < 0 || cell >= kCells)
            return 0;
        ConfigureOverlayLocked(cell + 1);
        m_clickedCell = cell + 1;
    }
    PostCellInfo(0, kCellInfoZoomed);
    g_MosaicState.ClearDroppedCamera();
    return 0;
}

LRESULT CVideoDisplayDlg::OnSelectTextPosted(WPARAM, LPARAM) {
    SelectCellFromText();
    return 0;
}

bool CVideoDisplayDlg::DrawPictureLocked(const BYTE* picture, const CVFrame2* frame, int cell,
                                         const SYSTEMTIME& time, bool timeValid,
                                         const LiveCameraTitles* titles, bool overlayNow,
                                         std::vector<BYTE>* buffer, int* handOver) {
    m_lastDrawnCell = cell;
    const CSIBoxIndex* index = frame ? frame->GetIndex() : nullptr;
    const int camera = index ? index->FrameID.GetCamera() : cell;
    const bool playback = g_nOverlayMode == 2;
    // While a cell is zoomed, pictures of other cells are refused before anything is stored, so
    // after the zoom ends those cells show older pictures until new ones come.
    if (m_selected != 0 && cell != m_selected - 1)
        return false; // only the zoomed cell is drawn

    m_updatedMask |= static_cast<WORD>(1u << cell);
    Cell& c = m_cells[cell];
    // TakePicture has stored the picture's size in its cell by now, so this is the byte count of
    // the incoming picture, at two bytes a pixel.
    const size_t bytes = static_cast<size_t>(c.size.cx) * c.size.cy * 2;
    int tile = cell;
    if (m_packed) {
        // Playback pictures fill the cells in arrival order.
        if (m_nextSlot >= std::max(m_division, 1))
            m_nextSlot = 0;
        tile = m_nextSlot++;
        std::lock_guard cellLock(m_pictureLocks[static_cast<size_t>(tile)]);
        Cell& slot = m_cells[tile];
        if (slot.picture.size() != bytes) {
            slot.picture.assign(bytes, 0);
            slot.size = c.size;
        }
        std::memcpy(slot.picture.data(), picture, bytes);
        slot.shown = true;
        slot.showsAdjusted = false;
    } else {
        // A hand-over of the cell's last picture may still read the buffer.
        std::lock_guard cellLock(m_pictureLocks[static_cast<size_t>(cell)]);
        // Swapping avoids copying a whole picture, but is allowed only when the pixels begin at
        // the start of the producer's buffer and the buffer holds enough of them. After this the
        // producer must not expect its picture in the buffer: it holds the cell's previous bytes,
        // possibly of another length.
        if (buffer && buffer->data() == picture && buffer->size() >= bytes) {
            // The producer's buffer becomes the cell's; the cell's old one goes back to be filled.
            c.picture.swap(*buffer);
            c.picture.resize(bytes);
        } else {
            if (c.picture.size() != bytes)
                c.picture.assign(bytes, 0);
            std::memcpy(c.picture.data(), picture, bytes);
        }
        c.shown = true;
        c.showsAdjusted = false;
    }
    // A fresh picture has replaced the adjusted one in the zoomed cell. Both marks are set so that
    // RestoreOriginalImage keeps this picture instead of bringing back the saved older one, and so
    // that TakeRestorePending reports the change.
    if (!m_packed && m_selected == cell + 1 && !c.adjust.IsFresh()) {
        c.newerThanAdjust = true;
        m_restorePending = true;
    }
    Cell& holder = m_cells[tile];
    holder.camera = camera;
    // The site must be settled before SetTextsLocked runs, since the title lookup there uses it.
    // Playback leaves it as it was, because a played picture belongs to the current site.
    if (!playback)
        holder.site = m_cellSites[static_cast<size_t>(cell)] >= 0 ? m_cellSites[static_cast<size_t>(cell)]
                                                                  : m_currentSite;

    if (camera >= 0 && camera < kCells) {
        const int blockIndex = index ? index->byBlockIndex : 0;
        m_recorded[static_cast<size_t>(camera)] = RecordedSize(blockIndex, c.size);
    }

    if (overlayNow) {
        // In packed mode the slot has nothing to do with a camera, so the mask cannot say whether
        // it is visible.
        if (m_packed || videodisplay::IsCellVisible(cell, m_cameraMask, m_division, playback)) {
            if (handOver && !ui::IsUiThread())
                *handOver = tile; // handed over by the caller, after the window's lock
            else
                PushTileLocked(tile);
        }
        if (!m_overlayShown) {
            ShowOverlayArea(m_display, m_sourceSize.cx, m_sourceSize.cy);
            m_overlayShown = true;
        }
    }

    // Texts go where the picture is drawn: to the filled slot in packed mode, to the camera's own
    // cell in playback, to the given cell when live. A picture without index has camera equal to
    // cell, so the last two then agree.
    const int textSlot = m_packed ? tile : playback ? camera : cell;
    if (textSlot >= 0 && textSlot < kCells)
        SetTextsLocked(textSlot, camera, frame, time, timeValid, titles);
    m_sequence = index ? index->bySequence : 0;
    m_noPicture = 0;
    // The search panel's image spinners follow the selected cell's picture. Whether the panel is
    // shown is the owner's to say on its own thread: a decode worker only posts (once, however
    // many pictures come before the user-interface thread runs it).
    if (m_selected != 0 && m_search) {
        if (!ui::IsUiThread())
            PostOwnerWorkLocked(kOwnerSpinners);
        else if (m_search->HasSearchPanel())
            m_search->ResetImageSpinners();
    }
    return true;
}

void CVideoDisplayDlg::SetTextsLocked(int slot, int camera, const CVFrame2* frame, const SYSTEMTIME& time,
                                      bool timeValid, const LiveCameraTitles* titles) {
    Cell& c = m_cells[slot];
    // Without a known camera or a valid time the cell gets a bare caption, and the old time and
    // PTZ texts are removed so they do not stay beside a new picture.
    if (camera < 0 || camera >= kCells || !timeValid) {
        c.caption = FormatCaption(camera, nullptr);
        c.timeLine.clear();
        c.ptzText.clear();
        return;
    }
    std::string name = LoadResString(kStrCurrentScreen);
    std::string title;
    BYTE kind = 0;
    const bool live = g_nOverlayMode != 2;
    if (live && m_sites && g_bLanMode) {
        // A live picture brings its site's titles; without them the owner reads the site's store.
        if (titles ? titles->Get(camera, title, kind) : m_titles.GetCameraTitle(c.site, camera, title, kind))
            name = title;
        c.caption = FormatCaption(camera, name.c_str());
        c.timeLine = FormatTimeLine(time);
    } else {
        // A dial-up line has one site, the current one; a played picture is the current site's.
        if (m_sites && m_titles.GetCameraTitle(-1, camera, title, kind))
            name = title;
        const bool connected = m_sites && m_titles.IsSessionConnected();
        c.caption = FormatCaption(camera, connected ? name.c_str() : nullptr);
        const CSIBoxIndex* index = frame ? frame->GetIndex() : nullptr;
        c.timeLine = FormatTimeLine(time, index ? index->bySequence : 0);
    }
    // Both halves of the byte must be nonzero: 0x21 gives the text, 0x20 and 0x01 do not. When no
    // title lookup was made, kind is still 0 and the text is empty.
    c.ptzText = (kind & 0xF0) && (kind & 0x0F) ? "PAN/TILT" : "";
}

void CVideoDisplayDlg::ClearCells(BOOL flag) {
    std::lock_guard lock(m_lock);
    if (m_shownState == 0)
        return;
    auto clear = [&](int n, SIZE size) {
        std::lock_guard cellLock(m_pictureLocks[static_cast<size_t>(n)]);
        Cell& c = m_cells[n];
        const size_t bytes = static_cast<size_t>(size.cx) * size.cy * 2;
        // A new black buffer is made only when the size or the byte count differs, for example
        // after ForgetPictureSizes emptied it.
        if (c.size.cx != size.cx || c.size.cy != size.cy || c.picture.size() != bytes) {
            c.picture.assign(bytes, 0);
            FillVideoBlack(c.picture);
            c.size = size;
        }
        c.showsAdjusted = false;
        c.shown = false;
        c.caption.clear();
        c.timeLine.clear();
        m_updatedMask &= static_cast<WORD>(~(1u << n));
    };
    if (flag) {
        m_nextSlot = 0;
        m_lastPlaybackCell = 0;
        int keep = -1;
        // Cell 0 is spared when its camera is on the screen and it holds a picture. The packed
        // filling then goes on at slot 1 so that the kept picture is not overwritten next.
        if ((m_cameraMask & 1) && m_cells[0].shown) {
            keep = 0;
            m_nextSlot = 1;
        }
        for (int n = 0; n < kCells; ++n)
            if (n != keep)
                clear(n, m_cells[0].size);
    } else {
        const int last = std::clamp(m_lastPlaybackCell, 0, kCells - 1);
        if (m_nextSlot > 0) {
            // The newest packed picture is moved to the cell of the last played camera, with its
            // texts, and is then the only one left. With m_nextSlot at 4 and the last cell 2, slot
            // 3 is copied to cell 2 and the others are cleared.
            const int newest = m_nextSlot - 1;
            if (newest != last) {
                std::lock_guard cellLock(m_pictureLocks[static_cast<size_t>(last)]);
                Cell& from = m_cells[newest];
                Cell& to = m_cells[last];
                to.picture = from.picture;
                to.size = from.size;
                to.showsAdjusted = false;
                to.caption = from.caption;
                to.timeLine = from.timeLine;
                to.shown = true;
            }
        }
        m_nextSlot = 0;
        for (int n = 0; n < kCells; ++n)
            if (n != last)
                clear(n, m_cells[last].size);
    }
    RefreshSurfaceLocked();
}

// ---- the surface -----------------------------------------------------------------------------

void CVideoDisplayDlg::RefreshSurfaceLocked() {
    if (!ui::IsUiThread())
        return; // the posted relayout refreshes it
    // The wanted state is built from nothing and compared with m_view afterwards, so a cell that
    // is not filled in below ends up with an empty rectangle and loses its place on the surface.
    std::array<SurfaceCell, kCells> views{};
    const OverlayState overlay = GetOverlayState();
    const auto placement = [&](int n) {
        videodisplay::TilePlacement t;
        t.origin = m_origins[n];
        t.enlarged = ((overlay.enlarge >> n) & 1) != 0;
        t.fullScale = overlay.fullScale;
        t.keepWidth = overlay.keepWidth;
        // The plane's size counts only while the overlay exists; otherwise it is given as 0 x 0.
        t.plane = overlay.created ? overlay.surface : SIZE{0, 0};
        return t;
    };
    const int W = m_display.Width(), H = m_display.Height();
    if (m_selected != 0) {
        // The zoomed cell takes the whole window and shows the part of the plane that the overlay
        // state holds as its source. The other entries stay empty, which hides the remaining cells
        // and the logos.
        SurfaceCell& v = views[static_cast<size_t>(m_selected - 1)];
        v.rect = CRect(0, 0, W, H);
        v.picture = true;
        v.source = overlay.source;
        v.tile = placement(m_selected - 1);
    } else {
        const bool playback = g_nOverlayMode == 2;
        for (int n = 0; n < kCells; ++n) {
            if (!((m_cameraMask >> n) & 1) ||
                !videodisplay::IsCellVisible(n, m_cameraMask, m_division, playback))
                continue;
            const CRect r(m_cellRects[n]);
            if (r.IsRectEmpty())
                continue;
            SurfaceCell& v = views[static_cast<size_t>(n)];
            v.rect = r;
            v.picture = true;
            // The source is the cell's tile in the coordinates of the overlay plane, not of the
            // picture. TilePicturePart later turns it into a part of the real picture.
            v.source = RECT{m_origins[n].x, m_origins[n].y, m_origins[n].x + kTileWidth,
                            m_origins[n].y + kTileHeight};
            v.tile = placement(n);
        }
        if (m_logosOn && m_logo && !m_logo->IsEmpty()) {
            // Logo positions take the surface cells that show no camera.
            int free = 0;
            for (int position : LogoPositions(m_division, m_cameraMask)) {
                // Cells that belong to a camera are passed over even when they show no picture
                // now. With cameras 0 and 2 in the mask, the first two logos take surface cells 1
                // and 3.
                while (free < kCells &&
                       (views[static_cast<size_t>(free)].picture || ((m_cameraMask >> free) & 1)))
                    ++free;
                if (free >= kCells)
                    break;
                SurfaceCell& v = views[static_cast<size_t>(free++)];
                v.rect = CRect(GridCellRect(position, GridSide(m_division), W, H));
                v.logo = true;
            }
        }
    }
    for (int i = 0; i < kCells; ++i) {
        const SurfaceCell& now = views[static_cast<size_t>(i)];
        SurfaceCell& was = m_view[static_cast<size_t>(i)];
        std::lock_guard cellLock(m_pictureLocks[static_cast<size_t>(i)]);
        // The old picture is removed before the cell is moved, so that a cell turning into a logo
        // or going away does not carry it along.
        if (was.picture && !now.picture)
            m_surface.ClearCell(i);
        if (now.rect != was.rect)
            m_surface.SetCellRect(i, now.rect.IsRectEmpty() ? nullptr : &now.rect);
        was = now;
    }
    // Pictures are pushed after all the rectangles and views are in place, because PushTileLocked
    // reads m_view. It takes the cell's lock itself, so this is kept out of the loop above.
    for (int i = 0; i < kCells; ++i)
        PushTileLocked(i);
}

void CVideoDisplayDlg::PushTileLocked(int surfaceCell) {
    if (surfaceCell < 0 || surfaceCell >= kCells)
        return;
    const SurfaceCell& v = m_view[static_cast<size_t>(surfaceCell)];
    if (!v.picture)
        return;
    std::lock_guard cellLock(m_pictureLocks[static_cast<size_t>(surfaceCell)]);
    DirectPart part;
    // The window's lock is held here, and the cell's lock covers both the choice of the part and
    // its hand-over. A decode thread that finds nothing to show leaves the cell as it is; only the
    // user-interface thread clears it.
    if (DirectPartLocked(surfaceCell, part))
        HandOverDirect(surfaceCell, part);
    else if (ui::IsUiThread())
        m_surface.ClearCell(surfaceCell); // nothing of a picture under the view: the background
}

bool CVideoDisplayDlg::DirectPartLocked(int cell, DirectPart& part) const {
    if (cell < 0 || cell >= kCells)
        return false;
    const SurfaceCell& v = m_view[static_cast<size_t>(cell)];
    const Cell& c = m_cells[static_cast<size_t>(cell)];
    const int w = c.size.cx, h = c.size.cy;
    // Negative sizes count as 0, so the conversion to an unsigned type cannot wrap into a huge
    // number. The buffer is then compared with this count, which keeps the view built below inside
    // it.
    const size_t bytes = static_cast<size_t>(std::max(w, 0)) * static_cast<size_t>(std::max(h, 0)) * 2;
    if (!v.picture || v.rect.IsRectEmpty() || w <= 0 || h <= 0 || c.picture.size() < bytes)
        return false;
    // The adjusted copy is shown only when marked and large enough for the current size; otherwise
    // the plain picture is used.
    const std::vector<BYTE>& shown = c.showsAdjusted && c.adjusted.size() >= bytes ? c.adjusted : c.picture;
    videodisplay::TilePlacement tile = v.tile;
    tile.shift = TileShift(w);
    videodisplay::PicturePart cut{};
    if (!videodisplay::TilePicturePart(tile, w, h, v.source, v.rect, cut))
        return false;
    part.view.format = ui::PictureFormat::Yuy2;
    part.view.width = cut.picture.right - cut.picture.left;
    part.view.height = cut.picture.bottom - cut.picture.top;
    // The view points into the cell's buffer without a copy, so the picture lock must stay held
    // until SetPicture returns. For a width of 704, a cut starting at row 10 and column 20 begins
    // at byte (10 x 704 + 20) x 2 = 14120.
    part.view.planes[0] = shown.data() + (static_cast<size_t>(cut.picture.top) * static_cast<size_t>(w) +
                                          static_cast<size_t>(cut.picture.left)) *
                                             2;
    // The step from row to row is that of the full picture, 1408 bytes at a width of 704, even
    // when the cut is narrower.
    part.view.strides[0] = 2 * w;
    part.place = CRect(cut.place);
    return true;
}

void CVideoDisplayDlg::HandOverDirect(int cell, const DirectPart& part) {
    // The place is set before the picture, so the new pixels do not appear in the rectangle of the
    // previous part. The caller holds the cell's picture lock.
    m_surface.SetCellPictureRect(cell, &part.place);
    m_surface.SetPicture(cell, part.view);
}

// ---- painting --------------------------------------------------------------------------------

void CVideoDisplayDlg::OnPaint() {
    CPaintDC dc(this);
    CRect client;
    GetClientRect(&client);
    // The overlay's colour key; the video surface covers it.
    dc.FillSolidRect(&client, kColourKey);
}

void CVideoDisplayDlg::OnDrawItem(int id, LPDRAWITEMSTRUCT dis) {
    if (id != IDC_VIDEO_SURFACE || dis == nullptr || dis->pDC == nullptr) {
        CDialog::OnDrawItem(id, dis);
        return;
    }
    // The surface asks for one cell at a time, with its number as the item. The drawing goes over
    // the picture, and m_view tells whether the cell stands for a logo or a camera.
    const int i = static_cast<int>(dis->itemID);
    if (i < 0 || i >= kCells)
        return;
    std::lock_guard lock(m_lock);
    const SurfaceCell& v = m_view[static_cast<size_t>(i)];
    if (v.logo) {
        if (m_logosOn && m_selected == 0 && m_logo && !m_logo->IsEmpty()) {
            const SIZE s = m_logo->GetDimensions();
            dis->pDC->StretchDib(v.rect.left, v.rect.top, v.rect.Width(), v.rect.Height(), *m_logo, 0, 0,
                                 s.cx, s.cy, SRCCOPY);
        }
        return;
    }
    if (m_shownState != 1 || !m_textsOn)
        return;
    if (m_selected != 0) {
        if (i == m_selected - 1)
            DrawZoomedTexts(dis->pDC);
        return;
    }
    // Texts appear once a picture has come for the cell. The mask goes by camera cell, while
    // packed pictures lie in other slots, so there the slot's own mark decides.
    if ((m_updatedMask >> i) & 1 || (m_packed && m_cells[i].shown))
        DrawCellTexts(dis->pDC, dis->rcItem, i);
}

void CVideoDisplayDlg::DrawZoomedTexts(CDC* dc) {
    // Called only with a zoomed cell; at m_selected 0 the index would wrap.
    const size_t index = static_cast<size_t>(m_selected - 1);
    const Cell& c = m_cells[index];
    const bool search = g_MosaicState.IsSearchLayout();
    const bool current = g_MosaicState.IsCurrentScreen() && c.site == CurrentSiteLocked();
    const CRect r(0, 0, m_display.Width(), m_display.Height());
    CellTextPlaces p;
    // The two lines stack up from the bottom by the text height. For a height of 10 in a window
    // 480 high, the caption starts at 456 and the time line at 467.
    p.caption = POINT{r.left + 4, r.bottom - 2 * m_textHeight - 4};
    p.timeLine = POINT{r.left + 4, r.bottom - m_textHeight - 3};
    p.ptz = POINT{r.left + 4, r.top + 2};
    p.watermark = POINT{r.right - 110, r.top + 5};
    p.audio = POINT{r.right - 20, r.bottom - 15};
    p.textHeight = search ? m_textHeight - 3 : m_textHeight;
    p.textColour = current || search ? kRed : kWhite;
    p.markHeight = m_textHeight;
    p.marks = search ? CellMarks::Played : CellMarks::Ptz;
    PaintTextsLocked(dc, p, index);
}

void CVideoDisplayDlg::DrawCellTexts(CDC* dc, const RECT& cell, int index) {
    const Cell& c = m_cells[static_cast<size_t>(index)];
    const bool search = g_MosaicState.IsSearchLayout();
    const bool current = g_MosaicState.IsCurrentScreen() && c.site == CurrentSiteLocked();
    CellTextPlaces p;
    // The offsets in a grid cell are fixed, while the zoomed view derives its own from
    // m_textHeight. The rectangle is the one the surface passes with the draw request.
    p.caption = POINT{cell.left + 4, cell.bottom - 26};
    p.timeLine = POINT{cell.left + 4, cell.bottom - 15};
    p.ptz = POINT{cell.left + 4, cell.top + 2};
    p.watermark = POINT{cell.right - 90, cell.top + 2};
    p.audio = POINT{cell.right - 10, cell.bottom - 15};
    p.textColour = current || search ? kRed : kWhite;
    p.marks = search ? CellMarks::Played : CellMarks::Ptz;
    if (m_packed) {
        // A panorama's pictures are all one camera's: thin pale texts, no marks.
        p.textHeight = m_textHeight;
        p.textWeight = 100;
        p.textColour = kPaleYellow;
        p.marks = CellMarks::None;
    }
    PaintTextsLocked(dc, p, static_cast<size_t>(index));
}

int CVideoDisplayDlg::CurrentSiteLocked() const {
    return m_notices ? m_notices->CurrentSite() : -1;
}

void CVideoDisplayDlg::PaintTextsLocked(CDC* dc, CellTextPlaces& places, size_t index) {
    // Uses the texts stored with the last picture, so painting needs no title lookup. Each cell
    // has its own painter, and PlaybackMoves is asked only when playback marks are to be drawn.
    const Cell& c = m_cells[index];
    places.ptzColour = kTitleGreen;
    places.watermarkCheck = m_notices && m_notices->WatermarkCheck();
    places.playbackMoves = places.marks == CellMarks::Played && PlaybackMoves(m_playback);
    m_textPainters[index].Paint(dc, places, CellTexts{c.caption, c.timeLine, c.ptzText, c.played});
}

// ---- readers ---------------------------------------------------------------------------------

int CVideoDisplayDlg::GetSelectedCell() const {
    std::lock_guard lock(m_lock);
    return m_selected;
}
int CVideoDisplayDlg::GetClickedCell() const {
    std::lock_guard lock(m_lock);
    // Counts from 1 like m_selected; OnZoomCellPosted stores cell + 1.
    return m_clickedCell;
}
int CVideoDisplayDlg::GetDivision() const {
    std::lock_guard lock(m_lock);
    return m_division;
}
WORD CVideoDisplayDlg::GetCameraMask() const {
    std::lock_guard lock(m_lock);
    return m_cameraMask;
}
WORD CVideoDisplayDlg::GetUpdatedMask() const {
    std::lock_guard lock(m_lock);
    return m_updatedMask;
}
int CVideoDisplayDlg::GetTextHeight() const {
    std::lock_guard lock(m_lock);
    return m_textHeight;
}
void CVideoDisplayDlg::SetTextHeight(int height) {
    // The decode threads read it when they place a picture's texts.
    std::lock_guard lock(m_lock);
    m_textHeight = height;
}
CRect CVideoDisplayDlg::GetDisplayRect() const {
    std::lock_guard lock(m_lock);
    return m_display;
}
RECT CVideoDisplayDlg::GetSourceRect() const {
    std::lock_guard lock(m_lock);
    return m_source;
}
int CVideoDisplayDlg::GetBrightnessLevel() const {
    std::lock_guard lock(m_lock);
    return m_brightnessLevel;
}
int CVideoDisplayDlg::GetSmoothSharpLevel() const {
    std::lock_guard lock(m_lock);
    return m_smoothSharpLevel;
}
std::string CVideoDisplayDlg::GetCaption(int cell) const {
    std::lock_guard lock(m_lock);
    // The string is returned as a copy, so it stays valid after the lock is released and the next
    // picture replaces the caption. A cell out of range gives an empty string.
    return cell >= 0 && cell < kCells ? m_cells[static_cast<size_t>(cell)].caption : std::string();
}
std::string CVideoDisplayDlg::GetTimeLine(int cell) const {
    std::lock_guard lock(m_lock);
    return cell >= 0 && cell < kCells ? m_cells[static_cast<size_t>(cell)].timeLine : std::string();
}
std::string CVideoDisplayDlg::GetPtzText(int cell) const {
    std::lock_guard lock(m_lock);
    return cell >= 0 && cell < kCells ? m_cells[static_cast<size_t>(cell)].ptzText : std::string();
}
SIZE CVideoDisplayDlg::GetPictureSize(int cell) const {
    std::lock_guard lock(m_lock);
    return cell >= 0 && cell < kCells ? m_cells[static_cast<size_t>(cell)].size : SIZE{0, 0};
}
SIZE CVideoDisplayDlg::GetRecordedSize(int camera) const {
    std::lock_guard lock(m_lock);
    return camera >= 0 && camera < kCells ? m_recorded[static_cast<size_t>(camera)] : SIZE{0, 0};
}
int CVideoDisplayDlg::GetCellSite(int cell) const {
    std::lock_guard lock(m_lock);
    return cell >= 0 && cell < kCells ? m_cells[static_cast<size_t>(cell)].site : -1;
}
int CVideoDisplayDlg::GetCellCamera(int cell) const {
    std::lock_guard lock(m_lock);
    return cell >= 0 && cell < kCells ? m_cells[static_cast<size_t>(cell)].camera : -1;
}
AdjustValues CVideoDisplayDlg::GetAdjustValues(int cell) const {
    std::lock_guard lock(m_lock);
    return cell >= 0 && cell < kCells ? m_cells[static_cast<size_t>(cell)].adjust.Values() : AdjustValues{};
}
std::vector<BYTE> CVideoDisplayDlg::GetCellPicture(int cell) const {
    std::lock_guard lock(m_lock);
    // Copies the whole buffer under the lock, which costs time for a large picture and holds up
    // the decode threads meanwhile. It is the plain picture even while the adjusted one is shown.
    return cell >= 0 && cell < kCells ? m_cells[static_cast<size_t>(cell)].picture : std::vector<BYTE>();
}
bool CVideoDisplayDlg::IsShownState() const {
    std::lock_guard lock(m_lock);
    return m_shownState == 1;
}
