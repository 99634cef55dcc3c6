// CMemoPane, the "Memo" tab: the memos stored on the connected site, newest first, with Write,
// Delete and View. Each row keeps the id of its memo, so Delete and View act on the memo the row
// shows even when memos arrived while another tab was shown.
#pragma once

#include "libs/statuslink/LinkProtocol.h"
#include "libs/statuslink/progress/ProgressWnd.h"
#include "platform/ui/Brush.h"
#include "platform/ui/Button.h"
#include "platform/ui/ListCtrl.h"
#include "platform/ui/View.h"

#include <memory>

class CMainFrame;

class CMemoPane : public CView {
    DECLARE_DYNCREATE(CMemoPane)
public:
    static constexpr UINT IDD = 131;
    static constexpr UINT IDC_LIST = 1002;
    static constexpr UINT IDC_WRITE = 1003;
    static constexpr UINT IDC_DELETE = 1004;
    static constexpr UINT IDC_VIEW = 1005;
    static constexpr COLORREF kBackground = RGB(0, 32, 66);

    CMemoPane();
    ~CMemoPane() override;

    // A memo arrived while the pane is shown: a row at the top.
    void InsertMemoRow(const MEMO& memo);
    // The site has sent all its memos (or has none).
    void CloseProgress();

    CListCtrl& List() { return m_list; }
    bool MemosLoaded() const { return m_bLoaded; }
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
    void OnWrite();
    void OnDelete();
    void OnView();
    void TrackSelection();
    LRESULT OnLinkClosed(WPARAM, LPARAM);
    LRESULT OnProgressClosed(WPARAM, LPARAM);
    // The memo of a row, by the id the row keeps; null when the list no longer holds it.
    const MEMO* MemoOfRow(int row) const;
    // Rows for every memo the link holds, newest first.
    void RebuildRows();
    void ClearRows();
    void EnableButtons(BOOL enable);
    std::string TimeText(const MEMO& memo) const;

    CListCtrl m_list;
    CButton m_write, m_delete, m_view;
    std::unique_ptr<CProgressWnd> m_pProgress;
    int m_nSelected = -1;
    bool m_bLoaded = false;
    CBrush m_brush;
};
