// The other page of the local options (template 130): the clock format of the main window, saved
// in Clockformat.dat on OK, and the button that opens the network port dialog.
#pragma once

#include "platform/ui/ComboBox.h"
#include "platform/ui/PropertyPage.h"

#include <string>

class CLocalOptionsHost;

class CSetupEtc : public CPropertyPage {
public:
    static constexpr UINT IDD = 130;
    static constexpr int IDC_PORTS = 1279;
    static constexpr int IDC_CLOCK_LABEL = 1141;
    static constexpr int IDC_CLOCK_FORMAT = 1220;
    static constexpr UINT IDS_UNABLE_TO_WRITE = 62020;
    static constexpr const char* kClockFormatFile = "\\DATA\\Clockformat.dat";

    explicit CSetupEtc(CLocalOptionsHost& host);

    // The four bytes of the file for a format: a little-endian int32.
    static std::string ClockFormatBytes(int format);

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;
    void OnOK() override;
    void OnCancel() override;

private:
    void OnPorts();
    CLocalOptionsHost& m_host;
    CComboBox m_formats;
};
