#include "programs/statusmonitor/window/SystemLogPane.h"

#include "libs/statuslink/ClientDizudeController.h"
#include "libs/statuslink/FixedText.h"
#include "libs/statuslink/Util.h"
#include "platform/strings/ResString.h"
#include "platform/ui/DC.h"
#include "platform/ui/MessageBox.h"
#include "programs/statusmonitor/CorvinaStrings.h"
#include "programs/statusmonitor/LogSearch.h"
#include "programs/statusmonitor/window/LogSearchDlg.h"
#include "programs/statusmonitor/window/LogViewDlg.h"
#include "programs/statusmonitor/window/MainFrame.h"

IMPLEMENT_DYNCREATE(CSystemLogPane, CView)

namespace {

constexpr int kButtonWidth = 90;
constexpr int kButtonHeight = 48;
constexpr int kMargin = 10;
constexpr int kEndOfListCloseMs = 2000;

} // namespace

CSystemLogPane::CSystemLogPane() {
    m_brush.CreateSolidBrush(kBackground);
    MapCommand(IDC_SEARCH, &CSystemLogPane::OnSearch);
    MapCommand(IDC_DELETE, &CSystemLogPane::OnDelete);
    MapCommand(IDC_VIEW, &CSystemLogPane::OnView);
    MapNotify(LVN_ITEMCHANGED, IDC_LIST, [this](NMHDR*, LRESULT* result) {
        TrackSelection();
        *result = 0;
    });
    MapNotify(NM_CLICK, IDC_LIST, [this](NMHDR*, LRESULT* result) {
        TrackSelection();
        *result = 0;
    });
    MapMessage(CProgressWnd::WM_PROGRESS_CLOSED, &CSystemLogPane::OnProgressClosed);
}

CSystemLogPane::~CSystemLogPane() = default;

CMainFrame* CSystemLogPane::Frame() const {
    return dynamic_cast<CMainFrame*>(GetParentFrame());
}

int CSystemLogPane::OnCreate(LPCREATESTRUCT cs) {
    if (CView::OnCreate(cs) == -1)
        return -1;
    const DWORD button = WS_CHILD | WS_VISIBLE | WS_TABSTOP;
    if (!m_list.Create(WS_CHILD | WS_VISIBLE | WS_BORDER | LVS_REPORT | LVS_SHOWSELALWAYS | LVS_NOSORTHEADER,
                       CRect(0, 0, 10, 10), this, IDC_LIST) ||
        !m_search.Create("&Search", button, CRect(0, 0, 10, 10), this, IDC_SEARCH) ||
        !m_delete.Create("&Delete", button, CRect(0, 0, 10, 10), this, IDC_DELETE) ||
        !m_view.Create("&View", button | BS_DEFPUSHBUTTON, CRect(0, 0, 10, 10), this, IDC_VIEW))
        return -1;
    if (CMainFrame* frame = Frame())
        frame->SetSystemLogPane(this);
    return 0;
}

void CSystemLogPane::OnSize(UINT type, int cx, int cy) {
    CView::OnSize(type, cx, cy);
    if (!m_list.m_hWnd)
        return;
    const int buttonsX = std::max(kMargin, cx - kMargin - kButtonWidth);
    m_list.MoveWindow(kMargin, kMargin, std::max(0, buttonsX - 2 * kMargin), std::max(0, cy - 2 * kMargin));
    int y = kMargin;
    for (CButton* b : {&m_search, &m_delete, &m_view}) {
        b->MoveWindow(buttonsX, y, kButtonWidth, kButtonHeight);
        y += kButtonHeight + kMargin;
    }
}

void CSystemLogPane::OnInitialUpdate() {
    CView::OnInitialUpdate();
    m_search.SetWindowText(LoadResString(corvina::IDS_SEARCH));
    m_delete.SetWindowText(LoadResString(corvina::IDS_DELETE));
    m_view.SetWindowText(LoadResString(corvina::IDS_VIEW));
    m_list.SetExtendedStyle(LVS_EX_FULLROWSELECT);
    m_list.InsertColumn(0, "", LVCFMT_LEFT, 35);
    m_list.InsertColumn(1, LoadResString(corvina::IDS_DATE).c_str(), LVCFMT_LEFT, 196);
    m_list.InsertColumn(2, LoadResString(corvina::IDS_EVENT_TYPE).c_str(), LVCFMT_LEFT, 263);
    m_list.SetBkColor(RGB(222, 222, 222));
    m_list.SetTextBkColor(RGB(192, 192, 192));
    if (CMainFrame* frame = Frame())
        frame->SetSystemLogPane(this);
    CRect r;
    GetClientRect(&r);
    OnSize(0, r.Width(), r.Height());
}

std::string CSystemLogPane::TimeText(const SYSTEM_LOG& entry) const {
    CMainFrame* frame = Frame();
    return CUtil::TimeStringGenerate(entry.tTime, frame ? frame->Setup().nClockFormat : 0);
}

void CSystemLogPane::InsertLogRow(const SYSTEM_LOG& entry) {
    if (!m_hWnd)
        return;
    m_list.InsertItem(0, "");
    m_list.SetItemText(0, 1, TimeText(entry).c_str());
    m_list.SetItemText(0, 2, corvina::EventText(entry.nEventType).c_str());
    m_list.SetItemData(0, static_cast<uint32_t>(entry.nID));
}

void CSystemLogPane::ClearRows() {
    m_list.DeleteAllItems();
    m_nSelected = -1;
}

void CSystemLogPane::RebuildRows() {
    ClearRows();
    CMainFrame* frame = Frame();
    if (!frame)
        return;
    const std::list<SYSTEM_LOG>& entries = frame->Link().GetSysLogList();
    for (auto it = entries.rbegin(); it != entries.rend(); ++it)
        InsertLogRow(*it);
}

void CSystemLogPane::CloseProgress() {
    if (m_pProgress)
        m_pProgress->Close(kEndOfListCloseMs);
}

void CSystemLogPane::EnableButtons(BOOL enable) {
    m_search.EnableWindow(enable);
    m_delete.EnableWindow(enable);
    m_view.EnableWindow(enable);
}

void CSystemLogPane::OnActivateView(BOOL activate, CView* activated, CView* deactivated) {
    CView::OnActivateView(activate, activated, deactivated);
    CMainFrame* frame = Frame();
    if (!activate || activated != this || !frame)
        return;
    if (frame->Link().IsConnected()) {
        EnableButtons(TRUE);
        // Entries that came while another tab was shown are in the link's list only.
        RebuildRows();
    } else {
        EnableButtons(FALSE);
        ClearRows();
    }
}

void CSystemLogPane::BeginProgress(const char* title) {
    if (m_pProgress)
        m_pProgress->DestroyWindow();
    m_pProgress = std::make_unique<CProgressWnd>(this);
    m_pProgress->SetNotifyHWnd(m_hWnd);
    m_pProgress->Begin();
    m_pProgress->SetTitle(title);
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
    frame->Link().RemoveSysteLogData();
    ClearRows();
    const SEARCH_TIME_NET range = dialog.Range();
    BeginProgress("Receiving System Log data..");
    if (frame->Link().RequestSystemLog(&range) != 0) {
        m_pProgress->SetTitle("Request fail.");
        m_pProgress->Close(kEndOfListCloseMs);
    }
}

void CSystemLogPane::TrackSelection() {
    m_nSelected = m_list.GetNextItem(-1, LVNI_SELECTED);
}

const SYSTEM_LOG* CSystemLogPane::EntryOfRow(int row) const {
    CMainFrame* frame = Frame();
    if (!frame || row < 0 || row >= m_list.GetItemCount())
        return nullptr;
    const auto id = static_cast<int32_t>(m_list.GetItemData(row));
    for (const SYSTEM_LOG& entry : frame->Link().GetSysLogList())
        if (entry.nID == id)
            return &entry;
    return nullptr;
}

void CSystemLogPane::OnView() {
    const SYSTEM_LOG* entry = EntryOfRow(m_nSelected);
    if (!entry)
        return;
    CLogViewDlg dialog(this);
    dialog.m_eventType = corvina::EventText(entry->nEventType);
    dialog.m_date = TimeText(*entry);
    dialog.m_comment = osprane::ReadField(entry->szComment);
    dialog.DoModal();
}

void CSystemLogPane::OnDelete() {
    CMainFrame* frame = Frame();
    const SYSTEM_LOG* entry = EntryOfRow(m_nSelected);
    if (!frame || !entry || !frame->Link().IsConnected())
        return;
    const int32_t id = entry->nID;
    if (frame->Link().RequestSysLogDel(id) != 0) {
        AfxMessageBox("Failed to delete request.");
        return;
    }
    frame->Link().GetSysLogList().remove_if([id](const SYSTEM_LOG& e) { return e.nID == id; });
    m_list.DeleteItem(m_nSelected);
}

LRESULT CSystemLogPane::OnProgressClosed(WPARAM, LPARAM) {
    if (CMainFrame* frame = Frame())
        frame->Link().RequestSysLogSendCancel();
    return 0;
}

void CSystemLogPane::OnDraw(CDC* dc) {
    CRect r;
    GetClientRect(&r);
    dc->FillSolidRect(&r, kBackground);
}

HBRUSH CSystemLogPane::OnCtlColor(CDC* dc, CWnd*, UINT) {
    dc->SetTextColor(RGB(255, 255, 255));
    dc->SetBkMode(TRANSPARENT);
    return m_brush;
}
