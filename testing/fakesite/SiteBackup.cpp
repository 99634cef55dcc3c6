/*
 * Plays the site's side of a backup: jobs wait in a queue and one worker thread takes them in
 * order. For each, RunJob finds the boxes with video in the period, writes them again into a
 * temporary folder and lets the engine's backup thread send that folder to the station through a
 * transfer client. Outcomes are kept for the tests, and a finished set is also announced to the
 * station. m_lock guards the queue, the busy and ending flags and the outcomes, and is not held
 * while a job does its work, apart from short looks at m_ending.
 */
#include "testing/fakesite/SiteBackup.h"

#include "libs/engine/BackupData.h"
#include "libs/engine/EngineWindow.h"
#include "libs/engine/VThreadBackup.h"
#include "libs/filetransfer/ferrow/VFTClientSocket.h"
#include "libs/filetransfer/ferrow/VFileTransClientMain.h"
#include "platform/base/Event.h"
#include "platform/base/PortTable.h"
#include "platform/storerecords/VFrame2.h"
#include "platform/tools/VTime.h"
#include "platform/videodb/BoxManagerWriter2.h"
#include "platform/videodb/VUtil.h"
#include "platform/videodb/VdbFormat.h"
#include "testing/fakesite/AlarmPush.h"
#include "testing/fakesite/RecordedStore.h"

#include <atomic>
#include <cstdio>
#include <cstring>
#include <unistd.h>

namespace fakesite {
namespace {

// The site's store as the box walk of a folder of numbered boxes reads it.
constexpr long kFolderMode = 1003;
// How long a job may take before the site gives it up.
constexpr uint32_t kJobLimitMs = 10 * 60 * 1000;
// A running job looks at the end flag once a slice, so this is about how long the wait loop can
// take to notice that the site is ending.
constexpr uint32_t kWaitSliceMs = 100;

int64_t KeyOf(const CVTime& t) {
    return int64_t(t.GetTotalDay()) * CVTime::kCSecPerDay + t.GetCSecPDay();
}

// The engine's notices to the monitor window: the job has ended when the thread is idle again.
class JobMonitor : public CEngineWindow {
public:
    void PostMessage(uint32_t message, uintptr_t wParam, intptr_t) override {
        if (message == WM_BACKUP_STATE && wParam == BACKUP_STATE_IDLE)
            ended.Set();
    }
    // Both kinds of notice are handled at once on the caller's thread; nothing is queued.
    void SendMessage(uint32_t message, uintptr_t wParam, intptr_t lParam) override {
        PostMessage(message, wParam, lParam);
    }
    plat::Event ended{false, false};
};

class SiteBackupThread : public CVThreadBackup {
public:
    // Stops the thread while this class's members still exist, since its callbacks use them.
    ~SiteBackupThread() override { EndThread(); }
    // The flag is never reset, so a medium error still counts when the idle notice follows it.
    // RunJob reads it after the end.
    void OnBackupState(long state) override {
        if (state == BACKUP_NOTICE_MEDIUM || state == BACKUP_NOTICE_NO_AVI)
            failed.store(true);
    }
    void OnBackupNotify(long) override {}
    // As a recorder's backup does, the site information file of its recorded data goes beside
    // every box it copied, so the set names its site and its time zone wherever it is played.
    void OnCopyFinished(const std::string& destination) override {
        // Counted before the early return, so a store without a site information file still
        // reaches the expected number of boxes.
        ++copied;
        std::error_code ec;
        if (siteInfo.empty() || !std::filesystem::is_regular_file(siteInfo, ec) || destination.empty())
            return;
        std::string target = destination;
        // Destinations are written with backslashes: "C:\Set" becomes "C:\Set\vsinfo.vif", and a
        // trailing backslash is not doubled.
        if (target.back() != '\\')
            target += '\\';
        if (CopyBox(siteInfo.string(), target + kSiteInfoName, 0, 1) != kCopyOk)
            failed.store(true);
    }
    long SendMsgVFTClient(CVFTMsg& msg) override {
        if (client)
            client->Process(msg);
        return 0;
    }
    static constexpr const char* kSiteInfoName = "vsinfo.vif";
    std::filesystem::path siteInfo;
    CVFileTransClientMain* client = nullptr;
    std::atomic<bool> failed{false};
    std::atomic<int> copied{0};
};

// The transfer client's notices go back to the thread that asked, named by its tag.
class TransferClient : public CVFileTransClientMain {
public:
    explicit TransferClient(SiteBackupThread& thread) : m_thread(thread) {}
    ~TransferClient() override { RemoveAllClientSocket(); }
    void OnReceiveMsg(CVFTMsg& msg) override {
        const auto* socket = reinterpret_cast<const CVFTClientSocket*>(msg.m_nParam1);
        // The message arrives with the socket's address in this field, while the thread expects
        // the handle that it tagged the socket with. A message without a socket gets 0.
        msg.m_nParam1 = socket ? socket->GetThreadHandle() : 0;
        m_thread.OnMsgVFTClient(msg);
        // Cleared only after the thread has handled the message, and left alone when m_bAutoFree
        // is 1.
        if (msg.m_bAutoFree != 1)
            msg.Clear();
    }

private:
    SiteBackupThread& m_thread;
};

// The boxes of the store that hold a frame within start..end, by number.
std::vector<int32_t> BoxesOfPeriod(const RecordedStore& store, const CVTime& start, const CVTime& end) {
    std::vector<int32_t> boxes;
    const int64_t from = KeyOf(start);
    const int64_t to = KeyOf(end);
    for (const int32_t box : store.BoxNumbers())
        for (const CSIBoxIndex& header : store.Headers(box)) {
            const int64_t at = KeyOf(header.GetFrameTime());
            // Both ends belong to the period. One frame is enough, and the break keeps a box from
            // being listed twice.
            if (at >= from && at <= to) {
                boxes.push_back(box);
                break;
            }
        }
    return boxes;
}

// Writes box number of the store again under folder, with the engine's box writer, so the backup
// walks a folder of numbered boxes.
bool StageBox(const RecordedStore& store, int32_t box, const std::string& folder) {
    const std::vector<CSIBoxIndex> headers = store.Headers(box);
    std::vector<std::vector<uint8_t>> frames;
    long dataBytes = 0;
    for (size_t n = 0; n < headers.size(); ++n) {
        frames.push_back(store.FrameBytes(box, static_cast<int32_t>(n)));
        // Empty bytes mean that the frame could not be read. The job fails here, as it would
        // otherwise send a box with a gap.
        if (frames.back().empty())
            return false;
        dataBytes += static_cast<long>(frames.back().size()) + 256;
    }
    // Sized for this box's own frames, so one box always has enough records and no second one is
    // opened. An empty box still gets room for one record.
    const long indexSize = long(vdb::kHeaderRegion) +
                           long(sizeof(vdb::tagVDB_INDEX_RECORD)) * std::max<long>(1, long(headers.size()));
    const long dataSize = long(vdb::kHeaderRegion) + dataBytes;
    char name[16];
    std::snprintf(name, sizeof name, "/%08d", box);
    const std::string path = folder + name;
    // The same values as kStoreSite in RecordedStore.cpp, so a staged box carries the GUID of the
    // original.
    static const GUID kStagedSite{0x5EEDF00D, 0x1234, 0x4321, {9, 8, 7, 6, 5, 4, 3, 2}};
    CSIhBoxFileIndex index;
    CSIhBoxFileFrame frame;
    CBoxManagerWriter2 writer;
    if (CBoxManagerBase2::CreateBox(path.c_str(), &kStagedSite, box, indexSize, dataSize, &index, &frame) !=
            0 ||
        writer.LoadBox(path.c_str(), indexSize, dataSize, 1, &index, &frame, nullptr) != 0)
        return false;
    for (std::vector<uint8_t>& bytes : frames) {
        CVFrame2 stored;
        if (stored.Create(bytes.data(), static_cast<long>(bytes.size()), 1) != 1 ||
            writer.Write(&stored) != 0)
            return false;
    }
    writer.CloseBox();
    return true;
}

} // namespace

SiteBackup::SiteBackup(std::shared_ptr<const RecordedStore> store) : m_store(std::move(store)) {
    // Started in the body, after the members are constructed, because Run uses the lock and the
    // queue at once.
    m_thread = std::thread([this] { Run(); });
}

// Sets the flag under the lock, so the worker cannot miss it between its test and its wait.
// Waiting jobs are dropped without an outcome, and a running one leaves its wait loop. The join
// keeps the members alive until Run has returned.
SiteBackup::~SiteBackup() {
    {
        std::lock_guard lock(m_lock);
        m_ending = true;
        m_jobs.clear();
    }
    m_changed.notify_all();
    m_thread.join();
}

// Uses the same period test as RunJob, so an answer given to a request beforehand agrees with what
// the job will find.
bool SiteBackup::HasVideo(const RecordedStore& store, const BACKUP_SCHEDULE3& schedule) {
    return !BoxesOfPeriod(store, CVTime(schedule.lStartDay, schedule.lStartCsec),
                          CVTime(schedule.lEndDay, schedule.lEndCsec))
                .empty();
}

bool SiteBackup::Queue(const Job& job) {
    std::lock_guard lock(m_lock);
    // Worked out before the push, which would make the queue non-empty. True means that this job
    // has nothing running or waiting ahead of it.
    const bool idle = !m_busy && m_jobs.empty();
    m_jobs.push_back(job);
    m_changed.notify_all();
    return idle;
}

std::vector<SiteBackup::Outcome> SiteBackup::Outcomes() const {
    std::lock_guard lock(m_lock);
    return m_outcomes;
}

void SiteBackup::Run() {
    for (;;) {
        Job job;
        {
            std::unique_lock lock(m_lock);
            m_changed.wait(lock, [this] { return m_ending || !m_jobs.empty(); });
            if (m_ending)
                return;
            // Taking the job and setting m_busy happen under one lock, so Queue never sees an
            // empty queue and an idle worker while a job is about to start.
            job = m_jobs.front();
            m_jobs.pop_front();
            m_busy = true;
        }
        // Runs without the lock: RunJob takes m_lock itself and would block on it, and Queue has
        // to work meanwhile.
        const Outcome outcome = RunJob(job);
        {
            std::lock_guard lock(m_lock);
            m_busy = false;
            m_outcomes.push_back(outcome);
        }
        if (outcome == Outcome::Done)
            Announce(job);
    }
}

void SiteBackup::Announce(const Job& job) {
    // The whole set is on the station: it is announced there.
    const std::string drive =
        job.schedule.Media[0].szDrive[0] ? std::string(job.schedule.Media[0].szDrive, 2) : "C:";
    const EMERGENCY_RECORD notice = MakeBackupNotice(
        job.stationAddress, drive, CVUtil::SUIDToString(&job.site), job.siteCode, job.siteAddress,
        job.location, CVTime(job.schedule.lStartDay, job.schedule.lStartCsec),
        CVTime(job.schedule.lEndDay, job.schedule.lEndCsec));
    PushRecord(job.stationAddress, plat::ReadPort(plat::PortId::EmergencyConnect), notice);
}

SiteBackup::Outcome SiteBackup::RunJob(const Job& job) {
    const CVTime start(job.schedule.lStartDay, job.schedule.lStartCsec);
    const CVTime end(job.schedule.lEndDay, job.schedule.lEndCsec);
    const std::vector<int32_t> boxes = m_store ? BoxesOfPeriod(*m_store, start, end) : std::vector<int32_t>{};
    if (boxes.empty())
        return Outcome::NoVideo;

    // The boxes of the period, staged in a folder of this job's own that goes with it.
    std::error_code ec;
    char unique[64];
    // The process number and the job's address keep jobs that run at the same time apart. Later
    // jobs may get the same address again, so leftovers of that name are removed first.
    std::snprintf(unique, sizeof unique, "dz-site-backup-%d-%p", static_cast<int>(::getpid()),
                  static_cast<const void*>(&job));
    const std::filesystem::path staging = std::filesystem::temp_directory_path(ec) / unique;
    std::filesystem::remove_all(staging, ec);
    std::filesystem::create_directories(staging, ec);
    // Removes the staging folder on each way out. It is declared before the backup thread and so
    // destroyed after it, which keeps the files in place while the thread may still read them.
    struct Cleanup {
        std::filesystem::path folder;
        ~Cleanup() {
            std::error_code e;
            std::filesystem::remove_all(folder, e);
        }
    } cleanup{staging};
    for (const int32_t box : boxes)
        if (!StageBox(*m_store, box, staging.string()))
            return Outcome::Failed;

    // The station's drive becomes a medium on its backup server; the server's password is the one
    // the station put into the request.
    BACKUP_SCHEDULE3 schedule = job.schedule;
    // Copied out first, as the next line clears the whole list. Only this one medium is put back.
    tagBACKUP_MEDIA medium = schedule.Media[0];
    std::memset(schedule.Media, 0, sizeof schedule.Media);
    medium.dwType = BACKUP_MEDIA_REMOTE;
    std::snprintf(medium.szAddress, sizeof medium.szAddress, "%s", job.stationAddress.c_str());
    if (medium.szDrive[0] == '\0')
        std::snprintf(medium.szDrive, sizeof medium.szDrive, "C:");
    schedule.Media[0] = medium;
    schedule.guidSite = job.site;
    schedule.lDataKind = static_cast<int32_t>(kFolderMode);
    // Box numbers come in ascending order, so front and back bound the range.
    schedule.lFirstBox = boxes.front();
    schedule.lLastBox = boxes.back();
    std::snprintf(schedule.szSourceFolder, sizeof schedule.szSourceFolder, "%s", staging.string().c_str());

    JobMonitor monitor;
    SiteBackupThread thread;
    TransferClient client(thread);
    thread.client = &client;
    // The path is set even when the store has no such file; OnCopyFinished checks for it.
    thread.siteInfo = m_store->Folder() / SiteBackupThread::kSiteInfoName;
    thread.SetMonitorHandle(&monitor);
    thread.Init(nullptr, &client, nullptr, nullptr, staging.string().c_str(), &job.site, kFolderMode, nullptr,
                1);
    thread.StartBackup(&schedule, nullptr);
    // The site's end stops a job that runs.
    bool ended = false;
    // At most 6000 slices of 100 ms, ten minutes in all. The wait comes before the lock is taken,
    // so Queue and the destructor are not held up by it.
    for (uint32_t waited = 0; !ended && waited < kJobLimitMs; waited += kWaitSliceMs) {
        ended = monitor.ended.Wait(kWaitSliceMs) == plat::kWaitObject0;
        std::lock_guard lock(m_lock);
        if (m_ending)
            break;
    }
    // Ended explicitly while the client still exists: the client is declared later and is
    // destroyed first, yet the thread keeps a pointer to it.
    thread.EndThread();
    client.RemoveAllClientSocket();
    // Idle alone does not prove success. There must also be no recorded failure and one finished
    // copy for each box, so a period over boxes 3 and 4 needs a count of 2.
    if (!ended || thread.failed.load() || thread.copied.load() != static_cast<int>(boxes.size()))
        return Outcome::Failed;

    return Outcome::Done;
}

} // namespace fakesite
