// CDizudeModemSetup: the Communication page. It edits how a site raises emergency messages: the
// sensors and the cameras' motion that trigger one, two telephone numbers or two IP addresses,
// the transfer time and the central station; it also carries the site's line and modem settings
// and its stream bandwidth, whose controls stay hidden. Every Send writes each file back as the
// site gave it but for what the controls changed. A file the site never gave is not sent, so a
// failed fetch never sends zeros over the site's settings, and the Send says so; only the hardware
// record goes in any case, the session's copy of it standing in for a fetch that failed.
#pragma once

#include "source/center/setup/SetupRecords.h"
#include "source/center/setup/windows/SetupPage.h"

class CDizudeModemSetup : public CSetupPage {
public:
    enum { IDD = 1021 };
    enum : int {
        IDC_CAMERA_FIRST = 1051, // cameras 1..16
        IDC_SENSOR_FIRST = 2101, // sensors 1..8
        IDC_SENSOR9 = 1043,      // sensors 9..16
        IDC_BY_PHONE = 1188,
        IDC_BY_IP = 1190,
        IDC_PHONE1 = 2053,
        IDC_PHONE2 = 2054,
        IDC_IP1 = 1011,
        IDC_IP2 = 1012,
        IDC_TRANSFER = 2046,
        IDC_CENTRAL_GROUP = 2058,
        IDC_CENTRAL_ADDRESS = 2125,
        IDC_CENTRAL_PORT = 2126,
        IDC_LINE_FIRST = 1508, // line types 0..4: 1508..1512
        IDC_PORT = 2005,
        IDC_BAUD = 2006,
        IDC_IRQ = 111,
        IDC_ATTENTION = 2007,
        IDC_PASSWORD = 2084,
        IDC_CONFIRM = 2086,
        IDC_BANDWIDTH = 1717,
    };
    explicit CDizudeModemSetup(const SiteHandle& site);
    ~CDizudeModemSetup() override;

    BOOL OnSetActive() override;
    int GetSensorCount() const;
    bool IsSensorLatched(int sensor) const;
    bool IsLongBandwidthList() const { return m_bLongList; }
    int GetLineType() const { return m_nLineType; }

protected:
    BOOL OnInitDialog() override;
    void OnSend() override;

private:
    static int SensorButtonId(int sensor);
    void SetControlTexts();
    void PlaceButtons();
    void OnLineType(int type);
    void OnDestination(bool phone);
    void OnKeypad(char key);

    CSkinButton m_btnCamera[16];
    CSkinButton m_btnSensor[16];
    CSkinButton m_btnKey[13];
    tagCENTRAL_STATION m_central{};
    tagMODEM_CFG m_modem{};
    tagCALLBACK_TEL m_callback{};
    tagSTREAM_PROPERTY m_stream{};
    tagHW_SETUP m_hw{};
    bool m_bCentralFetched = false;
    bool m_bModemFetched = false;
    bool m_bCallbackFetched = false;
    bool m_bStreamFetched = false;
    bool m_bHwFetched = false;
    bool m_bHwFromStore = false; // not fetched: the session's loaded record stands in
    bool m_bLongList = false;
    int m_nLineType = -1;
    uint32_t m_dwLineFlag = 0;
    int m_nKeypadTarget = 0; // the edit the keypad writes into; 0: none
};
