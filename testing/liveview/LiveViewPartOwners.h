// The live view part's owners as a test double starts from: its pumped calls run off the window's
// thread, no video parent, save-current-screen mode 0, the mosaic's viewers and requested masks the part's
// own, display mode 0, the live area as the video area, and the display window's and popup viewers' defaults.
// A camera drop is recorded. A test overrides only what its case is about and sets part once the part is
// made.
#pragma once

#include "source/center/liveview/LiveViewOwner.h"
#include "source/center/liveview/windows/CameraDropOwner.h"
#include "source/center/liveview/windows/LiveViewPart.h"
#include "source/center/liveview/windows/PopupViewerManager.h"
#include "testing/liveview/PopupViewerHostDefaults.h"
#include "testing/liveview/VideoDisplayOwnerDefaults.h"
#include "testing/ui/UiTest.h"

#include <functional>
#include <utility>
#include <vector>

namespace testing_liveview {

class LiveViewPartOwners : public CLiveViewPart::Host,
                           public ILiveViewOwner,
                           public ICameraDropOwner,
                           public VideoDisplayOwnerDefaults,
                           public PopupViewerHostDefaults {
public:
    CLiveViewPart* part = nullptr;

    // The owners as the part's Owners record names them.
    CLiveViewPart::Owners Owners() {
        return CLiveViewPart::Owners{
            .host = *this, .live = *this, .display = DisplayOwners(), .popup = *this, .drop = *this};
    }

    // --- CLiveViewPart::Host ---
    void RunPumping(const std::function<void()>& fn) override { testing_ui::RunOffUiThread(fn); }
    CWnd* VideoParent() override { return nullptr; }
    int32_t NowScreenMode() override { return nowScreenMode; }

    // --- the interfaces several bases name alike ---
    IDomeInput* GetDomeInput() override { return nullptr; }

    // --- ILiveViewOwner ---
    CRequestedLiveMasks& GetRequestedLiveMasks() override { return part->RequestedLive(); }
    long GetDisplayMode() const override { return 0; }
    bool IsPopupViewerMode() const override { return false; }
    RECT GetVideoArea() const override { return GetLiveArea(); }
    ILiveMosaicViewers* GetMosaicViewers() override { return &part->Viewers(); }

    // --- ICameraDropOwner ---
    void LeaveCurrentScreen() override { ++currentScreenLeft; }
    void ShowCameraAtPoint(int camera, int site, CPoint) override { shownAtPoint.emplace_back(camera, site); }

    int currentScreenLeft = 0;
    int32_t nowScreenMode = 0;
    std::vector<std::pair<int, int>> shownAtPoint;
};

} // namespace testing_liveview
