// CBackupCurrentJob, a recorder's queue of backup jobs and the schedule thread that feeds it: every
// ten seconds the backup schedules that fell due become jobs, and the first queued job goes to the
// backup thread whenever that thread is free. The queue lives on in a job file with a data file
// beside it ("JobData.dat" beside "Job.dat"), both replaced whole and atomically, and the time of
// the last check in the settings store, so that schedules that fell due while the program was not
// running are caught up (from the start of the current local day) when it starts.
//
// Job file: magic 0x39D42A98, 8 zero bytes, a 20-byte header block (format version 0x00020000,
// last job id, job count, 0, 0), then the job records (u32 job id and a 2784-byte schedule). Files
// of the first generation (version 0x00010000, 2500-byte records of a job id and a 2496-byte
// schedule) are read and written back in the current format. Data file: one 1288-byte record per
// job (u32 job id and the 1284-byte backup data; -1 after the id for a job without data).
#pragma once

#include "libs/engine/BackupData.h"
#include "platform/base/CriticalSection.h"
#include "platform/base/Event.h"
#include "platform/base/WinTypes.h"
#include "platform/setupfiles/BackupRecords.h"
#include "platform/tools/VThread.h"
#include "platform/tools/VTime.h"

#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>

class CBackupManager;
class CEngineWindow;
class CVThreadBackup;

#pragma pack(push, 1)
struct tagBACKUP_JOB {
    uint32_t dwJobId;
    BACKUP_SCHEDULE3 Schedule;
};
struct tagBACKUP_JOB_DATA {
    uint32_t dwJobId;
    tagBACKUP_DATA_EX Data;
};
struct tagBACKUP_JOB_V1 {
    uint32_t dwJobId;
    BACKUP_SCHEDULE Schedule;
};
struct tagBACKUP_JOB_HEADER {
    uint32_t dwVersion;
    uint32_t dwLastJobId;
    uint32_t dwJobCount;
    uint32_t dwZero[2];
};
#pragma pack(pop)
static_assert(sizeof(tagBACKUP_JOB) == 2788);
static_assert(sizeof(tagBACKUP_JOB_DATA) == 1288);
static_assert(sizeof(tagBACKUP_JOB_V1) == 2500);
static_assert(sizeof(tagBACKUP_JOB_HEADER) == 20);
static_assert(offsetof(tagBACKUP_JOB, Schedule) == 4);
static_assert(offsetof(tagBACKUP_JOB_DATA, Data) == 4);

class CBackupCurrentJob : public CVThread {
public:
    static constexpr uint32_t kMagic = 0x39D42A98;
    static constexpr uint32_t kVersion2 = 0x00020000;
    static constexpr uint32_t kVersion1 = 0x00010000;
    static constexpr size_t kFileHeaderSize = 32;
    // The queue holds at most this many jobs; a job file that says more is not read.
    static constexpr uint32_t kMaxJobs = 10000;
    static constexpr uint32_t kWaitSliceMs = 500;
    static constexpr int kSlicesPerCheck = 20;
    static constexpr int64_t kCatchUpStepCSec = 10000; // 100 s
    static constexpr uint32_t kPauseWaitMs = 5000;
    static constexpr uint32_t kHoldWaitMs = 2000;
    static constexpr const char* kSettingsKey = "software\\zer4\\settings";
    static constexpr const char* kLastSaveTime = "lastsavetime";

    using JobListCallback = void (*)(uint32_t jobId, const char* title, const CVTime& start,
                                     const CVTime& end, const char* media, void* context);

    CBackupCurrentJob();
    ~CBackupCurrentJob() override;

    unsigned ThreadProc(void* param) override;

    long Create(const char* jobFile, CBackupManager* manager, CVThreadBackup* backupThread,
                CEngineWindow* window, const TIME_ZONE_INFORMATION* timeZone);
    void Destroy();
    long AddImmediatelyBackup(const BACKUP_SCHEDULE3* schedule, const tagBACKUP_DATA_EX* data);
    long QueryList(JobListCallback callback, void* context);
    int Pause(int flag);
    void ResumeScheduleCheck(int flag);
    void SetMonitorHandle(CEngineWindow* window) { m_pMonitor = window; }
    plat::Event& GetSuspendEvent() { return m_pauseAck; }

    size_t GetJobCount() const;
    bool IsFinished() const { return m_bFinished.load() != 0; }
    const std::string& GetJobFileName() const { return m_strJobFile; }
    const std::string& GetDataFileName() const { return m_strDataFile; }
    // The data file's name for a job file: "%sData.%s" of the part before its last '.' and the
    // extension.
    static std::string DataFileName(const std::string& jobFile);

protected:
    long AddJob(const BACKUP_SCHEDULE3* schedule, const tagBACKUP_DATA_EX* data);
    long ClearQueue();
    long ScheduleCheck(const CVTime& now, const CVTime& last, int* found);
    long JobCheck(int* started);
    long LastTimeProcess();
    static void BackupTimeChange(const CVTime& now, const CVTime& last, BACKUP_SCHEDULE3* schedule);
    long LoadFile();
    long SaveFile();
    static long SaveTime(const CVTime& time);
    void Changed();

    struct Job {
        tagBACKUP_JOB job;
        tagBACKUP_JOB_DATA data;
    };

    CBackupManager* m_pManager = nullptr;
    CVThreadBackup* m_pBackupThread = nullptr;
    CEngineWindow* m_pWindow = nullptr;
    CEngineWindow* m_pMonitor = nullptr;
    TIME_ZONE_INFORMATION m_TimeZone{};
    bool m_bHasTimeZone = false;
    std::string m_strJobFile;
    std::string m_strDataFile;
    CVTime m_timeLastCheck;

    mutable plat::CriticalSection m_queueLock;
    std::deque<std::unique_ptr<Job>> m_jobs;
    tagBACKUP_JOB_HEADER m_Header{};

    plat::Event m_exit{true, false};
    std::mutex m_pauseLock;
    bool m_bPause = false;
    plat::Event m_pauseAck{false, false};
    std::atomic<int32_t> m_bHold{0};
    plat::Event m_holdAck{false, false};
    std::atomic<int32_t> m_bFinished{1};
};
