// Tracking the mouse in a nested loop, as the layer's rectangle tracker and the pages' line
// trackers do: the window holds the mouse while the loop keeps the event loop turning.
#pragma once

#include "platform/ui/Geometry.h"

#include <functional>
#include <memory>

class CWnd;

namespace ui {

enum class TrackEnd {
    Released,    // the left button came up
    Cancelled,   // Escape, or the right button where it cancels
    CaptureLost, // another window took the mouse
    WindowGone,  // the window was destroyed during the loop
};

// Captures the mouse for wnd and turns a nested loop until the left button's release, Escape
// (or the right button, when rightButtonCancels) or the loss of the window or of its capture.
// Every move and the release hand the cursor's screen position to onMove; other presses and
// keys are swallowed meanwhile. The capture is released at the end if the window still holds it.
TrackEnd TrackMouse(CWnd& wnd, bool rightButtonCancels, const std::function<void(CPoint screen)>& onMove);

// The cursor a tracker shows over its parts.
enum class TrackCursor { None, Move, Size };

// Answers the set-cursor message over a tracker: for the client area (hitTest HTCLIENT), pick
// says which cursor the mouse's last position in wnd's client area gets. None, or another
// hitTest, leaves the cursor to the window and answers false.
bool SetTrackCursor(CWnd* wnd, UINT hitTest, const std::function<TrackCursor(CPoint client)>& pick);

// The line being tracked, drawn in a white pen over a window and its children in client
// coordinates; it goes with the object (or with the window).
class CTrackLineBand {
public:
    CTrackLineBand(CWnd& over, int penWidth);
    ~CTrackLineBand();
    CTrackLineBand(const CTrackLineBand&) = delete;
    CTrackLineBand& operator=(const CTrackLineBand&) = delete;

    void Show(CPoint a, CPoint b);

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

} // namespace ui
