// The base of the session's test main windows (tests, fuzzers, the demo's stand-in client and the
// benchmarks): every answer of CSessionMainWindow is quiet here — nothing posted, a LAN station,
// no PTZ priority, no now-screen recording — so a double overrides only what it records or drives.
#pragma once

#include "source/center/session/SessionMainWindow.h"

class CSessionMainWindowDouble : public CSessionMainWindow {
public:
    void PostSessionMessage(uint32_t, uintptr_t, intptr_t) override {}
    void OnSiteFileNotice(const uint8_t*, int32_t) override {}
    int QueueStreamResume(int32_t) override { return 0; }
    bool IsLanMode() override { return true; }
    void PostOutputState(int32_t) override {}
    void SetAuxOutputState(uint8_t, const char*) override {}
    void FlashPresetButton(int32_t) override {}
    void ShowPtzAuxCommandList(uint32_t, const std::vector<CPtzAuxCommandItem>&) override {}
    void ShowPtzWarning(const std::string&) override {}
    bool GetPtzUserPriority(uint32_t&) override { return false; }
    void SetPtzCameraLevels(int32_t, int32_t, int32_t) override {}
    int32_t GetNowScreenMode() override { return 0; }
    char GetNowScreenDrive() override { return 'C'; }
    void MoveSiteSlot(int, int) override {}
    void ClearSiteSlot(int) override {}
    void SiteSessionClosing(int) override {}
};
