// CRectTracker: a rectangle on a window that the user moves and resizes with the mouse, by its
// body or by eight handles, or draws anew as a rubber band. Tracking is a nested loop that holds
// the mouse until the button comes up (kept) or Escape is pressed (undone); meanwhile the moving
// rectangle is shown on an overlay above the window, repainted at each move, as Qt paints no
// inverting pen. The cursor clip (ClipCursor) is kept here as a clamp on the tracked points.
#pragma once

#include "platform/ui/Geometry.h"
#include "platform/ui/Messages.h"
#include "platform/ui/WinDefs.h"

class CDC;
class CWnd;

class CRectTracker {
public:
    enum StyleFlags {
        solidLine = 1,
        dottedLine = 2,
        hatchedBorder = 4,
        resizeInside = 8,
        resizeOutside = 16,
        hatchInside = 32,
    };
    enum TrackerHit {
        hitNothing = -1,
        hitTopLeft = 0,
        hitTopRight = 1,
        hitBottomRight = 2,
        hitBottomLeft = 3,
        hitTop = 4,
        hitRight = 5,
        hitBottom = 6,
        hitLeft = 7,
        hitMiddle = 8,
    };

    CRectTracker() = default;
    CRectTracker(LPCRECT rect, UINT style);
    virtual ~CRectTracker() = default;

    CRect m_rect;
    UINT m_nStyle = 0;
    CSize m_sizeMin{0, 0};
    int m_nHandleSize = 7;

    // Draws the rectangle in its style, with its handles when it resizes.
    void Draw(CDC* dc) const;
    // The rectangle with its handles and hatched border, what Draw touches.
    void GetTrueRect(LPRECT rect) const;
    // The handle, the body or nothing under a point of the window's client area.
    int HitTest(CPoint point) const;
    // The handle as it acts on a rectangle whose sides are swapped (after an inversion).
    int NormalizeHit(int handle) const;
    void GetHandleRect(int handle, CRect* rect) const;
    // Sets the cursor of the handle under the mouse; FALSE when the mouse is not on the tracker.
    BOOL SetCursor(CWnd* wnd, UINT hitTest) const;
    // Moves or resizes from the handle (or body) under the point until the button comes up;
    // TRUE when the rectangle changed. A point on nothing returns FALSE at once.
    BOOL Track(CWnd* wnd, CPoint point, BOOL allowInvert = FALSE, CWnd* clipTo = nullptr);
    // Draws a new rectangle from the point to where the button comes up; TRUE when it is not
    // empty.
    BOOL TrackRubberBand(CWnd* wnd, CPoint point, BOOL allowInvert = TRUE);

    // Handles shown: bits 0-3 the corners, 4-7 the sides (a short side has none).
    virtual UINT GetHandleMask() const;
    virtual int GetHandleSize(LPCRECT rect = nullptr) const;
    // Called while tracking after every change of m_rect, with the rectangle before it.
    virtual void OnChangedRect(const CRect& oldRect);
    // Keeps the rectangle being tracked within the minimum size; the handle names the moving
    // corner or side.
    virtual void AdjustRect(int handle, LPRECT rect);

private:
    BOOL TrackHandle(int handle, CWnd* wnd, CPoint point, CWnd* clipTo);
    bool m_allowInvert = false;
};

// The cursor clip: tracked points stay inside this rectangle of the screen (null: no clip).
BOOL ClipCursor(const RECT* rect);
BOOL GetClipCursor(LPRECT rect);
