// The decode workers: a stream's jobs in order and one at a time, streams side by side, a bounded
// backlog, and queued jobs run before the pool ends.
#include "platform/base/Event.h"
#include "source/center/liveview/LiveDecodeWorkers.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <memory>
#include <thread>
#include <vector>

namespace {

constexpr uint32_t kBound = 20000; // ms; a wait that ends only through a fault

TEST(LiveDecodeWorkers, EachStreamsJobsRunInOrderAndNeverTwoAtOnce) {
    constexpr int kStreams = 16, kJobs = 300;
    struct Seen {
        std::vector<int> order;
        std::atomic<int> inside{0};
        std::atomic<int> overlaps{0};
    };
    std::array<Seen, kStreams> seen;
    for (const int workers : {1, 3, 8}) {
        SCOPED_TRACE(workers);
        for (Seen& s : seen) {
            s.order.clear();
            s.overlaps = 0;
        }
        {
            CLiveDecodeWorkers pool(workers);
            EXPECT_EQ(pool.GetWorkerCount(), workers);
            for (int j = 0; j < kJobs; ++j)
                for (int k = 0; k < kStreams; ++k)
                    ASSERT_TRUE(pool.Submit(k, [&s = seen[size_t(k)], j] {
                        if (s.inside.fetch_add(1) != 0)
                            s.overlaps.fetch_add(1);
                        s.order.push_back(j); // only ever one job of the stream here
                        s.inside.fetch_sub(1);
                    }));
            pool.Drain();
            EXPECT_EQ(pool.GetPendingCount(), 0u);
        }
        for (int k = 0; k < kStreams; ++k) {
            const Seen& s = seen[size_t(k)];
            EXPECT_EQ(s.overlaps.load(), 0) << "stream " << k;
            ASSERT_EQ(s.order.size(), size_t(kJobs)) << "stream " << k;
            for (int j = 0; j < kJobs; ++j)
                ASSERT_EQ(s.order[size_t(j)], j) << "stream " << k;
        }
    }
}

// Two streams' jobs run side by side: each waits for the other to have started, which one
// thread running them in turn never sees.
TEST(LiveDecodeWorkers, DifferentStreamsRunSideBySide) {
    CLiveDecodeWorkers pool(2);
    plat::Event started[2] = {plat::Event(true), plat::Event(true)};
    std::atomic<int> met{0};
    for (int k = 0; k < 2; ++k)
        ASSERT_TRUE(pool.Submit(k, [&, k] {
            started[k].Set();
            if (started[1 - k].Wait(kBound) == plat::kWaitObject0)
                met.fetch_add(1);
        }));
    pool.Drain();
    EXPECT_EQ(met.load(), 2);
}

// The backlog is bounded: with the one worker held, Submit takes kMaxPendingPerWorker jobs and
// waits with the next until a job has finished.
TEST(LiveDecodeWorkers, SubmitWaitsWhileThePoolIsFull) {
    CLiveDecodeWorkers pool(1);
    plat::Event release(true), running(true);
    ASSERT_TRUE(pool.Submit(0, [&] {
        running.Set();
        release.Wait(kBound);
    }));
    ASSERT_EQ(running.Wait(kBound), plat::kWaitObject0);
    for (size_t i = 1; i < CLiveDecodeWorkers::kMaxPendingPerWorker; ++i)
        ASSERT_TRUE(pool.Submit(int(i), [] {}));
    EXPECT_EQ(pool.GetPendingCount(), CLiveDecodeWorkers::kMaxPendingPerWorker);
    std::atomic<bool> submitted{false};
    std::thread late([&] {
        EXPECT_TRUE(pool.Submit(9, [] {}));
        submitted = true;
    });
    // Whenever the thread has got as far as Submit, the pool is full: it cannot be through.
    EXPECT_FALSE(submitted.load());
    release.Set();
    late.join();
    EXPECT_TRUE(submitted.load());
    pool.Drain();
    EXPECT_EQ(pool.GetPendingCount(), 0u);
}

// The jobs still queued when the pool ends run first: each may own a frame its stream needs.
TEST(LiveDecodeWorkers, QueuedJobsRunBeforeThePoolEnds) {
    std::atomic<int> ran{0};
    plat::Event release(true);
    {
        CLiveDecodeWorkers pool(1);
        ASSERT_TRUE(pool.Submit(1, [&] {
            release.Wait(kBound);
            ran.fetch_add(1);
        }));
        ASSERT_TRUE(pool.Submit(1, [&] { ran.fetch_add(1); }));
        ASSERT_TRUE(pool.Submit(2, [&] { ran.fetch_add(1); }));
        EXPECT_FALSE(pool.Submit(3, nullptr)); // no job, nothing queued
        release.Set();
    }
    EXPECT_EQ(ran.load(), 3);
}

} // namespace
