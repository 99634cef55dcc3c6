// The old LAN connect list SiteInfo.dat (CSiteInfo records, no groups) in the Data folder of the
// station root. Nothing here writes it back.
#pragma once

#include "libs/statuslink/SiteRecords.h"

#include <vector>

class CConnectInfoManager {
public:
    static constexpr size_t kMaxRecords = 65536;

    CConnectInfoManager() = default;
    virtual ~CConnectInfoManager() = default;

    // (Re)loads the list: 0 when the file could be opened or created (empty), -1 when not. A file
    // whose length is not a whole number of records loads no record.
    int LoadConnectInfoForLan();
    // The record at index (owned by the manager until the next load), or null outside the list.
    CSiteInfo* GetSiteInfo(int index);
    // Copies the record in at index; false outside the list.
    bool SetSiteInfo(int index, const CSiteInfo* info);
    int GetCount() const { return static_cast<int>(m_sites.size()); }

private:
    std::vector<CSiteInfo> m_sites;
};
