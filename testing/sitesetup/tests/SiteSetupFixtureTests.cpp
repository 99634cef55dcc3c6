// The site setup fixture: its records already have the shape the setup pages give them, a fake
// site serving its folder hands a session every file byte for byte, and the library reads back
// what the fixture put in.
#include "platform/setupfiles/CfgFile.h"
#include "platform/tools/VProfile.h"
#include "source/center/common/AppUtil.h"
#include "source/center/session/DizudeFileTransfer.h"
#include "source/center/session/ServiceManager.h"
#include "source/center/session/tests/SessionTestSupport.h"
#include "source/center/setup/DivisionRules.h"
#include "source/center/setup/MotionSetupData.h"
#include "source/center/setup/RecordFile.h"
#include "source/center/setup/ScramblePassword.h"
#include "source/center/setup/SetupSchemas.h"
#include "source/center/setup/SystemRules.h"
#include "source/center/setup/TextOverlayConfig.h"
#include "source/center/users/SiteLog.h"
#include "source/center/users/UserExpiryList.h"
#include "source/center/users/UserPtzPriorities.h"
#include "source/center/users/UserRights.h"
#include "source/center/users/UserStore.h"
#include "testing/sitesetup/SiteSetupFixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <set>
#include <sys/stat.h>

namespace {

namespace fs = std::filesystem;
using sitesetup::SiteSetupFixture;
using testing_support::TempStation;

// A session logged in to the fake site, which serves the folder the fixture writes.
class SiteSetupServed : public session_test::SiteFixture {
protected:
    void SetUp() override {
        SiteFixture::SetUp();
        siteFiles = station.Root() / "site-files";
        site.UpdateState([&](fakesite::SiteState& s) { s.filesFolder = siteFiles; });
        contexts.SetCurrentSession(&session);
        ASSERT_EQ(session.Connect("127.0.0.1", "Depot"), 0);
        ASSERT_TRUE(session.Login("code", fakesite::kSitePassword));
        siteFolder = session.GetSiteFolder();
    }
    void TearDown() override {
        session.CloseConnect();
        SiteFixture::TearDown();
    }
    std::string Local(const std::string& name) const {
        return TempStation::ReadFile(LocalFilePath(JoinSiteFile(siteFolder, name)));
    }

    fs::path siteFiles;
    std::string siteFolder;
    CServiceManager session;
};

} // namespace

// Each file has the length of its record as the pages read it, and the records are already what
// the pages would make of them: the division needs no repair and counts its extra cameras, and
// the site information reads back as the fields it was built from.
TEST(SiteSetupFixture, RecordsHaveThePagesShape) {
    SiteSetupFixture fixture(0x00FF);
    std::map<std::string, size_t> sizes;
    for (const auto& file : fixture.Files())
        sizes[file.name] = file.bytes.size();
    const std::map<std::string, size_t> expected = {
        {"HWSetup.dat", 1444},
        {"ACSetup.dat", 500},
        {"CCSetup.dat", 4},
        {"sMonitor.Dat", 16},
        {"CameraType.Dat", 128},
        {"SCDisplay.dat", 1280},
        {"sConPort.Dat", 4},
        {"sVideoFormat.Dat", 1},
        {"sVga.Dat", 4},
        {"PtzPort.Dat", 4},
        {"twx880.Dat", 4},
        {"ModemCfg.Dat", 100},
        {"csdvr.dat", 108},
        {"CBackTel.Dat", 120},
        {"StreamProperty.Dat", 72},
        {"sSystem.dat", 464},
        {"sSystem1.dat", 22},
        {"Watermark.dat", 16},
        {"VLossSetup.Dat", 20},
        {"DCSetup.Dat", 24},
        {"SysInfo.dat", 1215},
        {"ShowAUX.dat", 4},
        {"DisplaySetup.ini", 0},
        {"schedule.dat", 9304},
        {"holiday.dat", 36},
        {"BackupSchedule.dat", 16 + 2784},
        {"BackupMedia.dat", 16 + 264},
        {"PSUser1.Dat", 14},
        {"PSUser2.Dat", 14},
        {"DPassword.ini", 0},
        {"User_Org.Dat", 0},
        {"User.Dat", 0},
        {"UExpired.dat", 2 * sizeof(tagUSER_EXPIRY)},
        {"PTZUser.dat", 0},
        {"display.dat", 16 * (kTextOverlayLineLength + 2)},
        {"loglist.ini", 0},
        {"CameraSetup.ini", 0},
        {"Ptzspec.dat", 16 * sizeof(tagPTZ_SPEC)},
        {"Etc.dat", 100},
        {"WTime.dat", 384},
        {"mdsEtc.dat", 1},
        {"mdsAlram.dat", 16},
        {"preAlram.dat", 16},
        {"Capture.dat", 128},
        {"AudioSaveCfg.Dat", 48},
        {"AudioPlayCfg.Dat", 4},
    };
    const std::set<std::string> textFiles = {"DisplaySetup.ini", "DPassword.ini", "User_Org.Dat",
                                             "User.Dat",         "PTZUser.dat",   "loglist.ini",
                                             "CameraSetup.ini"};
    for (const auto& [name, size] : expected) {
        SCOPED_TRACE(name);
        ASSERT_EQ(sizes.count(name), 1u);
        if (!textFiles.count(name)) {
            EXPECT_EQ(sizes[name], size);
        }
    }
    EXPECT_EQ(sizes.size(), expected.size());

    fixture.olderSite = true;
    for (const auto& file : fixture.Files())
        if (file.name == "sSystem.dat") {
            EXPECT_EQ(file.bytes.size(), kSystemSetupOldSize);
        }

    tagDC_SETUP division = fixture.division;
    NormaliseRecord(division);
    EXPECT_EQ(std::memcmp(&division, &fixture.division, sizeof division), 0);
    EXPECT_EQ(fixture.division.bExtraCount, CountExtraCameras(fixture.division));
    EXPECT_EQ(fixture.division.awMask[0], 0x000F); // the first four cameras in use
    EXPECT_EQ(fixture.division.awMask[5], 0x00FF); // cameras 9..16 are not in use
    EXPECT_EQ(ReadSysInfo(fixture.sysInfo).serverName, "Fake recorder");
    EXPECT_EQ(GetFixedText(fixture.hardware.aszCameraName[7], 14), "Camera 8");
    EXPECT_EQ(fixture.hardware.abCamera[8], 0);
    EXPECT_EQ(fixture.hardware.abCamera[1], 0x11) << "camera 2 pans and tilts";
    EXPECT_EQ(fixture.ptzSpec[1].nPresetCount, 16);
    EXPECT_EQ(fixture.ptzSpec[2].bPanTilt, 0);
}

// Writing replaces a file of another spelling instead of adding a second one, and the files that
// hold a password are the owner's alone.
TEST(SiteSetupFixture, WriteReplacesAnyCaseAndKeepsPasswordsPrivate) {
    TempStation station;
    const fs::path folder = station.Root() / "files";
    station.WriteFile("files/hwsetup.DAT", "old");
    SiteSetupFixture fixture;
    std::string error;
    ASSERT_TRUE(fixture.Write(folder, error)) << error;
    EXPECT_FALSE(fs::exists(folder / "HWSetup.dat"));
    EXPECT_EQ(TempStation::ReadFile(folder / "hwsetup.DAT").size(), sizeof(tagHW_SETUP));
    for (const char* name :
         {"ModemCfg.Dat", "BackupSchedule.dat", "BackupMedia.dat", "DPassword.ini", "SysInfo.dat"}) {
        SCOPED_TRACE(name);
        struct stat st {};
        ASSERT_EQ(::stat((folder / name).c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, std::string(name) == "SysInfo.dat" ? 0644u : 0600u);
    }
    // The keypad profile reads as the keypad password dialog and the DVR password page read it.
    const CVProfile keypad((folder / "DPassword.ini").string());
    EXPECT_EQ(ReadDvrUser(keypad), "User3");
    EXPECT_TRUE(DvrPasswordOpens(ReadDvrStoredForm(keypad, 2), "1234"));
    EXPECT_FALSE(DvrPasswordOpens(ReadDvrStoredForm(keypad, 2), "123"));
    EXPECT_EQ(ReadDvrStoredForm(keypad, 0), kNoPasswordMarker);

    station.WriteFile("not-a-folder", "x");
    EXPECT_FALSE(fixture.Write(station.Root() / "not-a-folder", error));
    EXPECT_NE(error.find("not-a-folder"), std::string::npos);
}

// A session fetches every file of the fixture from the fake site byte for byte, and the setup
// library reads back the schedule, holidays, backup files and the schema file.
TEST_F(SiteSetupServed, TheFakeSiteServesEveryFile) {
    SiteSetupFixture fixture(0x0003);
    fixture.disableLive = 1;
    SiteInfoFields info = ReadSysInfo(fixture.sysInfo);
    info.location = "North gate";
    fixture.SetSiteInfo(info);
    std::string error;
    ASSERT_TRUE(fixture.Write(siteFiles, error)) << error;

    for (const auto& file : fixture.Files()) {
        SCOPED_TRACE(file.name);
        const int32_t kind = file.name == "sSystem.dat" ? FILE_KIND_WHOLE : FILE_KIND_SETUP;
        ASSERT_TRUE(session.DownloadSetupFile(file.name, kind));
        EXPECT_EQ(Local(file.name), file.bytes);
    }

    CSRecordSchedule schedule;
    ASSERT_TRUE(schedule.Create(JoinSiteFile(siteFolder, "schedule.dat")));
    ASSERT_TRUE(schedule.LoadHoliday(JoinSiteFile(siteFolder, "holiday.dat")));
    EXPECT_EQ(schedule.GetRecordFlag(0, 0, 22), RECORD_FLAG_MOTION | RECORD_FLAG_PREALARM);
    EXPECT_EQ(schedule.GetRecordFlag(0, 0, 12), RECORD_FLAG_CONTINUOUS);
    EXPECT_EQ(schedule.GetHolidayManager()->GetItemCount(1), 1);

    CBackupSchedule backups;
    ASSERT_TRUE(backups.Create(JoinSiteFile(siteFolder, "BackupSchedule.dat"), nullptr));
    EXPECT_EQ(backups.GetHeader().dwVersion, kBackupScheduleVersion);
    backups.SetDate(CVTime(2024, 3, 20, 0, 0, 0, 0), CVTime(2024, 3, 21, 0, 0, 0, 0)); // a week on
    ASSERT_EQ(backups.GetDateList().size(), 1u);
    EXPECT_EQ(CBackupSchedule::GetMediaName(backups.GetDateList()[0].Media[0]), "Disk E");
    CBackupMedia media;
    ASSERT_TRUE(media.Create(JoinSiteFile(siteFolder, "BackupMedia.dat")));
    EXPECT_EQ(media.GetNextActiveItem(0), 0);

    CfgFile display;
    ASSERT_EQ(display.Load(JoinSiteFile(siteFolder, "DisplaySetup.ini"), true), CFG_OK);
    uint8_t disableLive = 0;
    ASSERT_EQ(display.GetData(&disableLive, SetupEtcSchema, SetupEtcSchemaCount, true), CFG_OK);
    EXPECT_EQ(disableLive, 1);

    tagSYS_INFO sysInfo{};
    ASSERT_EQ(ReadRecordFile(JoinSiteFile(siteFolder, "SysInfo.dat"), &sysInfo, sizeof sysInfo), 1);
    EXPECT_EQ(ReadSysInfo(sysInfo).location, "North gate");
}

// An older site transfers the 32 bytes of its system record; the session puts them behind the
// client's own header in a body whose rest is zero.
TEST_F(SiteSetupServed, AnOlderSitesSystemRecordArrivesWrapped) {
    SiteSetupFixture fixture;
    fixture.olderSite = true;
    std::string error;
    ASSERT_TRUE(fixture.Write(siteFiles, error)) << error;
    ASSERT_TRUE(session.DownloadSetupFile("sSystem.dat", FILE_KIND_SETUP));
    tagSYSTEM_SETUP_HEADER header{};
    MakeSystemHeader(header);
    std::string body(sizeof(tagSYSTEM_SETUP), '\0');
    std::memcpy(body.data(), &fixture.system, kSystemSetupOldSize);
    EXPECT_EQ(Local("sSystem.dat"),
              std::string(reinterpret_cast<const char*>(&header), sizeof header) + body);
}

// The site's log, users and text overlay reach the client through its own transfers and read back
// through its own readers: the log list and a day of the log (which the site finds in its month
// folder), a comment sent back with the day, the user file, the validity and PTZ priority files.
TEST_F(SiteSetupServed, TheSitesLogUsersAndTextOverlayReadBack) {
    SiteSetupFixture fixture;
    fixture.textOverlay[1].nBrightness = 200;
    std::string error;
    ASSERT_TRUE(fixture.Write(siteFiles, error)) << error;

    const std::string logs = siteFolder + "logs\\";
    ASSERT_TRUE(session.FetchLogList("loglist.ini", logs));
    const auto months = users::ReadLogList(LocalFilePath(logs + "loglist.ini"));
    ASSERT_EQ(months.size(), 2u);
    EXPECT_EQ(months[0].text, "2024-may");
    ASSERT_EQ(months[0].days.size(), 2u);
    EXPECT_EQ(months[0].days[0].text, "2024-05-06");
    EXPECT_EQ(months[1].text, "2024-april");

    const std::string may = logs + months[0].section + "\\";
    ASSERT_TRUE(session.FetchLogFile(months[0].days[0].file, may));
    const std::filesystem::path day = LocalFilePath(may + months[0].days[0].file);
    auto entries = users::ReadDayLog(day);
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].user, "admin");
    EXPECT_EQ(entries[1].text, "search camera 1");
    // A day the site has no log for, or a day that cannot be, is refused.
    for (const char* name : {"lg07052024.log", "lg06132024.log"}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(session.FetchLogFile(name, may));
    }

    // A comment goes back with the whole day and is there when the day is fetched again.
    ASSERT_TRUE(users::StoreLogComment(day, entries[1].time, "Checked"));
    ASSERT_TRUE(session.UploadSetupFile(may, months[0].days[0].file, FILE_KIND_SETUP));
    std::filesystem::remove(day);
    ASSERT_TRUE(session.FetchLogFile(months[0].days[0].file, may));
    entries = users::ReadDayLog(day);
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[1].comment, "checked");

    for (const char* name : {"User_Org.Dat", "UExpired.dat", "PTZUser.dat", "display.dat"}) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(session.DownloadSetupFile(name, FILE_KIND_SETUP));
    }
    const std::string userFile = JoinSiteFile(siteFolder, "User_Org.Dat");
    CUserStore store;
    ASSERT_EQ(store.LoadFrom(userFile), 1);
    EXPECT_TRUE(store.Contains("admin"));
    tagUSER_INFO op{};
    ASSERT_EQ(ReadUserRecord(userFile, "operator", &op), 1);
    EXPECT_STREQ(op.password, "2222");
    EXPECT_EQ(op.camstate, 0x0003);
    EXPECT_EQ(op.psa, PSA_VIEW_LOG);
    EXPECT_TRUE(op.psa1 & PSA1_SEARCH);
    tagUSER_INFO admin{};
    ASSERT_EQ(ReadUserRecord(userFile, "admin", &admin), 1);
    EXPECT_EQ(admin.psa, 0xFFFF);

    CUserExpiryList during(siteFolder, MakeSiteClock(2024, 6, 3, 9, 0, 0));
    ASSERT_EQ(during.Load(), 1);
    EXPECT_EQ(during.GetMode("admin"), UEX_NO_LIMIT);
    EXPECT_EQ(during.CheckEndDate("operator"), UEX_NOT_EXPIRED);
    EXPECT_EQ(during.TestTimeWindow("operator"), UEX_IN_WINDOW);
    CUserExpiryList later(siteFolder, MakeSiteClock(2025, 1, 2, 9, 0, 0));
    ASSERT_EQ(later.Load(), 1);
    EXPECT_EQ(later.CheckEndDate("operator"), UEX_EXPIRED);

    const auto priorities = MakeFilePtzPriorities();
    priorities->Load(siteFolder);
    EXPECT_EQ(priorities->Find("operator"), 10);

    // The PTZ table the site sends for 610 is the fixture's: cameras 1 and 2 pan, tilt and go to presets.
    ASSERT_TRUE(session.DownloadPtzSpec());
    tagPTZ_SPEC spec[kPtzCameras] = {};
    ASSERT_EQ(ReadRecordFile(JoinSiteFile(siteFolder, "Ptzspec.dat"), spec, sizeof spec), 1);
    EXPECT_EQ(spec[0].bPanTilt, 1);
    EXPECT_EQ(spec[1].nPresetCount, 16);
    EXPECT_EQ(spec[2].bPresets, 0);

    CTextOverlayConfig overlay;
    overlay.m_strFileName = JoinSiteFile(siteFolder, "display.dat");
    overlay.Load();
    EXPECT_EQ(overlay.m_overlay[1].nCamera, 2);
    EXPECT_EQ(overlay.m_overlay[1].nBrightness, 200);
    EXPECT_EQ(overlay.m_overlay[0].nBrightness, 122);
}

// The Motion page's chain of files loads whole from the site: the camera setup with its motion
// areas, the site's capabilities, the recording times, alarms and the capture record.
TEST_F(SiteSetupServed, TheMotionPagesFilesLoad) {
    SiteSetupFixture fixture(0x0003);
    std::string error;
    ASSERT_TRUE(fixture.Write(siteFiles, error)) << error;
    MotionSiteLink link;
    link.folder = siteFolder;
    link.fetch = [&](const std::string& name) {
        std::filesystem::remove(LocalFilePath(JoinSiteFile(siteFolder, name)));
        return session.DownloadSetupFile(name, FILE_KIND_SETUP);
    };
    link.upload = [&](const std::string& name) {
        return session.UploadSetupFile(siteFolder, name, FILE_KIND_SETUP);
    };
    link.hardwareHeld = [] { return true; };
    link.requestCapabilities = [&] { return session.RequestSiteCapabilities(); };
    link.extendedSite = session.IsVersionAtLeast("4.120 Patch1 Alpha3");
    ASSERT_TRUE(link.extendedSite);

    CMotionSetupData data;
    ASSERT_EQ(data.LoadAll(link), MotionLoad::Loaded);
    EXPECT_TRUE(data.AreasFromIni());
    IMGRECT area{};
    ASSERT_TRUE(data.motion.GetArea(1, 0, &area));
    EXPECT_EQ(area.right, 280);
    EXPECT_EQ(data.adjust.anImageSizeX[0], 352);
    EXPECT_EQ(data.capture.nHeight, 288);
    EXPECT_EQ(data.wtime.anFrameRate[0], 15);
}
