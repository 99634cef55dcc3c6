// The modem page of the local options (template 1002): dial-up line or LAN, and the modem dial-up
// would use with its initialisation string, port and speed. A click on either choice counts as a
// change; OK then saves the connection type in ModemA.cfg, switches the main window to the live
// layout and the site list of the new mode, and tells the site status monitor (message 0x6BE).
#pragma once

#include "platform/ui/PropertyPage.h"
#include "source/center/common/ModemList.h"
#include "source/center/common/ModemSettings.h"

#include <cstdint>

class CLocalOptionsHost;

class CSetupModem : public CPropertyPage {
public:
    static constexpr UINT IDD = 1002;
    static constexpr int IDC_TYPE_GROUP = 1136;
    static constexpr int IDC_DIAL_UP = 2062; // connection type 0; 2062 + 2 x type
    static constexpr int IDC_LAN = 2068;     // connection type 3
    static constexpr int IDC_MODEM_LABEL = 1184;
    static constexpr int IDC_MODEM_NAME = 1011;
    static constexpr int IDC_INIT_LABEL = 64614;
    static constexpr int IDC_INIT_STRING = 1179;
    static constexpr int IDC_PORT_LABEL = 64615;
    static constexpr int IDC_PORT = 1180;
    static constexpr UINT IDS_NO_MODEM = 64616;
    static constexpr UINT IDS_UNABLE_TO_WRITE = 62020;
    // Sent to the site status monitor after the connection type changed.
    static constexpr UINT WM_CONNECT_TYPE_CHANGED = 0x6BE;
    static constexpr const char* kMonitorPidFile = "\\corvina.pid";
    static constexpr size_t kMonitorTitleLimit = 256;

    explicit CSetupModem(CLocalOptionsHost& host);

    // Tells the site status monitor that the connection type changed: the title in corvina.pid of
    // the program folder (up to 256 bytes, up to its NUL) names its listener. A missing file, an
    // empty title or no listener is ignored.
    static void NotifyStatusMonitor();

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;
    void OnOK() override;

private:
    void EnableModemControls(BOOL enable);

    CLocalOptionsHost& m_host;
    CModemSettings m_settings;
    CModemList m_modems;
    int m_typeIndex = -1;
    uint8_t m_bChanged = 0;
    uint8_t m_bLanMode = 0;
};
