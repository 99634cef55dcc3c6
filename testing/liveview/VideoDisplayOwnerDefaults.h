// The display window's answerers as a test double starts from: a main window without sites,
// session, playback or search panel, with the standard live and search areas of the skin. A test
// overrides only what its case is about and gives the display DisplayOwners().
#pragma once

#include "source/center/liveview/windows/VideoDisplayOwner.h"

namespace testing_liveview {

class VideoDisplayOwnerDefaults : public IVideoDisplayFrame,
                                  public IVideoDisplaySites,
                                  public IVideoDisplaySearch,
                                  public IPlaybackControl {
public:
    VideoDisplayOwners DisplayOwners() { return {this, this, this, this}; }

    RECT GetLiveArea() const override { return RECT{13, 28, 893, 688}; }
    RECT GetSearchArea() const override { return RECT{74, 79, 714, 559}; }
    void StoreVideoArea(bool, const RECT&) override {}
    POINT GetClientOrigin() const override { return {0, 0}; }
    bool IsFullScreen() const override { return false; }
    void SetFullScreen(int) override {}
    HWND GetNotifyWindow() const override { return nullptr; }

    bool IsConnectBusy() const override { return false; }

    WORD GetSiteRights(int) const override { return 0; }
    void SendSelectedCamera(int) override {}

    bool HasPlaybackThread() const override { return false; }
    bool CanPlaybackChangeTime() const override { return true; }
    int GetPlayStatus() const override { return 0; }
    void SetPlayStatus(int) override {}
    void EnablePlaybackAudio(bool) override {}
    void SelectPlaybackCameras(WORD) override {}
    void RestorePlaybackCameras() override {}
    void SetAudioPlayback(int, int) override {}
    void FitPictureToVideoArea() override {}
    void SetZoomSize(int, int) override {}
    bool HasSearchPanel() const override { return false; }
    int GetMouseTool() const override { return -1; }
    void LockForPlayback(int) override {}
    void ResetImageSpinners() override {}

    IDomeInput* GetDomeInput() override { return nullptr; }
};

} // namespace testing_liveview
