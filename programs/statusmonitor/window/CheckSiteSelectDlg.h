// CCheckSiteSelectDlg: the operator picks the sites of an on-demand check from the site list (a
// site, or a group for all its sites) and the states to ask for; "Begin Check" hands the selection
// to the run.
#pragma once

#include "libs/statuslink/SiteRecords.h"
#include "platform/ui/Button.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/ImageList.h"
#include "platform/ui/ListCtrl.h"
#include "platform/ui/TreeCtrl.h"

#include <vector>

class CCheckSiteSelectDlg : public CDialog {
public:
    static constexpr UINT IDD = 210;
    static constexpr int IDC_CAMERA = 1001;
    static constexpr int IDC_CONTROL = 1002;
    static constexpr int IDC_RECORD = 1003;
    static constexpr int IDC_REMOVE_ALL = 1024;
    static constexpr int IDC_TREE = 1066;
    static constexpr int IDC_ADD = 1075;
    static constexpr int IDC_REMOVE = 1076;
    static constexpr int IDC_SELECTION = 1077;

    explicit CCheckSiteSelectDlg(CWnd* parent = nullptr);

    // The site tree's records, set by the opener.
    const std::vector<CSiteItem>* m_pSiteList = nullptr;
    // What the run visits, in order.
    std::vector<CSiteCheckItem> m_selection;

    CTreeCtrl& Tree() { return m_tree; }
    CListCtrl& SelectionList() { return m_list; }

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;

private:
    void OnAdd();
    void OnRemove();
    void OnRemoveAll();

    CButton m_camera, m_control, m_record;
    CTreeCtrl m_tree;
    CListCtrl m_list;
    int m_nPicked = -1;
    CImageList m_images;
};
