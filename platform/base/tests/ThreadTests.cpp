#include "platform/base/Notice.h"
#include "platform/base/Thread.h"
#include "platform/base/UiWaitCheck.h"
#include "testing/NoticeRecorder.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;
using plat::kWaitObject0;
using plat::kWaitTimeout;
using plat::Thread;

constexpr uint32_t kBoundMs = 5000;

using testing_support::NoticeRecorder;

TEST(Thread, AnUnstartedThreadHasEnded) {
    Thread thread;
    EXPECT_FALSE(thread.IsRunning());
    EXPECT_EQ(thread.Id(), 0u);
    EXPECT_TRUE(thread.EndEvent().IsSet());
    EXPECT_TRUE(thread.Join(0));
}

TEST(Thread, EndsThroughItsExitFlagAndSetsTheEndEvent) {
    Thread thread;
    std::atomic<bool> started{false};
    ASSERT_TRUE(thread.Start([&] {
        started.store(true);
        while (!thread.ExitRequested())
            std::this_thread::sleep_for(1ms);
    }));
    EXPECT_TRUE(thread.IsRunning());
    EXPECT_NE(thread.Id(), 0u);
    EXPECT_FALSE(thread.ExitRequested());
    // The body keeps running until it is asked to end.
    EXPECT_EQ(thread.EndEvent().Wait(20), kWaitTimeout);
    thread.RequestExit();
    EXPECT_TRUE(thread.ExitRequested());
    EXPECT_EQ(thread.EndEvent().Wait(kBoundMs), kWaitObject0);
    EXPECT_TRUE(thread.Join(kBoundMs));
    EXPECT_TRUE(started.load());
    EXPECT_FALSE(thread.IsRunning());
    EXPECT_EQ(thread.Id(), 0u);
}

// A body ends by clearing its running flag and then setting its end event; a caller that saw it
// ended in between would block on the end event (on the user-interface thread, a stall).
TEST(Thread, AThreadSeenEndedHasSetItsEndEvent) {
    Thread thread;
    for (int i = 0; i < 2000; ++i) {
        ASSERT_TRUE(thread.Start([] {}));
        while (thread.IsRunning())
            std::this_thread::yield();
        ASSERT_TRUE(thread.EndEvent().IsSet()) << "start " << i;
    }
    EXPECT_TRUE(thread.Join(kBoundMs));
}

TEST(Thread, ASecondStartWhileRunningIsRefused) {
    Thread thread;
    plat::Event release(true);
    std::atomic<int> runs{0};
    auto body = [&] {
        ++runs;
        release.Wait(kBoundMs);
    };
    ASSERT_TRUE(thread.Start(body));
    EXPECT_FALSE(thread.Start(body));
    release.Set();
    ASSERT_TRUE(thread.Join(kBoundMs));
    EXPECT_EQ(runs.load(), 1);
    // Once ended it may start again, with its exit flag and end event fresh.
    release.Reset();
    thread.RequestExit();
    ASSERT_TRUE(thread.Start(body));
    EXPECT_FALSE(thread.ExitRequested());
    EXPECT_FALSE(thread.EndEvent().IsSet());
    release.Set();
    ASSERT_TRUE(thread.Join(kBoundMs));
    EXPECT_EQ(runs.load(), 2);
}

TEST(Thread, JoinTimesOutWhileTheBodyRuns) {
    Thread thread;
    plat::Event release(true);
    ASSERT_TRUE(thread.Start([&] { release.Wait(kBoundMs); }));
    EXPECT_FALSE(thread.Join(10));
    EXPECT_TRUE(thread.IsRunning());
    release.Set();
    EXPECT_TRUE(thread.Join(kBoundMs));
}

TEST(Thread, AThrowingBodyStillSetsTheEndEvent) {
    NoticeRecorder notices;
    Thread thread;
    ASSERT_TRUE(thread.Start([] { throw std::runtime_error("disk on fire"); }));
    EXPECT_EQ(thread.EndEvent().Wait(kBoundMs), kWaitObject0);
    EXPECT_TRUE(thread.Join(kBoundMs));
    EXPECT_FALSE(thread.IsRunning());
    ASSERT_EQ(notices.Notices().size(), 1u);
    EXPECT_NE(notices.Notices()[0].text.find("disk on fire"), std::string::npos);
    // And the thread can run again.
    std::atomic<bool> ran{false};
    ASSERT_TRUE(thread.Start([&] { ran.store(true); }));
    EXPECT_TRUE(thread.Join(kBoundMs));
    EXPECT_TRUE(ran.load());
}

TEST(Thread, ABodyThrowingSomethingElseStillEnds) {
    NoticeRecorder notices;
    Thread thread;
    ASSERT_TRUE(thread.Start([] { throw 42; }));
    EXPECT_TRUE(thread.Join(kBoundMs));
    EXPECT_EQ(notices.Notices().size(), 1u);
}

TEST(Thread, CurrentIdInsideTheBodyIsTheThreadsId) {
    Thread thread;
    std::atomic<uint32_t> inside{0};
    plat::Event go(true);
    ASSERT_TRUE(thread.Start([&] {
        go.Wait(kBoundMs);
        inside.store(Thread::CurrentId());
    }));
    const uint32_t id = thread.Id();
    go.Set();
    ASSERT_TRUE(thread.Join(kBoundMs));
    EXPECT_EQ(inside.load(), id);
    EXPECT_NE(Thread::CurrentId(), 0u);
    EXPECT_NE(Thread::CurrentId(), id);
    EXPECT_EQ(Thread::CurrentId(), Thread::CurrentId());
}

TEST(Thread, DestructorAsksTheBodyToEndAndJoins) {
    std::atomic<bool> ended{false};
    {
        Thread thread;
        ASSERT_TRUE(thread.Start([&] {
            while (!thread.ExitRequested())
                std::this_thread::sleep_for(1ms);
            ended.store(true);
        }));
    }
    EXPECT_TRUE(ended.load());
}

TEST(Thread, OwnersCanWaitOnTheEndEventAmongOthers) {
    Thread thread;
    plat::Event other(false);
    ASSERT_TRUE(thread.Start([&] {
        while (!thread.ExitRequested())
            std::this_thread::sleep_for(1ms);
    }));
    std::array<plat::Event*, 2> events{&other, &thread.EndEvent()};
    EXPECT_EQ(plat::WaitForAny(events, 10), kWaitTimeout);
    thread.RequestExit();
    EXPECT_EQ(plat::WaitForAny(events, kBoundMs), kWaitObject0 + 1);
    EXPECT_TRUE(thread.Join(kBoundMs));
}

// A worker ended on the user-interface thread is joined elsewhere: the caller goes on while the
// body still runs. Elsewhere it is joined at once. Either way what the body uses is let go only
// after it has ended.
TEST(Thread, AWorkerEndedOnTheUiThreadIsJoinedElsewhereAndWhatItUsesOutlivesIt) {
    struct Shared {
        plat::Event gate{true, false};
        std::atomic<bool> ended{false};
        std::atomic<bool> released{false};
        std::atomic<bool> releasedAfterTheEnd{false};
    };
    for (const bool uiThread : {true, false}) {
        auto shared = std::make_shared<Shared>();
        std::shared_ptr<int> keep(new int(0), [shared](int* p) {
            shared->releasedAfterTheEnd.store(shared->ended.load());
            shared->released.store(true);
            delete p;
        });
        auto worker = std::make_shared<Thread>();
        ASSERT_TRUE(worker->Start([shared, used = keep.get()] {
            shared->gate.Wait(plat::kInfinite);
            *used = 1;
            shared->ended.store(true);
        }));
        // Opens the gate in a while, so that an end that waits for the body comes back after the
        // body's end rather than never.
        std::thread opener([shared] {
            std::this_thread::sleep_for(500ms);
            shared->gate.Set();
        });
        plat::ui_wait::MarkUiThread(uiThread);
        plat::EndWorker(std::move(worker), std::move(keep), kBoundMs);
        plat::ui_wait::MarkUiThread(false);
        EXPECT_EQ(shared->ended.load(), !uiThread) << "on the user-interface thread: " << uiThread;
        opener.join();
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kBoundMs);
        while (!shared->released.load() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(1ms);
        EXPECT_TRUE(shared->released.load()) << uiThread;
        EXPECT_TRUE(shared->releasedAfterTheEnd.load()) << uiThread;
    }
}

} // namespace
