// Syncs a box's data file on a thread of its own, so that a recorder's commits never wait for
// the disk: a request names the frames written so far, and once the sync is done the writer takes
// that point as committed at its next call.
#pragma once

#include "platform/videodb/VdbFile.h"

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

namespace vdb {

class BackgroundSync {
public:
    BackgroundSync() = default;
    BackgroundSync(const BackgroundSync&) = delete;
    BackgroundSync& operator=(const BackgroundSync&) = delete;
    ~BackgroundSync() { Stop(); }

    // Syncs file, after which count frames ending at end are on the disk. A request made while
    // an earlier one waits replaces it (the later sync covers both).
    void Request(VdbFile* file, uint32_t count, uint32_t end);
    // The newest point synced since the last call; false when there is none.
    bool TakeDone(uint32_t& count, uint32_t& end);
    // Finishes a requested sync and ends the thread.
    void Stop();

private:
    void Run();

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::thread m_thread;
    bool m_bStop = false;
    bool m_bJob = false;
    VdbFile* m_pFile = nullptr;
    uint32_t m_nJobCount = 0;
    uint32_t m_nJobEnd = 0;
    bool m_bDone = false;
    uint32_t m_nDoneCount = 0;
    uint32_t m_nDoneEnd = 0;
};

} // namespace vdb
