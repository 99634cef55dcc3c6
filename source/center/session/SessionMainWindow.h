// The main window as the site session reaches it. The session has no windows of its own: the
// client's main window implements this interface, and the first OpenSiteContext records it
// (g_pMainDlg). The session calls it from its session thread and its link threads, and a session
// being closed on the user-interface thread waits for its session thread: so none of these calls
// may wait for the user-interface thread. Each stores what it is given and leaves the window work
// to that thread.
#pragma once

#include "source/center/session/PtzAuxCommandItem.h"

#include <cstdint>
#include <string>
#include <vector>

// Window messages the session sends the main window.
inline constexpr uint32_t WM_SITE_FILE_NOTICE = 6494;    // the main window's message for OnSiteFileNotice
inline constexpr uint32_t WM_SITE_SESSION_CLOSED = 9474; // wparam: control-link socket, lparam: code
inline constexpr uint32_t WM_SITE_ALIVE = 10025;         // wparam: session slot, lparam: 0

class CSessionMainWindow {
public:
    virtual ~CSessionMainWindow() = default;

    // Posts a window message to the main window; never waits (WM_SITE_SESSION_CLOSED,
    // WM_SITE_ALIVE).
    virtual void PostSessionMessage(uint32_t message, uintptr_t wParam, intptr_t lParam) = 0;
    // The site's data for the main window (code 432, the body of WM_SITE_FILE_NOTICE): the bytes
    // are valid only during the call, so the main window copies what it reads.
    virtual void OnSiteFileNotice(const uint8_t* body, int32_t length) = 0;
    // Adds a closed link's socket to the main window's queue of closed links and answers how many
    // entries that queue held before.
    virtual int QueueStreamResume(int32_t value) = 0;
    // True when the client connects to sites over the LAN, false for dial-up.
    virtual bool IsLanMode() = 0;

    // A site reported its control outputs (bit n = output n + 1); stores the word and leaves the
    // window work to the user-interface thread.
    virtual void PostOutputState(int32_t stateWord) = 0;
    // A site reported the auxiliary outputs of a camera (bits 0-3 = outputs 1-4; the camera as a
    // two-digit text).
    virtual void SetAuxOutputState(uint8_t bits, const char* channel) = 0;
    // A site reported a pulse on channel index (0-15).
    virtual void FlashPresetButton(int32_t index) = 0;
    // A site sent its list of auxiliary commands for a camera.
    virtual void ShowPtzAuxCommandList(uint32_t camera, const std::vector<CPtzAuxCommandItem>& items) = 0;
    // A site refused a camera control: the text goes to the main window's warning window, which the
    // window shows and brings to the top on its own thread.
    virtual void ShowPtzWarning(const std::string& text) = 0;
    // The PTZ priority of the user logged in at the current site; false when the client's OEM
    // variant sends no priority with its camera-control requests.
    virtual bool GetPtzUserPriority(uint32_t& priority) = 0;
    // A site reported a camera's speed levels: the PTZ panel's pan/tilt speed, zoom/focus speed and
    // preset mode (the panel clamps them).
    virtual void SetPtzCameraLevels(int32_t panTiltSpeed, int32_t zoomFocusSpeed, int32_t presetMode) = 0;

    // The now-screen recording options of the client: the mode (0: live frames are not recorded)
    // and the drive letter of the now-screen stores.
    virtual int32_t GetNowScreenMode() = 0;
    virtual char GetNowScreenDrive() = 0;

    // The site context stack moved the context of slot from into slot to: the main window's
    // per-site word and time value follow it.
    virtual void MoveSiteSlot(int from, int to) = 0;
    // Slot's context is gone: its per-site word becomes 0.
    virtual void ClearSiteSlot(int slot) = 0;
    // Slot's session is about to be deleted (on the user-interface thread, before the context
    // lock is taken): whatever still uses it ends now.
    virtual void SiteSessionClosing(int slot) = 0;
};
