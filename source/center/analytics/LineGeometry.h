// The geometry of the line tools that the guard page (counting gates) and the ruler page draw over
// the still picture: handle squares, hit testing, the tracking of a drag, the gate's arrowhead and
// the ruler's ticks. The windows only paint and feed the mouse through these functions.
#pragma once

#include "AnalyticsGeometry.h"

#include <vector>

namespace analytics {

// Hit-test codes of a line: its first end, its second end, the line itself, nothing.
constexpr int kHitStart = 0;
constexpr int kHitEnd = 2;
constexpr int kHitLine = 8;
constexpr int kHitNothing = -1;

struct Size {
    int cx = 0;
    int cy = 0;
};

struct Segment {
    Point from;
    Point to;
    bool operator==(const Segment&) const = default;
};

// left <= x < right and top <= y < bottom.
bool PtInRect(const Rect& rect, Point p);
Rect NormalizeRect(Rect rect);
Rect IntersectRect(const Rect& a, const Rect& b);
// The square of the given size around p (integer halving).
Rect HandleRect(Point p, Size handle);
// Both extents below the minimum.
bool IsLineShort(Point a, Point b, Size minimum);
// True when bounds is empty or holds both points.
bool FitsBounds(const Rect& bounds, Point a, Point b);
// kHitStart, kHitEnd, kHitLine or kHitNothing for a press at p.
int HitTestLine(Point a, Point b, Point p, Size handle, int tolerance);

// Where the cursor may go while part is dragged from press: the client area without bounds; the
// bounds for an end; for the whole line, the positions that keep both ends inside the bounds.
Rect TrackArea(int part, Point a, Point b, Point press, const Rect& bounds, const Rect& client);

// One drag of a line: each mouse position gives a candidate that replaces the line when it is not
// too short and fits the bounds; Cancel puts back the line as it was when the drag began.
class CLineDrag {
public:
    CLineDrag(int part, Point a, Point b, Point press, Size minimum, Rect bounds);
    // Returns true when the candidate differs from the current line (the rubber band is repainted).
    bool Move(Point mouse);
    void Cancel();
    Point First() const { return m_a; }
    Point Second() const { return m_b; }

private:
    int m_part;
    Point m_startA, m_startB, m_press;
    Point m_a, m_b;
    Size m_minimum;
    Rect m_bounds;
};

// The gate's marks: a bar of 80 pixels across each end and an arrowhead at the second end.
struct GateMarks {
    Segment startBar;
    Segment endBar;
    Segment arrow[2];
};
GateMarks GateLineMarks(Point start, Point end);

// The ruler's ticks for divisions intervals over a picture whose right tick limit is right (320,
// or 340 for the wide capture unit): the ends exchanged to keep the ticks inside the picture, and
// one tick per division point. Empty when divisions is outside 0..50.
struct RulerTicks {
    Point first, second; // after the exchanges
    std::vector<Segment> ticks;
};
RulerTicks ComputeRulerTicks(Point first, Point second, int divisions, int right);

} // namespace analytics
