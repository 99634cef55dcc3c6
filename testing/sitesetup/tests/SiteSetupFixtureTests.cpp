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
#include "source/center/setup/RecordFile.h"
#include "source/center/setup/ScramblePassword.h"
#include "source/center/setup/SetupSchemas.h"
#include "source/center/setup/SystemRules.h"
#include "testing/sitesetup/SiteSetupFixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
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
        g_pCurSession = &session;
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
    };
    for (const auto& [name, size] : expected) {
        SCOPED_TRACE(name);
        ASSERT_EQ(sizes.count(name), 1u);
        if (name != "DisplaySetup.ini" && name != "DPassword.ini") { // text files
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
