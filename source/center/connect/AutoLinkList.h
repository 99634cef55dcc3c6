// The auto-login users of the sites: the station's autolink.dat names, per site ID, a user of that
// site and the user's password. After a connection the list checks that user against the user file
// the site has just supplied and keeps the user's rights words, which the rest of the client asks
// for the current site.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <set>
#include <string>

// One site's entry. Rights words of 0xFFFF mean no restriction.
struct tagAUTO_LINK_INFO {
    char szUserName[40]; // at most 39 characters
    char szPassword[40];
    uint16_t psa;
    uint16_t psa1;
    uint16_t camstate; // bit n: camera n + 1
};
static_assert(sizeof(tagAUTO_LINK_INFO) == 86);
static_assert(offsetof(tagAUTO_LINK_INFO, szPassword) == 40);
static_assert(offsetof(tagAUTO_LINK_INFO, psa) == 80);
static_assert(offsetof(tagAUTO_LINK_INFO, camstate) == 84);

// What the list asks of the main window that owns it.
class CAutoLinkOwner {
public:
    virtual ~CAutoLinkOwner() = default;
    // Whether the current site slot was connected by an emergency alarm.
    virtual bool IsCurrentSiteEmergency() = 0;
    // Sets the main window's auto-login user name (empty: none).
    virtual void SetAutoLoginUserName(const std::string& name) = 0;
    // The station's OEM variant, which chooses the site's user file.
    virtual int GetOemType() = 0;
};

class CAutoLinkList {
public:
    // The station's file, below the program folder.
    static constexpr const char* kFileName = "\\data\\autolink.dat";

    explicit CAutoLinkList(CAutoLinkOwner* owner = nullptr);
    virtual ~CAutoLinkList();
    CAutoLinkList(const CAutoLinkList&) = delete;
    CAutoLinkList& operator=(const CAutoLinkList&) = delete;

    // Rebuilds the site's entry from autolink.dat and the current site's user file. True when the
    // site has no auto-login user (every right), when the user and password (compared ignoring
    // case) match the user file, or when the current slot was connected by an emergency alarm
    // (every right, no user); false for a user the site does not know, a wrong password, or a
    // name or password longer than the entry holds (no rights).
    bool Load(const std::string& siteId);

    // The entry's fields; 0 and an empty name for a site never loaded.
    uint16_t GetPsa(const std::string& siteId) const;
    uint16_t GetPsa1(const std::string& siteId) const;
    uint16_t GetCamState(const std::string& siteId) const;
    std::string GetUserName(const std::string& siteId) const;
    // The site's entry; false when the site was never loaded.
    bool Lookup(const std::string& siteId, tagAUTO_LINK_INFO& info) const;
    // The slot an alarm connected the site in has closed: the every-right entry that Load gave it
    // goes with it, so that a later connection of the site never finds every right it was not
    // given. An entry loaded since for a slot no alarm connected stays as it was.
    void EndEmergency(const std::string& siteId);
    void RemoveAll() {
        m_map.clear();
        m_emergencyIds.clear();
    }
    int GetCount() const { return static_cast<int>(m_map.size()); }

private:
    CAutoLinkOwner* m_pOwner;
    std::map<std::string, tagAUTO_LINK_INFO> m_map; // by site ID, exact
    std::set<std::string> m_emergencyIds;           // the entries an alarm's slot was given
};
