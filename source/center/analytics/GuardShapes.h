// Where the guard page places a camera's areas and gates over its still picture: the preview's
// size and scales for a capture size, and the holding of drawn areas and gates inside the
// picture box (the preview at its origin, 20 pixels narrower on the 360-pixel capture unit).
#pragma once

#include "AnalyticsGeometry.h"

#include <functional>
#include <span>

namespace analytics {

constexpr int kGuardAreaMin = 8; // an area keeps at least this width and height
constexpr int kGuardMargin = 4;  // shapes stay this far inside the preview

struct GuardGeometry {
    int captureW = 0, captureH = 0; // the camera's picture
    int previewW = 0, previewH = 0; // the drawn picture
    float scaleX = 0.0f, scaleY = 0.0f;
    Point origin{10, 10};
    bool unit360 = false;

    // Picture point to page point and back, truncating.
    Point ToPage(Point p) const;
    Point ToPicture(Point p) const;
    Rect ToPage(const Rect& r) const;
    Rect ToPicture(const Rect& r) const;
    // The preview at the origin, 20 narrower on the 360 unit.
    Rect PictureBox() const;
};

// The geometry of a capture size: a picture wider than 384 shows half its height; the preview is
// at most L x 240 (L 360 on the 360 unit, else 320) and the scales make up the rest.
GuardGeometry MakeGuardGeometry(int captureW, int captureH, bool unit360);

// One area held inside the picture box: each edge beyond the box moved onto it keeping 8 pixels,
// width and height cut to multiples of 4 (keeping an edge that lies on the box's right or bottom
// edge, else the left or top), then kept 4 pixels inside the preview. False, rect untouched, when
// it lies wholly outside the box.
bool HoldAreaInside(Rect& rect, const GuardGeometry& g);
// All areas in order: one wholly outside is removed, the following ones moving down a slot up to
// and including the first empty one; emptySlot is called for the slot where the moving stopped.
void HoldAreasInside(std::span<Rect> areas, const GuardGeometry& g,
                     const std::function<void(int)>& emptySlot);
// A gate's ends brought into the box, then 4 pixels inside the preview.
void HoldGateInside(Point& a, Point& b, const GuardGeometry& g);

} // namespace analytics
