// TTabWnd, the tab window of the monitor's layout: a row of tabs above a stack of views made by
// class, one shown at a time. Choosing a tab shows its view and makes it the frame's active view,
// so that the view's activation runs as it does when the view is clicked.
#pragma once

#include "platform/ui/TabCtrl.h"
#include "platform/ui/View.h"

#include <string>
#include <vector>

class TTabWnd : public CView {
    DECLARE_DYNCREATE(TTabWnd)
public:
    static constexpr UINT IDC_TABS = 100;
    static constexpr int kTabHeight = 24;

    TTabWnd();

    // Makes a view of the class for a new tab; null when it cannot be made.
    CView* AddView(const std::string& title, const CRuntimeClass* viewClass, CCreateContext* context);
    int GetViewCount() const { return static_cast<int>(m_views.size()); }
    CView* GetView(int index) const;
    int GetActiveIndex() const { return m_active; }
    // Shows the tab's view and makes it the frame's active view.
    void SetActiveView(int index);
    CTabCtrl& Tabs() { return m_tabs; }

protected:
    int OnCreate(LPCREATESTRUCT cs) override;
    void OnSize(UINT type, int cx, int cy) override;
    void OnDraw(CDC*) override {}

private:
    void OnTabChanged(NMHDR*, LRESULT* result);
    CRect ViewRect() const;

    CTabCtrl m_tabs;
    std::vector<CView*> m_views; // owned by their windows
    int m_active = -1;
};
