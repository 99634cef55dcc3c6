// The base of the test main windows that the connection procedures and the LAN connect dialog
// reach: every answer of CConnectMainWindow is quiet here (a LAN station, no command-line site, no
// automatic connection, no secure-channel records, no live frame queue), so a double overrides
// only what it records or drives.
#pragma once

#include "source/center/connect/ConnectHost.h"

class CConnectMainWindowDouble : public CConnectMainWindow {
public:
    void SetSiteTitle(const std::string&) override {}
    void ShowStatusBars(bool) override {}
    void EnableSiteCameraButtons() override {}
    void CloseCurrentSite() override {}
    void SetConnectFinished(int) override {}
    int GetConnectFinished() override { return 0; }
    bool IsConnecting() override { return false; }
    void ClearConnecting() override {}
    CSecureChInfo* GetSecureChInfo(int) override { return nullptr; }
    void ShowWarning(const std::string&) override {}
    void SetWatermark(const uint8_t (&)[12], const uint8_t (&)[16]) override {}
    void SaveQtxSiteId(const std::string&, const std::string&) override {}
    int GetOemType() override { return 0; }
    bool IsLanConnection() override { return true; }
    bool IsCommandLineConnect() override { return false; }
    void GetCommandLineSite(std::string&, std::string&, std::string&) override {}
    bool IsAutoConnectEnabled() override { return false; }
    bool IsAutoConnectRunning() override { return false; }
    void AddAutoConnectSite(const CSiteInfo&, uint16_t) override {}
    void HangUpLine() override {}
    CFrameQueue* GetLiveFrameQueue() override { return nullptr; }
    void TakeDisplayOptions(int32_t, uint32_t) override {}
};
