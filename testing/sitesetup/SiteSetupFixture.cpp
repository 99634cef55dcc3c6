#include "testing/sitesetup/SiteSetupFixture.h"

#include "platform/base/FileLookup.h"
#include "platform/base/FileWrite.h"
#include "source/center/setup/DivisionRules.h"
#include "source/center/setup/ScramblePassword.h"
#include "source/center/setup/SetupSchemas.h"
#include "source/center/setup/SystemRules.h"

#include <cstring>
#include <system_error>

namespace sitesetup {
namespace {

template <typename T> std::string BytesOf(const T& record) {
    return std::string(reinterpret_cast<const char*>(&record), sizeof record);
}

template <size_t N> void SetText(char (&field)[N], const std::string& text) {
    SetFixedText(field, N, text.c_str(), N - 1);
}

// Files that hold a password are the owner's alone, as the station keeps them.
bool HoldsPassword(const std::string& name) {
    return name == "ModemCfg.Dat" || name == "BackupSchedule.dat" || name == "BackupMedia.dat" ||
           name == "DPassword.ini";
}

// DPassword.ini as the recorder keeps it: section init, User and the stored forms of the levels
// that have a password.
std::string KeypadProfile(const std::string& user, const std::array<std::string, kDvrLevels>& passwords) {
    std::string text = "[init]\r\nUser=" + user + "\r\n";
    for (size_t level = 0; level < kDvrLevels; ++level)
        if (!passwords[level].empty())
            text += std::string(kDvrLevelRows[level].key) + "=" + ScramblePassword(passwords[level]) + "\r\n";
    return text;
}

CVTime At(int year, int month, int day, int hour, int minute) {
    return CVTime(year, month, day, hour, minute, 0, 0);
}

} // namespace

SiteSetupFixture::SiteSetupFixture(uint16_t cameras) {
    for (int n = 0; n < kSetupCameraCount; ++n) {
        if (cameras & (1u << n)) {
            hardware.abCamera[n] = 0x01;
            SetText(hardware.aszCameraName[n], "Camera " + std::to_string(n + 1));
        }
        SetText(hardware.aszSensorLink[n], "Sensor " + std::to_string(n + 1));
        hardware.abSensorUse[n] = n < 4 ? 1 : 0;
        hardware.abSensorContact[n] = 1;
        hardware.abSensorToHour[n] = 23;
        hardware.abSensorToMinute[n] = 55;
        SetText(longLinks.aszSensor[n], "Sensor " + std::to_string(n + 1) + " at the gate");
        SetText(longLinks.aszMotion[n], "Motion on camera " + std::to_string(n + 1));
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
    const uint16_t syncTime[8] = {2024, 1, 1, 1, 2, 0, 0, 0};
    std::memcpy(clockSync.awSystemTime, syncTime, sizeof syncTime);
    watermark = {1, 1, 0, 0};
    videoLoss = {1, 1, {0, 0}, 1, 0, 0, 10};

    // Each division as the page's own default makes it for the cameras in use.
    for (const int cells : kDivisionCells)
        ApplyDefault(division, cells, hardware.abCamera, 0xFFFF);
    division.dwRotate = 5;

    // Level 1 may search and exit; Level 2 also sets up motion, the division and the schedule.
    keypadRights[0] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 1, 0};
    keypadRights[1] = {0, 1, 1, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1};
    keypadPasswords[2] = "1234";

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

    tagBACKUP_MEDIA disk{};
    SetText(disk.szName, "Disk E");
    SetText(disk.szDrive, "E:");
    disk.dwType = BACKUP_MEDIA_LOCAL;
    backupMedia.AddMedia(&disk);
    backupSchedule.Create(nullptr);
    BACKUP_SCHEDULE3 nightly{};
    SetText(nightly.szTitle, "Nightly");
    const CVTime start = At(2024, 3, 13, 22, 0), end = At(2024, 3, 14, 2, 0);
    nightly.lStartDay = start.GetTotalDay();
    nightly.lStartCsec = start.GetCSecPDay();
    nightly.lEndDay = end.GetTotalDay();
    nightly.lEndCsec = end.GetCSecPDay();
    nightly.lRotation = BACKUP_ROTATE_WEEKLY;
    nightly.lMomentDay = end.GetTotalDay();
    nightly.lMomentCsec = end.GetCSecPDay();
    nightly.Media[0] = disk;
    nightly.lDataKind = 1001;
    backupSchedule.AddSchedule(&nightly);
}

void SiteSetupFixture::SetSiteInfo(const SiteInfoFields& fields) {
    sysInfo = BuildSysInfo(fields);
}

std::vector<SiteFile> SiteSetupFixture::Files() const {
    const auto u32 = [](uint32_t v) { return BytesOf(v); };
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
    };
}

bool SiteSetupFixture::Write(const std::filesystem::path& folder, std::string& error) const {
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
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
    return true;
}

} // namespace sitesetup
