// CDizudeApp, the application object of the monitoring client: its start decides whether this
// copy may run at all (another copy, a copy already showing its window, the terms, the station's
// variant, the screen), makes the layout table, the skin record of the variant and the main
// window, and its exit frees them again.
#pragma once

#include "libs/statuslink/EmergencyTimeout.h"
#include "platform/ui/WinApp.h"
#include "source/center/common/EmergencyRecord.h"
#include "source/center/common/WebCommandLine.h"
#include "source/center/shell/EmergencySockets.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class CDizudeSkinDlg;
class CInstanceMutex;
class CLayoutTable;
class CSetupCamera;
class CSkinInfo;

class CDizudeApp : public CWinApp, public CEmergencyPortOwner {
public:
    static constexpr const char* kAppName = "dizude";
    // The single-instance marker that one copy of the client holds for its whole run.
    static constexpr const char* kInstanceMutexName = "Ostrel Zuzera";
    // The message a second copy sends the first one (wParam 1 "/L", 2 "/S", 3 "/C").
    static constexpr uint32_t WM_ACTIVATE_PROGRAM = 0x6BC;
    // What the refusals say.
    static constexpr const char* kInitErrorText = "Initialize information error.\nPlease reinstall software.";
    static constexpr const char* kSocketFailText = "Socket Initialization Fail !!";
    static constexpr uint32_t IDS_SCREEN_BOTH = 64625;
    static constexpr uint32_t IDS_SCREEN_DEPTH = 64626;
    static constexpr uint32_t IDS_SCREEN_WIDTH = 64627;
    static constexpr uint32_t IDS_COULD_NOT_OPEN_FILE = 65363;
    static constexpr uint32_t IDS_VERSION = 64739;
    // The smallest screen the window fits.
    static constexpr int kMinScreenWidth = 1024;
    static constexpr int kMinBitsPerPixel = 24;
    // The installer's values that a new station receives once.
    static constexpr uint32_t kDefaultControlPort = 8080;
    static constexpr uint32_t kDefaultVideoPort = 8081;

    CDizudeApp();
    ~CDizudeApp() override;

    // The start, in its order; FALSE when this copy is to end (after at most one message box).
    BOOL InitInstance() override;
    // Deletes the main window, the camera tree, the layout table and the skin record.
    int ExitInstance() override;
    // The system's end request runs the main window's shutdown without its question.
    void OnEndRequest() override;

    // data\A.dat can be opened and is not empty.
    static bool AccountFileExists();
    // The first line of Data\LAgreement.ini read as a number is 0.
    static bool IsAgreementAccepted();
    // The imaging library is linked into the program: its runtime is always there.
    bool CheckImagingRuntime() { return true; }

    CDizudeSkinDlg* GetMainDialog() const { return m_pMainDlg.get(); }
    int GetOemCode() const { return m_nOemCode; }

    // The command-line connect fields and mode, and the switches the command line gave.
    WebFields m_aszWebFields{};
    uint8_t m_bWebMode = 0;
    uint8_t m_bSwitchD = 0;
    uint8_t m_bSwitchL = 0;
    uint8_t m_bSwitchS = 0;
    uint8_t m_bSwitchC = 0;

    // --- the emergency-connect port: alarms and backup notices that sites push
    // (DizudeAppEmergency.cpp) ---
    // Beside Emergency_Connect in the port table's key: the address the port listens on (empty or
    // missing: all addresses) and the senders whose records are taken besides the sites of the
    // address book, by address or host name (separated by blanks, commas or semicolons; "*" takes
    // every sender's).
    static constexpr const char* kEmergencyBindAddressValue = "EmergencyConnectBindAddress";
    static constexpr const char* kEmergencySitesValue = "EmergencyConnectSites";
    // A connection has this long from its accept to deliver its whole record (the station's
    // emergency listener gives its connections the same), else the port's timer closes it; it
    // goes once its record is carried out. A sender that is not admitted is closed at its accept
    // and holds no place; with kMaxEmergencyConnections open, an admitted one closes the oldest
    // still waiting.
    static constexpr uint32_t kEmergencyRecordMs = osprane::kEmergencyIdleTimeoutMs;
    static constexpr size_t kMaxEmergencyConnections = 16;

    // Listens on the port of Emergency_Connect (an unusable value gives 6911, written back) at the
    // configured address; false when the port cannot be opened (the client runs without it).
    bool StartEmergencyListener();
    // The same on a port and address of the caller's (0: any free port).
    bool StartEmergencyListener(uint16_t port, const std::string& bindAddress);
    void StopEmergencyListener();
    // The port listened on; 0 when not listening.
    uint16_t GetEmergencyPort() const;
    size_t GetEmergencyConnectionCount() const { return m_emergencySockets.size(); }
    int AcceptEmergency() override;
    void OnEmergencyAlarm(CEmergencySocket* socket) override;
    void CloseEmergencySocket(CEmergencySocket* socket) override;
    void ExpireEmergencyConnections() override;
    // 0 for an alarm (kind 0); 1 for a backup notice, written when it is meant for this station.
    int HandleBackupNotice(const EMERGENCY_RECORD& record);
    // This station's IPv4 addresses in dotted form, one after the other without a separator.
    static std::string GetLocalAddressText();
    // The same addresses one by one.
    static std::vector<std::string> GetLocalAddresses();
    // Whether a sender's records are taken: a LAN site of the address book (LSiteCInfo.dat), entered
    // by its address or by a host name that gives it, or a sender the EmergencyConnectSites value
    // lists (the same way).
    static bool IsEmergencySenderAllowed(std::string_view address);
    // Whether an alarm from the sender may name the site ID: the ID of a book entry the sender
    // matched, or, from a sender the setting names, an ID that no entry of the book holds.
    static bool MaySpeakFor(std::string_view address, std::string_view siteId);

protected:
    // Whether the program runs from a CD: the station root on an ISO 9660 or UDF file system, or
    // the program's drive one of the drive map's CD-ROM drives.
    virtual bool IsRunFromCd();
    // The terms dialog, modal; IDOK when the terms were accepted.
    virtual INT_PTR RunAgreementDialog();
    // The station's first account and its login, modal; IDOK when the start may go on.
    virtual INT_PTR RunNewAccountDialog();
    virtual INT_PTR RunLoginDialog();
    // No account file, or an empty one: the new account; else the login unless line 2 is exactly
    // "FALSE". False (after its message) when the start is to end.
    bool RunAccountStep();

private:
    // A station that holds none of the installer's values receives the installer's defaults.
    static void WriteInstallerDefaults();
    // Step 10: a copy whose window is up gets the command line's request and this copy ends.
    bool HandOverToRunningCopy();
    // Step 12: false (after its message) when the screen is too small or has too few colours.
    bool CheckScreen();
    void FreeWindowsAndRecords();

    // Taken at the start's first step and held until the application object goes; declared first so
    // that it is released last (the members go in reverse order).
    std::unique_ptr<CInstanceMutex> m_pInstanceMutex;
    int m_nOemCode = 0;
    std::unique_ptr<CLayoutTable> m_pLayoutTable;
    std::unique_ptr<CSkinInfo> m_pSkinInfo;
    std::unique_ptr<CDizudeSkinDlg> m_pMainDlg;
    std::unique_ptr<CSetupCamera> m_pSetupCamera;

    std::unique_ptr<CEmergencyListenSocket> m_pEmergencyListener;
    std::vector<std::unique_ptr<CEmergencySocket>> m_emergencySockets;
    // Closed connections, deleted once no notice of theirs runs any more.
    std::vector<std::unique_ptr<CEmergencySocket>> m_closedEmergencySockets;
    int m_nEmergencyDepth = 0; // alarms being carried out (the handler turns the event loop)
    void CloseEmergencyConnection(CEmergencySocket* socket);
    void DropClosedEmergencySockets();
    // Sets the port's timer to the next waiting connection's deadline, or ends it when none waits.
    void SetEmergencyExpiry();
    // Whether a connection still waiting for its record has used up its time.
    static bool IsEmergencyOverdue(const CEmergencySocket& socket, uint32_t now);
};
