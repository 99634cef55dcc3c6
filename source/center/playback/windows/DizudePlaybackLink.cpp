/*
 * Passes calls of the playback thread and the search panel on to the main search, the settings and
 * the windows that show the pictures. What the playback thread changes in the window travels as a
 * posted WM_PLAYBACK_STATE message with a code for the kind of change, while its questions are
 * answered at once from the playback part or the settings. The panel's calls run directly, on the
 * window's thread. For the pictures the panel gets one of two adapters, chosen by the render mode,
 * which look their window up anew when they need it, so the window may come and go between calls.
 */
#include "source/center/playback/windows/DizudePlaybackLink.h"

#include "platform/storerecords/VIFManager.h"
#include "platform/ui/UiThread.h"
#include "source/center/common/ClientConfig.h"
#include "source/center/common/StationFlags.h"
#include "source/center/liveview/OverlayRenderer.h"
#include "source/center/liveview/windows/LiveViewPart.h"
#include "source/center/liveview/windows/MainLiveCalls.h"
#include "source/center/liveview/windows/PopupViewerFrame.h"
#include "source/center/liveview/windows/PopupViewerManager.h"
#include "source/center/liveview/windows/SingleWindowDisplay.h"
#include "source/center/liveview/windows/VideoDisplayDlg.h"
#include "source/center/look/SkinInfo.h"
#include "source/center/playback/PlaybackPart.h"
#include "source/center/playback/windows/SearchSliderState.h"
#include "source/center/session/CurrentSite.h"
#include "source/center/session/ServiceManager.h"
#include "source/center/session/SiteContext.h"
#include "source/center/session/SiteSetupStore.h"

#include <cstring>
#include <mutex>

namespace {

// The site model's channel value of the CC setup: 1 for a 16-channel site.
constexpr int kSixteenChannels = 1;
// The cell size the overlay must hold for a playback division.
constexpr int kDivisionCellWidth = 384;
constexpr int kDivisionCellHeight = 288;

} // namespace

// The two adapters get this link while it is still being built. Their methods reach the live view
// through m_link.m_parts when they are called.
CDizudePlaybackLink::CDizudePlaybackLink(CMainSearch& search, CMainSearch::Window& window,
                                         CMainSearch::PanelWindow& panelWindow,
                                         const CMainSearch::Parts& parts)
    : m_search(search), m_window(window), m_panelWindow(panelWindow), m_postTo(window.Frame()),
      m_parts(parts), m_display(*this), m_frame(*this) {}

// --- CDizudeDlgPlayback: the playback thread's calls ---

void CDizudePlaybackLink::SetPlayButtonState(int which, int state) {
    // The buttons and the panel are the window's: the change is posted.
    PostMessage(CMainSearch::WM_PLAYBACK_STATE, CMainSearch::kPostPlayButton,
                CMainSearch::PostedPair{which ? 1 : 0, state ? 1 : 0}.Word());
}

// Returns false when the target has no window handle yet or any more, or when the post itself
// fails. The methods here that post drop that result, so a change reported without a window is
// lost and not tried again.
bool CDizudePlaybackLink::PostMessage(uint32_t message, uintptr_t wParam, intptr_t lParam) {
    return m_postTo.m_hWnd && m_postTo.PostMessage(message, wParam, lParam);
}

int CDizudePlaybackLink::GetFrameSkipSelection() {
    return m_parts.playback.FrameSkip();
}

// The skip is cleared in the playback part before the post, so by the time the window handles the
// message the cleared state is already there to read.
void CDizudePlaybackLink::ClearFrameSkipSelection() {
    m_parts.playback.ClearFrameSkip();
    PostMessage(CMainSearch::WM_PLAYBACK_STATE, CMainSearch::kPostFrameSkip, 0);
}

int CDizudePlaybackLink::GetAudioPlaySwitch() {
    return m_parts.audioPlaySwitch.load();
}

// Any nonzero setting becomes 1 here; GetCacheRecording hands the panel the same setting
// unchanged.
int CDizudePlaybackLink::IsSearchRecording() {
    return m_parts.config.GetSaveSearchData() != 0 ? 1 : 0;
}

// May be called from either thread. On the window's thread the buttons have changed when this
// returns; from another thread they change later, when the message is handled.
void CDizudePlaybackLink::EnableSearchCameraButtons(int enable) {
    if (ui::IsUiThread())
        m_search.EnableSearchCameraButtons(enable != 0);
    else
        PostMessage(CMainSearch::WM_PLAYBACK_STATE, CMainSearch::kPostCameraButtons, enable != 0 ? 1 : 0);
}

bool CDizudePlaybackLink::HasSearchPanel() {
    return m_parts.playback.PanelExists();
}

// Carries the same pair as SetPlayButtonState under a different code, which is how the receiver
// tells the two apart. Both values are cut to 0 or 1 before packing: which 2 and state 5 travel as
// 1 and 1.
void CDizudePlaybackLink::CheckPlayButton(int which, int state) {
    PostMessage(CMainSearch::WM_PLAYBACK_STATE, CMainSearch::kPostPanelPlayButton,
                CMainSearch::PostedPair{which ? 1 : 0, state ? 1 : 0}.Word());
}

// Phase and kind are packed as they come, without the cut to 0 or 1 that the button calls make.
void CDizudePlaybackLink::IndexSearchProgress(int phase, int kind) {
    PostMessage(CMainSearch::WM_PLAYBACK_STATE, CMainSearch::kPostIndexProgress,
                CMainSearch::PostedPair{phase, kind}.Word());
}

// --- the display window as the panel uses it ---

CSearchDisplay* CDizudePlaybackLink::GetDisplay() {
    // At most one of GetDisplay and GetPopupFrame gives a pointer, since they test the same mode
    // the opposite way. Both give null while the window of the current mode does not exist, so
    // callers must check.
    if (IsPopupViewerMode())
        return nullptr;
    return m_display.Window() ? &m_display : nullptr;
}

// --- the popup viewer frame as the panel uses it ---

CSearchPopupFrame* CDizudePlaybackLink::GetPopupFrame() {
    if (!IsPopupViewerMode())
        return nullptr;
    return m_frame.Frame() ? &m_frame : nullptr;
}

// A frame object without a window handle counts as no frame. The other methods of this adapter go
// through here, so without a frame the setters do nothing and the questions answer false or -1.
CPopupViewerFrame* CDizudePlaybackLink::PanelFrame::Frame() {
    CPopupViewerFrame* frame = m_link.m_parts.live.Viewers().GetFrame();
    return frame && frame->m_hWnd ? frame : nullptr;
}

void CDizudePlaybackLink::PanelFrame::SetGrid(int side) {
    if (CPopupViewerFrame* f = Frame())
        f->SetGrid(side);
}

bool CDizudePlaybackLink::PanelFrame::GetFixedDivision() {
    CPopupViewerFrame* f = Frame();
    return f && f->IsFixedDivision();
}

void CDizudePlaybackLink::PanelFrame::SetFixedDivision(bool fixed) {
    if (CPopupViewerFrame* f = Frame())
        f->SetFixedDivision(fixed);
}

void CDizudePlaybackLink::PanelFrame::ClearCameraMask() {
    if (CPopupViewerFrame* f = Frame())
        f->ClearMask();
}

void CDizudePlaybackLink::PanelFrame::ResetCells() {
    if (CPopupViewerFrame* f = Frame())
        f->ResetCells(true);
}

void CDizudePlaybackLink::PanelFrame::ResetOtherCells() {
    // The cell of the current channel keeps its picture.
    if (CPopupViewerFrame* f = Frame())
        f->ResetOtherCells(f->GetCurrentChannel(), true);
}

void CDizudePlaybackLink::PanelFrame::SetCurrentChannel(int camera) {
    if (CPopupViewerFrame* f = Frame())
        f->SetCurrentChannel(camera);
}

// -1 stands for no frame.
int CDizudePlaybackLink::PanelFrame::GetSelectedCell() {
    CPopupViewerFrame* f = Frame();
    return f ? f->GetSelectedCell() : -1;
}

// Passes -1 to the frame in place of a cell number.
void CDizudePlaybackLink::PanelFrame::RestoreSelectedCell() {
    if (CPopupViewerFrame* f = Frame())
        f->SelectCell(-1);
}

void CDizudePlaybackLink::PanelFrame::InvalidateFrame() {
    if (CPopupViewerFrame* f = Frame())
        f->InvalidateFrame(false);
}

bool CDizudePlaybackLink::PanelFrame::HasPainted() {
    CPopupViewerFrame* f = Frame();
    return f && f->IsPainted();
}

void CDizudePlaybackLink::PanelFrame::SetFullScreen(int on) {
    if (CPopupViewerFrame* f = Frame())
        f->SetFullScreen(on != 0);
}

void CDizudePlaybackLink::PanelFrame::AdjustSelectedCell(int command) {
    if (CPopupViewerFrame* f = Frame())
        f->AdjustSelectedCell(command);
}

void CDizudePlaybackLink::PanelFrame::ZoomSelectedCell(int in, int reset) {
    if (CPopupViewerFrame* f = Frame())
        f->ZoomSelectedCell(in != 0, reset != 0);
}

// The same rule as for the popup frame: a display object whose window is not created, or already
// destroyed, is treated as absent.
CVideoDisplayDlg* CDizudePlaybackLink::PanelDisplay::Window() {
    CVideoDisplayDlg* display = m_link.m_parts.live.DisplayWindow();
    return display && display->m_hWnd ? display : nullptr;
}

// The leading :: picks the free function. Without it the name would find this one-argument member
// and the call would not compile. No window is needed for the answer.
bool CDizudePlaybackLink::PanelDisplay::OverlayFitsDivision(int n) {
    return ::OverlayFitsDivision(n, kDivisionCellWidth, kDivisionCellHeight);
}

void CDizudePlaybackLink::PanelDisplay::SetDivision(int n) {
    if (CVideoDisplayDlg* w = Window())
        w->SetPlaybackDivision(n);
}

bool CDizudePlaybackLink::PanelDisplay::GetPanorama() {
    CVideoDisplayDlg* w = Window();
    return w && w->IsPackedMode();
}

void CDizudePlaybackLink::PanelDisplay::SetPanorama(bool on) {
    if (CVideoDisplayDlg* w = Window())
        w->SetPackedMode(on);
}

void CDizudePlaybackLink::PanelDisplay::ResetPanoramaCell() {
    if (CVideoDisplayDlg* w = Window())
        w->ResetPackedSlot();
}

// ClearCells and RetargetSelectedCell make the same display call; only the flag, TRUE here and
// FALSE there, sets them apart.
void CDizudePlaybackLink::PanelDisplay::ClearCells() {
    if (CVideoDisplayDlg* w = Window())
        w->ClearCells(TRUE);
}

void CDizudePlaybackLink::PanelDisplay::RetargetSelectedCell() {
    if (CVideoDisplayDlg* w = Window())
        w->ClearCells(FALSE);
}

bool CDizudePlaybackLink::PanelDisplay::IsShown() {
    CVideoDisplayDlg* w = Window();
    return w && w->IsShownState();
}

// Goes to the panel's window and not to the display, so it works without a display window too. The
// popup adapter's method of this name asks the frame itself.
void CDizudePlaybackLink::PanelDisplay::SetFullScreen(int on) {
    m_link.m_panelWindow.SetFullScreen(on != 0);
}

// Only a selected cell of 0 means that no single cell is shown; any other value counts as one.
// Without a display the answer is false.
bool CDizudePlaybackLink::PanelDisplay::IsSingleCell() {
    CVideoDisplayDlg* w = Window();
    return w && w->GetSelectedCell() != 0;
}

bool CDizudePlaybackLink::PanelDisplay::TakeRestorePending() {
    CVideoDisplayDlg* w = Window();
    return w && w->TakeRestorePending();
}

void CDizudePlaybackLink::PanelDisplay::RestoreOriginalImage() {
    if (CVideoDisplayDlg* w = Window())
        w->RestoreOriginalImage();
}

void CDizudePlaybackLink::PanelDisplay::ApplyImageAdjust(int command, int) {
    // The display steps its own adjustment values: the spinner's value is not needed.
    if (CVideoDisplayDlg* w = Window())
        w->ApplyImageAdjust(command);
}

void CDizudePlaybackLink::PanelDisplay::MarkRelayout() {
    if (CVideoDisplayDlg* w = Window())
        w->MarkRelayout();
}

// SendMessage returns only after the display has handled the press, so the caller can rely on its
// effect at once, which a posted message would not give.
void CDizudePlaybackLink::PanelDisplay::ReselectCell() {
    // A left button press at 0, 0, as the display takes it from the mouse.
    if (CVideoDisplayDlg* w = Window())
        w->SendMessage(WM_LBUTTONDOWN, 0, 0);
}

// --- CSearchPanelOwner: the panel's calls, on the window's thread ---

void CDizudePlaybackLink::InvalidatePlayTimeFields(bool, bool) {
    // Both flags are ignored: the play time areas are invalidated whichever fields the panel
    // names.
    m_search.InvalidatePlayTimeAreas();
}

void CDizudePlaybackLink::SetPlaybackTime(const SYSTEMTIME& local) {
    m_search.SetPlaybackTime(local);
}

// This one test decides which adapter the panel gets, so a changed render mode takes effect at the
// next GetDisplay or GetPopupFrame call.
bool CDizudePlaybackLink::IsPopupViewerMode() {
    return m_parts.config.GetRenderMode() != 0;
}

int CDizudePlaybackLink::GetDisplayMode() {
    return m_parts.config.GetDisplayMode();
}

int CDizudePlaybackLink::GetCacheRecording() {
    return m_parts.config.GetSaveSearchData();
}

void CDizudePlaybackLink::SetCacheRecording(int on) {
    m_parts.config.SetSaveSearchData(on);
}

int CDizudePlaybackLink::GetSiteModel() {
    return currentsite::SiteModel();
}

bool CDizudePlaybackLink::IsLiteEdition() {
    return IsLiteType() != 0;
}

int CDizudePlaybackLink::GetOemVariant() {
    return GetOemType();
}

int CDizudePlaybackLink::GetSiteChannelValue() {
    const CSiteSetupStore* store = m_window.CurrentSite().store;
    // Without a setup store the site is taken as a 16-channel one.
    return store ? store->m_nCcValue : kSixteenChannels;
}

uint16_t CDizudePlaybackLink::GetSiteCamState() {
    const int state = m_panelWindow.SiteCamState();
    // Without an auto-login entry every camera may be searched.
    return state < 0 ? 0xFFFF : static_cast<uint16_t>(state);
}

uint16_t CDizudePlaybackLink::GetPresentCameras() {
    return currentsite::PresentCameraMask();
}

std::string CDizudePlaybackLink::GetCameraTitle(int camera) {
    // The current site's own title from its hardware record (14 bytes from byte 16, one entry per
    // camera); the camera's number where the site gave none.
    constexpr size_t kNameOffset = 16, kNameSize = 14;
    std::string title;
    {
        // The lock covers both finding the store and copying the name out of it. After the block
        // the title is a copy of its own, so trimming needs no lock.
        std::lock_guard contexts(SiteContextLock());
        const CSiteSetupStore* store = m_window.CurrentSite().store;
        // The record is read only once it is loaded and for cameras 0 to 15; any other number
        // leaves the title empty and gets the numbered name below.
        if (store && store->m_bHwLoaded && camera >= 0 && camera < 16) {
            // Camera 3 starts at 16 + 14 * 3 = 58, so its name takes bytes 58 to 71.
            const char* name =
                reinterpret_cast<const char*>(store->m_abHwSetup + kNameOffset + kNameSize * size_t(camera));
            // A name that fills all 14 bytes has no closing zero, so the length must be bounded or
            // the read would run into the next camera's name.
            title.assign(name, strnlen(name, kNameSize));
        }
    }
    // Trailing spaces are padding: "Gate  " has its last other character at 3 and is cut from 4
    // on. A name of spaces alone, or an empty one, gives npos and is cut from 0, which leads to
    // the numbered name.
    const size_t last = title.find_last_not_of(' ');
    title.erase(last == std::string::npos ? 0 : last + 1);
    // Cameras count from 0 but are shown from 1, so an unnamed camera 3 becomes "Camera 4".
    return title.empty() ? "Camera " + std::to_string(camera + 1) : title;
}

bool CDizudePlaybackLink::IsCameraAllowed(int camera) {
    return m_window.IsCameraAllowed(camera);
}

bool CDizudePlaybackLink::CanSearchTextData() {
    // The Search command asked the site and kept its answer.
    CServiceManager* session = m_window.CurrentSite().session;
    // The order matters: the session may be null, and its text overlay answer is used only while
    // it is connected.
    return session && session->IsConnected() && session->HasTextOverlay();
}

void CDizudePlaybackLink::ApplySearchCameraSelection() {
    m_search.ApplySearchCameraSelection();
}

void CDizudePlaybackLink::ResetPictureZoom() {
    m_search.ResetPictureZoom();
}

int CDizudePlaybackLink::GetPlaybackCell() {
    return m_window.EnlargedPlaybackCell();
}

void CDizudePlaybackLink::SetPlaybackCell(int cell) {
    m_window.SetEnlargedPlaybackCell(cell);
}

void CDizudePlaybackLink::SetViewerCameras(uint16_t mask) {
    m_window.LiveCalls().ViewerSetCameras(mask);
}

void CDizudePlaybackLink::RedrawAllViewers() {
    m_window.LiveCalls().ViewerRedrawAll();
}

void CDizudePlaybackLink::StartHelp() {
    m_panelWindow.StartHelp();
}

void CDizudePlaybackLink::TextDataSearch(int kind) {
    m_panelWindow.TextDataSearch(kind);
}

void CDizudePlaybackLink::DownloadDatabase(int kind) {
    // The search panel's window is passed along while a panel exists, otherwise the main frame.
    m_panelWindow.DownloadDatabase(kind, m_search.Panel() ? m_parts.searchPanel : &m_window.Frame());
}

void CDizudePlaybackLink::FitPictureToVideoArea() {
    m_search.FitPictureToVideoArea();
}

int CDizudePlaybackLink::GetSelectedPictureWidth() {
    const int cell = m_window.EnlargedPlaybackCell();
    // -1 means that no cell is enlarged; the width is then 0.
    return cell != -1 ? static_cast<int>(m_window.LiveCalls().DisplayCellImageSize(cell).cx) : 0;
}

RECT CDizudePlaybackLink::GetVideoArea() {
    // Without a skin the area is an empty rectangle, which callers must expect.
    if (!g_pSkinInfo)
        return RECT{0, 0, 0, 0};
    const SKIN_PLACE& a = g_pSkinInfo->m_rcSearchVideo;
    // The skin keeps a corner and a size, while RECT wants the far edges: x 10, y 20, cx 300, cy
    // 200 gives 10, 20, 310, 220.
    return RECT{a.x, a.y, a.x + a.cx, a.y + a.cy};
}

RECT CDizudePlaybackLink::GetZoomStrip() {
    if (!g_pSkinInfo)
        return RECT{0, 0, 0, 0};
    const tagSKIN_INFO& s = *g_pSkinInfo;
    // The strip reaches 8 past the slider's width and is as high as the knob: a slider at x 100
    // with width 120 ends at 228.
    return RECT{s.m_ptSizeSlider.x, s.m_ptSizeSlider.y, s.m_ptSizeSlider.x + s.m_nSliderWidth + 8,
                s.m_ptSizeSlider.y + s.m_szSliderKnob.cy};
}

// Takes two rectangles for one picture: the corner of the full one is kept in the slider state,
// and the clipped one is what the viewer is told to show.
void CDizudePlaybackLink::ShowZoomedPicture(int markerX, const RECT& picture, const RECT& clipped) {
    const RECT strip = GetZoomStrip();
    m_parts.sliders.m_ptSizeKnob.x = markerX;
    // The whole strip is repainted, which covers the knob's old place as well as its new one. The
    // painting comes later and finds the new knob position already stored.
    m_window.Frame().InvalidateRect(&strip, FALSE);
    m_parts.sliders.m_ptPicture = CPoint(picture.left, picture.top);
    // With no enlarged cell the knob and the picture corner are still updated, but no viewer is
    // asked to show anything.
    if (const int cell = m_window.EnlargedPlaybackCell(); cell != -1)
        m_window.LiveCalls().ViewerShowOneCamera(cell, CRect(clipped));
}
