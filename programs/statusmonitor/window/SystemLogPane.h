// CSystemLogPane, the "System Log" tab: the connected site's system-log entries in a range the
// operator picks, newest first, with View and Delete. Each row keeps the id of its entry, so
// Delete and View act on the entry the row shows even when entries arrived while another tab was
// shown.
#pragma once

#include "libs/statuslink/LinkProtocol.h"
#include "libs/statuslink/progress/ProgressWnd.h"
#include "platform/ui/Brush.h"
#include "platform/ui/Button.h"
#include "platform/ui/ListCtrl.h"
#include "platform/ui/View.h"

#include <memory>
#include <string>

class CMainFrame;

class CSystemLogPane : public CView {
    DECLARE_DYNCREATE(CSystemLogPane)
public:
    static constexpr UINT IDD = 132;
    static constexpr UINT IDC_LIST = 1005;
    static constexpr UINT IDC_SEARCH = 1006;
    static constexpr UINT IDC_VIEW = 1007;
    static constexpr UINT IDC_DELETE = 1104;
    static constexpr COLORREF kBackground = RGB(0, 32, 66);

    CSystemLogPane();
    ~CSystemLogPane() override;

    // An entry arrived while the pane is shown: a row at the top.
    void InsertLogRow(const SYSTEM_LOG& entry);
    // The site has sent all entries of the range (or has none).
    void CloseProgress();

    CListCtrl& List() { return m_list; }
    CProgressWnd* Progress() const { return m_pProgress.get(); }

protected:
    int OnCreate(LPCREATESTRUCT cs) override;
    void OnInitialUpdate() override;
    void OnActivateView(BOOL activate, CView* activated, CView* deactivated) override;
    void OnDraw(CDC* dc) override;
    void OnSize(UINT type, int cx, int cy) override;
    HBRUSH OnCtlColor(CDC* dc, CWnd* wnd, UINT ctlColor) override;

private:
    CMainFrame* Frame() const;
    void OnSearch();
    void OnDelete();
    void OnView();
    void TrackSelection();
    LRESULT OnProgressClosed(WPARAM, LPARAM);
    // The entry of a row, by the id the row keeps; null when the list no longer holds it.
    const SYSTEM_LOG* EntryOfRow(int row) const;
    void RebuildRows();
    void ClearRows();
    void EnableButtons(BOOL enable);
    std::string TimeText(const SYSTEM_LOG& entry) const;
    void BeginProgress(const char* title);

    CButton m_delete, m_view, m_search;
    CListCtrl m_list;
    std::unique_ptr<CProgressWnd> m_pProgress;
    int m_nSelected = -1;
    CBrush m_brush;
};
