// CSystemLogPane, the "System Log" tab: the connected site's system-log entries in a range the
// operator picks, newest first, with View and Delete. Each row keeps the id of its entry, so
// Delete and View act on the entry the row shows even when entries arrived while another tab was
// shown.
#pragma once

#include "libs/statuslink/LinkProtocol.h"
#include "programs/statusmonitor/window/LinkListPane.h"

class CSystemLogPane : public CLinkListPane {
    DECLARE_DYNCREATE(CSystemLogPane)
public:
    static constexpr UINT IDD = 132;
    static constexpr UINT IDC_LIST = 1005;
    static constexpr UINT IDC_SEARCH = 1006;
    static constexpr UINT IDC_VIEW = 1007;
    static constexpr UINT IDC_DELETE = 1104;

    CSystemLogPane();
    ~CSystemLogPane() override;

    // An entry arrived while the pane is shown: a row at the top.
    void InsertLogRow(const SYSTEM_LOG& entry);

protected:
    void Register(CMainFrame& frame) override;
    void InsertColumns() override;
    void OnProgressCancelled(CMainFrame& frame) override;
    void OnActivateView(BOOL activate, CView* activated, CView* deactivated) override;

private:
    void OnSearch();
    void OnDelete();
    void OnView();
    const SYSTEM_LOG* EntryOfRow(int row) const;
    void RebuildLogRows();
};
