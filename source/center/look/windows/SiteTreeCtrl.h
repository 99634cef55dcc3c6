// The tree of the camera tree window: a row per connected site and under it a row per camera.
// Dragging a camera row hands the camera to the main window's video area as the text of its item
// data (site slot x 1000 + camera); site rows, and cameras already shown, start no drag. A right
// click on a camera row takes that camera out of the view. A row whose data names no camera 0..15
// of a slot in use is left alone.
#pragma once

#include "platform/ui/TreeCtrl.h"

#include <atomic>
#include <cstdint>

class CSiteTreeCtrl : public CTreeCtrl {
public:
    // Item data of a site row.
    static constexpr uintptr_t kSiteItemData = 99;
    static constexpr int kSlotFactor = 1000;

    CSiteTreeCtrl();

    // True only while a drag that this tree started runs.
    bool IsDragging() const { return m_bDragging; }
    // True while a drag from any camera tree runs; safe to ask from any thread (a session's
    // teardown asks it from the session's thread).
    static bool IsAnyDragRunning() { return s_dragWindow.load() != nullptr; }
    // Ends a running drag as the person's Escape would, through the window that holds the tree
    // (which takes Escape during a drag as its cancel). Called off the user-interface thread it
    // returns once the drag is over or after kDragEndWaitMs, never waiting on that thread longer.
    // Every tree installs it as the hook a site's session runs when it ends.
    static void CancelRunningDrag();
    static constexpr int kDragEndWaitMs = 100;

    // The cameras of site slot that the main window shows now: its playback selection while it
    // shows its search layout, else the slot's live camera mask; 0 for a slot without a site.
    static uint16_t ShownCameraMask(int slot);

    // The camera of a camera row's item data: false for a site row and for data that names no
    // camera 0..15 of a slot 0..15 holding a site.
    static bool CameraOfItem(uintptr_t data, int* slot, int* camera);

protected:
    void OnRButtonDown(UINT flags, CPoint point) override;

private:
    void OnBeginDrag(NMHDR* hdr, LRESULT* result);
    void RemoveCameraAt(CPoint point);

    bool m_bDragging = false;
    // The window that holds the tree running a drag; null when none runs.
    static inline std::atomic<HWND> s_dragWindow{nullptr};
};
