// CWnd: creation, destruction, family, placement, text, focus, capture, painting and timers.
#include "platform/ui/Wnd.h"
#include "platform/ui/StartShow.h"

#include "platform/ui/ClientDC.h"
#include "platform/ui/EventBridge.h"
#include "platform/ui/Font.h"
#include "platform/ui/HandleTable.h"
#include "platform/ui/OverlayWidget.h"
#include "platform/ui/SizeLimits.h"
#include "platform/ui/Stacking.h"
#include "platform/ui/TimerService.h"
#include "platform/ui/UiThread.h"
#include "platform/ui/WndWidget.h"

#include <QApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QScreen>

using ui::HandleTable;
using ui::OnUiThread;

// These four objects stand for no window. Each carries a special handle value that SetWindowPos
// compares with insertAfter's m_hWnd to choose a place in the z-order. HWND_TOP is null, so a CWnd
// that has no window also reads as "top" when it is passed there.
const CWnd CWnd::wndTop(HWND_TOP);
const CWnd CWnd::wndBottom(HWND_BOTTOM);
const CWnd CWnd::wndTopMost(HWND_TOPMOST);
const CWnd CWnd::wndNoTopMost(HWND_NOTOPMOST);

namespace {

// Window flags of a top-level window from its styles. An owned window without a caption is a
// frameless dialog, not a plain window: only a dialog is marked on the window system as standing
// for its owner (transient for it), so that a window manager keeps it above its owner when the
// owner is clicked and raised, as owned windows always stand.
Qt::WindowFlags TopLevelFlags(DWORD style, DWORD exStyle, bool owned) {
    Qt::WindowFlags flags = Qt::Window;
    // The style must hold the whole WS_CAPTION mask, because it has more than one bit: a window
    // with only a border shares one of them and still belongs in the frameless branch.
    if ((style & WS_CAPTION) != WS_CAPTION)
        flags |= Qt::FramelessWindowHint | (owned ? Qt::Dialog : Qt::Window);
    else
        flags |= Qt::Dialog | Qt::WindowTitleHint | Qt::CustomizeWindowHint |
                 ((style & WS_SYSMENU) ? Qt::WindowCloseButtonHint | Qt::WindowSystemMenuHint : Qt::Widget);
    if (style & WS_MINIMIZEBOX && (style & WS_CAPTION) == WS_CAPTION)
        flags |= Qt::WindowMinimizeButtonHint;
    if (exStyle & WS_EX_TOPMOST)
        flags |= Qt::WindowStaysOnTopHint;
    if (exStyle & WS_EX_TOOLWINDOW)
        flags |= Qt::Tool;
    return flags;
}

// The height a window takes of the height it is given (see WindowData::fitHeight).
int FittedHeight(ui::WindowData* d, int given) {
    // A negative height becomes 0 before fitHeight sees it, so that callback can count on a height
    // of at least 0. Without a record or a callback the clamped height is the answer.
    given = std::max(0, given);
    return d && d->fitHeight ? d->fitHeight(given) : given;
}

} // namespace

CWnd::CWnd() = default;

// Stores the value without registering a window. The destructor destroys only a handle that the
// table maps back to the same object.
CWnd::CWnd(HWND marker) : m_hWnd(marker) {}

CWnd::~CWnd() {
    // The maps may call into the derived object, which is gone by now.
    m_messageMap.clear();
    m_commandMap.clear();
    m_notifyMap.clear();
    m_controlReflectMap.clear();
    // Virtual calls made from here reach CWnd's own versions, since the derived part is already
    // gone. So deleting a CView that still has its window does not run CView::PostNcDestroy and
    // its "delete this" a second time.
    if (m_hWnd && HandleTable::Window(m_hWnd) == this)
        DestroyWindow();
    m_hWnd = nullptr;
}

CWnd* CWnd::FromHandle(HWND hwnd) {
    return hwnd ? HandleTable::Window(hwnd) : nullptr;
}

// Looks the record up by handle at each call. Callers that have sent a message in between fetch it
// again, because a handler may have destroyed the window.
ui::WindowData* CWnd::Data() const {
    return m_hWnd ? HandleTable::Data(m_hWnd) : nullptr;
}

QWidget* CWnd::GetWidget() const {
    ui::WindowData* d = Data();
    return d ? d->widget.data() : nullptr;
}

// The plain window's widget. A control class overrides this to supply its own, as CTreeView and
// CListView do; a null answer makes CreateEx fail.
QWidget* CWnd::CreateWidget(QWidget* parentWidget, DWORD, DWORD) {
    return new ui::WndWidget(parentWidget);
}

BOOL CWnd::Create(const char* className, const char* windowName, DWORD style, const RECT& rect, CWnd* parent,
                  UINT id) {
    return CreateEx(0, className, windowName, style, rect, parent, id);
}

// Makes the widget, registers it to get a handle, and only then sends messages, so handlers run on
// an object whose m_hWnd is set. It fails for an object that already has a window, before the Qt
// application exists, for a child whose parent has no widget, and when WM_CREATE answers -1. The
// class name is not used.
BOOL CWnd::CreateEx(DWORD exStyle, const char*, const char* windowName, DWORD style, const RECT& rect,
                    CWnd* parent, UINT id) {
    return OnUiThread([&]() -> BOOL {
        if (m_hWnd || !QApplication::instance())
            return FALSE;
        QWidget* parentWidget = parent ? parent->GetWidget() : nullptr;
        const bool child = (style & WS_CHILD) != 0;
        if (child && !parentWidget)
            return FALSE;
        QWidget* w = CreateWidget(child ? parentWidget : nullptr, style, exStyle);
        if (!w)
            return FALSE;
        // Setting the parent together with window flags keeps the widget a top-level window that
        // Qt ties to its owner. A parent set without flags would turn it into a child inside the
        // owner.
        if (!child) {
            w->setParent(parentWidget, TopLevelFlags(style, exStyle, parentWidget != nullptr));
            ui::RaiseOnClickWithoutWindowManager();
        }
        // The id is kept only for a child; a top-level window gets 0. WS_VISIBLE is left out of
        // the stored style because GetStyle reads visibility from the widget.
        ui::WindowData* d =
            HandleTable::Register(this, w, parent ? parent->m_hWnd : nullptr,
                                  child ? static_cast<int>(id) : 0, style & ~WS_VISIBLE, exStyle);
        m_hWnd = d->hwnd;
        ui::EventBridge::Attach(d, w);
        AttachClass();
        // A top-level window gives its size limits before its first placing.
        ui::QuerySizeLimits(m_hWnd);
        // The window may have been destroyed during the calls above, which clears m_hWnd; d and w
        // must not be used then.
        if (!m_hWnd)
            return FALSE;
        // A child's rectangle counts from its parent's client area (inside a scroll area's frame).
        const CRect r(rect);
        // With a client origin of (2, 2) in the parent, a child asked for at left 10 is placed at
        // 12 in the parent widget's coordinates. A top-level window has no offset.
        const QPoint origin = child ? ui::EventBridge::ClientOrigin(parentWidget) : QPoint();
        w->setGeometry(r.left + origin.x(), r.top + origin.y(), std::max(0, r.Width()),
                       FittedHeight(d, r.Height()));
        // While this is set, SetFocus also records the wish in focusPending, so that it can be
        // repeated once the window has been shown.
        d->creating = true;
        if (windowName)
            SendMessage(WM_SETTEXT, 0, reinterpret_cast<LPARAM>(windowName));
        // The members run height before width and y before x. They hold the rectangle as the
        // caller gave it, without the parent's offset or the fitted height, and the style still
        // includes WS_VISIBLE.
        CREATESTRUCT cs{nullptr, d->parent, r.Height(), r.Width(), r.top, r.left, style, windowName, exStyle};
        if (SendMessage(WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs)) == -1) {
            DestroyWindow();
            return FALSE;
        }
        // A WM_CREATE handler can destroy the window and still answer something other than -1.
        if (!m_hWnd)
            return FALSE;
        // The record is fetched again, since the handlers that ran for WM_SETTEXT and WM_CREATE
        // could have changed what the handle maps to.
        d = Data();
        d->creating = false;
        if (style & WS_DISABLED)
            w->setEnabled(false);
        if (style & WS_VISIBLE)
            w->show();
        else
            w->hide();
        if (d->focusPending) {
            d->focusPending = false;
            w->setFocus(Qt::OtherFocusReason);
        }
        return TRUE;
    });
}

// Gives a handle to a widget that exists already. The widget keeps its place, its visibility and
// its Qt parent; only the record names the parent window. Neither AttachClass nor WM_CREATE runs
// here.
BOOL CWnd::AdoptWidget(QWidget* widget, CWnd* parent, UINT id, DWORD style) {
    return OnUiThread([&]() -> BOOL {
        if (m_hWnd || !widget)
            return FALSE;
        ui::WindowData* d =
            HandleTable::Register(this, widget, parent ? parent->m_hWnd : nullptr,
                                  (style & WS_CHILD) ? static_cast<int>(id) : 0, style & ~WS_VISIBLE, 0);
        m_hWnd = d->hwnd;
        ui::EventBridge::Attach(d, widget);
        return TRUE;
    });
}

// Moves a living window to this object. The record with its widget, styles and class procedure
// stays, and only the object that answers changes. The former object loses its handle, so its
// destructor will not destroy the window. An object that already has a window is refused.
BOOL CWnd::SubclassWindow(HWND hwnd) {
    return OnUiThread([&]() -> BOOL {
        ui::WindowData* d = HandleTable::Data(hwnd);
        if (!d || m_hWnd)
            return FALSE;
        if (d->wnd && d->wnd != this)
            d->wnd->m_hWnd = nullptr;
        d->wnd = this;
        m_hWnd = hwnd;
        // Called once both directions of the link are set, so an override can already use the
        // window.
        PreSubclassWindow();
        return TRUE;
    });
}

// Works with the handle rather than GetDlgItem, so that a control without a C++ object can be
// taken over too.
BOOL CWnd::SubclassDlgItem(UINT id, CWnd* parent) {
    if (!parent)
        return FALSE;
    const HWND item = parent->GetDlgItemHwnd(static_cast<int>(id));
    return item ? SubclassWindow(item) : FALSE;
}

// Leaves the window alive with no C++ object and hands back its handle, which SubclassWindow can
// take later. Until then FromHandle has no object to give for it.
HWND CWnd::UnsubclassWindow() {
    return OnUiThread([&]() -> HWND {
        ui::WindowData* d = Data();
        if (!d)
            return nullptr;
        const HWND h = m_hWnd;
        d->wnd = nullptr;
        m_hWnd = nullptr;
        return h;
    });
}

BOOL CWnd::DestroyWindow() {
    return OnUiThread([&]() -> BOOL {
        ui::WindowData* d = Data();
        if (!d || d->destroying)
            return FALSE;
        // A WM_DESTROY handler that calls DestroyWindow again is turned away by the test above, so
        // the teardown runs once.
        d->destroying = true;
        const HWND h = m_hWnd;
        ui::EventBridge::Deliver(h, WM_DESTROY, 0, 0);
        // Children and owned windows go after their parent has heard WM_DESTROY.
        for (HWND c : HandleTable::Children(h)) {
            // A child with an object goes through its own full teardown. One without an object has
            // nobody to tell, so only its handle is dropped; a Qt child widget is deleted along
            // with its parent widget.
            if (CWnd* cw = FromHandle(c))
                cw->DestroyWindow();
            else
                HandleTable::Unregister(c);
        }
        // Timers and the mouse capture are given up while the handle is still registered.
        ui::TimerService::KillAll(h);
        if (ui::EventBridge::Capture() == h)
            ui::EventBridge::ReleaseCapture();
        // WM_DESTROY and the children's teardown have run since the first lookup, so the record is
        // read again. Another object may have taken the window over meanwhile, or none may be
        // left; the one recorded now is told of the end.
        d = HandleTable::Data(h);
        QPointer<QWidget> widget = d && d->ownsWidget ? d->widget : QPointer<QWidget>();
        CWnd* owner = d ? d->wnd : this;
        HandleTable::Unregister(h);
        if (owner)
            owner->m_hWnd = nullptr;
        m_hWnd = nullptr;
        if (widget) {
            // The window vanishes at once, but the widget itself is deleted later from the event
            // loop, because this call may come from inside one of its own event handlers.
            widget->hide();
            widget->deleteLater();
        }
        // This must stay the last step: PostNcDestroy may delete the object, as CView's does, so
        // no member may be touched after it. Both handles are cleared beforehand, so that such a
        // delete finds no window left to destroy.
        if (owner)
            owner->PostNcDestroy();
        return TRUE;
    });
}

int CWnd::GetDlgCtrlID() const {
    return OnUiThread([&] {
        ui::WindowData* d = Data();
        return d ? d->id : 0;
    });
}

int CWnd::SetDlgCtrlID(int id) {
    return OnUiThread([&] {
        ui::WindowData* d = Data();
        return d ? std::exchange(d->id, id) : 0;
    });
}

// For a top-level window this is its owner. The answer is null when the parent handle has no C++
// object.
CWnd* CWnd::GetParent() const {
    ui::WindowData* d = Data();
    return d ? FromHandle(d->parent) : nullptr;
}

CWnd* CWnd::SetParent(CWnd* newParent) {
    return OnUiThread([&]() -> CWnd* {
        ui::WindowData* d = Data();
        if (!d || !d->widget)
            return nullptr;
        CWnd* old = FromHandle(d->parent);
        d->parent = newParent ? newParent->m_hWnd : nullptr;
        QWidget* pw = newParent ? newParent->GetWidget() : nullptr;
        // Qt hides a widget when its parent changes, so its state is kept here and restored below.
        // isHidden tells the window's own state; isVisible would also be false just because an
        // ancestor is hidden.
        const bool visible = !d->widget->isHidden();
        // A top-level window passes its flags again, since setParent without them would make it a
        // child widget.
        if (d->style & WS_CHILD)
            d->widget->setParent(pw);
        else
            d->widget->setParent(pw, d->widget->windowFlags());
        d->widget->setVisible(visible);
        return old;
    });
}

HWND CWnd::GetDlgItemHwnd(int id) const {
    if (!m_hWnd)
        return nullptr;
    for (HWND c : HandleTable::Children(m_hWnd)) {
        ui::WindowData* d = HandleTable::Data(c);
        // The table lists owned top-level windows among the children as well, with id 0. The
        // WS_CHILD test keeps them from matching. If several children share an id, the first in
        // the table's order is found.
        if (d && (d->style & WS_CHILD) && d->id == id)
            return c;
    }
    return nullptr;
}

CWnd* CWnd::GetDlgItem(int id) const {
    return FromHandle(GetDlgItemHwnd(id));
}

// Leaves out owned top-level windows and children that have no C++ object.
std::vector<CWnd*> CWnd::GetChildren() const {
    std::vector<CWnd*> out;
    for (HWND c : HandleTable::Children(m_hWnd)) {
        ui::WindowData* d = HandleTable::Data(c);
        if (d && (d->style & WS_CHILD) && d->wnd)
            out.push_back(d->wnd);
    }
    return out;
}

CWnd* CWnd::GetTopLevelParent() const {
    const CWnd* w = this;
    // The bound of 256 steps ends the walk if parents should ever form a ring. The walk stops at
    // the first window without WS_CHILD, so an owned dialog answers itself and not its owner. A
    // missing link gives null.
    for (int depth = 0; w && depth < 256; ++depth) {
        ui::WindowData* d = w->Data();
        if (!d || !(d->style & WS_CHILD))
            return const_cast<CWnd*>(w);
        w = FromHandle(d->parent);
    }
    return nullptr;
}

BOOL CWnd::ShowWindow(int cmdShow) {
    return OnUiThread([&]() -> BOOL {
        QWidget* w = GetWidget();
        if (!w)
            return FALSE;
        // Taken before anything changes, since the answer is the earlier state and not whether the
        // call succeeded.
        const BOOL wasVisible = !w->isHidden();
        // The program's first top-level window without an owner opens as its starter asked.
        if (ui::WindowData* d = Data(); d && !(d->style & WS_CHILD) && !d->parent)
            cmdShow = ui::TakeStartShow(cmdShow);
        if (cmdShow != SW_HIDE) {
            ui::QuerySizeLimits(m_hWnd);
            // Asking for the size limits can run the program's handlers, so the widget is looked
            // up again before it is used.
            w = GetWidget();
            if (!w)
                return FALSE;
        }
        switch (cmdShow) {
        case SW_HIDE:
            w->hide();
            break;
        case SW_MINIMIZE:
        case SW_SHOWMINIMIZED:
            w->showMinimized();
            // Without a window manager nothing minimises it and it stays on the screen: it goes
            // beneath the other windows instead of over the one the person works in.
            if (w->isWindow())
                w->lower();
            break;
        case SW_SHOWMAXIMIZED:
            w->showMaximized();
            break;
        case SW_RESTORE:
            w->showNormal();
            break;
        case SW_SHOWNA:
        case SW_SHOWNOACTIVATE: {
            // Some platforms activate every window shown, whatever it asks: the window that had
            // the activation asks for it again, after the new window's.
            QWidget* previous = w->isWindow() && w->isHidden() ? QApplication::activeWindow() : nullptr;
            // The attribute is set only around this one show, so that a later SW_SHOW can activate
            // the window again.
            w->setAttribute(Qt::WA_ShowWithoutActivating, true);
            w->show();
            w->setAttribute(Qt::WA_ShowWithoutActivating, false);
            if (previous && previous != w)
                previous->activateWindow();
            break;
        }
        // Takes SW_SHOW, SW_SHOWNORMAL and any value not listed above. Only a top-level window is
        // raised and activated; a child is just shown.
        default:
            w->show();
            if (w->isWindow()) {
                ui::RaiseWithOwned(w);
                w->activateWindow();
            }
            break;
        }
        return wasVisible;
    });
}

BOOL CWnd::IsWindowVisible() const {
    return OnUiThread([&]() -> BOOL {
        QWidget* w = GetWidget();
        return w && w->isVisible();
    });
}

BOOL CWnd::EnableWindow(BOOL enable) {
    return OnUiThread([&]() -> BOOL {
        QWidget* w = GetWidget();
        if (!w)
            return FALSE;
        // Qt sets WA_ForceDisabled on a widget that was disabled itself. A window that is greyed
        // only because its parent is disabled therefore still counts as enabled here, in
        // IsWindowEnabled and in GetStyle.
        const BOOL wasDisabled = w->testAttribute(Qt::WA_ForceDisabled) ? TRUE : FALSE;
        w->setEnabled(enable != FALSE);
        return wasDisabled;
    });
}

BOOL CWnd::IsWindowEnabled() const {
    return OnUiThread([&]() -> BOOL {
        QWidget* w = GetWidget();
        return w && !w->testAttribute(Qt::WA_ForceDisabled);
    });
}

void CWnd::MoveWindow(int x, int y, int width, int height, BOOL repaint) {
    OnUiThread([&] {
        QWidget* w = GetWidget();
        if (!w)
            return;
        // A top-level window is asked for its size limits first; the widget holds the size to them.
        ui::QuerySizeLimits(m_hWnd);
        w = GetWidget();
        if (!w)
            return;
        // A child's position counts from its parent's client area, a top-level window's from the
        // screen.
        const QPoint origin = w->isWindow() ? QPoint() : ui::EventBridge::ClientOrigin(w->parentWidget());
        w->setGeometry(x + origin.x(), y + origin.y(), std::max(0, width), FittedHeight(Data(), height));
        if (repaint)
            Invalidate();
    });
}

void CWnd::MoveWindow(LPCRECT rect, BOOL repaint) {
    // The edges become a size: {10, 20, 110, 70} moves the window to (10, 20) with 100 by 50. A
    // null rectangle does nothing.
    if (rect)
        MoveWindow(rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top, repaint);
}

// Works in a fixed order: z-order, then position and size, then showing or hiding. A window shown
// with SWP_SHOWWINDOW thus appears already in its new place. A null insertAfter leaves the z-order
// alone, even without SWP_NOZORDER.
BOOL CWnd::SetWindowPos(const CWnd* insertAfter, int x, int y, int cx, int cy, UINT flags) {
    return OnUiThread([&]() -> BOOL {
        ui::WindowData* d = Data();
        QWidget* w = d ? d->widget.data() : nullptr;
        if (!w)
            return FALSE;
        if (!(flags & SWP_NOZORDER) && insertAfter) {
            const HWND after = insertAfter->m_hWnd;
            if (after == HWND_TOP) {
                if (w->isWindow())
                    ui::RaiseWithOwned(w);
                else
                    w->raise();
            } else if (after == HWND_BOTTOM) {
                w->lower();
            } else if (after == HWND_TOPMOST || after == HWND_NOTOPMOST) {
                if (w->isWindow()) {
                    const bool top = after == HWND_TOPMOST;
                    const bool visible = w->isVisible();
                    w->setWindowFlag(Qt::WindowStaysOnTopHint, top);
                    // Keeps the stored extended style in step with the Qt flag, so that GetExStyle
                    // answers the present state.
                    d->exStyle = top ? (d->exStyle | WS_EX_TOPMOST) : (d->exStyle & ~WS_EX_TOPMOST);
                    // A new flag hides the window: it comes back without taking the activation
                    // when none was asked for.
                    if (visible && (flags & SWP_NOACTIVATE))
                        ShowWindow(SW_SHOWNA);
                    else if (visible)
                        w->show();
                }
                if (w->isWindow())
                    ui::RaiseWithOwned(w);
                else
                    w->raise();
            } else if (QWidget* aw = insertAfter->GetWidget()) {
                // Puts this window directly behind the given one.
                w->stackUnder(aw);
            }
        }
        if (!(flags & SWP_NOSIZE)) {
            ui::QuerySizeLimits(m_hWnd);
            d = Data();
            w = d ? d->widget.data() : nullptr;
            if (!w)
                return FALSE;
        }
        // Starts from the present geometry, so a part excluded by SWP_NOMOVE or SWP_NOSIZE keeps
        // its value.
        QRect g = w->geometry();
        const QPoint origin = w->isWindow() ? QPoint() : ui::EventBridge::ClientOrigin(w->parentWidget());
        if (!(flags & SWP_NOMOVE))
            g.moveTo(x + origin.x(), y + origin.y());
        if (!(flags & SWP_NOSIZE))
            g.setSize(QSize(std::max(0, cx), FittedHeight(d, cy)));
        if (g != w->geometry())
            w->setGeometry(g);
        if (flags & SWP_SHOWWINDOW)
            ShowWindow((flags & SWP_NOACTIVATE) ? SW_SHOWNA : SW_SHOW);
        if (flags & SWP_HIDEWINDOW)
            w->hide();
        return TRUE;
    });
}

void CWnd::GetClientRect(LPRECT rect) const {
    if (!rect)
        return;
    *rect = OnUiThread([&]() -> RECT {
        QWidget* w = GetWidget();
        if (!w)
            return RECT{0, 0, 0, 0};
        const QPoint origin = ui::EventBridge::ClientOrigin(w);
        // With a frame around the client area, only the contents count; the result still starts at
        // (0, 0), because client coordinates do.
        const QRect contents = origin.isNull() ? w->rect() : w->contentsRect();
        return RECT{0, 0, contents.width(), contents.height()};
    });
}

void CWnd::GetWindowRect(LPRECT rect) const {
    if (!rect)
        return;
    *rect = OnUiThread([&]() -> RECT {
        QWidget* w = GetWidget();
        if (!w)
            return RECT{0, 0, 0, 0};
        // A top-level window is measured with the frame and caption that the window manager adds,
        // a child by its widget alone.
        const QRect g = w->isWindow() ? w->frameGeometry() : QRect(w->mapToGlobal(QPoint(0, 0)), w->size());
        // Right and bottom are computed from the size because QRect::right() is one less than the
        // edge wanted here: left 10 and width 100 give 110, where QRect would answer 109.
        return RECT{g.left(), g.top(), g.left() + g.width(), g.top() + g.height()};
    });
}

void CWnd::ClientToScreen(LPPOINT point) const {
    if (!point)
        return;
    OnUiThread([&] {
        if (QWidget* w = GetWidget()) {
            // The client origin is added before mapping, since the widget's own (0, 0) is the
            // corner of its frame. ScreenToClient takes it off again after mapping. Without a
            // window the point stays as it was.
            const QPoint p = w->mapToGlobal(QPoint(point->x, point->y) + ui::EventBridge::ClientOrigin(w));
            point->x = p.x();
            point->y = p.y();
        }
    });
}

void CWnd::ClientToScreen(LPRECT rect) const {
    if (!rect)
        return;
    POINT a{rect->left, rect->top}, b{rect->right, rect->bottom};
    ClientToScreen(&a);
    ClientToScreen(&b);
    *rect = RECT{a.x, a.y, b.x, b.y};
}

void CWnd::ScreenToClient(LPPOINT point) const {
    if (!point)
        return;
    OnUiThread([&] {
        if (QWidget* w = GetWidget()) {
            const QPoint p = w->mapFromGlobal(QPoint(point->x, point->y)) - ui::EventBridge::ClientOrigin(w);
            point->x = p.x();
            point->y = p.y();
        }
    });
}

void CWnd::ScreenToClient(LPRECT rect) const {
    if (!rect)
        return;
    POINT a{rect->left, rect->top}, b{rect->right, rect->bottom};
    ScreenToClient(&a);
    ScreenToClient(&b);
    *rect = RECT{a.x, a.y, b.x, b.y};
}

// Centres the window on its owner (or the given window), or on the screen without one.
void CWnd::CenterWindow(CWnd* alternateOwner) {
    OnUiThread([&] {
        QWidget* w = GetWidget();
        if (!w)
            return;
        CWnd* owner = alternateOwner ? alternateOwner : GetParent();
        QRect area;
        if (owner && owner->GetWidget()) {
            QWidget* ow = owner->GetWidget();
            area = QRect(ow->mapToGlobal(QPoint(0, 0)), ow->size());
        } else if (QScreen* screen = QGuiApplication::primaryScreen()) {
            area = screen->geometry();
        }
        // For an area of 800 by 600 at (0, 0), QRect's centre is (399, 299), so a window of 200 by
        // 100 goes to (299, 249).
        QPoint topLeft = area.center() - QPoint(w->width() / 2, w->height() / 2);
        // The place was worked out in screen coordinates, but move() on a child counts from its
        // parent widget.
        if (!w->isWindow() && w->parentWidget())
            topLeft = w->parentWidget()->mapFromGlobal(topLeft);
        w->move(topLeft);
        if (w->isWindow())
            ui::KeepOnScreen(w);
    });
}

void CWnd::BringWindowToTop() {
    OnUiThread([&] {
        if (QWidget* w = GetWidget()) {
            if (w->isWindow())
                ui::RaiseWithOwned(w);
            else
                w->raise();
        }
    });
}

BOOL CWnd::SetForegroundWindow() {
    return OnUiThread([&]() -> BOOL {
        QWidget* w = GetWidget();
        if (!w)
            return FALSE;
        // A child cannot come to the front alone, so the top-level window that holds it is raised
        // and activated.
        ui::RaiseWithOwned(w->window());
        w->window()->activateWindow();
        return TRUE;
    });
}

BOOL CWnd::IsIconic() const {
    return OnUiThread([&]() -> BOOL {
        QWidget* w = GetWidget();
        return w && w->isMinimized();
    });
}

void CWnd::SetWindowText(std::string_view text) {
    // A string_view need not end in a zero, and the message carries only a pointer, so a
    // terminated copy is made that lives until SendMessage returns.
    const std::string copy(text);
    SendMessage(WM_SETTEXT, 0, reinterpret_cast<LPARAM>(copy.c_str()));
}

void CWnd::GetWindowText(std::string& text) const {
    const int length = GetWindowTextLength();
    // One character more than the text, for the ending zero: a length of 5 gives a buffer of 6,
    // and that size goes with WM_GETTEXT.
    std::string buffer(static_cast<size_t>(length) + 1, '\0');
    const LRESULT copied = const_cast<CWnd*>(this)->SendMessage(WM_GETTEXT, buffer.size(),
                                                                reinterpret_cast<LPARAM>(buffer.data()));
    // The handler's answer is kept within 0 and the length asked for, so a negative or too large
    // count cannot stretch the string. This also cuts off the ending zero.
    buffer.resize(static_cast<size_t>(std::clamp<LRESULT>(copied, 0, length)));
    text = buffer;
}

std::string CWnd::GetWindowText() const {
    std::string s;
    GetWindowText(s);
    return s;
}

int CWnd::GetWindowTextLength() const {
    return static_cast<int>(const_cast<CWnd*>(this)->SendMessage(WM_GETTEXTLENGTH));
}

void CWnd::SetFont(CFont* font, BOOL redraw) {
    OnUiThread([&] {
        ui::WindowData* d = Data();
        if (!d)
            return;
        // Only the pointer is kept, so the font must outlive its use by this window. With null or
        // a font without a handle, the widget keeps the Qt font it has.
        d->font = font;
        if (d->widget && font && font->GetSafeHandle())
            d->widget->setFont(font->GetQFont());
        if (redraw)
            Invalidate();
    });
}

CFont* CWnd::GetFont() const {
    ui::WindowData* d = Data();
    if (d && d->font)
        return d->font;
    // Windows without a font of their own use their parent's, as dialog controls do.
    for (CWnd* p = GetParent(); p; p = p->GetParent()) {
        ui::WindowData* pd = p->Data();
        if (pd && pd->font)
            return pd->font;
        // The search ends at the first top-level window, because GetParent would go on from there
        // to the owner, whose font is not meant for this window.
        if (pd && !(pd->style & WS_CHILD))
            break;
    }
    return nullptr;
}

DWORD CWnd::GetStyle() const {
    return OnUiThread([&]() -> DWORD {
        ui::WindowData* d = Data();
        if (!d)
            return 0;
        // Visibility and the disabled state live in the widget, which Qt calls can change without
        // touching the record. The stored bits are therefore masked out and worked out afresh.
        DWORD style = d->style & ~(WS_VISIBLE | WS_DISABLED);
        if (d->widget && !d->widget->isHidden())
            style |= WS_VISIBLE;
        if (d->widget && d->widget->testAttribute(Qt::WA_ForceDisabled))
            style |= WS_DISABLED;
        return style;
    });
}

DWORD CWnd::GetExStyle() const {
    ui::WindowData* d = Data();
    return d ? d->exStyle : 0;
}

BOOL CWnd::ModifyStyle(DWORD remove, DWORD add, UINT) {
    return OnUiThread([&]() -> BOOL {
        ui::WindowData* d = Data();
        if (!d)
            return FALSE;
        // GetStyle, unlike the stored style, includes the present visible and disabled bits, so
        // the comparisons below see real changes only.
        const DWORD old = GetStyle();
        const DWORD now = (old & ~remove) | add;
        if (now == old)
            return FALSE;
        d->style = now & ~(WS_VISIBLE | WS_DISABLED);
        // The exclusive or leaves just the bits that differ: adding WS_VISIBLE to a shown window
        // does nothing here. SW_SHOWNA keeps a style change from taking the activation.
        if ((now ^ old) & WS_VISIBLE)
            ShowWindow((now & WS_VISIBLE) ? SW_SHOWNA : SW_HIDE);
        if ((now ^ old) & WS_DISABLED)
            EnableWindow((now & WS_DISABLED) ? FALSE : TRUE);
        // The old and new styles travel as plain numbers in wParam and lParam, not as a pointer to
        // a record.
        SendMessage(WM_STYLECHANGED, old, static_cast<LPARAM>(now));
        Invalidate();
        return TRUE;
    });
}

BOOL CWnd::ModifyStyleEx(DWORD remove, DWORD add, UINT) {
    return OnUiThread([&]() -> BOOL {
        ui::WindowData* d = Data();
        if (!d)
            return FALSE;
        const DWORD old = d->exStyle;
        d->exStyle = (old & ~remove) | add;
        // Only a change of WS_EX_TOPMOST on a top-level window acts on the widget; other bits are
        // just stored.
        if (((old ^ d->exStyle) & WS_EX_TOPMOST) && d->widget && d->widget->isWindow())
            SetWindowPos((d->exStyle & WS_EX_TOPMOST) ? &wndTopMost : &wndNoTopMost, 0, 0, 0, 0,
                         SWP_NOMOVE | SWP_NOSIZE);
        return old != d->exStyle;
    });
}

CWnd* CWnd::SetFocus() {
    return OnUiThread([&]() -> CWnd* {
        // Read before the focus moves, since the former holder is the answer; it is null when that
        // window has no C++ object.
        CWnd* old = GetFocus();
        ui::WindowData* d = Data();
        if (d && d->widget) {
            if (d->creating)
                d->focusPending = true;
            d->widget->setFocus(Qt::OtherFocusReason);
        }
        return old;
    });
}

CWnd* CWnd::GetFocus() {
    return FromHandle(::GetFocus());
}

CWnd* CWnd::SetCapture() {
    return OnUiThread([&] { return FromHandle(ui::EventBridge::SetCapture(m_hWnd)); });
}

CWnd* CWnd::GetCapture() {
    return FromHandle(::GetCapture());
}

void CWnd::Invalidate(BOOL erase) {
    InvalidateRect(nullptr, erase);
}

// Marks an area for repainting (the whole client area for null). Safe from any thread.
void CWnd::InvalidateRect(LPCRECT rect, BOOL erase) {
    const HWND h = m_hWnd;
    const bool whole = rect == nullptr;
    const CRect r(rect);
    // The work may run later from another thread's post, so it holds the handle and a copy of the
    // rectangle, not this object or the caller's pointer. Handles are never reused, so for a
    // window gone by then it finds no record and does nothing.
    auto work = [h, whole, r, erase] {
        ui::WindowData* d = HandleTable::Data(h);
        if (!d || !d->widget)
            return;
        const QPoint o = ui::EventBridge::ClientOrigin(d->widget.data());
        const QRect area =
            whole ? d->widget->rect() : QRect(r.left + o.x(), r.top + o.y(), r.Width(), r.Height());
        // The two areas stay apart so that the next paint knows which parts to erase first and
        // which only to paint over.
        if (erase)
            d->eraseArea += area;
        else
            d->paintOnlyArea += area;
        if (d->overlay)
            d->overlay->Clear(area);
        d->widget->update(area);
    };
    if (ui::IsUiThread())
        work();
    else
        ui::PostToUiThread(work);
}

void CWnd::ValidateRect(LPCRECT) {}

void CWnd::UpdateWindow() {
    OnUiThread([&] {
        // Delivers the repaint that Qt has gathered for the whole top-level window, so other parts
        // of it that are waiting are painted as well.
        if (QWidget* w = GetWidget(); w && w->isVisible())
            QCoreApplication::sendPostedEvents(w->window(), QEvent::UpdateRequest);
    });
}

// Marks first and paints after, so that RDW_UPDATENOW covers the area just marked. RDW_ALLCHILDREN
// is accepted but not looked at.
BOOL CWnd::RedrawWindow(LPCRECT rect, void*, UINT flags) {
    if (flags & RDW_INVALIDATE)
        InvalidateRect(rect, (flags & RDW_ERASE) ? TRUE : FALSE);
    if (flags & RDW_UPDATENOW)
        UpdateWindow();
    return TRUE;
}

// The caller owns the new device context and must hand it to ReleaseDC once, which deletes it. A
// context that lives on the stack must not go there.
CDC* CWnd::GetDC() {
    return new CClientDC(this);
}

int CWnd::ReleaseDC(CDC* dc) {
    delete dc;
    return 1;
}

// The callback argument is not used. Timers are kept by window handle and id, and DestroyWindow
// ends those that remain.
UINT_PTR CWnd::SetTimer(UINT_PTR id, UINT elapseMs, void*) {
    return ui::TimerService::Set(m_hWnd, id, elapseMs);
}

BOOL CWnd::KillTimer(UINT_PTR id) {
    return ui::TimerService::Kill(m_hWnd, id) ? TRUE : FALSE;
}

BOOL IsWindow(HWND hwnd) {
    return hwnd && HandleTable::IsWindow(hwnd) ? TRUE : FALSE;
}

BOOL ReleaseCapture() {
    return OnUiThread([] { return ui::EventBridge::ReleaseCapture() ? TRUE : FALSE; });
}

HWND GetCapture() {
    return OnUiThread([] { return ui::EventBridge::Capture(); });
}

HWND GetFocus() {
    return OnUiThread([]() -> HWND {
        // The focus may sit on an inner part of a control that has no record of its own, so the
        // walk goes up to the nearest widget that has one.
        for (QWidget* w = QApplication::focusWidget(); w; w = w->parentWidget())
            if (ui::WindowData* d = HandleTable::FromWidget(w))
                return d->hwnd;
        return nullptr;
    });
}

DWORD GetMessagePos() {
    const QPoint p = OnUiThread([] { return ui::EventBridge::LastMousePosition(); });
    // Each coordinate keeps its low 16 bits, x in the lower half. An x of -5, left of the main
    // screen, is stored as 0xFFFB, and GET_X_LPARAM turns it back into -5.
    return static_cast<DWORD>(MAKELPARAM(static_cast<unsigned>(p.x()), static_cast<unsigned>(p.y())));
}

BOOL GetCursorPos(LPPOINT point) {
    if (!point)
        return FALSE;
    const QPoint p = OnUiThread([] { return QCursor::pos(); });
    point->x = p.x();
    point->y = p.y();
    return TRUE;
}

SHORT GetKeyState(int virtualKey) {
    return OnUiThread([&] { return ui::EventBridge::KeyState(virtualKey); });
}
