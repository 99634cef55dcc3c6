/*
 * Shows the progress of a dial-up connection and repeats the dial until it connects, fails too
 * often or is cancelled. The work is driven by timers: the start timer begins the first attempt,
 * the gauge timer counts its seconds, and the check timer acts on the result. Dial blocks, but
 * messages still arrive during it, so the timers and Cancel run inside it and share m_nDialResult,
 * m_bMayDial and m_bEnded with it. The two derived dialogs differ only in where the site's texts
 * come from.
 */
#include "source/center/connect/windows/DialProgressDlg.h"

#include "platform/base/Clock.h"
#include "platform/dialup/DialUpSettings.h"
#include "platform/strings/ResString.h"
#include "source/center/connect/RasDialer.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <utility>

namespace {

// OK has no WS_VISIBLE and so does not show; a connection ends the dialog by itself. The
// IDC_GAUGE_PLACE text only marks the rectangle that the gauge takes over.
constexpr ui::DlgItem kItems[] = {
    {ui::Ctl::Button, IDOK, 7, 122, 50, 14, "OK", BS_DEFPUSHBUTTON | WS_TABSTOP},
    {ui::Ctl::Static, CDialProgressBase::IDC_SITE_TEXT, 11, 14, 238, 55, "", WS_VISIBLE | SS_LEFT},
    {ui::Ctl::Button, IDC_STATIC, 7, 4, 246, 110, "", WS_VISIBLE | BS_GROUPBOX},
    {ui::Ctl::Static, CDialProgressBase::IDC_GAUGE_PLACE, 11, 82, 238, 15, "",
     WS_VISIBLE | WS_DISABLED | SS_LEFT},
    {ui::Ctl::Button, IDCANCEL, 105, 122, 50, 14, "Cancel", WS_VISIBLE | WS_TABSTOP},
};
constexpr ui::DlgTemplate kTemplate{CDialProgressBase::IDD,
                                    0,
                                    0,
                                    260,
                                    143,
                                    "Connectting SITE",
                                    WS_POPUP | WS_CAPTION | DS_MODALFRAME,
                                    nullptr,
                                    0,
                                    kItems};

// The second of the wall clock (the manual clock in tests).
int64_t WallSecond() {
    return std::chrono::duration_cast<std::chrono::seconds>(plat::Now().time_since_epoch()).count();
}

template <size_t N> std::string Field(const char (&field)[N]) {
    return std::string(field, strnlen(field, N));
}

} // namespace

CDialProgressBase::CDialProgressBase(CWnd* parent, CRasDialer* dialer, int limit)
    : CDialog(kTemplate, parent), m_pDialer(dialer), m_nLimit(limit) {}

CDialProgressBase::~CDialProgressBase() = default;

BOOL CDialProgressBase::OnInitDialog() {
    CDialog::OnInitDialog();
    // Cancel stays disabled until the start timer fires and the first attempt begins.
    if (CWnd* cancel = GetDlgItem(IDCANCEL))
        cancel->EnableWindow(FALSE);
    std::string siteId, phone, name;
    // GetSite is virtual, so it is called here and not in the constructor, where the derived part
    // does not exist yet.
    GetSite(siteId, phone, name);
    SetDlgItemText(IDC_SITE_TEXT, "\n" + LoadResString(IDS_SERVER_ID) + siteId + "\n\n" +
                                      LoadResString(IDS_PHONE) + phone + "\n\n" +
                                      LoadResString(IDS_LOCATION) + name);
    CRect place;
    if (CWnd* item = GetDlgItem(IDC_GAUGE_PLACE)) {
        item->GetWindowRect(&place);
        // GetWindowRect gives screen coordinates, but a child window is placed in those of its
        // parent's client area.
        ScreenToClient(&place);
    }
    m_Gauge.Create(WS_EX_CLIENTEDGE | WS_EX_STATICEDGE, "Meter", WS_CHILD | WS_VISIBLE, place, this,
                   kGaugeId);
    m_Gauge.SetRange(m_nCounted, m_nLimit);
    m_Gauge.SetPos(0);
    // The first dial is left to a timer because it blocks; started here, it would hold up the end
    // of the dialog's initialization.
    SetTimer(kStartTimer, kSecondMs);
    SetTimer(kCheckTimer, kSecondMs);
    SetDlgItemText(IDOK, LoadResString(IDS_OK));
    SetDlgItemText(IDCANCEL, LoadResString(IDS_CANCEL));
    SetDlgItemText(IDC_GAUGE_PLACE, "");
    SetWindowText(LoadResString(IDS_CAPTION));
    return TRUE;
}

void CDialProgressBase::OnTimer(UINT_PTR id) {
    if (id == kStartTimer) {
        // The timer has to stop before StartAttempt. It repeats, and a tick arriving inside the
        // blocking dial would start a second one.
        KillTimer(kStartTimer);
        if (CWnd* cancel = GetDlgItem(IDCANCEL))
            cancel->EnableWindow(TRUE);
        StartAttempt();
        return;
    }
    if (id == kGaugeTimer) {
        CountSecond();
        return;
    }
    if (id != kCheckTimer || m_bEnded) {
        CDialog::OnTimer(id);
        return;
    }
    // This runs inside a dial too: the dialer keeps the window's messages flowing while it waits.
    if (m_nDialResult == 1) {
        KillTimer(kCheckTimer);
        EndConnected();
        return;
    }
    // At the limit the attempt counts as failed, whether its dial is still pending (-1) or has
    // returned without a connection (0).
    if (m_nCounted >= m_nLimit) {
        FailedAttempt();
        return;
    }
    if (m_nDialResult == -1)
        ++m_nCounted;
    else if (m_nDialResult == 0)
        FailedAttempt();
}

void CDialProgressBase::CountSecond() {
    // The gauge counts once for each change of the clock's second while an attempt runs.
    if (!m_bGauge) {
        // DialOnce clears m_bGauge but leaves the timer running, so the next tick stops it here.
        KillTimer(kGaugeTimer);
        return;
    }
    const int64_t second = WallSecond();
    if (second == m_nLastSecond || m_nCounted < 0)
        return;
    m_nLastSecond = second;
    ++m_nCounted;
    char text[32];
    std::snprintf(text, sizeof text, "%d/%d", m_nCounted, m_nLimit);
    m_Gauge.SetText(text);
    m_Gauge.StepIt();
    m_Gauge.Invalidate();
}

void CDialProgressBase::FailedAttempt() {
    // A timer met inside the last attempt's dial after the dialog gave up has nothing to count.
    if (m_bEnded)
        return;
    ++m_nFailed;
    if (m_nFailed >= kMaxFailures) {
        // The last failure ends the dialog through OnCancel, which also hangs up, so the caller
        // gets the same IDCANCEL as from the user's own cancel.
        m_bMayDial = false;
        m_bGauge = false;
        OnCancel();
        return;
    }
    // The next attempt gets the full limit again; only m_nFailed carries over.
    m_nCounted = 0;
    m_Gauge.SetPos(0);
    char text[128];
    // The resource text is the format, so it needs exactly one integer conversion, for m_nFailed.
    // A result over 127 characters is cut.
    std::snprintf(text, sizeof text, LoadResString(IDS_FAILED).c_str(), m_nFailed);
    m_Gauge.SetText(text);
    m_Gauge.Invalidate();
    if (m_bMayDial)
        StartAttempt();
}

void CDialProgressBase::StartAttempt() {
    // Starting from the current second keeps the gauge from counting until the clock moves on to
    // the next one.
    m_nLastSecond = WallSecond();
    m_bGauge = true;
    SetTimer(kGaugeTimer, kGaugeMs);
    DialOnce();
}

void CDialProgressBase::DialOnce() {
    // Marks the dial as pending before it starts, since the check timer may read this value during
    // the dial. Afterwards it becomes 1 or 0, which the timer acts on at a later tick. Without a
    // dialer the result is 0, a failed attempt.
    m_nDialResult = -1;
    std::string siteId, phone, name;
    GetSite(siteId, phone, name);
    // The station's account; its password goes to the dial and nowhere else.
    const int result =
        m_pDialer ? m_pDialer->Dial(phone, plat::dialup::DialUpUser(), plat::dialup::DialUpPassword()) : 0;
    // A cancel inside the dial has ended the dialog already; its result stands.
    if (m_nDialResult == -1 && m_bMayDial)
        m_nDialResult = result ? 1 : 0;
    m_bGauge = false;
}

void CDialProgressBase::EndConnected() {
    // The dialer is not touched here, unlike in OnCancel, which hangs up.
    m_bMayDial = false;
    m_bEnded = true;
    EndDialog(IDOK);
}

void CDialProgressBase::OnCancel() {
    // This may run inside DialOnce's dial. With m_bMayDial cleared below, DialOnce does not store
    // its result when the dial returns, and m_bEnded keeps a late check tick from starting another
    // attempt.
    m_nDialResult = -1;
    if (m_pDialer)
        m_pDialer->HangUp();
    m_bMayDial = false;
    m_bGauge = false;
    m_bEnded = true;
    KillTimer(kCheckTimer);
    KillTimer(kGaugeTimer);
    EndDialog(IDCANCEL);
}

CDialProgressDlg::CDialProgressDlg(CWnd* parent, CRasDialer* dialer, const CSiteInfo& site)
    : CDialProgressBase(parent, dialer, kLimit), m_site(site) {}

void CDialProgressDlg::GetSite(std::string& siteId, std::string& phone, std::string& name) const {
    siteId = Field(m_site.szSiteID);
    phone = Field(m_site.szAddress); // a dial-up site keeps its phone number there
    name = Field(m_site.szSiteName);
}

CDialProgressTreeDlg::CDialProgressTreeDlg(CWnd* parent, CRasDialer* dialer, std::string siteId,
                                           std::string phone, std::string name)
    : CDialProgressBase(parent, dialer, kLimit), m_strSiteId(std::move(siteId)), m_strPhone(std::move(phone)),
      m_strName(std::move(name)) {}

// Gives the base the same three texts as the other dialog, but from strings the caller has already
// taken out of the record.
void CDialProgressTreeDlg::GetSite(std::string& siteId, std::string& phone, std::string& name) const {
    siteId = m_strSiteId;
    phone = m_strPhone;
    name = m_strName;
}
