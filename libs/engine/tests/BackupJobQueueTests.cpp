// The backup job queue: the job file in both formats and its data file, damaged files, the
// catch-up of schedules from the start of the local day, schedules moved to their current period,
// jobs handed to a free backup thread, and the schedule thread's pause.
#include "libs/engine/BackupCurrentJob.h"
#include "libs/engine/tests/BackupTestSupport.h"
#include "platform/base/ByteOrder.h"
#include "platform/base/Clock.h"
#include "platform/setupfiles/BackupManager.h"
#include "platform/setupfiles/FileSettings.h"
#include "platform/videodb/VUtil.h"

#include <fstream>

using namespace backup_test;

namespace {

// The queue's steps without its thread.
class TestJobQueue : public CBackupCurrentJob {
public:
    // Fills in the file names and the two partners without starting a thread, so a test can call
    // LoadFile, ScheduleCheck and the other steps directly and see their result at once. The
    // backup thread may be null in tests that never call JobCheck.
    void Prepare(const std::string& jobFile, CBackupManager* manager, CVThreadBackup* thread) {
        m_strJobFile = jobFile;
        m_strDataFile = DataFileName(jobFile);
        m_pManager = manager;
        m_pBackupThread = thread;
    }
    using CBackupCurrentJob::AddJob;
    using CBackupCurrentJob::BackupTimeChange;
    using CBackupCurrentJob::JobCheck;
    using CBackupCurrentJob::LastTimeProcess;
    using CBackupCurrentJob::LoadFile;
    using CBackupCurrentJob::SaveFile;
    using CBackupCurrentJob::SaveTime;
    using CBackupCurrentJob::ScheduleCheck;
    // The moment up to which schedules have been checked; the catch-up test reads it to see where
    // LastTimeProcess left off.
    CVTime LastCheck() const { return m_timeLastCheck; }

    struct Listed {
        uint32_t id;
        std::string title;
        std::string media;
    };
    // QueryList hands over each job through a callback with a context pointer, so the lambda
    // captures nothing and reaches the vector through that pointer. Title and media are copied
    // into strings, so the result stays valid when the queue changes afterwards.
    std::vector<Listed> List() {
        std::vector<Listed> out;
        QueryList(
            [](uint32_t id, const char* title, const CVTime&, const CVTime&, const char* media,
               void* context) {
                static_cast<std::vector<Listed>*>(context)->push_back({id, title, media});
            },
            &out);
        return out;
    }
};

// Runs the station's clocks by hand while it lives.
class ManualClock {
public:
    // The clock is set from whole seconds since the epoch, so tests should pass a moment that
    // falls on a full second if they compare it with the queue's time later.
    explicit ManualClock(const CVTime& now) {
        const auto seconds = std::chrono::seconds(now.GetGMTTimeT());
        plat::manual_clock::Enable(1000, std::chrono::system_clock::time_point(seconds));
    }
    // Runs also when a failed ASSERT leaves the test early, so the next test does not inherit the
    // stopped clock.
    ~ManualClock() { plat::manual_clock::Disable(); }
};

// Builds a schedule for the whole of 12 March 2024. Priority 0 puts a job ahead of those waiting,
// priority 1 behind them. The moment is split into a day number and hundredths of a second within
// that day: 02:00 becomes 720000.
BACKUP_SCHEDULE3 Job(const char* title, uint16_t priority, int32_t rotation = BACKUP_ROTATE_NONE,
                     const CVTime& moment = CVTime()) {
    BACKUP_SCHEDULE3 s = Schedule(title, CVTime(2024, 3, 12, 0, 0, 0, 0), CVTime(2024, 3, 13, 0, 0, 0, 0));
    s.wPriority = priority;
    s.lRotation = rotation;
    s.lMomentDay = moment.GetTotalDay();
    s.lMomentCsec = moment.GetCSecPDay();
    return s;
}

class JobQueueTest : public ::testing::Test {
protected:
    std::string JobFile() const { return "C:\\vdb\\Job.dat"; }
    // The queue is given the Windows path; the tests open the same file through its mapped path on
    // the host.
    std::filesystem::path LocalJobFile() const { return BackupStation::Local(JobFile()); }
    // Writes a 32-byte header with the magic at offset 0, the version at 12 and the record count
    // at 20, then zeroed record bytes. The count and the number of bytes are separate arguments so
    // that a header can promise more records than follow.
    void WriteJobFile(uint32_t magic, uint32_t version, uint32_t count, size_t recordBytes) {
        std::string bytes(32, '\0');
        plat::WriteLe32(bytes.data(), magic);
        plat::WriteLe32(bytes.data() + 12, version);
        plat::WriteLe32(bytes.data() + 16, 7);
        plat::WriteLe32(bytes.data() + 20, count);
        bytes += std::string(recordBytes, '\0');
        std::filesystem::create_directories(LocalJobFile().parent_path());
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement, before LoadFile opens it.
        std::ofstream(LocalJobFile(), std::ios::binary) << bytes;
    }

    // Declared before the manager so that the time zone and the temporary drives exist while the
    // manager is constructed and destroyed.
    BackupStation station;
    CBackupManager manager;
};

} // namespace

// The inner block ends the first queue's life before the second one loads, so what the second
// lists can come from nothing but the files.
TEST_F(JobQueueTest, TheJobFileKeepsTheQueueItsOrderAndItsDataAcrossARestart) {
    {
        TestJobQueue queue;
        queue.Prepare(JobFile(), &manager, nullptr);
        auto a = Job("A", 1);
        a.Media[0] = LocalMedium("Disk", "E:");
        a.Media[1].dwType = BACKUP_MEDIA_REMOTE;
        std::strcpy(a.Media[1].szName, "Server");
        std::strcpy(a.Media[1].szAddress, "10.0.0.7");
        a.Media[1].dwPort = 8090;
        std::strcpy(a.Media[1].szDrive, "D:");
        tagBACKUP_AVI_OPTIONS avi{};
        avi.dwStateSlot = 0x12345678; // an address of the client's process: never stored
        SetAviOptions(a, avi);
        tagBACKUP_DATA_EX data{};
        data.lKind = BACKUP_DATA_CAPTION;
        std::strcpy(data.szTemplate, "<NO> <TM>");
        ASSERT_EQ(queue.AddJob(&a, &data), 1);
        // A and B share priority 1 and keep the order in which they were added; C, added last with
        // priority 0, passes both.
        auto b = Job("B", 1);
        ASSERT_EQ(queue.AddJob(&b, nullptr), 1);
        auto c = Job("C", 0); // runs next
        ASSERT_EQ(queue.AddJob(&c, nullptr), 1);
        const auto listed = queue.List();
        ASSERT_EQ(listed.size(), 3u);
        EXPECT_EQ(listed[0].title, "C");
        EXPECT_EQ(listed[1].title, "A");
        EXPECT_EQ(listed[1].media, "Disk[E:] Server[10.0.0.7:8090/D: ");
        EXPECT_EQ(queue.SaveFile(), 1);
    }
    const std::string bytes = testing_support::TempStation::ReadFile(LocalJobFile());
    // The exact size shows that fixed-size records follow the header with nothing between or after
    // them.
    ASSERT_EQ(bytes.size(), 32u + 3 * sizeof(tagBACKUP_JOB));
    EXPECT_EQ(plat::ReadLe32(bytes.data()), CBackupCurrentJob::kMagic);
    EXPECT_EQ(plat::ReadLe32(bytes.data() + 12), CBackupCurrentJob::kVersion2);
    // Skipping the header and one record passes job C, which stands first, and lands in job A, the
    // one that was given AVI options. The offset depends on the record layout and has to follow
    // any change to it.
    EXPECT_EQ(plat::ReadLe32(bytes.data() + 32 + sizeof(tagBACKUP_JOB) + 4 + 2028), 0u); // the state slot
    // The name comes from DataFileName, which turns Job.dat into JobData.dat in the same folder.
    EXPECT_TRUE(std::filesystem::exists(BackupStation::Local("C:\\vdb\\JobData.dat")));

    TestJobQueue reloaded;
    reloaded.Prepare(JobFile(), &manager, nullptr);
    EXPECT_EQ(reloaded.LoadFile(), 1);
    const auto listed = reloaded.List();
    ASSERT_EQ(listed.size(), 3u);
    EXPECT_EQ(listed[0].title, "C");
    EXPECT_EQ(listed[1].title, "A");
    EXPECT_EQ(listed[2].title, "B");
    // Reading the files leaves them in place: a crash now loses no job.
    EXPECT_TRUE(std::filesystem::exists(LocalJobFile()));
    auto d = Job("D", 1);
    reloaded.AddJob(&d, nullptr);
    // The three stored jobs took ids 1 to 3, so D gets 4. Its priority of 1 puts it at the back,
    // where it is looked up.
    EXPECT_EQ(reloaded.List().back().id, 4u); // ids go on from the file's last id
}

TEST_F(JobQueueTest, AFirstGenerationJobFileIsConvertedAndWrittenBackInTheCurrentFormat) {
    std::string bytes(32, '\0');
    plat::WriteLe32(bytes.data(), CBackupCurrentJob::kMagic);
    plat::WriteLe32(bytes.data() + 12, CBackupCurrentJob::kVersion1);
    // The header carries 12 here, the higher of the two record ids written below.
    plat::WriteLe32(bytes.data() + 16, 12);
    plat::WriteLe32(bytes.data() + 20, 2);
    for (uint32_t id : {11u, 12u}) {
        tagBACKUP_JOB_V1 old{};
        old.dwJobId = id;
        auto head = Job(id == 11 ? "old one" : "old two", 1);
        // The first BACKUP_SCHEDULE_HEAD bytes are taken straight from a current schedule, so this
        // test relies on both generations sharing that part of the layout.
        std::memcpy(old.Schedule.byHead, &head, BACKUP_SCHEDULE_HEAD);
        // The old record keeps the first box in the first four engine bytes; after conversion the
        // same 3 is expected in lFirstBox.
        plat::WriteLe32(old.Schedule.byEngine, 3); // first box
        bytes.append(reinterpret_cast<const char*>(&old), sizeof old);
    }
    std::filesystem::create_directories(LocalJobFile().parent_path());
    std::ofstream(LocalJobFile(), std::ios::binary) << bytes;

    TestJobQueue queue;
    queue.Prepare(JobFile(), &manager, nullptr);
    ASSERT_EQ(queue.LoadFile(), 1);
    const auto listed = queue.List();
    ASSERT_EQ(listed.size(), 2u);
    EXPECT_EQ(listed[0].id, 11u);
    EXPECT_EQ(listed[1].title, "old two");
    ASSERT_EQ(queue.SaveFile(), 1);
    const std::string now = testing_support::TempStation::ReadFile(LocalJobFile());
    // The records were read in the old size and must now have the current one, so the length
    // proves a real conversion, not a copy of the input.
    ASSERT_EQ(now.size(), 32u + 2 * sizeof(tagBACKUP_JOB));
    EXPECT_EQ(plat::ReadLe32(now.data() + 12), CBackupCurrentJob::kVersion2);
    tagBACKUP_JOB job;
    std::memcpy(&job, now.data() + 32, sizeof job);
    EXPECT_EQ(job.Schedule.lFirstBox, 3);
    EXPECT_EQ(job.Schedule.lDataKind, 1001);
}

// A rejected file must survive unchanged, so the bytes are compared before and after loading as
// well as the return value and the job count.
TEST_F(JobQueueTest, DamagedJobFilesLoadNothingAndAreLeftAsTheyAre) {
    struct Case {
        const char* name;
        uint32_t magic;
        uint32_t version;
        uint32_t count;
        size_t recordBytes;
    };
    // Each row breaks one rule of the header or its records. In the second row the count says 3
    // while the bytes of a single record follow; in the third the count is the largest 32-bit
    // value and no record follows.
    const Case cases[] = {
        {"another magic", 0x12345678, CBackupCurrentJob::kVersion2, 1, sizeof(tagBACKUP_JOB)},
        {"a count the file cannot hold", CBackupCurrentJob::kMagic, CBackupCurrentJob::kVersion2, 3,
         sizeof(tagBACKUP_JOB)},
        {"a count beyond the queue's limit", CBackupCurrentJob::kMagic, CBackupCurrentJob::kVersion2,
         0xFFFFFFFF, 0},
        {"an unknown version", CBackupCurrentJob::kMagic, 0x00030000, 1, sizeof(tagBACKUP_JOB)},
        {"a short first-generation record", CBackupCurrentJob::kMagic, CBackupCurrentJob::kVersion1, 1, 100},
    };
    for (const Case& c : cases) {
        WriteJobFile(c.magic, c.version, c.count, c.recordBytes);
        const std::string before = testing_support::TempStation::ReadFile(LocalJobFile());
        // A new queue for each case, so that a job loaded by mistake in one case cannot show up in
        // the count of the next.
        TestJobQueue queue;
        queue.Prepare(JobFile(), &manager, nullptr);
        EXPECT_EQ(queue.LoadFile(), 0) << c.name;
        EXPECT_EQ(queue.GetJobCount(), 0u) << c.name;
        EXPECT_EQ(testing_support::TempStation::ReadFile(LocalJobFile()), before) << c.name;
    }
    // A file that does not exist gives the same answer as a damaged one: 0.
    TestJobQueue none;
    none.Prepare("C:\\vdb\\Missing.dat", &manager, nullptr);
    EXPECT_EQ(none.LoadFile(), 0);
}

// The last check was on 12 March at 23:00 and it is now 10:00 on the 13th. The job of 23:30 falls
// between the two but before midnight, so it is dropped; 01:00 and 09:59:55 are caught up; 11:00
// is still to come.
TEST_F(JobQueueTest, CatchUpStartsAtTheStartOfTheLocalDayAndReachesNow) {
    CBackupSchedule* schedules = manager.GetBackupSchedule();
    const auto yesterday = Job("yesterday 23:30", 1, BACKUP_ROTATE_NONE, CVTime(2024, 3, 12, 23, 30, 0, 0));
    const auto early = Job("today 01:00", 1, BACKUP_ROTATE_NONE, CVTime(2024, 3, 13, 1, 0, 0, 0));
    const auto justNow = Job("today 09:59:55", 1, BACKUP_ROTATE_NONE, CVTime(2024, 3, 13, 9, 59, 55, 0));
    const auto later = Job("today 11:00", 1, BACKUP_ROTATE_NONE, CVTime(2024, 3, 13, 11, 0, 0, 0));
    for (const auto* s : {&yesterday, &early, &justNow, &later})
        schedules->AddSchedule(s);
    const CVTime now(2024, 3, 13, 10, 0, 0, 0);
    ManualClock clock(now);

    TestJobQueue queue;
    queue.Prepare(JobFile(), &manager, nullptr);
    TestJobQueue::SaveTime(CVTime(2024, 3, 12, 23, 0, 0, 0)); // the last check was yesterday
    // The saved text is the day number, a bar and the hundredths of a second since midnight: 23
    // hours x 3600 x 100 = 8280000.
    EXPECT_EQ(CVUtil::GetRegValueString(plat::Hive::LocalMachine, "software\\zer4\\settings", "lastsavetime"),
              std::to_string(CVTime(2024, 3, 12, 0, 0, 0, 0).GetTotalDay()) + "|8280000");
    ASSERT_EQ(queue.LastTimeProcess(), 1);
    const auto listed = queue.List();
    ASSERT_EQ(listed.size(), 2u);
    EXPECT_EQ(listed[0].title, "today 01:00");
    EXPECT_EQ(listed[1].title, "today 09:59:55");
    // Catching up moves the last check to the present, so a later check that starts from it does
    // not cover the same hours again.
    EXPECT_EQ(queue.LastCheck(), now);

    // Without a saved time the last check is the start of the day and nothing is caught up.
    CVUtil::SetRegValue(plat::Hive::LocalMachine, "software\\zer4\\settings", "lastsavetime", "garbage");
    TestJobQueue fresh;
    fresh.Prepare(JobFile(), &manager, nullptr);
    ASSERT_EQ(fresh.LastTimeProcess(), 1);
    // The schedules of 01:00 and 09:59:55 are still in the manager, so an empty queue shows that
    // an unreadable time is not treated as a long absence.
    EXPECT_EQ(fresh.GetJobCount(), 0u);
    EXPECT_EQ(fresh.LastCheck(), CVTime(2024, 3, 13, 0, 0, 0, 0));
}

TEST_F(JobQueueTest, DueSchedulesBecomeJobsInTheirCurrentPeriod) {
    CBackupSchedule* schedules = manager.GetBackupSchedule();
    // Monthly on the 13th at 02:00, backing up the day before the moment's 2 hours.
    BACKUP_SCHEDULE3 monthly =
        Schedule("monthly", CVTime(2024, 1, 12, 0, 0, 0, 0), CVTime(2024, 1, 13, 0, 0, 0, 0));
    monthly.lRotation = BACKUP_ROTATE_MONTHLY;
    monthly.wPriority = 1; // each goes behind the jobs before it
    const CVTime moment(2024, 1, 13, 2, 0, 0, 0);
    monthly.lMomentDay = moment.GetTotalDay();
    monthly.lMomentCsec = moment.GetCSecPDay();
    schedules->AddSchedule(&monthly);
    // The copy keeps the time of day, 02:00, and the backed-up range; the title, the rotation and
    // the day of the moment are replaced.
    auto weekly = monthly;
    std::strcpy(weekly.szTitle, "weekly");
    weekly.lRotation = BACKUP_ROTATE_WEEKLY;
    // 28 February 2024 is a Wednesday, like 13 March, so the weekly schedule falls due on the same
    // day as the monthly one.
    const CVTime wednesday(2024, 2, 28, 2, 0, 0, 0);
    weekly.lMomentDay = wednesday.GetTotalDay();
    schedules->AddSchedule(&weekly);

    TestJobQueue queue;
    queue.Prepare(JobFile(), &manager, nullptr);
    const CVTime now(2024, 3, 13, 2, 0, 5, 0); // a Wednesday
    int found = 0;
    // The window reaches back 1000 hundredths, ten seconds, from 02:00:05 to 01:59:55, so the
    // moment of 02:00:00 lies inside it.
    ASSERT_EQ(queue.ScheduleCheck(now, now - 1000, &found), 1);
    // A flag, not a count: it is 1 although two schedules became jobs.
    EXPECT_EQ(found, 1);
    const auto listed = queue.List();
    ASSERT_EQ(listed.size(), 2u);
    EXPECT_EQ(listed[0].title, "monthly");
    EXPECT_EQ(listed[1].title, "weekly");

    BACKUP_SCHEDULE3 moved = monthly;
    // Changes the schedule it is given, so it works on a copy. Moment, start and end each move 60
    // days, from January to March, which keeps the length of the range and its distance from the
    // moment.
    TestJobQueue::BackupTimeChange(now, now - 1000, &moved);
    EXPECT_EQ(CVTime(moved.lMomentDay, moved.lMomentCsec), CVTime(2024, 3, 13, 2, 0, 0, 0));
    EXPECT_EQ(CVTime(moved.lEndDay, moved.lEndCsec), CVTime(2024, 3, 13, 0, 0, 0, 0));
    EXPECT_EQ(CVTime(moved.lStartDay, moved.lStartCsec), CVTime(2024, 3, 12, 0, 0, 0, 0));
    BACKUP_SCHEDULE3 once = monthly;
    once.lRotation = BACKUP_ROTATE_NONE;
    // A schedule without rotation has no current period to move to, so its January moment stays.
    TestJobQueue::BackupTimeChange(now, now - 1000, &once);
    EXPECT_EQ(CVTime(once.lMomentDay, once.lMomentCsec), moment);
}

TEST_F(JobQueueTest, TheFirstJobGoesToAFreeBackupThreadOnly) {
    // The windows outlive the thread and the queue that post to them.
    RecordingWindow threadMonitor;
    RecordingWindow queueMonitor;
    TestBackupThread thread;
    thread.SetMonitorHandle(&threadMonitor);
    // Declared after the backup thread whose pointer it keeps, so the queue is destroyed first.
    TestJobQueue queue;
    queue.Prepare(JobFile(), &manager, &thread);
    queue.SetMonitorHandle(&queueMonitor);
    auto first = Job("first", 1);
    auto second = Job("second", 1);
    queue.AddJob(&first, nullptr);
    queue.AddJob(&second, nullptr);
    int started = 0;
    ASSERT_EQ(queue.JobCheck(&started), 1);
    EXPECT_EQ(started, 1);
    // The job handed over leaves the queue at once; it does not wait there until its backup has
    // ended.
    EXPECT_EQ(queue.GetJobCount(), 1u);
    EXPECT_EQ(queue.List()[0].title, "second");
    // WaitFor searches the messages already recorded as well as new ones, so it does not matter
    // whether the thread posts before or after this line.
    EXPECT_TRUE(threadMonitor.WaitFor({WM_BACKUP_STATE, BACKUP_STATE_REQUESTED, 0}));
    EXPECT_TRUE(queueMonitor.WaitFor({WM_BACKUP_QUEUE_CHANGED, 1, 0}));
    // While the thread is busy the next job waits; the job has no medium, so the thread soon ends
    // it, and once the monitor has heard that, the next one goes.
    ASSERT_TRUE(threadMonitor.WaitFor({WM_BACKUP_STATE, BACKUP_STATE_IDLE, 0}));
    // Cleared so that the 1 expected below must come from the second call and is not left over
    // from the first.
    started = 0;
    ASSERT_EQ(queue.JobCheck(&started), 1);
    EXPECT_EQ(started, 1);
    EXPECT_EQ(queue.GetJobCount(), 0u);
}

TEST_F(JobQueueTest, TheScheduleThreadAcknowledgesAPauseAndEndsOnDestroy) {
    TestBackupThread thread;
    CBackupCurrentJob queue;
    EXPECT_TRUE(queue.IsFinished());
    // Unlike Prepare in the other tests, this starts the real schedule thread, so from here until
    // Destroy the queue is shared between two threads.
    ASSERT_EQ(queue.Create(JobFile().c_str(), &manager, &thread, nullptr, nullptr), 1);
    // Pause reports 1 for both directions, once for stopping the thread and once for letting it go
    // on; the job is added after it has been released.
    EXPECT_EQ(queue.Pause(1), 1);
    EXPECT_EQ(queue.Pause(0), 1);
    auto job = Job("immediately", 0);
    EXPECT_EQ(queue.AddImmediatelyBackup(&job, nullptr), 1);
    // The checks below come after Destroy because by then the schedule thread has ended and can no
    // longer change the queue.
    queue.Destroy();
    EXPECT_TRUE(queue.IsFinished());
    EXPECT_EQ(queue.GetJobCount(), 0u);
    // The thread wrote the queue when it started: the job file exists in the current format.
    EXPECT_TRUE(std::filesystem::exists(LocalJobFile()));
}
