// What the remote setup sheet and its pages ask of the client's main window: the user's rights
// on the current site, the emergency-site set, the station's variant flags, the busy dialog, the
// camera buttons and the watermark records the main window keeps. The main window implements it
// and names itself in g_pSetupHost for the time of its Setup command; the setup windows never
// include the main window's header.
#pragma once

#include "platform/ui/WinDefs.h"

#include <cstdint>
#include <string>

class CWnd;

class CSetupHost {
public:
    virtual ~CSetupHost() = default;
    // The rights words of the current site's user; -1 when no site is connected.
    virtual int GetSitePsa() = 0;
    virtual int GetSitePsa1() = 0;
    // The user's camera mask on the current site (bit n-1: camera n); -1 when not connected.
    virtual int GetSiteCamState() = 0;
    virtual bool IsCameraAllowed(int camera) = 0;
    // The current site was connected by an emergency alarm.
    virtual bool IsEmergencySite() = 0;
    virtual int GetOemType() = 0;
    virtual bool IsLiteType() = 0;
    virtual bool IsCentralStation() = 0;
    virtual bool IsLanMode() = 0;
    // The busy dialog: true when this call opened it.
    virtual bool ShowBusyDialog(CWnd* parent, const std::string& caption) = 0;
    virtual void CloseBusyDialog() = 0;
    // The camera buttons of the main window (OEM variant 202 after a hardware Send).
    virtual void ShowCameraButtons(bool show, uint16_t cameraMask, uint16_t outputMask) = 0;
    // The watermark records the main window keeps for the current site (12 and 16 bytes).
    virtual uint8_t* GetWatermark12() = 0;
    virtual uint8_t* GetWatermark16() = 0;
    // The preset touring dwell time in seconds (shown only).
    virtual int GetPresetDwellTime() = 0;
    // The caption of the setup pages' message boxes.
    virtual std::string GetProductTitle() = 0;
    // The folder of the skin pictures.
    virtual std::string GetImageFolder() = 0;
    // The modal run of the sheet starts and ends.
    virtual void SetSetupSheetOpen(bool open) = 0;
    // The name the user logged in to the current site with; empty when unknown.
    virtual std::string GetLoginUserName() = 0;
};

// The main window while its Setup command runs (tests set their own); null otherwise.
extern CSetupHost* g_pSetupHost;
