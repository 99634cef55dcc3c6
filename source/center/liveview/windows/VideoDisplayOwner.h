// The main window and the dome input as the display window reaches them. The main window
// implements IVideoDisplayOwner (its skin areas and frame, the sites' rights, the
// playback thread and the search panel); the dome-controller input implements IDomeInput. The
// mosaic, the search layout, the overlay mode and the dropped camera are the live view's own
// (MosaicState.h) and the LAN mode the site contexts' (g_bLanMode): the display reads them there.
// Every answer is the implementer's own: the interface has no defaults.
#pragma once

#include "platform/base/WinTypes.h"
#include "source/center/common/DomeInput.h"

#include <string>

class IVideoDisplayOwner {
public:
    virtual ~IVideoDisplayOwner() = default;

    // --- skin and frame (user-interface thread) ---
    // The skin's video areas (left, top, right, bottom in main-window client coordinates) and
    // their write-back when the display rectangle is set.
    virtual RECT GetLiveArea() const = 0;
    virtual RECT GetSearchArea() const = 0;
    virtual void StoreVideoArea(bool search, const RECT& area) = 0;
    // Screen position of the main window's client origin: the display window is a top-level
    // window that lies over the main window's video area.
    virtual POINT GetClientOrigin() const = 0;
    virtual bool IsFullScreen() const = 0;
    virtual void SetFullScreen(int on) = 0;
    // The window that gets message 9424 and WM_COMMAND 1227; null: none.
    virtual HWND GetNotifyWindow() const = 0;

    // --- flags read from any thread (the mosaic's and layout's are the mosaic state's) ---
    virtual int GetCurrentSite() const = 0;
    // A connect command runs or the LAN connect dialog is open: no selection then.
    virtual bool IsConnectBusy() const = 0;

    // --- the sites (any thread; their camera titles and the session's connection are the
    // display's title source's, SiteCameraTitles.h) ---
    // The psa1 rights word of the user's auto-login entry for the site in that slot; 0 unknown.
    virtual WORD GetSiteRights(int site) const = 0;
    // Sends the zoomed cell number (1..16) to the current site.
    virtual void SendSelectedCamera(int cell) = 0;

    // --- playback and the search panel (user-interface thread) ---
    virtual bool HasPlaybackThread() const = 0;
    // The playback's time may change now (stopped or paused).
    virtual bool CanPlaybackChangeTime() const = 0;
    virtual int GetPlayStatus() const = 0;
    virtual void SetPlayStatus(int status) = 0;
    virtual void EnablePlaybackAudio(bool on) = 0;
    // The playback reads only the cameras of the mask; RestorePlaybackCameras goes back to the
    // main window's playback camera mask.
    virtual void SelectPlaybackCameras(WORD mask) = 0;
    virtual void RestorePlaybackCameras() = 0;
    // on -1: the main window's audio-play switch decides.
    virtual void SetAudioPlayback(int on, int camera) = 0;
    // The main window refits a playback picture of a new size, and takes the zoom size.
    virtual void FitPictureToVideoArea() = 0;
    virtual void SetZoomSize(int width, int height) = 0;
    // Search panel: open, its mouse tool (0 zoom in, 1 zoom out, 2 pan; -1 without a panel), its
    // lock.
    virtual bool HasSearchPanel() const = 0;
    virtual int GetMouseTool() const = 0;
    virtual void LockForPlayback(int on) = 0;
    virtual void ResetImageSpinners() = 0;
    // The watermark proof option, and the watermark state of a playback cell: 0 proven, 1 broken,
    // anything else none.
    virtual bool IsWatermarkCheckOn() const = 0;
    virtual int GetWatermarkStatus(int cell) const = 0;
    // The playback plays forward with the audio of that camera.
    virtual bool IsPlayingAudioOf(int camera) const = 0;
    // The playback cell (0..15) the Save and Print commands act on; -1 for none.
    virtual int GetSelectedPlaybackCell() const = 0;

    // The dome input that mouse PTZ feeds; null: none.
    virtual IDomeInput* GetDomeInput() = 0;
};
