// The main window and the dome input as the display window reaches them. The main window
// implements IVideoDisplayOwner (its skin areas, layout flags, the sites' titles and rights, the
// playback thread and the search panel); the dome-controller input implements IDomeInput. The
// defaults answer as a main window without sites, playback or search panel does, so a test or a
// first caller overrides only what it has.
#pragma once

#include "platform/base/WinTypes.h"
#include "source/center/liveview/windows/DomeInput.h"

#include <string>

class IVideoDisplayOwner {
public:
    virtual ~IVideoDisplayOwner() = default;

    // --- skin and frame (user-interface thread) ---
    // The skin's video areas (left, top, right, bottom in main-window client coordinates) and
    // their write-back when the display rectangle is set.
    virtual RECT GetLiveArea() const = 0;
    virtual RECT GetSearchArea() const = 0;
    virtual void StoreVideoArea(bool search, const RECT& area) {
        (void)search;
        (void)area;
    }
    // Screen position of the main window's client origin: the display window is a top-level
    // window that lies over the main window's video area.
    virtual POINT GetClientOrigin() const { return {0, 0}; }
    virtual bool IsFullScreen() const { return false; }
    virtual void SetFullScreen(int on) { (void)on; }
    // The window that gets message 9424 and WM_COMMAND 1227; null: none.
    virtual HWND GetNotifyWindow() const { return nullptr; }

    // --- flags read from any thread (the decode thread among them) ---
    virtual bool IsSearchLayout() const { return false; }
    virtual bool IsCurrentScreen() const { return false; }
    virtual bool IsLanMode() const { return true; }
    virtual int GetCurrentSite() const { return -1; }
    // The mosaic cells in use (g_wCurrentScreenMask).
    virtual WORD GetCurrentScreenMask() const { return 0; }
    // A connect command runs or the LAN connect dialog is open: no selection then.
    virtual bool IsConnectBusy() const { return false; }
    // The current session is connected.
    virtual bool IsSessionConnected() const { return false; }

    // --- the sites (any thread) ---
    // The camera's title and kind byte from the hardware setup of the site in that slot (-1: the
    // current site); false when the site has no hardware setup loaded.
    virtual bool GetCameraTitle(int site, int camera, std::string& title, BYTE& kind) const {
        (void)site;
        (void)camera;
        (void)title;
        (void)kind;
        return false;
    }
    // The psa1 rights word of the user's auto-login entry for the site in that slot; 0 unknown.
    virtual WORD GetSiteRights(int site) const {
        (void)site;
        return 0;
    }
    // Sends the zoomed cell number (1..16) to the current site.
    virtual void SendSelectedCamera(int cell) { (void)cell; }

    // --- live pictures (called on the decode thread: store, never touch a window) ---
    // The size of each live picture, its height doubled above 384 wide.
    virtual void OnLivePictureSize(int width, int height) {
        (void)width;
        (void)height;
    }
    // The camera last dropped on the video area, -1 when none; the display takes it back once
    // it has zoomed the camera's cell.
    virtual int GetDroppedCamera() const { return -1; }
    virtual void ClearDroppedCamera() {}
    // The cell text the switch to the search layout left (its leading number is the cell).
    virtual std::string GetFirstSearchCamera() const { return {}; }

    // --- playback and the search panel (user-interface thread) ---
    virtual bool HasPlaybackThread() const { return false; }
    // The playback's time may change now (stopped or paused).
    virtual bool CanPlaybackChangeTime() const { return true; }
    virtual int GetPlayStatus() const { return 0; }
    virtual void SetPlayStatus(int status) { (void)status; }
    virtual void EnablePlaybackAudio(bool on) { (void)on; }
    // The playback reads only the cameras of the mask; RestorePlaybackCameras goes back to the
    // main window's playback camera mask.
    virtual void SelectPlaybackCameras(WORD mask) { (void)mask; }
    virtual void RestorePlaybackCameras() {}
    // on -1: the main window's audio-play switch decides.
    virtual void SetAudioPlayback(int on, int camera) {
        (void)on;
        (void)camera;
    }
    // The main window refits a playback picture of a new size, and takes the zoom size.
    virtual void FitPictureToVideoArea() {}
    virtual void SetZoomSize(int width, int height) {
        (void)width;
        (void)height;
    }
    // Search panel: open, its mouse tool (0 zoom in, 1 zoom out, 2 pan), its lock.
    virtual bool HasSearchPanel() const { return false; }
    virtual int GetMouseTool() const { return 0; }
    virtual void LockForPlayback(int on) { (void)on; }
    virtual void ResetImageSpinners() {}
    // Watermark state of a playback cell: 0 good, 1 bad, else none; 0 when the option is off.
    virtual bool IsWatermarkCheckOn() const { return false; }
    virtual int GetWatermarkStatus(int cell) const {
        (void)cell;
        return -1;
    }
    virtual bool IsPlayingAudioOf(int camera) const {
        (void)camera;
        return false;
    }

    // The dome input that mouse PTZ feeds; null: none.
    virtual IDomeInput* GetDomeInput() { return nullptr; }
};
