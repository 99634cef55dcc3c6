// Which pages the remote setup sheet builds and shows, in tab order, with their titles: decided
// once from the user's rights words, the site's version and model, the station's OEM variant and
// edition and the kind of link.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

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
    DvrPassword, // the DVR password page: built with the others, never given a tab
    // Built and deleted with the sheet, never shown as tabs.
    Copyright,
    CurrentScreen,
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

struct SetupTab {
    SetupPageKind kind;
    uint32_t titleId; // 0: the literal title
    const char* englishTitle;
};

// The pages the sheet constructs (whether or not they get a tab).
std::vector<SetupPageKind> SetupPagesToBuild(const SetupSheetFacts& facts);
// The tabs, in order.
std::vector<SetupTab> SetupTabs(const SetupSheetFacts& facts);
// The third tab is greyed and cannot be chosen for sites at "4.010 Patch 1" and below.
bool IsThirdTabGreyed(const std::string& siteVersion);
// The sheet's start page: 5 on a LAN link, 6 on dial-up.
inline int SetupStartPage(bool lan) {
    return lan ? 5 : 6;
}
// True when some camera's byte is non-zero and its bit is set in camState.
bool HasAllowedCamera(const uint8_t cameraBytes[16], int camState);
