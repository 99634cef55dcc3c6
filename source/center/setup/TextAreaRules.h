// The text area editor's geometry, Qt-free: how a camera's text areas (characters, lines and a
// start in picture pixels) map to tracker rectangles on the text overlay page, how a drawn or
// moved rectangle is pulled into the text box, snapped and kept clear of the other area, and
// how typed sizes are limited. The page keeps the trackers; these functions decide their edges.
#pragma once

#include "platform/base/WinTypes.h"
#include "source/center/setup/TextOverlayConfig.h"

#include <array>
#include <cstdint>

// A character is 6 pixels wide and a line 10 high; the preview's top-left corner lies at (10, 10)
// of the page, which is where a start of 0 would be.
inline constexpr int kTextCharWidth = 6;
inline constexpr int kTextLineHeight = 10;
inline constexpr int kTextOrigin = 10;
// How far a trimmed area keeps from the other one.
inline constexpr int kTextAreaGap = 10;
inline constexpr int kTextAreas = 2;
// The trackers' minimum sizes: as created, while a new area is dragged out, and once drawn.
inline constexpr int kTextTrackerMin = 12;
inline constexpr int kTextDrawMin = 4;
inline constexpr int kTextDrawnMin = 8;
// The bounds a stored area is held to: starts, and the right and bottom edges its size may reach
// (picture pixels).
inline constexpr int kTextStartMinX = 10, kTextStartMaxX = 328;
inline constexpr int kTextStartMinY = 10, kTextStartMaxY = 210;
inline constexpr int kTextReachX = 334, kTextReachY = 220;

// One text area of a camera: fields 5-8 or 9-12 of its record.
struct TextArea {
    int32_t chars = 0;
    int32_t lines = 0;
    int32_t x = 0; // horizontal start, picture pixels
    int32_t y = 0; // vertical start

    bool operator==(const TextArea&) const = default;
};

TextArea GetTextArea(const tagTEXT_OVERLAY& overlay, int area);
void SetTextArea(tagTEXT_OVERLAY& overlay, int area, const TextArea& value);

// The rectangle (page client coordinates) that shows an area; all zero when it has no characters.
RECT TextAreaToRect(const TextArea& area);
// The area a drawn rectangle gives: width / 6 characters, height x 24 / 240 lines, starts 10 less
// than its edges.
TextArea RectToTextArea(const RECT& rect);
// A tracker rectangle is empty while its right edge is 0.
inline bool TextRectInUse(const RECT& r) {
    return r.right != 0;
}

// The box areas may lie in (client coordinates): from (20, 20), 324 wide on the 360 unit and 308
// elsewhere, 210 high.
RECT TextBox(bool unit360);
// The box a press must fall in to draw or move an area: the capture size from the preview
// origin, 20 narrower on the 360 unit.
RECT TextPressBox(SIZE capture, bool unit360);

// Outcode of a point against a rectangle: 1 left of it, 2 above, 4 right of it, 8 below.
enum : int { kOutLeft = 1, kOutAbove = 2, kOutRight = 4, kOutBelow = 8 };
int AreaOutcode(POINT point, const RECT& rect);

// The side of the other area that the selected one keeps to when they overlap.
enum class TrimSide { None = -1, Left = 0, Top = 1, Right = 2, Bottom = 3 };
// The side on which s reaches furthest beyond t (earlier sides win ties); None when s reaches
// beyond t on no side.
TrimSide ChooseTrimSide(const RECT& s, const RECT& t);
// Cuts s back to 10 pixels clear of t on the side given.
void TrimArea(RECT& s, const RECT& t, TrimSide side);

enum class Separation { Apart, OtherEmptied, SelectedEmptied, Trimmed };
// Keeps the selected rectangle s off t: apart, s drawn around t (t is emptied), s inside t (s is
// emptied), otherwise s trimmed to the side where it reaches furthest.
Separation SeparateAreas(RECT& s, RECT& t);

// The page's trackers as the geometry sees them.
struct TextTrackers {
    std::array<RECT, kTextAreas> rect{};
    std::array<SIZE, kTextAreas> minSize{SIZE{kTextTrackerMin, kTextTrackerMin},
                                         SIZE{kTextTrackerMin, kTextTrackerMin}};
    int count = kTextAreas; // 1 on OEM variant 202
    int selected = -1;
    int hovered = -1;
};

// Pulls every tracker with a rectangle into the box (keeping its minimum size), snaps its size
// down to a multiple of 4 (from the left or top when it lies on the box's right or bottom edge),
// removes one wholly outside, then keeps the selected one clear of the other and removes it when
// that leaves it below its minimum size. Removed trackers are emptied (and unselected); the
// result has bit k set for each tracker k removed, which the page then clears in the record.
unsigned ClipAreas(TextTrackers& trackers, const RECT& box);

// The characters typed for the selected area, cut so that it stays left of limit (344 client x
// on the 360 unit, else 328) and 10 clear of an area to its right, at least 1.
int LimitTypedChars(const TextTrackers& trackers, int value, bool unit360);
// The lines typed, likewise below 230 and 10 clear of an area below.
int LimitTypedLines(const TextTrackers& trackers, int value);
// A stored area: starts held to 10-328 and 10-210, then the size cut to reach at most x 334 and
// y 220.
TextArea LimitStoredArea(TextArea area);

// Empties tracker k and the camera's area k. When no tracker is left with a rectangle, the camera
// takes its defaults (area 1 of the default size again) and the answer is true.
bool ClearTextArea(TextTrackers& trackers, tagTEXT_OVERLAY& overlay, int k, uint32_t captureUnitCode);
