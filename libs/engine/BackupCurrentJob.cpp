/*
 * Turns due backup schedules into queued jobs on a thread of its own and hands them one at a time
 * to the backup thread. Create fills in the state and starts ThreadProc, which loads the saved
 * queue, catches up through LastTimeProcess, then waits in short slices and runs ScheduleCheck and
 * JobCheck between them. Callers and the thread share m_jobs and m_Header, both guarded by
 * m_queueLock. Pause and ResumeScheduleCheck stop the checks with a flag and wait for the thread's
 * acknowledging event. Destroy has to end the thread before it drops the queue.
 */
#include "libs/engine/BackupCurrentJob.h"

#include "libs/engine/EngineWindow.h"
#include "libs/engine/VThreadBackup.h"
#include "platform/base/ByteOrder.h"
#include "platform/base/FileWrite.h"
#include "platform/setupfiles/BackupManager.h"
#include "platform/setupfiles/FileSettings.h"
#include "platform/videodb/VUtil.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <vector>

namespace {

// The same value as BACKUP_DATA_NONE. It marks a job added without data and a loaded job whose
// data record does not match.
constexpr int32_t kNoData = -1;

// A number of the settings text; what is not a number counts as 0, what does not fit an int as
// the nearest int.
int32_t ParseNumber(const std::string& text) {
    // strtoll stops at the first character that is not a digit and saturates at the limits of long
    // long, so the clamp below sees a usable value even for overlong digits.
    errno = 0;
    const long long value = std::strtoll(text.c_str(), nullptr, 10);
    return static_cast<int32_t>(std::clamp<long long>(value, INT32_MIN, INT32_MAX));
}

// The records' text arrays may be filled to the last byte without a terminator, so the length is
// bounded by the array's size.
std::string Field(const char* text, size_t size) {
    return std::string(text, strnlen(text, size));
}

SYSTEMTIME LocalDate(const CVTime& t, const TIME_ZONE_INFORMATION* zone) {
    SYSTEMTIME st{};
    t.GetLocalSystemTime(zone, &st, nullptr);
    return st;
}

} // namespace

CBackupCurrentJob::CBackupCurrentJob() {
    m_Header.dwVersion = kVersion2;
}

CBackupCurrentJob::~CBackupCurrentJob() {
    Destroy();
}

// A dot counts as the start of an extension only after the last slash: "rec.v2/Job" has its dot at
// 3 and its slash at 6, so it becomes "rec.v2/JobData".
std::string CBackupCurrentJob::DataFileName(const std::string& jobFile) {
    const size_t slash = jobFile.find_last_of("\\/");
    const size_t dot = jobFile.find_last_of('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return jobFile + "Data";
    return jobFile.substr(0, dot) + "Data." + jobFile.substr(dot + 1);
}

// Everything the thread reads without a lock is set before CreateVThread. A null job file gives an
// empty name, with which LoadFile and SaveFile return 0 and the queue lives in memory only.
long CBackupCurrentJob::Create(const char* jobFile, CBackupManager* manager, CVThreadBackup* backupThread,
                               CEngineWindow* window, const TIME_ZONE_INFORMATION* timeZone) {
    m_strJobFile = jobFile ? jobFile : "";
    m_strDataFile = DataFileName(m_strJobFile);
    m_pManager = manager;
    m_pBackupThread = backupThread;
    m_pWindow = window;
    m_bHasTimeZone = timeZone != nullptr;
    m_TimeZone = timeZone ? *timeZone : TIME_ZONE_INFORMATION{};
    {
        std::lock_guard guard(m_queueLock);
        m_Header = tagBACKUP_JOB_HEADER{};
        m_Header.dwVersion = kVersion2;
    }
    {
        std::lock_guard guard(m_pauseLock);
        m_bPause = false;
    }
    m_bHold.store(0);
    m_exit.Reset();
    m_bFinished.store(0);
    CreateVThread(kPriorityNormal);
    return 1;
}

void CBackupCurrentJob::Destroy() {
    Exit();
    // Ends the slice ThreadProc is waiting in at once, instead of after up to 500 ms.
    m_exit.Set();
    ThreadWait(plat::kInfinite);
    // Only after the thread has ended: it could otherwise save the emptied queue. Nothing is saved
    // here, so the job file keeps its jobs for the next Create.
    ClearQueue();
    m_pManager = nullptr;
    // Cleared after ClearQueue, whose message is the last one the monitor gets.
    m_pMonitor = nullptr;
    m_bFinished.store(1);
}

// Called once the queue lock has been released; without a monitor the change goes unreported.
void CBackupCurrentJob::Changed() {
    if (m_pMonitor)
        m_pMonitor->PostMessage(WM_BACKUP_QUEUE_CHANGED, 1, 0);
}

size_t CBackupCurrentJob::GetJobCount() const {
    std::lock_guard guard(m_queueLock);
    return m_jobs.size();
}

// Only queues the job; it starts when a later JobCheck finds the backup thread free and the job at
// the front.
long CBackupCurrentJob::AddImmediatelyBackup(const BACKUP_SCHEDULE3* schedule,
                                             const tagBACKUP_DATA_EX* data) {
    AddJob(schedule, data);
    return 1;
}

// Priority 0 goes to the front, any other to the back, so the latest job of priority 0 runs first:
// A queued normally, then X and Y with priority 0, gives Y, X, A. Returns 0 for a null schedule or
// a full queue.
long CBackupCurrentJob::AddJob(const BACKUP_SCHEDULE3* schedule, const tagBACKUP_DATA_EX* data) {
    if (!schedule)
        return 0;
    {
        std::lock_guard guard(m_queueLock);
        if (m_jobs.size() >= kMaxJobs)
            return 0;
        auto job = std::make_unique<Job>();
        std::memset(job.get(), 0, sizeof *job);
        std::memcpy(&job->job.Schedule, schedule, sizeof job->job.Schedule);
        // An address of another process in the record would mean nothing when it is read back.
        tagBACKUP_AVI_OPTIONS options = GetAviOptions(job->job.Schedule);
        options.dwStateSlot = 0;
        SetAviOptions(job->job.Schedule, options);
        if (data)
            std::memcpy(&job->data.Data, data, sizeof job->data.Data);
        else
            job->data.Data.lKind = kNoData;
        // Ids count up under the lock and go into both records, because LoadFile uses them to pair
        // a job with its data.
        const uint32_t id = ++m_Header.dwLastJobId;
        job->job.dwJobId = id;
        job->data.dwJobId = id;
        if (schedule->wPriority != 0)
            m_jobs.push_back(std::move(job));
        else
            m_jobs.push_front(std::move(job));
        m_Header.dwJobCount = static_cast<uint32_t>(m_jobs.size());
    }
    Changed();
    return 1;
}

long CBackupCurrentJob::ClearQueue() {
    {
        std::lock_guard guard(m_queueLock);
        m_jobs.clear();
        m_Header.dwJobCount = 0;
    }
    Changed();
    return 1;
}

// The callback runs with the queue lock held, so adding and starting jobs wait until the listing
// ends. The title and media strings it receives last only for that call.
long CBackupCurrentJob::QueryList(JobListCallback callback, void* context) {
    if (!callback)
        return 1;
    std::lock_guard guard(m_queueLock);
    for (const auto& job : m_jobs) {
        const BACKUP_SCHEDULE3& s = job->job.Schedule;
        std::string media;
        for (const tagBACKUP_MEDIA& m : s.Media) {
            if (m.dwType == BACKUP_MEDIA_NONE)
                continue;
            // snprintf cuts a longer entry to 511 characters; each entry is followed by a space,
            // the last one too.
            char text[512];
            if (m.dwType == BACKUP_MEDIA_REMOTE)
                std::snprintf(text, sizeof text, "%s[%s:%d/%s", Field(m.szName, sizeof m.szName).c_str(),
                              Field(m.szAddress, sizeof m.szAddress).c_str(), static_cast<int>(m.dwPort),
                              Field(m.szDrive, sizeof m.szDrive).c_str());
            else
                std::snprintf(text, sizeof text, "%s[%s]", Field(m.szName, sizeof m.szName).c_str(),
                              Field(m.szDrive, sizeof m.szDrive).c_str());
            media += text;
            media += " ";
        }
        callback(job->job.dwJobId, Field(s.szTitle, sizeof s.szTitle).c_str(),
                 CVTime(s.lStartDay, s.lStartCsec), CVTime(s.lEndDay, s.lEndCsec), media.c_str(), context);
    }
    return 1;
}

// A nonzero flag asks the thread to pause and waits up to 5 s; 1 means it acknowledged, 0 that the
// time ran out, with the request still standing. Flag 0 lets it go on.
int CBackupCurrentJob::Pause(int flag) {
    if (!flag) {
        std::lock_guard guard(m_pauseLock);
        m_bPause = false;
        return 1;
    }
    {
        std::lock_guard guard(m_pauseLock);
        m_bPause = true;
        // Reset under the lock in which ThreadProc sets it, so an acknowledgement of an earlier
        // pause cannot answer this one. The wait is outside, as the thread needs that lock to
        // acknowledge.
        m_pauseAck.Reset();
    }
    return m_pauseAck.Wait(kPauseWaitMs) == plat::kWaitObject0 ? 1 : 0;
}

// A nonzero flag holds the checks and 0 lets them run again. Asking for the state already in force
// returns without waiting.
void CBackupCurrentJob::ResumeScheduleCheck(int flag) {
    const int32_t hold = flag ? 1 : 0;
    if (hold == m_bHold.load())
        return;
    if (hold) {
        // Reset before the flag is raised: the other way round, an acknowledgement set in between
        // would be wiped out and the wait would run its full 2 s.
        m_holdAck.Reset();
        m_bHold.store(1);
        m_holdAck.Wait(kHoldWaitMs);
    } else {
        m_bHold.store(0);
    }
}

unsigned CBackupCurrentJob::ThreadProc(void* /*param*/) {
    m_bFinished.store(0);
    // The saved jobs come first, so that the caught-up schedules join them and the save below
    // writes both.
    LoadFile();
    LastTimeProcess();
    SaveFile();
    for (;;) {
        for (int i = 0; i < kSlicesPerCheck; ++i) {
            {
                std::lock_guard guard(m_pauseLock);
                if (m_bPause) {
                    m_pauseAck.Set();
                    // Keeps the slice count from reaching its end while paused. m_timeLastCheck
                    // stays where it was, so the first check afterwards also covers the time of
                    // the pause.
                    i = 0;
                }
            }
            if (m_exit.Wait(kWaitSliceMs) == plat::kWaitObject0 || m_bExit.load()) {
                m_bFinished.store(1);
                return 0;
            }
            // A hold skips the remaining slices, so it is acknowledged after about one slice
            // rather than ten seconds.
            if (m_bHold.load())
                break;
        }
        const CVTime now = CVTime::GetTickCount();
        int found = 0;
        int started = 0;
        if (m_bHold.load()) {
            m_holdAck.Set();
        } else {
            ScheduleCheck(now, m_timeLastCheck, &found);
            JobCheck(&started);
        }
        // The end of this window is the start of the next. It moves on during a hold as well, so
        // schedules that fall due in a hold are passed over.
        m_timeLastCheck = now;
        if (found || started)
            SaveFile();
        // Saved after the queue: if the program ends between the two, a schedule is found again
        // rather than lost.
        SaveTime(m_timeLastCheck);
    }
}

long CBackupCurrentJob::ScheduleCheck(const CVTime& now, const CVTime& last, int* found) {
    if (!m_pManager)
        return 1;
    // Each schedule is taken by value, so BackupTimeChange moves the times of the job's copy and
    // leaves the stored schedule as it is.
    for (BACKUP_SCHEDULE3 s : m_pManager->GetBackupSchedule()->FindSchedule(last, now)) {
        BackupTimeChange(now, last, &s);
        AddJob(&s, nullptr);
        if (found)
            *found = 1;
    }
    return 1;
}

// Moves a repeating schedule's stored times to the current occurrence. The moment gets today's
// year, month or date according to the rotation, and start and end keep their distances from it: a
// moment 2 h after the end and a range of 24 h give an end 2 h before the new moment and a start
// 26 h before it.
void CBackupCurrentJob::BackupTimeChange(const CVTime& now, const CVTime& /*last*/, BACKUP_SCHEDULE3* s) {
    const CVTime moment(s->lMomentDay, s->lMomentCsec);
    const CVTime start(s->lStartDay, s->lStartCsec);
    const CVTime end(s->lEndDay, s->lEndCsec);
    const int64_t afterEnd = CVTime::GetDiffCSec(moment, end);
    const int64_t length = CVTime::GetDiffCSec(end, start);
    SYSTEMTIME n{};
    SYSTEMTIME m{};
    now.GetGMTSystemTime(&n);
    moment.GetGMTSystemTime(&m);
    CVTime moved;
    bool ok = false;
    switch (s->lRotation) {
    case BACKUP_ROTATE_YEARLY:
        ok = moved.SetTime(n.wYear, m.wMonth, m.wDay, m.wHour, m.wMinute, 0, 0);
        break;
    case BACKUP_ROTATE_MONTHLY:
        ok = moved.SetTime(n.wYear, n.wMonth, m.wDay, m.wHour, m.wMinute, 0, 0);
        break;
    case BACKUP_ROTATE_WEEKLY:
        ok = moved.SetTime(n.wYear, n.wMonth, n.wDay, m.wHour, m.wMinute, 0, 0);
        break;
    default:
        break;
    }
    // Other rotations, and dates SetTime refuses, keep the stored times.
    if (!ok)
        return;
    const CVTime newEnd = moved - afterEnd;
    const CVTime newStart = newEnd - length;
    s->lMomentDay = moved.GetTotalDay();
    s->lMomentCsec = moved.GetCSecPDay();
    s->lEndDay = newEnd.GetTotalDay();
    s->lEndCsec = newEnd.GetCSecPDay();
    s->lStartDay = newStart.GetTotalDay();
    s->lStartCsec = newStart.GetCSecPDay();
}

// Starts at most one job a call and leaves the queue alone while a backup is running.
long CBackupCurrentJob::JobCheck(int* started) {
    if (!m_pBackupThread || m_pBackupThread->IsBackupProcess())
        return 1;
    std::unique_ptr<Job> job;
    {
        std::lock_guard guard(m_queueLock);
        if (m_jobs.empty())
            return 1;
        // Taken out under the lock but started outside it, so callers can use the queue meanwhile.
        // The job is freed when this method returns.
        job = std::move(m_jobs.front());
        m_jobs.pop_front();
        m_Header.dwJobCount = static_cast<uint32_t>(m_jobs.size());
    }
    m_pBackupThread->StartBackup(&job->job.Schedule, &job->data.Data);
    if (started)
        *started = 1;
    Changed();
    return 1;
}

long CBackupCurrentJob::LastTimeProcess() {
    const TIME_ZONE_INFORMATION* zone = m_bHasTimeZone ? &m_TimeZone : nullptr;
    const std::string text = CVUtil::GetRegValueString(plat::Hive::LocalMachine, kSettingsKey, kLastSaveTime);
    const size_t bar = text.find('|');
    CVTime last;
    // Day and hundredths of a second within it, as SaveTime writes them; text without a bar leaves
    // the default time, treated below as no saved time.
    if (bar != std::string::npos)
        last = CVTime(ParseNumber(text.substr(0, bar)), ParseNumber(text.substr(bar + 1)));
    const CVTime now = CVTime::GetTickCount();
    if (last == CVTime() || last.GetTotalDay() <= 0) {
        // Nothing is caught up here; the first check in ThreadProc then covers the day so far as
        // one window.
        m_timeLastCheck = now;
        CVTime::ClearLCSecPDay(m_timeLastCheck, zone);
        return 1;
    }
    const SYSTEMTIME was = LocalDate(last, zone);
    const SYSTEMTIME today = LocalDate(now, zone);
    // A saved time from another local date, or one ahead of the clock, is replaced by the start of
    // today, so earlier days are not caught up.
    if (was.wYear != today.wYear || was.wMonth != today.wMonth || was.wDay != today.wDay || last > now) {
        last = now;
        CVTime::ClearLCSecPDay(last, zone);
    }
    // Windows of 100 s from the last check up to now, the last one ending at now, so that no
    // schedule between the last step and now is left out.
    CVTime previous = last;
    // A gap of 250 s gives windows of 100, 100 and 50 s; no gap gives none.
    while (previous < now) {
        CVTime step = previous + kCatchUpStepCSec;
        if (step > now)
            step = now;
        ScheduleCheck(step, previous, nullptr);
        previous = step;
    }
    m_timeLastCheck = now;
    return 1;
}

// Noon of day 8500 is saved as "8500|4320000".
long CBackupCurrentJob::SaveTime(const CVTime& time) {
    char text[32];
    std::snprintf(text, sizeof text, "%d|%d", time.GetTotalDay(), time.GetCSecPDay());
    CVUtil::SetRegValue(plat::Hive::LocalMachine, kSettingsKey, kLastSaveTime, text);
    return 1;
}

// Returns 1 only if the file held at least one job. A missing file or a wrong magic leaves the
// queue untouched; a bad version, count or record empties it.
long CBackupCurrentJob::LoadFile() {
    if (m_strJobFile.empty())
        return 0;
    std::ifstream in(CFileSettings::LocalPath(m_strJobFile), std::ios::binary);
    if (!in)
        return 0;
    in.seekg(0, std::ios::end);
    const auto size = static_cast<uint64_t>(std::max<std::streamoff>(in.tellg(), 0));
    in.seekg(0);
    uint8_t head[kFileHeaderSize];
    if (!in.read(reinterpret_cast<char*>(head), sizeof head) || plat::ReadLe32(head) != kMagic)
        return 0;
    tagBACKUP_JOB_HEADER block;
    std::memcpy(&block, head + 12, sizeof block);
    // Cannot wrap below zero, as the 32 header bytes have just been read.
    const uint64_t available = size - kFileHeaderSize;
    // Records gather here first, so a file that breaks off halfway never leaves part of its jobs
    // in the queue.
    std::deque<std::unique_ptr<Job>> loaded;
    const uint32_t count = block.dwJobCount;
    if (block.dwVersion != kVersion2 && block.dwVersion != kVersion1) {
        ClearQueue();
        return 0;
    }
    // With 5576 bytes after the header, two current records of 2788 bytes fit; a count of 3 needs
    // 8364 and is refused.
    const uint64_t recordSize =
        block.dwVersion == kVersion2 ? sizeof(tagBACKUP_JOB) : sizeof(tagBACKUP_JOB_V1);
    // A count the file cannot hold, or beyond the queue's limit, is not believed.
    if (count > kMaxJobs || count * recordSize > available) {
        ClearQueue();
        return 0;
    }
    for (uint32_t i = 0; i < count; ++i) {
        auto job = std::make_unique<Job>();
        std::memset(job.get(), 0, sizeof *job);
        if (block.dwVersion == kVersion2) {
            if (!in.read(reinterpret_cast<char*>(&job->job), sizeof job->job)) {
                ClearQueue();
                return 0;
            }
        } else {
            auto old = std::make_unique<tagBACKUP_JOB_V1>();
            if (!in.read(reinterpret_cast<char*>(old.get()), sizeof *old)) {
                ClearQueue();
                return 0;
            }
            job->job.dwJobId = old->dwJobId;
            CBackupSchedule::Convert1To2(&old->Schedule, &job->job.Schedule);
        }
        loaded.push_back(std::move(job));
    }

    std::vector<uint8_t> data;
    {
        CFileSettings file;
        if (file.Initiate(m_strDataFile) && file.GetLength() > 0)
            file.ReadSettings(data);
    }
    for (size_t i = 0; i < loaded.size(); ++i) {
        Job& job = *loaded[i];
        // Data records lie in job order, so the third starts at byte 2576. The id must match too,
        // or the job is loaded without data.
        const size_t at = i * sizeof(tagBACKUP_JOB_DATA);
        if (at + sizeof(tagBACKUP_JOB_DATA) <= data.size() &&
            plat::ReadLe32(data.data() + at) == job.job.dwJobId) {
            std::memcpy(&job.data, data.data() + at, sizeof job.data);
        } else {
            job.data.dwJobId = job.job.dwJobId;
            job.data.Data.lKind = kNoData;
        }
        tagBACKUP_AVI_OPTIONS options = GetAviOptions(job.job.Schedule);
        options.dwStateSlot = 0;
        SetAviOptions(job.job.Schedule, options);
    }
    {
        std::lock_guard guard(m_queueLock);
        // Jobs added before the file was read are newer than those of the file.
        for (auto it = loaded.rbegin(); it != loaded.rend(); ++it)
            m_jobs.push_front(std::move(*it));
        m_Header.dwVersion = kVersion2;
        // The larger counter wins, so the numbering does not fall back behind either source.
        m_Header.dwLastJobId = std::max(m_Header.dwLastJobId, block.dwLastJobId);
        m_Header.dwJobCount = static_cast<uint32_t>(m_jobs.size());
    }
    Changed();
    return count > 0 ? 1 : 0;
}

// Copies both files' contents under one lock, so they show the same queue, and writes them after
// releasing it, so slow disks do not block callers.
long CBackupCurrentJob::SaveFile() {
    if (m_strJobFile.empty())
        return 0;
    std::string bytes(kFileHeaderSize, '\0');
    std::vector<uint8_t> data;
    {
        std::lock_guard guard(m_queueLock);
        plat::WriteLe32(bytes.data(), kMagic);
        tagBACKUP_JOB_HEADER block = m_Header;
        block.dwVersion = kVersion2;
        block.dwJobCount = static_cast<uint32_t>(m_jobs.size());
        std::memcpy(bytes.data() + 12, &block, sizeof block);
        for (const auto& job : m_jobs) {
            bytes.append(reinterpret_cast<const char*>(&job->job), sizeof job->job);
            const auto* d = reinterpret_cast<const uint8_t*>(&job->data);
            data.insert(data.end(), d, d + sizeof job->data);
        }
    }
    // Each file is replaced whole: a crash leaves the old queue or the new one, never none.
    CFileSettings file;
    // Goes before the job file. If only this one gets renewed, LoadFile's comparison of ids drops
    // records that no longer fit their jobs.
    if (file.Initiate(m_strDataFile) || file.Create(m_strDataFile)) {
        file.EmptySettings();
        file.SetVersionSettings(1, 0);
        file.AppendSettings(data.data(), data.size());
        file.Release();
    }
    const auto local = CFileSettings::LocalPath(m_strJobFile);
    std::error_code ec;
    // The form with an error code does not throw when the directory cannot be made.
    std::filesystem::create_directories(local.parent_path(), ec);
    return plat::ReplaceFileContents(local, bytes, 0644) ? 1 : 0;
}
