// The message core between threads: posts arrive in order on the target's thread, a send waits for
// its answer while serving what is sent to the waiting thread, a send to a thread whose loop ended
// returns at once, sent work goes before posted work, an installed loop is what a pumping wait
// turns, and timers fire by the manual clock on their own thread.
#include "platform/base/Clock.h"
#include "platform/base/Event.h"
#include "platform/base/MessageQueue.h"
#include "platform/base/MessageTarget.h"
#include "platform/base/TimerService.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

using namespace plat;

namespace {

constexpr uint32_t kPing = 0x0401;
constexpr uint32_t kAsk = 0x0402;
constexpr uint32_t kRelay = 0x0403;

struct Received {
    uint32_t message;
    uintptr_t wParam;
    intptr_t lParam;
    std::thread::id thread;
};

// Records what it receives; answer, when set, computes the result.
class Recorder : public MessageTarget {
public:
    intptr_t ReceiveMessage(uint32_t message, uintptr_t wParam, intptr_t lParam) override {
        {
            std::lock_guard guard(lock);
            received.push_back({message, wParam, lParam, std::this_thread::get_id()});
        }
        return answer ? answer(message, wParam, lParam) : 0;
    }
    std::vector<Received> Taken() {
        std::lock_guard guard(lock);
        return received;
    }
    std::function<intptr_t(uint32_t, uintptr_t, intptr_t)> answer;

private:
    std::mutex lock;
    std::vector<Received> received;
};

// A worker that owns a recorder and pumps its queue until told to stop.
class PumpingThread {
public:
    explicit PumpingThread(std::function<intptr_t(uint32_t, uintptr_t, intptr_t)> answer = nullptr) {
        m_thread = std::thread([this, answer] {
            Recorder recorder;
            recorder.answer = answer;
            handle = recorder.Handle();
            id = std::this_thread::get_id();
            m_ready.Set();
            while (!m_stop.load())
                PumpMessages(20);
        });
        m_ready.Wait(kInfinite);
    }
    ~PumpingThread() {
        m_stop.store(true);
        // Wakes the pump at once.
        if (const auto queue = QueueOfTarget(handle))
            queue->PostCall([] {});
        m_thread.join();
    }
    uint32_t handle = 0;
    std::thread::id id;

private:
    Event m_ready{true};
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

void DrainQueue() {
    while (PumpQueue(0) > 0) {
    }
}

TEST(MessageCore, PostsFromWorkersArriveInTheirOrderOnTheTargetsThread) {
    DrainQueue();
    Recorder target;
    const uint32_t handle = target.Handle();
    constexpr int kEach = 200;
    std::vector<std::thread> workers;
    for (uintptr_t worker = 0; worker < 2; ++worker)
        workers.emplace_back([handle, worker] {
            for (intptr_t i = 0; i < kEach; ++i)
                EXPECT_TRUE(PostToTarget(handle, kPing, worker, i));
        });
    for (auto& worker : workers)
        worker.join();
    EXPECT_TRUE(target.Taken().empty()) << "nothing runs before the owner pumps";
    DrainQueue();
    const auto got = target.Taken();
    ASSERT_EQ(got.size(), 2u * kEach);
    intptr_t next[2] = {0, 0};
    for (const Received& r : got) {
        ASSERT_LT(r.wParam, 2u);
        EXPECT_EQ(r.lParam, next[r.wParam]++) << "each worker's posts keep their order";
        EXPECT_EQ(r.thread, std::this_thread::get_id());
    }
}

TEST(MessageCore, ASendWaitsForTheAnswerOfTheTargetsThread) {
    PumpingThread owner([](uint32_t, uintptr_t w, intptr_t l) { return static_cast<intptr_t>(w) * 100 + l; });
    EXPECT_EQ(SendToTarget(owner.handle, kAsk, 7, 5), 705);
    EXPECT_EQ(SendToTarget(0, kAsk, 7, 5), 0) << "no target, no answer";

    Recorder local;
    local.answer = [](uint32_t, uintptr_t w, intptr_t) { return static_cast<intptr_t>(w) + 1; };
    EXPECT_EQ(SendToTarget(local.Handle(), kAsk, 41, 0), 42) << "on its own thread at once";
}

// The worker's handler sends back to a target of the thread that waits for it: the waiting sender
// serves that send, so neither waits for the other.
TEST(MessageCore, TwoThreadsThatSendToEachOtherBothGetTheirAnswers) {
    Recorder mine;
    mine.answer = [](uint32_t, uintptr_t w, intptr_t) { return static_cast<intptr_t>(w) * 2; };
    const uint32_t back = mine.Handle();
    PumpingThread owner([back](uint32_t message, uintptr_t w, intptr_t) -> intptr_t {
        if (message != kRelay)
            return 0;
        return SendToTarget(back, kAsk, w, 0) + 1;
    });
    EXPECT_EQ(SendToTarget(owner.handle, kRelay, 20, 0), 41);
    const auto got = mine.Taken();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].thread, std::this_thread::get_id()) << "served on the waiting thread";
}

TEST(MessageCore, ASendToAThreadWhoseLoopHasEndedReturnsAtOnce) {
    // The worker's target outlives its thread, whose queue closed as it ended.
    std::unique_ptr<Recorder> orphan;
    std::thread([&] { orphan = std::make_unique<Recorder>(); }).join();
    orphan->answer = [](uint32_t, uintptr_t, intptr_t) -> intptr_t { return 1; };
    EXPECT_TRUE(IsTarget(orphan->Handle()));
    EXPECT_EQ(SendToTarget(orphan->Handle(), kAsk, 0, 0), 0);
    EXPECT_FALSE(PostToTarget(orphan->Handle(), kPing, 0, 0));
    EXPECT_TRUE(orphan->Taken().empty());
}

TEST(MessageCore, ASendThatWaitsWhenTheLoopEndsReturnsUnanswered) {
    Event queued(true), release(true), handed(true);
    std::shared_ptr<MessageQueue> queue;
    uint32_t handle = 0;
    std::unique_ptr<Recorder> target;
    // The owner makes its target and then waits without pumping, as a loop that has stopped.
    std::thread owner([&] {
        target = std::make_unique<Recorder>();
        target->answer = [](uint32_t, uintptr_t, intptr_t) -> intptr_t { return 1; };
        handle = target->Handle();
        queue = MessageQueue::Current();
        queue->SetWaker([&] { queued.Set(); });
        handed.Set();
        release.Wait(kInfinite);
        target.reset();
    });
    handed.Wait(kInfinite);
    std::atomic<intptr_t> answer{-1};
    std::thread sender([&] { answer = SendToTarget(handle, kAsk, 0, 0); });
    ASSERT_EQ(queued.Wait(10000), kWaitObject0);
    queue->Close();
    sender.join();
    EXPECT_EQ(answer.load(), 0);
    queue->SetWaker(nullptr);
    release.Set();
    owner.join();
}

TEST(MessageCore, SentWorkGoesBeforePostedWork) {
    DrainQueue();
    Recorder target;
    const uint32_t handle = target.Handle();
    const auto queue = MessageQueue::Current();
    std::vector<int> order;
    std::thread([&] {
        PostToTarget(handle, kPing, 1, 0);
        queue->PostCall([&] { order.push_back(2); });
        queue->PostCall([&] { order.push_back(3); }, true);
    }).join();
    target.answer = [&](uint32_t, uintptr_t w, intptr_t) -> intptr_t {
        order.push_back(static_cast<int>(w));
        return 0;
    };
    DrainQueue();
    EXPECT_EQ(order, (std::vector<int>{3, 1, 2}));
}

// A thread whose loop is another's (the user-interface thread's is Qt's): pumping waits turn that
// loop, and the manual clock's expiries hand over what is pending in it.
int g_delivered = 0;
std::vector<uint32_t> g_turns;

TEST(MessageCore, PumpingWaitsTurnTheInstalledLoop) {
    DrainQueue();
    g_delivered = 0;
    g_turns.clear();
    SetThreadLoop({[] {
                       ++g_delivered;
                       PumpQueue(0);
                   },
                   [](uint32_t waitMs) {
                       g_turns.push_back(waitMs);
                       PumpQueue(0);
                   }});
    Recorder target;
    PostToTarget(target.Handle(), kPing, 0, 0);
    EXPECT_EQ(PumpMessages(0), 1) << "the loop's turn served the queue";
    EXPECT_EQ(g_turns, (std::vector<uint32_t>{0}));

    manual_clock::Enable(5000, std::chrono::system_clock::time_point{});
    TimerService::Set(target.Handle(), 1, 100);
    DelayDispatching(250);
    EXPECT_EQ(GetTickCount(), 5250u);
    EXPECT_GE(g_delivered, 3) << "between the expiries and at the end";
    manual_clock::Disable();
    SetThreadLoop({});
    EXPECT_EQ(target.Taken().size(), 3u) << "the post and two expiries";
}

TEST(MessageCore, TimersFireByTheManualClockOnTheirOwnThreadInDueOrder) {
    DrainQueue();
    manual_clock::Enable(1000, std::chrono::system_clock::time_point{});
    Recorder target;
    std::vector<std::pair<uintptr_t, uint32_t>> fired;
    target.answer = [&](uint32_t message, uintptr_t id, intptr_t) -> intptr_t {
        EXPECT_EQ(message, kTimerMessage);
        fired.push_back({id, GetTickCount()});
        return 0;
    };
    // A timer of another thread's target does not fire here.
    PumpingThread other;
    ASSERT_EQ(TimerService::Set(other.handle, 9, 50), 9u);
    EXPECT_EQ(TimerService::Set(target.Handle(), 1, 30), 1u);
    TimerService::Set(target.Handle(), 2, 30); // due with 1: fires after it, as it was set later
    TimerService::Set(target.Handle(), 3, 0);  // raised to the shortest period
    EXPECT_EQ(TimerService::Period(target.Handle(), 3), TimerService::kMinimumPeriod);
    EXPECT_EQ(TimerService::Set(0xFFFFFFF0u, 1, 30), 0u) << "no target, no timer";
    TimerService::AdvanceManual(60);
    std::vector<std::pair<uintptr_t, uint32_t>> expected;
    for (uint32_t t = 1010; t <= 1060; t += 10) {
        if (t == 1030 || t == 1060) {
            expected.push_back({1, t});
            expected.push_back({2, t});
        }
        expected.push_back({3, t});
    }
    // At 1030 and 1060 timer 3 was re-armed after 1 and 2 were set, so it fires after them.
    EXPECT_EQ(fired, expected);
    EXPECT_EQ(GetTickCount(), 1060u);
    EXPECT_TRUE(TimerService::IsSet(other.handle, 9)) << "left to its own thread";
    EXPECT_TRUE(TimerService::Kill(target.Handle(), 3));
    EXPECT_FALSE(TimerService::Kill(target.Handle(), 3));
    manual_clock::Disable();
}

TEST(MessageCore, ATargetThatGoesTakesItsTimersAndMessages) {
    DrainQueue();
    auto target = std::make_unique<Recorder>();
    const uint32_t handle = target->Handle();
    TimerService::Set(handle, 4, 1000);
    ASSERT_TRUE(PostToTarget(handle, kPing, 0, 0));
    target.reset();
    EXPECT_FALSE(IsTarget(handle));
    EXPECT_FALSE(TimerService::IsSet(handle, 4));
    EXPECT_FALSE(PostToTarget(handle, kPing, 0, 0));
    Recorder next;
    EXPECT_NE(next.Handle(), handle) << "handles are not reused";
    EXPECT_EQ(PumpQueue(0), 1) << "the stale message is taken off and dropped";
    EXPECT_TRUE(next.Taken().empty());
}

} // namespace
