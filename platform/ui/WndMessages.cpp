// CWnd: message routing (procedure, maps, reflection, default processing), the handlers of the
// standard messages, sending and posting, and the dialog-item helpers.
#include "platform/ui/Wnd.h"

#include "platform/base/MessageTarget.h"
#include "platform/ui/Brush.h"
#include "platform/ui/DC.h"
#include "platform/ui/EventBridge.h"
#include "platform/ui/Gdi.h"
#include "platform/ui/HandleTable.h"
#include "platform/ui/Keys.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/UiThread.h"

#include <QWidget>

#include <algorithm>
#include <cstring>
#include <string>

using ui::HandleTable;

namespace ui {
// Puts the window's own cursor back once no handler set one (Cursor.cpp).
void RestoreClassCursor(HWND hwnd);
} // namespace ui

namespace {

// What the default processing of a released right button and of Shift+F10 does after the
// control's own handling: the window is asked for its context menu.
void RaiseContextMenu(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    CWnd* wnd = CWnd::FromHandle(hwnd);
    // The control's own handling ran before this call and may have destroyed the window, so the
    // handle is looked up again.
    if (!wnd)
        return;
    // On a key press the sum VK_F1 + 9 is the code of F10, and a negative GetKeyState means Shift
    // is held down. The -1 sent as lParam then fills both words with 0xFFFF, which a signed
    // reading turns into the point (-1, -1): a request without a mouse position.
    if (message == WM_RBUTTONUP) {
        POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        // The released button reports client coordinates, while WM_CONTEXTMENU carries screen
        // ones. A negative screen position survives the packing: -5 is stored as 0xFFFB and reads
        // back as -5 when the word is taken as signed.
        wnd->ClientToScreen(&p);
        ::SendMessage(hwnd, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(hwnd),
                      MAKELPARAM(static_cast<unsigned>(p.x), static_cast<unsigned>(p.y)));
    } else if (message == WM_KEYDOWN && wParam == VK_F1 + 9 && GetKeyState(VK_SHIFT) < 0) {
        ::SendMessage(hwnd, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(hwnd), -1);
    }
}

} // namespace

// OnWndMsg answers TRUE when the message was dealt with, even if the result is 0. Only its FALSE
// leads to the default processing, so an override that returns FALSE after doing work gets both.
LRESULT CWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    LRESULT result = 0;
    if (!OnWndMsg(message, wParam, lParam, &result))
        result = DefWindowProc(message, wParam, lParam);
    return result;
}

BOOL CWnd::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    LRESULT r = 0;
    // Entries of the map come before the virtual handlers below. The first entry for a message
    // ends the search, so a mapped message does not reach its On... handler through here, and a
    // second entry for the same message stays silent.
    for (const MessageEntry& e : m_messageMap) {
        if (e.message == message) {
            // Copy: the handler may change the map.
            MessageHandler handler = e.handler;
            r = handler(wParam, lParam);
            if (result)
                *result = r;
            return TRUE;
        }
    }
    // Taken from lParam for every message, but it means a point only in the mouse and context menu
    // cases, which alone use it.
    const CPoint pt(lParam);
    switch (message) {
    case WM_COMMAND:
        // A control's notification is offered to the control first (reflection), whatever the
        // parent's own handling does.
        if (CWnd* child = FromHandle(HwndFromLparam(lParam));
            child && child != this && child->OnChildNotify(message, wParam, lParam, &r))
            break;
        // With no matching command entry the message counts as unanswered, and WindowProc passes
        // it to DefWindowProc.
        if (!OnCommand(wParam, lParam))
            return FALSE;
        break;
    case WM_NOTIFY:
        // A null header skips reflection, so OnChildNotify may read the header it gets without
        // checking it. OnNotify does its own check.
        if (auto* hdr = reinterpret_cast<NMHDR*>(lParam)) {
            CWnd* child = FromHandle(hdr->hwndFrom);
            if (child && child != this && child->OnChildNotify(message, wParam, lParam, &r))
                break;
        }
        if (!OnNotify(wParam, lParam, &r))
            return FALSE;
        break;
    case WM_CREATE:
        r = OnCreate(reinterpret_cast<LPCREATESTRUCT>(lParam));
        break;
    case WM_DESTROY:
        OnDestroy();
        break;
    case WM_CLOSE:
        OnClose();
        break;
    case WM_PAINT:
        OnPaint();
        break;
    case WM_ERASEBKGND:
        r = OnEraseBkgnd(reinterpret_cast<CDC*>(wParam));
        break;
    case WM_TIMER:
        OnTimer(wParam);
        break;
    case WM_SIZE:
        // Width and height are read as unsigned words, so 40000 stays 40000; the position in
        // WM_MOVE is read as signed, because a window may lie left of or above the origin.
        OnSize(static_cast<UINT>(wParam), LOWORD(static_cast<uintptr_t>(lParam)),
               HIWORD(static_cast<uintptr_t>(lParam)));
        break;
    case WM_MOVE:
        OnMove(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
        break;
    case WM_SHOWWINDOW:
        OnShowWindow(static_cast<BOOL>(wParam), static_cast<UINT>(lParam));
        break;
    case WM_GETMINMAXINFO:
        // Handlers may write to the record without a check, since a message without one is refused
        // here.
        if (!lParam)
            return FALSE;
        OnGetMinMaxInfo(reinterpret_cast<MINMAXINFO*>(lParam));
        break;
    case WM_ENABLE:
        OnEnable(static_cast<BOOL>(wParam));
        break;
    case WM_SETFOCUS:
        OnSetFocus(FromHandle(reinterpret_cast<HWND>(wParam)));
        break;
    case WM_KILLFOCUS:
        OnKillFocus(FromHandle(reinterpret_cast<HWND>(wParam)));
        break;
    case WM_LBUTTONDOWN:
        OnLButtonDown(static_cast<UINT>(wParam), pt);
        break;
    case WM_LBUTTONUP:
        OnLButtonUp(static_cast<UINT>(wParam), pt);
        break;
    case WM_LBUTTONDBLCLK:
        OnLButtonDblClk(static_cast<UINT>(wParam), pt);
        break;
    case WM_RBUTTONDOWN:
        OnRButtonDown(static_cast<UINT>(wParam), pt);
        break;
    case WM_RBUTTONUP:
        OnRButtonUp(static_cast<UINT>(wParam), pt);
        break;
    case WM_MOUSEMOVE:
        OnMouseMove(static_cast<UINT>(wParam), pt);
        break;
    case WM_MOUSEWHEEL:
        // The key flags are in the low word and the turn of the wheel in the high one. The cast to
        // short keeps the direction: 0xFF88 becomes -120, a turn towards the user.
        r = OnMouseWheel(LOWORD(wParam), static_cast<short>(HIWORD(wParam)), pt);
        break;
    case WM_KEYDOWN:
        OnKeyDown(static_cast<UINT>(wParam), LOWORD(static_cast<uintptr_t>(lParam)),
                  HIWORD(static_cast<uintptr_t>(lParam)));
        break;
    case WM_KEYUP:
        OnKeyUp(static_cast<UINT>(wParam), LOWORD(static_cast<uintptr_t>(lParam)),
                HIWORD(static_cast<uintptr_t>(lParam)));
        break;
    case WM_CHAR:
        OnChar(static_cast<UINT>(wParam), LOWORD(static_cast<uintptr_t>(lParam)),
               HIWORD(static_cast<uintptr_t>(lParam)));
        break;
    case WM_HSCROLL:
    case WM_VSCROLL: {
        auto* bar = reinterpret_cast<CScrollBar*>(FromHandle(HwndFromLparam(lParam)));
        if (message == WM_HSCROLL)
            OnHScroll(LOWORD(wParam), HIWORD(wParam), bar);
        else
            OnVScroll(LOWORD(wParam), HIWORD(wParam), bar);
        break;
    }
    case WM_CAPTURECHANGED:
        OnCaptureChanged(FromHandle(HwndFromLparam(lParam)));
        break;
    case WM_DRAWITEM:
        OnDrawItem(static_cast<int>(wParam), reinterpret_cast<LPDRAWITEMSTRUCT>(lParam));
        // The handler returns nothing, so the message is reported as processed whatever the
        // handler did. WM_MEASUREITEM does the same.
        r = TRUE;
        break;
    case WM_MEASUREITEM:
        OnMeasureItem(static_cast<int>(wParam), reinterpret_cast<LPMEASUREITEMSTRUCT>(lParam));
        r = TRUE;
        break;
    case WM_CONTEXTMENU:
        OnContextMenu(FromHandle(reinterpret_cast<HWND>(wParam)), pt);
        break;
    case WM_CTLCOLORMSGBOX:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSCROLLBAR:
    case WM_CTLCOLORSTATIC:
        // Subtracting the first message of the group gives the kind of control, 0 for
        // WM_CTLCOLORMSGBOX. This relies on the messages being numbered in the same order as the
        // CTLCOLOR_ kinds.
        r = reinterpret_cast<LRESULT>(OnCtlColor(
            reinterpret_cast<CDC*>(wParam), FromHandle(HwndFromLparam(lParam)), message - WM_CTLCOLORMSGBOX));
        break;
    case WM_SETCURSOR:
        r = OnSetCursor(FromHandle(reinterpret_cast<HWND>(wParam)), LOWORD(static_cast<uintptr_t>(lParam)),
                        HIWORD(static_cast<uintptr_t>(lParam)));
        break;
    default:
        return FALSE;
    }
    // Cases whose handler returns nothing leave r at 0, so the sender sees 0 for them.
    if (result)
        *result = r;
    return TRUE;
}

// The default processing: the window's class procedure first, then the widget's own handling of
// the Qt event behind the message, then what every window does.
LRESULT CWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    ui::WindowData* d = Data();
    // Kept because the steps below can destroy the window; the later lookups go by this handle.
    const HWND self = m_hWnd;
    bool done = false;
    LRESULT handled = 0;
    if (d && d->classProc) {
        const ui::ClassProc proc = d->classProc; // the procedure may outlive a destroyed window
        done = proc(message, wParam, lParam, handled);
        // The class procedure may have destroyed the window, so the record is fetched again and
        // checked for null before the event stack is read.
        d = Data();
    }
    // The widget gets the Qt event only when the newest event on the stack stands behind this very
    // message. If a handler of a mouse event calls this with WM_CLOSE, the numbers differ and the
    // mouse event is not passed on by mistake.
    if (!done && d && !d->eventStack.empty() && d->eventStack.back().message == message &&
        ui::EventBridge::PassCurrentToQt(m_hWnd)) {
        done = true;
        handled = 0;
    }
    // This stands before the early return so that the context menu is requested even when the
    // class procedure or the widget has already dealt with the button or key.
    if (message == WM_RBUTTONUP || message == WM_KEYDOWN)
        RaiseContextMenu(self, message, wParam, lParam);
    if (done)
        return handled;
    // The context menu request runs handlers that may close the window. The cases below therefore
    // have to cope with a null record.
    d = HandleTable::Data(self);
    switch (message) {
    case WM_CONTEXTMENU:
    case WM_SETCURSOR:
        // A child hands the request to its parent; a cursor nobody set is the window's own.
        if (d && (d->style & WS_CHILD) && d->parent && ::SendMessage(d->parent, message, wParam, lParam))
            return TRUE;
        // wParam goes up the parent chain unchanged, so the cursor put back is that of the window
        // under the mouse and not that of the parent now answering.
        if (message == WM_SETCURSOR)
            ui::RestoreClassCursor(reinterpret_cast<HWND>(wParam));
        return 0;
    // This is where an unhandled close ends the window. A class that wants to stay open overrides
    // OnClose and does not call the base version.
    case WM_CLOSE:
        DestroyWindow();
        return 0;
    case WM_SYSCOMMAND:
        // The low four bits of a system command are reserved for the system and must be masked off
        // before comparing: 0xF063 becomes 0xF060, which is SC_CLOSE.
        switch (static_cast<UINT>(wParam) & 0xFFF0) {
        case SC_CLOSE:
            // Sent as a message instead of destroying the window directly, so that OnClose or a
            // map entry can still refuse.
            SendMessage(WM_CLOSE);
            break;
        case SC_MINIMIZE:
            ShowWindow(SW_MINIMIZE);
            break;
        case SC_MAXIMIZE:
            ShowWindow(SW_SHOWMAXIMIZED);
            break;
        case SC_RESTORE:
            ShowWindow(SW_RESTORE);
            break;
        default:
            break;
        }
        return 0;
    case WM_SETTEXT:
        if (d) {
            // The record holds the text for every window, and a null pointer counts as empty text.
            // Only a top-level widget has a title to update; showing the text of a child is not
            // done here.
            d->text = lParam ? reinterpret_cast<const char*>(lParam) : "";
            if (d->widget && d->widget->isWindow())
                d->widget->setWindowTitle(QString::fromStdString(d->text));
        }
        return TRUE;
    case WM_GETTEXTLENGTH:
        // The terminating zero is not counted, so a buffer for WM_GETTEXT needs one byte more than
        // this.
        return d ? static_cast<LRESULT>(d->text.size()) : 0;
    case WM_GETTEXT: {
        // A size of 0 has to be refused here, because wParam - 1 below would wrap round to a huge
        // count.
        if (!d || wParam == 0 || !lParam)
            return 0;
        // wParam is the buffer size including the terminating zero. With the text "Hello" and a
        // size of 4, n is min(5, 3) = 3, the buffer receives "Hel" and a zero, and the answer is
        // 3. The cut is made by bytes, not by characters.
        const size_t n = std::min<size_t>(d->text.size(), wParam - 1);
        std::memcpy(reinterpret_cast<char*>(lParam), d->text.data(), n);
        reinterpret_cast<char*>(lParam)[n] = '\0';
        return static_cast<LRESULT>(n);
    }
    case WM_ERASEBKGND:
        // A dialog asks itself for its background brush first (a hollow one leaves it unerased).
        if (d && d->ctlColor == static_cast<int>(CTLCOLOR_DLG) && wParam) {
            auto* dc = reinterpret_cast<CDC*>(wParam);
            if (const HBRUSH brush = reinterpret_cast<HBRUSH>(
                    ::SendMessage(self, WM_CTLCOLORDLG, wParam, LparamFromHwnd(self)))) {
                CRect r;
                GetClientRect(&r);
                if (!CBrush::FromHandle(brush)->IsHollow())
                    dc->FillRect(&r, CBrush::FromHandle(brush));
                // Answers 1 for a hollow brush too, so that the background colour below is not
                // painted over what the dialog wanted left alone.
                return 1;
            }
            // Asking for the brush ran handlers, which may have destroyed the window.
            d = HandleTable::Data(self);
        }
        // A background of 0 or more is a system colour index; a negative one means that the window
        // has no background colour of its own and the erase is answered with 0.
        if (d && d->background >= 0 && wParam) {
            CRect r;
            GetClientRect(&r);
            reinterpret_cast<CDC*>(wParam)->FillSolidRect(&r, GetSysColor(d->background));
            return 1;
        }
        return 0;
    default:
        return 0;
    }
}

// Runs the default processing of the message being answered.
LRESULT CWnd::Default() {
    ui::WindowData* d = Data();
    // Without a message on the event stack there is nothing to process, and the answer is 0.
    if (!d || d->eventStack.empty())
        return 0;
    // Copied, because the processing may change the stack or destroy the window that holds it. The
    // parameters are those the message arrived with: changing the arguments inside a handler has
    // no effect on what Default passes on.
    const ui::QtEventContext ctx = d->eventStack.back();
    return DefWindowProc(ctx.message, ctx.wParam, ctx.lParam);
}

BOOL CWnd::PreTranslateMessage(MSG*) {
    return FALSE;
}

BOOL CWnd::OnCommand(WPARAM wParam, LPARAM) {
    // The low word is the command id and the high word the notification code: 0x00010064 is id 100
    // with code 1.
    return DispatchCommandMap(LOWORD(wParam), HIWORD(wParam));
}

BOOL CWnd::OnNotify(WPARAM, LPARAM lParam, LRESULT* result) {
    auto* hdr = reinterpret_cast<NMHDR*>(lParam);
    return hdr ? DispatchNotifyMap(hdr, result) : FALSE;
}

// Runs on the control that sent the notification, called from the parent's OnWndMsg, OnDrawItem
// and OnMeasureItem. TRUE stops the parent from handling it as well. The base version knows only
// WM_NOTIFY and WM_COMMAND; a control that draws or measures itself must override this.
BOOL CWnd::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    if (message == WM_NOTIFY) {
        auto* hdr = reinterpret_cast<NMHDR*>(lParam);
        for (const NotifyEntry& e : m_notifyMap) {
            // Only the code is compared, since a reflected entry belongs to this control and needs
            // no id.
            if (e.reflect && e.code == hdr->code) {
                NotifyHandler handler = e.handler;
                LRESULT r = 0;
                handler(hdr, &r);
                if (result)
                    *result = r;
                return TRUE;
            }
        }
    } else if (message == WM_COMMAND) {
        for (const auto& [code, handler] : m_controlReflectMap) {
            if (code == HIWORD(wParam)) {
                // Copied before the call so that the handler may change the map it is stored in.
                // The result is left untouched for a command.
                auto fn = handler;
                fn();
                return TRUE;
            }
        }
    }
    return FALSE;
}

BOOL CWnd::DispatchCommandMap(UINT id, UINT code) {
    for (const CommandEntry& e : m_commandMap) {
        if (id < e.firstId || id > e.lastId)
            continue;
        // A plain entry takes codes 0 and 1 and skips other notifications, while a control entry
        // needs its exact code. For id 100, code 0 fits both MapCommand and MapControl with code
        // 0, and the one registered first wins; code 0x300 fits only a MapControl entry for that
        // code.
        if (e.code < 0 ? code > 1 : static_cast<UINT>(e.code) != code)
            continue;
        auto handler = e.handler;
        handler(id);
        return TRUE;
    }
    return FALSE;
}

BOOL CWnd::DispatchNotifyMap(NMHDR* hdr, LRESULT* result) {
    for (const NotifyEntry& e : m_notifyMap) {
        // Reflected entries are skipped here: they concern what this window sends to its parent,
        // not what its children send to it.
        if (!e.reflect && e.code == hdr->code && e.id == hdr->idFrom) {
            NotifyHandler handler = e.handler;
            LRESULT r = 0;
            handler(hdr, &r);
            if (result)
                *result = r;
            return TRUE;
        }
    }
    return FALSE;
}

void CWnd::MapMessage(UINT message, MessageHandler handler) {
    // Entries are appended and searched from the front, so one added by a base class constructor
    // takes precedence over a later one from a derived class.
    m_messageMap.push_back({message, std::move(handler)});
}

void CWnd::MapCommand(UINT id, std::function<void()> handler) {
    // The range holds a single id, and the wrapper drops the id because the handler takes none.
    m_commandMap.push_back({id, id, -1, [h = std::move(handler)](UINT) { h(); }});
}

void CWnd::MapCommandRange(UINT firstId, UINT lastId, std::function<void(UINT)> handler) {
    // Both ends belong to the range, and the handler receives the id that was actually chosen.
    m_commandMap.push_back({firstId, lastId, -1, std::move(handler)});
}

void CWnd::MapControl(UINT code, UINT id, std::function<void()> handler) {
    m_commandMap.push_back({id, id, static_cast<int>(code), [h = std::move(handler)](UINT) { h(); }});
}

void CWnd::MapNotify(UINT code, UINT id, NotifyHandler handler) {
    m_notifyMap.push_back({code, id, false, std::move(handler)});
}

void CWnd::MapNotifyReflect(UINT code, NotifyHandler handler) {
    // The id 0 only fills the field; OnChildNotify does not look at it.
    m_notifyMap.push_back({code, 0, true, std::move(handler)});
}

void CWnd::MapControlReflect(UINT code, std::function<void()> handler) {
    m_controlReflectMap.emplace_back(code, std::move(handler));
}

// --- default handlers ---
int CWnd::OnCreate(LPCREATESTRUCT) {
    return 0;
}
void CWnd::OnDestroy() {
    Default();
}
void CWnd::OnClose() {
    // Names the message itself instead of using Default, so calling OnClose directly also closes
    // the window when no such event is being answered.
    DefWindowProc(WM_CLOSE, 0, 0);
}
void CWnd::OnPaint() {
    Default();
}
BOOL CWnd::OnEraseBkgnd(CDC* dc) {
    // Passes on the dc it was given, so an override can call the base version with a different
    // one.
    return static_cast<BOOL>(DefWindowProc(WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0));
}
void CWnd::OnTimer(UINT_PTR) {
    Default();
}
void CWnd::OnSize(UINT, int, int) {
    Default();
}
void CWnd::OnMove(int, int) {
    Default();
}
void CWnd::OnShowWindow(BOOL, UINT) {
    Default();
}
void CWnd::OnGetMinMaxInfo(MINMAXINFO*) {
    Default();
}
void CWnd::OnEnable(BOOL) {
    Default();
}
void CWnd::OnSetFocus(CWnd*) {
    Default();
}
void CWnd::OnKillFocus(CWnd*) {
    Default();
}
void CWnd::OnLButtonDown(UINT, CPoint) {
    Default();
}
void CWnd::OnLButtonUp(UINT, CPoint) {
    Default();
}
void CWnd::OnLButtonDblClk(UINT, CPoint) {
    Default();
}
void CWnd::OnRButtonDown(UINT, CPoint) {
    Default();
}
void CWnd::OnRButtonUp(UINT, CPoint) {
    Default();
}
void CWnd::OnMouseMove(UINT, CPoint) {
    Default();
}
BOOL CWnd::OnMouseWheel(UINT, short, CPoint) {
    Default();
    // Reported as handled whatever the default processing answered.
    return TRUE;
}
void CWnd::OnKeyDown(UINT, UINT, UINT) {
    Default();
}
void CWnd::OnKeyUp(UINT, UINT, UINT) {
    Default();
}
void CWnd::OnChar(UINT, UINT, UINT) {
    Default();
}
void CWnd::OnHScroll(UINT, UINT, CScrollBar*) {
    Default();
}
void CWnd::OnVScroll(UINT, UINT, CScrollBar*) {
    Default();
}
void CWnd::OnCaptureChanged(CWnd*) {
    Default();
}
void CWnd::OnContextMenu(CWnd*, CPoint) {
    Default();
}
HBRUSH CWnd::OnCtlColor(CDC*, CWnd*, UINT) {
    // The default answer is an integer holding the brush handle; 0 becomes the null brush.
    return reinterpret_cast<HBRUSH>(Default());
}
BOOL CWnd::OnSetCursor(CWnd*, UINT, UINT) {
    return static_cast<BOOL>(Default());
}

// Owner-drawn controls draw themselves: the parent hands the drawing back to the control.
void CWnd::OnDrawItem(int, LPDRAWITEMSTRUCT dis) {
    if (dis)
        if (CWnd* child = FromHandle(dis->hwndItem); child && child != this) {
            LRESULT r = 0;
            if (child->OnChildNotify(WM_DRAWITEM, static_cast<WPARAM>(dis->CtlID),
                                     reinterpret_cast<LPARAM>(dis), &r))
                return;
        }
    Default();
}

void CWnd::OnMeasureItem(int id, LPMEASUREITEMSTRUCT mis) {
    // The control is found by its id, in contrast to OnDrawItem, which uses the window handle in
    // its record.
    if (mis)
        if (CWnd* child = GetDlgItem(id); child && child != this) {
            LRESULT r = 0;
            if (child->OnChildNotify(WM_MEASUREITEM, static_cast<WPARAM>(id), reinterpret_cast<LPARAM>(mis),
                                     &r))
                return;
        }
    Default();
}

// --- sending and posting ---
LRESULT CWnd::SendMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    // Goes through the handle rather than straight to WindowProc, so that a call from a worker
    // thread is carried to the UI thread. Without a window the answer is 0.
    return ::SendMessage(m_hWnd, message, wParam, lParam);
}

BOOL CWnd::PostMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    return ::PostMessage(m_hWnd, message, wParam, lParam);
}

LRESULT CWnd::SendDlgItemMessage(int id, UINT message, WPARAM wParam, LPARAM lParam) {
    CWnd* item = GetDlgItem(id);
    // A missing control answers 0, which the caller cannot tell from a real answer of 0.
    return item ? item->SendMessage(message, wParam, lParam) : 0;
}

void CWnd::SendMessageToDescendants(UINT message, WPARAM wParam, LPARAM lParam, BOOL deep) {
    // Each child gets the message before its own children do. With deep FALSE only the direct
    // children are reached.
    for (CWnd* child : GetChildren()) {
        child->SendMessage(message, wParam, lParam);
        if (deep)
            child->SendMessageToDescendants(message, wParam, lParam, TRUE);
    }
}

// Both go through the message core: a post is queued for the UI thread, a send from a worker waits
// for the UI thread's answer (0 when its loop has ended).
BOOL PostMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (!HandleTable::IsWindow(hwnd))
        return FALSE;
    return plat::PostToTarget(HandleTable::TargetOf(hwnd), message, wParam, lParam) ? TRUE : FALSE;
}

LRESULT SendMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    // A handle that is already gone is ignored and gives 0, so late senders need no check of their
    // own.
    if (!HandleTable::IsWindow(hwnd))
        return 0;
    return plat::SendToTarget(HandleTable::TargetOf(hwnd), message, wParam, lParam);
}

// --- dialog item helpers ---
void CWnd::SetDlgItemText(int id, std::string_view text) {
    if (CWnd* item = GetDlgItem(id))
        item->SetWindowText(text);
}

int CWnd::GetDlgItemText(int id, std::string& text) const {
    // Cleared first, so a missing control leaves an empty text and a length of 0 instead of the
    // caller's old contents.
    text.clear();
    if (CWnd* item = GetDlgItem(id))
        item->GetWindowText(text);
    return static_cast<int>(text.size());
}

std::string CWnd::GetDlgItemText(int id) const {
    std::string text;
    GetDlgItemText(id, text);
    return text;
}

void CWnd::SetDlgItemInt(int id, UINT value, BOOL isSigned) {
    // The same bits print differently: 0xFFFFFFFF gives "-1" when signed and "4294967295" when
    // not.
    SetDlgItemText(id, isSigned ? std::to_string(static_cast<int>(value)) : std::to_string(value));
}

// Reads a whole number the way the dialog manager does: blanks around it allowed, nothing else.
UINT CWnd::GetDlgItemInt(int id, BOOL* translated, BOOL isSigned) const {
    // Take " -42 " as signed: i starts at 1, the minus sets negative, the digits build 42, the
    // trailing blank is accepted, and the result is -42 as a UINT, 0xFFFFFFD6. A plus sign or a
    // tab makes the text invalid.
    const std::string text = GetDlgItemText(id);
    size_t i = text.find_first_not_of(' ');
    bool ok = i != std::string::npos;
    bool negative = false;
    // When unsigned is asked for, the minus is not consumed, so no digit is found and the text is
    // refused.
    if (ok && isSigned && text[i] == '-') {
        negative = true;
        ++i;
    }
    long long value = 0;
    size_t digits = 0;
    while (ok && i < text.size() && text[i] >= '0' && text[i] <= '9') {
        value = value * 10 + (text[i] - '0');
        ++i;
        ++digits;
        // Stopping as soon as the value passes 32 bits keeps the next multiplication by ten far
        // from overflowing the long long, however many digits follow.
        if (value > 0xFFFFFFFFLL)
            ok = false;
    }
    // Refuses a lone "-", which has no digits, and "12a", where something other than blanks
    // follows the number.
    if (ok && (digits == 0 || text.find_first_not_of(' ', i) != std::string::npos))
        ok = false;
    // The limits differ by one between the signs: -2147483648 is accepted, 2147483648 is not.
    if (ok && isSigned && (negative ? -value < INT32_MIN : value > INT32_MAX))
        ok = false;
    // The flag is optional, but without it a failed reading looks the same as the number 0.
    if (translated)
        *translated = ok ? TRUE : FALSE;
    if (!ok)
        return 0;
    return static_cast<UINT>(negative ? -value : value);
}

void CWnd::CheckDlgButton(int id, UINT check) {
    SendDlgItemMessage(id, BM_SETCHECK, check, 0);
}

UINT CWnd::IsDlgButtonChecked(int id) const {
    // The cast is needed only because SendDlgItemMessage is not const. A missing control counts as
    // unchecked.
    return static_cast<UINT>(const_cast<CWnd*>(this)->SendDlgItemMessage(id, BM_GETCHECK, 0, 0));
}

void CWnd::CheckRadioButton(int firstId, int lastId, int checkId) {
    // Every id from first to last gets a message: for 10 to 12 with 11 chosen, the states sent are
    // 0, 1, 0. A checkId outside the range clears the whole group.
    for (int id = firstId; id <= lastId; ++id)
        CheckDlgButton(id, id == checkId ? 1 : 0);
}

int CWnd::GetCheckedRadioButton(int firstId, int lastId) const {
    // The lowest checked id wins, and any state other than 0 counts as checked. The answer 0 means
    // that none is.
    for (int id = firstId; id <= lastId; ++id)
        if (IsDlgButtonChecked(id))
            return id;
    return 0;
}

int CWnd::MessageBox(std::string_view text, const char* caption, UINT type) {
    return ::MessageBox(m_hWnd, text, caption, type);
}
