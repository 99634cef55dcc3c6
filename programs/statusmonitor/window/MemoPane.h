// CMemoPane, the "Memo" tab: the memos stored on the connected site, newest first, with Write,
// Delete and View as picture buttons, a form built from its template (131). Each row keeps the id
// of its memo, so Delete and View act on the memo the row shows even when memos arrived while
// another tab was shown.
#pragma once

#include "libs/statuslink/LinkProtocol.h"
#include "programs/statusmonitor/window/LinkListPane.h"

class CMemoPane : public CLinkListPane {
    DECLARE_DYNCREATE(CMemoPane)
public:
    static constexpr UINT IDD = 131;
    static constexpr UINT IDC_LIST = 1002;
    static constexpr UINT IDC_WRITE = 1003;
    static constexpr UINT IDC_DELETE = 1004;
    static constexpr UINT IDC_VIEW = 1005;

    CMemoPane();
    ~CMemoPane() override;

    // The form: the list and its three picture buttons with their ids and places in dialog units.
    static const ui::DlgTemplate& Template();

    // A memo arrived while the pane is shown: a row at the top.
    void InsertMemoRow(const MEMO& memo);

    bool MemosLoaded() const { return m_bLoaded; }

protected:
    void OnInitialUpdate() override;
    void Register(CMainFrame& frame) override;
    void InsertColumns() override;
    void OnProgressCancelled(CMainFrame& frame) override;
    void OnActivateView(BOOL activate, CView* activated, CView* deactivated) override;

private:
    void OnWrite();
    void OnDelete();
    void OnView();
    LRESULT OnLinkClosed(WPARAM, LPARAM);
    const MEMO* MemoOfRow(int row) const;
    // Rows for every memo the link holds, newest first.
    void RebuildMemoRows();

    bool m_bLoaded = false;
};
