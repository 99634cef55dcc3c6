/*
 * Fills the tree from the site list of one connection type and passes the selected record to the
 * frame. LoadList stores each record's index as its item's data, which is how OnSelChanged gets
 * from a tree item back to m_records. LoadList only adds items, so OnReload calls EmptyList first,
 * which clears the tree, the records and the selection together. Window messages enable or disable
 * the tree, reload the list, or make it follow the frame's connection type.
 */
#include "programs/statusmonitor/window/TestTree.h"

#include "platform/ui/MessageBox.h"
#include "programs/statusmonitor/CorvinaIds.h"
#include "programs/statusmonitor/SiteList.h"
#include "programs/statusmonitor/window/CorvinaPictures.h"
#include "programs/statusmonitor/window/MainFrame.h"

#include <algorithm>

IMPLEMENT_DYNCREATE(CTestTree, CTreeView)

CTestTree::CTestTree() {
    MapNotifyReflect(TVN_SELCHANGED, [this](NMHDR* hdr, LRESULT* result) { OnSelChanged(hdr, result); });
    MapMessage(corvina::WM_TREE_ENABLE, &CTestTree::OnEnableTree);
    MapMessage(corvina::WM_TREE_RELOAD, &CTestTree::OnReload);
}

CMainFrame* CTestTree::Frame() const {
    return dynamic_cast<CMainFrame*>(GetParentFrame());
}

int CTestTree::OnCreate(LPCREATESTRUCT cs) {
    if (CTreeView::OnCreate(cs) == -1)
        return -1;
    corvina::FillImageList(m_images, corvina::SiteTreeImages());
    GetTreeCtrl().SetImageList(&m_images, TVSIL_NORMAL);
    GetTreeCtrl().SetBkColor(kBackground);
    ModifyStyle(0, TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT | TVS_DISABLEDRAGDROP | TVS_SHOWSELALWAYS);
    return 0;
}

void CTestTree::OnInitialUpdate() {
    CTreeView::OnInitialUpdate();
    m_nSelected = -1;
    if (CMainFrame* frame = Frame()) {
        // LoadList chooses the list by this type, so it is taken over first; without a CMainFrame
        // the default 1 stays.
        m_nListType = frame->ConnectionType();
        frame->SetSiteTree(this);
    }
    LoadList();
}

bool CTestTree::LoadList() {
    CMainFrame* frame = Frame();
    const std::string folder = frame ? frame->DataFolder() : std::string();
    switch (corvina::LoadSiteList(folder, m_nListType, m_records)) {
    case corvina::SiteListLoad::NotFound:
        AfxMessageBox("Error: not found to list data file");
        return false;
    case corvina::SiteListLoad::Empty:
        return false;
    case corvina::SiteListLoad::Loaded:
        break;
    }
    CTreeCtrl& tree = GetTreeCtrl();
    const std::vector<corvina::TreePlace> places = corvina::PlaceInTree(m_records);
    std::vector<HTREEITEM> items(m_records.size(), nullptr);
    for (size_t i = 0; i < m_records.size(); ++i) {
        const int parent = places[i].parent;
        // A record without a place gets no item, but the indexes of the others do not shift, so
        // item data still matches m_records.
        if (parent == corvina::TreePlace::kNoItem)
            continue;
        const bool group = m_records[i].nKind == CSiteItem::kGroup;
        // The parent is looked up among the items made so far, so a group has to come before its
        // sites in the records.
        HTREEITEM under =
            parent == corvina::TreePlace::kTopLevel ? TVI_ROOT : items[static_cast<size_t>(parent)];
        // The numbers are the normal and the selected picture: 1 and 0 for a group, 3 and 2 for a
        // site.
        items[i] =
            tree.InsertItem(corvina::ItemText(m_records[i]).c_str(), group ? 1 : 3, group ? 0 : 2, under);
        tree.SetItemData(items[i], i);
    }
    // Every record shows: the groups open with their sites, also while a link keeps the tree
    // disabled and the operator cannot open them.
    for (size_t i = 0; i < m_records.size(); ++i)
        if (items[i] && m_records[i].nKind == CSiteItem::kGroup)
            tree.Expand(items[i], TVE_EXPAND);
    // A site's ID and name are read whole, not cut at the column's edge.
    if (frame)
        frame->FitSiteTree(RowsRight());
    return true;
}

// Visits every item through a stack; the order does not matter for a maximum, and an empty tree
// gives 0. A row without a rectangle, as Windows reports for a child of a closed group, is not
// counted, so LoadList has to open the groups before it measures.
int CTestTree::RowsRight() {
    CTreeCtrl& tree = GetTreeCtrl();
    int right = 0;
    std::vector<HTREEITEM> pending;
    for (HTREEITEM item = tree.GetRootItem(); item; item = tree.GetNextSiblingItem(item))
        pending.push_back(item);
    while (!pending.empty()) {
        const HTREEITEM item = pending.back();
        pending.pop_back();
        CRect label;
        if (tree.GetItemRect(item, &label, TRUE))
            right = std::max(right, static_cast<int>(label.right));
        for (HTREEITEM child = tree.GetChildItem(item); child; child = tree.GetNextSiblingItem(child))
            pending.push_back(child);
    }
    return right;
}

void CTestTree::EmptyList() {
    GetTreeCtrl().DeleteAllItems();
    m_records.clear();
    m_nSelected = -1;
}

void CTestTree::OnSelChanged(NMHDR* hdr, LRESULT* result) {
    *result = 0;
    const auto* change = reinterpret_cast<NMTREEVIEW*>(hdr);
    // The selection can also go to no item; the frame then keeps its current site.
    if (!change->itemNew.hItem)
        return;
    const size_t index = GetTreeCtrl().GetItemData(change->itemNew.hItem);
    if (index >= m_records.size())
        return;
    if (CMainFrame* frame = Frame())
        frame->SetCurrentSite(m_records[index]);
    m_nSelected = static_cast<int>(index);
}

LRESULT CTestTree::OnEnableTree(WPARAM wParam, LPARAM) {
    if (wParam == corvina::kTreeDisable)
        EnableWindow(FALSE);
    else if (wParam == corvina::kTreeEnable)
        EnableWindow(TRUE);
    return 0;
}

LRESULT CTestTree::OnReload(WPARAM wParam, LPARAM) {
    if (wParam == corvina::kReloadList) {
        EmptyList();
        LoadList();
        return 0;
    }
    CMainFrame* frame = Frame();
    if (wParam != corvina::kFollowConnectionType || !frame)
        return 0;
    const int wanted = frame->ConnectionType();
    // With the type unchanged the rows and the selection stay as they are.
    if (wanted == m_nListType)
        return 0;
    m_nListType = wanted;
    EmptyList();
    // An empty list gets its message only here, as LoadList returns false for it without one.
    if (!LoadList())
        AfxMessageBox("Error:failed to Load list data");
    return 0;
}
