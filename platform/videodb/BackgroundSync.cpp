/*
 * Syncs a data file on one worker thread, started by the first request and fed through a single
 * job slot. Request fills the slot, Run empties it and syncs, and TakeDone hands the newest
 * finished point back once. The mutex guards both the job and the result.
 */
#include "platform/videodb/BackgroundSync.h"

namespace vdb {

void BackgroundSync::Request(VdbFile* file, uint32_t count, uint32_t end) {
    std::unique_lock lock(m_mutex);
    m_pFile = file;
    m_nJobCount = count;
    m_nJobEnd = end;
    m_bJob = true;
    if (!m_thread.joinable()) {
        m_bStop = false;
        m_thread = std::thread([this] { Run(); });
    }
    m_wake.notify_one();
}

bool BackgroundSync::TakeDone(uint32_t& count, uint32_t& end) {
    std::lock_guard lock(m_mutex);
    if (!m_bDone)
        return false;
    m_bDone = false;
    count = m_nDoneCount;
    end = m_nDoneEnd;
    return true;
}

void BackgroundSync::Stop() {
    {
        std::lock_guard lock(m_mutex);
        if (!m_thread.joinable())
            return;
        m_bStop = true;
    }
    m_wake.notify_one();
    m_thread.join();
}

void BackgroundSync::Run() {
    std::unique_lock lock(m_mutex);
    while (true) {
        m_wake.wait(lock, [this] { return m_bJob || m_bStop; });
        // A waiting job goes before a stop, so a request made ahead of Stop still gets its sync.
        if (!m_bJob)
            return;
        VdbFile* file = m_pFile;
        const uint32_t count = m_nJobCount;
        const uint32_t end = m_nJobEnd;
        m_bJob = false;
        // Released during the sync, so Request and TakeDone need not wait for the disk.
        lock.unlock();
        const bool ok = file->SyncData();
        lock.lock();
        // A failed sync commits nothing; the next request tries again.
        if (ok) {
            m_bDone = true;
            m_nDoneCount = count;
            m_nDoneEnd = end;
        }
    }
}

} // namespace vdb
