// The main window as the camera drop target reaches it: leaving the current-screen mosaic (whether
// it is on is the mosaic state's) and the camera dropped on the video area. The main window
// implements it (user-interface thread only).
#pragma once

#include "platform/ui/Geometry.h"

class ICameraDropOwner {
public:
    virtual ~ICameraDropOwner() = default;

    // Switches the current-screen mosaic off.
    virtual void LeaveCurrentScreen() = 0;
    // Shows camera (0..15) of the site in slot (0..15, a slot in use) where it was dropped. The
    // point is in the main window's client coordinates, where the video area's tiles are counted.
    virtual void ShowCameraAtPoint(int slot, int camera, CPoint point) = 0;
};
