// CDizudeHWSetup: the Hardware Setup page for sites older than "4.120 Alpha4": no receiver types
// and no long link texts, link texts of 7 characters, working times stored as typed, and the
// active times of sensors 1..8 for sites at "4.010 Patch 1" and below.
#pragma once

#include "source/center/setup/windows/HardwareSetupPage.h"

class CDizudeHWSetup : public CHardwareSetupPage {
public:
    enum { IDD = 1006 };
    explicit CDizudeHWSetup(const SiteHandle& site);
    ~CDizudeHWSetup() override;
    // The time stamp of the last accepted Send of any page of this class.
    static uint32_t s_dwSendStamp;
};
