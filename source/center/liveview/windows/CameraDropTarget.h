// The drop target of the main window's video area: a camera dragged from the camera tree and
// dropped there is shown where it fell. The drag carries the camera's item data as decimal text
// (site slot x 1000 + camera); a text that does not name a camera 0..15 of a slot 0..15 in use is
// dropped on the floor before anything is looked up.
#pragma once

#include "source/center/liveview/windows/DropTargetBase.h"

#include <string_view>

class ICameraDropOwner;

class CCameraDropTarget : public CDropTargetBase {
public:
    // Where the main window shows its video, in its client coordinates: left and top edges
    // included, right and bottom excluded.
    static constexpr RECT kDropArea{10, 20, 890, 690};
    static constexpr int kSlotFactor = 1000;

    // The owner is the main window; null for the camera tree's own target, which drops nothing.
    explicit CCameraDropTarget(ICameraDropOwner* owner = nullptr) : m_pOwner(owner) {}

    // Reads the drag text: decimal digits only (at most six), slot = key / 1000 and camera =
    // key % 1000, both 0..15. false for anything else; out values untouched then.
    static bool ParseCameraKey(std::string_view text, int* slot, int* camera);

protected:
    DROPEFFECT OnDragEnter() override { return DROPEFFECT_LINK; }
    // A copy while the mouse is over the video area of the registered window, else none.
    DROPEFFECT OnDragOver() override;
    void OnDragLeave() override {}
    void OnDrop() override;

private:
    ICameraDropOwner* m_pOwner;
};
