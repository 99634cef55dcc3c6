/*
 * Answers the live view, the popup viewers and the audio window on behalf of the main window.
 * Calls are forwarded to m_dlg and its live view, search and playback parts, to the references in
 * m_shared, or to globals such as the skin and the site stores. Where a skin, search panel, store
 * or playback thread may be missing, a default is returned or the call does nothing. Little is
 * kept here: the zoom size and a flag for a spinner reset that came too early, which
 * ResetImageSpinners sets and OnPlaybackIdle works off.
 */
#include "source/center/shell/windows/DizudeLiveLink.h"

#include "libs/playengine/VThreadPlay.h"
#include "source/center/connect/ConnectProcedure.h"
#include "source/center/liveview/LiveDecodeThread.h"
#include "source/center/liveview/windows/PopupViewerManager.h"
#include "source/center/liveview/windows/VideoDisplayDlg.h"
#include "source/center/look/SkinInfo.h"
#include "source/center/playback/windows/SearchPanelDlg.h"
#include "source/center/session/ServiceManager.h"
#include "source/center/session/SiteContext.h"
#include "source/center/session/SiteSetupStore.h"
#include "source/center/shell/windows/DizudeDlg.h"

#include <cstring>

namespace {

constexpr int kCameras = 16;
// The psa1 bits that let the auto-login user steer a dome with the mouse.
constexpr uint16_t kMousePtzRights = 0x0044;

// Turns position and size into edges, with right and bottom just outside the area: x 10 and cx 800
// give right 810.
RECT AreaOf(const SKIN_PLACE& place) {
    return RECT{place.x, place.y, place.x + place.cx, place.y + place.cy};
}

// The store of a slot (-1: the current one); null for a slot that holds none.
const CSiteSetupStore* StoreOf(int site) {
    // Every negative slot means the current site, not only -1.
    if (site < 0)
        return CurrentSiteHandle().store;
    return site < kMaxSiteContexts ? g_apSiteStore[site] : nullptr;
}

} // namespace

// Shared is moved in, but its members are mostly references, so later changes of the window's
// fields are seen here without being told.
CDizudeLiveLink::CDizudeLiveLink(CDizudeDlg& dlg, Shared shared) : m_dlg(dlg), m_shared(std::move(shared)) {}

void CDizudeLiveLink::TellClientOptions() {
    m_dlg.GetLiveView().Viewers().Notices().SetWatermarkCheck(m_shared.config.GetWatermarkProof() != 0);
}

// --- shared ---

bool CDizudeLiveLink::HasPlaybackThread() const {
    return m_dlg.Playback().HasPlaybackThread();
}

void CDizudeLiveLink::SetAudioPlayback(int on, int camera) {
    m_dlg.Playback().SetAudioPlayback(on, camera);
}

// --- ILiveViewOwner ---

CRequestedLiveMasks& CDizudeLiveLink::GetRequestedLiveMasks() {
    return m_dlg.GetLiveView().RequestedLive();
}

long CDizudeLiveLink::GetDisplayMode() const {
    return m_shared.config.GetDisplayMode();
}

bool CDizudeLiveLink::IsPopupViewerMode() const {
    return m_shared.config.GetRenderMode() != 0;
}

RECT CDizudeLiveLink::GetVideoArea() const {
    return GetLiveArea();
}

ILiveMosaicViewers* CDizudeLiveLink::GetMosaicViewers() {
    return &m_dlg.GetLiveView().Viewers();
}

// --- IVideoDisplayFrame, IVideoDisplaySites, IVideoDisplaySearch ---

RECT CDizudeLiveLink::GetLiveArea() const {
    // Without a skin a fixed area at the origin stands in, so callers get a usable size.
    return g_pSkinInfo ? AreaOf(g_pSkinInfo->m_rcLiveVideo) : RECT{0, 0, 800, 600};
}

RECT CDizudeLiveLink::GetSearchArea() const {
    return g_pSkinInfo ? AreaOf(g_pSkinInfo->m_rcSearchVideo) : RECT{0, 0, 640, 480};
}

// The reverse of AreaOf: edges 10, 20, 810, 620 are stored as x 10, y 20, cx 800, cy 600. It
// writes into the global skin, so GetLiveArea and GetSearchArea return the new area from then on.
// Without a skin the area is dropped.
void CDizudeLiveLink::StoreVideoArea(bool search, const RECT& area) {
    if (!g_pSkinInfo)
        return;
    SKIN_PLACE& place = search ? g_pSkinInfo->m_rcSearchVideo : g_pSkinInfo->m_rcLiveVideo;
    place = SKIN_PLACE{area.left, area.top, area.right - area.left, area.bottom - area.top};
}

POINT CDizudeLiveLink::GetClientOrigin() const {
    CPoint origin(0, 0);
    // Before the window exists there is nothing to convert, and the origin stays 0, 0.
    if (m_dlg.m_hWnd)
        m_dlg.ClientToScreen(&origin);
    return origin;
}

bool CDizudeLiveLink::IsFullScreen() const {
    return m_dlg.IsFullScreen();
}

void CDizudeLiveLink::SetFullScreen(int on) {
    m_dlg.SetFullScreen(on != 0);
}

HWND CDizudeLiveLink::GetNotifyWindow() const {
    return m_dlg.m_hWnd;
}

bool CDizudeLiveLink::IsConnectBusy() const {
    return m_shared.connecting != 0 || !g_bConnectDlgClosed;
}

WORD CDizudeLiveLink::GetSiteRights(int site) const {
    AUTOLINK_RIGHTS rights;
    // No auto-login entry means no rights at all, so HasMousePtzRights then answers false.
    if (!m_shared.autoLinkRights(StoreSiteId(StoreOf(site)), rights))
        return 0;
    return rights.psa1;
}

void CDizudeLiveLink::SendSelectedCamera(int cell) {
    const SiteHandle site = CurrentSiteHandle();
    if (CServiceManager* session = site.session)
        session->SendSelectedCamera(cell);
}

bool CDizudeLiveLink::HasSearchPanel() const {
    return m_shared.searchPanel != nullptr;
}

void CDizudeLiveLink::LockForPlayback(int on) {
    if (CSearchPanelDlg* panel = m_dlg.GetSearchPanelDlg())
        panel->LockForPlayback(on);
}

void CDizudeLiveLink::ResetImageSpinners() {
    CSearchPanelDlg* panel = m_dlg.GetSearchPanelDlg();
    if (!panel)
        return;
    // The picture of a step is drawn while the step still runs, so the panel refuses the reset
    // then; it is done once the step has paused the thread, however late the picture's notice
    // reaches this thread. Pictures of continuous play leave the spinners as they are.
    const int status = m_dlg.Playback().GetPlayStatus();
    // The panel is asked first, so the reset is tried whatever the status. The flag is rewritten
    // each time: a refusal during a step sets it, while an accepted reset or a refusal in
    // continuous play clears an older request.
    m_spinnerResetAfterStep =
        !panel->ResetImageSpinners() && (status == PLAY_STEP_FORWARD || status == PLAY_STEP_BACKWARD);
}

void CDizudeLiveLink::OnPlaybackIdle() {
    if (!m_spinnerResetAfterStep)
        return;
    CSearchPanelDlg* panel = m_dlg.GetSearchPanelDlg();
    // If the panel refuses again the request stays for the next idle notice; if the panel has gone
    // it is dropped.
    m_spinnerResetAfterStep = panel && !panel->ResetImageSpinners();
}

void CDizudeLiveLink::FitPictureToVideoArea() {
    m_dlg.Search().FitPictureToVideoArea();
}

namespace {

// Keeps 16 bits of each side, so sizes must lie within 0 to 65535. For example, 1280 by 720
// becomes 0x050002D0; the masks stop a large or negative height from spilling into the width.
uint32_t PackSize(int width, int height) {
    return (static_cast<uint32_t>(width) & 0xFFFF) << 16 | (static_cast<uint32_t>(height) & 0xFFFF);
}

CSize UnpackSize(uint32_t size) {
    return CSize(static_cast<int>(size >> 16), static_cast<int>(size & 0xFFFF));
}

} // namespace

// The picture-size slider works from the display window's own picture size; the zoom size is
// only kept, as the main window keeps it.
void CDizudeLiveLink::SetZoomSize(int width, int height) {
    // Both sides go into one atomic store, so a reader on another thread cannot get the width of
    // one picture with the height of another.
    m_zoomSize = PackSize(width, height);
}

CSize CDizudeLiveLink::GetZoomSize() const {
    return UnpackSize(m_zoomSize.load());
}

// --- IPopupViewerHost ---

CWnd* CDizudeLiveLink::GetMainWindow() {
    return &m_dlg;
}

bool CDizudeLiveLink::HasMousePtzRights(int site) const {
    // Both bits are required: 0x0040 alone is not enough, while 0x0046 passes because other bits
    // are ignored.
    return (GetSiteRights(site) & kMousePtzRights) == kMousePtzRights;
}

bool CDizudeLiveLink::IsSearchPanelShown() const {
    return m_dlg.IsSearchPanelShown();
}

int CDizudeLiveLink::GetMouseTool() const {
    const CSearchPanelDlg* panel = m_dlg.GetSearchPanelDlg();
    return panel ? panel->GetZoomToolMode() : -1;
}

void CDizudeLiveLink::ShowSearchPanel() {
    // Only a panel that the window already counts as shown is brought up, so this call does not
    // open one that the layout keeps hidden.
    if (CWnd* panel = m_shared.searchPanel; panel && panel->m_hWnd && m_dlg.IsSearchPanelShown())
        panel->ShowWindow(SW_SHOW);
}

bool CDizudeLiveLink::IsSkinned() const {
    return m_dlg.IsSkinned() != FALSE;
}

// --- ICameraDropOwner ---

void CDizudeLiveLink::LeaveCurrentScreen() {
    m_dlg.LeaveCurrentScreen();
}

void CDizudeLiveLink::ShowCameraAtPoint(int slot, int camera, CPoint point) {
    m_dlg.ShowCameraAtPoint(slot, camera, point);
}

// --- liveview::IWaveOutOwner ---

int CDizudeLiveLink::GetAudioPlaySwitch() const {
    return m_shared.audioPlaySwitch.load();
}

void CDizudeLiveLink::SetAudioPlaySwitch(int value) {
    m_shared.audioPlaySwitch = value;
}

int CDizudeLiveLink::GetAudioPlayingCamera() const {
    CVThreadPlay* play = m_dlg.Playback().Thread();
    // Without a playback thread no camera is playing sound, which is told as -1.
    return play ? play->GetAudioPlayingCamera() : -1;
}

int CDizudeLiveLink::GetSelectedCell() const {
    const ISingleWindowDisplay* display = m_dlg.GetLiveView().Viewers().GetDisplay();
    const int selected = display ? display->GetSelectedCell() : 0;
    // Cells count from 1 to 16. Anything else, such as 17 or a missing display, becomes 0 for no
    // selection.
    return selected > 0 && selected <= kCameras ? selected : 0;
}

// --- IDomeInput ---

void CDizudeLiveLink::OnDomeByte(BYTE value, int flag) {
    // The link is a dome input itself and passes the bytes to the one set on the live view. The
    // link must not be set there, or this call would recurse without end. With none set the byte
    // is dropped.
    if (IDomeInput* dome = m_dlg.GetLiveView().GetDomeInput())
        dome->OnDomeByte(value, flag);
}

// --- CLiveViewPart::Host ---

void CDizudeLiveLink::RunPumping(const std::function<void()>& fn) {
    CDizudeDlg::CallPumping(fn);
}

CWnd* CDizudeLiveLink::VideoParent() {
    // Null until the window has a handle, so that no child is created under a parent without one.
    return m_dlg.m_hWnd ? &m_dlg : nullptr;
}

int32_t CDizudeLiveLink::NowScreenMode() {
    return m_dlg.GetNowScreenMode();
}
