// What the local options sheet's pages read and set of the client's main window: its option
// record and site-list order, the start-with-password flag, the sound for alarms from unknown
// sites, the live view's windows, the LAN mode with its layout and site list, the modem of the
// dial-up entry and the clock format. The main window implements this; the pages never include
// the main window's header.
#pragma once

#include <string>

class CClientConfig;

class CLocalOptionsHost {
public:
    virtual ~CLocalOptionsHost() = default;

    // --- the display page ---
    // The main window's option record, which the page replaces whole on OK.
    virtual CClientConfig& GetClientConfig() = 0;
    // 0 ascending, 1 descending, 2 none.
    virtual int GetSiteSortOrder() = 0;
    virtual void SetSiteSortOrder(int order) = 0;
    virtual int GetStartWithPassword() = 0;
    virtual void SetStartWithPassword(int on) = 0;
    // The WAV file played for an alarm from an unknown site (empty: none) and for how long (s).
    virtual void GetUnknownSound(std::string& path, int& seconds) = 0;
    virtual void SetUnknownSound(const std::string& path, int seconds) = 0;
    // Destroys and creates the live view's windows for the option record's display mode.
    virtual void DestroyViewers() = 0;
    virtual void CreateViewers() = 0;
    // Refills the site list (its order, its LAN or dial-up sites).
    virtual void LoadSiteList() = 0;

    // --- the modem page ---
    virtual void SetLanMode(bool lan) = 0;
    // After a change of the connection type: the video window shown, the live layout, the
    // Disconnect and Show Tree area repainted and the panels redrawn.
    virtual void ShowLiveLayout() = 0;
    // The modem of the dial-up phone-book entry (the main window's dialer); empty when none.
    virtual std::string GetDialEntryDeviceName() = 0;

    // --- the other page ---
    virtual int GetClockFormat() = 0;
    virtual void SetClockFormat(int format) = 0;
};
