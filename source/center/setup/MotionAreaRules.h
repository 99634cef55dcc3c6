// The motion area editor's geometry, Qt-free: the mapping of a camera's areas between the page's
// client area (where the trackers show them, the preview's top-left corner at the origin) and
// the site's picture (where the motion record keeps them), and the clamping of the trackers into
// the preview. Both halvings live here: the preview is half as wide as a picture wider than 384
// and the areas half as high as a picture higher than 288 (the areas are field-based there).
#pragma once

#include "platform/base/WinTypes.h"

#include <array>
#include <functional>

class CMotionDetectionInfoEx;

inline constexpr int kAreaTrackers = 5;
inline constexpr int kAreaMinSize = 8;
inline constexpr int kAreaInset = 4; // areas keep this far inside the preview

using AreaTrackers = std::array<RECT, kAreaTrackers>;

struct AreaGeometry {
    POINT origin{20, 20}; // the preview's top-left corner in the page's client area
    SIZE picture{};       // the capture size of the last picture (W x H)
    bool unit360 = false; // the site's capture unit gives 360-pixel-wide pictures

    int DisplayWidth() const { return picture.cx > 384 ? picture.cx / 2 : picture.cx; }
    int DisplayHeight() const { return picture.cy > 288 ? picture.cy / 2 : picture.cy; }
};

// A tracker is in use while the right edge of its rectangle is not 0.
inline bool TrackerInUse(const RECT& r) {
    return r.right != 0;
}
// Trackers in use (they lie without a gap from tracker 0).
int CountTrackersInUse(const AreaTrackers& trackers);

// The trackers of camera (0..15) from the record: halved as above, moved to the origin and kept
// inside the preview by 4 pixels; loading stops at the first free area. The others are emptied.
void LoadAreaTrackers(const CMotionDetectionInfoEx& info, int camera, const AreaGeometry& g,
                      AreaTrackers& trackers);
// The picture rectangle of a tracker: moved from the origin, all zero when an edge lies left of or
// above the origin, widths doubled when the camera's width as the site last gave it exceeds 384,
// heights when the picture is higher than 288.
RECT TrackerToArea(const RECT& tracker, const AreaGeometry& g, int siteImageWidth);

// Clamps the trackers in use into the box (x, y, w, h), inner edges 2 pixels inside (the 360
// unit: 4, and 8 more off the right): a tracker wholly outside is removed (the later ones move
// down a place and removed(k) is called, so the record follows), the others are set onto the box
// with at least minSize a side, cut to a multiple of 4 (the edge on the box's right or bottom
// stays put, otherwise the left or top does) and kept inside the preview by 4 pixels.
void ClampAreaTrackers(AreaTrackers& trackers, RECT box, const AreaGeometry& g, int minSize,
                       const std::function<void(int)>& removed);

// The box a button press must fall in to start or move an area: 360 (else 320) x 240 from the
// origin.
RECT AreaPressBox(const AreaGeometry& g);
// The box the trackers are clamped to while an area is drawn: the current bitmap's size (340 or
// 320 x 240 without one), its width halved above 384 and 20 less on the 360 unit.
RECT AreaDrawBox(const AreaGeometry& g, SIZE bitmap);
// The rectangle "Area Draw" gives tracker 0 for a box size (w, h): 4 pixels inside, and 24 less
// wide on the 360 unit.
RECT AreaDrawAll(const AreaGeometry& g, SIZE box);
// The box size of "Area Draw": the current bitmap's size, its width halved above 384; without a
// bitmap (a camera whose picture has not come) the preview's own 360 (else 320) x 240, never the
// capture size of another camera's picture.
SIZE AreaButtonBox(const AreaGeometry& g, SIZE bitmap);
