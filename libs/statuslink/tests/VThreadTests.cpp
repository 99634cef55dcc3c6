/*
 * Runs the thread wrapper through two small bodies and the trace writer under a pinned clock and
 * time zone. A test starts a body with CreateVThread, then learns of its progress through
 * ThreadWait, WaitForEnd or an event set by the body, and only then reads the atomic counters the
 * body wrote. The waits are bounded, so a body that fails to start or end fails the test instead
 * of hanging it.
 */
#include "libs/statuslink/VThread.h"
#include "libs/statuslink/VTrace.h"
#include "libs/statuslink/tests/TestSupport.h"
#include "testing/TempStation.h"

#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <memory>
#include <regex>
#include <sstream>

using osprane::CVThread;

namespace {

// Counts its runs, signals the object's event once running and loops until told to exit,
// handing thread messages back through an event of the test.
class Worker : public CVThread {
public:
    // Stops and joins the body here because it uses runs, got and the other members of this class,
    // which are gone by the time the base destructor runs. Exit has to come first: the loop in
    // ThreadProc leaves only on m_bExit.
    ~Worker() override {
        Exit();
        WaitForEnd(5000);
    }
    void* ThreadProc(void*) override {
        // Counted before the event is set, so a test woken by ThreadWait already sees this run in
        // runs.
        ++runs;
        m_event.Set();
        while (!m_bExit.load()) {
            osprane::MSG message;
            // The bounded wait brings the loop back to m_bExit even when no message arrives.
            if (GetThreadMessage(message, 20)) {
                lastMessage = message.message;
                lastParam = message.lParam;
                // Set after both stores, so a test woken by got reads the number and the parameter
                // of the same message.
                got.Set();
            }
        }
        return nullptr;
    }
    std::atomic<int> runs{0};
    std::atomic<unsigned> lastMessage{0};
    std::atomic<long> lastParam{0};
    plat::Event got{false, false};
};

} // namespace

TEST(VThread, ASecondStartWhileTheThreadIsHeldStartsNothing) {
    Worker worker;
    ASSERT_TRUE(worker.CreateVThread());
    ASSERT_EQ(worker.ThreadWait(5000), plat::kWaitObject0);
    EXPECT_FALSE(worker.CreateVThread());
    worker.Exit();
    // Exit lets go of the thread at once, before the body is known to have ended; WaitForEnd is
    // what waits for that.
    EXPECT_FALSE(worker.HasThread());
    ASSERT_TRUE(worker.WaitForEnd(5000));
    // Still 1: the refused second start ran no body.
    EXPECT_EQ(worker.runs.load(), 1);
    ASSERT_TRUE(worker.CreateVThread()) << "a new start once the body has ended";
    ASSERT_EQ(worker.ThreadWait(5000), plat::kWaitObject0);
    EXPECT_EQ(worker.runs.load(), 2);
}

TEST(VThread, ASuspendedStartWaitsForResume) {
    Worker worker;
    EXPECT_EQ(worker.Resume(), CVThread::kSuspendFailed) << "no thread";
    ASSERT_TRUE(worker.CreateVThread(CVThread::kPriorityLowest, CVThread::kCreateSuspended));
    // The timeout is the expected result here, as a suspended body has not reached its
    // m_event.Set().
    EXPECT_EQ(worker.ThreadWait(100), plat::kWaitTimeout);
    EXPECT_EQ(worker.runs.load(), 0);
    // Resume answers the suspend count from before the call: 1 for the suspended start, then 0
    // below for a body already running.
    EXPECT_EQ(worker.Resume(), 1u);
    ASSERT_EQ(worker.ThreadWait(5000), plat::kWaitObject0);
    EXPECT_EQ(worker.Resume(), 0u);
    EXPECT_EQ(worker.Suspend(), CVThread::kSuspendFailed);
}

namespace {

// Counts the bodies that ran in a counter that outlives the objects.
class Counted : public CVThread {
public:
    explicit Counted(std::atomic<int>& runs) : m_runs(runs) {}
    // Returns without setting m_event, so the tests of this class wait with WaitForEnd and not
    // with ThreadWait.
    void* ThreadProc(void*) override {
        ++m_runs;
        return nullptr;
    }

private:
    std::atomic<int>& m_runs;
};

} // namespace

TEST(VThread, AnObjectDeletedBeforeItsSuspendedStartWasResumedRunsNoBody) {
    std::atomic<int> runs{0};
    // Repeated because a body slipping past the deletion would depend on timing, which a single
    // round could miss.
    for (int i = 0; i < 20; ++i) {
        auto thread = std::make_unique<Counted>(runs);
        ASSERT_TRUE(thread->CreateVThread(CVThread::kPriorityNormal, CVThread::kCreateSuspended));
        EXPECT_TRUE(thread->IsThreadRunning());
        thread.reset(); // joins the waiting body without calling into the gone object
    }
    EXPECT_EQ(runs.load(), 0);

    // A body that was resumed runs once and ends by itself; the object still holds it.
    Counted resumed(runs);
    ASSERT_TRUE(resumed.CreateVThread(CVThread::kPriorityNormal, CVThread::kCreateSuspended));
    EXPECT_EQ(resumed.Resume(), 1u);
    ASSERT_TRUE(resumed.WaitForEnd(5000));
    EXPECT_EQ(runs.load(), 1);
    // A body that ends by itself does not release the thread; until Exit does, the object counts
    // as having one and refuses a new start.
    EXPECT_TRUE(resumed.HasThread());
    EXPECT_FALSE(resumed.CreateVThread()) << "held until Exit";
    resumed.Exit();
    EXPECT_TRUE(resumed.CreateVThread());
    ASSERT_TRUE(resumed.WaitForEnd(5000));
    // One run from the resumed start and one from the start after Exit; the refused start between
    // them added none.
    EXPECT_EQ(runs.load(), 2);
}

TEST(VThread, ThreadMessagesReachTheBody) {
    Worker worker;
    EXPECT_FALSE(worker.PostThreadMessage(145, 0, 0)) << "no thread yet";
    ASSERT_TRUE(worker.CreateVThread());
    // Posted without waiting for the body to start, so a message must also arrive when it is sent
    // before the first GetThreadMessage.
    ASSERT_TRUE(worker.PostThreadMessage(147, 0, 42));
    ASSERT_EQ(worker.got.Wait(5000), plat::kWaitObject0);
    EXPECT_EQ(worker.lastMessage.load(), 147u);
    EXPECT_EQ(worker.lastParam.load(), 42);
}

TEST(VThread, PrioritiesAreThreadPrioritiesOnly) {
    Worker worker;
    EXPECT_FALSE(worker.SetVThreadPriority(CVThread::kPriorityLowest)) << "no thread";
    // The refused priority must leave no thread behind, or the valid start on the next line would
    // be refused as a second one.
    EXPECT_FALSE(worker.CreateVThread(128));
    ASSERT_TRUE(worker.CreateVThread(CVThread::kPriorityBelowNormal));
    EXPECT_TRUE(worker.SetVThreadPriority(CVThread::kPriorityIdle));
    EXPECT_EQ(worker.GetVThreadPriority(), CVThread::kPriorityIdle);
    EXPECT_FALSE(worker.SetVThreadPriority(3));
}

TEST(VTrace, LinesAreStampedAndAppendedUnderTheLogsFolder) {
    testing_support::TempStation station;
    statuslink_test::ScopedTimeZone zone("UTC");
    // 1700000000 is 19675 whole days (1699920000 seconds) plus 80000 seconds, which is 22 h 13 min
    // 20 s. The zone is pinned to UTC so that the expected text is the same on each machine.
    statuslink_test::ScopedClock clock(1700000000); // 2023-11-14 22:13:20
    EXPECT_EQ(CVTrace::TraceFilePath(), station.Root() / "Logs" / "VTrace.txt");
    CVTrace::VTrace("first %d\n", 1);
    CVTrace::VTrace("second %s\n", "line");
    const std::string text = testing_support::TempStation::ReadFile(CVTrace::TraceFilePath());
    // The whole file is compared, so both calls must append to one file that did not exist before.
    // The line ends come from the callers' formats.
    EXPECT_EQ(text, "2023-11-14 22:13:20  first 1\n2023-11-14 22:13:20  second line\n");
    EXPECT_EQ(CVTrace::VDate('.'), "2023.11.14");
    EXPECT_EQ(CVTrace::VTime('-'), "22-13-20");
}
