// Input as the window system gives it, for tests of waits that turn the loop: each call puts the
// events into the window system's own queue and returns; a later turn of the loop delivers them
// to the widget Qt picks, unless the turn holds the user's input back. The window's top level
// must be shown. Points are in the window's client area.
#pragma once

#include "platform/ui/Geometry.h"

class CWnd;

namespace testing_ui {

// A left-button press and release at the point. Each click is stamped well after the one
// before, so that none is taken for a double click. False when the window is not on screen.
bool SystemClick(CWnd& wnd, CPoint point);
// The same at the middle of the parent's control of that id; false without one.
bool SystemClickControl(CWnd& parent, int id);
// A key pressed and released on the window, which takes the focus now.
bool SystemKey(CWnd& wnd, int qtKey);
// One turn of the wheel at the point: 120 away from the user, -120 towards.
bool SystemWheel(CWnd& wnd, CPoint point, int delta);

} // namespace testing_ui
