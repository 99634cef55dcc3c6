// CVThread: a body that polls the exit flag, the end event, the refusals.
#include "platform/tools/VThread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <sys/resource.h>
#include <thread>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;

// Waits (bounded) until the condition holds.
template <typename Condition> bool Eventually(Condition condition) {
    const auto deadline = std::chrono::steady_clock::now() + 5s;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(1ms);
    }
    return true;
}

// A body that counts turns until told to exit, as the system's worker bodies poll their flag.
class CountingThread : public CVThread {
public:
    ~CountingThread() override {
        // The owner's duty before its members go: ask the body to end and wait for it.
        Exit();
        ThreadWait(plat::kInfinite);
    }

    unsigned ThreadProc(void* param) override {
        param_.store(param);
        threadId_.store(GetThreadId());
        nice_.store(getpriority(PRIO_PROCESS, static_cast<id_t>(gettid())));
        while (!m_bExit) {
            turns_.fetch_add(1);
            std::this_thread::sleep_for(1ms);
        }
        return 0;
    }
    void* ThreadParam() override { return paramToGive_; }

    void* paramToGive_ = nullptr;
    std::atomic<void*> param_{nullptr};
    std::atomic<int> turns_{0};
    std::atomic<uint32_t> threadId_{0};
    std::atomic<int> nice_{-100};
};

} // namespace

TEST(VThread, BodyRunsWithItsParameterUntilExit) {
    CountingThread t;
    int marker = 0;
    t.paramToGive_ = &marker;
    EXPECT_EQ(t.ThreadWait(0), plat::kWaitObject0); // nothing runs yet
    ASSERT_TRUE(t.CreateVThread(0, 0));
    ASSERT_TRUE(Eventually([&] { return t.turns_.load() > 0; }));
    EXPECT_EQ(t.param_.load(), &marker);
    EXPECT_TRUE(t.IsThreadRunning());
    EXPECT_NE(t.GetThreadId(), 0u);
    EXPECT_EQ(t.threadId_.load(), t.GetThreadId());
    EXPECT_FALSE(t.GetEndEvent().IsSet());
    EXPECT_EQ(t.ThreadWait(20), plat::kWaitTimeout);

    t.Exit(); // does not wait
    EXPECT_TRUE(t.IsExitRequested());
    EXPECT_EQ(t.ThreadWait(5000), plat::kWaitObject0);
    EXPECT_FALSE(t.IsThreadRunning());
    EXPECT_TRUE(t.GetEndEvent().IsSet());
    EXPECT_EQ(t.GetThreadId(), 0u);
}

TEST(VThread, SecondCreateIsRefusedWhileABodyRuns) {
    CountingThread t;
    ASSERT_TRUE(t.CreateVThread(0, 0));
    EXPECT_FALSE(t.CreateVThread(0, 0));
    t.Exit();
    // Told to exit but perhaps not ended yet: still no second body on the same object.
    if (t.IsThreadRunning()) {
        EXPECT_FALSE(t.CreateVThread(0, 0));
    }
    ASSERT_EQ(t.ThreadWait(5000), plat::kWaitObject0);
    // Once it has ended the object starts again, with the exit flag cleared.
    const int before = t.turns_.load();
    ASSERT_TRUE(t.CreateVThread(0, 0));
    EXPECT_FALSE(t.IsExitRequested());
    ASSERT_TRUE(Eventually([&] { return t.turns_.load() > before; }));
}

TEST(VThread, SuspendAndResumeRefuseAndChangeNothing) {
    CountingThread t;
    EXPECT_EQ(t.Suspend(), CVThread::kSuspendFailed);
    ASSERT_TRUE(t.CreateVThread(0, 0));
    EXPECT_EQ(t.Suspend(), CVThread::kSuspendFailed);
    const int seen = t.turns_.load();
    ASSERT_TRUE(Eventually([&] { return t.turns_.load() > seen + 2; })); // still running
    EXPECT_EQ(t.Resume(), CVThread::kSuspendFailed);
    EXPECT_FALSE(t.CreateVThread(0, CVThread::kCreateSuspended));
}

TEST(VThread, SuspendedStartIsRefused) {
    CountingThread t;
    EXPECT_FALSE(t.CreateVThread(0, CVThread::kCreateSuspended));
    EXPECT_FALSE(t.IsThreadRunning());
}

TEST(VThread, PriorityLowestLowersTheThread) {
    CountingThread t;
    ASSERT_TRUE(t.CreateVThread(CVThread::kPriorityLowest, 0));
    ASSERT_TRUE(Eventually([&] { return t.turns_.load() > 0; }));
    EXPECT_EQ(t.GetVThreadPriority(), CVThread::kPriorityLowest);
    // Lowering is always allowed: nice 10 on top of whatever this process runs at.
    EXPECT_GE(t.nice_.load(), 10);
}

TEST(VThread, PriorityValuesAndRefusals) {
    CountingThread t;
    EXPECT_FALSE(t.SetVThreadPriority(CVThread::kPriorityHighest)); // no thread
    EXPECT_EQ(t.GetVThreadPriority(), CVThread::kPriorityNormal);
    EXPECT_FALSE(t.CreateVThread(7, 0)); // not a Windows thread priority
    EXPECT_FALSE(t.IsThreadRunning());
    ASSERT_TRUE(t.CreateVThread(0, 0));
    EXPECT_FALSE(t.SetVThreadPriority(128)); // a process class: refused, nothing changes
    EXPECT_EQ(t.GetVThreadPriority(), CVThread::kPriorityNormal);
    // Raising needs a privilege a normal user lacks; the requested value is recorded anyway.
    EXPECT_TRUE(t.SetVThreadPriority(CVThread::kPriorityHighest));
    EXPECT_EQ(t.GetVThreadPriority(), CVThread::kPriorityHighest);
    EXPECT_TRUE(t.SetVThreadPriority(CVThread::kPriorityIdle));
    EXPECT_EQ(t.GetVThreadPriority(), CVThread::kPriorityIdle);
}

namespace {

std::atomic<bool> g_bareBodyStarted{false};
std::atomic<bool> g_bareBodyEnded{false};

// A subclass with no members of its own, so that only the base's destructor stops its body.
class BareThread : public CVThread {
public:
    unsigned ThreadProc(void*) override {
        g_bareBodyStarted.store(true);
        while (!m_bExit)
            std::this_thread::sleep_for(1ms);
        g_bareBodyEnded.store(true);
        return 0;
    }
};

} // namespace

TEST(VThread, DestructorEndsAndJoinsARunningBody) {
    g_bareBodyStarted.store(false);
    g_bareBodyEnded.store(false);
    {
        BareThread t;
        ASSERT_TRUE(t.CreateVThread(0, 0));
        // Inside ThreadProc: before that the body would still call it through the object.
        ASSERT_TRUE(Eventually([&] { return g_bareBodyStarted.load(); }));
    }
    EXPECT_TRUE(g_bareBodyEnded.load());
}

TEST(VThread, ExitWithoutAThreadIsHarmless) {
    CountingThread t;
    t.Exit();
    EXPECT_EQ(t.ThreadWait(0), plat::kWaitObject0);
    ASSERT_TRUE(t.CreateVThread(0, 0)); // the start clears the flag again
    ASSERT_TRUE(Eventually([&] { return t.turns_.load() > 0; }));
}

// A class that starts its thread in its own constructor names its body directly.
class EntryThread : public CountingThread {
public:
    bool StartWith(std::function<void()> entry) {
        return CreateVThreadWithEntry(kPriorityLowest, 0, std::move(entry));
    }
};

TEST(VThread, AStartWithAnEntryRunsItInPlaceOfTheVirtualBody) {
    EntryThread t;
    plat::Event entered(true, false);
    plat::Event release(true, false);
    std::atomic<uint32_t> idInBody{0};
    ASSERT_TRUE(t.StartWith([&] {
        idInBody.store(t.GetThreadId());
        entered.Set();
        release.Wait(plat::kInfinite);
    }));
    ASSERT_EQ(entered.Wait(5000), plat::kWaitObject0);
    EXPECT_TRUE(t.IsThreadRunning());
    EXPECT_EQ(idInBody.load(), t.GetThreadId());
    EXPECT_EQ(t.GetVThreadPriority(), CVThread::kPriorityLowest);
    EXPECT_FALSE(t.StartWith([] {})) << "a body still runs";
    EXPECT_FALSE(t.CreateVThread(0, 0)) << "a body still runs";

    release.Set();
    EXPECT_EQ(t.ThreadWait(5000), plat::kWaitObject0);
    EXPECT_TRUE(t.GetEndEvent().IsSet());
    EXPECT_EQ(t.turns_.load(), 0) << "ThreadProc never ran";
    EXPECT_FALSE(t.StartWith(nullptr)) << "no body to run";
    EXPECT_FALSE(t.IsThreadRunning());
}
