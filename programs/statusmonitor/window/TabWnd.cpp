/*
 * Keeps tabs and views in step: the tab at position i belongs to m_views[i], and m_active is that
 * same index, or -1 before the first tab. A tab change by the operator and a call from other code
 * both go through SetActiveView, which hides the other views, sizes and shows the chosen one and
 * hands it to the frame. OnSize therefore resizes the shown view alone; a hidden one gets its size
 * when it is next shown.
 */
#include "programs/statusmonitor/window/TabWnd.h"

#include "platform/ui/FrameWnd.h"

IMPLEMENT_DYNCREATE(TTabWnd, CView)

TTabWnd::TTabWnd() {
    MapNotify(TCN_SELCHANGE, IDC_TABS, [this](NMHDR* hdr, LRESULT* result) { OnTabChanged(hdr, result); });
}

int TTabWnd::OnCreate(LPCREATESTRUCT cs) {
    if (CView::OnCreate(cs) == -1)
        return -1;
    return m_tabs.Create(WS_CHILD | WS_VISIBLE, CRect(0, 0, cs->cx, kTabHeight), this, IDC_TABS) ? 0 : -1;
}

CRect TTabWnd::ViewRect() const {
    CRect r;
    GetClientRect(&r);
    // In a window lower than the tab row the view gets height zero, not a negative one: at 10
    // pixels high, top is 10 and not 24.
    r.top = std::min<LONG>(r.bottom, kTabHeight);
    return r;
}

CView* TTabWnd::AddView(const std::string& title, const CRuntimeClass* viewClass, CCreateContext* context) {
    CWnd* wnd = viewClass ? viewClass->CreateObject() : nullptr;
    auto* view = dynamic_cast<CView*>(wnd);
    if (!view) {
        delete wnd;
        return nullptr;
    }
    if (context)
        view->m_pDocument = context->m_pCurrentDoc;
    const int index = GetViewCount();
    const DWORD style = WS_CHILD | (index == 0 ? WS_VISIBLE : 0);
    // Child IDs follow the tab control's 100: the first view gets 101, the second 102.
    if (!view->Create(nullptr, nullptr, style, ViewRect(), this, static_cast<UINT>(IDC_TABS + 1 + index))) {
        delete view;
        return nullptr;
    }
    m_tabs.InsertItem(index, title.c_str());
    m_views.push_back(view);
    if (m_active < 0) {
        m_active = 0;
        m_tabs.SetCurSel(0);
    }
    return view;
}

CView* TTabWnd::GetView(int index) const {
    return index >= 0 && index < GetViewCount() ? m_views[static_cast<size_t>(index)] : nullptr;
}

void TTabWnd::SetActiveView(int index) {
    CView* view = GetView(index);
    if (!view)
        return;
    m_active = index;
    if (m_tabs.GetCurSel() != index)
        m_tabs.SetCurSel(index);
    for (CView* other : m_views)
        if (other != view)
            other->ShowWindow(SW_HIDE);
    view->MoveWindow(ViewRect());
    view->ShowWindow(SW_SHOW);
    if (CFrameWnd* frame = GetParentFrame())
        frame->SetActiveView(view);
}

void TTabWnd::OnTabChanged(NMHDR*, LRESULT* result) {
    *result = 0;
    SetActiveView(m_tabs.GetCurSel());
}

void TTabWnd::OnSize(UINT type, int cx, int cy) {
    CView::OnSize(type, cx, cy);
    if (m_tabs.m_hWnd)
        m_tabs.MoveWindow(CRect(0, 0, cx, kTabHeight));
    if (CView* view = GetView(m_active))
        view->MoveWindow(ViewRect());
}
