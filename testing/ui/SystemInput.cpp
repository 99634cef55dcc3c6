#include "testing/ui/SystemInput.h"

#include "platform/ui/EventBridge.h"
#include "platform/ui/Wnd.h"

#include <QString>
#include <QWidget>
#include <QWindow>
#include <qpa/qwindowsysteminterface.h>

namespace testing_ui {
namespace {

using Queued = QWindowSystemInterface::AsynchronousDelivery;

// The top-level window of wnd and the point of wnd's client area in it.
QWindow* TopLevel(CWnd& wnd, CPoint point, QPointF& at) {
    QWidget* w = wnd.GetWidget();
    if (!w || !w->isVisible())
        return nullptr;
    const QPoint local = QPoint(point.x, point.y) + ui::EventBridge::ClientOrigin(w);
    at = QPointF(w->mapTo(w->window(), local));
    return w->window()->windowHandle();
}

} // namespace

bool SystemClick(CWnd& wnd, CPoint point) {
    // Milliseconds of the window system's clock; far apart beyond any double-click time.
    static ulong stamp = 0;
    stamp += 10000;
    QPointF at;
    QWindow* window = TopLevel(wnd, point, at);
    if (!window)
        return false;
    const QPointF global = window->mapToGlobal(at);
    QWindowSystemInterface::handleMouseEvent<Queued>(window, stamp, at, global, Qt::LeftButton,
                                                     Qt::LeftButton, QEvent::MouseButtonPress);
    QWindowSystemInterface::handleMouseEvent<Queued>(window, stamp + 50, at, global, Qt::NoButton,
                                                     Qt::LeftButton, QEvent::MouseButtonRelease);
    return true;
}

bool SystemClickControl(CWnd& parent, int id) {
    CWnd* control = parent.GetDlgItem(id);
    if (!control)
        return false;
    CRect r;
    control->GetClientRect(&r);
    return SystemClick(*control, r.CenterPoint());
}

bool SystemKey(CWnd& wnd, int qtKey) {
    QPointF at;
    QWindow* window = TopLevel(wnd, CPoint(0, 0), at);
    if (!window)
        return false;
    wnd.SetFocus();
    const QString text =
        qtKey >= Qt::Key_Space && qtKey <= Qt::Key_AsciiTilde ? QString(QChar(qtKey)).toLower() : QString();
    QWindowSystemInterface::handleKeyEvent<Queued>(window, QEvent::KeyPress, qtKey, Qt::NoModifier, text);
    QWindowSystemInterface::handleKeyEvent<Queued>(window, QEvent::KeyRelease, qtKey, Qt::NoModifier, text);
    return true;
}

bool SystemWheel(CWnd& wnd, CPoint point, int delta) {
    QPointF at;
    QWindow* window = TopLevel(wnd, point, at);
    if (!window)
        return false;
    // The wheel has no choice of delivery: it is queued, as the offscreen platform delivers
    // nothing at once.
    QWindowSystemInterface::handleWheelEvent(window, at, window->mapToGlobal(at), QPoint(), QPoint(0, delta));
    return true;
}

} // namespace testing_ui
