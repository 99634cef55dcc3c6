// CRulerLineTracker: the virtual ruler as the ruler page draws it over the still picture, a line
// with evenly spaced ticks that the operator draws, moves by its body and stretches by either end.
// Tracking works as the window layer's CRectTracker does: the window holds the mouse in a nested
// loop, the cursor is kept inside the allowed area in software, and the moving line is shown on an
// overlay repainted at each move. Escape or the right button puts the line back as it was.
#pragma once

#include "platform/ui/Geometry.h"
#include "platform/ui/WinDefs.h"
#include "source/center/analytics/LineGeometry.h"

class CDC;
class CWnd;

class CRulerLineTracker {
public:
    // Hit-test codes: the first end, the second end, the line itself, nothing.
    static constexpr int kHitFirst = analytics::kHitStart;
    static constexpr int kHitSecond = analytics::kHitEnd;
    static constexpr int kHitLine = analytics::kHitLine;
    static constexpr int kHitNothing = analytics::kHitNothing;
    static constexpr int kMaxDivisions = 50;

    CRulerLineTracker() = default;
    CRulerLineTracker(CPoint first, CPoint second);
    virtual ~CRulerLineTracker() = default;

    void GetPoints(CPoint& first, CPoint& second) const;
    void SetPoints(CPoint first, CPoint second);
    void ClearPoints();
    void SetMinSize(int cx, int cy) { m_sizeMin = CSize(cx, cy); }
    CSize GetMinSize() const { return m_sizeMin; }
    void SetDivisions(int divisions) { m_nDivisions = divisions; }
    int GetDivisions() const { return m_nDivisions; }
    // The area both ends must stay in (client coordinates); empty: the window's client area.
    void SetClipRect(const CRect& rect) { m_rcClip = rect; }
    // The picture's right tick limit: 320, or 340 on the 360 unit.
    void SetPictureRight(int right) { m_nPictureRight = right; }

    // Both extents below the minimum size: no ruler.
    bool IsTooShort() const;
    bool FitsClipRect(CPoint first, CPoint second) const;
    CRect GetHandleRect(int which) const;
    int HitTest(int x, int y) const;
    // Sets the sizing cursor over an end and the moving cursor over the line; false elsewhere.
    bool SetCursor(CWnd* wnd, UINT hitTest) const;
    // Tracks the part under (x, y); true when the operator finished without cancelling.
    bool Track(CWnd* wnd, int x, int y);
    bool TrackHandle(CWnd* wnd, int x, int y, int part);
    // The line and its ticks in the tool's pen; nothing for a line too short or bad divisions.
    void Draw(CDC* dc) const;

private:
    int m_nDivisions = 1;
    CPoint m_ptFirst{0, 0};
    CPoint m_ptSecond{0, 0};
    int m_nPenWidth = 2;
    COLORREF m_crPen = RGB(0, 255, 0);
    CSize m_sizeHandle{8, 8};
    int m_nTolerance = 10;
    CRect m_rcClip{0, 0, 0, 0};
    CSize m_sizeMin{4, 4};
    int m_nPictureRight = 320;
};
