// The main window as the popup viewers reach it, beyond what the live view's owner interface
// gives: where the frame's notices go, the dome input that mouse PTZ feeds, the site's PTZ rights, the
// search panel of the playback layout and the skin. A played picture's marks come with the
// picture, and what the main window tells the viewers (the watermark proof option, the current
// site) is the manager's (CellTextPainter.h): painting asks nothing of it. The main
// window implements it; tests record what reaches it.
#pragma once

#include "platform/base/WinTypes.h"
#include "source/center/common/DomeInput.h"

class CWnd;

class IPopupViewerHost {
public:
    virtual ~IPopupViewerHost() = default;

    // The main window: parent of the frame, receiver of messages 9424 and 5684; null for none.
    virtual CWnd* GetMainWindow() = 0;
    // The dome input that mouse PTZ feeds (the display window's too); null: none.
    virtual IDomeInput* GetDomeInput() = 0;
    // The site's auto-login rights allow PTZ with the mouse (psa1 bits 0x04 and 0x40).
    virtual bool HasMousePtzRights(int site) const = 0;

    // The search layout's panel: shown, its mouse tool (0 zoom in, 1 zoom out, 2 pan; -1 without a
    // panel), the lock of its play buttons while a cell is zoomed (on 1, off 0), showing it again.
    // The lock and the option bear the display window's names for the same things.
    virtual bool IsSearchPanelShown() const = 0;
    virtual int GetMouseTool() const = 0;
    virtual void LockForPlayback(int on) = 0;
    virtual void ShowSearchPanel() = 0;

    // The window wears a skin (asked once, when the frame is made).
    virtual bool IsSkinned() const = 0;
};
