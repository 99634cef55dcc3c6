/*
 * Turns presses and drags on two sliders into new knob positions, a filter level and picture
 * rectangles. Nothing is remembered here: each step takes the present state and returns the next.
 * KnobStep gives the step for the knob functions, ZoomStepForWidth the amount and base size for
 * PictureSmaller and PictureLarger.
 */
#include "source/center/shell/PictureSliders.h"

#include <algorithm>
#include <iterator>
#include <limits>

namespace pictureslider {

namespace {

// The sizes whose pictures zoom from their own size (or the size they are shown at).
struct ExactWidth {
    LONG width;
    ZoomStep zoom;
};
constexpr ExactWidth kExactWidths[] = {
    {160, {15, {160, 120}}}, {192, {15, {160, 120}}}, {320, {10, {320, 240}}}, {384, {10, {320, 240}}},
    {360, {10, {360, 240}}}, {640, {4, {640, 480}}},  {720, {4, {640, 480}}},  {768, {4, {640, 480}}},
};
// Any other width: the amount of its band, from the standard 360 x 240.
struct WidthBand {
    LONG last;
    ZoomStep zoom;
};
// Searched from the top, so the bands must stay in rising order of last.
constexpr WidthBand kWidthBands[] = {
    {192, {15, {360, 240}}},
    {639, {10, {360, 240}}},
    {std::numeric_limits<LONG>::max(), {4, {360, 240}}},
};

} // namespace

LONG KnobStep(LONG sliderWidth, bool skinned) {
    return sliderWidth / (skinned ? 8 : 14);
}

bool InSharpSlider(const Slider& s, POINT p) {
    return p.x > s.origin.x && p.x < s.origin.x + s.width && p.y > s.origin.y && p.y < s.origin.y + s.height;
}

bool InSizeSlider(const Slider& s, POINT p) {
    return p.x > s.origin.x && p.x < s.origin.x + s.width + kSizeHitOverhang && p.y > s.origin.y &&
           p.y < s.origin.y + s.height;
}

bool OnKnob(const Slider& s, POINT knob, POINT p) {
    return p.x >= knob.x && p.x <= knob.x + s.knobWidth && p.y >= knob.y && p.y <= knob.y + s.height;
}

SharpState SharpSmoother(const Slider& s, SharpState now, LONG step) {
    return {std::max(now.knobX - kKnobStepsPerPress * step, s.origin.x),
            std::max(now.level - kLevelStep, kLevelMin)};
}

SharpState SharpSharper(const Slider& s, SharpState now, LONG step) {
    return {std::min(now.knobX + kKnobStepsPerPress * step,
                     s.origin.x + s.width - s.knobWidth + kSharpKnobOverhang),
            std::min(now.level + kLevelStep, kLevelMax)};
}

LONG SizeKnobSmaller(const Slider& s, LONG knobX, LONG step) {
    return std::max(knobX - kKnobStepsPerPress * step, s.origin.x);
}

LONG SizeKnobLarger(const Slider& s, LONG knobX, LONG step, bool skinned) {
    const LONG end = skinned ? s.origin.x + s.width : s.origin.x + s.width - s.knobWidth;
    return std::min(knobX + kKnobStepsPerPress * step, end);
}

// Exact widths go first because the bands cover them too: 320 gets base 320 x 240, while 330 falls
// into the band up to 639 and gets 360 x 240.
ZoomStep ZoomStepForWidth(LONG width) {
    for (const ExactWidth& e : kExactWidths)
        if (e.width == width)
            return e.zoom;
    for (const WidthBand& b : kWidthBands)
        if (width <= b.last)
            return b.zoom;
    return kWidthBands[std::size(kWidthBands) - 1].zoom;
}

// The place comes from the area's centre, not from now.at. With centre x 360, amount 10 and base
// width 320, a 480 wide picture becomes 400 wide at x 160; a 360 wide one stops at 320, at x 200.
Picture PictureSmaller(const Picture& now, const RECT& area, const ZoomStep& zoom) {
    const LONG cx = area.left + (area.right - area.left) / 2;
    const LONG cy = area.top + (area.bottom - area.top) / 2;
    const LONG z = zoom.amount;
    Picture next;
    next.at.x = std::min(cx - zoom.base.cx / 2, cx + 4 * z - now.size.cx / 2);
    next.at.y = std::min(cy - zoom.base.cy / 2, cy + 3 * z - now.size.cy / 2);
    next.size.cx = std::max(now.size.cx - 8 * z, zoom.base.cx);
    next.size.cy = std::max(now.size.cy - 6 * z, zoom.base.cy);
    return next;
}

Picture PictureLarger(const Picture& now, const RECT& area, const ZoomStep& zoom) {
    const LONG cx = area.left + (area.right - area.left) / 2;
    const LONG cy = area.top + (area.bottom - area.top) / 2;
    const LONG z = zoom.amount;
    Picture next;
    // Half the growth goes to each side. At amount 10, a 680 wide picture in an area from 0 to 720
    // would start at -20 and be 760 wide; the limits make that 0 and 720.
    next.at.x = std::max(cx - now.size.cx / 2 - 4 * z, area.left);
    next.at.y = std::max(cy - now.size.cy / 2 - 3 * z, area.top);
    next.size.cx = std::min(now.size.cx + 8 * z, area.right - area.left);
    next.size.cy = std::min(now.size.cy + 6 * z, area.bottom - area.top);
    return next;
}

RECT ClipToArea(const Picture& p, const RECT& area) {
    return RECT{std::max(p.at.x, area.left), std::max(p.at.y, area.top),
                std::min(p.at.x + p.size.cx, area.right), std::min(p.at.y + p.size.cy, area.bottom)};
}

// With the two drag reaches, a clamped point still passes InSharpSlider or InSizeSlider.
// std::clamp needs ordered limits, so height must be at least 2 and width + xReach at least 1.
POINT ClampToSlider(const Slider& s, POINT p, LONG xReach) {
    return POINT{std::clamp(p.x, s.origin.x + 1, s.origin.x + s.width + xReach),
                 std::clamp(p.y, s.origin.y + 1, s.origin.y + s.height - 1)};
}

} // namespace pictureslider
