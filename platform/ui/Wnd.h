// The window base of the class library's model: a window with a handle, a control id and a
// parent, answering messages through overridable handlers and per-object message maps. Each
// window stands on a Qt widget; a worker thread that calls a window is carried to the UI thread.
#pragma once

#include "platform/ui/Geometry.h"
#include "platform/ui/Messages.h"
#include "platform/ui/Styles.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

class CDC;
class CFont;
class CScrollBar;
class QWidget;
class QObject;
class QEvent;

namespace ui {
struct WindowData;
class EventBridge;
} // namespace ui

class CWnd {
public:
    CWnd();
    virtual ~CWnd();
    CWnd(const CWnd&) = delete;
    CWnd& operator=(const CWnd&) = delete;

    HWND m_hWnd = nullptr;
    HWND GetSafeHwnd() const { return m_hWnd; }
    operator HWND() const { return m_hWnd; }
    // The object that answers the handle's messages; null for a handle that is gone.
    static CWnd* FromHandle(HWND hwnd);

    // Markers of z-order places for SetWindowPos.
    static const CWnd wndTop;
    static const CWnd wndBottom;
    static const CWnd wndTopMost;
    static const CWnd wndNoTopMost;

    // --- creation and destruction ---
    // A window of the layer's own class, painted by its handlers. The class name is informative.
    // Not virtual: controls and dialogs declare Create forms of their own, which would hide it.
    BOOL Create(const char* className, const char* windowName, DWORD style, const RECT& rect, CWnd* parent,
                UINT id);
    BOOL CreateEx(DWORD exStyle, const char* className, const char* windowName, DWORD style, const RECT& rect,
                  CWnd* parent, UINT id);
    // This object takes over the messages of an existing window (a control of a dialog).
    BOOL SubclassWindow(HWND hwnd);
    BOOL SubclassDlgItem(UINT id, CWnd* parent);
    HWND UnsubclassWindow();
    virtual BOOL DestroyWindow();

    // --- identity and family ---
    int GetDlgCtrlID() const;
    int SetDlgCtrlID(int id);
    CWnd* GetParent() const;
    CWnd* SetParent(CWnd* newParent);
    CWnd* GetDlgItem(int id) const;
    HWND GetDlgItemHwnd(int id) const;
    // Child windows in creation order.
    std::vector<CWnd*> GetChildren() const;
    CWnd* GetTopLevelParent() const;

    // --- state and placement ---
    BOOL ShowWindow(int cmdShow);
    BOOL IsWindowVisible() const;
    BOOL EnableWindow(BOOL enable = TRUE);
    BOOL IsWindowEnabled() const;
    void MoveWindow(int x, int y, int width, int height, BOOL repaint = TRUE);
    void MoveWindow(LPCRECT rect, BOOL repaint = TRUE);
    BOOL SetWindowPos(const CWnd* insertAfter, int x, int y, int cx, int cy, UINT flags);
    void GetClientRect(LPRECT rect) const;
    void GetWindowRect(LPRECT rect) const;
    void ClientToScreen(LPPOINT point) const;
    void ClientToScreen(LPRECT rect) const;
    void ScreenToClient(LPPOINT point) const;
    void ScreenToClient(LPRECT rect) const;
    void CenterWindow(CWnd* alternateOwner = nullptr);
    void BringWindowToTop();
    BOOL SetForegroundWindow();
    BOOL IsIconic() const;

    // --- text, font and style ---
    void SetWindowText(std::string_view text);
    void GetWindowText(std::string& text) const;
    std::string GetWindowText() const;
    int GetWindowTextLength() const;
    void SetFont(CFont* font, BOOL redraw = TRUE);
    CFont* GetFont() const;
    DWORD GetStyle() const;
    DWORD GetExStyle() const;
    BOOL ModifyStyle(DWORD remove, DWORD add, UINT flags = 0);
    BOOL ModifyStyleEx(DWORD remove, DWORD add, UINT flags = 0);
    // The window's icon (big: title bar and task switcher; small: caption); answers the previous.
    HICON SetIcon(HICON icon, BOOL bigIcon);
    HICON GetIcon(BOOL bigIcon) const;

    // --- focus, capture, painting ---
    CWnd* SetFocus();
    static CWnd* GetFocus();
    CWnd* SetCapture();
    static CWnd* GetCapture();
    void Invalidate(BOOL erase = TRUE);
    void InvalidateRect(LPCRECT rect, BOOL erase = TRUE);
    void ValidateRect(LPCRECT rect);
    void UpdateWindow();
    BOOL RedrawWindow(LPCRECT rect = nullptr, void* region = nullptr,
                      UINT flags = RDW_INVALIDATE | RDW_ERASE);
    CDC* GetDC();
    int ReleaseDC(CDC* dc);

    // --- messages and timers ---
    LRESULT SendMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
    BOOL PostMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
    LRESULT SendDlgItemMessage(int id, UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
    void SendMessageToDescendants(UINT message, WPARAM wParam = 0, LPARAM lParam = 0, BOOL deep = TRUE);
    UINT_PTR SetTimer(UINT_PTR id, UINT elapseMs, void* unused = nullptr);
    BOOL KillTimer(UINT_PTR id);

    // --- dialog item helpers ---
    void SetDlgItemText(int id, std::string_view text);
    int GetDlgItemText(int id, std::string& text) const;
    std::string GetDlgItemText(int id) const;
    void SetDlgItemInt(int id, UINT value, BOOL isSigned = TRUE);
    UINT GetDlgItemInt(int id, BOOL* translated = nullptr, BOOL isSigned = TRUE) const;
    void CheckDlgButton(int id, UINT check);
    UINT IsDlgButtonChecked(int id) const;
    void CheckRadioButton(int firstId, int lastId, int checkId);
    int GetCheckedRadioButton(int firstId, int lastId) const;
    int MessageBox(std::string_view text, const char* caption = nullptr, UINT type = MB_OK);

    // --- message routing ---
    virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    virtual BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);
    virtual LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    // Hands the message being answered to the widget's own handling (the default processing).
    LRESULT Default();
    virtual BOOL PreTranslateMessage(MSG* msg);
    virtual BOOL OnCommand(WPARAM wParam, LPARAM lParam);
    virtual BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result);
    // A notification of this control to its parent, offered to the control first (reflection).
    virtual BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);

    // The widget of the window (UI thread only); null without a window.
    QWidget* GetWidget() const;

protected:
    // Builds the window's widget; the controls build their Qt widgets here and install their
    // class procedure on the window (see ui::ClassProc) once it has its handle (AttachClass).
    virtual QWidget* CreateWidget(QWidget* parentWidget, DWORD style, DWORD exStyle);
    virtual void AttachClass() {}
    // Makes a window of a widget built elsewhere (a Qt dialog): it gets a handle, the parent and
    // id, and its events reach this object. The widget goes with the window.
    BOOL AdoptWidget(QWidget* widget, CWnd* parent, UINT id, DWORD style);
    // Called after this object has taken over an existing window.
    virtual void PreSubclassWindow() {}
    // Called when the window is gone; an object that owns itself deletes itself here.
    virtual void PostNcDestroy() {}

    // --- handlers of the standard messages; the base versions do the default processing ---
    virtual int OnCreate(LPCREATESTRUCT cs);
    virtual void OnDestroy();
    virtual void OnClose();
    virtual void OnPaint();
    virtual BOOL OnEraseBkgnd(CDC* dc);
    virtual void OnTimer(UINT_PTR id);
    virtual void OnSize(UINT type, int cx, int cy);
    virtual void OnMove(int x, int y);
    virtual void OnShowWindow(BOOL show, UINT status);
    // A top-level window is asked for its size limits; the record holds the current ones.
    virtual void OnGetMinMaxInfo(MINMAXINFO* mmi);
    virtual void OnEnable(BOOL enable);
    virtual void OnSetFocus(CWnd* oldWnd);
    virtual void OnKillFocus(CWnd* newWnd);
    virtual void OnLButtonDown(UINT flags, CPoint point);
    virtual void OnLButtonUp(UINT flags, CPoint point);
    virtual void OnLButtonDblClk(UINT flags, CPoint point);
    virtual void OnRButtonDown(UINT flags, CPoint point);
    virtual void OnRButtonUp(UINT flags, CPoint point);
    virtual void OnMouseMove(UINT flags, CPoint point);
    virtual BOOL OnMouseWheel(UINT flags, short delta, CPoint point);
    virtual void OnKeyDown(UINT ch, UINT repeat, UINT flags);
    virtual void OnKeyUp(UINT ch, UINT repeat, UINT flags);
    virtual void OnChar(UINT ch, UINT repeat, UINT flags);
    virtual void OnHScroll(UINT code, UINT pos, CScrollBar* scrollBar);
    virtual void OnVScroll(UINT code, UINT pos, CScrollBar* scrollBar);
    virtual void OnCaptureChanged(CWnd* wnd);
    virtual void OnDrawItem(int id, LPDRAWITEMSTRUCT dis);
    virtual void OnMeasureItem(int id, LPMEASUREITEMSTRUCT mis);
    // The right button was released over wnd (or Shift+F10 pressed: point -1, -1); by default a
    // child hands the request on to its parent.
    virtual void OnContextMenu(CWnd* wnd, CPoint point);
    // A control (or this dialog, kind CTLCOLOR_DLG) is about to paint: set its text colour and
    // background mode on dc and answer the brush of its background; null keeps its own look.
    virtual HBRUSH OnCtlColor(CDC* dc, CWnd* wnd, UINT ctlColor);
    // The mouse moved over wnd: answer TRUE when the cursor was set; by default a child asks its
    // parent first, then the arrow is shown.
    virtual BOOL OnSetCursor(CWnd* wnd, UINT hitTest, UINT message);

    // --- message maps, filled by a class's constructor ---
    using MessageHandler = std::function<LRESULT(WPARAM, LPARAM)>;
    using NotifyHandler = std::function<void(NMHDR*, LRESULT*)>;
    void MapMessage(UINT message, MessageHandler handler);
    // A command from a menu, an accelerator or a button click (notification code 0 or 1).
    void MapCommand(UINT id, std::function<void()> handler);
    void MapCommandRange(UINT firstId, UINT lastId, std::function<void(UINT)> handler);
    // A control's command notification with the given code.
    void MapControl(UINT code, UINT id, std::function<void()> handler);
    void MapNotify(UINT code, UINT id, NotifyHandler handler);
    // Notifications this control sends to its parent, answered by the control itself.
    void MapNotifyReflect(UINT code, NotifyHandler handler);
    void MapControlReflect(UINT code, std::function<void()> handler);

    template <class T> void MapMessage(UINT message, LRESULT (T::*fn)(WPARAM, LPARAM)) {
        MapMessage(message, [this, fn](WPARAM w, LPARAM l) { return (static_cast<T*>(this)->*fn)(w, l); });
    }
    template <class T> void MapCommand(UINT id, void (T::*fn)()) {
        MapCommand(id, [this, fn] { (static_cast<T*>(this)->*fn)(); });
    }
    template <class T> void MapControl(UINT code, UINT id, void (T::*fn)()) {
        MapControl(code, id, [this, fn] { (static_cast<T*>(this)->*fn)(); });
    }
    template <class T> void MapNotify(UINT code, UINT id, void (T::*fn)(NMHDR*, LRESULT*)) {
        MapNotify(code, id, [this, fn](NMHDR* h, LRESULT* r) { (static_cast<T*>(this)->*fn)(h, r); });
    }

    ui::WindowData* Data() const;

private:
    friend class ui::EventBridge;
    explicit CWnd(HWND marker);
    BOOL DispatchCommandMap(UINT id, UINT code);
    BOOL DispatchNotifyMap(NMHDR* hdr, LRESULT* result);

    struct MessageEntry {
        UINT message;
        MessageHandler handler;
    };
    struct CommandEntry {
        UINT firstId;
        UINT lastId;
        int code; // -1: a plain command (code 0 or 1)
        std::function<void(UINT)> handler;
    };
    struct NotifyEntry {
        UINT code;
        UINT id;
        bool reflect;
        NotifyHandler handler;
    };
    std::vector<MessageEntry> m_messageMap;
    std::vector<CommandEntry> m_commandMap;
    std::vector<NotifyEntry> m_notifyMap;
    std::vector<std::pair<UINT, std::function<void()>>> m_controlReflectMap;
};

// Window functions on handles: the messages may come from any thread.
BOOL PostMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT SendMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
BOOL IsWindow(HWND hwnd);
BOOL ReleaseCapture();
HWND GetCapture();
HWND GetFocus();
// Inside PreTranslateMessage: the input message is delivered to its window as usual (and no
// other window pre-translates it) when the handler dispatches it and answers TRUE.
BOOL TranslateMessage(const MSG* msg);
LRESULT DispatchMessage(const MSG* msg);
// Screen position of the mouse at the last mouse message (x in the low word, y in the high).
DWORD GetMessagePos();
// The mouse cursor's position on the screen.
BOOL GetCursorPos(LPPOINT point);
