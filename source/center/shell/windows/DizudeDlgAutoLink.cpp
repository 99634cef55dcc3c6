// The auto-link part (MainAutoLink.h): the rights of the sites' auto-login users, and the reason
// the minute's validity check ends a site's session for its user.
#include "source/center/shell/windows/MainAutoLink.h"

#include "source/center/common/EmergencyRecord.h"
#include "source/center/common/StationFlags.h"
#include "source/center/session/SiteContext.h"
#include "source/center/session/SiteSetupStore.h"
#include "source/center/shell/windows/DizudeDlg.h"
#include "source/center/users/UserExpiryList.h"

namespace {

// The codes with which the validity check ends a session.
constexpr int kReasonNone = 0;
constexpr int kReasonExpired = -1;
constexpr int kReasonNoEntry = -2;
constexpr int kReasonOutsideWindow = -3;

class CMainWindowAutoLinkOwner : public CAutoLinkOwner {
public:
    explicit CMainWindowAutoLinkOwner(std::string& userName) : m_userName(userName) {}
    bool IsCurrentSiteEmergency() override { return g_SiteContexts.IsAlarmSlot(g_nCurSite); }
    void SetAutoLoginUserName(const std::string& name) override { m_userName = name; }
    int GetOemType() override { return ::GetOemType(); }

private:
    std::string& m_userName;
};

} // namespace

CMainAutoLink::CMainAutoLink()
    : m_pOwner(std::make_unique<CMainWindowAutoLinkOwner>(m_strUser)), m_List(m_pOwner.get()) {}

CMainAutoLink::~CMainAutoLink() = default;

void CMainAutoLink::EndAlarmRights(int slot) {
    if (!g_SiteContexts.IsAlarmSlot(slot))
        return;
    const auto idOf = [](int n) {
        const CSiteSetupStore* store = g_apSiteStore[n];
        return store && store->m_pSiteInfo ? RecordText(store->m_pSiteInfo->szSiteID) : std::string();
    };
    const std::string id = idOf(slot);
    // Entries are kept by site ID: another alarm's slot of the same site keeps the entry.
    for (int other = 0; other <= g_nSiteTop && other < kMaxSiteContexts; ++other)
        if (other != slot && g_SiteContexts.IsAlarmSlot(other) && idOf(other) == id)
            return;
    m_List.EndEmergency(id);
}

bool CMainAutoLink::Rights(const std::string& siteId, AUTOLINK_RIGHTS& rights) {
    tagAUTO_LINK_INFO info{};
    if (!m_List.Lookup(siteId, info))
        return false;
    rights.camState = info.camstate;
    rights.psa = info.psa;
    rights.psa1 = info.psa1;
    return true;
}

std::string CMainAutoLink::UserNameOf(const std::string& siteName) {
    return m_List.GetUserName(siteName);
}

int CMainAutoLink::UserExpiryReason(int slot, const std::string& user) {
    // Judged by the site's time as its session last received it; the list asks for the next.
    CUserExpiryList list(slot);
    list.Load();
    switch (list.CheckEndDate(user)) {
    case UEX_NO_ENTRY:
        return kReasonNoEntry;
    case UEX_EXPIRED:
        return kReasonExpired;
    default:
        break;
    }
    return list.TestTimeWindow(user) == UEX_OUT_OF_WINDOW ? kReasonOutsideWindow : kReasonNone;
}

// --- the window's answers, which tests stand in for ---

bool CDizudeDlg::GetAutoLinkRights(const std::string& siteId, AUTOLINK_RIGHTS& rights) {
    return m_AutoLink.Rights(siteId, rights);
}

std::string CDizudeDlg::GetAutoLinkUserName(const std::string& siteName) {
    return m_AutoLink.UserNameOf(siteName);
}

int CDizudeDlg::UserExpiryReason(int slot, const std::string& user) {
    return CMainAutoLink::UserExpiryReason(slot, user);
}
