/*
 * Converts between camera picture and page coordinates and forces drawn areas and gates into the
 * preview. MakeGuardGeometry fixes the preview size and scales once, and the conversions and the
 * holding functions then work from that geometry. Holding is done in page coordinates: shapes meet
 * the picture box first and the margin second, and the area list closes the gap when an area is
 * dropped.
 */
#include "GuardShapes.h"

#include <algorithm>

namespace analytics {

namespace {
constexpr int kThinWidth = 384;
constexpr int kPreviewHeight = 240;

// Page coordinates stay far inside an int, whatever a site's file puts in a shape: a float
// beyond the int range has no int value.
constexpr float kPageLimit = 1 << 28;

int Truncate(float v) {
    return static_cast<int>(std::clamp(v, -kPageLimit, kPageLimit));
}
} // namespace

// For 640 x 480 without the 360 unit, the height halves to 240, the preview becomes 320 x 240, and
// the scales are 2 and 1.
GuardGeometry MakeGuardGeometry(int captureW, int captureH, bool unit360) {
    GuardGeometry g;
    g.unit360 = unit360;
    g.captureW = captureW;
    g.captureH = captureW > kThinWidth ? captureH / 2 : captureH;
    const int wide = unit360 ? 360 : 320;
    if (g.captureW > wide) {
        g.previewW = wide;
        g.scaleX = static_cast<float>(g.captureW) / static_cast<float>(wide);
    } else {
        g.previewW = g.captureW;
        g.scaleX = 1.0f;
    }
    if (g.captureH > kPreviewHeight) {
        g.previewH = kPreviewHeight;
        g.scaleY = static_cast<float>(g.captureH) / static_cast<float>(kPreviewHeight);
    } else {
        g.previewH = g.captureH;
        g.scaleY = 1.0f;
    }
    return g;
}

Point GuardGeometry::ToPage(Point p) const {
    // A default geometry has zero scales; treating them as 1 avoids a division by zero.
    const float sx = scaleX > 0 ? scaleX : 1.0f;
    const float sy = scaleY > 0 ? scaleY : 1.0f;
    return {Truncate(static_cast<float>(p.x) / sx) + origin.x,
            Truncate(static_cast<float>(p.y) / sy) + origin.y};
}

// Truncation makes the round trip lossy: at scale 2 and origin 10, picture x 101 goes to page 60
// and comes back as 100.
Point GuardGeometry::ToPicture(Point p) const {
    return {Truncate(static_cast<float>(p.x - origin.x) * scaleX),
            Truncate(static_cast<float>(p.y - origin.y) * scaleY)};
}

Rect GuardGeometry::ToPage(const Rect& r) const {
    const Point a = ToPage(Point{r.left, r.top});
    const Point b = ToPage(Point{r.right, r.bottom});
    return {a.x, a.y, b.x, b.y};
}

Rect GuardGeometry::ToPicture(const Rect& r) const {
    const Point a = ToPicture(Point{r.left, r.top});
    const Point b = ToPicture(Point{r.right, r.bottom});
    return {a.x, a.y, b.x, b.y};
}

Rect GuardGeometry::PictureBox() const {
    return {origin.x, origin.y, origin.x + previewW - (unit360 ? 20 : 0), origin.y + previewH};
}

namespace {

// Moves the edges beyond [low, high] onto it, the opposite edge giving way to keep the minimum.
void HoldSpan(int& first, int& second, int low, int high) {
    // With a box from 10 to 330, a span of 3 to 12 first becomes 10 to 12, then 10 to 18 to regain
    // the minimum.
    if (first < low) {
        first = low;
        if (second - first < kGuardAreaMin)
            second = first + kGuardAreaMin;
    }
    if (second > high) {
        second = high;
        if (second - first < kGuardAreaMin)
            first = second - kGuardAreaMin;
    }
    // Cut to a multiple of 4, keeping the edge that lies on the box's far edge.
    const int cut = (second - first) % 4;
    // A span of 100 to 115 is cut by 3 to end at 112, while 317 to 330 starts at 318 so that it
    // still touches the far edge.
    if (second == high)
        first += cut;
    else
        second -= cut;
}

bool Outside(const Rect& r, const Rect& box) {
    return r.right <= box.left || r.left >= box.right || r.bottom <= box.top || r.top >= box.bottom;
}

} // namespace

bool HoldAreaInside(Rect& rect, const GuardGeometry& g) {
    // Work on a copy so that a rejected area leaves the caller's rectangle alone. The edges must
    // be in order before Outside and HoldSpan compare them.
    Rect r = rect;
    if (r.left > r.right)
        std::swap(r.left, r.right);
    if (r.top > r.bottom)
        std::swap(r.top, r.bottom);
    const Rect box = g.PictureBox();
    if (Outside(r, box))
        return false;
    HoldSpan(r.left, r.right, box.left, box.right);
    HoldSpan(r.top, r.bottom, box.top, box.bottom);
    r.left = std::max(r.left, g.origin.x + kGuardMargin);
    r.top = std::max(r.top, g.origin.y + kGuardMargin);
    // On the 360 unit the box already ends 20 pixels short of the preview, so this margin changes
    // nothing there.
    r.right = std::min(r.right, g.origin.x + g.previewW - kGuardMargin);
    r.bottom = std::min(r.bottom, g.origin.y + g.previewH - kGuardMargin);
    rect = r;
    return true;
}

void HoldAreasInside(std::span<Rect> areas, const GuardGeometry& g,
                     const std::function<void(int)>& emptySlot) {
    const int n = static_cast<int>(areas.size());
    // No increment here: a removal refills slot i, which must be tested again. Each removal leaves
    // one area fewer, so the loop ends.
    for (int i = 0; i < n;) {
        Rect& r = areas[static_cast<size_t>(i)];
        if (r == Rect{} || HoldAreaInside(r, g)) {
            ++i;
            continue;
        }
        // With slots A, X, B, empty, C and X outside, B moves to slot 1, slots 2 and 3 end empty,
        // emptySlot gets 3, and C stays in slot 4.
        int j = i;
        while (j + 1 < n) {
            const bool wasEmpty = areas[static_cast<size_t>(j + 1)] == Rect{};
            areas[static_cast<size_t>(j)] = areas[static_cast<size_t>(j + 1)];
            ++j;
            if (wasEmpty)
                break;
        }
        areas[static_cast<size_t>(j)] = Rect{};
        if (emptySlot)
            emptySlot(j);
        // The same index is examined again: it now holds the next area.
        if (areas[static_cast<size_t>(i)] == Rect{})
            ++i;
    }
}

void HoldGateInside(Point& a, Point& b, const GuardGeometry& g) {
    const Rect box = g.PictureBox();
    // std::clamp needs its low limit not above its high one, so the preview must be at least 8
    // pixels each way, and 20 wide on the 360 unit.
    for (Point* p : {&a, &b}) {
        p->x = std::clamp(p->x, box.left, box.right);
        p->y = std::clamp(p->y, box.top, box.bottom);
        p->x = std::clamp(p->x, g.origin.x + kGuardMargin, g.origin.x + g.previewW - kGuardMargin);
        p->y = std::clamp(p->y, g.origin.y + kGuardMargin, g.origin.y + g.previewH - kGuardMargin);
    }
}

} // namespace analytics
