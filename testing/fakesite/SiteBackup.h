// The fake site's own backup of its recorded video, as a recorder runs the backup a station asks
// for: the boxes of the requested period go through the engine's backup thread and the transfer
// client to the backup server of the station that asked, into <drive>\vdb\BACKUP\<site SUID>, and
// once every box has arrived the site announces the set on the station's emergency-connect port,
// so the station describes it in the set's descrpt.ini. A set that did not arrive whole is not
// announced. Jobs run one after another on a thread of their own.
#pragma once

#include "platform/base/WinTypes.h"
#include "platform/setupfiles/BackupRecords.h"

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace fakesite {

class RecordedStore;

class SiteBackup {
public:
    struct Job {
        BACKUP_SCHEDULE3 schedule{};
        std::string stationAddress; // where the request came from: its backup server and its notices
        GUID site{};                // names the set's folder
        std::string siteCode;
        std::string siteAddress;
        std::string location;
    };
    // How a job ended.
    enum class Outcome { Done, NoVideo, Failed };

    explicit SiteBackup(std::shared_ptr<const RecordedStore> store);
    ~SiteBackup();
    SiteBackup(const SiteBackup&) = delete;
    SiteBackup& operator=(const SiteBackup&) = delete;

    // True when the store holds a frame of a box that the period start..end touches.
    static bool HasVideo(const RecordedStore& store, const BACKUP_SCHEDULE3& schedule);
    // Queues the job; true when no other job was waiting or running.
    bool Queue(const Job& job);
    // The outcomes of the jobs that have ended, in order.
    std::vector<Outcome> Outcomes() const;

private:
    void Run();
    Outcome RunJob(const Job& job);
    void Announce(const Job& job);

    std::shared_ptr<const RecordedStore> m_store;
    mutable std::mutex m_lock;
    std::condition_variable m_changed;
    std::deque<Job> m_jobs;
    bool m_busy = false;
    bool m_ending = false;
    std::vector<Outcome> m_outcomes;
    std::thread m_thread;
};

} // namespace fakesite
