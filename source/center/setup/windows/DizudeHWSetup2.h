// CDizudeHWSetup2: the Hardware Setup page for sites of "4.120 Alpha4" and later: PTZ receiver
// types, long link texts (SCDisplay.dat), working times held to 0..255, the off-hour rule, and a
// refresh of the hardware record from the session store at every activation.
#pragma once

#include "source/center/setup/windows/HardwareSetupPage.h"

class CDizudeHWSetup2 : public CHardwareSetupPage {
public:
    enum { IDD = 1019 };
    explicit CDizudeHWSetup2(const SiteHandle& site);
    ~CDizudeHWSetup2() override;
    BOOL OnSetActive() override;
    // The time stamp of the last accepted Send of any page of this class.
    static uint32_t s_dwSendStamp;
};
