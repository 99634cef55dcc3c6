// The nested tracking loop and the line band shared by the trackers.
#include "platform/ui/MouseTrack.h"

#include "platform/ui/EventBridge.h"
#include "platform/ui/Messages.h"
#include "platform/ui/UiThread.h"
#include "platform/ui/Wnd.h"

#include <QApplication>
#include <QEventLoop>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QWidget>

namespace ui {
namespace {

// The loop's hold on the mouse and keys: moves and the left button's release are handed on,
// Escape (and the right button where asked) cancels, other presses and keys are swallowed.
class TrackFilter : public QObject {
public:
    std::function<void(const QPoint&)> onMove; // global position
    bool rightButtonCancels = false;
    bool done = false;
    // Stands as the answer when the loop ends without Finish, for instance because the application
    // quits.
    TrackEnd end = TrackEnd::Cancelled;
    QEventLoop* loop = nullptr;

    // The first ending wins. Later calls change nothing, so a lost capture found while handling a
    // release is not overwritten by Released.
    void Finish(TrackEnd how) {
        if (done)
            return;
        done = true;
        end = how;
        loop->exit();
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        // Leaving the loop is not instant; events that still arrive after the end go to their
        // receivers untouched.
        if (done)
            return false;
        switch (event->type()) {
        case QEvent::MouseMove:
            onMove(static_cast<QMouseEvent*>(event)->globalPosition().toPoint());
            return true;
        case QEvent::MouseButtonRelease:
            if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
                // The last position goes out before the loop ends, so the tracker finishes where
                // the button came up. This call may itself call Finish when the capture is gone.
                onMove(static_cast<QMouseEvent*>(event)->globalPosition().toPoint());
                Finish(TrackEnd::Released);
            }
            return true;
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
            if (rightButtonCancels && static_cast<QMouseEvent*>(event)->button() == Qt::RightButton)
                Finish(TrackEnd::Cancelled);
            return true;
        case QEvent::KeyRelease:
            return true;
        case QEvent::KeyPress:
            if (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape)
                Finish(TrackEnd::Cancelled);
            return true;
        default:
            return false;
        }
    }
};

class LineBandWidget : public QWidget {
public:
    LineBandWidget(QWidget* over, int penWidth) : QWidget(over), m_penWidth(penWidth) {
        // The band covers the whole window, so it must let the mouse through to what lies beneath.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
        setGeometry(over->rect());
        raise();
        show();
    }
    void Show(const QPoint& a, const QPoint& b) {
        m_a = a;
        m_b = b;
        // Painting waits for the event loop, so several calls in a row cost one repaint with the
        // latest points.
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

} // namespace

TrackEnd TrackMouse(CWnd& wnd, bool rightButtonCancels, const std::function<void(CPoint screen)>& onMove) {
    QWidget* target = wnd.GetWidget();
    if (!target || !QApplication::instance())
        return TrackEnd::WindowGone;
    // The handle is copied because the window may be destroyed while the loop runs, and the checks
    // need the value it had at the start.
    const HWND hwnd = wnd.m_hWnd;
    const auto holdsMouse = [hwnd] { return IsWindow(hwnd) && EventBridge::Capture() == hwnd; };

    wnd.SetCapture();
    QEventLoop loop;
    TrackFilter filter;
    filter.loop = &loop;
    filter.rightButtonCancels = rightButtonCancels;
    filter.onMove = [&](const QPoint& global) {
        // Nothing signals a lost capture, so it is noticed here, at the next mouse move or left
        // release, before the position is handed on.
        if (!holdsMouse()) {
            filter.Finish(IsWindow(hwnd) ? TrackEnd::CaptureLost : TrackEnd::WindowGone);
            return;
        }
        onMove(CPoint(global.x(), global.y()));
    };
    // Destruction ends the loop without waiting for a mouse event. With the loop as context
    // object, the connection goes when the loop does and cannot reach the local filter later.
    QObject::connect(target, &QObject::destroyed, &loop, [&filter] { filter.Finish(TrackEnd::WindowGone); });
    // Installed on the application, the filter sees events bound for other widgets too, not just
    // those for the tracked window.
    QApplication::instance()->installEventFilter(&filter);
    loop.exec();
    QApplication::instance()->removeEventFilter(&filter);
    // A release seen after another window took the mouse does not count as the tracker's.
    TrackEnd end = filter.end;
    // The callback can give the mouse away while it handles the release itself, after its own
    // check has passed; the result then turns from Released to CaptureLost.
    if (end == TrackEnd::Released && !holdsMouse())
        end = IsWindow(hwnd) ? TrackEnd::CaptureLost : TrackEnd::WindowGone;
    // Releasing without this test would take the mouse from whichever window has captured it
    // since.
    if (holdsMouse())
        ReleaseCapture();
    return end;
}

bool SetTrackCursor(CWnd* wnd, UINT hitTest, const std::function<TrackCursor(CPoint client)>& pick) {
    if (!wnd || hitTest != HTCLIENT)
        return false;
    // The answer comes back from the lambda, so the call lasts until it has run and the captures
    // by reference stay valid.
    return OnUiThread([&]() -> bool {
        QWidget* w = wnd->GetWidget();
        if (!w)
            return false;
        const QPoint global = EventBridge::LastMousePosition();
        CPoint point(global.x(), global.y());
        wnd->ScreenToClient(&point);
        const TrackCursor cursor = pick(point);
        if (cursor == TrackCursor::None)
            return false;
        // Any choice other than Move gets the horizontal sizing arrows. For None the function has
        // already returned, with the widget's cursor unchanged.
        w->setCursor(cursor == TrackCursor::Move ? Qt::SizeAllCursor : Qt::SizeHorCursor);
        return true;
    });
}

struct CTrackLineBand::Impl {
    // The band is a child of the window, which deletes it when it goes first; the pointer is then
    // null, Show does nothing and the destructor deletes nothing.
    QPointer<LineBandWidget> widget;
    QPoint origin;
};

CTrackLineBand::CTrackLineBand(CWnd& over, int penWidth) : m_impl(std::make_unique<Impl>()) {
    if (QWidget* target = over.GetWidget()) {
        m_impl->widget = new LineBandWidget(target, penWidth);
        m_impl->origin = EventBridge::ClientOrigin(target);
    }
}

CTrackLineBand::~CTrackLineBand() {
    delete m_impl->widget.data();
}

void CTrackLineBand::Show(CPoint a, CPoint b) {
    // The band spans the whole widget, while callers count from the client origin: with an origin
    // of (0, 20), client point (5, 5) is drawn at (5, 25).
    if (m_impl->widget)
        m_impl->widget->Show(QPoint(a.x, a.y) + m_impl->origin, QPoint(b.x, b.y) + m_impl->origin);
}

} // namespace ui
