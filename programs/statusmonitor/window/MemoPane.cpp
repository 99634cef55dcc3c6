#include "programs/statusmonitor/window/MemoPane.h"

#include "libs/statuslink/ClientDizudeController.h"
#include "libs/statuslink/FixedText.h"
#include "libs/statuslink/LinkMessages.h"
#include "platform/strings/ResString.h"
#include "programs/statusmonitor/CorvinaIds.h"
#include "programs/statusmonitor/CorvinaStrings.h"
#include "programs/statusmonitor/window/MainFrame.h"
#include "programs/statusmonitor/window/MemoInputDlg.h"
#include "programs/statusmonitor/window/MemoViewDlg.h"

IMPLEMENT_DYNCREATE(CMemoPane, CLinkListPane)

namespace {

constexpr CLinkListPane::Layout kLayout{
    CMemoPane::IDC_LIST,
    LVS_SINGLESEL | LVS_SHOWSELALWAYS | LVS_NOSORTHEADER,
    {{{CMemoPane::IDC_WRITE, "&Write", corvina::IDS_WRITE},
      {CMemoPane::IDC_DELETE, "&Delete", corvina::IDS_DELETE},
      {CMemoPane::IDC_VIEW, "&View", corvina::IDS_VIEW}}},
    56,
};

} // namespace

CMemoPane::CMemoPane() : CLinkListPane(kLayout) {
    MapCommand(IDC_WRITE, &CMemoPane::OnWrite);
    MapCommand(IDC_DELETE, &CMemoPane::OnDelete);
    MapCommand(IDC_VIEW, &CMemoPane::OnView);
    MapMessage(osprane::WM_SOCKET_CLOSE, &CMemoPane::OnLinkClosed);
}

CMemoPane::~CMemoPane() = default;

void CMemoPane::Register(CMainFrame& frame) {
    frame.SetMemoPane(this);
}

void CMemoPane::InsertColumns() {
    m_list.InsertColumn(0, LoadResString(corvina::IDS_COLUMN_DATE_TIME).c_str(), LVCFMT_LEFT, 196);
    m_list.InsertColumn(1, LoadResString(corvina::IDS_COLUMN_SUBJECT).c_str(), LVCFMT_LEFT, 298);
}

void CMemoPane::InsertMemoRow(const MEMO& memo) {
    if (!m_hWnd)
        return;
    m_list.InsertItem(0, TimeText(memo.tTime).c_str());
    m_list.SetItemText(0, 1, osprane::ReadField(memo.szSubject).c_str());
    m_list.SetItemData(0, static_cast<uint32_t>(memo.nID));
}

void CMemoPane::RebuildMemoRows() {
    if (CMainFrame* frame = Frame())
        RebuildRows(frame->Link().GetMemoList(), [this](const MEMO& memo) { InsertMemoRow(memo); });
    else
        ClearRows();
}

const MEMO* CMemoPane::MemoOfRow(int row) const {
    CMainFrame* frame = Frame();
    return frame ? RecordOfRow(frame->Link().GetMemoList(), row) : nullptr;
}

void CMemoPane::OnActivateView(BOOL activate, CView* activated, CView* deactivated) {
    CView::OnActivateView(activate, activated, deactivated);
    CMainFrame* frame = Frame();
    if (!activate || activated != this || !frame)
        return;
    CClientDizudeController& link = frame->Link();
    if (!link.IsConnected()) {
        EnableButtons(FALSE);
        ClearRows();
        m_bLoaded = false;
        return;
    }
    if (deactivated == this)
        return;
    if (!frame->Setup().nRefreshMemo && m_bLoaded) {
        // Memos that came while another tab was shown are in the link's list only.
        RebuildMemoRows();
        return;
    }
    ClearRows();
    link.RemoveMemoData();
    m_bLoaded = false;
    EnableButtons(TRUE);
    BeginProgress("Receiving memo data..");
    if (link.RequestMemoList() == 0) {
        m_bLoaded = true;
    } else {
        m_pProgress->SetTitle("Memo Data Request fail");
        m_pProgress->Close(corvina::kProgressCloseMs);
    }
}

void CMemoPane::OnWrite() {
    CMemoInputDlg dialog(this);
    if (dialog.DoModal() != IDOK)
        return;
    CMainFrame* frame = Frame();
    if (!frame || !frame->Link().IsConnected())
        return;
    MEMO memo{};
    osprane::WriteField(memo.szComment, dialog.Comment());
    // A subject may fill its field: it is read with its bound.
    osprane::WriteField(memo.szSubject, dialog.Subject(), false);
    frame->Link().SendWriteMemo(memo);
}

void CMemoPane::OnDelete() {
    CMainFrame* frame = Frame();
    const MEMO* memo = MemoOfRow(m_nSelected);
    if (!frame || !memo || !frame->Link().IsConnected())
        return;
    const int32_t id = memo->nID;
    if (frame->Link().RequestMemoDel(id) != 0)
        return;
    m_list.DeleteItem(m_nSelected);
    frame->Link().GetMemoList().remove_if([id](const MEMO& m) { return m.nID == id; });
}

void CMemoPane::OnView() {
    const MEMO* memo = MemoOfRow(m_nSelected);
    if (!memo)
        return;
    CMemoViewDlg dialog(this);
    dialog.m_subject = osprane::ReadField(memo->szSubject);
    dialog.m_date = TimeText(memo->tTime);
    dialog.m_comment = osprane::ReadField(memo->szComment);
    dialog.DoModal();
}

LRESULT CMemoPane::OnLinkClosed(WPARAM, LPARAM) {
    ClearRows();
    m_bLoaded = false;
    return 0;
}

void CMemoPane::OnProgressCancelled(CMainFrame& frame) {
    frame.Link().RequestMemoCancel();
}
