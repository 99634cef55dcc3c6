// The main window as the site tree dialog reaches it: a member of the main window that stands as
// the connection windows' CSiteTreeOwner for as long as the window lives, and hands each call to
// the window's public calls and to the site list view it is given (DizudeDlgRestore.cpp).
#pragma once

#include "source/center/connect/windows/SiteTreeOwner.h"

class CDizudeDlg;
class CWnd;

class CDizudeSiteTreeLink : public CSiteTreeOwner {
public:
    CDizudeSiteTreeLink(CDizudeDlg& dlg, CWnd& siteListView);
    ~CDizudeSiteTreeLink() override;
    CDizudeSiteTreeLink(const CDizudeSiteTreeLink&) = delete;
    CDizudeSiteTreeLink& operator=(const CDizudeSiteTreeLink&) = delete;

    void SetSiteTreeDlg(CSiteTreeDlg* dlg) override;
    CSiteTreeDlg* GetSiteTreeDlg() override;
    int LoadSiteList() override;
    void RedrawSiteListView() override;
    void LoadQtxSiteIds() override;
    std::string ResolveHostToIp(std::string_view address) override;

private:
    CDizudeDlg& m_dlg;
    CWnd& m_siteListView;
};
