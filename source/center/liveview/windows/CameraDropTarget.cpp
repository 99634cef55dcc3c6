/*
 * Turns a dragged camera's text into a slot and camera number and hands the drop to the owner.
 * OnDragOver judges only the position, while OnDrop reads the text, checks the slot, ends the
 * mosaic and then passes the point on.
 */
#include "source/center/liveview/windows/CameraDropTarget.h"

#include "platform/ui/Wnd.h"
#include "source/center/liveview/MosaicState.h"
#include "source/center/liveview/windows/CameraDropOwner.h"
#include "source/center/session/SiteContext.h"

namespace {

constexpr size_t kMaxKeyDigits = 6; // 15015 at most; longer texts are no key of ours
constexpr int kCameras = 16;

} // namespace

bool CCameraDropTarget::ParseCameraKey(std::string_view text, int* slot, int* camera) {
    if (text.empty() || text.size() > kMaxKeyDigits)
        return false;
    int key = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return false;
        // Six digits reach 999999 at most, so the sum cannot overflow an int. "3007" becomes 3007:
        // slot 3, camera 7.
        key = key * 10 + (c - '0');
    }
    const int s = key / kSlotFactor;
    const int n = key % kSlotFactor;
    if (s >= kMaxSiteContexts || n >= kCameras)
        return false;
    if (slot)
        *slot = s;
    if (camera)
        *camera = n;
    return true;
}

DROPEFFECT CCameraDropTarget::OnDragOver() {
    if (!m_hTarget || !IsWindow(m_hTarget) || !m_pTarget)
        return DROPEFFECT_NONE;
    // The drop area is in client coordinates, so a copy is converted and m_point keeps its screen
    // position for the next call.
    CPoint p(m_point.x, m_point.y);
    m_pTarget->ScreenToClient(&p);
    const bool inside =
        p.x >= kDropArea.left && p.x < kDropArea.right && p.y >= kDropArea.top && p.y < kDropArea.bottom;
    return inside ? DROPEFFECT_COPY : DROPEFFECT_NONE;
}

void CCameraDropTarget::OnDrop() {
    if (m_dropText.empty() || !m_pOwner)
        return;
    int slot = 0;
    int camera = 0;
    // The slot must hold a site before anything of it is looked at.
    if (!ParseCameraKey(m_dropText, &slot, &camera) || !g_apSiteStore[slot])
        return;
    // This comes before the window check, so the mosaic ends even when the target window is gone.
    if (g_MosaicState.IsCurrentScreen())
        m_pOwner->LeaveCurrentScreen();
    if (!m_hTarget || !IsWindow(m_hTarget) || !m_pTarget)
        return;
    CPoint p(m_point.x, m_point.y);
    m_pTarget->ScreenToClient(&p);
    m_pOwner->ShowCameraAtPoint(slot, camera, p);
}
