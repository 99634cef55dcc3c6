// What the pages' Sends upload to the fake site, byte for byte: a record nobody edited goes back as
// the site gave it (the bytes a site left after a text's NUL, a note's CR LF) or not at all; an
// edit changes the bytes of its own field only; a file the site never gave is not sent and the
// Send says so, or goes as the session holds it where that is the page's way; a value beyond its
// range is refused before anything goes. A control a page could not show a value in (a
// brightness above its slider, an output the station does not offer, a switch of 2) leaves that
// value as the site gave it; a file the page could not read is not replaced by what it shows
// instead unless the operator edits it.
#include "libs/engine/CFGAudio.h"
#include "platform/setupfiles/CfgFile.h"
#include "platform/setupfiles/HolidayManager.h"
#include "platform/ui/PropertySheet.h"
#include "source/center/analytics/CameraAnalytics.h"
#include "source/center/analytics/RulerData.h"
#include "source/center/analytics/ZoneRecord.h"
#include "source/center/setup/CameraSetupSchemas.h"
#include "source/center/setup/MotionRecords.h"
#include "source/center/setup/MotionSetupData.h"
#include "source/center/setup/SetupRecords.h"
#include "source/center/setup/SetupSheetTabs.h"
#include "source/center/setup/TextOverlayConfig.h"
#include "source/center/setup/windows/AstraPreset.h"
#include "source/center/setup/windows/DizudeHWSetup2.h"
#include "source/center/setup/windows/DizudeModemSetup.h"
#include "source/center/setup/windows/DizudeMotionSetup.h"
#include "source/center/setup/windows/DizudePasswordSetup.h"
#include "source/center/setup/windows/DizudeSetupSheet.h"
#include "source/center/setup/windows/DizudeTextOverlay.h"
#include "source/center/setup/windows/HardwareSetupPage.h"
#include "source/center/setup/windows/HeightSetup.h"
#include "source/center/setup/windows/MotionDetect.h"
#include "source/center/setup/windows/tests/SetupWindowFixture.h"
#include "testing/fakesite/SiteCapabilities.h"
#include "testing/ui/Input.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace {

using setup_test::SetupWindowTest;

enum class PageKind {
    ServerInfo,
    Hardware,
    Communication,
    System,
    Motion,
    TextOverlay,
    Audio,
    Schedule,
    Zone,
    Guard,
    Ruler,
    DvrPassword, // built by the sheet without a tab: run in a plain sheet of its own
};
// The rights that give the sheet the page alone (and the Other page), and the page's Send.
struct PageRights {
    int psa;
    int psa1;
    int send;
};
PageRights RightsOf(PageKind page) {
    switch (page) {
    case PageKind::ServerInfo:
        return {kPsaServerInfo, 0, IDC_SETUP_SEND};
    case PageKind::Hardware:
        return {kPsaHardware, 0, IDC_SETUP_SEND};
    case PageKind::Communication:
        return {kPsaCommunication, 0, IDC_SETUP_SEND};
    case PageKind::System:
        return {kPsaSystem, 0, IDC_SETUP_SEND};
    case PageKind::Motion:
        return {kPsaMotion, 0, IDC_SETUP_SEND};
    case PageKind::TextOverlay:
        return {0, kPsa1TextOverlay, IDC_SETUP_SEND};
    case PageKind::Audio:
        return {kPsaAudio, 0, IDC_SETUP_SEND};
    case PageKind::Schedule:
        return {kPsaSchedule, 0, IDC_SETUP_SEND};
    case PageKind::Zone:
        return {kPsaZone, 0x0004, CAstraPreset::IDC_SAVE}; // and the PTZ right
    case PageKind::Guard:
        return {kPsaGuard, 0, CMotionDetect::IDC_SAVE};
    case PageKind::Ruler:
        return {0, kPsa1Ruler, CHeightSetup::IDC_SETUP};
    case PageKind::DvrPassword:
        return {0, 0, IDC_SETUP_SEND};
    }
    return {0, 0, IDC_SETUP_SEND};
}
// What the fake site reports beyond its files.
enum class SiteKind {
    Plain,
    Capture320,  // one capture unit of 30 frames, pictures of 320 x 240 at the capture size
    TextOverlay, // the text overlay function, the wide capture unit, pictures of 360 x 240
};

template <class T> std::string Bytes(const T& record) {
    return std::string(reinterpret_cast<const char*>(&record), sizeof record);
}
// A text in a fixed field followed, after its NUL, by bytes a site left there.
void PutText(char* field, size_t size, const std::string& text) {
    std::memset(field, 0x7E, size);
    std::memcpy(field, text.c_str(), text.size() + 1);
}

// The records the site holds, each with bytes after its texts' NULs.
tagSYS_INFO SiteSysInfo() {
    tagSYS_INFO r;
    std::memset(&r, 0, sizeof r);
    PutText(r.szId, sizeof r.szId, "S1");
    PutText(r.szLocation, sizeof r.szLocation, "North gate");
    PutText(r.szModel, sizeof r.szModel, "DVR-16");
    PutText(r.szDistributor, sizeof r.szDistributor, "Acme");
    PutText(r.szSaleDate, sizeof r.szSaleDate, "2019");
    PutText(r.szOther, sizeof r.szOther, "");
    PutText(r.szNote, sizeof r.szNote - 1, "line one\r\nline two");
    r.szNote[sizeof r.szNote - 1] = 0;
    PutText(r.szServerName, sizeof r.szServerName, "Depot");
    r.bCameraBar = 1;
    r.bJpeg = 1;
    r.bOne = 1;
    return r;
}
tagHW_SETUP SiteHardware() {
    tagHW_SETUP r;
    std::memset(&r, 0, sizeof r);
    for (int c = 0; c < 16; ++c) {
        r.abCamera[c] = 1;
        PutText(r.aszCameraName[c], 14, "Cam" + std::to_string(c + 1));
        PutText(r.aszSensorLink[c], 31, "S" + std::to_string(c + 1));
        PutText(r.aszMotionLink[c], 31, "");
    }
    for (int s = 0; s < 8; ++s)
        r.abSensorUse[s] = 1;
    PutText(r.szEmergencySensors, sizeof r.szEmergencySensors, "1,3,");
    r.bTransferTime = 60;
    r.dwEmergencyMotion = 0x4;
    return r;
}
tagAC_SETUP SiteControls() {
    tagAC_SETUP r;
    std::memset(&r, 0, sizeof r);
    for (int o = 0; o < 16; ++o) {
        PutText(r.aszName[o], 20, "Out" + std::to_string(o + 1));
        r.anWorkTime[o] = 5;
    }
    r.abUse[0] = 1;
    return r;
}
tagSC_DISPLAY SiteLongTexts() {
    tagSC_DISPLAY r;
    std::memset(&r, 0, sizeof r);
    for (int c = 0; c < 16; ++c) {
        PutText(r.aszSensor[c], 40, "S" + std::to_string(c + 1));
        PutText(r.aszMotion[c], 40, "");
    }
    return r;
}
tagCENTRAL_STATION SiteCentral() {
    tagCENTRAL_STATION r;
    std::memset(&r, 0, sizeof r);
    PutText(r.szAddress, sizeof r.szAddress, "station.example");
    r.dwPort = 5124;
    return r;
}
tagMODEM_CFG SiteModem() {
    tagMODEM_CFG r;
    std::memset(&r, 0, sizeof r);
    r.dwPort = 1;
    r.dwBaud = 57600;
    r.dwLineType = 0;
    r.dwPassword = 1234;
    r.dwLineFlag = 1;
    r.dwIrq = 2;
    PutText(r.szAttention, sizeof r.szAttention, "AT&C1\r");
    return r;
}
tagCALLBACK_TEL SiteCallback() {
    tagCALLBACK_TEL r;
    std::memset(&r, 0, sizeof r);
    for (int t = 0; t < 6; ++t)
        PutText(r.aszTel[t], 14, "012" + std::to_string(t));
    PutText(r.szIp1, sizeof r.szIp1, "10.0.0.1");
    PutText(r.szIp2, sizeof r.szIp2, "");
    r.dwKind = 1;
    return r;
}
tagSTREAM_PROPERTY SiteStream() {
    tagSTREAM_PROPERTY r;
    std::memset(&r, 0x5A, sizeof r);
    r.nBandwidth = 2;
    return r;
}
const tagCLOCK_SYNC_SETUP kSiteClock{1, 4, 30, {2024, 1, 1, 2, 0, 0, 0, 0}};

using Files = std::vector<std::pair<std::string, std::string>>;

Files CommunicationFiles() {
    return {{"ModemCfg.Dat", Bytes(SiteModem())},
            {"csdvr.dat", Bytes(SiteCentral())},
            {"CBackTel.Dat", Bytes(SiteCallback())},
            {"HWSetup.Dat", Bytes(SiteHardware())},
            {"StreamProperty.Dat", Bytes(SiteStream())}};
}
Files Without(Files files, const std::string& name) {
    std::erase_if(files, [&](const auto& file) { return file.first == name; });
    return files;
}

// The Motion page's site: cameras 1..4 recording 5 frames each within one unit's 30, motion
// detection in use. Camera 1's values are ones the page's controls cannot show: a sensitivity
// between two slider steps, an alarm switch of 2, a control output the station does not offer and
// an on-time hour the list lacks; the full-screen camera's text has bytes after its NUL.
tagWTIME_SETUP SiteWTime() {
    tagWTIME_SETUP r;
    std::memset(&r, 0, sizeof r);
    for (int n = 0; n < 4; ++n)
        r.anFrameRate[n] = 5;
    PutText(r.szFullScreen, sizeof r.szFullScreen, "3");
    r.nFullScreenDelay = 5;
    return r;
}
tagWTIME_SETUP WithFullScreen(tagWTIME_SETUP r, const char* text) {
    SetFixedText(r.szFullScreen, sizeof r.szFullScreen, text, sizeof r.szFullScreen - 1);
    return r;
}
// Every camera captured at 320 x 240.
tagADJUST_EXT Adjust320() {
    tagADJUST_EXT adjust{};
    for (int n = 0; n < 16; ++n) {
        adjust.anImageSizeX[n] = 320;
        adjust.anImageSizeY[n] = 240;
    }
    return adjust;
}
tagCAPTURE_SETUP Capture320() {
    tagCAPTURE_SETUP capture{};
    capture.nWidth = 320;
    capture.nHeight = 240;
    return capture;
}
std::string CameraSetupIni() {
    const tagADJUST_EXT adjust = Adjust320();
    MDSetupEx areas{};
    for (int n = 0; n < 16; ++n) {
        areas.nWidth[n] = 320;
        areas.nHeight[n] = 240;
        areas.bySensitivity[n] = 30;
        areas.byIsUse[n] = 1;
    }
    areas.bySensitivity[0] = 33;
    CfgFile ini;
    ini.SetData(&adjust, AdjustExtSchema, AdjustExtSchemaCount);
    ini.SetData(&areas, MDSetupExtSchema, MDSetupExtSchemaCount);
    return ini.Compose({});
}
std::string MotionControlIni() {
    tagMOTION_CONTROL control{};
    control.abUse[0] = 1;
    control.anNum[0] = 12;
    control.anHour[0] = 30;
    CfgFile ini;
    ini.SetData(&control, MotionControlSchema, MotionControlSchemaCount);
    return ini.Compose({});
}
Files MotionFiles() {
    uint8_t alarms[16] = {2};
    const uint8_t zeros[24] = {};
    tagCAPTURE_SETUP capture = Capture320();
    capture.bTrsQuality = 2;
    return {{kCameraSetupFile, CameraSetupIni()},
            {kWTimeFile, Bytes(SiteWTime())},
            {kMdsEtcFile, "\x05"},
            {kMdsAlarmFile, std::string(reinterpret_cast<const char*>(alarms), 16)},
            {kPreAlarmFile, std::string(reinterpret_cast<const char*>(zeros), 16)},
            {kDCSetupFile, std::string(reinterpret_cast<const char*>(zeros), 24)},
            {kCaptureFile, Bytes(capture)},
            {kMotionControlFile, MotionControlIni()}};
}

// The Text Overlay page's display.dat: camera 1 (the page's first) with a brightness its slider
// cannot show, camera 2 with no complete text area (the page shows it the defaults), the others
// at the defaults.
tagTEXT_OVERLAY SiteOverlay(int camera) {
    tagTEXT_OVERLAY o{};
    o.nCamera = camera;
    SetTextOverlayDefault(o, kWideTextCaptureUnit);
    if (camera == 1) {
        o.nColor = 2;
        o.nBrightness = 300;
        o.nScrollDelay = 10;
        o.nTextDelay = 900;
    }
    return o;
}
std::string DisplayFile(const tagTEXT_OVERLAY& first) {
    std::string bytes = FormatTextOverlayLine(first) + "\r\n";
    bytes += "02,1,1,0,122,0001,1800,00,00,000,000,00,00,000,000\r\n";
    for (int camera = 3; camera <= 16; ++camera)
        bytes += FormatTextOverlayLine(SiteOverlay(camera)) + "\r\n";
    return bytes;
}
tagTEXT_OVERLAY Disabled(tagTEXT_OVERLAY o) {
    o.nEnable = 0;
    o.nShowOnLive = 0;
    return o;
}

// The Audio page's site: cameras 1..4, the one-channel card with cameras 1 and 2 recording, and
// switches of 2 (recording) and 5 (playing) where the boxes show 1.
std::string HardwareOfFourCameras() {
    std::string bytes(1444, '\0');
    std::fill_n(bytes.begin(), 4, '\x01');
    return bytes;
}
stAUDIO_SAVE_CONFIG SiteAudio() {
    stAUDIO_SAVE_CONFIG r;
    std::memset(&r, 0, sizeof r);
    r.wVersion = 1;
    r.wSize = 48;
    r.nAudioSave = 2;
    r.wCameraMask = 0x0003;
    r.byMode = 1;
    r.byReserved[5] = 0x6C;
    return r;
}
constexpr int32_t kSitePlay = 5;

// A holiday list the library reads, whose reserved bytes the site filled.
std::string SiteHolidays() {
    tagHOLIDAY_FILE_HEADER header{};
    std::memcpy(header.szMagic, kHolidayFileMagic, sizeof header.szMagic);
    header.dwVersion = kHolidayFileVersion;
    header.adwCount[1] = 1;
    const tagHOLIDAY christmas{2026, 12, 25, {1, 2, 3, 4}};
    return Bytes(header) + Bytes(christmas);
}

// The Zone page's AstraZone.DAT: camera 1's zone with a name that has bytes after its NUL, and a
// start position, go-to preset, camera and camera preset that name no entry of their lists.
std::string SiteZones() {
    std::vector<tagZONE_SETUP> zones(16);
    std::memset(zones.data(), 0, zones.size() * sizeof(tagZONE_SETUP));
    tagZONE_SETUP& z = zones[0];
    z.enabled = 1;
    z.showNames = 1;
    const int32_t door[4] = {30, 30, 110, 90};
    std::memcpy(z.rect[0], door, sizeof door);
    PutText(z.name[0], sizeof z.name[0], "Door");
    z.startPosition = 11;
    z.gotoPreset[0] = 99;
    z.camera[0] = 200;
    z.cameraPreset[0] = -4;
    z.dwell[0] = 15;
    z.percent[0] = 20;
    z.sensitivity = 4;
    z.refresh = 12;
    z.startHour = 8;
    z.endHour = 18;
    return std::string(reinterpret_cast<const char*>(zones.data()), zones.size() * sizeof(tagZONE_SETUP));
}

// The Guard page's AGuardSetup.Dat: camera 2's area has the empty name and the sound path with
// bytes after its NUL that a site may write; the other cameras are as the page writes them.
std::string SiteGuard() {
    std::string bytes;
    for (int c = 0; c < 16; ++c) {
        const auto camera = std::make_unique<CCameraAnalytics>();
        camera->SetPictureSize(320, 240);
        if (c == 1)
            camera->AddArea({20, 20, 100, 80});
        tagGUARD_CAMERA r;
        camera->ToRecord(r);
        if (c == 1) {
            PutText(r.areas[0].name, sizeof r.areas[0].name, "");
            PutText(r.areas[0].soundPath, sizeof r.areas[0].soundPath, "ring.wav");
        }
        bytes += Bytes(r);
    }
    return bytes;
}
Files GuardFiles() {
    const tagADJUST_EXT adjust = Adjust320();
    CfgFile ini;
    ini.SetData(&adjust, AdjustExtSchema, AdjustExtSchemaCount);
    return {{kCameraSetupFile, ini.Compose({})},
            {kCaptureFile, Bytes(Capture320())},
            {kGuardSetupFile, SiteGuard()}};
}

// The Ruler page's ruler.dat: camera 1's ruler with a colour, a unit and a draw-in-live switch
// its controls cannot show; the others cleared.
std::string SiteRulers() {
    tagRULER_SETUP rulers[CRulerData::kCameras] = {};
    for (tagRULER_SETUP& r : rulers)
        r.drawLive = 1;
    rulers[0] = {2, 7, 20, 30, 120, 30, 5, 0.0f, 10.0f, 2.5f};
    return std::string(reinterpret_cast<const char*>(rulers), sizeof rulers);
}

// The DVR password page's Level 1 rights: a byte of 2 where the box shows "allowed".
std::string SiteRights() {
    const uint8_t rights[kDvrRightsSize] = {2, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 1};
    return std::string(reinterpret_cast<const char*>(rights), sizeof rights);
}

struct SendCase {
    const char* name;
    PageKind page;
    Files served;                         // the site's files
    std::function<void(CWnd& page)> edit; // what the operator does before Send
    Files uploaded;                       // what the Send uploads, in order, byte for byte
    std::string box;                      // the message after Send; empty: none
    bool central = false;                 // the station is a central station
    std::optional<tagHW_SETUP> sessionHw; // the hardware record the session loaded at connect
    uint16_t cameras = 0;                 // the cameras in use in the session's hardware record
    SiteKind siteKind = SiteKind::Plain;
};

void NoEdit(CWnd&) {}

tagSYS_INFO WithNoteLine(tagSYS_INFO r) {
    SetFixedText(r.szNote, sizeof r.szNote, "line one\r\nline two\r\nline three", 1000);
    return r;
}
tagHW_SETUP WithCameraName(tagHW_SETUP r) {
    SetFixedText(r.aszCameraName[0], 14, "Gate", 13);
    return r;
}
tagHW_SETUP WithSensorList(tagHW_SETUP r, const char* list) {
    SetFixedText(r.szEmergencySensors, sizeof r.szEmergencySensors, list, 39);
    return r;
}

const SendCase kCases[] = {
    {.name = "ServerInfoUneditedGoesBackAsItCame",
     .page = PageKind::ServerInfo,
     .served = {{"SysInfo.dat", Bytes(SiteSysInfo())}},
     .edit = NoEdit,
     .uploaded = {{"SysInfo.dat", Bytes(SiteSysInfo())}},
     .box = "",
     .central = false,
     .sessionHw = std::nullopt,
     .cameras = 0,
     .siteKind = SiteKind::Plain},
    {.name = "ServerInfoNoteLineTypedKeepsItsCrLf",
     .page = PageKind::ServerInfo,
     .served = {{"SysInfo.dat", Bytes(SiteSysInfo())}},
     .edit =
         [](CWnd& page) {
             CWnd* note = page.GetDlgItem(2060);
             const int end = note->GetWindowTextLength();
             note->SendMessage(EM_SETSEL, static_cast<WPARAM>(end), end);
             testing_ui::PressKey(*note, Qt::Key_Return);
             testing_ui::TypeText(*note, "line three");
         },
     .uploaded = {{"SysInfo.dat", Bytes(WithNoteLine(SiteSysInfo()))}},
     .box = "",
     .central = false,
     .sessionHw = std::nullopt,
     .cameras = 0,
     .siteKind = SiteKind::Plain},
    {.name = "ServerInfoNeverGivenIsNamed",
     .page = PageKind::ServerInfo,
     .served = {},
     .edit = NoEdit,
     .uploaded = {},
     .box = "The site never gave these files, so they were not sent: SysInfo.dat",
     .central = false,
     .sessionHw = std::nullopt,
     .cameras = 0,
     .siteKind = SiteKind::Plain},
    {.name = "HardwareUneditedSendsTheLongTextsOnly",
     .page = PageKind::Hardware,
     .served = {{"HWSetup.dat", Bytes(SiteHardware())},
                {"ACSetup.Dat", Bytes(SiteControls())},
                {"SCDisplay.dat", Bytes(SiteLongTexts())}},
     .edit = NoEdit,
     .uploaded = {{"SCDisplay.dat", Bytes(SiteLongTexts())}},
     .box = "",
     .central = false,
     .sessionHw = std::nullopt,
     .cameras = 0,
     .siteKind = SiteKind::Plain},
    {.name = "HardwareRenamedCameraChangesItsNameOnly",
     .page = PageKind::Hardware,
     .served = {{"HWSetup.dat", Bytes(SiteHardware())},
                {"ACSetup.Dat", Bytes(SiteControls())},
                {"SCDisplay.dat", Bytes(SiteLongTexts())}},
     .edit = [](CWnd& page) { page.SetDlgItemText(CHardwareSetupPage::IDC_CAMERA_NAME, "Gate"); },
     .uploaded = {{"HWSetup.dat", Bytes(WithCameraName(SiteHardware()))},
                  {"SCDisplay.dat", Bytes(SiteLongTexts())}},
     .box = "",
     .central = false,
     .sessionHw = std::nullopt,
     .cameras = 0,
     .siteKind = SiteKind::Plain},
    {.name = "CommunicationUneditedGoesBackAsItCame",
     .page = PageKind::Communication,
     .served = CommunicationFiles(),
     .edit = NoEdit,
     .uploaded = CommunicationFiles(),
     .box = "",
     .central = false,
     .sessionHw = std::nullopt,
     .cameras = 0,
     .siteKind = SiteKind::Plain},
    {.name = "CommunicationSensorLatchedWithoutTheFileGoesIntoTheSessionsRecord",
     .page = PageKind::Communication,
     .served = Without(CommunicationFiles(), "HWSetup.Dat"),
     .edit =
         [](CWnd& page) {
             ASSERT_TRUE(testing_ui::ClickControl(page, CDizudeModemSetup::IDC_SENSOR_FIRST + 1)); // sensor 2
         },
     .uploaded = {{"ModemCfg.Dat", Bytes(SiteModem())},
                  {"csdvr.dat", Bytes(SiteCentral())},
                  {"CBackTel.Dat", Bytes(SiteCallback())},
                  {"HWSetup.Dat", Bytes(WithSensorList(SiteHardware(), "1,2,3,"))},
                  {"StreamProperty.Dat", Bytes(SiteStream())}},
     .box = "",
     .central = false,
     .sessionHw = SiteHardware(),
     .cameras = 0,
     .siteKind = SiteKind::Plain},
    {.name = "CommunicationNeverGivenFilesAreNamed",
     .page = PageKind::Communication,
     .served = {{"HWSetup.Dat", Bytes(SiteHardware())}},
     .edit = NoEdit,
     .uploaded = {{"HWSetup.Dat", Bytes(SiteHardware())}},
     .box = "The site never gave these files, so they were not sent: ModemCfg.Dat, csdvr.dat, CBackTel.Dat, "
            "StreamProperty.Dat",
     .central = false,
     .sessionHw = std::nullopt,
     .cameras = 0,
     .siteKind = SiteKind::Plain},
    {.name = "CommunicationCentralPortHeldToItsRange",
     .page = PageKind::Communication,
     .served = CommunicationFiles(),
     .edit = [](CWnd& page) { page.SetDlgItemText(CDizudeModemSetup::IDC_CENTRAL_PORT, "500"); },
     .uploaded = {},
     .box = "Please enter an integer between 1000 and 9999.",
     .central = true,
     .sessionHw = std::nullopt,
     .cameras = 0,
     .siteKind = SiteKind::Plain},
    {.name = "SystemNeverGivenFilesAreNamed",
     .page = PageKind::System,
     .served = {{"sSystem1.Dat", Bytes(kSiteClock)}}, // the spelling the page uploads under
     .edit = NoEdit,
     .uploaded = {{"sSystem1.Dat", Bytes(kSiteClock)}},
     .box = "The site never gave these files, so they were not sent: sSystem.dat, Watermark.dat, "
            "VLossSetup.Dat",
     .central = false,
     .sessionHw = std::nullopt,
     .cameras = 0,
     .siteKind = SiteKind::Plain},
    {.name = "MotionUneditedSendsNothing",
     .page = PageKind::Motion,
     .served = MotionFiles(),
     .edit = NoEdit,
     .uploaded = {},
     .box = "",
     .central = false,
     .sessionHw = std::nullopt,
     .cameras = 0x000F,
     .siteKind = SiteKind::Capture320},
    {.name = "MotionFullScreenTypedChangesItsTextOnly",
     .page = PageKind::Motion,
     .served = MotionFiles(),
     .edit = [](CWnd& page) { page.SetDlgItemText(CDizudeMotionSetup::IDC_FULL_SCREEN, "2"); },
     .uploaded = {{kWTimeFile, Bytes(WithFullScreen(SiteWTime(), "2"))}},
     .box = "",
     .central = false,
     .sessionHw = std::nullopt,
     .cameras = 0x000F,
     .siteKind = SiteKind::Capture320},
    // The page always sends display.dat.
    {.name = "TextOverlayUneditedGoesBackAsItCame",
     .page = PageKind::TextOverlay,
     .served = {{"display.dat", DisplayFile(SiteOverlay(1))}},
     .edit = NoEdit,
     .uploaded = {{"display.dat", DisplayFile(SiteOverlay(1))}},
     .box = "",
     .central = false,
     .sessionHw = std::nullopt,
     .cameras = 0x000F,
     .siteKind = SiteKind::TextOverlay},
    {.name = "TextOverlayDisabledChangesItsCamerasLineOnly",
     .page = PageKind::TextOverlay,
     .served = {{"display.dat", DisplayFile(SiteOverlay(1))}},
     .edit = [](CWnd& page) { ASSERT_TRUE(testing_ui::ClickControl(page, CDizudeTextOverlay::IDC_DISABLE)); },
     .uploaded = {{"display.dat", DisplayFile(Disabled(SiteOverlay(1)))}},
     .box = "",
     .central = false,
     .sessionHw = std::nullopt,
     .cameras = 0x000F,
     .siteKind = SiteKind::TextOverlay},
    // The page always sends both files.
    {.name = "AudioUneditedGoesBackAsItCame",
     .page = PageKind::Audio,
     .served = {{"HWSetup.Dat", HardwareOfFourCameras()},
                {"AudioSaveCfg.Dat", Bytes(SiteAudio())},
                {"AudioPlayCfg.Dat", Bytes(kSitePlay)}},
     .edit = NoEdit,
     .uploaded = {{"AudioSaveCfg.Dat", Bytes(SiteAudio())}, {"AudioPlayCfg.Dat", Bytes(kSitePlay)}},
     .box = "",
     .central = false,
     .sessionHw = std::nullopt,
     .cameras = 0x000F,
     .siteKind = SiteKind::Plain},
    {.name = "ScheduleUneditedReplacesNoFileItCouldNotRead",
     .page = PageKind::Schedule,
     .served = {{"schedule.dat", "not a schedule"}, {"holiday.dat", SiteHolidays()}},
     .edit = NoEdit,
     .uploaded = {},
     .box = "",
     .central = false,
     .sessionHw = std::nullopt,
     .cameras = 0x0007,
     .siteKind = SiteKind::Plain},
    // The page always sends AstraZone.dat; choosing a zone stores its controls into it.
    {.name = "ZoneChosenAgainKeepsWhatItsListsCannotShow",
     .page = PageKind::Zone,
     .served = {{"AstraZone.dat", SiteZones()}}, // the spelling the page uploads under
     .edit =
         [](CWnd& page) {
             testing_ui::QueueMouseRelease(page, CPoint(70, 60));
             testing_ui::PressMouse(page, CPoint(70, 60));
             testing_ui::ProcessEvents();
         },
     .uploaded = {{"AstraZone.dat", SiteZones()}},
     .box = "",
     .central = false,
     .sessionHw = std::nullopt,
     .cameras = 0x0007,
     .siteKind = SiteKind::Plain},
    // The page always sends AGuardSetup.Dat, camera 1 (the one shown) as the page applies it.
    {.name = "GuardUneditedKeepsTheCamerasNobodyTouched",
     .page = PageKind::Guard,
     .served = GuardFiles(),
     .edit = NoEdit,
     .uploaded = {{kGuardSetupFile, SiteGuard()}},
     .box = "",
     .central = false,
     .sessionHw = std::nullopt,
     .cameras = 0x000F,
     .siteKind = SiteKind::Capture320},
    // The page always sends ruler.dat.
    {.name = "RulerUneditedGoesBackAsItCame",
     .page = PageKind::Ruler,
     .served = {{"ruler.dat", SiteRulers()}},
     .edit = NoEdit,
     .uploaded = {{"ruler.dat", SiteRulers()}},
     .box = "",
     .central = false,
     .sessionHw = std::nullopt,
     .cameras = 0x0007,
     .siteKind = SiteKind::Capture320},
    {.name = "DvrPasswordUneditedSendsNothing",
     .page = PageKind::DvrPassword,
     .served = {{"PSUser1.Dat", SiteRights()}, {"PSUser2.Dat", SiteRights()}},
     .edit = NoEdit,
     .uploaded = {},
     .box = "",
     .central = false,
     .sessionHw = std::nullopt,
     .cameras = 0,
     .siteKind = SiteKind::Plain},
};

void PrintTo(const SendCase& c, std::ostream* out) {
    *out << c.name;
}

class PageSendTest : public SetupWindowTest, public testing::WithParamInterface<SendCase> {
protected:
    void SiteReports(SiteKind kind) {
        site.UpdateState([kind](fakesite::SiteState& s) {
            if (kind == SiteKind::Capture320) {
                s.capabilities = fakesite::SiteCapabilities({.units = 1, .budget = 30, .types = {0x2002}});
                s.liveWidth = 320;
                s.liveHeight = 240;
                s.stillsAtCaptureSize = true;
            } else if (kind == SiteKind::TextOverlay) {
                s.capabilities =
                    fakesite::SiteCapabilities({.units = 1, .budget = 30, .types = {kWideTextCaptureUnit}});
                s.liveWidth = 360;
                s.liveHeight = 240;
                s.textOverlay = "TRUE";
            }
        });
    }
    // Runs action on the page: the sheet's only page, or the DVR password page in a plain sheet.
    void RunPage(PageKind kind, const std::function<void(CWnd& page)>& action) {
        if (kind != PageKind::DvrPassword) {
            RunOnlyPage<CWnd>([&](CDizudeSetupSheet&, CWnd& page) { action(page); });
            return;
        }
        CDizudePasswordSetup page(CurrentSiteHandle());
        prompter.AnswerModal(IDCANCEL, [&](CWnd&) { action(page); });
        CPropertySheet sheet("Setup");
        sheet.AddPage(&page);
        sheet.DoModal();
    }
};

TEST_P(PageSendTest, UploadsWhatTheOperatorChangedAndNoOtherByte) {
    const SendCase& c = GetParam();
    const PageRights rights = RightsOf(c.page);
    host.psa = rights.psa;
    host.psa1 = rights.psa1;
    host.central = c.central;
    CDizudeHWSetup2::s_dwSendStamp = 0;
    SiteReports(c.siteKind);
    for (const auto& [name, bytes] : c.served)
        SiteFile(name, bytes.data(), bytes.size());
    Connect();
    if (c.siteKind == SiteKind::TextOverlay)
        testing_ui::RunOffUiThread([&] { ASSERT_TRUE(session.QueryTextOverlay()); });
    if (c.sessionHw) {
        std::memcpy(store.m_abHwSetup, &*c.sessionHw, sizeof store.m_abHwSetup);
        store.m_bHwLoaded = 1;
    } else {
        // The sensors the session knows in use, which the Communication page offers.
        for (int s = 0; s < 8; ++s)
            store.m_abHwSetup[736 + s] = 1;
    }
    if (c.cameras) {
        for (int n = 0; n < 16; ++n)
            store.m_abHwSetup[n] = (c.cameras >> n) & 1;
        store.m_bHwLoaded = 1;
    }
    RunPage(c.page, [&](CWnd& page) {
        c.edit(page);
        site.ClearReceived();
        if (!c.box.empty())
            prompter.AnswerMessageBox(IDOK);
        ASSERT_TRUE(testing_ui::ClickControl(page, rights.send));
        std::vector<std::string> names;
        for (const auto& file : c.uploaded)
            names.push_back(file.first);
        EXPECT_EQ(UploadedNames(), names);
    });
    for (const auto& [name, bytes] : c.uploaded) {
        const std::string sent = SiteBytes(name);
        ASSERT_EQ(sent.size(), bytes.size()) << name;
        for (size_t i = 0; i < bytes.size(); ++i)
            ASSERT_EQ(static_cast<int>(static_cast<uint8_t>(sent[i])),
                      static_cast<int>(static_cast<uint8_t>(bytes[i])))
                << name << " byte " << i;
    }
    if (c.box.empty()) {
        EXPECT_TRUE(prompter.Boxes().empty());
    } else {
        ASSERT_EQ(prompter.Boxes().size(), 1u);
        EXPECT_EQ(prompter.Boxes()[0].text, c.box);
    }
}

INSTANTIATE_TEST_SUITE_P(Pages, PageSendTest, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<SendCase>& info) {
                             return std::string(info.param.name);
                         });

} // namespace
