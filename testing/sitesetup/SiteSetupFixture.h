// A whole site's setup files for tests and the demo: every file the remote setup pages fetch, built
// from the records they read, so that a fake site serving the folder answers each page with real
// values. Change any record before writing; Files() gives each file's name (as the site spells
// it) and bytes, so a test can compare what a page sends with what it started from.
#pragma once

#include "platform/setupfiles/BackupMedia.h"
#include "platform/setupfiles/BackupSchedule.h"
#include "platform/setupfiles/RecordSchedule.h"
#include "source/center/setup/DvrPassword.h"
#include "source/center/setup/SetupRecords.h"
#include "source/center/setup/SiteInfoRules.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace sitesetup {

struct SiteFile {
    std::string name;
    std::string bytes;
};

class SiteSetupFixture {
public:
    // A sixteen-channel site with the cameras of the mask in use ("Camera n"), sensors 1..4 and
    // control outputs 1..4 in use, its emergency, modem, system, division and backup settings set,
    // and a record schedule of motion recording at night on camera 1 with one holiday.
    explicit SiteSetupFixture(uint16_t cameras = 0xFFFF);
    SiteSetupFixture(const SiteSetupFixture&) = delete;
    SiteSetupFixture& operator=(const SiteSetupFixture&) = delete;

    // A site below "4.120 Alpha4": sSystem.dat is the 32-byte record such a site transfers.
    bool olderSite = false;

    tagHW_SETUP hardware{};
    tagAC_SETUP outputs{};
    int32_t ccValue = 1; // CCSetup.dat: 1 sixteen sensors and outputs
    tagMONITOR_SETUP monitor{};
    tagCAMERA_TYPE cameraType{};
    tagSC_DISPLAY longLinks{};
    // The read-only lists of the hardware page.
    uint32_t watchdogPort = 0;
    uint8_t videoFormat = 1; // NTSC
    uint32_t graphicsCard = 0;
    uint32_t ptzPort = 0;
    uint32_t twx880Port = 2; // not used
    tagMODEM_CFG modem{};
    tagCENTRAL_STATION centralStation{};
    tagCALLBACK_TEL callback{};
    tagSTREAM_PROPERTY stream{};
    tagSYSTEM_SETUP_HEADER systemHeader{};
    tagSYSTEM_SETUP system{};
    tagCLOCK_SYNC_SETUP clockSync{};
    tagWATERMARK_SETUP watermark{};
    tagVLOSS_SETUP videoLoss{};
    tagDC_SETUP division{};
    tagSYS_INFO sysInfo{};
    int32_t showAux = 1;     // ShowAUX.dat
    uint8_t disableLive = 0; // DisplaySetup.ini, section SetupEtc
    CSRecordSchedule schedule;
    CBackupSchedule backupSchedule;
    CBackupMedia backupMedia;
    // The recorder's keypad: the rights of Levels 1 and 2 (PSUser1.Dat, PSUser2.Dat), the level
    // DPassword.ini names, and each level's typed password (empty: none set; stored scrambled).
    std::array<DVR_RIGHTS, 2> keypadRights{};
    std::string keypadUser = "User3";
    std::array<std::string, kDvrLevels> keypadPasswords{};

    // The site information record from the page's fields.
    void SetSiteInfo(const SiteInfoFields& fields);
    // Every file with its bytes, in a fixed order.
    std::vector<SiteFile> Files() const;
    // Writes every file into folder (created when missing), replacing what is there; a file of
    // another spelling of the same name is replaced, not doubled. false with a message.
    bool Write(const std::filesystem::path& folder, std::string& error) const;
};

} // namespace sitesetup
