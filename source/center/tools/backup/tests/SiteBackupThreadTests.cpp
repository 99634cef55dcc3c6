// The client's backup thread: a local copy of a folder of boxes gets the site's vsinfo.vif beside
// them (replacing an older one); a copy that fails posts one notice to the monitor window, none
// once a stop was asked, and a notice posted before a stop is no longer current; a backup on a CD-ROM
// drive goes on to its disc.
#include "libs/engine/BackupData.h"
#include "libs/engine/DiskSpace.h"
#include "libs/engine/tests/BackupTestSupport.h"
#include "platform/base/DriveMap.h"
#include "platform/disc/DiscDrive.h"
#include "platform/disc/tests/DiscImageReader.h"
#include "platform/videodb/VUtil.h"
#include "source/center/tools/backup/SiteBackupThread.h"

#include <fstream>

using namespace backup_test;

namespace {

const GUID kSite{0x5EED0035, 1, 2, {3, 4, 5, 6, 7, 8, 9, 10}};

class FakeDrives {
public:
    explicit FakeDrives(long freeMb) {
        brevin::SetDiskSpaceProbe([freeMb](const char*, long* total, long* free) {
            *total = freeMb * 2;
            *free = freeMb;
            return 0L;
        });
    }
    ~FakeDrives() { brevin::SetDiskSpaceProbe({}); }
};

void WriteFile(const std::string& windowsPath, const std::string& bytes) {
    const auto path = BackupStation::Local(windowsPath);
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

class SiteBackupThreadTest : public ::testing::Test {
protected:
    void SetUp() override {
        for (int n = 1; n <= 2; ++n) {
            char name[16];
            std::snprintf(name, sizeof name, "%08d", n);
            WriteFile(std::string("C:\\boxes\\") + name + ".box", std::string(100, 'b'));
            WriteFile(std::string("C:\\boxes\\") + name + ".bix", std::string(50, 'i'));
        }
    }
    void Start(CSiteBackupThread& thread) {
        thread.SetMonitorHandle(&monitor);
        thread.Init(&owner, nullptr, nullptr, nullptr, "C:\\boxes", &kSite, 1003, &site, 0);
        BACKUP_SCHEDULE3 schedule =
            Schedule("Boxes", CVTime(2024, 5, 6, 0, 0, 0, 0), CVTime(2024, 5, 7, 0, 0, 0, 0), 1003);
        schedule.guidSite = kSite;
        schedule.lFirstBox = 1;
        schedule.lLastBox = 2;
        std::strcpy(schedule.szSourceFolder, "C:\\boxes");
        schedule.Media[0] = LocalMedium("Removable", "E:");
        ASSERT_EQ(thread.StartBackup(&schedule, nullptr), 0);
        ASSERT_TRUE(monitor.WaitFor({WM_BACKUP_STATE, BACKUP_STATE_IDLE, 0}));
    }
    std::vector<Message> Notices() const {
        std::vector<Message> notices;
        for (const Message& m : monitor.Messages())
            if (m.message == CSiteBackupThread::WM_SITE_BACKUP_COPY_FAIL)
                notices.push_back(m);
        return notices;
    }
    BackupStation station;
    RecordingWindow owner;
    RecordingWindow monitor;
    CVIFManager site;
    const std::string destination = "E:\\vdb\\BACKUP\\" + CVUtil::SUIDToString(&kSite);
};

TEST_F(SiteBackupThreadTest, TheBoxesAndTheSiteInformationReachTheDestination) {
    WriteFile("C:\\boxes\\VSINFO.VIF", "site information");
    WriteFile(destination + "\\vsinfo.vif", "older information");
    FakeDrives drives(100000);
    CSiteBackupThread thread;
    Start(thread);
    EXPECT_TRUE(std::filesystem::exists(BackupStation::Local(destination + "\\00000002.BOX")));
    // The older file was replaced by the source's, found whatever its case; no temporary is left.
    EXPECT_EQ(testing_support::TempStation::ReadFile(BackupStation::Local(destination + "\\vsinfo.vif")),
              "site information");
    EXPECT_FALSE(std::filesystem::exists(BackupStation::Local(destination + "\\vsinfo.vif.tmp")));
    EXPECT_TRUE(Notices().empty());
}

TEST_F(SiteBackupThreadTest, WithoutSiteInformationTheBackupStillEnds) {
    FakeDrives drives(100000);
    CSiteBackupThread thread;
    Start(thread);
    EXPECT_TRUE(std::filesystem::exists(BackupStation::Local(destination + "\\00000001.BOX")));
    EXPECT_FALSE(std::filesystem::exists(BackupStation::Local(destination + "\\vsinfo.vif")));
    EXPECT_FALSE(CSiteBackupThread::CopySiteInfo("C:\\boxes", destination));
}

TEST_F(SiteBackupThreadTest, AFailedCopyPostsOneNoticeThatAStopMakesStale) {
    FakeDrives drives(0); // no room on the medium
    CSiteBackupThread thread;
    Start(thread);
    const auto notices = Notices();
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_TRUE(thread.IsNoticeCurrent(notices[0].wParam));
    thread.Stop();
    EXPECT_FALSE(thread.IsNoticeCurrent(notices[0].wParam));
}

// A backup to a CD-ROM drive goes on to the disc in the drive's burner (a pseudo-drive on a file):
// the disc holds the boxes and the site information byte for byte. Without the burner one notice
// says why and the copy stays in the drive's folder.
TEST_F(SiteBackupThreadTest, ABackupOnACdDriveIsWrittenToTheDisc) {
    WriteFile("C:\\boxes\\VSINFO.VIF", "site information");
    ASSERT_TRUE(plat::SetDriveKind('E', plat::DriveKind::CdRom));
    const std::filesystem::path disc = BackupStation::Local("C:\\disc.iso");
    // The engine names the copy in capitals.
    const std::string folder = "VDB/BACKUP/" + CVUtil::SUIDToString(&kSite) + "/";
    FakeDrives drives(100000);

    ASSERT_TRUE(
        plat::disc::SetDiscDevice('E', "stdio:" + (disc.parent_path() / "gone" / "disc.iso").string()));
    {
        CSiteBackupThread thread;
        Start(thread);
    }
    std::vector<Message> fails;
    for (const Message& m : monitor.Messages())
        if (m.message == CSiteBackupThread::WM_SITE_BACKUP_DISC_FAIL)
            fails.push_back(m);
    ASSERT_EQ(fails.size(), 1u);
    EXPECT_EQ(fails[0].lParam, static_cast<intptr_t>(plat::disc::DiscResult::kNoDrive));
    EXPECT_TRUE(Notices().empty());
    EXPECT_TRUE(std::filesystem::exists(BackupStation::Local(destination + "\\00000002.BOX")));

    ASSERT_TRUE(plat::disc::SetDiscDevice('E', "stdio:" + disc.string()));
    monitor.Clear();
    CSiteBackupThread thread;
    Start(thread);
    const disc_test::ImageContents image = disc_test::ReadImage(disc);
    ASSERT_TRUE(image.read);
    const std::vector<Message> messages = monitor.Messages();
    EXPECT_TRUE(std::none_of(messages.begin(), messages.end(), [](const Message& m) {
        return m.message == CSiteBackupThread::WM_SITE_BACKUP_DISC_FAIL;
    }));
    EXPECT_EQ(image.files.at(folder + "00000001.BOX"), std::string(100, 'b'));
    EXPECT_EQ(image.files.at(folder + "00000002.BIX"), std::string(50, 'i'));
    EXPECT_EQ(image.files.at(folder + "vsinfo.vif"), "site information");
}

TEST_F(SiteBackupThreadTest, NoNoticeWhileStopping) {
    FakeDrives drives(0);
    CSiteBackupThread thread;
    thread.SetMonitorHandle(&monitor);
    // Asked to stop before its state comes: what fails then is the stop's doing.
    thread.Init(&owner, nullptr, nullptr, nullptr, "C:\\boxes", &kSite, 1003, &site, 0);
    thread.Stop();
    thread.OnBackupState(BACKUP_NOTICE_MEDIUM);
    thread.EndThread();
    thread.OnBackupState(BACKUP_NOTICE_MEDIUM);
    EXPECT_TRUE(Notices().empty());
}

} // namespace
