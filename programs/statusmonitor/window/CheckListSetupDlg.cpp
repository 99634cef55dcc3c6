/*
 * Lets the user edit the check list in memory and writes it to disk on OK. OnInitDialog loads the
 * offered sites and the current check list into two vectors and shows each in its own list
 * control. Rows are added in record order, so a row number doubles as an index into the matching
 * vector; the handlers depend on that and must change control and vector together. Add, Remove and
 * Remove all touch memory alone, and OnOK is where the file is saved.
 */
#include "programs/statusmonitor/window/CheckListSetupDlg.h"

#include "libs/statuslink/SiteAutoCheckInfoManager.h"
#include "libs/statuslink/Util.h"
#include "platform/strings/ResString.h"
#include "platform/ui/DataExchange.h"
#include "platform/ui/MessageBox.h"
#include "programs/statusmonitor/CheckList.h"
#include "programs/statusmonitor/CorvinaStrings.h"
#include "programs/statusmonitor/window/CorvinaPictures.h"

namespace {

constexpr DWORD kButton = WS_VISIBLE | WS_TABSTOP;
// Without LVS_SINGLESEL several rows can be picked at once, and LVS_SHOWSELALWAYS keeps them
// visible when the focus moves to a button.
constexpr DWORD kList =
    WS_VISIBLE | WS_BORDER | WS_TABSTOP | LVS_REPORT | LVS_SHOWSELALWAYS | LVS_NOSORTHEADER;
constexpr ui::DlgItem kItems[] = {
    {ui::Ctl::ListView, CCheckListSetupDlg::IDC_SITES, 7, 7, 130, 190, "", kList},
    {ui::Ctl::Button, CCheckListSetupDlg::IDC_ADD, 143, 60, 50, 14, "Add", kButton},
    {ui::Ctl::Button, CCheckListSetupDlg::IDC_REMOVE, 143, 80, 50, 14, "Remove", kButton},
    {ui::Ctl::Button, CCheckListSetupDlg::IDC_REMOVE_ALL, 143, 100, 50, 14, "Remove all", kButton},
    {ui::Ctl::ListView, CCheckListSetupDlg::IDC_CHECK_LIST, 199, 7, 130, 190, "", kList},
    {ui::Ctl::Button, IDOK, 222, 204, 50, 14, "OK", WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON},
    {ui::Ctl::Button, IDCANCEL, 279, 204, 50, 14, "Cancel", kButton},
};
constexpr ui::DlgTemplate kTemplate{CCheckListSetupDlg::IDD,
                                    0,
                                    0,
                                    336,
                                    225,
                                    "Setup check list",
                                    WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME,
                                    nullptr,
                                    0,
                                    kItems};

constexpr COLORREF kListBack = RGB(222, 222, 222);
constexpr int kColumnWidth = 165;

} // namespace

CCheckListSetupDlg::CCheckListSetupDlg(CWnd* parent) : CDialog(kTemplate, parent) {
    MapCommand(IDC_ADD, &CCheckListSetupDlg::OnAdd);
    MapCommand(IDC_REMOVE, &CCheckListSetupDlg::OnRemove);
    MapCommand(IDC_REMOVE_ALL, &CCheckListSetupDlg::OnRemoveAll);
}

void CCheckListSetupDlg::DoDataExchange(CDataExchange* dx) {
    CDialog::DoDataExchange(dx);
    DDX_Control(dx, IDC_SITES, m_sites);
    DDX_Control(dx, IDC_CHECK_LIST, m_checkList);
}

BOOL CCheckListSetupDlg::OnInitDialog() {
    // The base call comes first because the list members must be attached to their controls before
    // the code below uses them.
    CDialog::OnInitDialog();
    SetWindowText(LoadResString(corvina::IDS_SETUP_CHECK_LIST));
    SetDlgItemText(IDC_ADD, LoadResString(corvina::IDS_ADD));
    SetDlgItemText(IDC_REMOVE, LoadResString(corvina::IDS_REMOVE));
    SetDlgItemText(IDC_REMOVE_ALL, LoadResString(corvina::IDS_REMOVE_ALL));
    SetDlgItemText(IDOK, LoadResString(corvina::IDS_OK));
    SetDlgItemText(IDCANCEL, LoadResString(corvina::IDS_CANCEL));

    // The images live in a member, not a local, because both lists go on drawing from them after
    // this method returns.
    corvina::FillImageList(m_images, corvina::SiteListImages());
    const bool mirenko = CUtil::IsMirenko() != 0;
    const std::pair<CListCtrl*, const char*> lists[] = {
        {&m_sites, mirenko ? "View 이름" : "Site 이름"},
        {&m_checkList, "검사 대상."},
    };
    for (const auto& [list, heading] : lists) {
        list->SetExtendedStyle(LVS_EX_FULLROWSELECT | LVS_EX_FLATSB);
        list->SetBkColor(kListBack);
        list->SetTextBkColor(kListBack);
        list->SetImageList(&m_images, LVSIL_SMALL);
        list->InsertColumn(0, heading, LVCFMT_LEFT, kColumnWidth);
    }

    const std::string folder = CSiteAutoCheckInfoManager::DataFolder();
    // A failed load is reported but does not close the dialog; the lists then show whatever
    // records the vectors hold.
    if (corvina::LoadCheckListSources(folder, m_siteRecords, m_checkRecords) ==
        corvina::SiteListsLoad::Failed)
        AfxMessageBox(mirenko ? "View 목록 읽기 실패." : "Load failed to SITE list .");
    for (const CSiteAutoCheckInfo& site : m_siteRecords)
        AppendRow(m_sites, site);
    ShowCheckList();
    return TRUE;
}

// Inserting at the current count puts the row last, which keeps row numbers equal to record
// indexes.
void CCheckListSetupDlg::AppendRow(CListCtrl& list, const CSiteAutoCheckInfo& site) {
    list.InsertItem(list.GetItemCount(), corvina::CheckSiteText(site).c_str(), corvina::CheckSiteImage(site));
}

// Rebuilds the rows from m_checkRecords, so the control matches the vector again after records
// have shifted.
void CCheckListSetupDlg::ShowCheckList() {
    m_checkList.DeleteAllItems();
    for (const CSiteAutoCheckInfo& site : m_checkRecords)
        AppendRow(m_checkList, site);
}

std::vector<size_t> CCheckListSetupDlg::SelectedRows(const CListCtrl& list) {
    std::vector<size_t> rows;
    // The search starts at -1, before the first row, and resumes after each hit until it returns a
    // negative value. With rows 1 and 3 selected the result is {1, 3}, in ascending order.
    for (int row = list.GetNextItem(-1, LVNI_SELECTED); row >= 0; row = list.GetNextItem(row, LVNI_SELECTED))
        rows.push_back(static_cast<size_t>(row));
    return rows;
}

void CCheckListSetupDlg::OnAdd() {
    const std::vector<size_t> rows = SelectedRows(m_sites);
    if (rows.empty()) {
        AfxMessageBox("선택된 싸이트가 없습니다");
        return;
    }
    std::vector<CSiteAutoCheckInfo> picked;
    for (size_t row : rows)
        if (row < m_siteRecords.size())
            picked.push_back(m_siteRecords[row]);
    // New records go to the end of the vector, so rows are needed just from the old size on:
    // growing from 3 to 5 adds rows for indexes 3 and 4. If nothing was added, the loop does not
    // run.
    const size_t before = m_checkRecords.size();
    const corvina::CheckAddResult result = corvina::AddToCheckList(m_checkRecords, picked);
    for (size_t i = before; i < m_checkRecords.size(); ++i)
        AppendRow(m_checkList, m_checkRecords[i]);
    // The notice distinguishes a pick that was already listed from one where duplicates were left
    // out; other outcomes pass without a message.
    if (result.notice == corvina::CheckAddNotice::AlreadyAdded)
        AfxMessageBox("이미 추가된 싸이트 입니다.");
    else if (result.notice == corvina::CheckAddNotice::DuplicatesSkipped)
        AfxMessageBox("중복된 싸이트는 추가 되지 않았습니다.");
}

void CCheckListSetupDlg::OnRemove() {
    const std::vector<size_t> rows = SelectedRows(m_checkList);
    if (rows.empty()) {
        AfxMessageBox("삭제할 목록을 선택해 주십시요.");
        return;
    }
    // The selected row numbers serve directly as record indexes. Removing index 1 moves the old
    // record 2 to index 1, so the rows are rebuilt afterwards to line up again.
    corvina::RemoveFromCheckList(m_checkRecords, rows);
    ShowCheckList();
}

// Control and vector are emptied together; the file keeps its old content until OK is pressed.
void CCheckListSetupDlg::OnRemoveAll() {
    m_checkList.DeleteAllItems();
    m_checkRecords.clear();
}

void CCheckListSetupDlg::OnOK() {
    // When saving fails, the method returns before EndDialog, so the dialog stays open with the
    // edits intact for another try.
    if (!corvina::SaveCheckList(CSiteAutoCheckInfoManager::DataFolder(), m_checkRecords)) {
        AfxMessageBox("검사 목록 생성 실패!");
        return;
    }
    AfxMessageBox("변경된 검사 목록은 프로그램\n 재시작후에 적용 됩니다.");
    // The flag follows a successful save, not a comparison with the list as it was loaded.
    m_bChanged = TRUE;
    EndDialog(IDOK);
}

// Drops the edited records without saving, so the file on disk and m_bChanged stay as they were.
void CCheckListSetupDlg::OnCancel() {
    m_siteRecords.clear();
    m_checkRecords.clear();
    CDialog::OnCancel();
}
