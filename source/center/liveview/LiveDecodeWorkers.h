// CLiveDecodeWorkers: the threads that decode the live frames the live decode thread takes, so
// that the cells are decoded on every core. Work comes keyed by its stream (a mosaic cell): the
// jobs of one key run one after the other in the order they came, never two at once, so a
// stream's decoder is used by one thread at a time and its pictures stay in order; jobs of
// different keys run side by side. Submit waits while kMaxPendingPerWorker jobs per worker are
// waiting, so the backlog stays in the live frame queue, where the decode thread's pause and
// resume thresholds see it.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <vector>

class CLiveDecodeWorkers {
public:
    using Job = std::function<void()>;
    static constexpr int kMaxWorkers = 64;
    static constexpr size_t kMaxPendingPerWorker = 4;

    // workers: 1..kMaxWorkers threads (clamped).
    explicit CLiveDecodeWorkers(int workers);
    ~CLiveDecodeWorkers();
    CLiveDecodeWorkers(const CLiveDecodeWorkers&) = delete;
    CLiveDecodeWorkers& operator=(const CLiveDecodeWorkers&) = delete;

    // Queues the job behind the other jobs of its key; waits while the pool is full. A job must
    // not submit to the pool. false (the job dropped) once the pool is ending.
    bool Submit(int key, Job job);
    // Waits until every job submitted so far has run.
    void Drain();
    int GetWorkerCount() const { return static_cast<int>(m_threads.size()); }
    // Jobs submitted and not yet finished.
    size_t GetPendingCount() const;

private:
    struct Stream {
        std::deque<Job> jobs;
        bool running = false; // a worker has this key's jobs in hand
    };
    void Run();

    mutable std::mutex m_lock;
    std::condition_variable m_work; // a key became ready, or the pool ends
    std::condition_variable m_room; // a job finished: room to submit, or nothing left
    std::unordered_map<int, Stream> m_streams;
    std::deque<int> m_ready; // keys with jobs and no worker
    size_t m_pending = 0;
    int m_waiting = 0; // submitters waiting for room
    size_t m_limit = 0;
    bool m_ending = false;
    std::vector<std::thread> m_threads;
};
