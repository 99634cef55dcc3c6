// The stacking of a program's top-level windows: owned windows stand over their owner, and where
// no window manager runs (a bare X server) a click on a window brings it to the top, as a window
// manager would, so that a window another program's covers comes back from any part of it that
// still shows.
#pragma once

class QWidget;

namespace ui {

// Raises a top-level window and, above it, the visible windows it owns (message boxes, owned
// dialogs, busy windows). UI thread only.
void RaiseWithOwned(QWidget* window);

// Whether a window manager looks after the display's windows. On X11 the manager's check window
// named on the root window is asked for (EWMH), at each call, as one may start or end any time;
// on other platforms (offscreen) true, as no program stacks windows there.
bool WindowManagerRuns();

// Makes a press of a mouse button on a top-level window raise it (with the windows it owns) and
// give it the keyboard, while no window manager runs. Installed once per application; UI thread.
void RaiseOnClickWithoutWindowManager();

} // namespace ui
