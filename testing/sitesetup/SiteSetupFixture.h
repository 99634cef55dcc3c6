// A whole site's setup files for tests and the demo: every file the remote setup pages fetch, built
// from the records they read, so that a fake site serving the folder answers each page with real
// values. Change any record before writing; Files() gives each file's name (as the site spells
// it) and bytes, so a test can compare what a page sends with what it started from.
#pragma once

#include "libs/engine/CFGAudio.h"
#include "platform/imaging/MotionDetectionInfoEx.h"
#include "platform/setupfiles/BackupMedia.h"
#include "platform/setupfiles/BackupSchedule.h"
#include "platform/setupfiles/RecordSchedule.h"
#include "source/center/setup/DvrPassword.h"
#include "source/center/setup/MotionRecords.h"
#include "source/center/setup/SetupRecords.h"
#include "source/center/setup/SiteInfoRules.h"
#include "source/center/setup/TextOverlayConfig.h"
#include "source/center/tools/ptz/PtzSpec.h"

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

// One account of the site's user file, with its validity and PTZ priority.
struct SiteUser {
    std::string name;
    std::string password;
    std::string group;
    uint16_t psa = 0;
    uint16_t psa1 = 0;
    uint16_t camstate = 0;
    bool noLimit = true; // never expires; else valid from validFrom to validTo, dailyFrom to dailyTo
    std::array<int, 3> validFrom{2024, 1, 1};
    std::array<int, 3> validTo{2030, 12, 31};
    int ptzPriority = 30;
    std::array<int, 2> dailyFrom{8, 0}; // hour and minute
    std::array<int, 2> dailyTo{18, 0};
};

// A user who may watch and search every camera, limited to the days from the day before the given
// one to a week after it, 0:00 to 23:59 each day: one a person (or a test) logs in with to try the
// validity checks on a site whose clock shows that day.
inline constexpr const char* kLimitedUserName = "visitor";
inline constexpr const char* kLimitedUserPassword = "5678";
SiteUser LimitedUserAround(int year, int month, int day);

// One entry of a day of the site's log: seconds since 1970 (UTC), the user, the text, a comment.
struct SiteLogEntry {
    int64_t time = 0;
    std::string user;
    std::string message;
    std::string memo;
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
    // The Motion page's files: CameraSetup.ini (capture sizes and the motion areas), WTime.dat,
    // mdsEtc.dat, mdsAlram.dat, preAlram.dat and Capture.dat.
    tagADJUST_EXT adjust{};
    MDSetupEx motionAreas{};
    tagWTIME_SETUP recordTimes{};
    uint8_t motionEtc = 0;
    std::array<uint8_t, 16> motionAlarm{};
    std::array<uint8_t, 16> preAlarm{};
    tagCAPTURE_SETUP capture{};
    // The Audio page's files: AudioSaveCfg.Dat and AudioPlayCfg.Dat (the play switch).
    stAUDIO_SAVE_CONFIG audioSave{};
    int32_t audioPlay = 0;
    // Cameras 1 and 2 (when in use) are pan/tilt cameras with zoom, focus, iris and presets
    // (Ptzspec.dat); Etc.dat is the site's 100-byte Etc record, which the PTZ panel fetches.
    std::array<tagPTZ_SPEC, kPtzCameras> ptzSpec{};
    std::array<uint8_t, 100> etc{};
    // The site's accounts: User_Org.Dat (and the same list as User.Dat, which a site that keeps no
    // validity file serves), UExpired.dat and PTZUser.dat.
    std::vector<SiteUser> users;
    // display.dat: the text overlay of each camera.
    std::array<tagTEXT_OVERLAY, 16> textOverlay{};
    // The site's log: its entries, kept by day in month folders ("May2024.logs/lg06052024.log")
    // and listed in loglist.ini.
    std::vector<SiteLogEntry> logEntries;

    // The site information record from the page's fields.
    void SetSiteInfo(const SiteInfoFields& fields);
    // Every file with its bytes, in a fixed order.
    std::vector<SiteFile> Files() const;
    // The day files of the site's log, each named by its month folder and its file name.
    std::vector<SiteFile> LogFiles() const;
    // loglist.ini: a section per month folder, its values the day files.
    std::string LogList() const;
    // Writes every file and every day file of the log into folder (created when missing), replacing what is
    // there; a file of another spelling of the same name is replaced, not doubled. false with a message.
    bool Write(const std::filesystem::path& folder, std::string& error) const;
};

} // namespace sitesetup
