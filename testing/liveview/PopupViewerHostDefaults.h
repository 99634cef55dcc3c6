// The popup viewers' host as a test double starts from: no main window, no dome input, no PTZ
// rights, no search panel, no watermark proof, no audio camera, plain look. A
// test overrides only what its case is about.
#pragma once

#include "source/center/liveview/windows/PopupViewerHost.h"

namespace testing_liveview {

class PopupViewerHostDefaults : public IPopupViewerHost {
public:
    CWnd* GetMainWindow() override { return nullptr; }
    IDomeInput* GetDomeInput() override { return nullptr; }
    bool HasMousePtzRights(int) const override { return false; }
    bool IsSearchPanelShown() const override { return false; }
    int GetMouseTool() const override { return -1; }
    void LockForPlayback(int) override {}
    void ShowSearchPanel() override {}
    bool IsSkinned() const override { return false; }
};

} // namespace testing_liveview
