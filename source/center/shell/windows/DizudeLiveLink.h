// The main window as the live view's objects reach it on the user-interface side: the multi-site
// control and the decode thread's start (ILiveViewOwner), the display window (its frame, sites and
// search panel: VideoDisplayOwner.h; its playback is the playback part's), the popup viewers
// (IPopupViewerHost), the camera drop target (ICameraDropOwner), the audio output window
// (IWaveOutOwner) and the dome input both viewers feed, and the window as its live view part needs
// it (CLiveViewPart::Host). A member of the window for as long as the window lives; each call goes
// to the window, its live view part or the globals it keeps. A live picture asks it nothing: the
// live road reads the live view's own state (MosaicState.h, the part's objects, the sites' camera
// titles in SiteCameraTitles.h). The interfaces name some
// operations as the window does with other meanings or types, so one object of their own answers
// them instead of the window class itself.
#pragma once

#include "source/center/liveview/LiveViewOwner.h"
#include "source/center/liveview/windows/CameraDropOwner.h"
#include "source/center/liveview/windows/LiveViewPart.h"
#include "source/center/liveview/windows/PopupViewerHost.h"
#include "source/center/liveview/windows/VideoDisplayOwner.h"
#include "source/center/liveview/windows/WaveOutOwner.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>

class CClientConfig;
class CDizudeDlg;
struct AUTOLINK_RIGHTS;

class CDizudeLiveLink : public ILiveViewOwner,
                        public IVideoDisplayFrame,
                        public IVideoDisplaySites,
                        public IVideoDisplaySearch,
                        public IPopupViewerHost,
                        public ICameraDropOwner,
                        public liveview::IWaveOutOwner,
                        public IDomeInput,
                        public CLiveViewPart::Host {
public:
    // What the link shares with the window: it reads these, and of the window it calls only what
    // the window offers everyone.
    struct Shared {
        const CClientConfig& config;
        const uint8_t& connecting; // a connect command runs
        CWnd* const& searchPanel;  // the search panel while it exists
        std::atomic<int>& audioPlaySwitch;
        // The auto-login entry's rights of a site ID (false: none), as the window reads them.
        std::function<bool(const std::string&, AUTOLINK_RIGHTS&)> autoLinkRights;
    };

    CDizudeLiveLink(CDizudeDlg& dlg, Shared shared);
    CDizudeLiveLink(const CDizudeLiveLink&) = delete;
    CDizudeLiveLink& operator=(const CDizudeLiveLink&) = delete;

    // --- shared by several interfaces (the display window's, the popup viewers' and the audio
    // window's); the playback's answers are the playback part's ---
    bool HasPlaybackThread() const override;
    // The search panel's play buttons locked (1) or not (0) while a cell is zoomed.
    void LockForPlayback(int on) override;
    // The search panel's mouse tool: 0 zoom in, 1 zoom out, 2 pan; -1 without a panel.
    int GetMouseTool() const override;
    void SetAudioPlayback(int on, int camera) override;
    IDomeInput* GetDomeInput() override { return this; }

    // The client options were loaded or the options sheet closed: the viewers take the watermark
    // proof option from them (they never ask it when they paint).
    void TellClientOptions();

    // --- ILiveViewOwner ---
    CRequestedLiveMasks& GetRequestedLiveMasks() override;
    long GetDisplayMode() const override;
    bool IsPopupViewerMode() const override;
    RECT GetVideoArea() const override;
    ILiveMosaicViewers* GetMosaicViewers() override;

    // The display window's answerers: this link and the playback part, once the window gives it
    // (the live view part's UsePlayback).
    VideoDisplayOwners DisplayOwners() { return {this, this, this, nullptr}; }

    // --- IVideoDisplayFrame, IVideoDisplaySites, IVideoDisplaySearch ---
    RECT GetLiveArea() const override;
    RECT GetSearchArea() const override;
    void StoreVideoArea(bool search, const RECT& area) override;
    POINT GetClientOrigin() const override;
    bool IsFullScreen() const override;
    void SetFullScreen(int on) override;
    HWND GetNotifyWindow() const override;
    bool IsConnectBusy() const override;
    WORD GetSiteRights(int site) const override;
    void SendSelectedCamera(int cell) override;
    bool HasSearchPanel() const override;
    void ResetImageSpinners() override;
    // The playback thread is idle again (paused or stopped): a spinner reset a step's picture asked
    // for while the step still ran is done now.
    void OnPlaybackIdle();
    // A playback picture of a new size: the main window refits it.
    void FitPictureToVideoArea() override;
    // The zoomed playback picture's size, kept beside the live picture's size.
    void SetZoomSize(int width, int height) override;
    CSize GetZoomSize() const;

    // --- IPopupViewerHost ---
    CWnd* GetMainWindow() override;
    bool HasMousePtzRights(int site) const override;
    bool IsSearchPanelShown() const override;
    void ShowSearchPanel() override;
    bool IsSkinned() const override;

    // --- ICameraDropOwner ---
    void LeaveCurrentScreen() override;
    void ShowCameraAtPoint(int slot, int camera, CPoint point) override;

    // --- liveview::IWaveOutOwner ---
    int GetAudioPlaySwitch() const override;
    void SetAudioPlaySwitch(int value) override;
    int GetAudioPlayingCamera() const override;
    int GetSelectedCell() const override;

    // --- IDomeInput: the one dome input of both viewers ---
    void OnDomeByte(BYTE value, int flag) override;

    // --- CLiveViewPart::Host ---
    void RunPumping(const std::function<void()>& fn) override;
    CWnd* VideoParent() override;
    int32_t NowScreenMode() override;

private:
    CDizudeDlg& m_dlg;
    Shared m_shared;
    // The zoomed playback picture's size: width in the high half, height in the low half.
    std::atomic<uint32_t> m_zoomSize{0};
    // A step's picture asked for the image spinners' reset before the step had ended (UI thread).
    bool m_spinnerResetAfterStep = false;
};
