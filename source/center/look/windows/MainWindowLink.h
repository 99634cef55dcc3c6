// What the look's windows ask of the client's main window: the camera tree shows which cameras
// the main window already shows (the search selection in the search layout, the current site's
// live mask otherwise) and leaves its own handle there so the main window can tell it of changes.
// The main window implements this; the look never includes the main window's header.
#pragma once

#include "platform/ui/WinDefs.h"

#include <cstdint>

class CMainWindowLink {
public:
    virtual ~CMainWindowLink() = default;

    // True while the main window shows its search layout.
    virtual bool IsSearchPanelShown() = 0;
    // The cameras chosen for playback in the search layout (bit n: camera n + 1).
    virtual uint16_t GetSearchCameraSelection() = 0;
    // The cameras of the current site shown live (bit n: camera n + 1); 0 without a site.
    virtual uint16_t GetLiveCameraMask() = 0;
    // The camera tree window stores its handle when it opens and clears it when it goes; the main
    // window posts its tree updates there.
    virtual void SetCameraWindow(HWND hwnd) = 0;
    virtual HWND GetCameraWindow() = 0;
    // A right click on a camera row of the camera tree: the camera (0..15) of the site in slot
    // (0..15, a slot in use) leaves the view.
    virtual void RemoveSiteCamera(int slot, int camera) = 0;
};

// The running main window as the look reaches it; null before it is made and after it is gone.
extern CMainWindowLink* g_pMainWindowLink;
