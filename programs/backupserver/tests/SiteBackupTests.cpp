// A station's immediate backup of a site's recorded period, end to end over 127.0.0.1: the client's
// session asks the fake site, the site sends the boxes of the period through the engine to this
// server, and announces the set on the station's emergency-connect port once it is whole.
#include "libs/videostore/VUtilConfig.h"
#include "platform/base/FileLookup.h"
#include "platform/base/PortTable.h"
#include "platform/net/TcpSocket.h"
#include "platform/storerecords/VIFManager.h"
#include "platform/videodb/BoxScan.h"
#include "platform/videodb/VUtil.h"
#include "platform/videodb/VdbFile.h"
#include "programs/backupserver/tests/ServerFixture.h"
#include "source/center/common/EmergencyRecord.h"
#include "source/center/session/ServiceCodes.h"
#include "source/center/session/ServiceManager.h"
#include "source/center/session/tests/SessionTestSupport.h"
#include "source/center/tools/backup/SiteBackupWatch.h"
#include "testing/fakesite/RecordedStore.h"

#include <cstring>
#include <thread>

using namespace tandrel_test;

namespace {

constexpr uint32_t kBackupWaitMs = 60000;

class SiteBackupTest : public ServerTest {
protected:
    void SetUp() override {
        ServerTest::SetUp();
        plan.folder = m_station.Root() / "site-store";
        plan.minutes = 3;
        plan.framesPerMinute = 12;
        plan.framesPerBox = 16;
        store = std::make_shared<fakesite::RecordedStore>();
        ASSERT_TRUE(store->Build(plan));
        site.UpdateState([this](fakesite::SiteState& s) { s.store = store; });
        ASSERT_TRUE(site.Start());
        plat::Settings::SetString(plat::Hive::LocalMachine, "SOFTWARE\\ZER4\\PORT", "Main_Control_Port",
                                  std::to_string(site.ControlPort()));
        plat::Settings::SetString(plat::Hive::LocalMachine, "SOFTWARE\\ZER4\\PORT", "Main_Video_Port",
                                  std::to_string(site.VideoPort()));
        ASSERT_EQ(notices.Listen("127.0.0.1", 0), plat::net::kNetOk);
        plat::Settings::SetString(plat::Hive::LocalMachine, plat::kPortTableKey,
                                  plat::PortTable()[size_t(plat::PortId::EmergencyConnect)].valueName,
                                  std::to_string(notices.Port()));
        SetSessionWaitsForTests(session_test::kAnswerWaitMs);
        contexts.SetMainWindow(&main).SetCurrentSession(&session);
        ASSERT_EQ(session.Connect("127.0.0.1", "Site B"), 0);
        ASSERT_TRUE(session.Login("code", fakesite::kSitePassword));
    }
    void TearDown() override {
        session.CloseConnect();
        contexts.Restore();
        SetSessionWaitsForTests(0);
        site.Stop();
        ServerTest::TearDown();
    }

    // The immediate backup's record as the dialog fills it: the period and drive C: of the station.
    BACKUP_SCHEDULE3 Request(const CVTime& start, const CVTime& end) {
        BACKUP_SCHEDULE3 schedule{};
        std::snprintf(schedule.szTitle, sizeof schedule.szTitle, "Immediately backup");
        schedule.lStartDay = start.GetTotalDay();
        schedule.lStartCsec = start.GetCSecPDay();
        schedule.lEndDay = end.GetTotalDay();
        schedule.lEndCsec = end.GetCSecPDay();
        std::snprintf(schedule.Media[0].szDrive, sizeof schedule.Media[0].szDrive, "C:");
        schedule.Media[0].dwType = BACKUP_MEDIA_LOCAL;
        // The station's backup server password, which the site's upload logs in with.
        std::snprintf(schedule.Media[0].szPassword, sizeof schedule.Media[0].szPassword, "%s", kPassword);
        return schedule;
    }
    // The record that arrives on the emergency-connect port, if one comes in time.
    bool TakeNotice(EMERGENCY_RECORD& record, uint32_t ms) {
        plat::net::TcpSocket link;
        if (notices.Accept(link, ms) != plat::net::kNetOk)
            return false;
        return link.ReceiveExact(&record, sizeof record, kWaitMs) == plat::net::kNetOk;
    }
    std::filesystem::path SetFolder() {
        GUID suid{};
        session.GetSiteSuid(suid);
        return Local("C:\\vdb\\backup\\" + CVUtil::SUIDToString(&suid));
    }

    fakesite::RecordedStore::Plan plan;
    std::shared_ptr<fakesite::RecordedStore> store;
    fakesite::FakeSite site;
    session_test::RecordingMainWindow main;
    CServiceManager session;
    plat::net::TcpListener notices;
    session_test::ScopedSiteContexts contexts;
};

} // namespace

TEST_F(SiteBackupTest, TheBoxesOfThePeriodArriveWithTheirFramesAndTheSetIsAnnounced) {
    const CVTime start = plan.start + 3000; // 10:00:30 to 10:01:30
    const CVTime end = plan.start + 9000;
    // The site's recorded data names its site: the file goes with the set.
    const GUID recorder{0x5173B, 1, 2, {3, 4, 5, 6, 7, 8, 9, 10}};
    ASSERT_EQ(CVUtilConfig::WriteVDBSiteInfo(plan.folder.string().c_str(), &recorder, "SITEB", "4.1", "test",
                                             "Site B", nullptr, 0),
              0);
    BACKUP_SCHEDULE3 schedule = Request(start, end);
    ASSERT_EQ(session.RequestDizudeBackup(&schedule, sizeof schedule), 1);

    EMERGENCY_RECORD notice{};
    ASSERT_TRUE(TakeNotice(notice, kBackupWaitMs));
    EXPECT_NE(notice.nKind, 0);
    EXPECT_STREQ(notice.szStationAddress, "127.0.0.1");
    EXPECT_STREQ(notice.szDrive, "C:");
    GUID suid{};
    session.GetSiteSuid(suid);
    EXPECT_EQ(std::string(notice.szSetFolder), CVUtil::SUIDToString(&suid));
    EXPECT_EQ(site.BackupOutcomes(), std::vector{fakesite::SiteBackup::Outcome::Done});

    // The site information lies beside the boxes, as the source dialog reads it to name the set.
    CVIFManager arrived;
    ASSERT_TRUE(arrived.ReadVIF(plat::ResolvePath(SetFolder() / "vsinfo.vif").string().c_str(), 0));
    EXPECT_STREQ(arrived.GetVIFInfo()->szSiteName, "SITEB");
    EXPECT_STREQ(arrived.GetVIFInfo()->szFreeText, "Site B");

    // Every box holding a frame of the period is there, and its frames read back as recorded.
    size_t boxesSeen = 0;
    size_t framesInPeriod = 0;
    for (const int32_t box : store->BoxNumbers()) {
        const std::vector<CSIBoxIndex> headers = store->Headers(box);
        bool touches = false;
        for (const CSIBoxIndex& h : headers) {
            const CVTime at = h.GetFrameTime();
            const bool inside = !(at < start) && !(end < at);
            touches = touches || inside;
            framesInPeriod += inside ? 1 : 0;
        }
        char name[16];
        std::snprintf(name, sizeof name, "%08d", box);
        const std::filesystem::path copy = plat::ResolvePath(SetFolder() / name);
        if (!touches) {
            EXPECT_FALSE(std::filesystem::exists(plat::ResolvePath(copy.string() + ".box"))) << box;
            continue;
        }
        ++boxesSeen;
        vdb::VdbFile index, data;
        ASSERT_TRUE(index.Open(plat::ResolvePath(copy.string() + ".bix").string(), vdb::VdbFile::Mode::Read))
            << box;
        ASSERT_TRUE(data.Open(plat::ResolvePath(copy.string() + ".box").string(), vdb::VdbFile::Mode::Read))
            << box;
        vdb::BoxScan scan;
        ASSERT_EQ(vdb::ScanBox(vdb::kLayoutGen2, index, data, scan), 0) << box;
        ASSERT_EQ(scan.records.size(), headers.size()) << box;
        for (size_t n = 0; n < scan.records.size(); ++n) {
            std::vector<uint8_t> bytes;
            ASSERT_EQ(
                vdb::ReadBoxFrame(vdb::kLayoutGen2, data, scan.records[n], box, scan.dataCapacity, bytes), 0);
            EXPECT_EQ(bytes, store->FrameBytes(box, static_cast<int32_t>(n))) << box << " frame " << n;
        }
    }
    EXPECT_GT(framesInPeriod, 0u);
    EXPECT_GE(boxesSeen, 2u);
    EXPECT_LT(boxesSeen, store->BoxNumbers().size());
}

TEST_F(SiteBackupTest, ARequestThatCannotBeCarriedOutIsRefusedAndLeavesNothing) {
    struct Case {
        const char* what;
        int64_t fromCsec; // from the store's start
        int64_t toCsec;
        bool dropLink;
    };
    const Case cases[] = {
        {"a period without recorded video", 60 * 6000, 70 * 6000, false},
        {"a site that drops the connection", 3000, 9000, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.dropLink)
            site.SetHandler(SVC_SITE_BACKUP_REQ, [](fakesite::SiteConnection& link,
                                                    const fakesite::ReceivedFrame&) { link.Shutdown(); });
        BACKUP_SCHEDULE3 schedule = Request(plan.start + c.fromCsec, plan.start + c.toCsec);
        EXPECT_EQ(session.RequestDizudeBackup(&schedule, sizeof schedule), 0);
        EMERGENCY_RECORD notice{};
        EXPECT_FALSE(TakeNotice(notice, 1000));
        EXPECT_FALSE(std::filesystem::exists(Local("C:\\vdb")));
    }
}

// What the operator is told, over the whole road: with the server's password the set arrives and
// its announcement ends the backup with the size on the drive; a server without a password lets
// the site's upload in nowhere, nothing is announced, and the deadline fails the backup.
TEST_F(SiteBackupTest, TheOperatorLearnsTheBackupEndedWithItsSizeOrFailed) {
    GUID suid{};
    session.GetSiteSuid(suid);
    const std::string set = CVUtil::SUIDToString(&suid);
    BACKUP_SCHEDULE3 schedule = Request(plan.start + 3000, plan.start + 9000);

    backup::CSiteBackupWatch watch;
    ASSERT_EQ(session.RequestDizudeBackup(&schedule, sizeof schedule), 1);
    watch.Started("Site B", 'C', set, SetFolder(), false, 0);
    EMERGENCY_RECORD notice{};
    ASSERT_TRUE(TakeNotice(notice, kBackupWaitMs));
    const auto ended = watch.OnSetAnnounced(notice.szDrive, notice.szSetFolder);
    ASSERT_TRUE(ended);
    EXPECT_FALSE(ended->failed);
    const uint64_t bytes = backup::CSiteBackupWatch::FolderBytes(plat::ResolvePath(SetFolder()));
    EXPECT_GT(bytes, 0u);
    EXPECT_EQ(ended->line1, "Backup of Site B ended: " + backup::CSiteBackupWatch::SizeText(bytes));

    // The server without a password (a new station's): the site's job fails, nothing is announced.
    std::filesystem::remove_all(plat::ResolvePath(SetFolder()));
    SetPassword("");
    backup::CSiteBackupWatch refused;
    ASSERT_EQ(session.RequestDizudeBackup(&schedule, sizeof schedule), 1);
    refused.Started("Site B", 'C', set, SetFolder(), false, 0);
    for (int n = 0; n < 600 && site.BackupOutcomes().size() < 2; ++n)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(site.BackupOutcomes(),
              (std::vector{fakesite::SiteBackup::Outcome::Done, fakesite::SiteBackup::Outcome::Failed}));
    EXPECT_FALSE(TakeNotice(notice, 1000));
    const auto failed = refused.Tick(backup::CSiteBackupWatch::kFirstArrivalMs);
    ASSERT_TRUE(failed);
    EXPECT_TRUE(failed->failed);
    EXPECT_EQ(backup::CSiteBackupWatch::FolderBytes(plat::ResolvePath(SetFolder())), 0u);
}
