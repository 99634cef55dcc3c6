// CMultiSiteControl: switches the live video of all open sites on and off together, keeps the
// current-screen mosaic in step with each site's camera choices, and picks the speed of pan, tilt,
// zoom and focus requests. The main window holds one. Pause, Resume and IsPaused are also called
// on the live decode thread and on the session threads (when the live frame queue runs too full
// or has drained); the rest runs on the user-interface thread.
//
// The sites are the open slots 0..g_nSiteTop with their sessions and stores; a slot whose store
// has no selected camera is left alone by every operation.
#pragma once

#include "source/center/liveview/LiveViewOwner.h"
#include "source/center/liveview/PictureNameTables.h"

#include <atomic>
#include <cstdint>
#include <mutex>

class CSiteSetupStore;

// Message 9026 of the main window, the current-screen notice. lparam kNowScreenPicture: a picture
// of the LAN command link arrived (wparam picture slot x 100 + site slot); lparam
// kNowScreenMosaicEmpty: the last camera left the running mosaic (wparam 0), which changes nothing
// there.
inline constexpr uint32_t WM_NOW_SCREEN_PICTURE = 9026;
inline constexpr intptr_t kNowScreenMosaicEmpty = 1;
inline constexpr intptr_t kNowScreenPicture = 2;

class CMultiSiteControl : public ILiveFlowControl {
public:
    // The size of the one cell shown alone in the single-window display.
    static constexpr int kSingleCellWidth = 320;
    static constexpr int kSingleCellHeight = 240;
    // Speeds sent with PTZ requests whose command code is at most kPanTiltLastCode (pan and tilt)
    // or kZoomFocusLastCode (zoom and focus); codes above carry the caller's value.
    static constexpr int kPanTiltLastCode = 4;
    static constexpr int kZoomFocusLastCode = 8;
    static constexpr int kPanTiltSpeed = 30;
    static constexpr int kZoomFocusSpeed = 5;
    // The preset code that sends nothing.
    static constexpr int kPresetCodeNone = 9;

    // owner: the main window (its requested live masks, options and viewers). The cells in use of
    // the current-screen mosaic are the mosaic state's (g_wCurrentScreenMask), kept here in step.
    explicit CMultiSiteControl(ILiveViewOwner* owner);
    ~CMultiSiteControl() override;
    CMultiSiteControl(const CMultiSiteControl&) = delete;
    CMultiSiteControl& operator=(const CMultiSiteControl&) = delete;

    // Mosaic mask 0; when running or paused, every site's live video stops and the live frame
    // queue is emptied.
    void Stop();
    // Stops first when running; keeps mask as the mosaic mask and starts every site that has a
    // requested live mask with that mask. true.
    bool Start(uint16_t mask);
    // Only while running: stops every site that has a requested live mask (flag to its StopLive).
    void Pause(int flag) override;
    // Restarts every site that has a requested live mask with the mask it keeps, whatever the
    // state. true.
    bool Resume() override;
    bool IsPaused() const override { return m_bStopped.load(); }
    // Paused by Pause, not stopped by Stop: a stop is the user's and stays.
    bool IsPausedForBacklog() const override { return m_bPausedForBacklog.load(); }
    bool IsActive() const { return m_bActive.load(); }

    // Camera 0..15 of the site whose store the caller hands joins the mosaic in the lowest free
    // cell (none when all 16 are taken) or leaves it; a camera outside 0..15 or no store changes
    // nothing.
    void AddCamera(CSiteSetupStore* store, int camera);
    void RemoveCamera(CSiteSetupStore* store, int camera);
    // Hands the viewers the cells; in the single-window display one cell alone is also shown in a
    // 320 x 240 rectangle centred in the video area.
    void ShowMosaic(uint16_t mask);
    uint16_t GetMask() const { return m_wMosaicMask.load(); }
    void SetMask(uint16_t mask) { m_wMosaicMask.store(mask); }

    // A PTZ request (code 600) or preset request (code 657) to camera channel 1..16 of the current
    // site; nothing for another channel.
    void SendPtz(int channel, int command, int speed);
    void SendPreset(int channel, int command, int value);

    // The value sent with a PTZ request of command: fixed speeds for pan/tilt and zoom/focus.
    static int PtzSpeedFor(int command, int speed);

    // The current-screen picture names of each site slot, which the LAN command link writes.
    CPictureNameTables& PictureNames() { return m_pictureNames; }
    const CPictureNameTables& PictureNames() const { return m_pictureNames; }

private:
    // Runs action(slot, requested mask) for every open slot that has a session and a selected camera.
    template <typename Action> void ForEachSite(Action action);
    void StopLocked(); // caller holds m_liveLock

    ILiveViewOwner* m_pOwner;
    std::atomic<uint16_t> m_wMosaicMask{0};
    CPictureNameTables m_pictureNames;
    // Written by the user-interface, decode and session threads: atomics, and the operations that
    // change them run one at a time.
    std::atomic<bool> m_bStopped{true};
    std::atomic<bool> m_bActive{false};
    std::atomic<bool> m_bPausedForBacklog{false};
    std::mutex m_liveLock;
};
