// CView: a window that shows a document inside a frame. It paints through OnDraw, starts its life
// in OnInitialUpdate (when the frame has made all its windows), becomes the frame's active view
// when it is clicked, and is deleted with its window. CTreeView and CListView are views whose
// window is a tree or a report list.
#pragma once

#include "platform/ui/FrameView.h"
#include "platform/ui/ListCtrl.h"
#include "platform/ui/TreeCtrl.h"
#include "platform/ui/Wnd.h"

class CView : public CWnd {
public:
    CDocument* GetDocument() const { return m_pDocument; }
    // The frame that holds the view (through splitters), or null.
    CFrameWnd* GetParentFrame() const;
    virtual void OnInitialUpdate();
    virtual void OnUpdate(CView* sender, LPARAM hint, void* hintObject);
    virtual void OnActivateView(BOOL activate, CView* activated, CView* deactivated);
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    CDocument* m_pDocument = nullptr;

protected:
    virtual void OnDraw(CDC* dc) = 0;
    void OnPaint() override;
    // Views are made with new by their frame or splitter and go with their window.
    void PostNcDestroy() override;
};

namespace ui {
// The control object of a control view: it answers for the view's own window.
template <class Ctrl> class ControlOfView : public Ctrl {
public:
    QWidget* MakeWidget(QWidget* parentWidget, DWORD style, DWORD exStyle) {
        return Ctrl::CreateWidget(parentWidget, style, exStyle);
    }
    void Bind(HWND hwnd) {
        this->m_hWnd = hwnd;
        Ctrl::AttachClass();
    }
    void Unbind() { this->m_hWnd = nullptr; }
};
} // namespace ui

class CTreeView : public CView {
public:
    CTreeCtrl& GetTreeCtrl() { return m_tree; }
    const CTreeCtrl& GetTreeCtrl() const { return m_tree; }

protected:
    QWidget* CreateWidget(QWidget* parentWidget, DWORD style, DWORD exStyle) override;
    void AttachClass() override;
    void OnDraw(CDC*) override {}
    void OnPaint() override { Default(); }
    void OnDestroy() override;

private:
    ui::ControlOfView<CTreeCtrl> m_tree;
};

class CListView : public CView {
public:
    CListCtrl& GetListCtrl() { return m_list; }
    const CListCtrl& GetListCtrl() const { return m_list; }

protected:
    QWidget* CreateWidget(QWidget* parentWidget, DWORD style, DWORD exStyle) override;
    void AttachClass() override;
    void OnDraw(CDC*) override {}
    void OnPaint() override { Default(); }
    void OnDestroy() override;

private:
    ui::ControlOfView<CListCtrl> m_list;
};
