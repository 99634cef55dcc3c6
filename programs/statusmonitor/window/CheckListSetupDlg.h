// CCheckListSetupDlg: the unattended edition's check list (CList.dat). Every site of the LAN and
// dial-up lists is offered on the left; Add copies the picked ones to the check list unless they
// are listed already, Remove and Remove all take them out, and OK writes the list whole.
#pragma once

#include "libs/statuslink/SiteRecords.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/ImageList.h"
#include "platform/ui/ListCtrl.h"

#include <vector>

class CCheckListSetupDlg : public CDialog {
public:
    static constexpr UINT IDD = 223;
    static constexpr int IDC_ADD = 1094;
    static constexpr int IDC_REMOVE = 1095;
    static constexpr int IDC_REMOVE_ALL = 1096;
    static constexpr int IDC_SITES = 1098;
    static constexpr int IDC_CHECK_LIST = 1099;

    explicit CCheckListSetupDlg(CWnd* parent = nullptr);

    // Set when OK wrote a changed list; the opener reads it.
    int m_bChanged = FALSE;

    CListCtrl& SiteList() { return m_sites; }
    CListCtrl& CheckList() { return m_checkList; }
    const std::vector<CSiteAutoCheckInfo>& CheckRecords() const { return m_checkRecords; }

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;
    void OnOK() override;
    void OnCancel() override;

private:
    void OnAdd();
    void OnRemove();
    void OnRemoveAll();
    // The rows of a list that are selected, top to bottom.
    static std::vector<size_t> SelectedRows(const CListCtrl& list);
    static void AppendRow(CListCtrl& list, const CSiteAutoCheckInfo& site);
    void ShowCheckList();

    CListCtrl m_sites;
    CListCtrl m_checkList;
    CImageList m_images;
    std::vector<CSiteAutoCheckInfo> m_siteRecords;
    std::vector<CSiteAutoCheckInfo> m_checkRecords;
};
