// What the connection procedures and the LAN connect dialog need of the main window, and of the
// windows they open. The procedures are free of windows: the main window implements
// CConnectMainWindow, and the window layer of the connection (connect/windows) implements
// CConnectWindows, which runs the LAN connect dialog, the site tree dialog and message boxes.
#pragma once

#include "libs/statuslink/SiteRecords.h"

#include <cstdint>
#include <functional>
#include <string>

class CFrameQueue;
class CRasDialer;
class CSecureChInfo;
class CServiceManager;
class CSiteSetupStore;

// The results of the dialogs the procedures run.
inline constexpr int kConnectDialogOk = 1;
inline constexpr int kConnectDialogCancel = 2;

// The main window as the connection reaches it. Called on the user-interface thread only.
class CConnectMainWindow {
public:
    virtual ~CConnectMainWindow() = default;

    // Sets the window title and the PID file from the title text and keeps it as the site title.
    virtual void SetSiteTitle(const std::string& title) = 0;
    // Shows the control and sensor status bars (as the client options say) or hides both.
    virtual void ShowStatusBars(bool show) = 0;
    // Enables the camera buttons of the cameras the connected site reports.
    virtual void EnableSiteCameraButtons() = 0;
    // Closes the current site: cameras, session, automatic-connection entry and site context.
    virtual void CloseCurrentSite() = 0;
    // The connect-finished flag.
    virtual void SetConnectFinished(int value) = 0;
    virtual int GetConnectFinished() = 0;
    // The connecting flag, set while the Connect command runs.
    virtual bool IsConnecting() = 0;
    virtual void ClearConnecting() = 0;
    // The secure-channel record of a site slot (0-15); null for another slot.
    virtual CSecureChInfo* GetSecureChInfo(int slot) = 0;
    // Puts the text into the main window's warning dialog (made when missing), shows it and
    // brings it to the top.
    virtual void ShowWarning(const std::string& text) = 0;
    // The watermark setting (12 bytes) and record (16 bytes) read from a site's Watermark.dat.
    virtual void SetWatermark(const uint8_t (&setting)[12], const uint8_t (&record)[16]) = 0;
    // Keeps the text-data site id the site reported.
    virtual void SaveQtxSiteId(const std::string& siteId, const std::string& qtxId) = 0;
    // The station's OEM variant code.
    virtual int GetOemType() = 0;
    // True when sites are reached over the LAN, false over a dial-up line.
    virtual bool IsLanConnection() = 0;
    // The command-line connect mode and its first three fields (site ID, address, site name).
    virtual bool IsCommandLineConnect() = 0;
    virtual void GetCommandLineSite(std::string& siteId, std::string& address, std::string& name) = 0;
    // The automatic-connection list: switched on, its worker running, and a site registered with
    // it (the site record and its selected-camera mask) once it is connected.
    virtual bool IsAutoConnectEnabled() = 0;
    virtual bool IsAutoConnectRunning() = 0;
    virtual void AddAutoConnectSite(const CSiteInfo& site, uint16_t cameraMask) = 0;
    // Hangs up the dial-up line of the main window's connection procedures.
    virtual void HangUpLine() = 0;
    // The process-wide queue that carries the sites' live frames to the live view (none: a site's
    // live frames are dropped).
    virtual CFrameQueue* GetLiveFrameQueue() = 0;
    // After the local options sheet closed with OK and a changed display page: the reconnection
    // interval and the status-bar flags go into the window's client options, and the status
    // areas are repainted.
    virtual void TakeDisplayOptions(int32_t reconnectSec, uint32_t flags) = 0;
};

// What the LAN connect dialog is given: the site, the session and store to connect, and whether
// an emergency alarm asks for it (no user checks then).
struct CLanConnectRequest {
    CServiceManager* session = nullptr;
    CSiteSetupStore* store = nullptr;
    std::string siteId;
    std::string password; // decimal text
    std::string siteName;
    std::string address;
    int port = 0;
    bool emergency = false;
};

// How the dialog ended: IDOK only when the whole set-up ran; the result code 0, -2 (no
// connection or timed out), -3 (login refused or the user's account not valid), -4 (cancelled);
// whether the hardware and AC setup files arrived.
struct CLanConnectOutcome {
    int modalResult = 0;
    int resultCode = 0;
    bool hwLoaded = false;
    bool acLoaded = false;
};

// The windows the procedures open.
class CConnectWindows {
public:
    virtual ~CConnectWindows() = default;

    // Runs the LAN connect dialog modally.
    virtual CLanConnectOutcome RunLanConnect(const CLanConnectRequest& request) = 0;
    // Runs the site tree dialog on a list (1 dial-up, 0 LAN) for the store; IDOK with the entry
    // picked (site ID, name, address, port and password).
    virtual int RunSiteTree(int listKind, CSiteSetupStore* store, CSiteInfo& picked) = 0;
    // A message box with the text and the product title as caption, information icon.
    virtual void ShowMessage(const std::string& text) = 0;
    // Runs fn, which waits on a site, off the user-interface thread while its windows keep
    // painting; returns when fn has returned.
    virtual void RunWhilePumping(const std::function<void()>& fn) = 0;
    // Runs the local options sheet: true when it closed with OK and its display page reports a
    // change, with the page's reconnection interval and status-bar flags.
    virtual bool RunSetupSheet(int32_t& reconnectSec, uint32_t& flags) = 0;
    // Runs the dial progress dialog for the site with the dialer: the site list view's variant for
    // a record, or the site tree's (tree true); kConnectDialogOk once the link is up.
    virtual int RunDialProgress(CRasDialer* dialer, const CSiteInfo& site, bool tree) = 0;
};
