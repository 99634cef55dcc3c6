// What the pages' Sends upload to the fake site, byte for byte: a record nobody edited goes back as
// the site gave it (the bytes a site left after a text's NUL, a note's CR LF) or not at all; an
// edit changes the bytes of its own field only; a file the site never gave is not sent and the
// Send says so, or goes as the session holds it where that is the page's way; a value beyond its
// range is refused before anything goes.
#include "source/center/setup/SetupRecords.h"
#include "source/center/setup/windows/DizudeHWSetup2.h"
#include "source/center/setup/windows/DizudeModemSetup.h"
#include "source/center/setup/windows/DizudeSetupSheet.h"
#include "source/center/setup/windows/HardwareSetupPage.h"
#include "source/center/setup/windows/tests/SetupWindowFixture.h"
#include "testing/ui/Input.h"

#include <cstring>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace {

using setup_test::SetupWindowTest;

// The pages' rights (psa bits).
enum class PageKind { ServerInfo = 0x0010, Hardware = 0x0001, Communication = 0x0008, System = 0x0020 };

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

struct SendCase {
    const char* name;
    PageKind page;
    Files served;                         // the site's files
    std::function<void(CWnd& page)> edit; // what the operator does before Send
    Files uploaded;                       // what the Send uploads, in order, byte for byte
    std::string box;                      // the message after Send; empty: none
    bool central = false;                 // the station is a central station
    std::optional<tagHW_SETUP> sessionHw; // the hardware record the session loaded at connect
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
     .sessionHw = std::nullopt},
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
     .sessionHw = std::nullopt},
    {.name = "ServerInfoNeverGivenIsNamed",
     .page = PageKind::ServerInfo,
     .served = {},
     .edit = NoEdit,
     .uploaded = {},
     .box = "The site never gave these files, so they were not sent: SysInfo.dat",
     .central = false,
     .sessionHw = std::nullopt},
    {.name = "HardwareUneditedSendsTheLongTextsOnly",
     .page = PageKind::Hardware,
     .served = {{"HWSetup.dat", Bytes(SiteHardware())},
                {"ACSetup.Dat", Bytes(SiteControls())},
                {"SCDisplay.dat", Bytes(SiteLongTexts())}},
     .edit = NoEdit,
     .uploaded = {{"SCDisplay.dat", Bytes(SiteLongTexts())}},
     .box = "",
     .central = false,
     .sessionHw = std::nullopt},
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
     .sessionHw = std::nullopt},
    {.name = "CommunicationUneditedGoesBackAsItCame",
     .page = PageKind::Communication,
     .served = CommunicationFiles(),
     .edit = NoEdit,
     .uploaded = CommunicationFiles(),
     .box = "",
     .central = false,
     .sessionHw = std::nullopt},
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
     .sessionHw = SiteHardware()},
    {.name = "CommunicationNeverGivenFilesAreNamed",
     .page = PageKind::Communication,
     .served = {{"HWSetup.Dat", Bytes(SiteHardware())}},
     .edit = NoEdit,
     .uploaded = {{"HWSetup.Dat", Bytes(SiteHardware())}},
     .box = "The site never gave these files, so they were not sent: ModemCfg.Dat, csdvr.dat, CBackTel.Dat, "
            "StreamProperty.Dat",
     .central = false,
     .sessionHw = std::nullopt},
    {.name = "CommunicationCentralPortHeldToItsRange",
     .page = PageKind::Communication,
     .served = CommunicationFiles(),
     .edit = [](CWnd& page) { page.SetDlgItemText(CDizudeModemSetup::IDC_CENTRAL_PORT, "500"); },
     .uploaded = {},
     .box = "Please enter an integer between 1000 and 9999.",
     .central = true,
     .sessionHw = std::nullopt},
    {.name = "SystemNeverGivenFilesAreNamed",
     .page = PageKind::System,
     .served = {{"sSystem1.Dat", Bytes(kSiteClock)}}, // the spelling the page uploads under
     .edit = NoEdit,
     .uploaded = {{"sSystem1.Dat", Bytes(kSiteClock)}},
     .box = "The site never gave these files, so they were not sent: sSystem.dat, Watermark.dat, "
            "VLossSetup.Dat",
     .central = false,
     .sessionHw = std::nullopt},
};

void PrintTo(const SendCase& c, std::ostream* out) {
    *out << c.name;
}

class PageSendTest : public SetupWindowTest, public testing::WithParamInterface<SendCase> {};

TEST_P(PageSendTest, UploadsWhatTheOperatorChangedAndNoOtherByte) {
    const SendCase& c = GetParam();
    host.psa = static_cast<int>(c.page);
    host.psa1 = 0;
    host.central = c.central;
    CDizudeHWSetup2::s_dwSendStamp = 0;
    for (const auto& [name, bytes] : c.served)
        SiteFile(name, bytes.data(), bytes.size());
    Connect();
    if (c.sessionHw) {
        std::memcpy(store.m_abHwSetup, &*c.sessionHw, sizeof store.m_abHwSetup);
        store.m_bHwLoaded = 1;
    } else {
        // The sensors the session knows in use, which the Communication page offers.
        for (int s = 0; s < 8; ++s)
            store.m_abHwSetup[736 + s] = 1;
    }
    RunOnlyPage<CWnd>([&](CDizudeSetupSheet&, CWnd& page) {
        c.edit(page);
        site.ClearReceived();
        if (!c.box.empty())
            prompter.AnswerMessageBox(IDOK);
        ASSERT_TRUE(testing_ui::ClickControl(page, IDC_SETUP_SEND));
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
