// The main window as the local options sheet's pages reach it: its option record, site-list order,
// start-with-password flag and unknown-site sound, its live view's windows, the LAN mode with the
// live layout and the site list, the modem of the dial-up entry and the clock format. A member of
// the window for as long as the window lives.
#pragma once

#include "source/center/look/windows/LocalOptionsHost.h"

class CDizudeDlg;

class CDizudeOptionsLink : public CLocalOptionsHost {
public:
    explicit CDizudeOptionsLink(CDizudeDlg& dlg) : m_dlg(dlg) {}
    CDizudeOptionsLink(const CDizudeOptionsLink&) = delete;
    CDizudeOptionsLink& operator=(const CDizudeOptionsLink&) = delete;

    CClientConfig& GetClientConfig() override;
    int GetSiteSortOrder() override;
    void SetSiteSortOrder(int order) override;
    int GetStartWithPassword() override;
    void SetStartWithPassword(int on) override;
    void GetUnknownSound(std::string& path, int& seconds) override;
    void SetUnknownSound(const std::string& path, int seconds) override;
    void DestroyViewers() override;
    void CreateViewers() override;
    void LoadSiteList() override;
    void SetLanMode(bool lan) override;
    void ShowLiveLayout() override;
    std::string GetDialEntryDeviceName() override;
    int GetClockFormat() override;
    void SetClockFormat(int format) override;

    // The connect procedure's part after a changed display page: the two values into the
    // window's options and the status areas repainted.
    void TakeDisplayOptions(int32_t reconnectSec, uint32_t flags);

private:
    CDizudeDlg& m_dlg;
};
