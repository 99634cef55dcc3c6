/*
 * Converts text areas between character cells and client pixels, and settles where their
 * rectangles may lie. An area goes from its record through GetTextArea and TextAreaToRect to a
 * rectangle; after an edit, RectToTextArea and SetTextArea take it back. ClipAreas does the work
 * between: it fits rectangles to the box first and only then parts the selected one from the
 * other. The functions keep no state of their own; what they share is the caller's TextTrackers,
 * where a right edge of 0 marks an empty slot.
 */
#include "source/center/setup/TextAreaRules.h"

#include <algorithm>

namespace {

// Left plus width gives the typed limits below (20 + 324 = 344, 20 + 308 = 328), and top plus
// height gives 230, so these constants must change together.
constexpr int kTextBoxLeft = 20, kTextBoxTop = 20;
constexpr int kTextBoxWidth360 = 324, kTextBoxWidth = 308, kTextBoxHeight = 210;
// Client edges a typed size may reach: right on the 360 unit and elsewhere, and bottom.
constexpr int kTypedRight360 = 344, kTypedRight = 328, kTypedBottom = 230;
constexpr int kSnap = 4;

// The four fields of area 0 or 1 in record order.
struct AreaFields {
    int32_t tagTEXT_OVERLAY::*chars;
    int32_t tagTEXT_OVERLAY::*lines;
    int32_t tagTEXT_OVERLAY::*x;
    int32_t tagTEXT_OVERLAY::*y;
};
constexpr AreaFields kAreaFields[kTextAreas] = {
    {&tagTEXT_OVERLAY::nArea1Chars, &tagTEXT_OVERLAY::nArea1Lines, &tagTEXT_OVERLAY::nArea1X,
     &tagTEXT_OVERLAY::nArea1Y},
    {&tagTEXT_OVERLAY::nArea2Chars, &tagTEXT_OVERLAY::nArea2Lines, &tagTEXT_OVERLAY::nArea2X,
     &tagTEXT_OVERLAY::nArea2Y},
};

void Normalise(RECT& r) {
    if (r.left > r.right)
        std::swap(r.left, r.right);
    if (r.top > r.bottom)
        std::swap(r.top, r.bottom);
}

bool WhollyOutside(const RECT& r, const RECT& box) {
    return r.right < box.left || r.left > box.right || r.bottom < box.top || r.top > box.bottom;
}

// Pulls one pair of edges into [low, high], the size kept at least min.
void PullInto(LONG& first, LONG& second, LONG low, LONG high, LONG min) {
    // Needs first <= second. The minimum is applied only when an edge is moved: with low 20 and
    // min 12, edges 5 and 25 become 20 and 32.
    if (first < low) {
        first = low;
        if (second - first < min)
            second = first + min;
    }
    if (second > high) {
        second = high;
        if (second - first < min)
            first = second - min;
    }
}

// Cuts the size down to a multiple of 4: from the first edge when the second lies on the box's
// far edge (it stays there), else from the second.
void Snap(LONG& first, LONG& second, LONG high) {
    // From 20 to 33 the spare pixel comes off the second edge, giving 32; from 317 to 328 with
    // high 328, the first edge moves to 320.
    const LONG extra = (second - first) % kSnap;
    if (extra <= 0)
        return;
    if (second == high)
        first += extra;
    else
        second -= extra;
}

} // namespace

TextArea GetTextArea(const tagTEXT_OVERLAY& o, int area) {
    if (area < 0 || area >= kTextAreas)
        return {};
    const AreaFields& f = kAreaFields[area];
    return {o.*f.chars, o.*f.lines, o.*f.x, o.*f.y};
}

void SetTextArea(tagTEXT_OVERLAY& o, int area, const TextArea& value) {
    if (area < 0 || area >= kTextAreas)
        return;
    const AreaFields& f = kAreaFields[area];
    o.*f.chars = value.chars;
    o.*f.lines = value.lines;
    o.*f.x = value.x;
    o.*f.y = value.y;
}

RECT TextAreaToRect(const TextArea& area) {
    // Only the character count decides emptiness: an area with characters but no lines still gives
    // a rectangle that counts as in use.
    if (area.chars == 0)
        return {};
    const LONG left = area.x + kTextOrigin;
    const LONG top = area.y + kTextOrigin;
    return {left, top, left + kTextCharWidth * area.chars, top + kTextLineHeight * area.lines};
}

TextArea RectToTextArea(const RECT& r) {
    const int width = r.right - r.left;
    const int height = r.bottom - r.top;
    // Division drops part cells: 100 x 95 pixels give 16 characters and 9 lines.
    return {width / kTextCharWidth, height * 24 / 240, r.left - kTextOrigin, r.top - kTextOrigin};
}

RECT TextBox(bool unit360) {
    const int width = unit360 ? kTextBoxWidth360 : kTextBoxWidth;
    return {kTextBoxLeft, kTextBoxTop, kTextBoxLeft + width, kTextBoxTop + kTextBoxHeight};
}

RECT TextPressBox(SIZE capture, bool unit360) {
    const LONG width = capture.cx - (unit360 ? 20 : 0);
    return {kTextOrigin, kTextOrigin, kTextOrigin + width, kTextOrigin + capture.cy};
}

int AreaOutcode(POINT p, const RECT& r) {
    int code = 0;
    // Points on an edge count as inside, so code 0 covers the border too.
    if (p.x < r.left)
        code |= kOutLeft;
    if (p.y < r.top)
        code |= kOutAbove;
    if (p.x > r.right)
        code |= kOutRight;
    if (p.y > r.bottom)
        code |= kOutBelow;
    return code;
}

TrimSide ChooseTrimSide(const RECT& s, const RECT& t) {
    // The order must match the TrimSide values, because the index is cast to the enum.
    const LONG amounts[4] = {t.left - s.left, t.top - s.top, s.right - t.right, s.bottom - t.bottom};
    TrimSide side = TrimSide::None;
    LONG best = 0;
    for (int k = 0; k < 4; ++k)
        if (amounts[k] > best) {
            best = amounts[k];
            side = static_cast<TrimSide>(k);
        }
    return side;
}

void TrimArea(RECT& s, const RECT& t, TrimSide side) {
    switch (side) {
    case TrimSide::Left:
        s.right = t.left - kTextAreaGap;
        break;
    case TrimSide::Top:
        s.bottom = t.top - kTextAreaGap;
        break;
    case TrimSide::Right:
        s.left = t.right + kTextAreaGap;
        break;
    case TrimSide::Bottom:
        s.top = t.bottom + kTextAreaGap;
        break;
    case TrimSide::None:
        break;
    }
}

Separation SeparateAreas(RECT& s, RECT& t) {
    const int topLeft = AreaOutcode(POINT{s.left, s.top}, t);
    const int topRight = AreaOutcode(POINT{s.right, s.top}, t);
    const int bottomRight = AreaOutcode(POINT{s.right, s.bottom}, t);
    // Three corners are enough to place all four edges of s. Touching edges are not apart and get
    // trimmed, while a gap under 10 pixels is left alone.
    if ((topRight & kOutLeft) || (topLeft & kOutRight) || (bottomRight & kOutAbove) || (topLeft & kOutBelow))
        return Separation::Apart;
    if ((topLeft & kOutLeft) && (topLeft & kOutAbove) && (topRight & kOutRight) &&
        (bottomRight & kOutBelow)) {
        t = RECT{};
        return Separation::OtherEmptied;
    }
    // Equal rectangles end here, so the selected one gives way.
    if (topLeft == 0 && !(topRight & kOutRight) && !(bottomRight & kOutBelow)) {
        s = RECT{};
        return Separation::SelectedEmptied;
    }
    TrimArea(s, t, ChooseTrimSide(s, t));
    return Separation::Trimmed;
}

unsigned ClipAreas(TextTrackers& tr, const RECT& box) {
    unsigned removed = 0;
    const auto remove = [&](int k) {
        tr.rect[k] = RECT{};
        removed |= 1u << k;
        if (tr.selected == k)
            tr.selected = -1;
        if (tr.hovered == k)
            tr.hovered = -1;
    };
    for (int k = 0; k < tr.count; ++k) {
        RECT& r = tr.rect[k];
        if (!TextRectInUse(r))
            continue;
        // The outside test and PullInto both rely on ordered edges, and Snap must follow PullInto
        // to see which edges ended on the box's.
        Normalise(r);
        if (WhollyOutside(r, box)) {
            remove(k);
            continue;
        }
        PullInto(r.left, r.right, box.left, box.right, tr.minSize[k].cx);
        PullInto(r.top, r.bottom, box.top, box.bottom, tr.minSize[k].cy);
        Snap(r.left, r.right, box.right);
        Snap(r.top, r.bottom, box.bottom);
    }
    // Read after the first loop, which may have unselected the tracker, and held in a copy because
    // remove() resets tr.selected.
    const int s = tr.selected;
    if (s < 0 || s >= tr.count || !TextRectInUse(tr.rect[s]))
        return removed;
    for (int k = 0; k < tr.count; ++k) {
        if (k == s || !TextRectInUse(tr.rect[k]))
            continue;
        SeparateAreas(tr.rect[s], tr.rect[k]);
        if (!TextRectInUse(tr.rect[k]))
            remove(k);
    }
    const RECT& r = tr.rect[s];
    // Also catches a selected rectangle that SeparateAreas emptied, as its size is then 0.
    if (r.right - r.left < tr.minSize[s].cx || r.bottom - r.top < tr.minSize[s].cy)
        remove(s);
    return removed;
}

int LimitTypedChars(const TextTrackers& tr, int value, bool unit360) {
    const int s = tr.selected;
    if (s < 0 || s >= tr.count)
        return value;
    const RECT& sel = tr.rect[s];
    LONG limit = unit360 ? kTypedRight360 : kTypedRight;
    for (int k = 0; k < tr.count; ++k) {
        const RECT& other = tr.rect[k];
        if (k != s && TextRectInUse(other) && other.left > sel.right && other.left < limit)
            limit = other.left - kTextAreaGap;
    }
    // With the left edge at 20 and no neighbour, this allows 308 / 6 = 51 characters, or 54 on the
    // 360 unit; a neighbour at 200 lowers it to 170 / 6 = 28.
    return std::max(1, std::min<int>(value, (limit - sel.left) / kTextCharWidth));
}

int LimitTypedLines(const TextTrackers& tr, int value) {
    const int s = tr.selected;
    if (s < 0 || s >= tr.count)
        return value;
    const RECT& sel = tr.rect[s];
    LONG limit = kTypedBottom;
    for (int k = 0; k < tr.count; ++k) {
        const RECT& other = tr.rect[k];
        if (k != s && TextRectInUse(other) && other.top > sel.bottom && other.top < limit)
            limit = other.top - kTextAreaGap;
    }
    return std::max(1, std::min<int>(value, (limit - sel.top) / kTextLineHeight));
}

TextArea LimitStoredArea(TextArea a) {
    // Starts are clamped first because the size limits depend on them. Even at x 328 and y 210 one
    // character and one line still fit. Counts have no lower bound, so an empty area stays at 0
    // characters.
    a.x = std::clamp(a.x, kTextStartMinX, kTextStartMaxX);
    a.y = std::clamp(a.y, kTextStartMinY, kTextStartMaxY);
    a.chars = std::min(a.chars, (kTextReachX - a.x) / kTextCharWidth);
    a.lines = std::min(a.lines, (kTextReachY - a.y) / kTextLineHeight);
    return a;
}

bool ClearTextArea(TextTrackers& tr, tagTEXT_OVERLAY& overlay, int k, uint32_t captureUnitCode) {
    if (k >= 0 && k < kTextAreas) {
        tr.rect[k] = RECT{};
        SetTextArea(overlay, k, TextArea{});
    }
    // Runs even when k is out of range and nothing was cleared.
    for (int i = 0; i < tr.count; ++i)
        if (TextRectInUse(tr.rect[i]))
            return false;
    // Resets the whole record except the camera number, colour and delays included. The trackers
    // stay empty, so the caller has to build the rectangle for the restored area.
    SetTextOverlayDefault(overlay, captureUnitCode);
    return true;
}
