// The sites' auto-login users and their rights, a part of the main window: the auto-link list
// (autolink.dat) that the connections load after each connection, the auto-login user of the
// current site, an alarm's every-right entry that goes with its slot, and the reason the minute's
// validity check ends a site's session for its user. It needs nothing of the window: the list's
// view of the station is the site contexts'.
#pragma once

#include "source/center/connect/AutoLinkList.h"
#include "source/center/users/UserRights.h"

#include <cstdint>
#include <memory>
#include <string>

// The rights words of a site's auto-login user.
struct AUTOLINK_RIGHTS {
    uint16_t camState = 0;
    uint16_t psa = 0;
    uint16_t psa1 = 0;
};
inline constexpr uint16_t kPsaViewLog = PSA_VIEW_LOG; // psa: the user may view the site's logs
inline constexpr uint16_t kPsa1ZoneEdit = 0x0004;     // psa1: zone and analytics pages may edit

class CMainAutoLink {
public:
    CMainAutoLink();
    ~CMainAutoLink();
    CMainAutoLink(const CMainAutoLink&) = delete;
    CMainAutoLink& operator=(const CMainAutoLink&) = delete;

    CAutoLinkList& List() { return m_List; }
    // The current site's auto-login user, as the list's last load or the window set it.
    const std::string& UserName() const { return m_strUser; }
    void SetUserName(const std::string& name) { m_strUser = name; }
    // The list's rights of the site's user (false when the site was never loaded) and its user name.
    bool Rights(const std::string& siteId, AUTOLINK_RIGHTS& rights);
    std::string UserNameOf(const std::string& siteName);
    // The slot is closing: when an alarm connected it and no other alarm's slot holds its site,
    // the site's every-right entry goes with it.
    void EndAlarmRights(int slot);
    // The reason to end a site's session for its auto-login user: 0 none, -1 past the end date,
    // -2 no entry, -3 outside the daily window.
    static int UserExpiryReason(int slot, const std::string& user);

private:
    std::string m_strUser;
    // The list's view of the station: the current slot's alarm bit, the auto-login user name and
    // the station's OEM variant.
    std::unique_ptr<CAutoLinkOwner> m_pOwner;
    CAutoLinkList m_List;
};
