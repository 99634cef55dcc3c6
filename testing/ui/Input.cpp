/*
 * Plays mouse and keyboard input into windows by building Qt events and sending them straight to
 * the widget that should get them. Mouse calls go through SendMouse, which finds the target under
 * the point and reports the buttons recorded in g_held; key calls go through KeyTarget. Sent
 * events are handled before the call returns, while the Queue functions post the same calls for a
 * later turn of the event loop. Everything belongs on the UI thread.
 */
#include "testing/ui/Input.h"

#include "platform/ui/EventBridge.h"
#include "platform/ui/Wnd.h"
#include "testing/ui/UiTest.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QWidget>

#include <functional>

namespace testing_ui {
namespace {

// Buttons now down, shared by all windows. A press without its release leaves the button held for
// later moves, in other windows too.
Qt::MouseButtons g_held;

// The widget that receives the mouse at a point of the window's client area, as Qt would choose
// it: the deepest child under the point (a control's inner button, a list's viewport), and the
// point in that widget's coordinates.
QWidget* MouseTarget(CWnd& wnd, CPoint point, QPoint& local) {
    QWidget* w = wnd.GetWidget();
    if (!w)
        return nullptr;
    // The point is first shifted from client to widget coordinates. With a client origin of
    // (0,20), point (10,5) becomes (10,25); a child placed at (8,22) then gets (2,3).
    local = QPoint(point.x, point.y) + ui::EventBridge::ClientOrigin(w);
    QWidget* target = w;
    if (QWidget* child = w->childAt(local)) {
        local = child->mapFrom(w, local);
        target = child;
    }
    return target;
}

void SendMouse(CWnd& wnd, QEvent::Type type, CPoint point, Qt::MouseButton button,
               Qt::KeyboardModifiers mods) {
    QPoint local;
    QWidget* target = MouseTarget(wnd, point, local);
    if (!target)
        return;
    // The target is looked up afresh for each event, so a drag that leaves the pressed child goes
    // to whatever lies under the new point.
    QMouseEvent ev(type, QPointF(local), QPointF(target->mapToGlobal(local)), button, g_held, mods);
    QCoreApplication::sendEvent(target, &ev);
}

QWidget* KeyTarget(CWnd& wnd) {
    QWidget* w = wnd.GetWidget();
    // An editable combo box takes its typing in an inner line edit; one that is not editable has
    // none and gets the keys itself.
    if (auto* combo = qobject_cast<QComboBox*>(w); combo && combo->lineEdit())
        return combo->lineEdit();
    return w;
}

int KeyForChar(QChar c) {
    // Both cases of a letter give one key: 'b' and 'B' become Key_A + 1, which is Key_B. The case
    // travels in the event's text.
    if (c.isLetter() && c.unicode() < 128)
        return Qt::Key_A + (c.toUpper().unicode() - 'A');
    if (c.isDigit())
        return Qt::Key_0 + (c.unicode() - '0');
    if (c == ' ')
        return Qt::Key_Space;
    return c.unicode();
}

} // namespace

void PressMouse(CWnd& wnd, CPoint point, Qt::MouseButton button, Qt::KeyboardModifiers mods) {
    g_held |= button;
    SendMouse(wnd, QEvent::MouseButtonPress, point, button, mods);
}

void ReleaseMouse(CWnd& wnd, CPoint point, Qt::MouseButton button, Qt::KeyboardModifiers mods) {
    // Cleared before sending, because Qt's release event lists only the buttons that are still
    // down.
    g_held &= ~Qt::MouseButtons(button);
    SendMouse(wnd, QEvent::MouseButtonRelease, point, button, mods);
}

void MoveMouse(CWnd& wnd, CPoint point) {
    SendMouse(wnd, QEvent::MouseMove, point, Qt::NoButton, {});
}

void Click(CWnd& wnd, CPoint point, Qt::MouseButton button) {
    PressMouse(wnd, point, button);
    ReleaseMouse(wnd, point, button);
}

void DoubleClick(CWnd& wnd, CPoint point) {
    // Qt reports a double click as press, release, double click, release; the double click event
    // stands in for the second press.
    Click(wnd, point);
    g_held |= Qt::LeftButton;
    SendMouse(wnd, QEvent::MouseButtonDblClick, point, Qt::LeftButton, {});
    ReleaseMouse(wnd, point);
}

bool ClickControl(CWnd& parent, int id) {
    CWnd* control = parent.GetDlgItem(id);
    if (!control)
        return false;
    // The client rectangle starts at 0,0, so an 80x20 control is clicked at (40,10).
    CRect r;
    control->GetClientRect(&r);
    Click(*control, r.CenterPoint());
    ProcessEvents();
    return true;
}

void TypeText(CWnd& wnd, std::string_view text) {
    QWidget* target = KeyTarget(wnd);
    if (!target)
        return;
    // Decoding comes first, so a two-byte "é" is one key press, not two.
    for (QChar c : QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()))) {
        QKeyEvent press(QEvent::KeyPress, KeyForChar(c), Qt::NoModifier, QString(c));
        QCoreApplication::sendEvent(target, &press);
        QKeyEvent release(QEvent::KeyRelease, KeyForChar(c), Qt::NoModifier, QString(c));
        QCoreApplication::sendEvent(target, &release);
    }
}

void PressKey(CWnd& wnd, int qtKey, Qt::KeyboardModifiers mods) {
    QWidget* target = KeyTarget(wnd);
    if (!target)
        return;
    QString text;
    // These keys carry the control character a keyboard would give them. Any other key is sent
    // with empty text, so a letter sent here enters nothing in a line edit; TypeText does that.
    if (qtKey == Qt::Key_Return || qtKey == Qt::Key_Enter)
        text = "\r";
    else if (qtKey == Qt::Key_Escape)
        text = QString(QChar(0x1B));
    else if (qtKey == Qt::Key_Space)
        text = " ";
    else if (qtKey == Qt::Key_Backspace)
        text = QString(QChar(0x08));
    else if (qtKey == Qt::Key_Tab)
        text = "\t";
    QKeyEvent press(QEvent::KeyPress, qtKey, mods, text);
    QCoreApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, qtKey, mods, text);
    QCoreApplication::sendEvent(target, &release);
}

namespace {
// Runs fn as the event loop turns, after what is queued already.
void Queue(CWnd& wnd, std::function<void(CWnd&)> fn) {
    // The handle is captured, not the reference, because the window may be destroyed before the
    // call is delivered.
    const HWND hwnd = wnd.m_hWnd;
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [hwnd, fn] {
            if (CWnd* w = CWnd::FromHandle(hwnd))
                fn(*w);
        },
        Qt::QueuedConnection);
}
} // namespace

void QueueMouseMove(CWnd& wnd, CPoint point) {
    Queue(wnd, [point](CWnd& w) { MoveMouse(w, point); });
}

void QueueMouseRelease(CWnd& wnd, CPoint point, Qt::MouseButton button) {
    Queue(wnd, [point, button](CWnd& w) { ReleaseMouse(w, point, button); });
}

void QueueKey(CWnd& wnd, int qtKey) {
    Queue(wnd, [qtKey](CWnd& w) { PressKey(w, qtKey); });
}

void QueueMousePress(CWnd& wnd, CPoint point, Qt::MouseButton button) {
    Queue(wnd, [point, button](CWnd& w) { PressMouse(w, point, button); });
}

QImage Grab(CWnd& wnd) {
    QWidget* w = wnd.GetWidget();
    if (!w)
        return {};
    // One fixed pixel format, without alpha, lets pictures be compared whatever the screen's
    // format is.
    return w->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

} // namespace testing_ui
