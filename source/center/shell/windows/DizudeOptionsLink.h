// The main window as the local options sheet's pages reach it: its option record, site-list order,
// start-with-password flag and unknown-site sound, its live view's windows, the LAN mode with the
// live layout and the site list, the modem of the dial-up entry and the clock format. A member of
// the window for as long as the window lives: the state it shares with the window comes as
// references, and of the window it calls only what the window offers everyone.
#pragma once

#include "source/center/look/windows/LocalOptionsHost.h"

#include <functional>
#include <utility>

class CDizudeDlg;
class CEmergencyAlarm;

class CDizudeOptionsLink : public CLocalOptionsHost {
public:
    // What the sheet's pages change of the window's own state.
    struct Shared {
        CClientConfig& config;
        int& siteSortOrder;
        int& startWithPassword;
        CEmergencyAlarm& emergency; // the unknown site's sound
        // Shows or hides the live view's viewers as the window's live layout does.
        std::function<void(bool)> showViewers;
    };

    CDizudeOptionsLink(CDizudeDlg& dlg, Shared shared) : m_dlg(dlg), m_shared(std::move(shared)) {}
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
    Shared m_shared;
};
