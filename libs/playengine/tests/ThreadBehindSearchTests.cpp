#include "libs/playengine/ThreadBehindSearch.h"

#include <gtest/gtest.h>

#include <mutex>
#include <vector>

namespace {

constexpr uint32_t kBound = 5000;

// Notes each call; the first call may be held until the test lets it go.
struct Clicks {
    std::mutex lock;
    std::vector<unsigned> flags;
    std::vector<BehindPoint> points;
    plat::Event entered{true};
    plat::Event release{true, true};
    plat::Event called{false};
};

void OnClick(void* user, unsigned flags, BehindPoint point) {
    auto* c = static_cast<Clicks*>(user);
    c->entered.Set();
    c->release.Wait(kBound);
    {
        std::lock_guard guard(c->lock);
        c->flags.push_back(flags);
        c->points.push_back(point);
    }
    c->called.Set();
}

// Waits until count calls have been noted in all. The called event resets itself, so two calls
// close together may set it only once: the count, not the number of wake-ups, tells.
bool WaitCalls(Clicks& c, size_t count) {
    for (uint32_t waited = 0; waited < kBound; waited += 10) {
        {
            std::lock_guard guard(c.lock);
            if (c.flags.size() >= count)
                return true;
        }
        c.called.Wait(10);
    }
    return false;
}

} // namespace

TEST(BehindSearch, NothingWithoutAWorker) {
    CThreadBehindSearch worker;
    Clicks clicks;
    EXPECT_FALSE(worker.behindClick(OnClick, &clicks, 1, {1, 2}));
    EXPECT_FALSE(worker.IsCreated());
    EXPECT_EQ(worker.GetThreadPriority(), CThreadBehindSearch::kPriorityError);
    EXPECT_EQ(worker.SetThreadPriority(1), 0);
    EXPECT_EQ(worker.GetIDThread(), 0u);
    worker.DestroyThread();
    EXPECT_TRUE(clicks.flags.empty());
}

// Two requests posted while the worker is busy give one more call, with the newer values.
TEST(BehindSearch, NewestRequestWins) {
    Clicks clicks; // outlives the worker, which is joined first
    CThreadBehindSearch worker;
    ASSERT_TRUE(worker.CreateThread());
    EXPECT_TRUE(worker.CreateThread()); // a second call keeps the worker
    EXPECT_NE(worker.GetIDThread(), 0u);
    clicks.release.Reset();
    ASSERT_TRUE(worker.behindClick(OnClick, &clicks, 1, {10, 20}));
    ASSERT_EQ(clicks.entered.Wait(kBound), plat::kWaitObject0);
    ASSERT_TRUE(worker.behindClick(OnClick, &clicks, 2, {30, 40}));
    ASSERT_TRUE(worker.behindClick(OnClick, &clicks, 3, {50, 60}));
    clicks.release.Set();
    ASSERT_TRUE(WaitCalls(clicks, 2));
    worker.DestroyThread(); // any further call would have run before the stop was seen
    std::lock_guard guard(clicks.lock);
    ASSERT_EQ(clicks.flags, std::vector<unsigned>({1, 3}));
    EXPECT_EQ(clicks.points[1].x, 50);
    EXPECT_EQ(clicks.points[1].y, 60);
}

// Stopping lets a callback in progress finish and joins the worker; it can be made again.
TEST(BehindSearch, DestroyWaitsForTheCallbackAndJoins) {
    Clicks clicks; // outlives the worker, which is joined first
    CThreadBehindSearch worker;
    ASSERT_TRUE(worker.CreateThread());
    EXPECT_EQ(worker.SetThreadPriority(-1), 1);
    EXPECT_EQ(worker.GetThreadPriority(), -1);
    EXPECT_EQ(worker.SetThreadPriority(128), 0);
    EXPECT_EQ(worker.SuspendThread(), CThreadBehindSearch::kSuspendFailed);
    clicks.release.Reset();
    ASSERT_TRUE(worker.behindClick(OnClick, &clicks, 7, {0, 0}));
    ASSERT_EQ(clicks.entered.Wait(kBound), plat::kWaitObject0);
    // The test lets the callback go only once the stop has been asked for.
    std::thread releaser([&] {
        for (int i = 0; i < 500 && !worker.IsStopRequested(); ++i)
            clicks.called.Wait(10);
        clicks.release.Set();
    });
    worker.DestroyThread();
    releaser.join();
    EXPECT_FALSE(worker.IsCreated());
    {
        std::lock_guard guard(clicks.lock);
        EXPECT_EQ(clicks.flags, std::vector<unsigned>({7}));
    }
    ASSERT_TRUE(worker.CreateThread());
    ASSERT_TRUE(worker.behindClick(OnClick, &clicks, 8, {0, 0}));
    ASSERT_TRUE(WaitCalls(clicks, 2));
    std::lock_guard guard(clicks.lock);
    EXPECT_EQ(clicks.flags, std::vector<unsigned>({7, 8}));
}
