/*
 * Converts motion areas between the pixels of the recorded picture and tracker rectangles on the
 * preview. LoadAreaTrackers fills the trackers from the record, ClampAreaTrackers pulls them back
 * into a box, and TrackerToArea gives the rectangle for the record again. Trackers in use must
 * stand at the front of the array without a gap, because counting stops at the first free one;
 * removal therefore closes up the array. The last functions work out the boxes and sizes for
 * pressing, drawing and buttons.
 */
#include "source/center/setup/MotionAreaRules.h"

#include "platform/imaging/MotionDetectionInfoEx.h"

#include <algorithm>
#include <utility>

namespace {

void Normalize(RECT& r) {
    if (r.left > r.right)
        std::swap(r.left, r.right);
    if (r.top > r.bottom)
        std::swap(r.top, r.bottom);
}

// Keeps a tracker inside the preview by the inset.
void KeepInPreview(RECT& r, const AreaGeometry& g) {
    // Each edge is held on its own, so a tracker that sticks out is cut smaller, not shifted.
    r.left = std::max<LONG>(r.left, g.origin.x + kAreaInset);
    r.top = std::max<LONG>(r.top, g.origin.y + kAreaInset);
    r.right = std::min<LONG>(r.right, g.origin.x + g.DisplayWidth() - kAreaInset);
    r.bottom = std::min<LONG>(r.bottom, g.origin.y + g.DisplayHeight() - kAreaInset);
}

} // namespace

int CountTrackersInUse(const AreaTrackers& trackers) {
    int n = 0;
    while (n < kAreaTrackers && TrackerInUse(trackers[n]))
        ++n;
    return n;
}

void LoadAreaTrackers(const CMotionDetectionInfoEx& info, int camera, const AreaGeometry& g,
                      AreaTrackers& trackers) {
    // Cleared first, so that the early returns below leave the remaining trackers free.
    trackers.fill(RECT{});
    for (int k = 0; k < kAreaTrackers; ++k) {
        IMGRECT r{};
        if (!info.GetArea(camera, k, &r))
            return;
        // An area lies in its picture, whose sides are at most MD_MAX_SIDE: the edges of a damaged
        // record are held there before they are moved to the preview.
        for (int32_t* edge : {&r.left, &r.top, &r.right, &r.bottom})
            *edge = std::clamp<int32_t>(*edge, 0, MD_MAX_SIDE);
        // The axes are scaled separately: a 704 x 240 picture halves x only, so a left edge of 200
        // becomes 100.
        if (g.picture.cx > 384) {
            r.left /= 2;
            r.right /= 2;
        }
        if (g.picture.cy > 288) {
            r.top /= 2;
            r.bottom /= 2;
        }
        // A bottom of 0 marks the end of the areas. It must be tested before the origin is added,
        // which could make it non-zero.
        if (r.bottom == 0)
            return;
        RECT t{r.left + g.origin.x, r.top + g.origin.y, r.right + g.origin.x, r.bottom + g.origin.y};
        KeepInPreview(t, g);
        trackers[k] = t;
    }
}

RECT TrackerToArea(const RECT& tracker, const AreaGeometry& g, int siteImageWidth) {
    // An edge left of or above the preview gives an empty area. Its bottom of 0 is what
    // LoadAreaTrackers takes as the end of the list.
    if (tracker.left < g.origin.x || tracker.right < g.origin.x || tracker.top < g.origin.y ||
        tracker.bottom < g.origin.y)
        return RECT{};
    RECT r{tracker.left - g.origin.x, tracker.top - g.origin.y, tracker.right - g.origin.x,
           tracker.bottom - g.origin.y};
    // Reverses the halving done on loading. The width tested here is siteImageWidth, while loading
    // tests the picture's, so both must lie on the same side of 384 for an area to come back
    // unchanged. An odd edge loses a pixel: 101 loads as 50 and returns as 100.
    if (siteImageWidth > 384) {
        r.left *= 2;
        r.right *= 2;
    }
    if (g.picture.cy > 288) {
        r.top *= 2;
        r.bottom *= 2;
    }
    return r;
}

void ClampAreaTrackers(AreaTrackers& trackers, RECT box, const AreaGeometry& g, int minSize,
                       const std::function<void(int)>& removed) {
    const LONG w = box.right - box.left, h = box.bottom - box.top;
    const LONG bx = box.left + (g.unit360 ? 4 : 2);
    const LONG by = box.top + (g.unit360 ? 4 : 2);
    // For a box from 0,0 to 360,240 with unit360 the limits are 4..352 across and 4..240 down. For
    // a 320 x 240 box without it they are 2..318 and 2..238.
    const LONG right = bx + (g.unit360 ? w - 12 : w - 4);
    const LONG bottom = by + h - 4;
    // k advances in the body only: after a removal the same slot holds the next tracker, which
    // must be checked too.
    for (int k = 0; k < kAreaTrackers;) {
        RECT& r = trackers[k];
        if (!TrackerInUse(r)) {
            ++k;
            continue;
        }
        Normalize(r);
        if (r.right < bx || r.left > right || r.bottom < by || r.top > bottom) {
            int j = k;
            while (j + 1 < kAreaTrackers && TrackerInUse(trackers[j + 1])) {
                trackers[j] = trackers[j + 1];
                ++j;
            }
            trackers[j] = RECT{};
            // The callback runs after the array has closed up, so slot k already holds the next
            // tracker. The same k can be reported several times in a row.
            if (removed)
                removed(k);
            continue;
        }
        // Noted before the clamp, which would hide which side was cut. A tracker cut at the left
        // or top then grows away from that limit, to the right or down.
        const bool onLeft = r.left < bx, onTop = r.top < by;
        r.left = std::max(r.left, bx);
        r.top = std::max(r.top, by);
        r.right = std::min(r.right, right);
        r.bottom = std::min(r.bottom, bottom);
        if (r.right - r.left < minSize) {
            if (onLeft)
                r.right = r.left + minSize;
            else
                r.left = r.right - minSize;
        }
        if (r.bottom - r.top < minSize) {
            if (onTop)
                r.bottom = r.top + minSize;
            else
                r.top = r.bottom - minSize;
        }
        // Trims the width to a multiple of 4, moving the left edge only when the right one rests
        // on its limit: a width of 50 loses 2. It runs after the minimum, so minSize must itself
        // be a multiple of 4, or a width of 10 would end as 8.
        if (const LONG extra = (r.right - r.left) % 4; extra != 0) {
            if (r.right == right)
                r.left += extra;
            else
                r.right -= extra;
        }
        if (const LONG extra = (r.bottom - r.top) % 4; extra != 0) {
            if (r.bottom == bottom)
                r.top += extra;
            else
                r.bottom -= extra;
        }
        KeepInPreview(r, g);
        ++k;
    }
}

RECT AreaPressBox(const AreaGeometry& g) {
    return RECT{g.origin.x, g.origin.y, g.origin.x + (g.unit360 ? 360 : 320), g.origin.y + 240};
}

RECT AreaDrawBox(const AreaGeometry& g, SIZE bitmap) {
    // Without a bitmap, unit360 starts from 340 and ends at 320 once the 20 is taken off below. A
    // 720-wide bitmap is halved to 360 and ends at 340.
    SIZE size = bitmap.cx > 0 ? bitmap : SIZE{g.unit360 ? 340 : 320, 240};
    if (size.cx > 384)
        size.cx /= 2;
    if (g.unit360)
        size.cx -= 20;
    return RECT{g.origin.x, g.origin.y, g.origin.x + size.cx, g.origin.y + size.cy};
}

RECT AreaDrawAll(const AreaGeometry& g, SIZE box) {
    // With unit360 a box 360 wide counts as 336 before the inset is taken from both sides.
    const LONG w = g.unit360 ? box.cx - 24 : box.cx;
    return RECT{g.origin.x + kAreaInset, g.origin.y + kAreaInset, g.origin.x + w - kAreaInset,
                g.origin.y + box.cy - kAreaInset};
}

SIZE AreaButtonBox(const AreaGeometry& g, SIZE bitmap) {
    if (bitmap.cx <= 0)
        return SIZE{g.unit360 ? 360 : 320, 240};
    // Only the width is halved: 720 x 240 gives 360 x 240.
    return SIZE{bitmap.cx > 384 ? bitmap.cx / 2 : bitmap.cx, bitmap.cy};
}
