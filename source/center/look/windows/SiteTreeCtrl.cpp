/*
 * Turns mouse actions on camera rows into changes of the main window's view. Both paths decode the
 * row's item data with CameraOfItem before they touch a slot: OnBeginDrag then runs a drag
 * carrying that number as text, while RemoveCameraAt asks the main window to drop the camera. The
 * static s_dragWindow is shared by all trees and is set only around the drag loop, which lets
 * CancelRunningDrag find and end a drag from another thread.
 */
#include "source/center/look/windows/SiteTreeCtrl.h"

#include "platform/ui/DragDrop.h"
#include "platform/ui/Keys.h"
#include "platform/ui/UiThread.h"
#include "source/center/look/windows/MainWindowLink.h"
#include "source/center/session/SessionEndHook.h"
#include "source/center/session/SiteContext.h"
#include "source/center/session/SiteSetupStore.h"

#include <chrono>
#include <string>
#include <thread>

CSiteTreeCtrl::CSiteTreeCtrl() {
    session_end::SetCameraDragCancel(&CSiteTreeCtrl::CancelRunningDrag);
    MapNotifyReflect(TVN_BEGINDRAG, [this](NMHDR* hdr, LRESULT* result) { OnBeginDrag(hdr, result); });
}

uint16_t CSiteTreeCtrl::ShownCameraMask(int slot) {
    if (g_pMainWindowLink && g_pMainWindowLink->IsSearchPanelShown())
        return g_pMainWindowLink->GetSearchCameraSelection();
    if (slot < 0 || slot >= kMaxSiteContexts || !g_apSiteStore[slot])
        return 0;
    return g_apSiteStore[slot]->m_wCameraMask1;
}

void CSiteTreeCtrl::CancelRunningDrag() {
    const HWND window = s_dragWindow.load();
    if (!window)
        return;
    ::PostMessage(window, WM_KEYDOWN, VK_ESCAPE, 0);
    if (ui::IsUiThread())
        return; // the drag's own loop takes the key once the caller returns to it
    // At most 100 / 5 = 20 sleeps; the loop leaves early once OnBeginDrag has cleared
    // s_dragWindow.
    constexpr int kPollMs = 5;
    for (int waited = 0; waited < kDragEndWaitMs && IsAnyDragRunning(); waited += kPollMs)
        std::this_thread::sleep_for(std::chrono::milliseconds(kPollMs));
}

bool CSiteTreeCtrl::CameraOfItem(uintptr_t data, int* slot, int* camera) {
    if (data == kSiteItemData)
        return false;
    // Data 3005 splits into slot 3 and camera 5; 2016 is refused because camera 16 is out of
    // range. The outputs are written only on success.
    const uintptr_t s = data / kSlotFactor;
    const uintptr_t c = data % kSlotFactor;
    // Only rows this window made: a camera of a slot on the stack that holds a site.
    if (s >= static_cast<uintptr_t>(kMaxSiteContexts) || c >= 16 || !g_apSiteStore[s])
        return false;
    *slot = static_cast<int>(s);
    *camera = static_cast<int>(c);
    return true;
}

void CSiteTreeCtrl::OnBeginDrag(NMHDR* hdr, LRESULT* result) {
    const auto* tree = reinterpret_cast<const NMTREEVIEW*>(hdr);
    const uintptr_t data = static_cast<uintptr_t>(tree->itemNew.lParam);
    int slot = 0;
    int camera = 0;
    if (!CameraOfItem(data, &slot, &camera))
        return;
    if (ShownCameraMask(slot) & (1u << camera))
        return;

    // The tree takes no input while its drag runs.
    EnableWindow(FALSE);
    const std::string text = std::to_string(data);
    // Write stores the digits without a terminator; the zero-filled block supplies the NUL that
    // CF_TEXT needs.
    CSharedFile file(GMEM_DDESHARE | GMEM_MOVEABLE | GMEM_ZEROINIT, 4096);
    file.Write(text.data(), static_cast<UINT>(text.size()));
    HGLOBAL block = file.Detach();
    if (!block) {
        EnableWindow(TRUE);
        return;
    }
    auto* source = new COleDataSource;
    source->CacheGlobalData(CF_TEXT, block);
    m_bDragging = true;
    CWnd* holder = GetParent();
    // Set before DoDragDrop, which returns only when the drag is over, so a cancel can reach the
    // loop. The tree's own window stands in when it has no parent window.
    s_dragWindow = holder && holder->m_hWnd ? holder->m_hWnd : m_hWnd;
    source->DoDragDrop(DROPEFFECT_COPY | DROPEFFECT_MOVE | DROPEFFECT_LINK);
    s_dragWindow = nullptr;
    m_bDragging = false;
    // The data source is reference counted: this gives up the reference held since new, instead of
    // a delete.
    source->InternalRelease();
    *result = 0;
    EnableWindow(TRUE);
}

void CSiteTreeCtrl::OnRButtonDown(UINT flags, CPoint point) {
    // The tree takes no input while it acts on the click.
    EnableWindow(FALSE);
    RemoveCameraAt(point);
    EnableWindow(TRUE);
    CTreeCtrl::OnRButtonDown(flags, point);
}

void CSiteTreeCtrl::RemoveCameraAt(CPoint point) {
    CRect client;
    GetClientRect(&client);
    if (!client.PtInRect(point))
        return;
    const HTREEITEM item = HitTest(point);
    // The row test covers the full width of the row, not just its text, because GetItemRect is
    // passed FALSE.
    CRect row;
    if (!item || !GetItemRect(item, &row, FALSE) || !row.PtInRect(point))
        return;
    int slot = 0;
    int camera = 0;
    if (!CameraOfItem(GetItemData(item), &slot, &camera) || !g_pMainWindowLink)
        return;
    // In the search layout only a camera both chosen for playback and shown leaves.
    const uint16_t bit = static_cast<uint16_t>(1u << camera);
    // CameraOfItem has already made sure the slot holds a site, so its store can be read here.
    // Camera 5 has bit 0x0020, which must be set in both masks.
    if (g_pMainWindowLink->IsSearchPanelShown() && (!(g_pMainWindowLink->GetSearchCameraSelection() & bit) ||
                                                    !(g_apSiteStore[slot]->m_wCameraMask1 & bit)))
        return;
    g_pMainWindowLink->RemoveSiteCamera(slot, camera);
    Invalidate(FALSE);
}
