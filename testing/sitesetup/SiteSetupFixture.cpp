/*
 * Builds a recorder site's setup files in memory from plain records and writes them to a folder.
 * The constructor fills the public records with one coherent set of values, and a test may then
 * change them. Files() turns the current records into named byte strings, LogList() and LogFiles()
 * derive the log's index and day files from logEntries, and Write() puts the results on disk.
 * Bytes are made anew on every call, so a change must come before the call that should show it.
 * The helpers in the unnamed namespace produce the formats: raw record images, hexadecimal INI
 * text and plain text lines.
 */
#include "testing/sitesetup/SiteSetupFixture.h"

#include "platform/base/FileLookup.h"
#include "platform/base/FileWrite.h"
#include "source/center/common/HexCodec.h"
#include "source/center/setup/CameraSetupSchemas.h"
#include "source/center/setup/DivisionRules.h"
#include "source/center/setup/ScramblePassword.h"
#include "source/center/setup/SetupSchemas.h"
#include "source/center/setup/SystemRules.h"
#include "source/center/users/UserExpiryList.h"
#include "source/center/users/UserRights.h"
#include "testing/LocalNow.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <map>
#include <system_error>

namespace sitesetup {
namespace {

// Copies the object's memory as it stands, so the file has the layout, padding and byte order of
// the build. It suits flat records; a type holding a std::string or a pointer would write
// addresses instead of content.
template <typename T> std::string BytesOf(const T& record) {
    return std::string(reinterpret_cast<const char*>(&record), sizeof record);
}

// N is deduced from the array, so the limit follows the field's declared size and a plain pointer
// does not compile. The limit of N - 1 leaves room for the terminating zero.
template <size_t N> void SetText(char (&field)[N], const std::string& text) {
    SetFixedText(field, N, text.c_str(), N - 1);
}

// Files that hold a password are the owner's alone, as the station keeps them.
bool HoldsPassword(const std::string& name) {
    // The comparison is exact, upper and lower case included. A name spelled differently here than
    // in Files() would make Write() use mode 0644 instead of 0600.
    return name == "ModemCfg.Dat" || name == "BackupSchedule.dat" || name == "BackupMedia.dat" ||
           name == "DPassword.ini" || name == "User_Org.Dat" || name == "User.Dat";
}

// DPassword.ini as the recorder keeps it: section init, User and the stored forms of the levels
// that have a password.
std::string KeypadProfile(const std::string& user, const std::array<std::string, kDvrLevels>& passwords) {
    // A level without a password gets no key at all rather than an empty value. With the
    // constructor's values only index 2 is filled, so the text is the section, the User line and
    // one password line.
    std::string text = "[init]\r\nUser=" + user + "\r\n";
    for (size_t level = 0; level < kDvrLevels; ++level)
        if (!passwords[level].empty())
            text += std::string(kDvrLevelRows[level].key) + "=" + ScramblePassword(passwords[level]) + "\r\n";
    return text;
}

CVTime At(int year, int month, int day, int hour, int minute) {
    return CVTime(year, month, day, hour, minute, 0, 0);
}

int64_t Utc(int year, int month, int day, int hour, int minute, int second) {
    return testing_support::UtcSeconds(year, month, day, hour, minute, second);
}

// An INI-style document as the site keeps its user, log and priority files: every line stored as
// upper-case hexadecimal text of its bytes, each followed by CR CR LF.
using IniSection = std::pair<std::string, std::vector<std::pair<std::string, std::string>>>;
// The brackets and the equals sign are encoded along with the rest, so "[version]" is stored as
// 5B76657273696F6E5D. Sections and values keep the order of the vectors, and nothing is escaped,
// so a line break inside a value would become part of the same encoded line.
std::string IniText(const std::vector<IniSection>& sections) {
    std::string bytes;
    const auto line = [&](const std::string& text) {
        std::string hex;
        CHexCodec::Encode(text, hex);
        bytes += hex + "\r\r\n";
    };
    for (const auto& [name, values] : sections) {
        line("[" + name + "]");
        for (const auto& [key, value] : values)
            line(key + "=" + value);
    }
    return bytes;
}

// The site's log writer's names: the month folder "%B%Y.logs" and the day file
// "lg%.2i%.2i%i.log" of an entry's (UTC) day.
constexpr const char* kMonthNames[] = {"January", "February", "March",     "April",   "May",      "June",
                                       "July",    "August",   "September", "October", "November", "December"};
// For an entry of 6 May 2024, 09:58:12 UTC, this gives "May2024.logs" and "lg06052024.log": day
// first, then month, then year. Using UTC keeps the names the same whatever time zone the test
// machine has.
std::pair<std::string, std::string> LogNamesOf(int64_t time) {
    const std::time_t t = static_cast<std::time_t>(time);
    std::tm day{};
    ::gmtime_r(&t, &day);
    char file[32];
    // tm_mon counts from 0 and tm_year from 1900, hence the two additions; kMonthNames below is
    // indexed with the unadjusted month.
    std::snprintf(file, sizeof file, "lg%.2i%.2i%i.log", day.tm_mday, day.tm_mon + 1, day.tm_year + 1900);
    return {kMonthNames[day.tm_mon] + std::to_string(day.tm_year + 1900) + ".logs", file};
}

// The site's log entries by month folder and day file, each day's entries in time order.
std::map<std::string, std::map<std::string, std::vector<const SiteLogEntry*>>>
LogDays(const std::vector<SiteLogEntry>& entries) {
    // The maps order their keys as text, not by date: "April2024.logs" comes before
    // "January2024.logs". The result holds pointers into entries, so that vector must outlive it
    // and must not be resized meanwhile.
    std::map<std::string, std::map<std::string, std::vector<const SiteLogEntry*>>> days;
    for (const SiteLogEntry& entry : entries) {
        const auto [month, file] = LogNamesOf(entry.time);
        days[month][file].push_back(&entry);
    }
    // The sort lets logEntries be filled in any order; being stable, it keeps entries of the same
    // second in the order they were added.
    for (auto& [month, files] : days)
        for (auto& [file, list] : files)
            std::stable_sort(list.begin(), list.end(),
                             [](const SiteLogEntry* a, const SiteLogEntry* b) { return a->time < b->time; });
    return days;
}

// Writes a version section, then userinfo with the count and the keys name1, name2 and so on, then
// a section per user under that same name. The names are numbered from 1. A rights word of 0xFFFF
// comes out as "-1", and 0x0003 as "3".
std::string UserFile(const std::vector<SiteUser>& users) {
    std::vector<IniSection> sections{{"version", {{"version", "1"}}},
                                     {"userinfo", {{"count", std::to_string(users.size())}}}};
    // sections[1] is userinfo from the initializer above, so a section added in front of it would
    // send the names to the wrong place.
    for (size_t n = 0; n < users.size(); ++n)
        sections[1].second.emplace_back("name" + std::to_string(n + 1), users[n].name);
    // The rights words are kept as signed 16-bit decimals.
    const auto word = [](uint16_t value) { return std::to_string(static_cast<int16_t>(value)); };
    for (const SiteUser& user : users)
        sections.push_back({user.name,
                            {{"password", user.password},
                             {"group", user.group},
                             {"camstate", word(user.camstate)},
                             {"psa", word(user.psa)},
                             {"psa1", word(user.psa1)}}});
    return IniText(sections);
}

// The records follow one another in the order of users, without a count or header, so the number
// of accounts follows from the file's length.
std::string ExpiryFile(const std::vector<SiteUser>& users) {
    std::string bytes;
    for (const SiteUser& user : users) {
        tagUSER_EXPIRY record{};
        SetText(record.name, user.name);
        // Years are stored as an offset from 1970, so 2024 becomes 54 and 2030 becomes 60; months
        // and days are stored unchanged.
        record.startYear = static_cast<int16_t>(user.validFrom[0] - 1970);
        record.startMonth = static_cast<int16_t>(user.validFrom[1]);
        record.startDay = static_cast<int16_t>(user.validFrom[2]);
        record.endYear = static_cast<int16_t>(user.validTo[0] - 1970);
        record.endMonth = static_cast<int16_t>(user.validTo[1]);
        record.endDay = static_cast<int16_t>(user.validTo[2]);
        record.startHour = static_cast<int16_t>(user.dailyFrom[0]);
        record.startMinute = static_cast<int16_t>(user.dailyFrom[1]);
        record.endHour = static_cast<int16_t>(user.dailyTo[0]);
        record.endMinute = static_cast<int16_t>(user.dailyTo[1]);
        // The dates and hours above are filled in for an unlimited user too; this flag alone marks
        // the account as one without a limit.
        record.noLimit = user.noLimit ? 1 : 0;
        bytes += BytesOf(record);
    }
    return bytes;
}

std::string PtzPriorityFile(const std::vector<SiteUser>& users) {
    std::vector<IniSection> sections;
    for (const SiteUser& user : users)
        sections.push_back({user.name, {{"priority", std::to_string(user.ptzPriority)}}});
    return IniText(sections);
}

// CameraSetup.ini: the capture sizes (AdjustExt) and the motion areas (MDSetupExt).
std::string CameraSetupFile(const tagADJUST_EXT& adjust, const MDSetupEx& areas) {
    // Both records are registered with one CfgFile before Compose, so a single text carries the
    // two. SetData receives addresses, and both records outlive the local file object.
    CfgFile file;
    file.SetData(&adjust, AdjustExtSchema, AdjustExtSchemaCount);
    file.SetData(&areas, MDSetupExtSchema, MDSetupExtSchemaCount);
    return file.Compose("");
}

// Unlike the INI files, these lines are stored as plain text, one per overlay in array order, each
// ended by CR LF.
std::string TextOverlayFile(const std::array<tagTEXT_OVERLAY, 16>& overlays) {
    std::string bytes;
    for (const tagTEXT_OVERLAY& overlay : overlays)
        bytes += FormatTextOverlayLine(overlay) + "\r\n";
    return bytes;
}

} // namespace

// Bit n of the mask stands for camera n + 1: 0x0005 puts cameras 1 and 3 in use, and of these only
// camera 1 gets pan/tilt. Fields not set here keep their initializers from the class. The hardware
// loop must run before the division defaults, which read hardware.abCamera.
SiteSetupFixture::SiteSetupFixture(uint16_t cameras) {
    for (int n = 0; n < kSetupCameraCount; ++n) {
        if (cameras & (1u << n)) {
            hardware.abCamera[n] = n < 2 ? 0x11 : 0x01; // bit 4: pan/tilt
            if (n < 2) {
                tagPTZ_SPEC& spec = ptzSpec[static_cast<size_t>(n)];
                spec.bPanTilt = spec.bZoom = spec.bFocus = spec.bIris = 1;
                spec.bPresets = 1;
                spec.nPresetCount = 16;
            }
            SetText(hardware.aszCameraName[n], "Camera " + std::to_string(n + 1));
        }
        // All sensors get names and times whether or not their camera is in use; the use flag is
        // set for the first four alone.
        SetText(hardware.aszSensorLink[n], "Sensor " + std::to_string(n + 1));
        hardware.abSensorUse[n] = n < 4 ? 1 : 0;
        hardware.abSensorContact[n] = 1;
        hardware.abSensorToHour[n] = 23;
        hardware.abSensorToMinute[n] = 55;
        SetText(longLinks.aszSensor[n], "Sensor " + std::to_string(n + 1) + " at the gate");
        SetText(longLinks.aszMotion[n], "Motion on camera " + std::to_string(n + 1));
        // The entry holds the one-based camera number, while the array index is zero-based; the
        // output's abSensor below follows the same pattern, pairing output 1 with sensor 1.
        cameraType.aEntry[n] = {n + 1, 0};
        if (n < 4) {
            outputs.abUse[n] = 1;
            SetText(outputs.aszName[n], "Output " + std::to_string(n + 1));
            outputs.abOffHour[n] = 24;
            outputs.abSensor[n] = static_cast<uint8_t>(n + 1);
            outputs.anWorkTime[n] = 5;
        }
    }
    SetText(hardware.szEmergencySensors, "1,2,");
    hardware.bTransferTime = 30;
    hardware.dwEmergencyMotion = 0x0001;
    // Takes the same mask as the hardware loop, so the monitor's cameras agree with those marked
    // in use.
    monitor.dwCameraMask = cameras;
    monitor.nDwell = 3;

    modem.dwPort = 0;
    modem.dwBaud = 57600;
    modem.dwLineType = 3;
    modem.dwPassword = 1234;
    SetText(modem.szAttention, "ATZ\r");
    SetText(centralStation.szAddress, "192.0.2.10");
    centralStation.dwPort = 5124;
    SetText(callback.aszTel[0], "5550100");
    SetText(callback.aszTel[1], "5550101");
    SetText(callback.szIp1, "192.0.2.20");
    SetText(callback.szIp2, "192.0.2.21");
    callback.dwKind = 1;
    stream.nBandwidth = 5; // no limit

    // The header is a record of its own; Files() places it in front of the system record unless
    // olderSite is set.
    MakeSystemHeader(systemHeader);
    system.bRestart = 1;
    system.bRestartHour = 3;
    system.bRestartMinute = 30;
    system.bHddChange = 1;
    system.dwHddValue = 20;
    system.dwMode = 1; // weekly, on Sundays
    system.dwInterval = 1;
    system.dwDay = 1;
    system.abWeekDays[0] = 1;
    clockSync.dwEnable = 1;
    clockSync.bHour = 2;
    // The words follow the order of a Windows SYSTEMTIME, in which the weekday stands between
    // month and day: 2024, January, Monday (1), the 1st, 2 o'clock. The hour agrees with bHour
    // above.
    const uint16_t syncTime[8] = {2024, 1, 1, 1, 2, 0, 0, 0};
    std::memcpy(clockSync.awSystemTime, syncTime, sizeof syncTime);
    // This record and the next are filled by position, so reordering fields in their structs would
    // silently move these values.
    watermark = {1, 1, 0, 0};
    videoLoss = {1, 1, {0, 0}, 1, 0, 0, 10};

    // Each division as the page's own default makes it for the cameras in use.
    for (const int cells : kDivisionCells)
        ApplyDefault(division, cells, hardware.abCamera, 0xFFFF);
    division.dwRotate = 5;

    // Level 1 may search and exit; Level 2 also sets up motion, the division and the schedule.
    keypadRights[0] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 1, 0};
    keypadRights[1] = {0, 1, 1, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1};
    // The other entries stay empty, which KeypadProfile takes as no password set.
    keypadPasswords[2] = "1234";

    // An administrator with every right on every camera, and an operator who may watch, search
    // and steer cameras 1 and 2 and read the log during working hours of 2024.
    users.push_back(
        {"admin", "1111", "Administrator", 0xFFFF, 0xFFFF, 0xFFFF, true, {2024, 1, 1}, {2030, 12, 31}, 30});
    // The last two members are left out, so the daily hours come from SiteUser's defaults, 8:00 to
    // 18:00. The camera mask 0x0003 has bits 0 and 1 set, for cameras 1 and 2.
    users.push_back({"operator",
                     "2222",
                     "Operator",
                     PSA_VIEW_LOG,
                     PSA1_SEARCH | PSA1_PTZ | PSA1_MAIN_SCREEN | PSA1_SNAPSHOT,
                     0x0003,
                     false,
                     {2024, 1, 1},
                     {2024, 12, 31},
                     10});
    // Every camera captures CIF and looks for motion in one area of its 320 x 240 picture; the
    // cameras in use record continuously around the clock at 15 pictures a second.
    capture.nWidth = 352;
    capture.nHeight = 288;
    capture.bRecQuality = 2;
    capture.bTrsQuality = 2;
    // Sizes, qualities and rates are set for all sixteen cameras, but the motion area and the
    // recording row only for those in the mask.
    for (int n = 0; n < 16; ++n) {
        adjust.anImageSizeX[n] = 352;
        adjust.anImageSizeY[n] = 288;
        adjust.abRecQuality[n] = 2;
        adjust.abTrsQuality[n] = 2;
        adjust.anEmergencyFps[n] = 15;
        motionAreas.nWidth[n] = 320;
        motionAreas.nHeight[n] = 240;
        motionAreas.bySensitivity[n] = 10;
        if (cameras & (1u << n)) {
            // The first index is the area and the second the camera. The rectangle lies inside the
            // 320 x 240 picture, 40 from the left and right edges and 30 from the top and bottom.
            motionAreas.rcArea[0][n] = {40, 30, 280, 210};
            motionAreas.byIsUse[n] = 1;
            recordTimes.abRow[0][n] = 1;
        }
        recordTimes.anFrameRate[n] = 15;
    }
    recordTimes.nFullScreenDelay = 5;
    audioSave.wVersion = CCFGAudio::kVersion;
    // The record states its own size, so the value follows the struct if fields are added.
    audioSave.wSize = sizeof audioSave;
    for (int n = 0; n < static_cast<int>(textOverlay.size()); ++n) {
        textOverlay[static_cast<size_t>(n)].nCamera = n + 1;
        SetTextOverlayDefault(textOverlay[static_cast<size_t>(n)], 0);
    }
    // The entries span two months and three days, so they yield three day files: one in
    // April2024.logs and two in May2024.logs.
    logEntries = {
        {Utc(2024, 4, 30, 17, 5, 0), "admin", "Setup changed", "new schedule"},
        {Utc(2024, 5, 5, 8, 0, 0), "operator", "Login", ""},
        {Utc(2024, 5, 5, 18, 0, 0), "operator", "Logout", "end of shift"},
        {Utc(2024, 5, 6, 9, 58, 12), "admin", "Login", ""},
        {Utc(2024, 5, 6, 10, 0, 30), "admin", "Search camera 1", ""},
    };

    SiteInfoFields info;
    info.id = "SITE01";
    info.serverName = "Fake recorder";
    info.location = "Test bench";
    info.model = "DVR-16";
    info.distributor = "Varnell";
    info.saleDate = "2024-01-01";
    info.note = "Setup files written by the site fixture.";
    info.cameraBar = info.sensorBar = info.controlBar = true;
    SetSiteInfo(info);

    // Camera 1 records on motion with pre-alarm from 20:00 to 06:00 on weekdays.
    for (int row = 0; row < CSRecordSchedule::kRows; ++row)
        if (row >= 20 || row < 6)
            schedule.ModifyRecordFlag(0, 0, row, RECORD_FLAG_ALL, RECORD_FLAG_MOTION | RECORD_FLAG_PREALARM);
    schedule.GetHolidayManager()->Insert(tagHOLIDAY{2024, 12, 25, {}}, 1);

    // The same disk record goes into the media list and, further down, into the nightly schedule,
    // so both name the same target.
    tagBACKUP_MEDIA disk{};
    SetText(disk.szName, "Disk E");
    SetText(disk.szDrive, "E:");
    disk.dwType = BACKUP_MEDIA_LOCAL;
    backupMedia.AddMedia(&disk);
    backupSchedule.Create(nullptr);
    BACKUP_SCHEDULE3 nightly{};
    SetText(nightly.szTitle, "Nightly");
    // The run crosses midnight, from 22:00 on 13 March to 2:00 on 14 March, so start and end each
    // need their own day besides the time within the day.
    const CVTime start = At(2024, 3, 13, 22, 0), end = At(2024, 3, 14, 2, 0);
    nightly.lStartDay = start.GetTotalDay();
    nightly.lStartCsec = start.GetCSecPDay();
    nightly.lEndDay = end.GetTotalDay();
    nightly.lEndCsec = end.GetCSecPDay();
    nightly.lRotation = BACKUP_ROTATE_WEEKLY;
    // The moment is set to the end of the span, not to its start.
    nightly.lMomentDay = end.GetTotalDay();
    nightly.lMomentCsec = end.GetCSecPDay();
    nightly.Media[0] = disk;
    nightly.lDataKind = 1001;
    backupSchedule.AddSchedule(&nightly);
}

// Replaces the whole record, so a caller changing one field must pass all the others again.
void SiteSetupFixture::SetSiteInfo(const SiteInfoFields& fields) {
    sysInfo = BuildSysInfo(fields);
}

// The log's day files are not in this list, though their index loglist.ini is; a caller that wants
// a complete site needs LogFiles() as well, as Write() does.
std::vector<SiteFile> SiteSetupFixture::Files() const {
    // The parameter type fixes the output at four bytes whatever integer is passed.
    const auto u32 = [](uint32_t v) { return BytesOf(v); };
    // An older site's file has no header and is the record cut to its first kSystemSetupOldSize
    // bytes; otherwise header and full record follow each other.
    std::string systemFile =
        olderSite ? BytesOf(system).substr(0, kSystemSetupOldSize) : BytesOf(systemHeader) + BytesOf(system);
    CfgFile display;
    display.SetData(&disableLive, SetupEtcSchema, SetupEtcSchemaCount);
    return {
        {"HWSetup.dat", BytesOf(hardware)},
        {"ACSetup.dat", BytesOf(outputs)},
        {"CCSetup.dat", BytesOf(ccValue)},
        {"sMonitor.Dat", BytesOf(monitor)},
        {"CameraType.Dat", BytesOf(cameraType)},
        {"SCDisplay.dat", BytesOf(longLinks)},
        {"sConPort.Dat", u32(watchdogPort)},
        {"sVideoFormat.Dat", BytesOf(videoFormat)},
        {"sVga.Dat", u32(graphicsCard)},
        {"PtzPort.Dat", u32(ptzPort)},
        {"twx880.Dat", u32(twx880Port)},
        {"ModemCfg.Dat", BytesOf(modem)},
        {"csdvr.dat", BytesOf(centralStation)},
        {"CBackTel.Dat", BytesOf(callback)},
        {"StreamProperty.Dat", BytesOf(stream)},
        {"sSystem.dat", std::move(systemFile)},
        {"sSystem1.dat", BytesOf(clockSync)},
        {"Watermark.dat", BytesOf(watermark)},
        {"VLossSetup.Dat", BytesOf(videoLoss)},
        {"DCSetup.Dat", BytesOf(division)},
        {"SysInfo.dat", BytesOf(sysInfo)},
        {"ShowAUX.dat", BytesOf(showAux)},
        {"DisplaySetup.ini", display.Compose("")},
        {"schedule.dat", schedule.ToBytes()},
        {"holiday.dat", schedule.GetHolidayManager()->ToBytes()},
        {"BackupSchedule.dat", backupSchedule.ToBytes()},
        {"BackupMedia.dat", backupMedia.ToBytes()},
        {"PSUser1.Dat", std::string(keypadRights[0].begin(), keypadRights[0].end())},
        {"PSUser2.Dat", std::string(keypadRights[1].begin(), keypadRights[1].end())},
        {"DPassword.ini", KeypadProfile(keypadUser, keypadPasswords)},
        {"Ptzspec.dat", BytesOf(ptzSpec)},
        {"Etc.dat", BytesOf(etc)},
        {"CameraSetup.ini", CameraSetupFile(adjust, motionAreas)},
        {"WTime.dat", BytesOf(recordTimes)},
        {"mdsEtc.dat", BytesOf(motionEtc)},
        {"mdsAlram.dat", BytesOf(motionAlarm)},
        {"preAlram.dat", BytesOf(preAlarm)},
        {"Capture.dat", BytesOf(capture)},
        {"AudioSaveCfg.Dat", BytesOf(audioSave)},
        {"AudioPlayCfg.Dat", BytesOf(audioPlay)},
        {"User_Org.Dat", UserFile(users)},
        {"User.Dat", UserFile(users)},
        {"UExpired.dat", ExpiryFile(users)},
        {"PTZUser.dat", PtzPriorityFile(users)},
        {"display.dat", TextOverlayFile(textOverlay)},
        {"loglist.ini", LogList()},
    };
}

std::string SiteSetupFixture::LogList() const {
    std::vector<IniSection> sections;
    for (const auto& [month, files] : LogDays(logEntries)) {
        sections.push_back({month, {}});
        int n = 0;
        for (const auto& file : files)
            sections.back().second.emplace_back("file" + std::to_string(++n), file.first);
    }
    return IniText(sections);
}

// Uses the same grouping as LogList(), so the names in the index and the files made here agree.
std::vector<SiteFile> SiteSetupFixture::LogFiles() const {
    std::vector<SiteFile> files;
    for (const auto& [month, days] : LogDays(logEntries))
        for (const auto& [file, entries] : days) {
            std::vector<IniSection> sections;
            // The section name is the entry's time in seconds, such as [1714896000] for 5 May
            // 2024, 08:00 UTC. Two entries of the same second therefore make two sections with the
            // same name.
            for (const SiteLogEntry* entry : entries)
                sections.push_back({std::to_string(entry->time),
                                    {{"name", entry->user}, {"msg", entry->message}, {"memo", entry->memo}}});
            // The name includes the month folder, which Write() has to create before it can store
            // the file.
            files.push_back({month + "/" + file, IniText(sections)});
        }
    return files;
}

// Stops at the first failure and leaves the files written so far in place; error is set only when
// the result is false.
bool SiteSetupFixture::Write(const std::filesystem::path& folder, std::string& error) const {
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    // The error code is tested rather than the return value, because create_directories also
    // returns false when the folder already exists.
    if (ec) {
        error = "cannot make the site's files folder " + folder.string() + ": " + ec.message();
        return false;
    }
    for (const auto& file : Files()) {
        if (!plat::ReplaceFileContents(plat::ResolveBelow(folder, file.name), file.bytes,
                                       HoldsPassword(file.name) ? 0600 : 0644)) {
            error = "cannot write the site's " + file.name + " in " + folder.string();
            return false;
        }
    }
    for (const auto& file : LogFiles()) {
        const std::filesystem::path path = folder / file.name;
        // Several day files may share a month folder; asking for an existing one is no error and
        // leaves ec clear.
        std::filesystem::create_directories(path.parent_path(), ec);
        if (ec || !plat::ReplaceFileContents(path, file.bytes, 0644)) {
            error = "cannot write the site's log " + file.name + " in " + folder.string();
            return false;
        }
    }
    return true;
}

// The dates are worked out on a day count, so they cross month ends and leap days correctly: 1
// March 2024 gives 29 February to 8 March. The arguments must form a real calendar date.
SiteUser LimitedUserAround(int year, int month, int day) {
    using namespace std::chrono;
    // The parameter year hides the chrono type of that name, so the type has to be written in full
    // here.
    const sys_days today{std::chrono::year{year} / static_cast<unsigned>(month) / static_cast<unsigned>(day)};
    const auto dayOf = [](sys_days at) {
        const year_month_day date{at};
        return std::array<int, 3>{static_cast<int>(date.year()), static_cast<int>(unsigned(date.month())),
                                  static_cast<int>(unsigned(date.day()))};
    };
    SiteUser user;
    user.name = kLimitedUserName;
    user.password = kLimitedUserPassword;
    user.group = "Visitor";
    // psa is left at its default of 0, so the account has no rights from that word.
    user.psa1 = PSA1_SEARCH | PSA1_MAIN_SCREEN;
    user.camstate = 0xFFFF;
    // SiteUser defaults to no limit, under which the dates below would not count.
    user.noLimit = false;
    user.validFrom = dayOf(today - days{1});
    user.validTo = dayOf(today + days{7});
    // Replaces the default hours of 8:00 to 18:00, so a login late in the evening or early in the
    // morning is within the limits too.
    user.dailyFrom = {0, 0};
    user.dailyTo = {23, 59};
    return user;
}

} // namespace sitesetup
