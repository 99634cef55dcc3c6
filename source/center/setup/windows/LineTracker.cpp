// CLineTracker: drawing, hit test, cursor, and the tracking loop with its line band.
#include "source/center/setup/windows/LineTracker.h"

#include "platform/ui/DC.h"
#include "platform/ui/MouseTrack.h"
#include "platform/ui/UiThread.h"
#include "platform/ui/Wnd.h"

#include <QApplication>
#include <QPainter>
#include <QWidget>

#include <algorithm>
#include <functional>

namespace {

using analytics::Point;

Point ToPoint(CPoint p) {
    return {p.x, p.y};
}
QPoint ToQPoint(Point p) {
    return {p.x, p.y};
}
QColor ToQColor(COLORREF c) {
    return QColor(GetRValue(c), GetGValue(c), GetBValue(c));
}

} // namespace

// The points are stored as given, without clamping to m_bounds; Track later refuses a line that
// does not fit them.
void CLineTracker::SetPoints(CPoint start, CPoint end) {
    m_start = start;
    m_end = end;
}

void CLineTracker::GetPoints(CPoint& start, CPoint& end) const {
    start = m_start;
    end = m_end;
}

void CLineTracker::Clear() {
    m_start = m_end = CPoint(0, 0);
}

// There is no separate empty flag: a line too short for m_minimum counts as none, so it is neither
// drawn nor hit, and Track cannot pick it up.
bool CLineTracker::IsEmpty() const {
    return analytics::IsLineShort(ToPoint(m_start), ToPoint(m_end), m_minimum);
}

void CLineTracker::Draw(CDC* dc) const {
    QPainter* p = dc ? dc->Painter() : nullptr;
    if (!p || IsEmpty())
        return;
    // Paired with restore below, so the caller's pen and brush survive the drawing.
    p->save();
    p->setPen(QPen(ToQColor(m_penColour), m_penWidth));
    p->setBrush(Qt::NoBrush);
    const Point a = ToPoint(m_start);
    const Point b = ToPoint(m_end);
    p->drawLine(ToQPoint(a), ToQPoint(b));
    for (Point end : {a, b}) {
        // HitTest is given the same Handle(), so the squares drawn and the spots that can be
        // grabbed change size together.
        const analytics::Rect r = analytics::HandleRect(end, Handle());
        p->fillRect(QRect(r.left, r.top, r.Width(), r.Height()), ToQColor(m_handleColour));
    }
    const analytics::GateMarks marks = analytics::GateLineMarks(a, b);
    for (const analytics::Segment& s : {marks.startBar, marks.endBar, marks.arrow[0], marks.arrow[1]})
        p->drawLine(ToQPoint(s.from), ToQPoint(s.to));
    p->restore();
}

int CLineTracker::HitTest(int x, int y) const {
    if (IsEmpty())
        return analytics::kHitNothing;
    return analytics::HitTestLine(ToPoint(m_start), ToPoint(m_end), {x, y}, Handle(), m_tolerance);
}

bool CLineTracker::SetCursor(CWnd* wnd, UINT hitTest) const {
    return ui::SetTrackCursor(wnd, hitTest, [this](CPoint p) {
        const int hit = HitTest(p.x, p.y);
        if (hit == analytics::kHitNothing)
            return ui::TrackCursor::None;
        return hit == analytics::kHitLine ? ui::TrackCursor::Move : ui::TrackCursor::Size;
    });
}

// Runs until the mouse tracking ends and returns true if the line was kept, even when it did not
// move. On false the stored points are unchanged.
bool CLineTracker::Track(CWnd* wnd, int x, int y) {
    if (!wnd || !ui::IsUiThread() || !QApplication::instance())
        return false;
    QWidget* target = wnd->GetWidget();
    if (!target)
        return false;
    const int part = HitTest(x, y);
    if (part != analytics::kHitStart && part != analytics::kHitEnd && part != analytics::kHitLine)
        return false;
    const analytics::Rect bounds{m_bounds.left, m_bounds.top, m_bounds.right, m_bounds.bottom};
    if (!analytics::FitsBounds(bounds, ToPoint(m_start), ToPoint(m_end)))
        return false;

    CRect client;
    wnd->GetClientRect(&client);
    // The cursor stays where the tracked part keeps the line inside its bounds.
    const analytics::Rect area = analytics::TrackArea(part, ToPoint(m_start), ToPoint(m_end), {x, y}, bounds,
                                                      {client.left, client.top, client.right, client.bottom});
    // The drag works on its own copy of the line; m_start and m_end are written only after the
    // loop, so cancelling needs no undo.
    analytics::CLineDrag drag(part, ToPoint(m_start), ToPoint(m_end), {x, y}, m_minimum, bounds);

    // Copied now because the window may be destroyed during the loop; IsWindow checks this handle
    // before the final repaint.
    const HWND hwnd = wnd->m_hWnd;
    ui::CTrackLineBand band(*wnd, m_penWidth);
    band.Show(CPoint(drag.First().x, drag.First().y), CPoint(drag.Second().x, drag.Second().y));
    // A window that loses the mouse keeps the line where it was left; Escape, the right button
    // or the window's end put it back.
    const ui::TrackEnd end = ui::TrackMouse(*wnd, true, [&](CPoint p) {
        // Tracking reports screen points, while the line, the area and the drag all use client
        // coordinates.
        wnd->ScreenToClient(&p);
        // std::clamp needs its low limit not above its high one, which an empty area would break.
        // Right and bottom are exclusive: an area from 10 to 330 holds x between 10 and 329.
        if (!area.IsEmpty()) {
            p.x = std::clamp<LONG>(p.x, area.left, area.right - 1);
            p.y = std::clamp<LONG>(p.y, area.top, area.bottom - 1);
        }
        // The band is redrawn only when Move reports true.
        if (drag.Move(ToPoint(p)))
            band.Show(CPoint(drag.First().x, drag.First().y), CPoint(drag.Second().x, drag.Second().y));
    });
    if (end == ui::TrackEnd::Cancelled || end == ui::TrackEnd::WindowGone)
        return false;
    m_start = CPoint(drag.First().x, drag.First().y);
    m_end = CPoint(drag.Second().x, drag.Second().y);
    if (IsWindow(hwnd))
        wnd->Invalidate();
    return true;
}
