// CView and the control views: painting through OnDraw, the initial update, activation by the
// mouse, and the tree or list control that stands for a control view's own window.
#include "platform/ui/View.h"

#include "platform/ui/FrameWnd.h"
#include "platform/ui/PaintDC.h"

CFrameWnd* CView::GetParentFrame() const {
    for (CWnd* w = GetParent(); w; w = w->GetParent())
        if (auto* frame = dynamic_cast<CFrameWnd*>(w))
            return frame;
    return nullptr;
}

void CView::OnInitialUpdate() {
    OnUpdate(nullptr, 0, nullptr);
}

void CView::OnUpdate(CView*, LPARAM, void*) {
    Invalidate(TRUE);
}

void CView::OnActivateView(BOOL, CView*, CView*) {}

LRESULT CView::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_INITIALUPDATE:
        OnInitialUpdate();
        return 0;
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_SETFOCUS:
        // A view that the user turns to becomes the frame's active view.
        if (CFrameWnd* frame = GetParentFrame())
            frame->SetActiveView(this);
        break;
    default:
        break;
    }
    return CWnd::WindowProc(message, wParam, lParam);
}

void CView::OnPaint() {
    CPaintDC dc(this);
    OnDraw(&dc);
}

void CView::PostNcDestroy() {
    delete this;
}

QWidget* CTreeView::CreateWidget(QWidget* parentWidget, DWORD style, DWORD exStyle) {
    return m_tree.MakeWidget(parentWidget, style, exStyle);
}

void CTreeView::AttachClass() {
    m_tree.Bind(m_hWnd);
}

void CTreeView::OnDestroy() {
    m_tree.Unbind();
    CView::OnDestroy();
}

QWidget* CListView::CreateWidget(QWidget* parentWidget, DWORD style, DWORD exStyle) {
    return m_list.MakeWidget(parentWidget, style, exStyle);
}

void CListView::AttachClass() {
    m_list.Bind(m_hWnd);
}

void CListView::OnDestroy() {
    m_list.Unbind();
    CView::OnDestroy();
}
