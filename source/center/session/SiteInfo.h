// The 92-byte site connection record of the status link: how to reach a site and what it is
// called. The setup store holds one per site; files and other programs exchange it whole.
#pragma once

#include <cstddef>
#include <cstdint>

#pragma pack(push, 1)
struct CSiteInfo {
    uint16_t wControlPort; // 0
    uint16_t wPassword;    // 2: numeric site password
    char szAddress[30];    // 4: IP address or host name of a LAN site, phone number of a dial-up site
    char szSiteId[8];      // 34: 7 characters and NUL
    char szSiteName[50];   // 42
};
#pragma pack(pop)
static_assert(sizeof(CSiteInfo) == 92);
static_assert(offsetof(CSiteInfo, wPassword) == 2);
static_assert(offsetof(CSiteInfo, szAddress) == 4);
static_assert(offsetof(CSiteInfo, szSiteId) == 34);
static_assert(offsetof(CSiteInfo, szSiteName) == 42);
