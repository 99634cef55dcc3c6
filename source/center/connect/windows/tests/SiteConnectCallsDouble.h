// Test support: the connect commands' calls with the connection procedures replaced. Each
// procedure connects the current slot's session to the fake site and logs in as the procedures do,
// then adopts the site (its record, a hardware block of four cameras, its title), unless the
// site's ID is one set to fail. The records behind the site list view's rows are the test's.
#pragma once

#include "source/center/connect/ConnectProcedure.h"
#include "source/center/connect/windows/MainConnectCalls.h"
#include "source/center/session/ServiceManager.h"
#include "source/center/session/SiteContext.h"
#include "source/center/session/SiteSetupStore.h"
#include "testing/fakesite/FakeSite.h"
#include "testing/ui/UiTest.h"

#include <cstring>
#include <functional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace connect_test {

inline CSiteInfo Site(const char* id, const char* address, const char* name) {
    CSiteInfo site{};
    site.wPort = 8080;
    std::strncpy(site.szSiteID, id, sizeof site.szSiteID - 1);
    std::strncpy(site.szAddress, address, sizeof site.szAddress - 1);
    std::strncpy(site.szSiteName, name, sizeof site.szSiteName - 1);
    return site;
}

inline std::string IdOf(const CSiteInfo& site) {
    return std::string(site.szSiteID, strnlen(site.szSiteID, sizeof site.szSiteID));
}

class SiteConnectCalls : public CMainConnectCalls {
public:
    SiteConnectCalls(CConnectProcedure& procedure, const CSiteItemList& sites, CAutoLinkList& autoLink)
        : CMainConnectCalls(procedure, sites, autoLink), m_procedure(procedure) {}

    CSiteInfo picked{};          // what the site tree would give the Connect command
    CSiteInfo commandLineSite{}; // what the command line names in its connect mode
    std::set<std::string> failing;
    std::vector<std::string> connected; // site IDs in the order they were connected
    std::vector<CSiteItem> listed;
    // Runs once at the start of the next connection, as the connection's own dialog would serve
    // the window's messages while it waits for the site.
    std::function<void()> whileConnecting;

protected:
    // The title the procedures give an adopted site, as they give it through their host.
    virtual void TakeSiteTitle(const std::string& title) = 0;

    bool Adopt(const CSiteInfo& site) {
        if (auto during = std::exchange(whileConnecting, {}))
            during();
        const std::string id = IdOf(site);
        CServiceManager* session = g_pCurSession;
        CSiteSetupStore* store = g_pCurSiteStore;
        if (!session || !store || failing.count(id))
            return false;
        *store->m_pSiteInfo = site;
        const std::string address(site.szAddress, strnlen(site.szAddress, sizeof site.szAddress));
        if (testing_ui::OffUiThread([&] { return session->Connect(address.c_str(), id.c_str()); }) != 0)
            return false;
        if (!testing_ui::OffUiThread([&] { return session->Login(id.c_str(), fakesite::kSitePassword); }))
            return false;
        for (int n = 0; n < 4; ++n)
            store->m_abHwSetup[n] = 0x01;
        store->m_bHwLoaded = 1;
        TakeSiteTitle("SITE : " + id + "(" + site.szSiteName + ")");
        connected.push_back(id);
        return true;
    }
    bool RunConnectLanInteractive(bool usePreset) override {
        // The preset site is the one the part put in the procedures (a favorite's, or its
        // connection record).
        return Adopt(usePreset ? m_procedure.m_PresetSite : picked);
    }
    bool RunConnectLanSite(const CSiteInfo& site) override { return Adopt(site); }
    bool RunConnectFromCommandLine() override { return Adopt(commandLineSite); }
    int RunConnectToSite(const CSiteInfo& site) override { return Adopt(site) ? 0 : -2; }
    size_t ListedSiteCount() override { return listed.size(); }
    const CSiteItem* ListedSite(size_t index) override {
        return index < listed.size() ? &listed[index] : nullptr;
    }

private:
    CConnectProcedure& m_procedure;
};

} // namespace connect_test
