// CLineTracker: a line with a square handle at each end that the operator draws, reshapes and
// moves with the mouse over a window, as CRectTracker serves rectangles. The guard page keeps
// three of them as the counting gates of a camera; a gate runs from its start to its end and is
// drawn with an arrowhead at the end. Tracking is a nested loop that holds the mouse until the
// left button comes up (kept) or Escape or the right button is pressed (undone); the moving line
// is drawn on an overlay above the window, and the cursor is confined by clamping the tracked
// points.
#pragma once

#include "platform/ui/Geometry.h"
#include "platform/ui/WinDefs.h"
#include "source/center/analytics/LineGeometry.h"

class CDC;
class CWnd;

class CLineTracker {
public:
    CLineTracker() = default;

    void SetPoints(CPoint start, CPoint end);
    void GetPoints(CPoint& start, CPoint& end) const;
    CPoint GetStart() const { return m_start; }
    CPoint GetEnd() const { return m_end; }
    void Clear();
    // Both extents below the minimum size.
    bool IsEmpty() const;
    void SetMinSize(int cx, int cy) { m_minimum = {cx, cy}; }
    void SetPenColour(COLORREF colour) { m_penColour = colour; }
    void SetHandleColour(COLORREF colour) { m_handleColour = colour; }
    // The rectangle the line must stay in while tracked (empty: the window's client area).
    void SetBounds(const CRect& bounds) { m_bounds = bounds; }

    // The line, its handles, the bars across both ends and the arrowhead; nothing when empty.
    void Draw(CDC* dc) const;
    // analytics::kHitStart, kHitEnd, kHitLine or kHitNothing for a point of the client area.
    int HitTest(int x, int y) const;
    // Sets the sizing cursor over a handle, the moving cursor over the line; false elsewhere.
    bool SetCursor(CWnd* wnd, UINT hitTest) const;
    // Moves the end, the start or the whole line from the press at (x, y) until the left button
    // comes up; true when the operator completed the change, false when cancelled or when the
    // press is on nothing.
    bool Track(CWnd* wnd, int x, int y);

private:
    analytics::Size Handle() const { return {m_handle.cx, m_handle.cy}; }

    CPoint m_start{0, 0};
    CPoint m_end{0, 0};
    int m_penWidth = 1;
    COLORREF m_penColour = RGB(255, 255, 255);
    CSize m_handle{8, 8};
    COLORREF m_handleColour = RGB(255, 255, 255);
    int m_tolerance = 10;
    CRect m_bounds{0, 0, 0, 0};
    analytics::Size m_minimum{4, 4};
};
