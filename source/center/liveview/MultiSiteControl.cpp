/*
 * Carries one live-video command to the sessions of the open sites and keeps the camera and cell
 * masks in step. Start, Stop, Pause and Resume run under m_liveLock, set the atomic flags and walk
 * the sites through ForEachSite. AddCamera and RemoveCamera change a site's masks first, then the
 * shared screen mask, the requested live masks and the viewers, so each later step reads the new
 * selection. PTZ and preset requests bypass all this and go to the current session alone.
 */
#include "source/center/liveview/MultiSiteControl.h"

#include "source/center/liveview/MosaicMasks.h"
#include "source/center/liveview/MosaicState.h"
#include "source/center/liveview/RequestedLiveMasks.h"
#include "source/center/session/ServiceManager.h"
#include "source/center/session/SessionMainWindow.h"
#include "source/center/session/SiteContext.h"
#include "source/center/session/SiteSetupStore.h"

#include <bit>

namespace {

// The speed or value a PTZ request carries, by command code: pan and tilt, then zoom and focus,
// move at fixed speeds; the codes above carry the caller's value.
struct PtzSpeedRule {
    int lastCode;
    int speed;
};
// Ordered by rising lastCode, because PtzSpeedFor takes the first rule that matches; with the rows
// swapped, command 3 would get the zoom and focus speed.
constexpr PtzSpeedRule kPtzSpeeds[] = {
    {CMultiSiteControl::kPanTiltLastCode, CMultiSiteControl::kPanTiltSpeed},
    {CMultiSiteControl::kZoomFocusLastCode, CMultiSiteControl::kZoomFocusSpeed},
};

// Cameras count from 0 because they serve as bit positions in the masks, while the channels below
// count from 1.
bool IsCamera(int camera) {
    return camera >= 0 && camera < liveview::kMosaicCells;
}

bool IsChannel(int channel) {
    return channel >= 1 && channel <= liveview::kMosaicCells;
}

} // namespace

CMultiSiteControl::CMultiSiteControl(ILiveViewOwner* owner) : m_pOwner(owner) {}

CMultiSiteControl::~CMultiSiteControl() {
    // While live video is active this reaches the owner through ForEachSite, so the owner must
    // still be usable when this object is destroyed.
    Stop();
}

// Without an owner the requested mask is passed as 0, so Start, Pause and Resume pass over the
// site, while StopLocked ignores the mask and still stops it.
template <typename Action> void CMultiSiteControl::ForEachSite(Action action) {
    // g_nSiteTop is the last slot in use, not a count, hence the <=; the second test keeps the
    // index inside the slot arrays.
    for (int slot = 0; slot <= g_nSiteTop && slot < kMaxSiteContexts; ++slot) {
        const CSiteSetupStore* store = g_apSiteStore[slot];
        CServiceManager* session = g_apSiteSession[slot];
        if (!store || !session || store->m_wCameraMask1 == 0)
            continue;
        action(*session, m_pOwner ? m_pOwner->GetRequestedLiveMasks().Get(slot) : uint16_t(0));
    }
}

void CMultiSiteControl::Stop() {
    std::lock_guard lock(m_liveLock);
    StopLocked();
}

// Separate from Stop because Start calls it with m_liveLock already held, and a std::mutex must
// not be locked twice by one thread.
void CMultiSiteControl::StopLocked() {
    m_bPausedForBacklog.store(false);
    m_wMosaicMask.store(0);
    if (!m_bActive.load())
        return;
    m_bActive.store(false);
    ForEachSite([](CServiceManager& session, uint16_t) { session.StopLive(true); });
    m_bStopped.store(true);
}

bool CMultiSiteControl::Start(uint16_t mask) {
    std::lock_guard lock(m_liveLock);
    if (m_bActive.load())
        StopLocked();
    m_bPausedForBacklog.store(false);
    // Must follow StopLocked, which sets the mosaic mask to 0.
    m_wMosaicMask.store(mask);
    m_bActive.store(true);
    // Each site is asked for its own requested cameras; the mask is only kept.
    ForEachSite([](CServiceManager& session, uint16_t requested) {
        if (requested != 0)
            session.StartLive(requested);
    });
    // Cleared only after the walk, so IsPaused keeps answering true until each site has been asked
    // to start.
    m_bStopped.store(false);
    return true;
}

void CMultiSiteControl::Pause(int flag) {
    std::lock_guard lock(m_liveLock);
    // A second Pause ends here, so the sites are not stopped twice and the flags stay as the first
    // one left them.
    if (!m_bActive.load())
        return;
    m_bActive.store(false);
    ForEachSite([flag](CServiceManager& session, uint16_t requested) {
        if (requested != 0)
            session.StopLive(flag != 0);
    });
    m_bStopped.store(true);
    m_bPausedForBacklog.store(true);
}

bool CMultiSiteControl::Resume() {
    std::lock_guard lock(m_liveLock);
    // The mosaic mask is not touched: Pause leaves it in place, so the same cells are still
    // recorded after a resume.
    m_bPausedForBacklog.store(false);
    m_bActive.store(true);
    ForEachSite([](CServiceManager& session, uint16_t requested) {
        if (requested != 0)
            session.Resume();
    });
    m_bStopped.store(false);
    return true;
}

void CMultiSiteControl::AddCamera(CSiteSetupStore* store, int camera) {
    if (!IsCamera(camera) || !store || !m_pOwner)
        return;
    store->m_wCameraMask1 = static_cast<uint16_t>(store->m_wCameraMask1 | (1u << camera));
    uint16_t screen = g_wCurrentScreenMask;
    // With cells 0 and 1 in use (screen mask 0x0003) the camera gets cell 2, and the screen mask
    // becomes 0x0007. With no free cell both cell masks stay as they are.
    const int cell = liveview::LowestFreeCell(screen);
    if (cell != liveview::kNoCell) {
        screen = static_cast<uint16_t>(screen | (1u << cell));
        store->m_wCameraMask2 = static_cast<uint16_t>(store->m_wCameraMask2 | (1u << cell));
        g_MosaicState.SetCurrentScreenMask(screen);
    }
    m_wMosaicMask.store(screen);
    m_pOwner->GetRequestedLiveMasks().CopyFromSites();
    if (ILiveMosaicViewers* viewers = m_pOwner->GetMosaicViewers())
        viewers->AddCamera(camera);
    if (m_bActive.load())
        ShowMosaic(m_wMosaicMask.load());
}

void CMultiSiteControl::RemoveCamera(CSiteSetupStore* store, int camera) {
    if (!IsCamera(camera) || !store || !m_pOwner)
        return;
    // Only a selected camera has a cell to give back: counting the cameras below an unselected
    // one would free the cell of another camera of the site.
    if ((store->m_wCameraMask1 >> camera) & 1u) {
        // Camera and cell are paired by rank within the site, not by who joined first. With
        // cameras 1, 2 and 4 selected and cells 0, 3 and 5 held, camera 2 is the second selected
        // one, so the second held cell, 3, is freed.
        const int cell = liveview::NthSetBit(store->m_wCameraMask2,
                                             liveview::CountBitsUpTo(store->m_wCameraMask1, camera));
        if (cell != liveview::kNoCell) {
            store->m_wCameraMask2 = static_cast<uint16_t>(store->m_wCameraMask2 & ~(1u << cell));
            g_MosaicState.SetCurrentScreenMask(static_cast<uint16_t>(g_wCurrentScreenMask & ~(1u << cell)));
        }
        // Cleared after the cell lookup, because the rank counted there includes the camera's own
        // bit.
        store->m_wCameraMask1 = static_cast<uint16_t>(store->m_wCameraMask1 & ~(1u << camera));
    }
    m_wMosaicMask.store(g_wCurrentScreenMask);
    m_pOwner->GetRequestedLiveMasks().CopyFromSites();
    if (ILiveMosaicViewers* viewers = m_pOwner->GetMosaicViewers())
        viewers->RemoveCamera(camera);
    if (!m_bActive.load())
        return;
    if (m_wMosaicMask.load() != 0)
        ShowMosaic(m_wMosaicMask.load());
    else if (CSessionMainWindow* main = g_pMainDlg)
        main->PostSessionMessage(WM_NOW_SCREEN_PICTURE, 0, kNowScreenMosaicEmpty);
}

void CMultiSiteControl::ShowMosaic(uint16_t mask) {
    if (!m_pOwner)
        return;
    ILiveMosaicViewers* viewers = m_pOwner->GetMosaicViewers();
    if (!viewers)
        return;
    viewers->SetCameras(mask);
    if (m_pOwner->IsPopupViewerMode() || std::popcount(mask) != 1)
        return;
    const RECT area = m_pOwner->GetVideoArea();
    RECT one;
    // A video area of 800 x 600 at the origin gives left 240, top 180, right 560 and bottom 420.
    // An area smaller than the cell makes it stick out evenly on both sides.
    one.left = area.left + (area.right - area.left) / 2 - kSingleCellWidth / 2;
    one.top = area.top + (area.bottom - area.top) / 2 - kSingleCellHeight / 2;
    one.right = one.left + kSingleCellWidth;
    one.bottom = one.top + kSingleCellHeight;
    // Exactly one bit is set here, so the first set bit is the cell: mask 0x0008 gives cell 3.
    viewers->ShowOneCamera(liveview::NthSetBit(mask, 1), one);
}

// Command 3 with speed 50 gives 30, command 7 gives 5 and command 9 gives 50. Only upper bounds
// are tested, so 0 and negative codes also get the pan and tilt speed.
int CMultiSiteControl::PtzSpeedFor(int command, int speed) {
    for (const PtzSpeedRule& rule : kPtzSpeeds)
        if (command <= rule.lastCode)
            return rule.speed;
    return speed;
}

void CMultiSiteControl::SendPtz(int channel, int command, int speed) {
    CServiceManager* session = g_pCurSession;
    if (!IsChannel(channel) || !session)
        return;
    // The speed goes out as a signed 16-bit value.
    const auto sent = static_cast<int16_t>(PtzSpeedFor(command, speed));
    session->SendPtzCommand(static_cast<uint16_t>(sent), static_cast<uint32_t>(command),
                            static_cast<uint16_t>(channel));
}

void CMultiSiteControl::SendPreset(int channel, int command, int value) {
    CServiceManager* session = g_pCurSession;
    // Code 9 is dropped only here; SendPtz passes it on with the caller's speed.
    if (command == kPresetCodeNone || !IsChannel(channel) || !session)
        return;
    session->SendPtzCommandEx(static_cast<uint32_t>(PtzSpeedFor(command, value)),
                              static_cast<uint32_t>(command), static_cast<uint16_t>(channel));
}
