/*
 * Turns the main window's notices and commands into steps on the frame queue, the decode thread,
 * the multi-site control and the viewers. The StartLive and StopLive calls pass through
 * RunLiveCall, which works on a worker while the window's loop turns, so other commands can arrive
 * in the middle of a step. The mosaic's globals decide what is asked of the sites, and
 * m_RequestedLive records it for the decode thread. Order matters when leaving: the video is asked
 * for while the mosaic still counts as running, and the decode thread ends before the viewers are
 * hidden.
 */
#include "source/center/liveview/windows/LiveViewPart.h"

#include "source/center/liveview/LiveDecodeThread.h"
#include "source/center/liveview/MosaicMasks.h"
#include "source/center/liveview/MosaicState.h"
#include "source/center/liveview/MultiSiteControl.h"
#include "source/center/liveview/windows/CameraDropTarget.h"
#include "source/center/liveview/windows/PictureAdjust.h"
#include "source/center/liveview/windows/PopupViewerManager.h"
#include "source/center/liveview/windows/SingleWindowDisplay.h"
#include "source/center/liveview/windows/VideoDisplayDlg.h"
#include "source/center/session/LiveReceiver.h"
#include "source/center/session/ServiceManager.h"
#include "source/center/session/SiteContext.h"
#include "source/center/session/SiteSetupStore.h"

#include <algorithm>
#include <array>
#include <span>

namespace {

// Every open site's session, in slot order.
template <typename Fn> void ForEachSession(Fn fn) {
    // The top slot and the array's size both bound the loop, and an empty slot in between is
    // skipped; a top of -1 visits nothing.
    for (int slot = 0; slot <= g_nSiteTop && slot < kMaxSiteContexts; ++slot)
        if (CServiceManager* session = g_apSiteSession[slot])
            fn(*session);
}

} // namespace

// Members are built in their declared order: the queue before the thread that takes it, and the
// three subscriptions last, so a notice finds every object made. Destruction runs the other way,
// so the subscriptions go first.
CLiveViewPart::CLiveViewPart(const Owners& owners, CMainWindowNotices& notices)
    : m_host(owners.host), m_dropOwner(owners.drop), m_displayOwners(owners.display),
      m_liveOwner(owners.live), m_pMultiSite(std::make_unique<CMultiSiteControl>(&owners.live)),
      m_pLiveDecode(std::make_unique<CLiveDecodeThread>(m_LiveFrameQueue, GetLiveFrameEvent())),
      m_pViewers(std::make_unique<CPopupViewerManager>(&owners.live, &owners.popup)),
      m_subscription(notices, *this), m_adoptions(notices, *this), m_closes(notices, *this) {
    // A session whose push leaves the queue backlogged pauses the sites through the control itself.
    m_LiveFrameQueue.SetFlowControl(m_pMultiSite.get());
    // The display window lies inside the window, over its video area.
    m_pViewers->SetDisplayFactory([this]() -> std::unique_ptr<ISingleWindowDisplay> {
        // The owners are read when the display is made, not when the factory is set, so a playback
        // given in between by UsePlayback is included.
        return CSingleWindowDisplay::Make(m_displayOwners, m_host.VideoParent());
    });
}

void CLiveViewPart::Hear(const CMainWindowNotices::LayoutChanged& layout) {
    if (layout.search)
        g_MosaicState.EnterSearchLayout();
    else
        g_MosaicState.LeaveSearchLayout();
}

void CLiveViewPart::Hear(const CMainWindowNotices::SiteAdopted&) {
    m_pViewers->RedrawAll();
}

void CLiveViewPart::Hear(const CMainWindowNotices::SiteClosed& closed) {
    // The end of the live view takes precedence over the end of the mosaic: when both are set,
    // only the first branch runs.
    if (closed.liveEnds) {
        EndLiveView();
        g_MosaicState.SetCurrentScreenMask(0);
        g_MosaicState.SetCurrentScreen(false);
    } else if (closed.mosaicEnds) {
        LeaveMosaic();
    }
    // The dial-up line was hung up with the slot.
    if (!closed.lanMode)
        g_MosaicState.SetCurrentScreenMask(0);
    if (closed.connected) {
        // The mask is passed on only if the mosaic was on and survives the close. The control
        // resumes before the cameras are asked for again, and that request returns at once when no
        // mosaic runs.
        ResumeAfterClose(closed.mosaicOn && !closed.mosaicEnds);
        RequestCurrentScreenVideo(g_nDivision);
    }
}

bool CLiveViewPart::PopupMode() const {
    return m_liveOwner.IsPopupViewerMode();
}

CLiveViewPart::~CLiveViewPart() {
    // The control is destroyed before the queue, which was declared earlier, so the queue must
    // drop its pointer first.
    m_LiveFrameQueue.SetFlowControl(nullptr);
}

CVideoDisplayDlg* CLiveViewPart::DisplayWindow() const {
    auto* display = dynamic_cast<CSingleWindowDisplay*>(m_pViewers->GetDisplay());
    return display ? &display->Window() : nullptr;
}

void CLiveViewPart::UsePlayback(IPlaybackControl* playback) {
    // Kept for a display window made later; the call below tells the viewers' manager now.
    m_displayOwners.playback = playback;
    m_pViewers->UsePlayback(playback);
}

void CLiveViewPart::CreateViewers() {
    const RECT live = m_displayOwners.frame->GetLiveArea();
    const RECT search = m_displayOwners.frame->GetSearchArea();
    m_pViewers->SetVideoRects(live.left, live.top, live.right, live.bottom, search.left, search.top,
                              search.right, search.bottom);
    m_pViewers->CreateViewers();
}

bool CLiveViewPart::RegisterDropTarget(CWnd* window) {
    if (!window || !window->m_hWnd)
        return false;
    if (!m_pDropTarget)
        m_pDropTarget = std::make_unique<CCameraDropTarget>(&m_dropOwner);
    // A target already registered stays with its first window, even when another window is passed.
    if (m_pDropTarget->IsRegistered())
        return true;
    // Register answers 1, 0 or a negative E_FAIL, so a plain truth test would take E_FAIL for
    // success.
    return m_pDropTarget->Register(window, CF_TEXT) == 1;
}

void CLiveViewPart::End() {
    if (m_pDropTarget)
        m_pDropTarget->Revoke();
    ExitDecodeThread();
    m_pLiveDecode->Stop();
    // An active control is first stopped on the worker under the context lock; the direct Stop
    // below runs in either case.
    if (m_pMultiSite->IsActive())
        StopMosaicVideo();
    m_pMultiSite->Stop();
    m_pViewers->DestroyViewers();
}

void CLiveViewPart::StartDecodeThread(intptr_t session) {
    // While the thread runs the call changes nothing: it keeps the session and display mode it was
    // started with.
    if (!m_pLiveDecode->IsThreadRunning())
        m_pLiveDecode->Start(
            LiveRoad{&m_RequestedLive, m_pMultiSite.get(), m_pViewers.get(), m_liveOwner.GetDisplayMode()},
            session, "", m_liveOwner.GetVideoArea());
}

void CLiveViewPart::ExitDecodeThread() {
    // The thread ends within one frame; the wait keeps the window served meanwhile.
    CLiveDecodeThread* thread = m_pLiveDecode.get();
    if (!thread->IsThreadRunning())
        return;
    m_host.RunPumping([thread] { thread->Exit(); });
}

void CLiveViewPart::RunLiveCall(const std::function<void()>& call) {
    // RunPumping returns only after the work is done, so capturing the caller's locals by
    // reference is sound. The lock is taken on the worker, not on the window's thread.
    m_host.RunPumping([&call] {
        std::lock_guard contexts(SiteContextLock());
        call();
    });
}

void CLiveViewPart::StartMosaicVideo(uint16_t mask) {
    CMultiSiteControl* control = m_pMultiSite.get();
    RunLiveCall([control, mask] {
        if (!control->IsPaused())
            control->Stop();
        ForEachSession([](CServiceManager& session) { session.StartNowScreenRecording(); });
        control->Start(mask);
    });
}

void CLiveViewPart::StopMosaicVideo() {
    CMultiSiteControl* control = m_pMultiSite.get();
    RunLiveCall([control] { control->Stop(); });
}

void CLiveViewPart::StopMosaicRecording() {
    ForEachSession([](CServiceManager& session) { session.StopNowScreenRecording(); });
}

void CLiveViewPart::ResumeIfPaused() {
    CMultiSiteControl* control = m_pMultiSite.get();
    if (control->IsPaused())
        RunLiveCall([control] { control->Resume(); });
}

void CLiveViewPart::RequestCurrentScreen(int count, int zoomedCamera) {
    // Clamped to the last slot of the arrays; with no site open it is -1 and the loops below do
    // nothing.
    const int top = std::min(g_nSiteTop, kMaxSiteContexts - 1);
    std::array<bool, kMaxSiteContexts> stopped{};
    for (int slot = 0; slot <= top; ++slot) {
        if (m_RequestedLive.Get(slot) == 0 || !g_apSiteSession[slot])
            continue;
        // Remembers which sites need a stop, since the mask that shows it is cleared on the next
        // line.
        stopped[size_t(slot)] = true;
        m_RequestedLive.Set(slot, 0);
    }
    std::array<uint16_t, kMaxSiteContexts> asks{};
    if (count == 1) {
        // Camera 5 with current site 2 gives asks[2] = 0x20 and 0 for the others. A camera of -1
        // asks nothing, yet the earlier requests are still stopped.
        if (zoomedCamera >= 0 && zoomedCamera < kCameras && g_nCurSite >= 0 && g_nCurSite <= top)
            asks[size_t(g_nCurSite)] = static_cast<uint16_t>(1u << zoomedCamera);
    } else {
        std::array<uint16_t, kMaxSiteContexts> cellMasks{}, cameraMasks{};
        for (int slot = 0; slot <= top; ++slot)
            if (const CSiteSetupStore* store = g_apSiteStore[slot]) {
                cellMasks[size_t(slot)] = store->m_wCameraMask2;
                cameraMasks[size_t(slot)] = store->m_wCameraMask1;
            }
        // Limits the masks to slots that can be open: a top of 2 passes three entries of each
        // array.
        const size_t open = top >= 0 ? size_t(top) + 1 : 0;
        asks =
            liveview::CurrentScreenRequestMasks(count, g_wCurrentScreenMask, std::span(cellMasks).first(open),
                                                std::span(cameraMasks).first(open));
    }
    // The new masks are recorded before any request leaves.
    for (int slot = 0; slot <= top; ++slot)
        if (asks[size_t(slot)] != 0 && g_apSiteSession[slot])
            m_RequestedLive.Set(slot, asks[size_t(slot)]);
    // The requests wait for each other on the links: they leave from a worker.
    RunLiveCall([&] {
        // The top slot and the session pointers are read again here, under the lock, because a
        // site may have gone since the masks were worked out. All stops come before the first
        // start, across all sites.
        for (int slot = 0; slot <= top && slot <= g_nSiteTop; ++slot)
            if (CServiceManager* session = g_apSiteSession[slot]; session && stopped[size_t(slot)]) {
                session->StopLive(true);
                session->ClearLiveMask();
            }
        for (int slot = 0; slot <= top && slot <= g_nSiteTop; ++slot)
            if (CServiceManager* session = g_apSiteSession[slot]; session && asks[size_t(slot)] != 0)
                session->StartLive(asks[size_t(slot)]);
    });
}

void CLiveViewPart::RequestCurrentScreenVideo(int count) {
    if (!g_bCurrentScreen)
        return;
    const bool popup = PopupMode();
    if (!popup)
        if (CVideoDisplayDlg* display = DisplayWindow())
            display->ClearSurface();
    // Tested after the surface is cleared, so in mode 1 the display window still goes black.
    if (m_host.NowScreenMode() == 1)
        return;
    RequestCurrentScreen(count, count == 1 ? CellCamera(popup, g_nCurrentScreenCell) : -1);
}

void CLiveViewPart::LeaveMosaic() {
    if (!g_bCurrentScreen)
        return;
    // Must come before LeaveCurrentScreen, because the request does nothing once the mosaic no
    // longer counts as running.
    RequestCurrentScreenVideo(g_nDivision);
    // Stays set over the steps below, two of which keep the window's loop turning, so a command
    // arriving meanwhile can see that the mosaic is being left.
    SetLeavingMosaic(true);
    g_MosaicState.LeaveCurrentScreen();
    StopMosaicVideo();
    ExitDecodeThread();
    m_pViewers->ShowViewers(SW_HIDE);
    if (ISingleWindowDisplay* display = m_pViewers->GetDisplay(); display && !PopupMode()) {
        ClearDisplayImageAdjust();
        display->HideVideo();
    }
    StopMosaicRecording();
    SetLeavingMosaic(false);
}

void CLiveViewPart::ResumeAfterClose(bool mosaicOn) {
    // The control gets the remaining mask before it can resume.
    if (mosaicOn)
        m_pMultiSite->SetMask(g_wCurrentScreenMask);
    g_MosaicState.ClearEnlargedCell();
    // Only a running mosaic pauses its control: one stopped with the mosaic off stays stopped.
    if (g_bCurrentScreen)
        ResumeIfPaused();
}

void CLiveViewPart::EndLiveView() {
    // Comes first because the thread hands pictures to the viewers that are emptied below.
    ExitDecodeThread();
    if (!PopupMode()) {
        if (ISingleWindowDisplay* display = m_pViewers->GetDisplay()) {
            display->SetCameraMask(0);
            display->HideVideo();
        }
        m_pViewers->CloseAllViewers();
    } else {
        m_pViewers->ResetFrame();
        m_pViewers->ShowViewers(SW_HIDE);
    }
}

void CLiveViewPart::ClearDisplayImageAdjust() {
    CVideoDisplayDlg* display = DisplayWindow();
    if (display && display->m_hWnd)
        display->ApplyImageAdjust(kAdjustRestore);
}

// Gives -1 when there is no popup frame or display window, which RequestCurrentScreen treats as no
// camera.
int CLiveViewPart::CellCamera(bool popup, int cell) const {
    if (popup)
        return g_pPopupFrame ? g_pPopupFrame->GetViewerChannel(cell) : -1;
    const CVideoDisplayDlg* display = DisplayWindow();
    return display ? display->GetCellCamera(cell) : -1;
}

int CLiveViewPart::MosaicTileAt(CPoint point) {
    const int x = point.x - kMosaicTileOrigin.x;
    const int y = point.y - kMosaicTileOrigin.y;
    // Tested before dividing, because integer division rounds toward zero: x = -5 would otherwise
    // land in column 0.
    if (x < 0 || y < 0)
        return -1;
    const int column = x / kMosaicTileWidth;
    const int row = y / kMosaicTileHeight;
    // The grid is square, so the column count bounds the rows too. Point (240, 200) becomes (227,
    // 172), column 1 and row 1, and gives tile 1 + 4 * 1 = 5.
    if (column >= kMosaicTileColumns || row >= kMosaicTileColumns)
        return -1;
    return column + kMosaicTileColumns * row;
}

bool CLiveViewPart::TakeCurrentScreenCommand(bool press, uint32_t now) {
    // The unsigned difference stays right when the tick counter wraps: a last tick of 0xFFFFFF9C
    // and a now of 100 are 200 ms apart, so the press is refused. A refused press leaves the
    // stored tick alone, so repeated presses do not extend the wait.
    if (press && m_dwCurrentScreenTick != 0 && now - m_dwCurrentScreenTick < kCurrentScreenDebounceMs)
        return false;
    // Commands that are not presses store their tick too, so a press within 800 ms after one is
    // refused.
    m_dwCurrentScreenTick = now;
    return true;
}

void CLiveViewPart::SetLeavingMosaic(bool leaving) {
    std::lock_guard lock(m_lockUi);
    // The stored value is the inverse of the argument: 0 means leaving, 1 idle.
    m_bUiIdle = leaving ? 0 : 1;
}

bool CLiveViewPart::IsLeavingMosaic() const {
    std::lock_guard lock(m_lockUi);
    return m_bUiIdle == 0;
}
