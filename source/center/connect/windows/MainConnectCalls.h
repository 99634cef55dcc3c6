// The calls of the main window's connections (MainConnect.h) into what connects a site: the
// connection procedures, the load of a connected site's auto-login entry and the records behind
// the site list view's rows. The window makes one over the procedures, the address book's sites
// and the auto-link list and hands it to the connections when it makes them; its methods are
// virtual so that a test window can hand its own instead.
#pragma once

#include "source/center/connect/SiteListFile.h"

#include <cstddef>
#include <string>

class CAutoLinkList;
class CConnectProcedure;

class CMainConnectCalls {
public:
    CMainConnectCalls(CConnectProcedure& procedure, const CSiteItemList& sites, CAutoLinkList& autoLink)
        : m_procedure(procedure), m_sites(sites), m_autoLink(autoLink) {}
    virtual ~CMainConnectCalls() = default;
    CMainConnectCalls(const CMainConnectCalls&) = delete;
    CMainConnectCalls& operator=(const CMainConnectCalls&) = delete;

    // The connection procedures as the connect commands reach them; usePreset connects the
    // procedures' preset site instead of asking.
    virtual bool RunDialInteractive();
    virtual bool RunConnectLanInteractive(bool usePreset);
    virtual bool RunConnectFromCommandLine();
    virtual bool RunConnectLanSite(const CSiteInfo& site);
    virtual bool RunDialSite(const CSiteInfo& site);
    virtual int RunConnectToSite(const CSiteInfo& site);
    virtual void RunHangUp();
    // CAutoLinkList::Load of the site ID: true when the site has no auto-login user or the user is
    // accepted.
    virtual bool LoadAutoLink(const std::string& siteId);
    // The records behind the list view's rows (the item data is the index), as the address book
    // keeps them.
    virtual size_t ListedSiteCount();
    virtual const CSiteItem* ListedSite(size_t index);

private:
    CConnectProcedure& m_procedure;
    const CSiteItemList& m_sites;
    CAutoLinkList& m_autoLink;
};
