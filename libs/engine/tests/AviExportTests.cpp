// Local AVI exports of the backup thread: part names, a store's range exported and read back with
// libavformat, the fixed name of 320 x 240 exports, failures that send the backup to the next
// medium, and the caption's text and places.
#include "libs/engine/AviBackupMaker.h"
#include "libs/engine/BackupCurrentJob.h"
#include "libs/engine/DiskSpace.h"
#include "libs/engine/SeqBmpSource.h"
#include "libs/engine/tests/BackupTestSupport.h"
#include "platform/videodb/VUtil.h"
#include "testing/AviReadBack.h"

#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <mutex>
#include <set>
#include <thread>

using namespace backup_test;
using namespace recovery_test;

namespace {

constexpr long kIndexSize = 4096 + 400 * 64;
constexpr long kDataSize = 4096 + 2 * 1024 * 1024;
const CVTime kBase(2024, 3, 13, 10, 0, 0, 0);

using AviInfo = testing_support::AviReadBack;

AviInfo ReadAvi(const std::filesystem::path& file) {
    return testing_support::ReadAviFile(file);
}

std::vector<std::filesystem::path> AviFiles(const std::filesystem::path& folder) {
    std::vector<std::filesystem::path> out;
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(folder, ec))
        if (e.path().extension() == ".avi")
            out.push_back(e.path());
    std::sort(out.begin(), out.end());
    return out;
}

tagBACKUP_AVI_OPTIONS AviOptions(const char* compressor, uint32_t mask, int split) {
    tagBACKUP_AVI_OPTIONS o{};
    o.dwAviFlag = 1;
    o.dwCameraMask = mask;
    o.dwStreamType = BACKUP_STREAM_VIDEO;
    o.dwFccHandler = 0x4356534D; // "MSVC"
    std::strncpy(o.szCompressor, compressor, sizeof o.szCompressor - 1);
    o.lSplitMinutes = split;
    return o;
}

class AviExportTest : public ::testing::Test {
protected:
    // Camera 0: a picture every half second for 150 s, a second of sound every 2 s; camera 1 has
    // no frame in the store unless asked for, and then the same pictures.
    void MakeStore(bool secondCamera = false) {
        store = std::make_unique<StoreBuilder>("C:\\vdb\\SITE", 4, kIndexSize, kDataSize);
        ASSERT_TRUE(store->ok);
        CameraStream camera(0, 176, 144, 10);
        CameraStream other(1, 176, 144, 10);
        const std::vector<uint8_t> sound(1625, 0x44);
        for (int i = 0; i < 300; ++i) {
            auto f = camera.Next(kBase + i * 50, i % 4 == 0 ? &sound : nullptr);
            if (i % 4 == 0)
                f->GetIndex()->byAudioFormat = 1;
            ASSERT_TRUE(store->Put(f.get()));
            if (secondCamera) {
                auto g = other.Next(kBase + i * 50 + 1);
                ASSERT_TRUE(store->Put(g.get()));
            }
        }
        store->Finish();
    }
    long Run(const BACKUP_SCHEDULE3& schedule, const tagBACKUP_DATA_EX* data = nullptr) {
        thread.SetMonitorHandle(&monitor);
        thread.SetProgressWindow(&progress);
        thread.Init(&owner, nullptr, store->List(), store->Index(), "C:\\vdb\\SITE", &kSite, 1001, &site, 1);
        thread.StartBackup(&schedule, data);
        // The backup thread runs at the lowest priority, and so do the export's threads it starts:
        // on a busy machine they get little of a processor. The wait goes on while the export
        // moves through the store's frames and gives up only when it has stood still for a whole
        // wait.
        CVTime reached = thread.GetTimeFrameCurrent();
        while (!monitor.WaitFor({WM_BACKUP_STATE, BACKUP_STATE_IDLE, 0})) {
            const CVTime now = thread.GetTimeFrameCurrent();
            if (now == reached)
                return -1;
            reached = now;
        }
        return 0;
    }
    int ExportsSeen() const {
        int n = 0;
        for (const Message& m : progress.Messages())
            n += m == Message{WM_AVI_EXPORT, 1, 0};
        return n;
    }

    BackupStation station;
    std::unique_ptr<StoreBuilder> store;
    RecordingWindow owner;
    RecordingWindow monitor;
    RecordingWindow progress;
    TestBackupThread thread;
    CVIFManager site;
};

} // namespace

TEST_F(AviExportTest, AStoresRangeBecomesOneFileAMinuteThatReadsBack) {
    MakeStore();
    auto schedule = Schedule("avi", kBase, kBase + 15000);
    schedule.Media[0] = LocalMedium("Disk", "E:");
    SetAviOptions(schedule, AviOptions("Microsoft Video 1", 0x3, 1));
    ASSERT_EQ(Run(schedule), 0);

    const auto folder = BackupStation::Local("E:\\vdb\\BACKUP_AVI\\" + CVUtil::SUIDToString(&kSite));
    const auto files = AviFiles(folder);
    // 150 s are two whole minutes: two parts of camera 1; camera 2 had nothing to export.
    ASSERT_EQ(files.size(), 2u);
    EXPECT_EQ(files[0].filename(), "03132024-100000~03132024-100100 [01].avi");
    EXPECT_EQ(files[1].filename(), "03132024-100100~03132024-100200 [01].avi");
    for (const auto& file : files) {
        const AviInfo avi = ReadAvi(file);
        EXPECT_EQ(avi.streams, 2) << file;
        EXPECT_EQ(avi.width, 176);
        EXPECT_EQ(avi.height, 144);
        // A minute at 30 pictures a second; the recorded pictures are half a second apart.
        EXPECT_NEAR(avi.videoFrames, 1800, 30) << file;
        EXPECT_NEAR(avi.seconds, 60.0, 1.0) << file;
        EXPECT_GE(avi.audioBytes, 10 * 1625) << file;
    }
    EXPECT_EQ(progress.Messages(), (std::vector<Message>{{WM_AVI_EXPORT, 1, 0}, {WM_AVI_EXPORT, 2, 0}}));
    EXPECT_TRUE(thread.States().empty());
}

// A frame dated by a site clock that reset itself 44 years back opens a part of 2024: its place on
// the part's time line is taken without overflow (the part's start), and the part goes on.
TEST_F(AviExportTest, AFrameFromAClockThatResetItselfDecadesBackTakesThePartsStart) {
    MakeStore();
    thread.Init(&owner, nullptr, store->List(), store->Index(), "C:\\vdb\\SITE", &kSite, 1001, &site, 1);
    CAviBackupMaker maker;
    maker.Bind(AviOptions("Microsoft Video 1", 0x1, 1), &thread);
    maker.SetWidth(176);
    maker.SetHeight(144);
    const CVTime reset(1980, 3, 13, 10, 0, 0, 0);
    _SFrameAvi* frame = thread.GetSFrameAvi();
    frame->dwDay = static_cast<uint32_t>(reset.GetTotalDay());
    frame->dwCSec = static_cast<uint32_t>(reset.GetCSecPDay());
    frame->dwCamera = 0;
    maker.CarriedPicture().assign(176 * 144 * 3, 0x40);
    maker.SetCarriedFrame(true);
    SYSTEMTIME start{}, end{};
    kBase.GetGMTSystemTime(&start);
    (kBase + 6000).GetGMTSystemTime(&end);
    CSeqBmpSource source(&maker, start, end, 60);
    const uint8_t* picture = nullptr;
    ASSERT_EQ(static_cast<plat::media::AviSource&>(source).FillVideoSample(picture),
              plat::media::AviSource::Fill::Deliver);
    EXPECT_EQ(source.GetTimeline().Position(), 0);
    EXPECT_FALSE(maker.HasCarriedFrame());
}

TEST_F(AviExportTest, TheFixedNameGoesToTheFirstFileAndTheOthersGetFreeNames) {
    MakeStore();
    auto schedule = Schedule("save", kBase, kBase + 15000);
    schedule.Media[0] = LocalMedium("Disk", "E:");
    std::strcpy(schedule.szAviTarget, "E:\\save\\BackupA.avi");
    SetAviOptions(schedule, AviOptions("Microsoft Video 1", 0x1, 1));
    tagBACKUP_DATA_EX data{};
    data.lKind = BACKUP_DATA_FIXED_320;
    ASSERT_EQ(Run(schedule, &data), 0);
    const auto files = AviFiles(BackupStation::Local("E:\\save"));
    ASSERT_EQ(files.size(), 2u);
    EXPECT_EQ(files[0].filename(), "BackupA ( 00 ).avi");
    EXPECT_EQ(files[1].filename(), "BackupA.avi");
    const AviInfo first = ReadAvi(files[1]);
    EXPECT_EQ(first.width, 320);
    EXPECT_EQ(first.height, 240);
    EXPECT_TRUE(owner.WaitFor({WM_BACKUP_AVI_DONE, 0, 0}));

    // A second export to the fixed name keeps the first one's files as they are: its own get the
    // next free names.
    const std::string before = testing_support::TempStation::ReadFile(files[1]);
    monitor.Clear();
    ASSERT_EQ(Run(schedule, &data), 0);
    const auto both = AviFiles(BackupStation::Local("E:\\save"));
    ASSERT_EQ(both.size(), 4u);
    EXPECT_EQ(both[1].filename(), "BackupA ( 01 ).avi");
    EXPECT_EQ(both[2].filename(), "BackupA ( 02 ).avi");
    EXPECT_TRUE(testing_support::TempStation::ReadFile(files[1]) == before);
    EXPECT_EQ(ReadAvi(both[1]).width, 320);
}

TEST_F(AviExportTest, ExportsChoosingAFreeNameAtOnceNeverGetTheSameOne) {
    // Exports of the same range into one folder (two sessions' makers, two programs) choose their
    // names at the same moment: each gets its own, and none is a name a file already holds.
    const std::string taken = "E:\\clips\\clip [01].avi";
    CVThreadBackup::StringToDirectory(taken, 0);
    std::ofstream(BackupStation::Local(taken)) << "kept";
    constexpr int kExports = 8;
    std::vector<std::string> names(kExports, taken);
    std::atomic<int> ready{0};
    std::vector<std::thread> exports;
    for (int i = 0; i < kExports; ++i)
        exports.emplace_back([&, i] {
            ++ready;
            while (ready.load() < kExports)
                std::this_thread::yield();
            CVThreadBackup::GetAppropriateFilename(names[static_cast<size_t>(i)]);
        });
    for (auto& t : exports)
        t.join();
    EXPECT_EQ(std::set<std::string>(names.begin(), names.end()).size(), names.size());
    for (const auto& name : names)
        EXPECT_NE(name, taken);
    EXPECT_EQ(testing_support::TempStation::ReadFile(BackupStation::Local(taken)), "kept");
}

TEST_F(AviExportTest, AnExportThatWritesNothingSendsTheBackupToTheNextMedium) {
    MakeStore();
    struct Case {
        const char* name;
        const char* compressor;
        bool chosen;
        int exports;
    };
    const Case cases[] = {
        {"no such compressor", "No Such Compressor", true, 2},
        {"no compressor chosen", "Microsoft Video 1", false, 0},
    };
    for (const Case& c : cases) {
        progress.Clear();
        monitor.Clear();
        auto schedule = Schedule("avi", kBase, kBase + 15000);
        schedule.Media[0] = LocalMedium("First", "E:");
        schedule.Media[1] = LocalMedium("Second", "F:");
        auto options = AviOptions(c.compressor, 0x1, 1);
        if (!c.chosen)
            options.dwFccHandler = 0;
        SetAviOptions(schedule, options);
        ASSERT_EQ(Run(schedule), 0) << c.name;
        // Each medium was tried in turn; neither holds a file.
        EXPECT_EQ(ExportsSeen(), c.exports) << c.name;
        EXPECT_TRUE(
            AviFiles(BackupStation::Local("E:\\vdb\\BACKUP_AVI\\" + CVUtil::SUIDToString(&kSite))).empty());
        EXPECT_TRUE(
            AviFiles(BackupStation::Local("F:\\vdb\\BACKUP_AVI\\" + CVUtil::SUIDToString(&kSite))).empty());
    }
}

TEST_F(AviExportTest, AStopEndsTheCameraBeingExportedAndTheNextCameraIsStillExported) {
    MakeStore(true);
    std::thread stopper;
    std::atomic<bool> launched{false};
    // The export's source asks its drive for room ("E:\\") at its first picture: the operator
    // presses Stop right then, from another thread, while camera 1's maker runs.
    brevin::SetDiskSpaceProbe([&](const char* drive, long* total, long* freeMb) {
        *total = 200000;
        *freeMb = 100000;
        if (std::string(drive) == "E:\\" && !launched.exchange(true)) {
            stopper = std::thread([&] { thread.StopBackup(); });
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
            while (!thread.MakerStopRequested() && std::chrono::steady_clock::now() < deadline)
                std::this_thread::yield();
        }
        return 0L;
    });
    auto schedule = Schedule("avi", kBase, kBase + 15000);
    schedule.Media[0] = LocalMedium("First", "E:");
    schedule.Media[1] = LocalMedium("Second", "F:");
    SetAviOptions(schedule, AviOptions("Microsoft Video 1", 0x3, 1));
    const long ran = Run(schedule);
    if (stopper.joinable())
        stopper.join();
    brevin::SetDiskSpaceProbe({});
    ASSERT_EQ(ran, 0);
    ASSERT_TRUE(launched.load());
    const auto files = AviFiles(BackupStation::Local("E:\\vdb\\BACKUP_AVI\\" + CVUtil::SUIDToString(&kSite)));
    // The running part of camera 1 ends with what it has and its later part is not started;
    // camera 2 is exported whole (two minutes); no other medium is started.
    std::vector<std::filesystem::path> first, second;
    for (const auto& f : files)
        (f.filename().string().find("[01]") != std::string::npos ? first : second).push_back(f);
    EXPECT_LE(first.size(), 1u);
    ASSERT_EQ(second.size(), 2u) << "the camera after the stopped one was not exported";
    for (const auto& f : second) {
        EXPECT_NE(f.filename().string().find("[02]"), std::string::npos) << f;
        EXPECT_NEAR(ReadAvi(f).videoFrames, 1800, 30) << f;
    }
    EXPECT_FALSE(std::filesystem::exists(BackupStation::Local("F:\\vdb")));
    EXPECT_EQ(ExportsSeen(), 1);
}

TEST_F(AviExportTest, PartsAreNamedByTheirTimesOrByTheTargetAndNeverOverwrite) {
    MakeStore();
    CAviBackupMaker maker;
    maker.Bind(AviOptions("Microsoft Video 1", 1, 5), &thread);
    const int64_t start = kBase.GetGMTTimeT();
    const std::string folder = "E:\\vdb\\BACKUP_AVI\\SITE";
    thread.BackupInitInfo(folder, kBase, kBase + 72000, 0);
    EXPECT_EQ(maker.PartFileName(1, 3, 2, start + 300, start + 600),
              folder + "\\03132024-100500~03132024-101000 [02].avi");

    std::strcpy(thread.m_Schedule.szAviTarget, "E:\\clips\\clip.avi");
    thread.BackupInitInfo("E:\\clips\\clip.avi", kBase, kBase + 72000, 0);
    EXPECT_EQ(maker.PartFileName(0, 2, 1, start, start + 300), "E:\\clips\\clip 0of2  [01].avi");
    EXPECT_EQ(maker.PartFileName(1, 2, 1, start + 300, start + 600), "E:\\clips\\clip 1of2  [01].avi");
    EXPECT_EQ(maker.PartFileName(0, 1, 1, start, start + 300), "E:\\clips\\clip [01].avi");

    // An existing name, and its first free form, are both taken: the next free one is used.
    std::ofstream(BackupStation::Local("E:\\clips\\clip [01].avi")) << "x";
    std::ofstream(BackupStation::Local("E:\\clips\\clip [01] ( 00 ).avi")) << "x";
    EXPECT_EQ(maker.PartFileName(0, 1, 1, start, start + 300), "E:\\clips\\clip [01] ( 01 ).avi");

    // A split of no minutes makes nothing.
    maker.SetSplitMinutes(0);
    EXPECT_EQ(maker.MakeParts(1), 1);
    EXPECT_TRUE(maker.HasFailedHard());
    EXPECT_EQ(maker.GetFilesMade(), 0);
}

TEST(AviCaption, TextAndPlacesFollowTheBackupData) {
    const SYSTEMTIME t{2024, 3, 3, 13, 9, 5, 7, 0};
    tagBACKUP_DATA_EX none{};
    none.lKind = BACKUP_DATA_NONE;
    int kind = 0;
    EXPECT_EQ(CSeqBmpSource::MakeCaptionText(none, 2, t, &kind), "[03][Wed Mar 13 2024][09:05:07]");
    EXPECT_EQ(kind, 2);

    tagBACKUP_DATA_EX own{};
    own.lKind = BACKUP_DATA_CAPTION;
    own.lPositionKind = 9;
    own.wCaptionX = 40;
    own.wCaptionY = 50;
    std::strcpy(own.szTemplate, "%s%n <NC> <NO>");
    std::strcpy(own.szCameraText[2], "Gate");
    EXPECT_EQ(CSeqBmpSource::MakeCaptionText(own, 2, t, &kind), "%s%n Gate 03");
    EXPECT_EQ(kind, 9);

    struct Case {
        int kind;
        int x;
        int y;
    };
    const int w = 60;
    const Case cases[] = {{9, 318 - w, 112},
                          {1, 40, 50},
                          {3, 10, 112},
                          {4, 10, 220},
                          {5, (320 - w) / 2 - 2, 8},
                          {7, (320 - w) / 2 - 2, 220},
                          {8, 318 - w, 8},
                          {10, 318 - w, 220},
                          {0, 10, 8},
                          {2, 10, 8}};
    for (const Case& c : cases) {
        int x = 0;
        int y = 0;
        CSeqBmpSource::CaptionPosition(c.kind, w, own, &x, &y);
        EXPECT_EQ(x, c.x) << c.kind;
        EXPECT_EQ(y, c.y) << c.kind;
    }
}

namespace {

// The job queue's steps without its schedule thread: the test hands each job to the backup thread
// when the thread is free, as the schedule thread would.
class ExportJobQueue : public CBackupCurrentJob {
public:
    explicit ExportJobQueue(CVThreadBackup* thread) { m_pBackupThread = thread; }
    using CBackupCurrentJob::AddJob;
    using CBackupCurrentJob::JobCheck;
};

// Asks the backup thread to stop from a thread of its own, as the operator's Stop does, whenever
// the export's source has been told to.
class Stopper {
public:
    explicit Stopper(CVThreadBackup& thread)
        : m_worker([this, &thread] {
              std::unique_lock lock(m_lock);
              for (;;) {
                  m_changed.wait(lock, [&] { return m_pending || m_done; });
                  if (m_done)
                      return;
                  m_pending = false;
                  lock.unlock();
                  thread.StopBackup();
                  lock.lock();
                  ++m_stops;
                  m_changed.notify_all();
              }
          }) {}
    ~Stopper() {
        {
            std::lock_guard guard(m_lock);
            m_done = true;
        }
        m_changed.notify_all();
        m_worker.join();
    }
    void Request() {
        std::lock_guard guard(m_lock);
        m_pending = true;
        m_changed.notify_all();
    }
    // Waits until count stops have returned.
    bool WaitForStops(int count) {
        std::unique_lock lock(m_lock);
        return m_changed.wait_for(lock, std::chrono::milliseconds(kWaitMs), [&] { return m_stops >= count; });
    }

private:
    std::mutex m_lock;
    std::condition_variable m_changed;
    bool m_pending = false;
    bool m_done = false;
    int m_stops = 0;
    std::thread m_worker;
};

} // namespace

TEST_F(AviExportTest, ManyExportsOfBothPrioritiesSomeStoppedMidWayAllEndAndLeaveWholeFiles) {
    // A bounded stress of the export's start and end: jobs of both priorities through the queue,
    // all over the same range into the same folders, two cameras, every third job stopped from
    // another thread after a number of its file's seconds that differs from job to job (inside a
    // part, at a camera's change). Each job must end (its idle message comes); a job that ran to its
    // end leaves its cameras' files whole, a stopped one at most those, readable; and no job
    // changes or removes a file an earlier one left. Under the sanitizer builds this is the run that
    // would show a fault in a maker's or a graph's teardown.
    MakeStore(true);
    constexpr int kJobs = 12;
    ExportJobQueue queue(&thread);
    const auto timeFolder = BackupStation::Local("E:\\vdb\\BACKUP_AVI\\" + CVUtil::SUIDToString(&kSite));
    const auto targetFolder = BackupStation::Local("E:\\jobs");
    for (int i = 0; i < kJobs; ++i) {
        // A range of a minute and two seconds: one whole minute, so one part of each camera.
        auto schedule = Schedule(("export " + std::to_string(i)).c_str(), kBase, kBase + 6200);
        schedule.wPriority = static_cast<uint16_t>(i % 2);
        schedule.Media[0] = LocalMedium("Disk", "E:");
        // Some jobs name their file, some of those the fixed name of 320 x 240 exports; the others
        // get names of their range's times, the same for every job.
        if (i % 4 == 1)
            std::snprintf(schedule.szAviTarget, sizeof schedule.szAviTarget, "E:\\jobs\\job%02d.avi", i);
        if (i % 4 == 3)
            std::snprintf(schedule.szAviTarget, sizeof schedule.szAviTarget, "E:\\jobs\\BackupA.avi");
        SetAviOptions(schedule, AviOptions("Microsoft Video 1", 0x3, 1));
        tagBACKUP_DATA_EX data{};
        data.lKind = i % 4 == 3 ? BACKUP_DATA_FIXED_320 : BACKUP_DATA_NONE;
        ASSERT_EQ(queue.AddJob(&schedule, &data), 1);
    }
    // Jobs of priority 0 run next (the latest first), the others after every waiting job.
    const std::vector<int> order = {10, 8, 6, 4, 2, 0, 1, 3, 5, 7, 9, 11};

    Stopper stopper(thread);
    std::atomic<int> stopAfter{0}; // seconds of file time after which the running job is stopped
    std::atomic<int> probes{0};
    brevin::SetDiskSpaceProbe([&](const char* drive, long* total, long* freeMb) {
        *total = 200000;
        *freeMb = 100000;
        // The source asks its drive's root once a second of the file's time line.
        if (std::string(drive) == "E:\\" && stopAfter.load() > 0 && ++probes == stopAfter.load())
            stopper.Request();
        return 0L;
    });
    // Whatever ends the test, the thread is ended before the stopper and the probe go.
    struct EndFirst {
        TestBackupThread& thread;
        ~EndFirst() {
            thread.EndThread();
            brevin::SetDiskSpaceProbe({});
        }
    } endFirst{thread};
    thread.SetMonitorHandle(&monitor);
    thread.SetProgressWindow(&progress);
    thread.Init(&owner, nullptr, store->List(), store->Index(), "C:\\vdb\\SITE", &kSite, 1001, &site, 1);

    auto allFiles = [&] {
        std::vector<std::filesystem::path> files = AviFiles(timeFolder);
        const auto targets = AviFiles(targetFolder);
        files.insert(files.end(), targets.begin(), targets.end());
        return files;
    };
    // Every file left so far, with its bytes as its job left them.
    std::map<std::filesystem::path, std::string> left;
    int stops = 0;
    for (int n = 0; n < kJobs; ++n) {
        const int job = order[static_cast<size_t>(n)];
        const bool stopped = n % 3 == 2;
        probes.store(0);
        stopAfter.store(stopped ? 1 + (n * 17) % 90 : 0);
        monitor.Clear();
        int started = 0;
        ASSERT_EQ(queue.JobCheck(&started), 1);
        ASSERT_EQ(started, 1) << "job " << job;
        // Waited for as Run waits: as long as the export moves through the store's frames.
        CVTime reached = thread.GetTimeFrameCurrent();
        while (!monitor.WaitFor({WM_BACKUP_STATE, BACKUP_STATE_IDLE, 0})) {
            const CVTime now = thread.GetTimeFrameCurrent();
            ASSERT_FALSE(now == reached) << "job " << job << " stands still";
            reached = now;
        }
        const char* title = thread.ReferBackupSchedule()->szTitle;
        EXPECT_EQ(std::string(title, strnlen(title, sizeof thread.ReferBackupSchedule()->szTitle)),
                  "export " + std::to_string(job));
        if (stopped && probes.load() >= stopAfter.load()) {
            ASSERT_TRUE(stopper.WaitForStops(++stops)) << "job " << job;
        }

        // The files this job left are the new ones.
        std::vector<std::filesystem::path> made;
        for (const auto& file : allFiles())
            if (!left.count(file))
                made.push_back(file);
        const bool fixed = job % 4 == 3;
        const std::string own = job % 4 == 1 ? "job" + std::to_string(100 + job).substr(1) + " [0"
                                : fixed      ? "BackupA"
                                             : "03132024-100000~03132024-100100 [0";
        if (stopped)
            EXPECT_LE(made.size(), 2u) << "job " << job;
        else
            EXPECT_EQ(made.size(), 2u) << "job " << job;
        for (const auto& file : made) {
            EXPECT_EQ(file.filename().string().rfind(own, 0), 0u) << "job " << job << ": " << file;
            EXPECT_EQ(file.parent_path(), job % 4 == 1 || fixed ? targetFolder : timeFolder) << file;
            const AviInfo avi = ReadAvi(file);
            EXPECT_TRUE(avi.opened) << file;
            EXPECT_EQ(avi.width, fixed ? 320 : 176) << file;
            EXPECT_GE(avi.videoFrames, 1) << file;
            // A job that ran to its end wrote each camera's whole minute.
            if (!stopped) {
                EXPECT_NEAR(avi.videoFrames, 1800, 30) << file;
            }
            left[file] = testing_support::TempStation::ReadFile(file);
        }
    }
    EXPECT_EQ(queue.GetJobCount(), 0u);

    // Every file is there as its own job left it: no export wrote over or removed another's.
    const auto files = allFiles();
    EXPECT_EQ(files.size(), left.size());
    for (const auto& [file, bytes] : left)
        EXPECT_TRUE(testing_support::TempStation::ReadFile(file) == bytes)
            << file << " changed after its job";
}
