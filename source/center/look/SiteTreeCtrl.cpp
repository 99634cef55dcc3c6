/*
 * The tree starts a drag when the user pulls a camera row whose camera is not already shown. The
 * handler bound in the constructor splits the row's number into slot and camera, tests that
 * camera's bit in ShownCameraMask and offers the number as decimal text. The window stays disabled
 * until the drag ends.
 */
#include "source/center/look/SiteTreeCtrl.h"

#include "platform/ui/DragDrop.h"
#include "source/center/look/MainWindowLink.h"
#include "source/center/session/SiteContext.h"
#include "source/center/session/SiteSetupStore.h"

#include <string>

CSiteTreeCtrl::CSiteTreeCtrl() {
    MapNotifyReflect(TVN_BEGINDRAG, [this](NMHDR* hdr, LRESULT* result) { OnBeginDrag(hdr, result); });
}

uint16_t CSiteTreeCtrl::ShownCameraMask(int slot) {
    if (g_pMainWindowLink && g_pMainWindowLink->IsSearchPanelShown())
        return g_pMainWindowLink->GetSearchCameraSelection();
    if (slot < 0 || slot >= kMaxSiteContexts || !g_apSiteStore[slot])
        return 0;
    return g_apSiteStore[slot]->m_wCameraMask1;
}

void CSiteTreeCtrl::OnBeginDrag(NMHDR* hdr, LRESULT* result) {
    const auto* tree = reinterpret_cast<const NMTREEVIEW*>(hdr);
    const uintptr_t data = static_cast<uintptr_t>(tree->itemNew.lParam);
    if (data == kSiteItemData)
        return;
    // A row's number is slot * kSlotFactor + camera, so the marker value above must be ruled out
    // before this split.
    const int slot = static_cast<int>(data / kSlotFactor);
    const int camera = static_cast<int>(data % kSlotFactor);
    // Only rows this window made are dragged: a camera of a slot on the stack.
    if (slot >= kMaxSiteContexts || camera >= 16)
        return;
    if (ShownCameraMask(slot) & (1u << camera))
        return;

    // The tree takes no input while its drag runs.
    EnableWindow(FALSE);
    const std::string text = std::to_string(data);
    CSharedFile file(GMEM_DDESHARE | GMEM_MOVEABLE | GMEM_ZEROINIT, 4096);
    file.Write(text.data(), static_cast<UINT>(text.size()));
    HGLOBAL block = file.Detach();
    if (!block) {
        EnableWindow(TRUE);
        return;
    }
    // The source takes over the block and is reference counted, so it is let go with
    // InternalRelease, not delete.
    auto* source = new COleDataSource;
    source->CacheGlobalData(CF_TEXT, block);
    m_bDragging = true;
    source->DoDragDrop(DROPEFFECT_COPY | DROPEFFECT_MOVE | DROPEFFECT_LINK);
    m_bDragging = false;
    source->InternalRelease();
    *result = 0;
    EnableWindow(TRUE);
}
