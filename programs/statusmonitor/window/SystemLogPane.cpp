/*
 * Lists the system log entries held by the link and sends the operator's search and delete
 * requests through it. The link's list is the store and the rows are a copy, each carrying its
 * entry's nID. Showing the tab rebuilds the rows while connected and empties them otherwise; a
 * search empties both store and rows before it asks for a new range.
 */
#include "programs/statusmonitor/window/SystemLogPane.h"

#include "libs/statuslink/ClientDizudeController.h"
#include "libs/statuslink/FixedText.h"
#include "platform/strings/ResString.h"
#include "platform/ui/MessageBox.h"
#include "programs/statusmonitor/CorvinaStrings.h"
#include "programs/statusmonitor/LogSearch.h"
#include "programs/statusmonitor/window/LogSearchDlg.h"
#include "programs/statusmonitor/window/LogViewDlg.h"
#include "programs/statusmonitor/window/MainFrame.h"

IMPLEMENT_DYNCREATE(CSystemLogPane, CLinkListPane)

namespace {

constexpr int kEndOfListCloseMs = 2000;
constexpr CLinkListPane::Layout kLayout{
    CSystemLogPane::IDC_LIST,
    LVS_SHOWSELALWAYS | LVS_NOSORTHEADER,
    {{{CSystemLogPane::IDC_SEARCH, "&Search", corvina::IDS_SEARCH},
      {CSystemLogPane::IDC_DELETE, "&Delete", corvina::IDS_DELETE},
      {CSystemLogPane::IDC_VIEW, "&View", corvina::IDS_VIEW}}},
    48,
};

} // namespace

CSystemLogPane::CSystemLogPane() : CLinkListPane(kLayout) {
    MapCommand(IDC_SEARCH, &CSystemLogPane::OnSearch);
    MapCommand(IDC_DELETE, &CSystemLogPane::OnDelete);
    MapCommand(IDC_VIEW, &CSystemLogPane::OnView);
}

CSystemLogPane::~CSystemLogPane() = default;

void CSystemLogPane::Register(CMainFrame& frame) {
    frame.SetSystemLogPane(this);
}

void CSystemLogPane::InsertColumns() {
    m_list.InsertColumn(0, "", LVCFMT_LEFT, 35);
    m_list.InsertColumn(1, LoadResString(corvina::IDS_DATE).c_str(), LVCFMT_LEFT, 196);
    m_list.InsertColumn(2, LoadResString(corvina::IDS_EVENT_TYPE).c_str(), LVCFMT_LEFT, 263);
}

// Inserts at the top, so entries added in the order A, B, C read C, B, A. Without a window it does
// nothing; RebuildLogRows brings the entry in later from the link's list.
void CSystemLogPane::InsertLogRow(const SYSTEM_LOG& entry) {
    if (!m_hWnd)
        return;
    m_list.InsertItem(0, "");
    m_list.SetItemText(0, 1, TimeText(entry.tTime).c_str());
    m_list.SetItemText(0, 2, corvina::EventText(entry.nEventType).c_str());
    // Going through uint32_t stops sign extension where item data is 64 bits wide: -1 is stored as
    // 4294967295.
    m_list.SetItemData(0, static_cast<uint32_t>(entry.nID));
}

void CSystemLogPane::RebuildLogRows() {
    if (CMainFrame* frame = Frame())
        RebuildRows(frame->Link().GetSysLogList(), [this](const SYSTEM_LOG& entry) { InsertLogRow(entry); });
    else
        ClearRows();
}

// Null without a frame. A found entry belongs to the link's list, so use it before that list
// changes.
const SYSTEM_LOG* CSystemLogPane::EntryOfRow(int row) const {
    CMainFrame* frame = Frame();
    return frame ? RecordOfRow(frame->Link().GetSysLogList(), row) : nullptr;
}

void CSystemLogPane::OnActivateView(BOOL activate, CView* activated, CView* deactivated) {
    CView::OnActivateView(activate, activated, deactivated);
    CMainFrame* frame = Frame();
    if (!activate || activated != this || !frame)
        return;
    if (frame->Link().IsConnected()) {
        EnableButtons(TRUE);
        // Entries that came while another tab was shown are in the link's list only.
        RebuildLogRows();
    } else {
        EnableButtons(FALSE);
        ClearRows();
    }
}

void CSystemLogPane::OnSearch() {
    CMainFrame* frame = Frame();
    if (!frame || !frame->Link().IsConnected()) {
        AfxMessageBox("Not connected state");
        return;
    }
    CLogSearchDlg dialog(this);
    if (dialog.DoModal() != IDOK)
        return;
    // Old entries go before the request, so that they cannot mix with those of the new range.
    frame->Link().RemoveSysteLogData();
    ClearRows();
    const SEARCH_TIME_NET range = dialog.Range();
    // Opened before the request, because a failed request writes its message into this progress
    // window.
    BeginProgress("Receiving System Log data..");
    if (frame->Link().RequestSystemLog(&range) != 0) {
        m_pProgress->SetTitle("Request fail.");
        m_pProgress->Close(kEndOfListCloseMs);
    }
}

void CSystemLogPane::OnView() {
    const SYSTEM_LOG* entry = EntryOfRow(m_nSelected);
    if (!entry)
        return;
    // The entry is read only before DoModal, whose message loop could let the link's list change.
    CLogViewDlg dialog(this);
    dialog.m_eventType = corvina::EventText(entry->nEventType);
    dialog.m_date = TimeText(entry->tTime);
    dialog.m_comment = osprane::ReadField(entry->szComment);
    dialog.DoModal();
}

void CSystemLogPane::OnDelete() {
    CMainFrame* frame = Frame();
    const SYSTEM_LOG* entry = EntryOfRow(m_nSelected);
    if (!frame || !entry || !frame->Link().IsConnected())
        return;
    // Copied out because remove_if destroys the entry while id is still being compared.
    const int32_t id = entry->nID;
    if (frame->Link().RequestSysLogDel(id) != 0) {
        AfxMessageBox("Failed to delete request.");
        return;
    }
    // Reached only when the request returned 0; after a failure both the entry and its row stay.
    frame->Link().GetSysLogList().remove_if([id](const SYSTEM_LOG& e) { return e.nID == id; });
    m_list.DeleteItem(m_nSelected);
}

// Asks for the sending to stop and leaves the rows received so far in place.
void CSystemLogPane::OnProgressCancelled(CMainFrame& frame) {
    frame.Link().RequestSysLogSendCancel();
}
