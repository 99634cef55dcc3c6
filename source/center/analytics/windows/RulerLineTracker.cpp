// CRulerLineTracker: geometry from the analytics library, painting and the tracking loop here.
#include "source/center/analytics/windows/RulerLineTracker.h"

#include "platform/ui/DC.h"
#include "platform/ui/EventBridge.h"
#include "platform/ui/Pen.h"
#include "platform/ui/UiThread.h"
#include "platform/ui/Wnd.h"

#include <QApplication>
#include <QEventLoop>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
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
// Copies the four edges as they are, without putting swapped ones in order.
analytics::Rect ToRect(const CRect& r) {
    return {r.left, r.top, r.right, r.bottom};
}

// The rubber band: the line being tracked in a white pen, over the window and its children.
class LineOverlay : public QWidget {
public:
    // Being a child of the tracked window, the band covers exactly that window's rectangle and
    // disappears with it. Mouse events pass through it, and no background is painted, so the
    // window's content stays visible around the line.
    LineOverlay(QWidget* over, int penWidth) : QWidget(over), m_penWidth(penWidth) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
        setGeometry(over->rect());
        raise();
        show();
    }
    // The points are client coordinates and origin is the client area's place inside the widget.
    // Repeated calls before the next paint simply replace the ends, so only the latest line is
    // drawn.
    void Show(CPoint a, CPoint b, const QPoint& origin) {
        m_a = QPoint(a.x, a.y) + origin;
        m_b = QPoint(b.x, b.y) + origin;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setPen(QPen(Qt::white, m_penWidth));
        painter.drawLine(m_a, m_b);
    }

private:
    int m_penWidth;
    QPoint m_a, m_b;
};

// The loop's hold on the mouse and keys: moves and the left button's release are handed on,
// the right button or Escape cancels, other keys and presses are dropped.
class LineTrackFilter : public QObject {
public:
    // Has to be set before the loop runs: calling an empty std::function throws.
    std::function<void(const QPoint&)> onMove; // global position
    bool released = false;
    bool cancelled = false;
    QEventLoop* loop = nullptr;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        // Once the outcome is decided, events still in the queue pass through, so a late move
        // cannot change the line after release or cancel.
        if (released || cancelled)
            return false;
        switch (event->type()) {
        case QEvent::MouseMove:
            onMove(static_cast<QMouseEvent*>(event)->globalPosition().toPoint());
            return true;
        case QEvent::MouseButtonRelease:
            if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
                // Handing on the release position first makes the final line match the spot where
                // the button was let go.
                onMove(static_cast<QMouseEvent*>(event)->globalPosition().toPoint());
                released = true;
                loop->exit();
            }
            return true;
        case QEvent::MouseButtonPress:
        // A fast second press arrives as a double click instead of a press, and must cancel or be
        // dropped in the same way.
        case QEvent::MouseButtonDblClick:
            if (static_cast<QMouseEvent*>(event)->button() == Qt::RightButton) {
                cancelled = true;
                loop->exit();
            }
            return true;
        case QEvent::KeyRelease:
            return true;
        case QEvent::KeyPress:
            if (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
                cancelled = true;
                loop->exit();
            }
            return true;
        // Paint, timer and other events go through, which keeps the overlay and the other windows
        // drawn during the drag.
        default:
            return false;
        }
    }
};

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

void CRulerLineTracker::ClearPoints() {
    m_ptFirst = CPoint(0, 0);
    m_ptSecond = CPoint(0, 0);
}

// Only Draw asks this. HitTest passes the points straight on, whatever their distance.
bool CRulerLineTracker::IsTooShort() const {
    return analytics::IsLineShort(ToPoint(m_ptFirst), ToPoint(m_ptSecond), {m_sizeMin.cx, m_sizeMin.cy});
}

// Takes the points as arguments, so a line can be checked before it is stored.
bool CRulerLineTracker::FitsClipRect(CPoint first, CPoint second) const {
    return analytics::FitsBounds(ToRect(m_rcClip), ToPoint(first), ToPoint(second));
}

// Any value other than kHitSecond, kHitLine and kHitNothing included, gives the rectangle of the
// first end.
CRect CRulerLineTracker::GetHandleRect(int which) const {
    const analytics::Rect r = analytics::HandleRect(ToPoint(which == kHitSecond ? m_ptSecond : m_ptFirst),
                                                    {m_sizeHandle.cx, m_sizeHandle.cy});
    return CRect(r.left, r.top, r.right, r.bottom);
}

int CRulerLineTracker::HitTest(int x, int y) const {
    return analytics::HitTestLine(ToPoint(m_ptFirst), ToPoint(m_ptSecond), {x, y},
                                  {m_sizeHandle.cx, m_sizeHandle.cy}, m_nTolerance);
}

// The global mouse position is turned into client coordinates before the hit test. False means
// that no cursor was set: no window or widget, a place outside the client area, or a point away
// from the line.
bool CRulerLineTracker::SetCursor(CWnd* wnd, UINT hitTest) const {
    if (!wnd || hitTest != HTCLIENT)
        return false;
    return ui::OnUiThread([&]() -> bool {
        QWidget* w = wnd->GetWidget();
        if (!w)
            return false;
        const QPoint global = ui::EventBridge::LastMousePosition();
        CPoint point(global.x(), global.y());
        wnd->ScreenToClient(&point);
        const int hit = HitTest(point.x, point.y);
        if (hit == kHitNothing)
            return false;
        w->setCursor(hit == kHitLine ? Qt::SizeAllCursor : Qt::SizeHorCursor);
        return true;
    });
}

// The point decides which part is dragged. A miss gives kHitNothing, which TrackHandle refuses.
bool CRulerLineTracker::Track(CWnd* wnd, int x, int y) {
    return TrackHandle(wnd, x, y, HitTest(x, y));
}

// Drags a part named by the caller, with x and y as the grab point in client coordinates. The
// members follow the mouse while the nested loop runs, so GetPoints and Draw already give the
// moved line during the drag; a cancel therefore has to put the old points back.
bool CRulerLineTracker::TrackHandle(CWnd* wnd, int x, int y, int part) {
    if (part != kHitFirst && part != kHitSecond && part != kHitLine)
        return false;
    if (!wnd || !ui::IsUiThread() || !QApplication::instance())
        return false;
    QWidget* target = wnd->GetWidget();
    // The line must lie inside m_rcClip before the drag starts, since the limits for the cursor
    // are worked out from its present place.
    if (!target || !FitsClipRect(m_ptFirst, m_ptSecond))
        return false;
    CRect client;
    wnd->GetClientRect(&client);
    const analytics::Rect area = analytics::TrackArea(part, ToPoint(m_ptFirst), ToPoint(m_ptSecond), {x, y},
                                                      ToRect(m_rcClip), ToRect(client));
    // Past this check the area is at least one pixel wide and high, which the clamps below rely
    // on: with left 10 and right 11, x can only be 10.
    if (area.IsEmpty())
        return false;

    // Kept for the checks in and after the loop, which must not depend on the window still being
    // there.
    const HWND hwnd = wnd->m_hWnd;
    analytics::CLineDrag drag(part, ToPoint(m_ptFirst), ToPoint(m_ptSecond), {x, y},
                              {m_sizeMin.cx, m_sizeMin.cy}, ToRect(m_rcClip));
    // The capture has to be taken before the loop starts, because the move handler ends the loop
    // as soon as hwnd does not hold it.
    wnd->SetCapture();
    QEventLoop loop;
    LineTrackFilter filter;
    filter.loop = &loop;
    QApplication::instance()->installEventFilter(&filter);
    // The window owns the overlay. Should it be destroyed during the loop, the pointer becomes
    // null, which both the redraw and the later delete allow for.
    QPointer<LineOverlay> overlay = new LineOverlay(target, m_nPenWidth);
    const QPoint origin = ui::EventBridge::ClientOrigin(target);
    overlay->Show(m_ptFirst, m_ptSecond, origin);

    // A window that loses the mouse ends the loop and keeps the line where it was left.
    filter.onMove = [&](const QPoint& global) {
        if (!IsWindow(hwnd) || ui::EventBridge::Capture() != hwnd) {
            loop.exit();
            return;
        }
        CPoint p(global.x(), global.y());
        wnd->ScreenToClient(&p);
        // The cursor stays inside the area, its right and bottom edges excluded.
        p.x = std::clamp(p.x, area.left, area.right - 1);
        p.y = std::clamp(p.y, area.top, area.bottom - 1);
        // The members and the overlay change only when the drag reports a move, so the two show
        // the same line.
        if (drag.Move({p.x, p.y})) {
            m_ptFirst = FromPoint(drag.First());
            m_ptSecond = FromPoint(drag.Second());
            if (overlay)
                overlay->Show(m_ptFirst, m_ptSecond, origin);
        }
    };
    // With the loop as context object the connection ends along with it. This exit does not count
    // as a cancel, so the points stay as last dragged and the result is true.
    QObject::connect(target, &QObject::destroyed, &loop, [&loop] { loop.exit(); });
    loop.exec();
    // The filter swallows presses and keys for the whole application, so it is taken off as soon
    // as the loop has ended.
    QApplication::instance()->removeEventFilter(&filter);
    delete overlay.data();
    // Releases the mouse only while this window still holds it; a capture taken by another window
    // stays.
    if (IsWindow(hwnd) && ui::EventBridge::Capture() == hwnd)
        ReleaseCapture();
    if (filter.cancelled) {
        // Cancel() comes before the points are read back, so that the drag returns the line to
        // restore. The window is then repainted, as it may have drawn the moved line in the
        // meantime.
        drag.Cancel();
        m_ptFirst = FromPoint(drag.First());
        m_ptSecond = FromPoint(drag.Second());
        if (IsWindow(hwnd))
            wnd->Invalidate();
        return false;
    }
    // Reached on release, on loss of the mouse and when the window went; the points already hold
    // the result, and no repaint is asked for here.
    return true;
}

// A division count below 0 or above kMaxDivisions suppresses the whole ruler, its main line
// included, not just the ticks.
void CRulerLineTracker::Draw(CDC* dc) const {
    if (!dc || IsTooShort() || m_nDivisions < 0 || m_nDivisions > kMaxDivisions)
        return;
    CPen pen(PS_SOLID, m_nPenWidth, m_crPen);
    // The pen is a local object, so the former one must be selected again before the function ends
    // and the pen is destroyed.
    CPen* old = dc->SelectObject(&pen);
    dc->MoveTo(m_ptFirst);
    dc->LineTo(m_ptSecond);
    const analytics::RulerTicks ticks =
        analytics::ComputeRulerTicks(ToPoint(m_ptFirst), ToPoint(m_ptSecond), m_nDivisions, m_nPictureRight);
    // The ticks are separate strokes, so each needs its own MoveTo; LineTo alone would join them
    // into one path.
    for (const analytics::Segment& tick : ticks.ticks) {
        dc->MoveTo(tick.from.x, tick.from.y);
        dc->LineTo(tick.to.x, tick.to.y);
    }
    dc->SelectObject(old);
}
