// The records by which every station program names a site, stored in memory and in files with
// the same layout: the site connect record, the site-list entry, the check and error-history
// record, and the in-memory item of an on-demand check. Texts end with a zero inside their fields.
#pragma once

#include "libs/statuslink/FixedText.h"
#include "libs/statuslink/LinkProtocol.h"

#include <cstddef>
#include <cstdint>
#include <list>
#include <string>

// A site to connect to (CenterDConnect.dat, CorvinaDConnect.dat, SiteInfo.dat).
class CSiteInfo {
public:
    uint16_t wPort;     // control port, 8080 by default
    uint16_t wPassword; // the site password, a number
    char szAddress[30]; // IP address of a LAN site, telephone number of a dial-up site
    char szSiteID[8];   // at most 7 characters
    char szSiteName[50];
};
static_assert(sizeof(CSiteInfo) == 92);
static_assert(offsetof(CSiteInfo, wPassword) == 2);
static_assert(offsetof(CSiteInfo, szAddress) == 4);
static_assert(offsetof(CSiteInfo, szSiteID) == 34);
static_assert(offsetof(CSiteInfo, szSiteName) == 42);

// The site's ID and address as texts, each read within its field.
inline std::string SiteIdText(const CSiteInfo& site) {
    return osprane::ReadField(site.szSiteID);
}
inline std::string AddressText(const CSiteInfo& site) {
    return osprane::ReadField(site.szAddress);
}

// One entry of a site list (LSiteCInfo.dat, PSiteCInfo.dat). A group carries only its name, in
// the site-name field; the sites below it, up to the next group, belong to it.
class CSiteItem {
public:
    static constexpr int32_t kGroup = 0;
    static constexpr int32_t kSite = 1;

    CSiteInfo SiteInfo;
    int32_t nKind;
};
static_assert(sizeof(CSiteItem) == 96);
static_assert(offsetof(CSiteItem, nKind) == 92);

// One site of the monitor's check list (CList.dat) and one entry of its error history (ErrHis.dat).
class CSiteAutoCheckInfo {
public:
    CSiteItem SiteItem;
    int32_t nCameraState[16]; // camera values; 4 (unknown) until the site has answered
    int32_t nReserved;
    int32_t tOccurrence; // when the fault began, 0 none
    int32_t tNotified;   // when the fault was notified, 0 none
    int32_t tAction;     // when the fault ended, 0 none
    char szPerson[24];   // person in charge
    char szPersonPhone[16];
    int32_t nConnected; // 1 when the last check reached the site
    int32_t nDialUp;    // 1 when the site is reached by dial-up (its address is then a number)
};
static_assert(sizeof(CSiteAutoCheckInfo) == 224);
static_assert(offsetof(CSiteAutoCheckInfo, nCameraState) == 96);
static_assert(offsetof(CSiteAutoCheckInfo, nReserved) == 160);
static_assert(offsetof(CSiteAutoCheckInfo, tOccurrence) == 164);
static_assert(offsetof(CSiteAutoCheckInfo, tNotified) == 168);
static_assert(offsetof(CSiteAutoCheckInfo, tAction) == 172);
static_assert(offsetof(CSiteAutoCheckInfo, szPerson) == 176);
static_assert(offsetof(CSiteAutoCheckInfo, szPersonPhone) == 200);
static_assert(offsetof(CSiteAutoCheckInfo, nConnected) == 216);
static_assert(offsetof(CSiteAutoCheckInfo, nDialUp) == 220);

// The check records a loader hands out; list nodes keep their place, so pointers to entries stay
// good while the list lives.
using CSiteAutoCheckInfoList = std::list<CSiteAutoCheckInfo>;

// One item of the monitor's on-demand check; memory only.
class CSiteCheckItem {
public:
    CSiteItem SiteItem;
    int32_t nCheckCamera;
    int32_t nCheckControl;
    int32_t nCheckRecording;
    int32_t nResult; // 1: every requested state arrived
    int32_t nCameraState[16];
    int32_t nControlState[16]; // 1 on, 2 off, 3 none, 4 unknown
    REC_STATUS RecStatus;
    int32_t tCheckTime; // when the connect to the site began
};
