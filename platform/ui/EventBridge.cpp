/*
 * Qt events of attached widgets come in through eventFilter, which finds the owning window in the
 * handle table and turns each handled kind into a window message. Mouse button and key messages
 * are first offered to PreTranslateMessage up the parent chain, then Deliver calls the window's
 * WindowProc with the Qt event noted on the window's event stack. If the handler asks for default
 * processing, PassCurrentToQt sends that event back to its widget, and the g_passing lists keep it
 * from being translated again. Handlers may destroy their window, so code that needs the window
 * data after a message looks it up again by handle.
 */
#include "platform/ui/EventBridge.h"

#include "platform/base/Clock.h"
#include "platform/ui/Cursor.h"
#include "platform/ui/DC.h"
#include "platform/ui/Gdi.h"
#include "platform/ui/HandleTable.h"
#include "platform/ui/Keys.h"
#include "platform/ui/Menu.h"
#include "platform/ui/OverlayWidget.h"
#include "platform/ui/Wnd.h"
#include "platform/ui/WndWidget.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QCursor>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPointer>
#include <QResizeEvent>
#include <QWheelEvent>

#include <set>
#include <vector>

namespace ui {

// The input message being pre-translated: DispatchMessage on it asks for its normal delivery.
struct PendingInput {
    MSG msg;
    // Set by DispatchMessage. PreTranslate then reports the message as not taken, so that its
    // caller delivers it together with its Qt event.
    bool dispatch = false;
};
// A stack of pointers to locals of the running PreTranslate calls. A handler may cause further
// input to be pre-translated before it returns, so the last entry is the message being offered
// now.
std::vector<PendingInput*> g_pending;

namespace {

std::vector<QEvent*> g_passing; // events handed back to their widgets, not to be translated again
// Where those events were handed back: Qt passes a mouse event the widget ignores on to its
// parents as a new event, which must not become a second message for the parent window.
std::vector<QObject*> g_passingTargets;
// May still name a window that has since been destroyed. Read it through Capture, which clears
// such a handle first.
HWND g_capture = nullptr;
// Modifiers and buttons are snapshots taken from the input events as they are translated. KeyState
// answers from them, so it reflects the message being handled and not the keyboard at the moment
// of the call.
Qt::KeyboardModifiers g_modifiers;
Qt::MouseButtons g_buttons;
QPoint g_lastMouse; // screen position of the last mouse event
// Virtual keys now held, kept by Key: added on press, removed on release. Keys without a virtual
// code are not added.
std::set<UINT> g_keysDown;

struct KeyEntry {
    int qt;
    UINT vk;
};
// Keys whose codes do not follow from one another by arithmetic. Two Qt keys may share a code:
// Backtab (Shift+Tab) is VK_TAB, and the keypad's Enter is VK_RETURN like the main one.
constexpr KeyEntry kKeys[] = {
    {Qt::Key_Backspace, VK_BACK},  {Qt::Key_Tab, VK_TAB},       {Qt::Key_Backtab, VK_TAB},
    {Qt::Key_Return, VK_RETURN},   {Qt::Key_Enter, VK_RETURN},  {Qt::Key_Shift, VK_SHIFT},
    {Qt::Key_Control, VK_CONTROL}, {Qt::Key_Alt, VK_MENU},      {Qt::Key_Escape, VK_ESCAPE},
    {Qt::Key_Space, VK_SPACE},     {Qt::Key_PageUp, VK_PRIOR},  {Qt::Key_PageDown, VK_NEXT},
    {Qt::Key_End, VK_END},         {Qt::Key_Home, VK_HOME},     {Qt::Key_Left, VK_LEFT},
    {Qt::Key_Up, VK_UP},           {Qt::Key_Right, VK_RIGHT},   {Qt::Key_Down, VK_DOWN},
    {Qt::Key_Insert, VK_INSERT},   {Qt::Key_Delete, VK_DELETE},
};

UINT MouseFlags(Qt::MouseButtons buttons, Qt::KeyboardModifiers mods) {
    UINT flags = 0;
    if (buttons & Qt::LeftButton)
        flags |= MK_LBUTTON;
    if (buttons & Qt::RightButton)
        flags |= MK_RBUTTON;
    if (buttons & Qt::MiddleButton)
        flags |= MK_MBUTTON;
    if (mods & Qt::ShiftModifier)
        flags |= MK_SHIFT;
    if (mods & Qt::ControlModifier)
        flags |= MK_CONTROL;
    return flags;
}

// Walks from the window up through its parents, offering the message to PreTranslateMessage.
// True when one of them took it, unless it asked for the message to be dispatched as usual.
bool PreTranslate(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    // The entry lives on this call's stack, so the push and the pop below must stay paired. The
    // message's point is left at 0, 0.
    PendingInput pending{{hwnd, message, wParam, lParam, plat::GetTickCount(), {0, 0}}};
    g_pending.push_back(&pending);
    bool taken = false;
    for (HWND h = hwnd; h && !taken;) {
        WindowData* d = HandleTable::Data(h);
        if (!d)
            break;
        // Read before the handler runs, because the handler may destroy the window and its data.
        // The walk goes on by handle, and a parent that is gone as well ends it at the lookup.
        const HWND parent = d->parent;
        if (CWnd* w = d->wnd; w && w->PreTranslateMessage(&pending.msg))
            taken = true;
        h = parent;
    }
    g_pending.pop_back();
    // A handler that calls DispatchMessage on the message and returns TRUE gives taken and
    // dispatch both true, so the result is false and the message takes its normal way.
    return taken && !pending.dispatch;
}

// Tells the parent of a focus change with the control's own code; a negative code means the
// control reports none. In the WM_COMMAND form the id is the low word and the code the high one:
// id 1001 (0x3E9) with code 0x100 gives wParam 0x010003E9.
void NotifyFocus(WindowData* d, bool gained) {
    const int code = gained ? d->setFocusCode : d->killFocusCode;
    if (code < 0 || !d->parent)
        return;
    const HWND hwnd = d->hwnd, parent = d->parent;
    const int id = d->id;
    if (d->focusAsNotify) {
        NMHDR hdr{hwnd, static_cast<UINT_PTR>(id), static_cast<UINT>(code)};
        ::SendMessage(parent, WM_NOTIFY, static_cast<WPARAM>(id), reinterpret_cast<LPARAM>(&hdr));
    } else {
        ::SendMessage(parent, WM_COMMAND, MAKEWPARAM(static_cast<unsigned>(id), static_cast<unsigned>(code)),
                      LparamFromHwnd(hwnd));
    }
}

} // namespace

EventBridge* EventBridge::Instance() {
    // One filter object serves the attached widgets. The QPointer turns null if the bridge is
    // deleted, and the next call then makes a new one.
    static QPointer<EventBridge> bridge;
    if (!bridge)
        bridge = new EventBridge;
    return bridge.data();
}

void EventBridge::Attach(WindowData* data, QWidget* widget) {
    if (!data || !widget)
        return;
    // Without tracking, Qt reports moves only while a button is down, and the window would get no
    // WM_MOUSEMOVE for hovering.
    widget->setMouseTracking(true);
    widget->installEventFilter(Instance());
}

void EventBridge::AttachInput(HWND hwnd, QWidget* widget) {
    if (!widget)
        return;
    // Registered before the filter is installed, since eventFilter finds the window by the widget
    // and ignores events of widgets it cannot place.
    HandleTable::AddInputWidget(hwnd, widget);
    widget->setMouseTracking(true);
    widget->installEventFilter(Instance());
}

LRESULT EventBridge::Deliver(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, QObject* target,
                             QEvent* event, bool* defaulted) {
    WindowData* d = HandleTable::Data(hwnd);
    if (!d || !d->wnd) {
        if (defaulted)
            *defaulted = false;
        return 0;
    }
    // The entry lets PassCurrentToQt find the Qt event behind the message being answered. A
    // message delivered to the same window from within the handler puts its own entry on top and
    // takes it off again.
    d->eventStack.push_back({message, wParam, lParam, target, event, false});
    const LRESULT result = d->wnd->WindowProc(message, wParam, lParam);
    // The handler may have destroyed the window: look it up again.
    d = HandleTable::Data(hwnd);
    // Stays true when the handler destroyed the window, whose event stack went with it.
    bool done = true;
    if (d && !d->eventStack.empty()) {
        done = d->eventStack.back().defaulted;
        d->eventStack.pop_back();
    }
    if (defaulted)
        *defaulted = done;
    return result;
}

void EventBridge::PassToQt(QObject* target, QEvent* event) {
    if (!target || !event)
        return;
    g_passing.push_back(event);
    g_passingTargets.push_back(target);
    // sendEvent runs the event filter again. With the event on g_passing the filter returns false
    // at once, and the widget's own handling follows.
    QCoreApplication::sendEvent(target, event);
    g_passingTargets.pop_back();
    g_passing.pop_back();
}

QPoint EventBridge::LastMousePosition() {
    return g_lastMouse;
}

bool EventBridge::PassCurrentToQt(HWND hwnd) {
    WindowData* d = HandleTable::Data(hwnd);
    if (!d || d->eventStack.empty())
        return false;
    QtEventContext& ctx = d->eventStack.back();
    if (ctx.defaulted || !ctx.event)
        return false;
    // Marked before the event is sent, so a second request made meanwhile returns false and the
    // widget handles the event once. Nothing reads ctx after the call, when nested messages may
    // have changed the stack.
    ctx.defaulted = true;
    PassToQt(ctx.target, ctx.event);
    return true;
}

HWND EventBridge::Capture() {
    if (g_capture && !HandleTable::IsWindow(g_capture))
        g_capture = nullptr;
    return g_capture;
}

HWND EventBridge::SetCapture(HWND hwnd) {
    const HWND old = Capture();
    // Changed before the old window hears of it, so that its WM_CAPTURECHANGED handler already
    // sees the new owner. Setting the capture to the window that has it sends nothing.
    g_capture = hwnd;
    if (old && old != hwnd)
        ::SendMessage(old, WM_CAPTURECHANGED, 0, LparamFromHwnd(hwnd));
    return old;
}

bool EventBridge::ReleaseCapture() {
    const HWND old = Capture();
    // Cleared before the message goes out: a handler that calls ReleaseCapture again finds no
    // capture, and the calls do not recurse.
    g_capture = nullptr;
    if (old)
        ::SendMessage(old, WM_CAPTURECHANGED, 0, 0);
    return true;
}

QPoint EventBridge::ClientOrigin(const QWidget* widget) {
    if (const auto* area = qobject_cast<const QAbstractScrollArea*>(widget))
        return area->contentsRect().topLeft();
    // A window's menu bar lies above its client area.
    return {0, MenuBand(widget)};
}

// Tries the table first, then the digit, letter and function key ranges: Key_C is 2 after Key_A
// and gives 'A' + 2 = 'C'. The result is 0 for other keys; Key then sends no key message, though
// their text may still make a WM_CHAR.
UINT EventBridge::VirtualKey(int qtKey) {
    for (const KeyEntry& k : kKeys)
        if (k.qt == qtKey)
            return k.vk;
    if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9)
        return static_cast<UINT>('0' + (qtKey - Qt::Key_0));
    if (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z)
        return static_cast<UINT>('A' + (qtKey - Qt::Key_A));
    if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F12)
        return VK_F1 + static_cast<UINT>(qtKey - Qt::Key_F1);
    return 0;
}

SHORT EventBridge::KeyState(int vk) {
    bool down = false;
    switch (vk) {
    case VK_SHIFT:
        down = g_modifiers & Qt::ShiftModifier;
        break;
    case VK_CONTROL:
        down = g_modifiers & Qt::ControlModifier;
        break;
    case VK_MENU:
        down = g_modifiers & Qt::AltModifier;
        break;
    case VK_LBUTTON:
        down = g_buttons & Qt::LeftButton;
        break;
    case VK_RBUTTON:
        down = g_buttons & Qt::RightButton;
        break;
    default:
        down = g_keysDown.count(static_cast<UINT>(vk)) != 0;
        break;
    }
    // The high bit means down. As a SHORT the value is negative, so both a test for less than 0
    // and one with 0x8000 work.
    return down ? static_cast<SHORT>(0x8000) : 0;
}

// Returning true keeps the event from the widget, except where default processing has already
// handed it back; false lets Qt carry on with it.
bool EventBridge::eventFilter(QObject* watched, QEvent* event) {
    for (QEvent* e : g_passing)
        if (e == event)
            return false;
    // isAncestorOf does not count the widget itself, so only mouse events that climb to a parent
    // of the target are let through untranslated.
    if (dynamic_cast<QMouseEvent*>(event) && watched->isWidgetType())
        for (QObject* target : g_passingTargets)
            if (target->isWidgetType() &&
                static_cast<QWidget*>(watched)->isAncestorOf(static_cast<QWidget*>(target)))
                return false;
    WindowData* d = HandleTable::FromWidget(watched);
    if (!d || !d->wnd || d->destroying)
        return false;
    // False for a widget added by AttachInput. Such a widget contributes only mouse, wheel and key
    // messages; its painting, focus and size events are left to Qt.
    const bool primary = watched == d->widget.data();
    const HWND hwnd = d->hwnd;
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
        return Mouse(d, watched, event);
    case QEvent::Wheel: {
        auto* we = static_cast<QWheelEvent*>(event);
        g_modifiers = we->modifiers();
        const QPoint global = we->globalPosition().toPoint();
        const short delta = static_cast<short>(we->angleDelta().y());
        bool defaulted = false;
        // The position is in screen coordinates, unlike that of the other mouse messages. The
        // delta is the signed high word of wParam: one notch towards the user, -120, is stored as
        // 0xFF88.
        Deliver(hwnd, WM_MOUSEWHEEL,
                MAKEWPARAM(MouseFlags(we->buttons(), we->modifiers()), static_cast<uint16_t>(delta)),
                MAKELPARAM(static_cast<unsigned>(global.x()), static_cast<unsigned>(global.y())), watched,
                event, &defaulted);
        return true;
    }
    case QEvent::Leave:
        // The window system keeps sending a window with the capture the mouse's moves wherever it
        // goes; here the widget hears no more once the mouse has left it with no button down, so
        // it is told of the move that took the mouse out (hover states end on it).
        if (primary && Capture() == hwnd && g_buttons == Qt::NoButton) {
            const QPoint origin = ClientOrigin(d->widget.data());
            QPoint p = d->widget->mapFromGlobal(QCursor::pos()) - origin;
            // The cursor may already be back over the widget when this is asked. A point inside
            // would look like ordinary hovering, so -1, -1 stands for outside.
            if (d->widget->rect().translated(-origin).contains(p))
                p = QPoint(-1, -1);
            Deliver(hwnd, WM_MOUSEMOVE, MouseFlags(g_buttons, g_modifiers),
                    MAKELPARAM(static_cast<unsigned>(p.x()), static_cast<unsigned>(p.y())));
        }
        return false;
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
        return Key(d, watched, event);
    case QEvent::Paint:
        return primary ? Paint(d, watched, event) : false;
    case QEvent::FocusIn:
    case QEvent::FocusOut:
        return primary ? Focus(d, event) : false;
    case QEvent::Resize:
        if (primary) {
            const QSize size = static_cast<QResizeEvent*>(event)->size();
            // A new size makes the next paint erase its whole region, whatever was marked as paint
            // only.
            d->erasePending = true;
            if (d->overlay)
                d->overlay->setGeometry(QRect(QPoint(0, 0), size));
            // The size of the client area: without the band of a menu bar.
            const int band = MenuBand(d->widget.data());
            // A widget of 400 by 300 with a menu band of 22 reports 400 by 278. The height is held
            // at 0, since a negative one would wrap to a large number in the message's word.
            Deliver(hwnd, WM_SIZE, SIZE_RESTORED,
                    MAKELPARAM(static_cast<unsigned>(size.width()),
                               static_cast<unsigned>(std::max(0, size.height() - band))));
        }
        return false;
    case QEvent::Move:
        if (primary) {
            const QPoint pos = d->widget->pos();
            Deliver(hwnd, WM_MOVE, 0,
                    MAKELPARAM(static_cast<unsigned>(pos.x()), static_cast<unsigned>(pos.y())));
        }
        return false;
    case QEvent::Show:
    case QEvent::Hide:
        // Spontaneous events come from the window system, as when the user minimizes or restores
        // the window. Only showing and hiding done by the program is reported.
        if (primary && !event->spontaneous()) {
            if (event->type() == QEvent::Show)
                d->erasePending = true;
            Deliver(hwnd, WM_SHOWWINDOW, event->type() == QEvent::Show ? TRUE : FALSE, 0);
        }
        return false;
    case QEvent::Close:
        if (primary && d->widget->isWindow()) {
            // Ignored first, so that Qt leaves the window open and the WM_CLOSE handler decides.
            // That handler may destroy the window, so d is not used afterwards.
            event->ignore();
            Deliver(hwnd, WM_CLOSE, 0, 0);
            return true;
        }
        return false;
    case QEvent::EnabledChange:
        if (primary)
            Deliver(hwnd, WM_ENABLE, d->widget->isEnabled() ? TRUE : FALSE, 0);
        return false;
    case QEvent::WindowActivate:
    case QEvent::WindowDeactivate:
        // Qt tells every widget of the window; the window itself hears it once. A window made
        // active while a mouse button is down was activated by that click.
        if (primary && d->widget->isWindow()) {
            WORD state = WA_INACTIVE;
            if (event->type() == QEvent::WindowActivate)
                state = QGuiApplication::mouseButtons() != Qt::NoButton ? WA_CLICKACTIVE : WA_ACTIVE;
            Deliver(hwnd, WM_ACTIVATE, state, 0);
        }
        return false;
    default:
        return false;
    }
}

bool EventBridge::Mouse(WindowData* d, QObject* target, QEvent* event) {
    auto* me = static_cast<QMouseEvent*>(event);
    g_modifiers = me->modifiers();
    g_buttons = me->buttons();
    UINT message = WM_MOUSEMOVE;
    const Qt::MouseButton button = me->button();
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        message = button == Qt::RightButton ? WM_RBUTTONDOWN : WM_LBUTTONDOWN;
        break;
    case QEvent::MouseButtonRelease:
        message = button == Qt::RightButton ? WM_RBUTTONUP : WM_LBUTTONUP;
        break;
    case QEvent::MouseButtonDblClick:
        message = button == Qt::RightButton ? WM_RBUTTONDBLCLK : WM_LBUTTONDBLCLK;
        break;
    default:
        break;
    }
    // The middle and further buttons were given left-button messages by the switch above, so they
    // must leave here. Their events stay with the widget, but the button and modifier state is
    // already recorded.
    if (message != WM_MOUSEMOVE && button != Qt::LeftButton && button != Qt::RightButton)
        return false;
    // With the capture on another window, the message goes there in its coordinates.
    WindowData* to = d;
    if (const HWND cap = Capture(); cap && cap != d->hwnd) {
        if (WindowData* c = HandleTable::Data(cap); c && c->widget)
            to = c;
    }
    if (!to->widget)
        return false;
    const QPoint global = me->globalPosition().toPoint();
    g_lastMouse = global;
    QPoint p;
    if (to == d) {
        // The event's position is relative to the widget that got it. For an input widget such as
        // a viewport it is mapped to the window's main widget, so that both report the same client
        // coordinates.
        p = me->position().toPoint();
        if (auto* w = qobject_cast<QWidget*>(target); w && w != d->widget.data())
            p = w->mapTo(d->widget.data(), p);
    } else {
        p = to->widget->mapFromGlobal(global);
    }
    // From widget to client coordinates: with a menu band of 22, a click at y 30 is at client y 8,
    // and one on the band itself has a negative y.
    p -= ClientOrigin(to->widget.data());
    // Before a move the window under the mouse chooses the cursor, unless a window has the capture.
    if (message == WM_MOUSEMOVE && to == d && !Capture()) {
        const HWND over = d->hwnd;
        AskForCursor(over, qobject_cast<QWidget*>(target));
        // The handlers asked for the cursor may have destroyed the window, so it is looked up
        // again by handle. If it is gone, the move ends here.
        to = d = HandleTable::Data(over);
        if (!to || !to->widget)
            return true;
    }
    const HWND hwnd = to->hwnd;
    const WPARAM flags = MouseFlags(me->buttons(), me->modifiers());
    const LPARAM lp = MAKELPARAM(static_cast<unsigned>(p.x()), static_cast<unsigned>(p.y()));
    // The window has the message: Qt must not hand the event on to the parent widgets as well.
    if (message != WM_MOUSEMOVE && PreTranslate(hwnd, message, flags, lp)) {
        event->accept();
        return true;
    }
    Deliver(hwnd, message, flags, lp, target, event);
    // Set after delivery as well, because the widget may have ignored the event during default
    // processing, and Qt would then offer it to the parent.
    event->accept();
    return true;
}

// Typing a small a runs in this order: WM_KEYDOWN with 0x41 is pre-translated and delivered, then
// WM_CHAR with 0x61 likewise. A handler that takes the key message in PreTranslateMessage also
// stops the character.
bool EventBridge::Key(WindowData* d, QObject* target, QEvent* event) {
    auto* ke = static_cast<QKeyEvent*>(event);
    g_modifiers = ke->modifiers();
    const UINT vk = VirtualKey(ke->key());
    const HWND hwnd = d->hwnd;
    // Bits of the message's lParam: the repeat count of 1, and for auto-repeat also bit 30, which
    // says that the key was already down.
    const LPARAM lp = static_cast<LPARAM>(ke->isAutoRepeat() ? 0x40000001 : 1);
    if (event->type() == QEvent::KeyRelease) {
        g_keysDown.erase(vk);
        if (vk == 0)
            return false;
        if (PreTranslate(hwnd, WM_KEYUP, vk, lp | static_cast<LPARAM>(0xC0000000)))
            return true;
        Deliver(hwnd, WM_KEYUP, vk, lp, target, event);
        return true;
    }
    if (vk)
        g_keysDown.insert(vk);
    const QString text = ke->text();
    // A key that types a character is processed by the widget through WM_CHAR, as Windows turns
    // the key into a character message after the key message.
    const bool types = !text.isEmpty() && text[0] != QChar(0x7F);
    if (vk && PreTranslate(hwnd, WM_KEYDOWN, vk, lp))
        return true;
    if (vk) {
        bool defaulted = false;
        // For a key that types, the key message carries no Qt event, so its default processing
        // leaves the widget alone. Otherwise the widget would insert the character before a
        // WM_CHAR handler could refuse it.
        Deliver(hwnd, WM_KEYDOWN, vk, lp, types ? nullptr : target, types ? nullptr : event, &defaulted);
        if (!types || !HandleTable::IsWindow(hwnd))
            return true;
    }
    // No character follows. Only a key without a virtual code gets here, and it is left to the
    // widget.
    if (!types)
        return false;
    const UINT ch = text[0].unicode();
    if (PreTranslate(hwnd, WM_CHAR, ch, lp))
        return true;
    Deliver(hwnd, WM_CHAR, ch, lp, target, event);
    return true;
}

bool EventBridge::Paint(WindowData* d, QObject* target, QEvent* event) {
    auto* pe = static_cast<QPaintEvent*>(event);
    const HWND hwnd = d->hwnd;
    // Areas invalidated for painting only are left out, unless they were also marked for erasing.
    // With a region of x 0 to 100, paintOnlyArea 0 to 60 and eraseArea 40 to 60, the part from 40
    // to 100 is erased.
    const QRegion erase = d->erasePending ? pe->region() : pe->region() - (d->paintOnlyArea - d->eraseArea);
    // The marks are cleared before the handlers run, so that what they invalidate is kept for the
    // next paint.
    d->erasePending = false;
    d->eraseArea -= pe->region();
    d->paintOnlyArea -= pe->region();
    if (dynamic_cast<WndWidget*>(d->widget.data()) && !erase.isEmpty()) {
        // The painter lives only in this block: Qt allows one active painter on a widget at a
        // time, and WM_PAINT needs its own. The clip is set before the translation because the
        // region is in widget coordinates, while the handler draws in client coordinates.
        QPainter painter(d->widget.data());
        painter.setClipRegion(erase);
        painter.translate(0, MenuBand(d->widget.data()));
        CDC dc(&painter);
        Deliver(hwnd, WM_ERASEBKGND, reinterpret_cast<WPARAM>(&dc), 0);
    }
    d = HandleTable::Data(hwnd);
    if (!d)
        return true;
    d->inPaint = true;
    d->paintRect = pe->rect();
    bool defaulted = false;
    Deliver(hwnd, WM_PAINT, 0, 0, target, event, &defaulted);
    if ((d = HandleTable::Data(hwnd))) {
        d->inPaint = false;
        // Tells whether the handler painted by itself or left it to the widget through default
        // processing.
        d->paintedByObject = !defaulted;
    }
    return true;
}

bool EventBridge::Focus(WindowData* d, QEvent* event) {
    const HWND hwnd = d->hwnd;
    const bool gained = event->type() == QEvent::FocusIn;
    HWND other = nullptr;
    if (!gained) {
        // The widget gaining the focus may be an inner part of a control, so the walk goes up to
        // the first one that belongs to a window. If there is none, the handle stays null, as it
        // does when focus is gained.
        for (QWidget* w = QApplication::focusWidget(); w && !other; w = w->parentWidget())
            if (WindowData* o = HandleTable::FromWidget(w))
                other = o->hwnd;
    }
    Deliver(hwnd, gained ? WM_SETFOCUS : WM_KILLFOCUS, reinterpret_cast<WPARAM>(other), 0);
    // The parent is notified after the window's own message, and only if the window outlived it.
    // The false below lets the widget do its own focus handling too.
    if (WindowData* again = HandleTable::Data(hwnd))
        NotifyFocus(again, gained);
    return false;
}

} // namespace ui

BOOL TranslateMessage(const MSG*) {
    return TRUE; // characters come with their key events already
}

// For the message being pre-translated this only sets a flag and returns 0; sending it here would
// deliver it without its Qt event, and then again. A message with another window, number or wParam
// is sent directly.
LRESULT DispatchMessage(const MSG* msg) {
    if (!msg)
        return 0;
    if (!ui::g_pending.empty()) {
        ui::PendingInput* p = ui::g_pending.back();
        if (p->msg.hwnd == msg->hwnd && p->msg.message == msg->message && p->msg.wParam == msg->wParam) {
            p->dispatch = true;
            return 0;
        }
    }
    return ::SendMessage(msg->hwnd, msg->message, msg->wParam, msg->lParam);
}
