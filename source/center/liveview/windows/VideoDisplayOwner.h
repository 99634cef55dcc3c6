// What the display window reaches beyond itself, split by who answers: the main window's frame
// (IVideoDisplayFrame: its skin areas, full screen, the window that takes the display's notices),
// the sites (IVideoDisplaySites: the connect in progress, rights, the dome input),
// the search layout's panel (IVideoDisplaySearch) and the running playback (IPlaybackControl of
// common/, which the playback part answers). The main window's live link answers the first three.
// The mosaic, the search layout, the overlay mode and the dropped camera are the live view's own
// (MosaicState.h) and the LAN mode the site contexts' (g_bLanMode): the display reads them there.
// Every answer is the implementer's own: the interfaces have no defaults.
#pragma once

#include "platform/base/WinTypes.h"
#include "source/center/common/DomeInput.h"
#include "source/center/common/PlaybackControl.h"

// The main window as the display window lies in it (user-interface thread).
class IVideoDisplayFrame {
public:
    virtual ~IVideoDisplayFrame() = default;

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
    // The main window refits a playback picture of a new size, and takes the zoom size.
    virtual void FitPictureToVideoArea() = 0;
    virtual void SetZoomSize(int width, int height) = 0;
};

// The sites as the display window's selection and mouse PTZ reach them (any thread; their camera
// titles and the session's connection are the display's title source's, SiteCameraTitles.h; the
// current site its cells paint by is told to the viewers, CellTextPainter.h).
class IVideoDisplaySites {
public:
    virtual ~IVideoDisplaySites() = default;

    // A connect command runs or the LAN connect dialog is open: no selection then.
    virtual bool IsConnectBusy() const = 0;
    // The psa1 rights word of the user's auto-login entry for the site in that slot; 0 unknown.
    virtual WORD GetSiteRights(int site) const = 0;
    // Sends the zoomed cell number (1..16) to the current site.
    virtual void SendSelectedCamera(int cell) = 0;
    // The dome input that mouse PTZ feeds; null: none.
    virtual IDomeInput* GetDomeInput() = 0;
};

// The search layout's panel as a playback cell reaches it (user-interface thread). The watermark
// proof option is told to the viewers when it changes (CellTextPainter.h): painting asks nothing.
class IVideoDisplaySearch {
public:
    virtual ~IVideoDisplaySearch() = default;

    // Search panel: open, its mouse tool (0 zoom in, 1 zoom out, 2 pan; -1 without a panel), its
    // lock, its image spinners.
    virtual bool HasSearchPanel() const = 0;
    virtual int GetMouseTool() const = 0;
    virtual void LockForPlayback(int on) = 0;
    virtual void ResetImageSpinners() = 0;
};

// The display window's answerers, given together; each may be null, and the display then does
// without it.
struct VideoDisplayOwners {
    IVideoDisplayFrame* frame = nullptr;
    IVideoDisplaySites* sites = nullptr;
    IVideoDisplaySearch* search = nullptr;
    IPlaybackControl* playback = nullptr;
};
