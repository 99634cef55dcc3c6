// CLineTracker: drawing, hit test, cursor, and the tracking loop with its overlay.
#include "source/center/analytics/windows/LineTracker.h"

#include "platform/ui/DC.h"
#include "platform/ui/EventBridge.h"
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

using analytics::Point;

Point ToPoint(CPoint p) {
    return {p.x, p.y};
}
QPoint ToQPoint(Point p) {
    return {p.x, p.y};
}
// A COLORREF keeps red in its lowest byte, the reverse of Qt's packed colours, so the channels are
// taken out one by one.
QColor ToQColor(COLORREF c) {
    return QColor(GetRValue(c), GetGValue(c), GetBValue(c));
}

// The line being tracked, drawn over the window and its children in a white pen.
class LineOverlay : public QWidget {
public:
    // The overlay becomes a child of the tracked window and so is deleted with it. It must be
    // raised to lie above its siblings, and shown explicitly because a child added to a visible
    // widget starts hidden.
    LineOverlay(QWidget* over, int penWidth) : QWidget(over), m_penWidth(penWidth) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
        setGeometry(over->rect());
        raise();
        show();
    }
    // Takes client coordinates; origin shifts them into the widget's own. The painting itself
    // happens later, when the running loop delivers the paint event.
    void Show(Point a, Point b, const QPoint& origin) {
        m_a = ToQPoint(a) + origin;
        m_b = ToQPoint(b) + origin;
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

// The loop's hold on the mouse and keys: moves and the left button's release are handed on, the
// right button or Escape cancels, other keys and presses are swallowed, the rest is dispatched.
class LineFilter : public QObject {
public:
    std::function<void(const QPoint&)> onMove; // global position
    bool released = false;
    bool cancelled = false;
    QEventLoop* loop = nullptr;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        // exit() only asks the loop to return, so further events may still arrive. They go to
        // their usual receivers and can no longer move the finished line.
        if (released || cancelled)
            return false;
        switch (event->type()) {
        case QEvent::MouseMove:
            onMove(static_cast<QMouseEvent*>(event)->globalPosition().toPoint());
            return true;
        case QEvent::MouseButtonRelease:
            if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
                // The release position counts as a last move, so the line ends where the button
                // came up even if no move event came just before.
                onMove(static_cast<QMouseEvent*>(event)->globalPosition().toPoint());
                released = true;
                loop->exit();
            }
            return true;
        case QEvent::MouseButtonPress:
        // Qt reports the second press of a quick pair as a double click, so both types have to be
        // handled for the right button to cancel.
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
        default:
            return false;
        }
    }
};

} // namespace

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

// There is no separate flag for "no line": whatever IsLineShort finds too short for m_minimum
// counts as empty, and is then neither drawn nor hit.
bool CLineTracker::IsEmpty() const {
    return analytics::IsLineShort(ToPoint(m_start), ToPoint(m_end), m_minimum);
}

// The painter belongs to the device context, so its pen and brush are saved and put back. A null
// context, or one without a painter, draws nothing.
void CLineTracker::Draw(CDC* dc) const {
    QPainter* p = dc ? dc->Painter() : nullptr;
    if (!p || IsEmpty())
        return;
    p->save();
    p->setPen(QPen(ToQColor(m_penColour), m_penWidth));
    p->setBrush(Qt::NoBrush);
    const Point a = ToPoint(m_start);
    const Point b = ToPoint(m_end);
    p->drawLine(ToQPoint(a), ToQPoint(b));
    // The squares use the same Handle() size that HitTest passes on, so what is seen and what can
    // be grabbed stay in step.
    for (Point end : {a, b}) {
        const analytics::Rect r = analytics::HandleRect(end, Handle());
        p->fillRect(QRect(r.left, r.top, r.Width(), r.Height()), ToQColor(m_handleColour));
    }
    const analytics::GateMarks marks = analytics::GateLineMarks(a, b);
    for (const analytics::Segment& s : {marks.startBar, marks.endBar, marks.arrow[0], marks.arrow[1]})
        p->drawLine(ToQPoint(s.from), ToQPoint(s.to));
    p->restore();
}

// Expects client coordinates, as SetCursor and Track pass them.
int CLineTracker::HitTest(int x, int y) const {
    if (IsEmpty())
        return analytics::kHitNothing;
    return analytics::HitTestLine(ToPoint(m_start), ToPoint(m_end), {x, y}, Handle(), m_tolerance);
}

// Returns true only when a cursor was set, so that the caller can fall back to its own cursor
// otherwise. The widget is touched on the UI thread, and the last mouse position is global, hence
// the conversion before the hit test.
bool CLineTracker::SetCursor(CWnd* wnd, UINT hitTest) const {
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
        if (hit == analytics::kHitNothing)
            return false;
        w->setCursor(hit == analytics::kHitLine ? Qt::SizeAllCursor : Qt::SizeHorCursor);
        return true;
    });
}

// Runs a nested event loop and returns only when the drag is over. The stored points stay as they
// were until the end, and false means that the drag never began or was cancelled.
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
    // A line that already breaks its bounds is not tracked at all.
    if (!analytics::FitsBounds(bounds, ToPoint(m_start), ToPoint(m_end)))
        return false;

    CRect client;
    wnd->GetClientRect(&client);
    // The cursor stays where the tracked part keeps the line inside its bounds.
    const analytics::Rect area = analytics::TrackArea(part, ToPoint(m_start), ToPoint(m_end), {x, y}, bounds,
                                                      {client.left, client.top, client.right, client.bottom});
    // The drag works on its own copy of the two ends.
    analytics::CLineDrag drag(part, ToPoint(m_start), ToPoint(m_end), {x, y}, m_minimum, bounds);

    // The handle is kept apart so that the checks during and after the loop need not go through
    // wnd, whose window may be gone by then.
    const HWND hwnd = wnd->m_hWnd;
    wnd->SetCapture();
    QEventLoop loop;
    LineFilter filter;
    filter.loop = &loop;
    // A filter on the application sees events before their receivers do, whichever widget they are
    // meant for.
    QApplication::instance()->installEventFilter(&filter);
    // If the target is destroyed during the loop, it deletes this child too; the QPointer then
    // turns null and the delete further down does nothing.
    QPointer<LineOverlay> overlay = new LineOverlay(target, m_penWidth);
    const QPoint origin = ui::EventBridge::ClientOrigin(target);
    overlay->Show(drag.First(), drag.Second(), origin);

    // Must be set before loop.exec(), since the filter calls it without testing it.
    filter.onMove = [&](const QPoint& global) {
        // Losing the mouse ends the loop without setting cancelled, so the line is kept as last
        // moved.
        if (!IsWindow(hwnd) || ui::EventBridge::Capture() != hwnd) {
            loop.exit();
            return;
        }
        CPoint p(global.x(), global.y());
        wnd->ScreenToClient(&p);
        // The far edges are exclusive: an area from 10 to 50 lets x run from 10 to 49. An empty
        // area would give std::clamp an upper limit below the lower one, which is undefined, so
        // the cursor is then left alone.
        if (!area.IsEmpty()) {
            p.x = std::clamp<LONG>(p.x, area.left, area.right - 1);
            p.y = std::clamp<LONG>(p.y, area.top, area.bottom - 1);
        }
        if (drag.Move(ToPoint(p)) && overlay)
            overlay->Show(drag.First(), drag.Second(), origin);
    };
    // The loop also ends when the window goes or another window takes the mouse.
    QObject::connect(target, &QObject::destroyed, &loop, [&filter, &loop] {
        // Marked as cancelled so that the code after the loop returns early and leaves the stored
        // line alone.
        filter.cancelled = true;
        loop.exit();
    });
    loop.exec();
    QApplication::instance()->removeEventFilter(&filter);
    delete overlay.data();
    // Another window may hold the mouse by now, and its capture must not be taken away.
    if (IsWindow(hwnd) && ui::EventBridge::Capture() == hwnd)
        ReleaseCapture();
    // Nothing has to be rolled back here, because the moves went to the drag only.
    if (filter.cancelled)
        return false;
    m_start = CPoint(drag.First().x, drag.First().y);
    m_end = CPoint(drag.Second().x, drag.Second().y);
    if (IsWindow(hwnd))
        wnd->Invalidate();
    return true;
}
