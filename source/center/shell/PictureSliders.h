// The arithmetic of the search layout's two sliders: the smooth/sharp slider, whose knob sets the
// playback picture's filter level, and the picture-size slider, whose knob zooms the playback
// picture in steps. Plain functions over the skin's slider places; the main window's mouse
// handlers (DizudeDlgSliders.cpp) apply them.
#pragma once

#include "platform/base/WinTypes.h"

namespace pictureslider {

// The smooth/sharp level: 100 is neutral, each step 5, kept within 50..200.
inline constexpr int kLevelNeutral = 100;
inline constexpr int kLevelMin = 50;
inline constexpr int kLevelMax = 200;
inline constexpr int kLevelStep = 5;
// Pictures wider than this are not zoomed by the picture-size slider.
inline constexpr LONG kWidestZoomed = 584;
// A knob moves two steps per press.
inline constexpr int kKnobStepsPerPress = 2;
// The knob's right end lies this far past the slider's end on the smooth/sharp slider; the
// picture-size slider takes presses this far past its end.
inline constexpr LONG kSharpKnobOverhang = 8;
inline constexpr LONG kSizeHitOverhang = 4;

// One slider as the skin places it: its origin, width, height and knob width.
struct Slider {
    POINT origin;
    LONG width;
    LONG height;
    LONG knobWidth;
};

// How far a knob moves for one step: an eighth of the slider in the skinned window, a fourteenth
// in the plain one.
LONG KnobStep(LONG sliderWidth, bool skinned);

// A press inside the slider's hit area (both bounds excluded); the picture-size slider reaches
// kSizeHitOverhang further right.
bool InSharpSlider(const Slider& slider, POINT p);
bool InSizeSlider(const Slider& slider, POINT p);
// A press on the knob at knob (its top-left corner): both bounds included.
bool OnKnob(const Slider& slider, POINT knob, POINT p);

// The smooth/sharp knob and level after a press left of the knob (smoother) or elsewhere on the
// slider (sharper).
struct SharpState {
    LONG knobX;
    int level;
};
SharpState SharpSmoother(const Slider& slider, SharpState now, LONG step);
SharpState SharpSharper(const Slider& slider, SharpState now, LONG step);

// The picture-size knob's x after a press left of it (smaller) or right of it (larger); the
// skinned window lets the knob run to the slider's end, the plain one a knob's width short of it.
LONG SizeKnobSmaller(const Slider& slider, LONG knobX, LONG step);
LONG SizeKnobLarger(const Slider& slider, LONG knobX, LONG step, bool skinned);

// The zoom amount of one press and the smallest picture size, by the width of the cell's picture.
struct ZoomStep {
    int amount;
    SIZE base;
};
ZoomStep ZoomStepForWidth(LONG width);
// The zoom amount of the popup frame's cells (its steps are its own; no base size).
inline constexpr int kPopupZoomAmount = 10;

// The playback picture (left, top, width, height) in the video area after one press: each press
// changes the width by 8 and the height by 6 times the amount, keeping the picture centred. A
// smaller picture stops at the base size, a larger one at the video area.
struct Picture {
    POINT at;
    SIZE size;
};
Picture PictureSmaller(const Picture& now, const RECT& area, const ZoomStep& zoom);
Picture PictureLarger(const Picture& now, const RECT& area, const ZoomStep& zoom);
// The picture's rectangle cut to the video area.
RECT ClipToArea(const Picture& picture, const RECT& area);

// A drag's pointer kept inside the slider: x within origin x + 1 .. origin x + width + xReach,
// y within origin y + 1 .. origin y + height - 1 (xReach: 3 for the picture-size slider, -1 for
// the smooth/sharp one).
POINT ClampToSlider(const Slider& slider, POINT p, LONG xReach);
inline constexpr LONG kSizeDragReach = 3;
inline constexpr LONG kSharpDragReach = -1;

} // namespace pictureslider
