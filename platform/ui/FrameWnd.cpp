// CFrameWnd: creation with its client windows, the layout of bars and pane, the active view and
// the routing of commands and their user-interface state.
#include "platform/ui/FrameWnd.h"

#include "platform/ui/StatusBar.h"
#include "platform/ui/ToolBar.h"
#include "platform/ui/View.h"
#include "platform/ui/WinApp.h"

#include <QWidget>

const CRect CFrameWnd::rectDefault(0, 0, 640, 480);

CFrameWnd::CFrameWnd() = default;

BOOL CFrameWnd::Create(const char* className, const char* windowName, DWORD style, const RECT& rect,
                       CWnd* parent, const ui::MenuTemplate* menu, DWORD exStyle, CCreateContext* context) {
    // OnCreate runs inside CreateEx and has no context parameter, so the context waits in this
    // member for it.
    m_pendingContext = context;
    const BOOL made = CreateEx(exStyle, className, windowName, style & ~FWS_ADDTOTITLE, rect, parent, 0);
    // A frame whose creation failed went with its window: nothing of it may be touched.
    if (!made)
        return FALSE;
    m_pendingContext = nullptr;
    if (menu) {
        CMenu bar;
        // Once the window has taken the menu, the local CMenu must let go of the handle, or it
        // would still hold it when it goes out of scope.
        if (bar.LoadMenu(*menu) && ::SetMenu(m_hWnd, bar.m_hMenu))
            bar.Detach();
        // The menu was set after the window was made, so the bars and the pane are laid out again
        // for the client area it leaves.
        RecalcLayout();
    }
    return TRUE;
}

BOOL CFrameWnd::LoadFrame(UINT resourceId, DWORD style, CWnd* parent, CCreateContext* context,
                          const ui::MenuTemplate* menu) {
    // Only the part before the first line break is the title: "Editor\nDoc" gives "Editor".
    std::string title = ui::LoadLayerString(resourceId);
    if (const auto nl = title.find('\n'); nl != std::string::npos)
        title.resize(nl);
    return Create(nullptr, title.c_str(), style, rectDefault, parent, menu, 0, context);
}

// Returning -1 makes the creation fail, so a client window that cannot be made takes the frame
// down with it.
int CFrameWnd::OnCreate(LPCREATESTRUCT cs) {
    if (CWnd::OnCreate(cs) == -1)
        return -1;
    return OnCreateClient(cs, m_pendingContext) ? 0 : -1;
}

// Without a view class in the context the frame is made with no view, and that counts as success.
BOOL CFrameWnd::OnCreateClient(LPCREATESTRUCT, CCreateContext* context) {
    if (context && context->m_pNewViewClass)
        return CreateView(context, AFX_IDW_PANE_FIRST) != nullptr;
    return TRUE;
}

CWnd* CFrameWnd::CreateView(CCreateContext* context, UINT id) {
    if (!context || !context->m_pNewViewClass)
        return nullptr;
    CWnd* wnd = context->m_pNewViewClass->CreateObject();
    if (!wnd)
        return nullptr;
    // Set before Create, so the view has its document while its window is being made. A pane that
    // is not a view gets none.
    if (auto* view = dynamic_cast<CView*>(wnd))
        view->m_pDocument = context->m_pCurrentDoc;
    // Made with an empty rectangle; RecalcLayout gives the window its real place, if its id is
    // AFX_IDW_PANE_FIRST.
    if (!wnd->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, 0, 0), this, id)) {
        // A window that was never made does not delete itself.
        delete wnd;
        return nullptr;
    }
    return wnd;
}

void CFrameWnd::OnSize(UINT type, int cx, int cy) {
    CWnd::OnSize(type, cx, cy);
    RecalcLayout();
}

// Each visible bar cuts its height off the client rectangle, and the pane gets what is left. In a
// 640 x 480 client area, a top bar of 28 and a bottom bar of 20 leave the pane rows 28 to 460.
void CFrameWnd::RecalcLayout(BOOL) {
    if (!m_hWnd)
        return;
    CRect client;
    GetClientRect(&client);
    // Bars in creation order: each top bar below the one before, each bottom bar above.
    for (CWnd* child : GetChildren()) {
        auto* bar = dynamic_cast<CControlBar*>(child);
        // A bar hidden by ShowControlBar takes no room; one shown in a frame not shown yet does.
        if (!bar || !bar->GetWidget() || bar->GetWidget()->isHidden())
            continue;
        const int height = bar->CalcFixedLayout(TRUE, TRUE).cy;
        if (bar->IsBottomBar()) {
            bar->MoveWindow(client.left, client.bottom - height, client.Width(), height);
            client.bottom -= height;
        } else {
            bar->MoveWindow(client.left, client.top, client.Width(), height);
            client.top += height;
        }
    }
    // Bars taller together than the frame would leave a negative height; the pane gets zero
    // instead.
    if (client.bottom < client.top)
        client.bottom = client.top;
    if (CWnd* pane = GetDlgItem(AFX_IDW_PANE_FIRST))
        pane->MoveWindow(&client);
}

// The frame keeps the view's handle and looks the object up on each call; a window that is not a
// view gives null.
CView* CFrameWnd::GetActiveView() const {
    return dynamic_cast<CView*>(FromHandle(m_activeView));
}

// The new view is recorded before anyone is told, so GetActiveView already returns it inside both
// notifications. The old view hears first. Setting the view that is already active does nothing.
void CFrameWnd::SetActiveView(CView* view, BOOL notify) {
    CView* old = GetActiveView();
    if (old == view)
        return;
    m_activeView = view ? view->m_hWnd : nullptr;
    if (!notify)
        return;
    if (old)
        old->OnActivateView(FALSE, view, old);
    if (view)
        view->OnActivateView(TRUE, view, old);
}

CDocument* CFrameWnd::GetActiveDocument() const {
    CView* view = GetActiveView();
    return view ? view->GetDocument() : nullptr;
}

void CFrameWnd::InitialUpdateFrame(CDocument*, BOOL makeVisible) {
    // The first view becomes active unless one already is.
    if (!GetActiveView())
        if (auto* first = dynamic_cast<CView*>(GetDlgItem(AFX_IDW_PANE_FIRST)))
            SetActiveView(first, FALSE);
    // Sent after the active view is chosen and before the frame is shown, so views can set
    // themselves up first.
    SendMessageToDescendants(WM_INITIALUPDATE, 0, 0, TRUE);
    if (makeVisible)
        ActivateFrame();
}

void CFrameWnd::ActivateFrame(int cmdShow) {
    ShowWindow(cmdShow == -1 ? SW_SHOW : cmdShow);
}

// The side and rectangle asked for are ignored: a bar's place follows from IsBottomBar and the
// creation order.
void CFrameWnd::DockControlBar(CControlBar*, UINT, LPCRECT) {
    RecalcLayout();
}

void CFrameWnd::ShowControlBar(CControlBar* bar, BOOL show, BOOL) {
    if (!bar)
        return;
    // SW_SHOWNA shows the bar without activating it. The layout must come after, as it skips
    // hidden bars.
    bar->ShowWindow(show ? SW_SHOWNA : SW_HIDE);
    RecalcLayout();
}

CWnd* CFrameWnd::GetMessageBar() const {
    return GetDlgItem(AFX_IDW_STATUS_BAR);
}

void CFrameWnd::SetMessageText(const char* text) {
    if (auto* bar = dynamic_cast<CStatusBar*>(GetMessageBar()); bar && bar->GetCount() > 0)
        bar->SetPaneText(0, text);
}

// The low word of wParam is the command id and the high word the notification code. The document
// is reached through the active view, so without one it is not asked.
BOOL CFrameWnd::OnCommand(WPARAM wParam, LPARAM lParam) {
    // The active view, its document, the frame, then the application, as far as one takes it.
    if (CView* view = GetActiveView(); view && view->OnCommand(wParam, lParam))
        return TRUE;
    if (CDocument* doc = GetActiveDocument(); doc && doc->OnCmdMsg(LOWORD(wParam), HIWORD(wParam)))
        return TRUE;
    if (CWnd::OnCommand(wParam, lParam))
        return TRUE;
    CWinApp* app = AfxGetApp();
    return app ? app->OnCmdMsg(LOWORD(wParam), HIWORD(wParam)) : FALSE;
}

// m_pMainWnd still points to this frame at WM_DESTROY; PostNcDestroy clears it later, so the
// comparison here works.
LRESULT CFrameWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    // A closed main window ends the application's message loop.
    if (message == WM_DESTROY)
        if (CWinApp* app = AfxGetApp(); app && app->m_pMainWnd == this)
            PostQuitMessage(0);
    return CWnd::WindowProc(message, wParam, lParam);
}

// The frame deletes itself, so it must be made with new and not be touched once its window is
// gone. The application's pointer is cleared first, so it does not dangle.
void CFrameWnd::PostNcDestroy() {
    if (CWinApp* app = AfxGetApp(); app && app->m_pMainWnd == this)
        app->m_pMainWnd = nullptr;
    delete this;
}

void CFrameWnd::MapUpdateCommandUI(UINT id, std::function<void(CCmdUI*)> handler) {
    m_updateMap.emplace_back(id, std::move(handler));
}

// The first handler mapped for an id wins; a later one for the same id is not reached.
BOOL CFrameWnd::UpdateCommandUI(CCmdUI* state) {
    if (!state)
        return FALSE;
    for (const auto& [id, handler] : m_updateMap) {
        if (id == state->m_nID) {
            // Runs a copy, because a handler that maps another command may make the vector
            // reallocate and destroy the function being run.
            auto fn = handler;
            fn(state);
            return TRUE;
        }
    }
    return FALSE;
}

// Asks the mapped handlers about each toolbar button and writes back what they decided.
// Separators, and buttons whose id has no handler, keep their style.
void CFrameWnd::UpdateControlBars() {
    for (CWnd* child : GetChildren()) {
        auto* bar = dynamic_cast<CToolBar*>(child);
        if (!bar)
            continue;
        for (int i = 0; i < bar->GetCount(); ++i) {
            UINT style = bar->GetButtonStyle(i);
            if (style & TBBS_SEPARATOR)
                continue;
            CCmdUI state;
            state.m_nID = bar->GetItemID(i);
            state.m_nIndex = i;
            if (!UpdateCommandUI(&state))
                continue;
            // Only the bits the handler spoke about change: enabling needs m_bEnableChanged, and a
            // negative m_nCheck leaves the check alone. Any positive m_nCheck, 2 as well as 1,
            // shows as checked.
            UINT next = style;
            if (state.m_bEnableChanged)
                next = state.m_bEnabled ? next & ~TBBS_DISABLED : next | TBBS_DISABLED;
            if (state.m_nCheck >= 0)
                next = state.m_nCheck ? next | TBBS_CHECKED : next & ~TBBS_CHECKED;
            // An unchanged style is not set again, which spares the bar needless updates when this
            // runs often.
            if (next != style)
                bar->SetButtonStyle(i, next);
        }
    }
}
