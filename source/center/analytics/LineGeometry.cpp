/*
 * Does the arithmetic behind drawn lines: finding which part of a line was pressed, limiting and
 * applying a drag, and working out gate marks and ruler ticks. A press goes through HitTestLine,
 * whose code then selects the behaviour of TrackArea and CLineDrag. Rectangles are half-open, so a
 * point on a right or bottom edge counts as outside throughout. The marks and ticks are built from
 * a unit vector along the line and its perpendicular.
 */
#include "LineGeometry.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace analytics {

bool PtInRect(const Rect& rect, Point p) {
    return p.x >= rect.left && p.x < rect.right && p.y >= rect.top && p.y < rect.bottom;
}

Rect NormalizeRect(Rect r) {
    if (r.left > r.right)
        std::swap(r.left, r.right);
    if (r.top > r.bottom)
        std::swap(r.top, r.bottom);
    return r;
}

Rect IntersectRect(const Rect& a, const Rect& b) {
    Rect r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
           std::min(a.bottom, b.bottom)};
    // Rectangles that do not meet give inverted edges, so an empty result is returned as the zero
    // rectangle.
    return r.IsEmpty() ? Rect{} : r;
}

// A 7-pixel handle at x 100 spans 97 to 104, and since the right edge is excluded it covers 97 to
// 103, centred on the point.
Rect HandleRect(Point p, Size handle) {
    const int left = p.x - handle.cx / 2;
    const int top = p.y - handle.cy / 2;
    return {left, top, left + handle.cx, top + handle.cy};
}

// One long extent is enough: with a 10 x 10 minimum, a vertical line of 30 pixels is not short.
bool IsLineShort(Point a, Point b, Size minimum) {
    return std::abs(b.x - a.x) < minimum.cx && std::abs(b.y - a.y) < minimum.cy;
}

bool FitsBounds(const Rect& bounds, Point a, Point b) {
    return bounds.IsEmpty() || (PtInRect(bounds, a) && PtInRect(bounds, b));
}

// The handles are tested before the line, and the first end before the second, so the first end
// wins where they overlap.
int HitTestLine(Point a, Point b, Point p, Size handle, int tolerance) {
    if (PtInRect(HandleRect(a, handle), p))
        return kHitStart;
    if (PtInRect(HandleRect(b, handle), p))
        return kHitEnd;
    const Rect box = NormalizeRect({a.x, a.y, b.x, b.y});
    // A horizontal line has a box of no height, so only the tall rectangle can hold the point; a
    // vertical line likewise needs the wide one.
    const Rect wide{box.left - tolerance, box.top, box.right + tolerance, box.bottom};
    const Rect tall{box.left, box.top - tolerance, box.right, box.bottom + tolerance};
    if (!PtInRect(wide, p) && !PtInRect(tall, p))
        return kHitNothing;
    const double dx = b.x - a.x;
    const double dy = b.y - a.y;
    const double length = std::sqrt(dx * dx + dy * dy);
    if (length == 0.0)
        return kHitNothing;
    // Projection of the point on the line, then its signed distance from it. For a line from (0,0)
    // to (100,0) and a point at (50,3), along is 50 and across is 3, a hit at tolerance 4.
    const double along = ((p.x - a.x) * dx + (p.y - a.y) * dy) / length;
    const double across = ((p.y - a.y) * dx - (p.x - a.x) * dy) / length;
    if (along < 0 || along > length)
        return kHitNothing;
    return across >= -tolerance && across <= tolerance ? kHitLine : kHitNothing;
}

Rect TrackArea(int part, Point a, Point b, Point press, const Rect& bounds, const Rect& client) {
    if (bounds.IsEmpty())
        return client;
    if (part != kHitLine)
        return bounds;
    // Gives the cursor positions that keep one end inside the bounds. With bounds 0 to 320, ends
    // at x 50 and 150 and a press at 100, the ends allow 50 to 370 and -50 to 270, which together
    // leave 50 to 270.
    const auto moved = [&bounds, press](Point end) {
        return NormalizeRect({bounds.left + press.x - end.x, bounds.top + press.y - end.y,
                              bounds.right + press.x - end.x, bounds.bottom + press.y - end.y});
    };
    return IntersectRect(moved(a), moved(b));
}

CLineDrag::CLineDrag(int part, Point a, Point b, Point press, Size minimum, Rect bounds)
    : m_part(part), m_startA(a), m_startB(b), m_press(press), m_a(a), m_b(b), m_minimum(minimum),
      m_bounds(bounds) {}

bool CLineDrag::Move(Point mouse) {
    Point a = m_a;
    Point b = m_b;
    if (m_part == kHitStart) {
        a = mouse;
    } else if (m_part == kHitEnd) {
        b = mouse;
    } else if (m_part == kHitLine) {
        // Offsets are taken from the press and the starting ends, not from the last position, so
        // rejected moves never build up an error.
        const int dx = mouse.x - m_press.x;
        const int dy = mouse.y - m_press.y;
        a = {m_startA.x + dx, m_startA.y + dy};
        b = {m_startB.x + dx, m_startB.y + dy};
    }
    if (IsLineShort(a, b, m_minimum))
        return false;
    const bool differs = !(a == m_a) || !(b == m_b);
    // A candidate outside the bounds leaves the line where it was, yet the result can still be
    // true, because it compares the candidate and not the accepted line.
    if (FitsBounds(m_bounds, a, b)) {
        m_a = a;
        m_b = b;
    }
    return differs;
}

void CLineDrag::Cancel() {
    m_a = m_startA;
    m_b = m_startB;
}

namespace {
Point Truncated(double x, double y) {
    return {static_cast<int>(x), static_cast<int>(y)};
}
} // namespace

GateMarks GateLineMarks(Point start, Point end) {
    GateMarks marks;
    const double dx = start.x - end.x;
    const double dy = start.y - end.y;
    const double length = std::sqrt(dx * dx + dy * dy);
    if (length == 0.0) {
        // Coinciding ends have no direction, so every mark shrinks to that point instead of
        // dividing by zero.
        marks.startBar = marks.endBar = marks.arrow[0] = marks.arrow[1] = {start, start};
        return marks;
    }
    // For a gate from (100,100) to (200,100), u is (-1,0) and v is (0,1). The start bar runs from
    // (100,140) to (100,60), and the arrow strokes go from the end to (188,108) and (188,92).
    const double ux = dx / length; // back from the end
    const double uy = dy / length;
    const double vx = uy; // across the line
    const double vy = -ux;
    marks.startBar = {Truncated(start.x + 40 * vx, start.y + 40 * vy),
                      Truncated(start.x - 40 * vx, start.y - 40 * vy)};
    marks.endBar = {Truncated(end.x - 40 * vx, end.y - 40 * vy), Truncated(end.x + 40 * vx, end.y + 40 * vy)};
    const double ax = end.x + 12 * ux;
    const double ay = end.y + 12 * uy;
    marks.arrow[0] = {end, Truncated(ax + 8 * vx, ay + 8 * vy)};
    marks.arrow[1] = {end, Truncated(ax - 8 * vx, ay - 8 * vy)};
    return marks;
}

namespace {

constexpr int kNearTop = 18;
constexpr int kNearBottom = 242;
constexpr int kTickLength = 8;
constexpr int kTipTop = 10;
constexpr int kTipBottom = 250;

struct Direction {
    double ux = 0, uy = 0;
};
// Coinciding points give the zero vector, which leaves the ruler's ticks without length.
Direction UnitVector(Point a, Point b) {
    const double dx = b.x - a.x;
    const double dy = b.y - a.y;
    const double length = std::sqrt(dx * dx + dy * dy);
    if (length == 0.0)
        return {};
    return {dx / length, dy / length};
}

// The first rule: a line lying along an edge turns its ticks towards the picture.
bool FirstRule(Point a, Point b, Direction u, int right) {
    return (a.y < kNearTop && b.y < kNearTop && u.ux >= 0) ||
           (a.x < kNearTop && b.x < kNearTop && u.uy <= 0) ||
           (a.y > kNearBottom && b.y > kNearBottom && u.ux <= 0) ||
           (a.x > right + 2 && b.x > right + 2 && u.uy >= 0);
}

// The second rule: a slanted line with an end near an edge.
bool SecondRule(Point a, Point b, Direction u, int right) {
    return (u.uy < 0 && u.ux > 0 && (a.x < kNearTop || b.y < kNearTop)) ||
           (u.uy > 0 && u.ux < 0 && (a.y > kNearBottom || b.x > right + 2)) ||
           (u.ux < 0 && u.uy < 0 && (a.y > kNearBottom || b.x < kNearTop)) ||
           (u.ux > 0 && u.uy > 0 && (b.x > right + 2 || a.y < kNearTop));
}

} // namespace

RulerTicks ComputeRulerTicks(Point first, Point second, int divisions, int right) {
    RulerTicks result{first, second, {}};
    if (divisions < 0 || divisions > 50)
        return result;
    // These refer into the result, so the caller sees the exchanged ends.
    Point& a = result.first;
    Point& b = result.second;
    Direction u = UnitVector(a, b);
    if (FirstRule(a, b, u, right)) {
        std::swap(a, b);
        // The direction reverses with the ends, and the second rule must judge the line as the
        // first one left it.
        u = UnitVector(a, b);
    }
    if (SecondRule(a, b, u, right)) {
        std::swap(a, b);
        u = UnitVector(a, b);
    }
    // Zero divisions leave one tick at the first end rather than dividing by zero.
    const int steps = std::max(divisions, 1);
    for (int i = 0; i <= divisions; ++i) {
        const double x = a.x + static_cast<double>(b.x - a.x) * i / steps;
        const double y = a.y + static_cast<double>(b.y - a.y) * i / steps;
        const Point base{static_cast<int>(std::floor(x + 0.5)), static_cast<int>(std::floor(y + 0.5))};
        // The tick points to (uy, -ux): a line drawn left to right has its ticks upwards, and
        // exchanging its ends turns them downwards.
        Point tip{static_cast<int>(std::floor(x + kTickLength * u.uy + 0.5)),
                  static_cast<int>(std::floor(y - kTickLength * u.ux + 0.5))};
        tip.x = std::clamp(tip.x, kTipTop, right + 10);
        tip.y = std::clamp(tip.y, kTipTop, kTipBottom);
        result.ticks.push_back({base, tip});
    }
    return result;
}

} // namespace analytics
