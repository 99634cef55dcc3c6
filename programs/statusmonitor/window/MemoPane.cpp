#include "programs/statusmonitor/window/MemoPane.h"

#include "libs/statuslink/ClientDizudeController.h"
#include "libs/statuslink/FixedText.h"
#include "libs/statuslink/LinkMessages.h"
#include "libs/statuslink/Util.h"
#include "platform/strings/ResString.h"
#include "platform/ui/DC.h"
#include "programs/statusmonitor/CorvinaIds.h"
#include "programs/statusmonitor/CorvinaStrings.h"
#include "programs/statusmonitor/window/MainFrame.h"
#include "programs/statusmonitor/window/MemoInputDlg.h"
#include "programs/statusmonitor/window/MemoViewDlg.h"

IMPLEMENT_DYNCREATE(CMemoPane, CView)

namespace {

constexpr int kButtonWidth = 90;
constexpr int kButtonHeight = 56;
constexpr int kMargin = 10;
constexpr int kEndOfListCloseMs = 2000;

} // namespace

CMemoPane::CMemoPane() {
    m_brush.CreateSolidBrush(kBackground);
    MapCommand(IDC_WRITE, &CMemoPane::OnWrite);
    MapCommand(IDC_DELETE, &CMemoPane::OnDelete);
    MapCommand(IDC_VIEW, &CMemoPane::OnView);
    MapNotify(LVN_ITEMCHANGED, IDC_LIST, [this](NMHDR*, LRESULT* result) {
        TrackSelection();
        *result = 0;
    });
    MapNotify(NM_CLICK, IDC_LIST, [this](NMHDR*, LRESULT* result) {
        TrackSelection();
        *result = 0;
    });
    MapMessage(osprane::WM_SOCKET_CLOSE, &CMemoPane::OnLinkClosed);
    MapMessage(CProgressWnd::WM_PROGRESS_CLOSED, &CMemoPane::OnProgressClosed);
}

CMemoPane::~CMemoPane() = default;

CMainFrame* CMemoPane::Frame() const {
    return dynamic_cast<CMainFrame*>(GetParentFrame());
}

int CMemoPane::OnCreate(LPCREATESTRUCT cs) {
    if (CView::OnCreate(cs) == -1)
        return -1;
    const DWORD button = WS_CHILD | WS_VISIBLE | WS_TABSTOP;
    if (!m_list.Create(WS_CHILD | WS_VISIBLE | WS_BORDER | LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS |
                           LVS_NOSORTHEADER,
                       CRect(0, 0, 10, 10), this, IDC_LIST) ||
        !m_write.Create("&Write", button, CRect(0, 0, 10, 10), this, IDC_WRITE) ||
        !m_delete.Create("&Delete", button, CRect(0, 0, 10, 10), this, IDC_DELETE) ||
        !m_view.Create("&View", button | BS_DEFPUSHBUTTON, CRect(0, 0, 10, 10), this, IDC_VIEW))
        return -1;
    if (CMainFrame* frame = Frame())
        frame->SetMemoPane(this);
    return 0;
}

void CMemoPane::OnSize(UINT type, int cx, int cy) {
    CView::OnSize(type, cx, cy);
    if (!m_list.m_hWnd)
        return;
    const int buttonsX = std::max(kMargin, cx - kMargin - kButtonWidth);
    m_list.MoveWindow(kMargin, kMargin, std::max(0, buttonsX - 2 * kMargin), std::max(0, cy - 2 * kMargin));
    int y = kMargin;
    for (CButton* b : {&m_write, &m_delete, &m_view}) {
        b->MoveWindow(buttonsX, y, kButtonWidth, kButtonHeight);
        y += kButtonHeight + kMargin;
    }
}

void CMemoPane::OnInitialUpdate() {
    CView::OnInitialUpdate();
    m_write.SetWindowText(LoadResString(corvina::IDS_WRITE));
    m_delete.SetWindowText(LoadResString(corvina::IDS_DELETE));
    m_view.SetWindowText(LoadResString(corvina::IDS_VIEW));
    m_list.SetExtendedStyle(LVS_EX_FULLROWSELECT);
    m_list.InsertColumn(0, LoadResString(corvina::IDS_COLUMN_DATE_TIME).c_str(), LVCFMT_LEFT, 196);
    m_list.InsertColumn(1, LoadResString(corvina::IDS_COLUMN_SUBJECT).c_str(), LVCFMT_LEFT, 298);
    m_list.SetBkColor(RGB(222, 222, 222));
    m_list.SetTextBkColor(RGB(192, 192, 192));
    if (CMainFrame* frame = Frame())
        frame->SetMemoPane(this);
    CRect r;
    GetClientRect(&r);
    OnSize(0, r.Width(), r.Height());
}

std::string CMemoPane::TimeText(const MEMO& memo) const {
    CMainFrame* frame = Frame();
    return CUtil::TimeStringGenerate(memo.tTime, frame ? frame->Setup().nClockFormat : 0);
}

void CMemoPane::InsertMemoRow(const MEMO& memo) {
    if (!m_hWnd)
        return;
    m_list.InsertItem(0, TimeText(memo).c_str());
    m_list.SetItemText(0, 1, osprane::ReadField(memo.szSubject).c_str());
    m_list.SetItemData(0, static_cast<uint32_t>(memo.nID));
}

void CMemoPane::ClearRows() {
    m_list.DeleteAllItems();
    m_nSelected = -1;
}

void CMemoPane::RebuildRows() {
    ClearRows();
    CMainFrame* frame = Frame();
    if (!frame)
        return;
    const std::list<MEMO>& memos = frame->Link().GetMemoList();
    // The newest memo is at the head; inserting from the oldest puts it on top.
    for (auto it = memos.rbegin(); it != memos.rend(); ++it)
        InsertMemoRow(*it);
}

void CMemoPane::CloseProgress() {
    if (m_pProgress)
        m_pProgress->Close(kEndOfListCloseMs);
}

void CMemoPane::EnableButtons(BOOL enable) {
    m_write.EnableWindow(enable);
    m_delete.EnableWindow(enable);
    m_view.EnableWindow(enable);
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
        RebuildRows();
        return;
    }
    ClearRows();
    link.RemoveMemoData();
    m_bLoaded = false;
    EnableButtons(TRUE);
    if (m_pProgress)
        m_pProgress->DestroyWindow();
    m_pProgress = std::make_unique<CProgressWnd>(this);
    m_pProgress->SetNotifyHWnd(m_hWnd);
    m_pProgress->Begin();
    m_pProgress->SetTitle("Receiving memo data..");
    if (link.RequestMemoList() == 0) {
        m_bLoaded = true;
    } else {
        m_pProgress->SetTitle("Memo Data Request fail");
        m_pProgress->Close(corvina::kProgressCloseMs);
    }
}

void CMemoPane::TrackSelection() {
    m_nSelected = m_list.GetNextItem(-1, LVNI_SELECTED);
}

const MEMO* CMemoPane::MemoOfRow(int row) const {
    CMainFrame* frame = Frame();
    if (!frame || row < 0 || row >= m_list.GetItemCount())
        return nullptr;
    const auto id = static_cast<int32_t>(m_list.GetItemData(row));
    for (const MEMO& memo : frame->Link().GetMemoList())
        if (memo.nID == id)
            return &memo;
    return nullptr;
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
    dialog.m_date = TimeText(*memo);
    dialog.m_comment = osprane::ReadField(memo->szComment);
    dialog.DoModal();
}

LRESULT CMemoPane::OnLinkClosed(WPARAM, LPARAM) {
    ClearRows();
    m_bLoaded = false;
    return 0;
}

LRESULT CMemoPane::OnProgressClosed(WPARAM, LPARAM) {
    if (CMainFrame* frame = Frame())
        frame->Link().RequestMemoCancel();
    return 0;
}

void CMemoPane::OnDraw(CDC* dc) {
    CRect r;
    GetClientRect(&r);
    dc->FillSolidRect(&r, kBackground);
}

HBRUSH CMemoPane::OnCtlColor(CDC* dc, CWnd*, UINT) {
    dc->SetTextColor(RGB(255, 255, 255));
    dc->SetBkMode(TRANSPARENT);
    return m_brush;
}
