// The windows the connection procedures open, on the window layer: the LAN connect dialog, the
// site tree dialog and their message boxes. The main window owns one and hands it to its
// CConnectProcedure together with itself.
#pragma once

#include "source/center/connect/ConnectHost.h"

class CLocalOptionsHost;
class CWnd;

class CConnectDialogs : public CConnectWindows {
public:
    // The windows open over parent; the LAN connect dialog reaches the main window through main.
    CConnectDialogs(CWnd* parent, CConnectMainWindow* main);
    ~CConnectDialogs() override;

    CLanConnectOutcome RunLanConnect(const CLanConnectRequest& request) override;
    int RunSiteTree(int listKind, CSiteSetupStore* store, CSiteInfo& picked) override;
    void ShowMessage(const std::string& text) override;
    void RunWhilePumping(const std::function<void()>& fn) override;
    bool RunSetupSheet(int32_t& reconnectSec, uint32_t& flags) override;
    int RunDialProgress(CRasDialer* dialer, const CSiteInfo& site, bool tree) override;

    // What the local options sheet's pages reach of the main window, and the station's OEM
    // variant and lite edition; without a host the sheet is not run.
    void SetOptionsHost(CLocalOptionsHost* host, int oemType, bool lite) {
        m_pOptionsHost = host;
        m_nOemType = oemType;
        m_bLite = lite;
    }

private:
    CLocalOptionsHost* m_pOptionsHost = nullptr;
    int m_nOemType = 0;
    bool m_bLite = false;
    CWnd* m_pParent;
    CConnectMainWindow* m_pMain;
};
