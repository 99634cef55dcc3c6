// CRulerLineTracker: geometry from the analytics library, painting and the tracking loop here.
#include "source/center/setup/windows/RulerLineTracker.h"

#include "platform/ui/DC.h"
#include "platform/ui/MouseTrack.h"
#include "platform/ui/Pen.h"
#include "platform/ui/UiThread.h"
#include "platform/ui/Wnd.h"

#include <QApplication>
#include <QWidget>

#include <algorithm>
#include <functional>

namespace {

analytics::Point ToPoint(CPoint p) {
    return {p.x, p.y};
}
CPoint FromPoint(analytics::Point p) {
    return CPoint(p.x, p.y);
}
analytics::Rect ToRect(const CRect& r) {
    return {r.left, r.top, r.right, r.bottom};
}

} // namespace

CRulerLineTracker::CRulerLineTracker(CPoint first, CPoint second) : m_ptFirst(first), m_ptSecond(second) {}

void CRulerLineTracker::GetPoints(CPoint& first, CPoint& second) const {
    first = m_ptFirst;
    second = m_ptSecond;
}

void CRulerLineTracker::SetPoints(CPoint first, CPoint second) {
    m_ptFirst = first;
    m_ptSecond = second;
}

// Two equal ends have no extent, so with a positive minimum size IsTooShort holds and Draw shows
// nothing.
void CRulerLineTracker::ClearPoints() {
    m_ptFirst = CPoint(0, 0);
    m_ptSecond = CPoint(0, 0);
}

bool CRulerLineTracker::IsTooShort() const {
    return analytics::IsLineShort(ToPoint(m_ptFirst), ToPoint(m_ptSecond), {m_sizeMin.cx, m_sizeMin.cy});
}

bool CRulerLineTracker::FitsClipRect(CPoint first, CPoint second) const {
    return analytics::FitsBounds(ToRect(m_rcClip), ToPoint(first), ToPoint(second));
}

// Any code other than kHitSecond, kHitLine included, gives the first end's handle.
CRect CRulerLineTracker::GetHandleRect(int which) const {
    const analytics::Rect r = analytics::HandleRect(ToPoint(which == kHitSecond ? m_ptSecond : m_ptFirst),
                                                    {m_sizeHandle.cx, m_sizeHandle.cy});
    return CRect(r.left, r.top, r.right, r.bottom);
}

int CRulerLineTracker::HitTest(int x, int y) const {
    return analytics::HitTestLine(ToPoint(m_ptFirst), ToPoint(m_ptSecond), {x, y},
                                  {m_sizeHandle.cx, m_sizeHandle.cy}, m_nTolerance);
}

bool CRulerLineTracker::SetCursor(CWnd* wnd, UINT hitTest) const {
    return ui::SetTrackCursor(wnd, hitTest, [this](CPoint p) {
        const int hit = HitTest(p.x, p.y);
        if (hit == kHitNothing)
            return ui::TrackCursor::None;
        return hit == kHitLine ? ui::TrackCursor::Move : ui::TrackCursor::Size;
    });
}

// A point that misses the line yields kHitNothing, which TrackHandle refuses, so a miss returns
// false without entering the mouse loop.
bool CRulerLineTracker::Track(CWnd* wnd, int x, int y) {
    return TrackHandle(wnd, x, y, HitTest(x, y));
}

// Runs until the mouse loop ends, writing each accepted position straight into the two points. The
// checks up to the loop change nothing, so a refusal returns false with the line untouched.
bool CRulerLineTracker::TrackHandle(CWnd* wnd, int x, int y, int part) {
    if (part != kHitFirst && part != kHitSecond && part != kHitLine)
        return false;
    if (!wnd || !ui::IsUiThread() || !QApplication::instance())
        return false;
    QWidget* target = wnd->GetWidget();
    // A line already outside the clip rectangle is refused, not pulled back in.
    if (!target || !FitsClipRect(m_ptFirst, m_ptSecond))
        return false;
    CRect client;
    wnd->GetClientRect(&client);
    const analytics::Rect area = analytics::TrackArea(part, ToPoint(m_ptFirst), ToPoint(m_ptSecond), {x, y},
                                                      ToRect(m_rcClip), ToRect(client));
    // The clamps below need at least one pixel each way: with left and right both 10, the upper
    // bound would be 9, below the lower one, which std::clamp does not allow.
    if (area.IsEmpty())
        return false;

    // Copied before the loop because the window can be destroyed while it runs; afterwards
    // IsWindow can test the handle without touching wnd.
    const HWND hwnd = wnd->m_hWnd;
    analytics::CLineDrag drag(part, ToPoint(m_ptFirst), ToPoint(m_ptSecond), {x, y},
                              {m_sizeMin.cx, m_sizeMin.cy}, ToRect(m_rcClip));
    ui::CTrackLineBand band(*wnd, m_nPenWidth);
    // Shows the line at once, before the first mouse move arrives.
    band.Show(m_ptFirst, m_ptSecond);
    // A window that loses the mouse, or goes, ends the loop and keeps the line where it was left.
    const ui::TrackEnd end = ui::TrackMouse(*wnd, true, [&](CPoint p) {
        // The point arrives in screen coordinates, while the area and the line's ends are in
        // client coordinates, so it is converted before clamping.
        wnd->ScreenToClient(&p);
        // The cursor stays inside the area, its right and bottom edges excluded.
        p.x = std::clamp(p.x, area.left, area.right - 1);
        // With an area from 0 to 240, a cursor at 300 counts as 239.
        p.y = std::clamp(p.y, area.top, area.bottom - 1);
        // The ends and the overlay change only when the drag reports a new position.
        if (drag.Move({p.x, p.y})) {
            m_ptFirst = FromPoint(drag.First());
            m_ptSecond = FromPoint(drag.Second());
            band.Show(m_ptFirst, m_ptSecond);
        }
    });
    // Only a cancelled drag takes the ends back from the drag object and returns false. Every
    // other ending falls through to true with the last position kept.
    if (end == ui::TrackEnd::Cancelled) {
        drag.Cancel();
        m_ptFirst = FromPoint(drag.First());
        m_ptSecond = FromPoint(drag.Second());
        if (IsWindow(hwnd))
            wnd->Invalidate();
        return false;
    }
    return true;
}

void CRulerLineTracker::Draw(CDC* dc) const {
    // A negative division count or one above 50 suppresses the line as well as its ticks; 0 is
    // accepted.
    if (!dc || IsTooShort() || m_nDivisions < 0 || m_nDivisions > kMaxDivisions)
        return;
    CPen pen(PS_SOLID, m_nPenWidth, m_crPen);
    CPen* old = dc->SelectObject(&pen);
    dc->MoveTo(m_ptFirst);
    dc->LineTo(m_ptSecond);
    // Computed afresh at each paint from the current ends, so moving the line or changing the
    // divisions leaves no stored ticks to update.
    const analytics::RulerTicks ticks =
        analytics::ComputeRulerTicks(ToPoint(m_ptFirst), ToPoint(m_ptSecond), m_nDivisions, m_nPictureRight);
    for (const analytics::Segment& tick : ticks.ticks) {
        dc->MoveTo(tick.from.x, tick.from.y);
        dc->LineTo(tick.to.x, tick.to.y);
    }
    // The old pen goes back before the local one is destroyed at the end of the method; otherwise
    // the context would be left with a dead pen selected.
    dc->SelectObject(old);
}
