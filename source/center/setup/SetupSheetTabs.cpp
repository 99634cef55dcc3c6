#include "source/center/setup/SetupSheetTabs.h"

#include "source/center/setup/SetupVersion.h"

namespace {

constexpr int kOem202 = 202;

bool Has(int word, uint16_t bit) {
    return word == -1 || (word & bit) != 0;
}

bool IsBuilt(SetupPageKind kind, const SetupSheetFacts& f) {
    const bool newer = IsSiteVersionAtLeast(f.siteVersion, kVersionHardware2);
    switch (kind) {
    case SetupPageKind::Hardware2:
        return newer;
    case SetupPageKind::Hardware:
        return !newer;
    case SetupPageKind::Audio:
        return IsSiteVersionAtLeast(f.siteVersion, kVersionAudio);
    case SetupPageKind::Guard:
    case SetupPageKind::Ruler:
        return !f.lite;
    case SetupPageKind::Zone:
        return !f.lite && f.oem != kOem202;
    case SetupPageKind::Etc:
        return f.oem != kOem202;
    case SetupPageKind::Terminal:
        return !f.lan;
    case SetupPageKind::Copyright:
        return !f.lite;
    default:
        return true;
    }
}

bool IsShown(SetupPageKind kind, const SetupSheetFacts& f) {
    const bool cam = f.hasAllowedCamera;
    switch (kind) {
    case SetupPageKind::Hardware2:
    case SetupPageKind::Hardware:
        return Has(f.psa, kPsaHardware);
    case SetupPageKind::Motion:
        return Has(f.psa, kPsaMotion) && cam;
    case SetupPageKind::Schedule:
        return Has(f.psa, kPsaSchedule) && cam;
    case SetupPageKind::Division:
        return Has(f.psa, kPsaDivision) && cam && f.siteModel != 1004;
    case SetupPageKind::Modem:
        return Has(f.psa, kPsaCommunication);
    case SetupPageKind::SiteInfo:
        return Has(f.psa, kPsaServerInfo);
    case SetupPageKind::Password:
        return Has(f.psa, kPsaPassword);
    case SetupPageKind::Audio:
        return Has(f.psa, kPsaAudio) && cam;
    case SetupPageKind::System:
        return Has(f.psa, kPsaSystem);
    case SetupPageKind::Guard:
        return Has(f.psa, kPsaGuard) && cam;
    case SetupPageKind::TextOverlay:
        return Has(f.psa1, kPsa1TextOverlay) && f.textOverlay && cam;
    case SetupPageKind::Ruler:
        return Has(f.psa1, kPsa1Ruler) && cam;
    case SetupPageKind::Zone:
        return Has(f.psa, kPsaZone) && cam;
    case SetupPageKind::Etc:
    case SetupPageKind::Terminal:
        return true;
    case SetupPageKind::Copyright:
    case SetupPageKind::CurrentScreen:
    case SetupPageKind::DvrPassword:
        return false;
    }
    return false;
}

struct TitleRow {
    SetupPageKind kind;
    uint32_t id;
    const char* text;
    uint32_t id202; // the title in OEM variant 202 (0: the same)
    const char* text202;
};

// Tab order and titles.
constexpr TitleRow kTitles[] = {
    {SetupPageKind::Hardware2, 64596, "Hardware Setup", 0, nullptr},
    {SetupPageKind::Hardware, 64596, "Hardware Setup", 0, nullptr},
    {SetupPageKind::Motion, 64597, "Motion Setup", 0, nullptr},
    {SetupPageKind::Schedule, 58011, "Schedule Setup", 0, nullptr},
    {SetupPageKind::Division, 60801, "Screen Division", 0, nullptr},
    {SetupPageKind::Modem, 60901, "Communication Setup", 0, nullptr},
    {SetupPageKind::SiteInfo, 64600, "Server Information", 0, nullptr},
    {SetupPageKind::Password, 64599, "Password Setup", 0, nullptr},
    {SetupPageKind::Audio, 60201, "Audio Setup", 0, nullptr},
    {SetupPageKind::System, 64601, "System Setup", 0, nullptr},
    {SetupPageKind::Guard, 65184, "Astra-Guard", 65291, "Tesselguard"},
    {SetupPageKind::TextOverlay, 65185, "Text Overlay", 65292, "POS"},
    {SetupPageKind::Ruler, 65187, "Virtual Ruler", 65293, "Video Measure"},
    {SetupPageKind::Zone, 65186, "Astra-Zone", 0, nullptr},
    {SetupPageKind::Etc, 64598, "Other", 0, nullptr},
    {SetupPageKind::Terminal, 0, "Terminal", 0, nullptr},
    {SetupPageKind::Copyright, 0, "Copyright", 0, nullptr},
    {SetupPageKind::CurrentScreen, 0, "Current Screen", 0, nullptr},
    {SetupPageKind::DvrPassword, 64599, "Password Setup", 0, nullptr},
};

} // namespace

std::vector<SetupPageKind> SetupPagesToBuild(const SetupSheetFacts& facts) {
    std::vector<SetupPageKind> pages;
    for (const TitleRow& row : kTitles)
        if (IsBuilt(row.kind, facts))
            pages.push_back(row.kind);
    return pages;
}

std::vector<SetupTab> SetupTabs(const SetupSheetFacts& facts) {
    std::vector<SetupTab> tabs;
    for (const TitleRow& row : kTitles) {
        if (!IsBuilt(row.kind, facts) || !IsShown(row.kind, facts))
            continue;
        if (facts.oem == kOem202 && row.id202)
            tabs.push_back({row.kind, row.id202, row.text202});
        else
            tabs.push_back({row.kind, row.id, row.text});
    }
    return tabs;
}

bool IsThirdTabGreyed(const std::string& siteVersion) {
    return IsSiteVersionAtMost(siteVersion, kVersionOldTabs);
}

bool HasAllowedCamera(const uint8_t cameraBytes[16], int camState) {
    for (int i = 0; i < 16; ++i)
        if ((camState == -1 || (camState >> i) & 1) && cameraBytes[i] != 0)
            return true;
    return false;
}
