/*
 * Holds the one mosaic state object and its setters. Each atomic value is stored on its own, so a
 * reader on another thread can see one value of a multi-step change before the next; only the
 * search text and its flag are written under a lock.
 */
#include "source/center/liveview/MosaicState.h"

#include "source/center/session/SiteContext.h"

#include <utility>

constinit CMosaicState g_MosaicState;

void CMosaicState::SetCurrentScreen(bool on) {
    m_currentScreen = on ? 1 : 0;
}

void CMosaicState::LeaveCurrentScreen() {
    m_currentScreen = 0;
    m_enlargedCell = kNoCell;
}

void CMosaicState::SetEnlargedCell(int cell) {
    m_enlargedCell = cell;
}

void CMosaicState::SetCurrentScreenMask(uint16_t mask) {
    m_currentScreenMask = mask;
}

void CMosaicState::SaveMosaicMask(uint16_t mask) {
    m_savedMosaicMask = mask;
}

void CMosaicState::SetDivision(int cells) {
    m_division = cells;
}

void CMosaicState::EnterSearchLayout() {
    m_searchLayout = 1;
}

void CMosaicState::LeaveSearchLayout() {
    m_searchLayout = 0;
}

int CMosaicState::SetOverlayMode(int mode) {
    // The exchange swaps and fetches in one step, so no other change can slip in between.
    return m_overlayMode.exchange(mode);
}

void CMosaicState::SetPopupFrame(CPopupViewerFrame* frame) {
    m_popupFrame = frame;
}

void CMosaicState::SetDroppedCamera(int camera) {
    m_droppedCamera = camera;
}

void CMosaicState::SetPendingZoom(int site, int camera) {
    constexpr int kCameras = 16;
    const bool valid = site >= 0 && site < kMaxSiteContexts && camera >= 0 && camera < kCameras;
    // Site 2, camera 5 is stored as 2 * 16 + 5 = 37; the camera fits the low four bits.
    m_pendingZoom = valid ? (site << 4) | camera : -1;
}

void CMosaicState::SetFirstSearchCamera(std::string text) {
    std::lock_guard lock(m_firstSearchLock);
    // Must be read before the move below, which leaves text unspecified.
    m_hasFirstSearchCamera = !text.empty();
    m_firstSearchCamera = std::move(text);
}

std::string CMosaicState::FirstSearchCamera() const {
    std::lock_guard lock(m_firstSearchLock);
    return m_firstSearchCamera.value_or(std::string());
}

void CMosaicState::Reset() {
    m_currentScreen = 0;
    m_enlargedCell = kNoCell;
    m_currentScreenMask = 0;
    m_savedMosaicMask = 0;
    m_division = kFullDivision;
    m_searchLayout = 0;
    m_overlayMode = kOverlayLive;
    m_popupFrame = nullptr;
    m_droppedCamera = -1;
    m_pendingZoom = -1;
    // Leaves an empty string in the optional and clears the flag.
    SetFirstSearchCamera({});
}
