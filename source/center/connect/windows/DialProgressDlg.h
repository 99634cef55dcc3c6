// The dial progress dialogs: before a dial-up site is reached, its number is dialled with the
// connection procedures' dialer in up to three attempts, each given a number of counted seconds;
// a gauge counts them and shows the failed attempts. The dialog ends with IDOK once the link is up,
// or IDCANCEL when the operator cancels or the third attempt fails. The two variants differ in
// where the site comes from and in the attempt limit.
#pragma once

#include "libs/statuslink/SiteRecords.h"
#include "platform/ui/Dialog.h"
#include "source/center/common/windows/ProgressGauge.h"

#include <cstdint>
#include <string>

class CRasDialer;

class CDialProgressBase : public CDialog {
public:
    enum { IDD = 902 };
    static constexpr int IDC_SITE_TEXT = 1029;
    static constexpr int IDC_GAUGE_PLACE = 1074;
    static constexpr int kGaugeId = 101;
    // Timers: the first attempt a second after opening, the attempt check every second, and the
    // gauge's count of the clock's seconds while an attempt runs.
    static constexpr UINT_PTR kStartTimer = 1;
    static constexpr UINT_PTR kCheckTimer = 2;
    static constexpr UINT_PTR kGaugeTimer = 3;
    static constexpr UINT kSecondMs = 1000;
    static constexpr UINT kGaugeMs = 100;
    static constexpr int kMaxFailures = 3;
    static constexpr uint32_t IDS_CAPTION = 64609;   // "Connecting Server"
    static constexpr uint32_t IDS_SERVER_ID = 63032; // "  Server ID : "
    static constexpr uint32_t IDS_PHONE = 63033;     // "  Phone No : "
    static constexpr uint32_t IDS_LOCATION = 63034;  // " Location : "
    static constexpr uint32_t IDS_FAILED = 63037;    // "Fail trying count %d."
    static constexpr uint32_t IDS_OK = 64503;
    static constexpr uint32_t IDS_CANCEL = 64504;

    // The attempt limit in counted seconds; the dialer is the connection procedures' (not owned).
    CDialProgressBase(CWnd* parent, CRasDialer* dialer, int limit);
    ~CDialProgressBase() override;

    int GetLimit() const { return m_nLimit; }
    int GetFailedAttempts() const { return m_nFailed; }
    int GetCountedSeconds() const { return m_nCounted; }
    int GetDialResult() const { return m_nDialResult; }
    CProgressGauge& GetGauge() { return m_Gauge; }

    BOOL OnInitDialog() override;
    void OnOK() override {} // Enter does not end the dialog
    void OnCancel() override;

protected:
    void OnTimer(UINT_PTR id) override;
    // The site's ID, phone number and name.
    virtual void GetSite(std::string& siteId, std::string& phone, std::string& name) const = 0;

private:
    void StartAttempt();
    void DialOnce();
    void FailedAttempt();
    void EndConnected();
    void CountSecond();

    CRasDialer* m_pDialer;
    const int m_nLimit;
    int m_nFailed = 0;
    int m_nDialResult = -1; // -1 running, 0 failed, 1 up
    int m_nCounted = 0;
    CProgressGauge m_Gauge;
    bool m_bGauge = false;
    int64_t m_nLastSecond = 0;
    bool m_bMayDial = true;
    bool m_bEnded = false; // ended with IDOK or IDCANCEL
};

// The site of a record (the site list view): 10 counted seconds an attempt.
class CDialProgressDlg : public CDialProgressBase {
public:
    static constexpr int kLimit = 10;
    CDialProgressDlg(CWnd* parent, CRasDialer* dialer, const CSiteInfo& site);

protected:
    void GetSite(std::string& siteId, std::string& phone, std::string& name) const override;

private:
    CSiteInfo m_site;
};

// The site picked in the dial-up site tree: 120 counted seconds an attempt.
class CDialProgressTreeDlg : public CDialProgressBase {
public:
    static constexpr int kLimit = 120;
    CDialProgressTreeDlg(CWnd* parent, CRasDialer* dialer, std::string siteId, std::string phone,
                         std::string name);

protected:
    void GetSite(std::string& siteId, std::string& phone, std::string& name) const override;

private:
    std::string m_strSiteId;
    std::string m_strPhone;
    std::string m_strName;
};
