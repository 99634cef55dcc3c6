// The connection procedures of the main window: every way the client connects the current site
// slot to a site (the Connect button in LAN and dial-up mode, a favourite, the command-line
// connect, the site list view, an emergency alarm, a site handed over by a companion program or
// by the automatic-connection worker). Each picks or takes the site, runs the LAN connect dialog
// (which connects, logs in and fetches the site's setup files) and then adopts the site into the
// client. It also holds the operations the main window calls outside a connection: loading the
// client's local settings at start, the saved connection type, and the local setup sheet.
// The procedures reach the main window and the windows they open through ConnectHost.h.
#pragma once

#include "libs/statuslink/SiteRecords.h"
#include "source/center/common/SiteHandle.h"
#include "source/center/connect/ConnectHost.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

class CClientConfig;
class CRasDialer;

// 1 unless the LAN connect dialog is open; the main window's handlers skip their work while it is
// 0.
extern int g_bConnectDlgClosed;

// String ids of the procedures' messages.
inline constexpr uint32_t IDS_CONNECTING = 63052;          // "Connecting!"
inline constexpr uint32_t IDS_ALREADY_CONNECTED = 63053;   // "LAN Server is already connected !!"
inline constexpr uint32_t IDS_SITE_ID_NOT_PLAIN = 62901;   // a site ID that names no plain folder
inline constexpr uint32_t IDS_DIAL_UP_UNAVAILABLE = 62902; // dial-up is not available
inline constexpr uint32_t IDS_NO_SITE_CHOSEN = 27763;      // a hand-over that names no site

class CConnectProcedure {
public:
    // The address of a site reached over a dial-up line: the far end of the line's IP link.
    static constexpr const char* kDialUpAddress = "192.168.55.1";
    // The site password the command-line connect (and the dial-up account) uses unless the
    // station's settings name another.
    static constexpr const char* kDefaultSitePassword = "9157";
    // Where the settings store keeps the ports and that password.
    static constexpr const char* kPortKey = "SOFTWARE\\ZER4\\PORT";
    static constexpr const char* kControlPortValue = "Main_Control_Port";
    static constexpr const char* kConnectKey = "SOFTWARE\\ZER4\\CONNECT";
    static constexpr const char* kSitePasswordValue = "Default_Site_Password";
    // Sizes of the emergency alarm record and the places of what the procedure reads of it.
    static constexpr size_t kAlarmRecordSize = 212;
    static constexpr size_t kAlarmSiteIdOffset = 0;
    static constexpr size_t kAlarmAddressOffset = 8;
    static constexpr size_t kAlarmAddressSize = 16;
    static constexpr size_t kAlarmPasswordOffset = 24;
    // How long a failed LAN Connect keeps the windows painting after closing the only site.
    static constexpr uint32_t kFailedConnectPauseMs = 3000;

    CConnectProcedure();
    virtual ~CConnectProcedure();

    // The main window and the windows the procedures open; both must be set before a procedure
    // runs (a procedure without them refuses).
    void SetHost(CConnectMainWindow* main, CConnectWindows* windows);

    // --- the procedures ---
    // The Connect command in dial-up mode.
    bool DialInteractive();
    // The Connect command in LAN mode: the site picked in the site tree, or the preset site a
    // favourite put there.
    bool ConnectLanInteractive(bool usePreset);
    // The command-line connect mode: the site of the command line's fields.
    bool ConnectFromCommandLine();
    // An alarm on the emergency port: alarm is its 212-byte record, address the sender's.
    void ConnectEmergency(const std::string& address, const uint8_t* alarm);
    // A site handed over by a companion program or the automatic-connection worker: 0 connected,
    // else the dialog's result code (-2, -3, -4), or -1 when the site cannot be connected at all
    // (no main window, or a site ID that names no plain folder).
    int ConnectToSite(const CSiteInfo& site);
    // A site of the site list view in LAN mode; false without a dialog when a lower slot already
    // shows the site.
    bool ConnectLanSite(const CSiteInfo& site);
    // A site of the site list view in dial-up mode.
    bool DialSite(const CSiteInfo& site);
    // Fetches the procedure's site's SecureChInfo.dat into its folder and loads its slot's
    // secure-channel record from it (zeroes when the file is short): 1, or 0 when the session is
    // not connected or the file did not come.
    int FetchSecureChannelInfo();
    // Hangs up the dial-up line.
    void HangUp();
    // The dialer of the dial-up line (replaced by a new one before every dial).
    CRasDialer* GetDialer() const { return m_pDialer.get(); }
    int IsConnectFinished() const;
    bool IsDialUpConnected() const { return m_bDialUpConnected != 0; }
    void ClearDialUpConnected() { m_bDialUpConnected = 0; }

    // The sites' control port, read through the station's port table (an unusable value gives
    // "8080", written back).
    static uint16_t ReadControlPort();
    // The site password the command-line connect uses (never shown or logged).
    static std::string DefaultSitePassword();
    // Whether a site ID can name the site's folder: one plain file name.
    static bool IsPlainSiteId(std::string_view siteId);

    // The site a favourite puts here before the Connect command runs with its preset argument.
    CSiteInfo m_PresetSite{};

    // --- outside a connection ---
    // Once while the main window initialises, with the main window's client options: reads the
    // saved connection type (which sets g_bLanMode), then the options file. When that holds no
    // whole record the options become the start-up defaults (reconnect period 60, both status bars
    // on, the save drive that holds the station root, everything else off) and are saved. Always
    // true.
    bool LoadClientConfig(CClientConfig& config);

    // Reads Data\ModemA.cfg: the connection type as stored, the first two dialling parameters
    // stored value + 1, the third as stored, and g_bLanMode set to whether the type is the LAN;
    // true. When the file cannot be read the three parameters are -1, the type and g_bLanMode keep
    // what they were, and the answer is false.
    bool ReadModemSettings(int32_t& connectType, int32_t& param1, int32_t& param2, int32_t& param3);

    // The Setup command: runs the local options sheet and, when it closed with OK and a changed
    // display page, gives the page's reconnection interval and status-bar flags to the main
    // window.
    void RunSetupSheet();

private:
    enum class Procedure;
    struct ProcedureRow;
    static const ProcedureRow& Row(Procedure procedure);

    // The refusals before any dialog; true when the procedure may go on.
    bool MayStart(Procedure procedure, const CSiteInfo* site);
    // Runs the LAN connect dialog for the site (checked for a plain site ID first) and, on IDOK,
    // adopts the site; the dialog's outcome.
    CLanConnectOutcome RunDialog(Procedure procedure, const CSiteInfo& site, const std::string& address,
                                 uint16_t port, bool emergency);
    // The common tail after a dialog that ended with IDOK.
    void AdoptSite(Procedure procedure, const CSiteInfo& site, const CLanConnectOutcome& outcome);
    // True when a slot below the top one shows the site's address or site ID.
    static bool IsSiteOpenInLowerSlot(const CSiteInfo& site);
    // Sets the start store's site ID (the store that was current when the procedure began).
    static void SetStartSiteId(CSiteSetupStore* store, const char* siteId);
    // A new dialer for the next dial; its error boxes go to the procedures' message box.
    void NewDialer();
    void ShowMessage(uint32_t stringId);

    CConnectMainWindow* m_pMain = nullptr;
    CConnectWindows* m_pWindows = nullptr;
    // 1 while a dial-up line to a site is up.
    int m_bDialUpConnected = 0;
    std::unique_ptr<CRasDialer> m_pDialer;
    // The context the procedure started from as it is now: its slot (lower when a slot below it
    // has closed), session and store; empty once it has closed. The dialogs serve the window while
    // they run, so after one the start is looked up again by its store rather than trusted.
    SiteHandle StartSite() const;

    // The site current when the procedure began: its context is made current again to adopt.
    SiteHandle m_start;
};
