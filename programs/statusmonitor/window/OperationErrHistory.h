// COperationErrHistory, the third tab of the unattended edition: the fault records of one site,
// newest first, with when each began, was reported and ended, how long the repair took after the
// report and whether that ran past the standard time. Each refresh first drops the records whose
// keeping period has run out and writes ErrHis.dat again.
#pragma once

#include "libs/statuslink/SetupRecords.h"
#include "libs/statuslink/SiteRecords.h"
#include "platform/ui/Button.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/ListCtrl.h"
#include "platform/ui/View.h"

#include <string>

class CMainFrame;

class COperationErrHistory : public CView {
    DECLARE_DYNCREATE(COperationErrHistory)
public:
    static constexpr UINT IDD = 220;
    static constexpr UINT IDC_SITE = 1090;
    static constexpr UINT IDC_REFRESH = 1091;
    static constexpr UINT IDC_LIST = 1092;

    COperationErrHistory();

    CListCtrl& List() { return m_list; }
    CComboBox& Sites() { return m_sites; }
    const std::string& ChosenSite() const { return m_siteCode; }
    void Refresh();

protected:
    int OnCreate(LPCREATESTRUCT cs) override;
    void OnInitialUpdate() override;
    void OnActivateView(BOOL activate, CView* activated, CView* deactivated) override;
    void OnDraw(CDC*) override {}

private:
    CMainFrame* Frame() const;
    void OnSiteChanged();

    CComboBox m_sites;
    CButton m_refresh;
    CListCtrl m_list;
    std::string m_siteCode;
    int m_nSite = 0;
    bool m_bInitialised = false;
};
