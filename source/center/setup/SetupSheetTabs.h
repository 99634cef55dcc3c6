// Which pages the remote setup sheet builds and shows, in tab order, with their titles: decided
// once from the user's rights words, the site's version and model, the station's OEM variant and
// edition and the kind of link. Each page says what it needs in its row of the sheet's page table
// (setup/windows/SetupPageTable.cpp); the rules here read those rows.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

class CPropertyPage;
struct SiteHandle;

// The pages, in the order of the page table's rows (which is the tab order).
enum class SetupPageKind {
    Hardware2, // the newer hardware page
    Hardware,  // the older hardware page
    Motion,
    Schedule,
    Division,
    Modem,
    SiteInfo,
    Password,
    Audio,
    System,
    Guard,
    TextOverlay,
    Ruler,
    Zone,
    Etc,
    Terminal,
    // Built and deleted with the sheet, never shown as tabs.
    Copyright,
    CurrentScreen,
    DvrPassword, // the DVR password page
};

// Rights bits of psa the sheet tests.
inline constexpr uint16_t kPsaHardware = 0x0001;
inline constexpr uint16_t kPsaMotion = 0x0002;
inline constexpr uint16_t kPsaDivision = 0x0004;
inline constexpr uint16_t kPsaCommunication = 0x0008;
inline constexpr uint16_t kPsaServerInfo = 0x0010;
inline constexpr uint16_t kPsaSystem = 0x0020;
inline constexpr uint16_t kPsaAudio = 0x0080;
inline constexpr uint16_t kPsaZone = 0x0100;
inline constexpr uint16_t kPsaSchedule = 0x0800;
inline constexpr uint16_t kPsaPassword = 0x2000;
inline constexpr uint16_t kPsaGuard = 0x8000;
inline constexpr uint16_t kPsa1TextOverlay = 0x0001;
inline constexpr uint16_t kPsa1Ruler = 0x0008;

struct SetupSheetFacts {
    int psa = -1; // -1: not connected, every right granted
    int psa1 = -1;
    std::string siteVersion;
    int32_t siteModel = 2000;
    int oem = 0;
    bool lite = false;
    bool lan = true;
    bool textOverlay = false;      // the site answered "TRUE"
    bool hasAllowedCamera = false; // some camera in use and allowed
};

// What a page needs of the facts: first to be built at all, then to get a tab. A field left at its
// default asks nothing.
struct SetupPageNeeds {
    // To be built.
    const char* fromVersion = nullptr;  // the site at this version or newer
    const char* belowVersion = nullptr; // the site older than this version
    bool fullEdition = false;           // not in the lite edition
    bool notOem202 = false;             // not in OEM variant 202
    bool dialUp = false;                // only on a dial-up link
    // To get a tab.
    bool tab = true;          // false: built with the sheet, never a tab
    uint16_t psa = 0;         // this rights bit of psa
    uint16_t psa1 = 0;        // this rights bit of psa1
    bool camera = false;      // some camera in use and allowed
    bool textOverlay = false; // the site says it has text overlay
    int32_t notModel = 0;     // any site model but this one (0: any)
};

// A tab's title: a string of the table, or the text as it stands.
struct SetupPageTitle {
    uint32_t id = 0; // 0: the text as it stands
    const char* text = nullptr;
};

// One row of the sheet's page table: everything the sheet, its tests and the layout check know of
// a page besides its own files.
struct SetupPageDesc {
    SetupPageKind kind;
    const char* className; // the page's class, whose name its files carry
    SetupPageTitle title;
    SetupPageTitle title202; // the title in OEM variant 202 (none: the same)
    SetupPageNeeds needs;
    CPropertyPage* (*make)(const SiteHandle& site); // a new page on site, which the sheet owns
};

struct SetupTab {
    SetupPageKind kind;
    uint32_t titleId; // 0: the literal title
    const char* englishTitle;
};

// The pages the sheet constructs (whether or not they get a tab), in the table's order.
std::vector<const SetupPageDesc*> SetupPagesToBuild(std::span<const SetupPageDesc> pages,
                                                    const SetupSheetFacts& facts);
// The tabs, in the table's order, with the titles the variant gives them.
std::vector<SetupTab> SetupTabs(std::span<const SetupPageDesc> pages, const SetupSheetFacts& facts);
// The third tab is greyed and cannot be chosen for sites at "4.010 Patch 1" and below.
bool IsThirdTabGreyed(const std::string& siteVersion);
// The sheet's start page: 5 on a LAN link, 6 on dial-up.
inline int SetupStartPage(bool lan) {
    return lan ? 5 : 6;
}
// True when some camera's byte is non-zero and its bit is set in camState.
bool HasAllowedCamera(const uint8_t cameraBytes[16], int camState);
