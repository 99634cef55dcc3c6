// The records of a site's setup files as the remote setup pages read and write them: each file is
// the bare record, little-endian, texts NUL-terminated inside their fields (a site may leave no
// NUL, so every reader takes a text within its field). Layouts are checked here at compile time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

inline constexpr int kSetupCameraCount = 16;
inline constexpr int kSetupSensorCount = 16;
inline constexpr int kSetupOutputCount = 16;

// HWSetup.dat: cameras, sensors and the emergency settings of the site.
struct tagHW_SETUP {
    uint8_t abCamera[16];        // low four bits: in use; bit 4: pan/tilt camera
    char aszCameraName[16][14];  // at most 13 characters
    char aszSensorLink[16][31];  // at most 30 characters
    uint8_t abSensorUse[16];     // 0 or 1
    uint8_t abSensorContact[16]; // 0 normally closed, 1 normally open
    uint8_t abSensorFromHour[16];
    uint8_t abSensorFromMinute[16];
    uint8_t abSensorToHour[16];
    uint8_t abSensorToMinute[16];
    uint8_t abSensorByte[16];  // no control; kept as loaded
    uint16_t awSensorWord[16]; // no control; kept as loaded
    uint8_t abReserved1[16];
    char szEmergencySensors[40]; // "1,3,16,"
    uint8_t bTransferTime;
    char aszMotionLink[16][31];
    uint8_t abReserved2[3];
    int32_t nAlarmUse;          // 0 enabled, 1 disabled
    uint32_t dwEmergencyMotion; // bit c: camera c + 1
};
static_assert(sizeof(tagHW_SETUP) == 1444);
static_assert(offsetof(tagHW_SETUP, aszCameraName) == 16);
static_assert(offsetof(tagHW_SETUP, aszSensorLink) == 240);
static_assert(offsetof(tagHW_SETUP, abSensorUse) == 736);
static_assert(offsetof(tagHW_SETUP, abSensorContact) == 752);
static_assert(offsetof(tagHW_SETUP, abSensorFromHour) == 768);
static_assert(offsetof(tagHW_SETUP, abSensorFromMinute) == 784);
static_assert(offsetof(tagHW_SETUP, abSensorToHour) == 800);
static_assert(offsetof(tagHW_SETUP, abSensorToMinute) == 816);
static_assert(offsetof(tagHW_SETUP, abSensorByte) == 832);
static_assert(offsetof(tagHW_SETUP, awSensorWord) == 848);
static_assert(offsetof(tagHW_SETUP, abReserved1) == 880);
static_assert(offsetof(tagHW_SETUP, szEmergencySensors) == 896);
static_assert(offsetof(tagHW_SETUP, bTransferTime) == 936);
static_assert(offsetof(tagHW_SETUP, aszMotionLink) == 937);
static_assert(offsetof(tagHW_SETUP, abReserved2) == 1433);
static_assert(offsetof(tagHW_SETUP, nAlarmUse) == 1436);
static_assert(offsetof(tagHW_SETUP, dwEmergencyMotion) == 1440);

// ACSetup.dat: the site's control outputs.
struct tagAC_SETUP {
    uint8_t abUse[16];
    char aszName[16][20]; // at most 15 characters
    uint8_t abOnHour[16];
    uint8_t abOnMinute[16];
    uint8_t abOffHour[16]; // 0..24
    uint8_t abOffMinute[16];
    uint8_t abSensor[16];
    int32_t anWorkTime[16]; // seconds
    uint8_t abOption[2];
    uint8_t abReserved[18];
};
static_assert(sizeof(tagAC_SETUP) == 500);
static_assert(offsetof(tagAC_SETUP, aszName) == 16);
static_assert(offsetof(tagAC_SETUP, abOnHour) == 336);
static_assert(offsetof(tagAC_SETUP, abOnMinute) == 352);
static_assert(offsetof(tagAC_SETUP, abOffHour) == 368);
static_assert(offsetof(tagAC_SETUP, abOffMinute) == 384);
static_assert(offsetof(tagAC_SETUP, abSensor) == 400);
static_assert(offsetof(tagAC_SETUP, anWorkTime) == 416);
static_assert(offsetof(tagAC_SETUP, abOption) == 480);
static_assert(offsetof(tagAC_SETUP, abReserved) == 482);

// sMonitor.Dat: the external monitor's sequence.
struct tagMONITOR_SETUP {
    uint32_t dwCameraMask;
    int32_t nDwell; // 1..10 seconds
    uint8_t abReserved[8];
};
static_assert(sizeof(tagMONITOR_SETUP) == 16);
static_assert(offsetof(tagMONITOR_SETUP, nDwell) == 4);

// CameraType.Dat: camera number and PTZ receiver code per camera.
struct tagCAMERA_TYPE_ENTRY {
    int32_t nNumber;
    int32_t nReceiver;
};
struct tagCAMERA_TYPE {
    tagCAMERA_TYPE_ENTRY aEntry[16];
};
static_assert(sizeof(tagCAMERA_TYPE) == 128);

// SCDisplay.dat: the long link texts.
struct tagSC_DISPLAY {
    char aszSensor[16][40];
    char aszMotion[16][40];
};
static_assert(sizeof(tagSC_DISPLAY) == 1280);
static_assert(offsetof(tagSC_DISPLAY, aszMotion) == 640);

// ModemCfg.Dat.
struct tagMODEM_CFG {
    uint32_t dwPort;      // position in "COM1".."COM5"
    uint32_t dwBaud;      // the rate as a number
    uint32_t dwLineType;  // 0 PSTN .. 4 no connection
    uint32_t dwPassword;  // 0..9999; the line's own form, never logged
    uint32_t dwLineFlag;  // 1 for line types 0 and 4
    uint32_t dwIrq;       // position in "3".."13"
    char szAttention[76]; // ends with a carriage return
};
static_assert(sizeof(tagMODEM_CFG) == 100);
static_assert(offsetof(tagMODEM_CFG, dwPassword) == 12);
static_assert(offsetof(tagMODEM_CFG, dwLineFlag) == 16);
static_assert(offsetof(tagMODEM_CFG, dwIrq) == 20);
static_assert(offsetof(tagMODEM_CFG, szAttention) == 24);

// csdvr.dat.
struct tagCENTRAL_STATION {
    char szAddress[104]; // at most 100 characters
    uint32_t dwPort;     // 1..9999, else read as 5124
};
static_assert(sizeof(tagCENTRAL_STATION) == 108);
static_assert(offsetof(tagCENTRAL_STATION, dwPort) == 104);

// CBackTel.Dat.
struct tagCALLBACK_TEL {
    char aszTel[6][14];
    char szIp1[16];
    uint32_t dwKind; // non-zero: telephone numbers; 0: IP addresses
    char szIp2[16];
};
static_assert(sizeof(tagCALLBACK_TEL) == 120);
static_assert(offsetof(tagCALLBACK_TEL, szIp1) == 84);
static_assert(offsetof(tagCALLBACK_TEL, dwKind) == 100);
static_assert(offsetof(tagCALLBACK_TEL, szIp2) == 104);

// StreamProperty.Dat.
struct tagSTREAM_PROPERTY {
    int32_t nBandwidth; // -1: the site offers no setting
    uint8_t abRest[68];
};
static_assert(sizeof(tagSTREAM_PROPERTY) == 72);

// sSystem.dat: a header and a body.
inline constexpr const char* kSystemSetupText = "Varnell System Setup File Ver.2";
inline constexpr uint32_t kSystemSetupTag = 8192;
struct tagSYSTEM_SETUP_HEADER {
    char szText[32];
    uint32_t dwTag;
    uint8_t abReserved[8];
};
static_assert(sizeof(tagSYSTEM_SETUP_HEADER) == 44);
static_assert(offsetof(tagSYSTEM_SETUP_HEADER, dwTag) == 32);
static_assert(offsetof(tagSYSTEM_SETUP_HEADER, abReserved) == 36);

struct tagSYSTEM_SETUP {
    uint8_t abOffDay[7];
    uint8_t abOffHour[7];
    uint8_t abOffMinute[7];
    uint8_t bRestart;
    uint8_t bRestartHour;
    uint8_t bRestartMinute;
    uint8_t bZero;
    uint8_t bHddChange;
    uint8_t abKept[2];
    uint32_t dwHddValue; // at least 10
    uint32_t dwMode;     // 0 daily, 1 weekly, 2 monthly
    uint32_t dwInterval;
    uint32_t dwDay; // monthly: day of month; weekly: 1
    uint8_t abWeekDays[7];
    uint8_t abRest[369];
};
static_assert(sizeof(tagSYSTEM_SETUP) == 420);
static_assert(offsetof(tagSYSTEM_SETUP, abOffHour) == 7);
static_assert(offsetof(tagSYSTEM_SETUP, abOffMinute) == 14);
static_assert(offsetof(tagSYSTEM_SETUP, bRestart) == 21);
static_assert(offsetof(tagSYSTEM_SETUP, bRestartHour) == 22);
static_assert(offsetof(tagSYSTEM_SETUP, bRestartMinute) == 23);
static_assert(offsetof(tagSYSTEM_SETUP, bZero) == 24);
static_assert(offsetof(tagSYSTEM_SETUP, bHddChange) == 25);
static_assert(offsetof(tagSYSTEM_SETUP, dwHddValue) == 28);
static_assert(offsetof(tagSYSTEM_SETUP, dwMode) == 32);
static_assert(offsetof(tagSYSTEM_SETUP, dwInterval) == 36);
static_assert(offsetof(tagSYSTEM_SETUP, dwDay) == 40);
static_assert(offsetof(tagSYSTEM_SETUP, abWeekDays) == 44);
static_assert(offsetof(tagSYSTEM_SETUP, abRest) == 51);
// The part of the body an older site holds and transfers.
inline constexpr size_t kSystemSetupOldSize = 32;

// sSystem1.dat: the daily clock synchronisation; 22 bytes, so packed.
#pragma pack(push, 1)
struct tagCLOCK_SYNC_SETUP {
    uint32_t dwEnable;
    uint8_t bHour;
    uint8_t bMinute;
    uint16_t awSystemTime[8]; // year, month, day of week, day, hour, minute, second, msec
};
#pragma pack(pop)
static_assert(sizeof(tagCLOCK_SYNC_SETUP) == 22);
static_assert(offsetof(tagCLOCK_SYNC_SETUP, bHour) == 4);
static_assert(offsetof(tagCLOCK_SYNC_SETUP, bMinute) == 5);
static_assert(offsetof(tagCLOCK_SYNC_SETUP, awSystemTime) == 6);

// Watermark.dat.
struct tagWATERMARK_SETUP {
    uint32_t dwInUse; // Send always writes 1
    uint32_t dwProofImage;
    uint32_t dwKept;
    uint32_t dwTextOverlay;
};
static_assert(sizeof(tagWATERMARK_SETUP) == 16);

// VLossSetup.Dat.
struct tagVLOSS_SETUP {
    uint8_t bEnable;
    uint8_t bSound;
    uint8_t abZero[2];
    uint32_t dwOutput; // 1..16, 0 none
    uint32_t dwHours;
    uint32_t dwMinutes;
    uint32_t dwSeconds;
};
static_assert(sizeof(tagVLOSS_SETUP) == 20);
static_assert(offsetof(tagVLOSS_SETUP, dwOutput) == 4);
static_assert(offsetof(tagVLOSS_SETUP, dwSeconds) == 16);

// DCSetup.Dat: the site's screen divisions.
struct tagDC_SETUP {
    uint16_t awMask[6]; // divisions 4, 6, 9, 10, 13, 16
    uint8_t bLarge6;    // camera 1..16
    uint8_t bLarge10a;
    uint8_t bLarge10b;
    uint8_t bLarge13;
    uint16_t wExtraMask; // never edited
    uint8_t bExtraCount; // set bits of wExtraMask, recomputed before an upload
    uint8_t bKept;
    uint32_t dwRotate; // the Motion page's
};
static_assert(sizeof(tagDC_SETUP) == 24);
static_assert(offsetof(tagDC_SETUP, bLarge6) == 12);
static_assert(offsetof(tagDC_SETUP, bLarge13) == 15);
static_assert(offsetof(tagDC_SETUP, wExtraMask) == 16);
static_assert(offsetof(tagDC_SETUP, bExtraCount) == 18);
static_assert(offsetof(tagDC_SETUP, bKept) == 19);
static_assert(offsetof(tagDC_SETUP, dwRotate) == 20);

// SysInfo.dat: the site's descriptive record.
struct tagSYS_INFO {
    char szId[8];
    char szLocation[41];
    char szModel[41];
    char szDistributor[21];
    char szSaleDate[21];
    char szOther[41];
    char szNote[1002];
    uint8_t bCameraBar;
    uint8_t bSensorBar;
    uint8_t bControlBar;
    uint8_t bMotionGrid;
    uint8_t bUnused; // written as 0
    uint8_t bJpeg;
    uint8_t bOne; // written as 1
    uint8_t bSearchTip;
    char szServerName[32];
};
static_assert(sizeof(tagSYS_INFO) == 1215);
static_assert(offsetof(tagSYS_INFO, szLocation) == 8);
static_assert(offsetof(tagSYS_INFO, szModel) == 49);
static_assert(offsetof(tagSYS_INFO, szDistributor) == 90);
static_assert(offsetof(tagSYS_INFO, szSaleDate) == 111);
static_assert(offsetof(tagSYS_INFO, szOther) == 132);
static_assert(offsetof(tagSYS_INFO, szNote) == 173);
static_assert(offsetof(tagSYS_INFO, bCameraBar) == 1175);
static_assert(offsetof(tagSYS_INFO, bUnused) == 1179);
static_assert(offsetof(tagSYS_INFO, bJpeg) == 1180);
static_assert(offsetof(tagSYS_INFO, bOne) == 1181);
static_assert(offsetof(tagSYS_INFO, bSearchTip) == 1182);
static_assert(offsetof(tagSYS_INFO, szServerName) == 1183);

// Copies text into a fixed field: at most limit bytes (and never more than the field holds less
// its NUL), then zeros to the end of the field.
void SetFixedText(char* field, size_t fieldSize, const char* text, size_t limit);
// The bytes of a fixed field up to its first NUL or the field's end.
std::string GetFixedText(const char* field, size_t fieldSize);
// Puts text into a fixed field as SetFixedText does, unless the field holds it already (its text
// is the text whole, or as SetFixedText cuts it): that field stays as the site wrote it, the bytes
// after its NUL included. True when the field changed.
bool UpdateFixedText(char* field, size_t fieldSize, const std::string& text, size_t limit);
