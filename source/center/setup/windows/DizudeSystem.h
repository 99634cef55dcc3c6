// CDizudeSystem: the System page. It edits the site's restart schedule (sSystem.dat, the whole
// file for sites of "4.120 Alpha4" and later, its first 32 bytes for older ones), the video-loss
// alarm, the watermark options and the daily clock synchronisation, shows read-only facts of the
// site's hardware and opens the site's backup schedule (Backup Settings, for sites of "4.025" and
// later). Each file goes back on Send only when it was fetched and its local copy was written; the
// Send names those the site never gave.
#pragma once

#include "platform/ui/DateTimeCtrl.h"
#include "source/center/setup/SetupRecords.h"
#include "source/center/setup/windows/SetupPage.h"

class CDizudeSystem : public CSetupPage {
public:
    enum { IDD = 155 };
    enum : int {
        IDC_RESTART = 1145,
        IDC_OLD_HOUR = 1146,
        IDC_OLD_MINUTE = 1147,
        IDC_DAILY = 1344,
        IDC_WEEKLY = 1345,
        IDC_MONTHLY = 1346,
        IDC_INTERVAL = 2126,
        IDC_RESTART_TIME = 1824,
        IDC_WEEKDAY_FIRST = 1825, // Sunday..Saturday
        IDC_DAY = 2125,
        IDC_UNIT = 1835,
        IDC_PROOF = 1038,
        IDC_OVERLAY = 1039,
        IDC_BACKUP = 1200,
        IDC_VLOSS = 1591,
        IDC_VLOSS_SOUND = 1593,
        IDC_VLOSS_OUTPUT = 1223,
        IDC_VLOSS_HOURS = 1171,
        IDC_VLOSS_MINUTES = 1172,
        IDC_VLOSS_SECONDS = 1170,
        IDC_HDD_CHANGE = 1186,
        IDC_HDD_VALUE = 1187,
        IDC_CLOCK_SYNC = 1173,
        IDC_CLOCK_TIME = 1837,
        IDC_OFF_DAY_FIRST = 1148,
        IDC_OFF_HOUR_FIRST = 1156,
        IDC_OFF_MINUTE_FIRST = 1163,
        IDC_CON_PORT = 1209,
        IDC_VIDEO_FORMAT = 1221,
        IDC_DAYS = 3108,
    };
    explicit CDizudeSystem(const SiteHandle& site);
    ~CDizudeSystem() override;

    BOOL OnSetActive() override;
    bool IsNewer() const { return m_bNewer; }
    bool IsSystemLoaded() const { return m_bSystemLoaded; }
    int GetMode() const { return m_nMode; }

protected:
    BOOL OnInitDialog() override;
    void OnSend() override;

private:
    void SetControlTexts();
    void LoadSiteFiles();
    void ShowRestartControls(bool enable);
    void OnRestartCheck();
    void OnMode(int mode);
    void OnWatermarkCheck(int id);
    void FillOutputList();
    void LoadVideoLoss();
    void FillReadOnlyLists();
    // The site's capture unit is the wide one, which keeps days of data and has no watchdog port.
    bool HasWideCaptureUnit() const;
    // A control's place in the page.
    CRect PlaceOf(int id);
    // OEM variant 202: no days-of-data group; the video format below the watchdog port.
    void PlaceVariant202();

    CDateTimeCtrl m_restartTime;
    CDateTimeCtrl m_clockTime;
    tagSYSTEM_SETUP_HEADER m_header{};
    tagSYSTEM_SETUP m_body{};
    tagCLOCK_SYNC_SETUP m_clock{};
    tagVLOSS_SETUP m_vloss{};
    bool m_bSystemLoaded = false;
    bool m_bWatermarkFetched = false;
    bool m_bClockFetched = false;
    bool m_bVLossFetched = false;
    bool m_bNewer = false;
    int m_nMode = 0;
};
