// CDizudeSiteInfo: the Server Information page. It edits the site's descriptive record
// (SysInfo.dat), the live-video switch of newer sites (DisplaySetup.ini) and the AUX button
// switch (ShowAUX.dat), and reads and sets the site's clock. Its files are fetched once, when
// the page is made; SysInfo.dat goes back on every Send, as the site gave it but for what the
// operator changed, and only when it was fetched (a Send says so when it was not).
#pragma once

#include "platform/ui/DateTimeCtrl.h"
#include "source/center/setup/SetupRecords.h"
#include "source/center/setup/windows/SetupPage.h"

class CDizudeSiteInfo : public CSetupPage {
public:
    enum { IDD = 1011 };
    explicit CDizudeSiteInfo(const SiteHandle& site);
    ~CDizudeSiteInfo() override;

    bool IsSysInfoFetched() const { return m_bSysInfoFetched; }
    uint8_t GetLiveSwitch() const { return m_bLiveSwitch; }
    int32_t GetAuxSwitch() const { return m_nAuxSwitch; }

protected:
    BOOL OnInitDialog() override;
    void OnSend() override;
    void OnGetTime();
    void OnSetTime();

private:
    void SetControlTexts();
    // Shows the record the page holds; ReadControls gives it with the controls' changes.
    void ShowRecord();
    tagSYS_INFO ReadControls();
    void ShowSiteTime();

    CDateTimeCtrl m_date;
    CDateTimeCtrl m_time;
    tagSYS_INFO m_record{}; // as fetched, then as last sent
    bool m_bSysInfoFetched = false;
    bool m_bNewer = false;
    uint8_t m_bLiveSwitch = 0;
    int32_t m_nAuxSwitch = 1;
};
