/*
 * Lets the operator build the list of sites for an on-demand check by moving entries from a tree
 * to a selection list. OnInitDialog fills the tree from *m_pSiteList, which has to be set before
 * the dialog opens, and stores each entry's list index in its tree item. The selection notice
 * copies that index to m_nPicked, and OnAdd combines it with the check boxes to append a row and
 * its records. The records in m_selection, not the visible rows, are what the dialog leaves for
 * its opener.
 */
#include "programs/statusmonitor/window/CheckSiteSelectDlg.h"

#include "libs/statuslink/FixedText.h"
#include "platform/strings/ResString.h"
#include "platform/ui/DataExchange.h"
#include "platform/ui/MessageBox.h"
#include "programs/statusmonitor/CheckSelection.h"
#include "programs/statusmonitor/CorvinaStrings.h"
#include "programs/statusmonitor/SiteList.h"
#include "programs/statusmonitor/window/CorvinaPictures.h"

namespace {

// The template's controls that only this file names.
constexpr int IDC_CHECK_ITEM_GROUP = 1148;

// An automatic check box flips its own mark when clicked, so no command is mapped for the three
// boxes; OnAdd reads their state when it needs it.
constexpr DWORD kCheck = WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX;
constexpr DWORD kButton = WS_VISIBLE | WS_TABSTOP;
constexpr ui::DlgItem kItems[] = {
    {ui::Ctl::TreeView, CCheckSiteSelectDlg::IDC_TREE, 7, 7, 130, 170, "",
     WS_VISIBLE | WS_BORDER | TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT | TVS_DISABLEDRAGDROP |
         TVS_SHOWSELALWAYS},
    {ui::Ctl::Button, CCheckSiteSelectDlg::IDC_ADD, 143, 60, 50, 14, "Add", kButton},
    {ui::Ctl::Button, CCheckSiteSelectDlg::IDC_REMOVE, 143, 80, 50, 14, "Remove", kButton},
    {ui::Ctl::Button, CCheckSiteSelectDlg::IDC_REMOVE_ALL, 143, 100, 50, 14, "Remove all", kButton},
    {ui::Ctl::ListView, CCheckSiteSelectDlg::IDC_SELECTION, 199, 7, 130, 170, "",
     WS_VISIBLE | WS_BORDER | LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS},
    {ui::Ctl::Button, IDC_CHECK_ITEM_GROUP, 7, 182, 322, 26, "Check item", WS_VISIBLE | BS_GROUPBOX},
    {ui::Ctl::Button, CCheckSiteSelectDlg::IDC_CAMERA, 15, 193, 60, 10, "Camera", kCheck},
    {ui::Ctl::Button, CCheckSiteSelectDlg::IDC_CONTROL, 85, 193, 60, 10, "Control", kCheck},
    {ui::Ctl::Button, CCheckSiteSelectDlg::IDC_RECORD, 155, 193, 60, 10, "Record", kCheck},
    {ui::Ctl::Button, IDOK, 222, 214, 55, 14, "Begin Check", WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON},
    {ui::Ctl::Button, IDCANCEL, 283, 214, 46, 14, "Cancel", kButton},
};
constexpr ui::DlgTemplate kTemplate{CCheckSiteSelectDlg::IDD,
                                    0,
                                    0,
                                    336,
                                    235,
                                    "AutoCheck Site List Selection",
                                    WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME,
                                    nullptr,
                                    0,
                                    kItems};

// The site's own name stands for it here, not its code.
std::string NameOf(const CSiteItem& item) {
    return osprane::ReadField(item.SiteInfo.szSiteName);
}

} // namespace

CCheckSiteSelectDlg::CCheckSiteSelectDlg(CWnd* parent) : CDialog(kTemplate, parent) {
    MapCommand(IDC_ADD, &CCheckSiteSelectDlg::OnAdd);
    MapCommand(IDC_REMOVE, &CCheckSiteSelectDlg::OnRemove);
    MapCommand(IDC_REMOVE_ALL, &CCheckSiteSelectDlg::OnRemoveAll);
    MapNotify(TVN_SELCHANGED, IDC_TREE, [this](NMHDR* hdr, LRESULT* result) {
        *result = 0;
        const auto* change = reinterpret_cast<NMTREEVIEW*>(hdr);
        // The handle is null when the selection moves to no item; m_nPicked then keeps the earlier
        // index.
        if (change->itemNew.hItem)
            m_nPicked = static_cast<int>(m_tree.GetItemData(change->itemNew.hItem));
    });
}

void CCheckSiteSelectDlg::DoDataExchange(CDataExchange* dx) {
    CDialog::DoDataExchange(dx);
    DDX_Control(dx, IDC_CAMERA, m_camera);
    DDX_Control(dx, IDC_CONTROL, m_control);
    DDX_Control(dx, IDC_RECORD, m_record);
    DDX_Control(dx, IDC_TREE, m_tree);
    DDX_Control(dx, IDC_SELECTION, m_list);
}

BOOL CCheckSiteSelectDlg::OnInitDialog() {
    // The base call comes first: as in MFC, it runs DoDataExchange, which ties m_tree, m_list and
    // the check boxes to their controls. The calls on those members below depend on that.
    CDialog::OnInitDialog();
    corvina::FillImageList(m_images, corvina::SiteTreeImages());
    m_tree.SetImageList(&m_images, TVSIL_NORMAL);
    m_list.SetImageList(&m_images, LVSIL_SMALL);
    m_tree.SetBkColor(RGB(222, 222, 222));
    m_list.SetExtendedStyle(LVS_EX_FULLROWSELECT);
    m_list.SetBkColor(RGB(222, 222, 222));
    // A list view paints the background behind its text separately, so the grey has to be set for
    // both.
    m_list.SetTextBkColor(RGB(222, 222, 222));
    // The string table's texts replace the template's.
    using namespace corvina;
    static constexpr std::pair<int, uint32_t> kTexts[] = {{IDC_CHECK_ITEM_GROUP, IDS_CHECK_ITEM},
                                                          {IDC_CAMERA, IDS_CHECK_CAMERA},
                                                          {IDC_CONTROL, IDS_CHECK_CONTROL},
                                                          {IDC_RECORD, IDS_RECORD},
                                                          {IDC_ADD, IDS_ADD},
                                                          {IDC_REMOVE, IDS_REMOVE},
                                                          {IDC_REMOVE_ALL, IDS_REMOVE_ALL},
                                                          {IDOK, IDS_BEGIN_CHECK},
                                                          {IDCANCEL, IDS_CANCEL}};
    for (const auto& [control, text] : kTexts)
        SetDlgItemText(control, LoadResString(text));
    // Report view lays its rows out under columns, so the added sites need this one to be seen.
    m_list.InsertColumn(0, "Site name", LVCFMT_LEFT, 165);
    if (!m_pSiteList)
        return TRUE;
    const std::vector<corvina::TreePlace> places = corvina::PlaceInTree(*m_pSiteList);
    std::vector<HTREEITEM> items(m_pSiteList->size(), nullptr);
    for (size_t i = 0; i < m_pSiteList->size(); ++i) {
        const int parent = places[i].parent;
        // Such a record gets no tree item. Its slot in items stays null, which keeps items and the
        // site list on the same indices.
        if (parent == corvina::TreePlace::kNoItem)
            continue;
        const bool group = (*m_pSiteList)[i].nKind == CSiteItem::kGroup;
        // A parent is an index into the same list: with parent 4 this item hangs under items[4].
        // That handle is there only if entry 4 was inserted earlier in this loop, so a group has
        // to precede its members.
        HTREEITEM under =
            parent == corvina::TreePlace::kTopLevel ? TVI_ROOT : items[static_cast<size_t>(parent)];
        // The image numbers are positions in SiteTreeImages: a group shows 1, or 0 while selected,
        // and a site shows 3, or 2 while selected.
        items[i] = m_tree.InsertItem(NameOf((*m_pSiteList)[i]).c_str(), group ? 1 : 3, group ? 0 : 2, under);
        // The index travels with the item and OnAdd uses it on *m_pSiteList later, so that list
        // must keep its order and size while the dialog is open.
        m_tree.SetItemData(items[i], i);
    }
    return TRUE;
}

void CCheckSiteSelectDlg::OnAdd() {
    // m_nPicked is -1 until the first tree selection.
    if (!m_pSiteList || m_nPicked < 0)
        return;
    const corvina::CheckFlags flags{m_camera.GetCheck() == BST_CHECKED, m_control.GetCheck() == BST_CHECKED,
                                    m_record.GetCheck() == BST_CHECKED};
    if (!flags.Any()) {
        AfxMessageBox("Error: Select to check item");
        return;
    }
    corvina::SelectionAdd add = corvina::PickForCheck(*m_pSiteList, m_nPicked, flags);
    // When no row is to be added, the records in add.items are dropped too.
    if (!add.addsRow)
        return;
    // The row count as index puts the new row last, in step with the append to m_selection below.
    const int row = m_list.GetItemCount();
    const CSiteItem& picked = (*m_pSiteList)[static_cast<size_t>(m_nPicked)];
    // A group's row shows the open group, a site's the selected site.
    m_list.InsertItem(row, NameOf(picked).c_str(), picked.nKind == CSiteItem::kGroup ? 0 : 2);
    m_selection.insert(m_selection.end(), add.items.begin(), add.items.end());
}

void CCheckSiteSelectDlg::OnRemove() {
    // The row and the record at the same place go; a group's row stands for all its sites'
    // records while it has only one row.
    const int row = m_list.GetNextItem(-1, LVNI_SELECTED);
    if (row < 0)
        return;
    if (static_cast<size_t>(row) < m_selection.size())
        m_selection.erase(m_selection.begin() + row);
    m_list.DeleteItem(row);
}

void CCheckSiteSelectDlg::OnRemoveAll() {
    // m_nPicked is left as it is, so the entry last picked in the tree can be added again at once.
    m_list.DeleteAllItems();
    m_selection.clear();
}
