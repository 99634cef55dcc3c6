#include "source/center/liveview/LiveDecodeWorkers.h"

#include <algorithm>
#include <pthread.h>

CLiveDecodeWorkers::CLiveDecodeWorkers(int workers) {
    const int n = std::clamp(workers, 1, kMaxWorkers);
    m_limit = static_cast<size_t>(n) * kMaxPendingPerWorker;
    m_threads.reserve(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
        m_threads.emplace_back([this] {
            pthread_setname_np(pthread_self(), "dz-livedecode");
            Run();
        });
}

CLiveDecodeWorkers::~CLiveDecodeWorkers() {
    // The jobs already queued still run: each may own a frame its stream needs in order.
    Drain();
    {
        std::lock_guard g(m_lock);
        m_ending = true;
    }
    m_work.notify_all();
    m_room.notify_all();
    for (std::thread& t : m_threads)
        t.join();
}

bool CLiveDecodeWorkers::Submit(int key, Job job) {
    if (!job)
        return false;
    std::unique_lock g(m_lock);
    if (!m_ending && m_pending >= m_limit) {
        ++m_waiting;
        m_room.wait(g, [&] { return m_ending || m_pending < m_limit; });
        --m_waiting;
    }
    if (m_ending)
        return false;
    Stream& s = m_streams[key];
    s.jobs.push_back(std::move(job));
    ++m_pending;
    if (!s.running && s.jobs.size() == 1) {
        m_ready.push_back(key);
        g.unlock();
        m_work.notify_one();
    }
    return true;
}

void CLiveDecodeWorkers::Drain() {
    std::unique_lock g(m_lock);
    m_room.wait(g, [&] { return m_pending == 0; });
}

size_t CLiveDecodeWorkers::GetPendingCount() const {
    std::lock_guard g(m_lock);
    return m_pending;
}

void CLiveDecodeWorkers::Run() {
    std::unique_lock g(m_lock);
    for (;;) {
        m_work.wait(g, [&] { return m_ending || !m_ready.empty(); });
        if (m_ready.empty())
            return; // ending, and nothing left to run
        const int key = m_ready.front();
        m_ready.pop_front();
        Stream& s = m_streams[key];
        s.running = true;
        // The key stays with this worker while its jobs keep coming, so its stream's state stays
        // in this worker's caches; other keys wait in the ready list for the other workers.
        while (!s.jobs.empty()) {
            Job job = std::move(s.jobs.front());
            s.jobs.pop_front();
            g.unlock();
            job();
            job = nullptr; // what the job owns goes before the next one is counted done
            g.lock();
            --m_pending;
            // A full pool wakes its submitter once half of it has run, not for every job: a
            // wake-up per frame costs as much as the frame's work outside decoding.
            if (m_pending == 0 || (m_waiting > 0 && m_pending <= m_limit / 2))
                m_room.notify_all();
        }
        s.running = false;
    }
}
