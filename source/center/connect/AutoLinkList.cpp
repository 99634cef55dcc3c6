/*
 * Load builds a site's map entry from the name and password in the file, checks them against the
 * site's user record and stores the rights words found there. The getters answer from that map
 * through Lookup and read no file, so a changed file or user record shows only after another Load.
 * A second set marks the entries made during an emergency, and EndEmergency removes just those.
 */
#include "source/center/connect/AutoLinkList.h"

#include "platform/base/FileLookup.h"
#include "source/center/common/AppUtil.h"
#include "source/center/common/IniStore.h"
#include "source/center/users/UserStore.h"

#include <cstring>

namespace {

constexpr uint16_t kAllRights = 0xFFFF;

template <size_t N> bool CopyField(char (&field)[N], const std::string& text) {
    std::memset(field, 0, N);
    // One byte is kept for the NUL: a 40-byte field takes 39 characters and refuses 40, and is
    // then left all zero.
    if (text.size() >= N)
        return false;
    std::memcpy(field, text.data(), text.size());
    return true;
}

void SetRights(tagAUTO_LINK_INFO& info, uint16_t value) {
    info.psa = info.psa1 = info.camstate = value;
}

} // namespace

CAutoLinkList::CAutoLinkList(CAutoLinkOwner* owner) : m_pOwner(owner) {}

CAutoLinkList::~CAutoLinkList() {
    RemoveAll();
}

bool CAutoLinkList::Load(const std::string& siteId) {
    tagAUTO_LINK_INFO info{};
    CIniStore store(GetAppDirectory() + kFileName);
    store.ReadFile(); // a missing file reads as a site without a user
    const std::string name = store.GetValue(siteId, "name");
    const std::string password = store.GetValue(siteId, "pwd");

    bool accepted = true;
    if (name.empty()) {
        SetRights(info, kAllRights);
    } else if (!CopyField(info.szUserName, name) || !CopyField(info.szPassword, password)) {
        // Cut, the name could be another user's and the password a shorter one: no user at all.
        std::memset(&info, 0, sizeof info);
        accepted = false;
    } else {
        tagUSER_INFO user{};
        const int oemType = m_pOwner ? m_pOwner->GetOemType() : 0;
        // A record with an empty name is refused as well, so two empty passwords that match cannot
        // grant rights by themselves.
        accepted = LoadUserRecord(siteId, name, &user, oemType) == 1 && user.name[0] != '\0' &&
                   plat::EqualsNoCase(user.password, password);
        if (accepted) {
            info.psa = user.psa;
            info.psa1 = user.psa1;
            info.camstate = user.camstate;
            if (m_pOwner)
                m_pOwner->SetAutoLoginUserName(name);
        } else {
            // The name stays in the entry, so GetUserName still returns it although the rights are
            // 0.
            SetRights(info, 0);
        }
    }
    m_map[siteId] = info;

    // A site that raised an alarm is watched with every right, whoever the file names.
    if (m_pOwner && m_pOwner->IsCurrentSiteEmergency()) {
        // Drops the name and password copied above, so that the entry replacing the one just
        // stored names no user.
        std::memset(&info, 0, sizeof info);
        SetRights(info, kAllRights);
        m_map[siteId] = info;
        m_emergencyIds.insert(siteId);
        m_pOwner->SetAutoLoginUserName({});
        return true;
    }
    // This entry comes from an ordinary load, so a later EndEmergency must leave it alone.
    m_emergencyIds.erase(siteId);
    return accepted;
}

void CAutoLinkList::EndEmergency(const std::string& siteId) {
    if (m_emergencyIds.erase(siteId))
        m_map.erase(siteId);
}

bool CAutoLinkList::Lookup(const std::string& siteId, tagAUTO_LINK_INFO& info) const {
    const auto it = m_map.find(siteId);
    if (it == m_map.end())
        return false;
    info = it->second;
    return true;
}

uint16_t CAutoLinkList::GetPsa(const std::string& siteId) const {
    tagAUTO_LINK_INFO info{};
    // 0 also stands for a refused user; Lookup tells that apart from a site never loaded.
    return Lookup(siteId, info) ? info.psa : 0;
}

uint16_t CAutoLinkList::GetPsa1(const std::string& siteId) const {
    tagAUTO_LINK_INFO info{};
    return Lookup(siteId, info) ? info.psa1 : 0;
}

uint16_t CAutoLinkList::GetCamState(const std::string& siteId) const {
    tagAUTO_LINK_INFO info{};
    return Lookup(siteId, info) ? info.camstate : 0;
}

std::string CAutoLinkList::GetUserName(const std::string& siteId) const {
    tagAUTO_LINK_INFO info{};
    if (!Lookup(siteId, info))
        return {};
    return std::string(info.szUserName, strnlen(info.szUserName, sizeof info.szUserName));
}
