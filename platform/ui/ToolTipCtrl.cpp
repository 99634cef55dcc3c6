/*
 * Shows a short text in a frameless label when the mouse rests on a registered tool. AddTool puts
 * an event filter on the tool's widgets; the filter and RelayEvent both end in MouseOver, which
 * finds the tool under the point and starts the initial timer. OnTimer then calls Show and starts
 * the pop-up timer, while Pop hides the label and stops both timers. The shared state keeps the
 * hovered and the shown tool as indices into the tool list, with -1 for none. Tracking tools skip
 * the mouse path and are shown through TrackActivate. Create must succeed before AddTool accepts a
 * tool.
 */
#include "platform/ui/ToolTipCtrl.h"

#include "platform/ui/ControlSupport.h"
#include "platform/ui/EventBridge.h"
#include "platform/ui/Gdi.h"
#include "platform/ui/HandleTable.h"
#include "platform/ui/UiThread.h"

#include <QEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>

#include <algorithm>
#include <vector>

namespace {

// Tips show a little below the mouse, clear of the pointer.
constexpr int kBelowPointer = 20;
constexpr int kMargin = 5;
constexpr int kDefaultInitialMs = 500;

QColor ToQColor(COLORREF c) {
    return QColor(GetRValue(c), GetGValue(c), GetBValue(c));
}

} // namespace

namespace ui {

// A tool is known by its window and id together, so one window can hold several rectangles under
// different ids. The text is a copy; the caller's string is not needed after AddTool.
struct Tool {
    HWND hwnd;
    UINT_PTR id;
    CRect rect;
    UINT flags;
    std::string text;
};

// Watches a tool window's own mouse moves and presses for its tooltip.
class ToolWatch : public QObject {
public:
    ToolWatch(CToolTipCtrl* tip, HWND tool, QObject* parent) : QObject(parent), m_tip(tip), m_tool(tool) {}
    // Set to null by the tip's destructor; the filter then does nothing.
    CToolTipCtrl* m_tip;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (!m_tip)
            return false;
        // Looked up anew for each event, because the tool window may have lost its widget since
        // AddTool.
        WindowData* d = HandleTable::Data(m_tool);
        if (!d || !d->widget)
            return false;
        switch (event->type()) {
        case QEvent::MouseMove:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick: {
            auto* me = static_cast<QMouseEvent*>(event);
            QPoint p = me->position().toPoint();
            // An event of an inner input widget, such as a viewport, carries that widget's
            // coordinates, so the point is first mapped to the tool's outer widget.
            if (auto* w = qobject_cast<QWidget*>(watched); w && w != d->widget.data())
                p = w->mapTo(d->widget.data(), p);
            else if (d->widget->childAt(p))
                break; // over a child window: the mouse is the child's, whatever Qt passes up
            // Tool rectangles are in client coordinates, which can start away from the widget's
            // own corner.
            p -= EventBridge::ClientOrigin(d->widget.data());
            m_tip->MouseOver(m_tool, CPoint(p.x(), p.y()), event->type() != QEvent::MouseMove);
            break;
        }
        case QEvent::Leave:
        case QEvent::Hide:
            m_tip->MouseOver(nullptr, CPoint(), false);
            break;
        default:
            break;
        }
        // The filter only watches: returning false lets the tool handle the event as usual.
        return false;
    }

private:
    HWND m_tool;
};

struct ToolTipState {
    // hover and shown are positions in this vector, so erasing a tool changes which tool a later
    // index names.
    std::vector<Tool> tools;
    std::vector<QPointer<ToolWatch>> watches;
    bool active = true;
    int initialMs = kDefaultInitialMs;
    // The defaults keep the ratios of TTDT_AUTOMATIC: 500 ms to show, 5000 ms until the tip goes,
    // 100 ms when moving on from another tool's tip.
    int popMs = kDefaultInitialMs * 10;
    int reshowMs = kDefaultInitialMs / 5;
    COLORREF text = GetSysColor(COLOR_INFOTEXT);
    COLORREF back = GetSysColor(COLOR_INFOBK);
    int maxWidth = -1;
    // The tool under the mouse and where (on the screen); -1 none.
    long hover = -1;
    CPoint hoverPoint;
    CPoint hoverScreen;
    long shown = -1;
    CPoint trackPoint;

    long Find(HWND hwnd, UINT_PTR id) const {
        for (size_t i = 0; i < tools.size(); ++i)
            if (tools[i].hwnd == hwnd && tools[i].id == id)
                return static_cast<long>(i);
        return -1;
    }
};

} // namespace ui

CToolTipCtrl::CToolTipCtrl() : m_state(std::make_unique<ui::ToolTipState>()) {}

// Each watch is a child of its tool's widget, which may outlive the tip, so the watches are
// deleted here. A watch that went with its widget has left a null QPointer and is skipped.
CToolTipCtrl::~CToolTipCtrl() {
    for (auto& watch : m_state->watches)
        if (watch) {
            watch->m_tip = nullptr;
            delete watch.data();
        }
    // The window goes while m_state still exists, since members are destroyed after this body.
    DestroyWindow();
}

BOOL CToolTipCtrl::Create(CWnd* parent, DWORD style) {
    if (!CreateEx(WS_EX_TOPMOST | WS_EX_TOOLWINDOW, "tooltips_class32", nullptr, WS_POPUP | style,
                  CRect(0, 0, 0, 0), parent, 0))
        return FALSE;
    return ui::OnUiThread([&] {
        QWidget* w = GetWidget();
        w->setWindowFlags(Qt::ToolTip | Qt::FramelessWindowHint);
        w->hide();
        // Colours chosen before Create were only stored, as there was no widget to colour; they
        // reach the label here.
        SetTipTextColor(m_state->text);
        SetTipBkColor(m_state->back);
        return TRUE;
    });
}

QWidget* CToolTipCtrl::CreateWidget(QWidget* parentWidget, DWORD, DWORD) {
    auto* label = new QLabel(parentWidget);
    // Plain text keeps markup literal: a tip of "<b>" shows those three characters.
    label->setTextFormat(Qt::PlainText);
    label->setMargin(kMargin);
    label->setFrameShape(QFrame::Box);
    label->setAutoFillBackground(true);
    label->setAttribute(Qt::WA_ShowWithoutActivating);
    return label;
}

BOOL CToolTipCtrl::AddTool(CWnd* wnd, const char* text, LPCRECT rect, UINT_PTR toolId) {
    TOOLINFO info{sizeof(TOOLINFO),
                  TTF_SUBCLASS,
                  wnd ? wnd->m_hWnd : nullptr,
                  toolId,
                  rect ? *rect : RECT{0, 0, 0, 0},
                  text};
    return AddTool(info);
}

BOOL CToolTipCtrl::AddTool(const TOOLINFO& info) {
    return ui::OnUiThread([&]() -> BOOL {
        ui::WindowData* d = ui::HandleTable::Data(info.hwnd);
        // Refuses a tool before Create, for a window without a widget, or when the same window and
        // id are already registered.
        if (!m_hWnd || !d || !d->widget || m_state->Find(info.hwnd, info.uId) >= 0)
            return FALSE;
        m_state->tools.push_back(
            {info.hwnd, info.uId, CRect(info.rect), info.uFlags, info.lpszText ? info.lpszText : ""});
        // A tracking tool gets no watch, as its owner places it. For the others the filter is
        // installed whether or not TTF_SUBCLASS is set, on the widget and on each of its input
        // widgets.
        if (!(info.uFlags & TTF_TRACK)) {
            auto* watch = new ui::ToolWatch(this, info.hwnd, d->widget.data());
            d->widget->installEventFilter(watch);
            for (const QPointer<QWidget>& input : d->inputWidgets)
                if (input)
                    input->installEventFilter(watch);
            m_state->watches.push_back(watch);
        }
        return TRUE;
    });
}

void CToolTipCtrl::DelTool(CWnd* wnd, UINT_PTR toolId) {
    ui::OnUiThread([&] {
        const long i = m_state->Find(wnd ? wnd->m_hWnd : nullptr, toolId);
        if (i < 0)
            return;
        if (m_state->shown == i || m_state->hover == i)
            Pop();
        m_state->tools.erase(m_state->tools.begin() + i);
        m_state->hover = m_state->shown = -1;
    });
}

int CToolTipCtrl::GetToolCount() const {
    return ui::OnUiThread([&] { return static_cast<int>(m_state->tools.size()); });
}

void CToolTipCtrl::UpdateTipText(const char* text, CWnd* wnd, UINT_PTR toolId) {
    ui::OnUiThread([&] {
        const long i = m_state->Find(wnd ? wnd->m_hWnd : nullptr, toolId);
        if (i < 0)
            return;
        m_state->tools[static_cast<size_t>(i)].text = text ? text : "";
        // A visible tip takes the new text at once and is resized to fit; otherwise Show reads the
        // text when the tip next appears.
        if (m_state->shown == i)
            if (auto* label = qobject_cast<QLabel*>(GetWidget())) {
                label->setText(ui::ToQString(m_state->tools[static_cast<size_t>(i)].text));
                label->adjustSize();
            }
    });
}

std::string CToolTipCtrl::GetText(CWnd* wnd, UINT_PTR toolId) const {
    return ui::OnUiThread([&] {
        const long i = m_state->Find(wnd ? wnd->m_hWnd : nullptr, toolId);
        return i < 0 ? std::string() : m_state->tools[static_cast<size_t>(i)].text;
    });
}

void CToolTipCtrl::Activate(BOOL activate) {
    ui::OnUiThread([&] {
        m_state->active = activate != FALSE;
        if (!m_state->active)
            Pop();
    });
}

void CToolTipCtrl::RelayEvent(MSG* msg) {
    if (!msg)
        return;
    switch (msg->message) {
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
        // The message's point is already in client coordinates, as MouseOver expects. Anything but
        // a move counts as a press and ends the tip.
        MouseOver(msg->hwnd, CPoint(msg->lParam), msg->message != WM_MOUSEMOVE);
        break;
    default:
        break;
    }
}

void CToolTipCtrl::SetDelayTime(DWORD duration, int time) {
    ui::ToolTipState& s = *m_state;
    switch (duration) {
    case TTDT_AUTOMATIC:
        // A negative time restores the default. With 1000 the three delays become 1000, 10000 and
        // 200 ms.
        s.initialMs = time < 0 ? kDefaultInitialMs : time;
        s.popMs = s.initialMs * 10;
        s.reshowMs = s.initialMs / 5;
        break;
    case TTDT_INITIAL:
        s.initialMs = time < 0 ? kDefaultInitialMs : time;
        break;
    // A negative time derives the value from the present initial delay. Zero is kept, and OnTimer
    // then starts no pop-up timer, so the tip does not expire by itself.
    case TTDT_AUTOPOP:
        s.popMs = time < 0 ? s.initialMs * 10 : time;
        break;
    case TTDT_RESHOW:
        s.reshowMs = time < 0 ? s.initialMs / 5 : time;
        break;
    default:
        break;
    }
}

int CToolTipCtrl::GetDelayTime(DWORD duration) const {
    switch (duration) {
    case TTDT_INITIAL:
        return m_state->initialMs;
    case TTDT_AUTOPOP:
        return m_state->popMs;
    case TTDT_RESHOW:
        return m_state->reshowMs;
    default:
        return 0;
    }
}

void CToolTipCtrl::SetTipTextColor(COLORREF color) {
    m_state->text = color;
    ui::OnUiThread([&] {
        if (QWidget* w = GetWidget()) {
            QPalette p = w->palette();
            // QLabel draws its text in the WindowText role; the background setter changes the
            // Window role.
            p.setColor(QPalette::WindowText, ToQColor(color));
            w->setPalette(p);
        }
    });
}

void CToolTipCtrl::SetTipBkColor(COLORREF color) {
    m_state->back = color;
    ui::OnUiThread([&] {
        if (QWidget* w = GetWidget()) {
            QPalette p = w->palette();
            p.setColor(QPalette::Window, ToQColor(color));
            w->setPalette(p);
        }
    });
}

COLORREF CToolTipCtrl::GetTipTextColor() const {
    return m_state->text;
}

COLORREF CToolTipCtrl::GetTipBkColor() const {
    return m_state->back;
}

int CToolTipCtrl::SetMaxTipWidth(int width) {
    // Returns the former limit, -1 at the start. A positive width turns on word wrap; zero or less
    // lifts the limit and keeps each line whole.
    const int old = m_state->maxWidth;
    m_state->maxWidth = width;
    ui::OnUiThread([&] {
        if (auto* label = qobject_cast<QLabel*>(GetWidget())) {
            label->setWordWrap(width > 0);
            label->setMaximumWidth(width > 0 ? width : QWIDGETSIZE_MAX);
        }
    });
    return old;
}

void CToolTipCtrl::Pop() {
    ui::OnUiThread([&] {
        // Both timers stop, so a pending show cannot bring the tip back after it was dismissed.
        // hover is left as it is.
        KillTimer(kInitialTimer);
        KillTimer(kPopTimer);
        m_state->shown = -1;
        if (QWidget* w = GetWidget())
            w->hide();
    });
}

void CToolTipCtrl::TrackActivate(BOOL activate, CWnd* wnd, UINT_PTR toolId) {
    ui::OnUiThread([&] {
        const long i = m_state->Find(wnd ? wnd->m_hWnd : nullptr, toolId);
        if (!activate || i < 0 || !m_state->active) {
            // Deactivating a tool other than the shown one leaves the shown tip alone.
            if (!activate && m_state->shown == i)
                Pop();
            return;
        }
        Show(static_cast<size_t>(i), m_state->trackPoint);
    });
}

void CToolTipCtrl::TrackPosition(int x, int y) {
    ui::OnUiThread([&] {
        // The point is kept even while nothing shows, so a position set before TrackActivate is
        // where the tip appears.
        m_state->trackPoint = CPoint(x, y);
        if (QWidget* w = GetWidget(); w && m_state->shown >= 0)
            w->move(x, y);
    });
}

std::string CToolTipCtrl::ShownText() const {
    return ui::OnUiThread([&] {
        auto* label = qobject_cast<QLabel*>(GetWidget());
        return label && label->isVisible() ? ui::ToStd(label->text()) : std::string();
    });
}

// The mouse moved over (or pressed a button in) a window; null: it left the tools.
void CToolTipCtrl::MouseOver(HWND hwnd, CPoint client, bool button) {
    ui::ToolTipState& s = *m_state;
    if (!m_hWnd)
        return;
    long over = -1;
    for (size_t i = 0; i < s.tools.size() && hwnd; ++i) {
        const ui::Tool& t = s.tools[i];
        if (t.hwnd != hwnd || (t.flags & TTF_TRACK))
            continue;
        // PtInRect leaves out the right and bottom edges: a rectangle 0,0,10,10 holds 9,9 but not
        // 10,10. Where rectangles overlap, the tool added first wins.
        if (t.rect.IsRectEmpty() || t.rect.PtInRect(client)) {
            over = static_cast<long>(i);
            break;
        }
    }
    if (button || over < 0) {
        // A press or leaving the tools ends the tip and the wait for it.
        s.hover = -1;
        // A tracking tip stays, since a press or the mouse leaving must not end what its owner
        // shows.
        if (s.shown >= 0 && !(s.tools[static_cast<size_t>(s.shown)].flags & TTF_TRACK))
            Pop();
        KillTimer(kInitialTimer);
        return;
    }
    // The same move can arrive more than once, from RelayEvent and the watch or from two watches
    // on one window. Dropping repeats keeps them from restarting the delay.
    if (over == s.hover && client == s.hoverPoint)
        return;
    const bool moved = over != s.hover;
    s.hover = over;
    s.hoverPoint = client;
    POINT screen = client;
    if (CWnd* tool = CWnd::FromHandle(hwnd))
        tool->ClientToScreen(&screen);
    s.hoverScreen = screen;
    if (s.shown == over)
        return; // the tip stays while the mouse moves on its tool
    // Going straight from a shown tip to another tool uses the shorter reshow delay.
    if (s.shown >= 0 && moved) {
        Pop();
        if (s.active)
            SetTimer(kInitialTimer, static_cast<UINT>(s.reshowMs));
        return;
    }
    // The mouse must rest on the tool for the whole delay.
    if (s.active)
        SetTimer(kInitialTimer, static_cast<UINT>(s.initialMs));
}

void CToolTipCtrl::Show(size_t tool, CPoint screen) {
    auto* label = qobject_cast<QLabel*>(GetWidget());
    // A tool with an empty text never shows, and shown is left unchanged.
    if (!label || tool >= m_state->tools.size() || m_state->tools[tool].text.empty())
        return;
    label->setText(ui::ToQString(m_state->tools[tool].text));
    label->adjustSize();
    label->move(screen.x, screen.y);
    label->show();
    label->raise();
    m_state->shown = static_cast<long>(tool);
}

void CToolTipCtrl::OnTimer(UINT_PTR id) {
    ui::ToolTipState& s = *m_state;
    // Window timers repeat, so each is stopped on its first tick to act once.
    KillTimer(id);
    if (id == kInitialTimer && s.hover >= 0 && s.active) {
        Show(static_cast<size_t>(s.hover), CPoint(s.hoverScreen.x, s.hoverScreen.y + kBelowPointer));
        // Show may have declined, so the pop-up timer runs only if a tip is up.
        if (s.shown >= 0 && s.popMs > 0)
            SetTimer(kPopTimer, static_cast<UINT>(s.popMs));
    } else if (id == kPopTimer) {
        Pop();
    }
}
