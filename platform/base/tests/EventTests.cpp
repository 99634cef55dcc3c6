#include "platform/base/Event.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <future>
#include <memory>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;
using plat::Event;
using plat::kInfinite;
using plat::kWaitObject0;
using plat::kWaitTimeout;

// Every loop in these tests has a bound: a broken event fails the test instead of hanging it.
constexpr uint32_t kBoundMs = 5000;

template <typename Predicate> bool Eventually(Predicate done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kBoundMs);
    while (!done()) {
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(1ms);
    }
    return true;
}

TEST(Event, StartsInItsInitialState) {
    Event off(false);
    Event on(true, true);
    EXPECT_FALSE(off.IsSet());
    EXPECT_TRUE(on.IsSet());
}

TEST(Event, ShortWaitOnUnsetEventTimesOut) {
    Event autoEvent(false);
    Event manualEvent(true);
    EXPECT_EQ(autoEvent.Wait(0), kWaitTimeout);
    EXPECT_EQ(autoEvent.Wait(20), kWaitTimeout);
    EXPECT_EQ(manualEvent.Wait(20), kWaitTimeout);
}

TEST(Event, AutoResetIsConsumedByOneWait) {
    Event event(false);
    event.Set();
    EXPECT_TRUE(event.IsSet()); // peeking does not consume
    EXPECT_EQ(event.Wait(0), kWaitObject0);
    EXPECT_FALSE(event.IsSet());
    EXPECT_EQ(event.Wait(0), kWaitTimeout);
}

TEST(Event, ManualResetStaysSetUntilReset) {
    Event event(true);
    event.Set();
    EXPECT_EQ(event.Wait(0), kWaitObject0);
    EXPECT_EQ(event.Wait(kInfinite), kWaitObject0);
    EXPECT_TRUE(event.IsSet());
    event.Reset();
    EXPECT_FALSE(event.IsSet());
    EXPECT_EQ(event.Wait(0), kWaitTimeout);
}

TEST(Event, SettingTwiceGivesOneAutoResetSignal) {
    Event event(false);
    event.Set();
    event.Set();
    EXPECT_EQ(event.Wait(0), kWaitObject0);
    EXPECT_EQ(event.Wait(0), kWaitTimeout);
}

TEST(Event, AutoResetWakesOneWaiterOfSeveral) {
    Event event(false);
    constexpr int kWaiters = 3;
    std::atomic<int> woken{0};
    std::vector<std::thread> waiters;
    for (int i = 0; i < kWaiters; ++i) {
        waiters.emplace_back([&] {
            if (event.Wait(kBoundMs) == kWaitObject0)
                ++woken;
        });
    }
    for (int round = 1; round <= kWaiters; ++round) {
        event.Set();
        ASSERT_TRUE(Eventually([&] { return woken.load() >= round; }));
    }
    for (auto& t : waiters)
        t.join();
    // One waiter per signal: had any signal woken two, the last one would have found nobody left
    // to take it and would still be set.
    EXPECT_EQ(woken.load(), kWaiters);
    EXPECT_FALSE(event.IsSet());
}

TEST(Event, ManualResetWakesAllWaiters) {
    Event event(true);
    constexpr int kWaiters = 4;
    std::atomic<int> woken{0};
    std::vector<std::thread> waiters;
    for (int i = 0; i < kWaiters; ++i) {
        waiters.emplace_back([&] {
            if (event.Wait(kBoundMs) == kWaitObject0)
                ++woken;
        });
    }
    event.Set();
    for (auto& t : waiters)
        t.join();
    EXPECT_EQ(woken.load(), kWaiters);
    EXPECT_TRUE(event.IsSet());
}

TEST(Event, WaitReturnsWhenSetFromAnotherThread) {
    Event event(false);
    std::thread setter([&] {
        std::this_thread::sleep_for(10ms);
        event.Set();
    });
    EXPECT_EQ(event.Wait(kBoundMs), kWaitObject0);
    setter.join();
}

TEST(Event, CanBeDestroyedAsSoonAsItsWaiterReturns) {
    // The waiter owns the event and destroys it the moment its wait returns; the setter must
    // not touch it afterwards (the sanitizers see it if it does).
    for (int i = 0; i < 200; ++i) {
        auto event = std::make_unique<Event>(i % 2 == 0);
        Event* raw = event.get();
        std::thread setter([raw] { raw->Set(); });
        ASSERT_EQ(event->Wait(kBoundMs), kWaitObject0);
        event.reset();
        setter.join();
    }
}

TEST(WaitForAny, ReturnsTheIndexOfTheSignalledEvent) {
    Event a(false), b(false), c(true);
    std::array<Event*, 3> events{&a, &b, &c};
    b.Set();
    EXPECT_EQ(plat::WaitForAny(events, 0), kWaitObject0 + 1);
    EXPECT_FALSE(b.IsSet());
    c.Set();
    EXPECT_EQ(plat::WaitForAny(events, kBoundMs), kWaitObject0 + 2);
    EXPECT_TRUE(c.IsSet()); // manual reset: not consumed
}

TEST(WaitForAny, ReturnsTheLowestIndexWhenSeveralAreSet) {
    Event a(false), b(false), c(false);
    std::array<Event*, 3> events{&a, &b, &c};
    c.Set();
    b.Set();
    EXPECT_EQ(plat::WaitForAny(events, kBoundMs), kWaitObject0 + 1);
    EXPECT_EQ(plat::WaitForAny(events, kBoundMs), kWaitObject0 + 2);
    EXPECT_EQ(plat::WaitForAny(events, 0), kWaitTimeout);
}

TEST(WaitForAny, DoesNotConsumeAnAutoEventItDidNotReturn) {
    Event manual(true), later(false);
    std::array<Event*, 2> events{&manual, &later};
    manual.Set();
    later.Set();
    EXPECT_EQ(plat::WaitForAny(events, 0), kWaitObject0);
    EXPECT_TRUE(later.IsSet());
    EXPECT_EQ(later.Wait(0), kWaitObject0);
}

TEST(WaitForAny, TimesOutWhenNothingIsSet) {
    Event a(false), b(true);
    std::array<Event*, 2> events{&a, &b};
    EXPECT_EQ(plat::WaitForAny(events, 0), kWaitTimeout);
    EXPECT_EQ(plat::WaitForAny(events, 20), kWaitTimeout);
}

TEST(WaitForAny, AnEmptyListTimesOutAtOnce) {
    EXPECT_EQ(plat::WaitForAny({}, kInfinite), kWaitTimeout);
}

TEST(WaitForAny, WakesWhenAnEventIsSetLater) {
    Event a(false), b(false);
    std::array<Event*, 2> events{&a, &b};
    std::thread setter([&] {
        std::this_thread::sleep_for(10ms);
        b.Set();
    });
    EXPECT_EQ(plat::WaitForAny(events, kBoundMs), kWaitObject0 + 1);
    EXPECT_FALSE(b.IsSet());
    setter.join();
}

TEST(WaitForAny, EachAutoSignalGoesToExactlyOneWaiter) {
    // Several threads wait on the same pair of auto-reset events, some through Wait, some
    // through WaitForAny; every signal must end exactly one wait.
    Event a(false), b(false);
    std::array<Event*, 2> events{&a, &b};
    constexpr int kSignals = 200;
    std::atomic<int> taken{0};
    std::atomic<bool> stop{false};
    std::vector<std::thread> waiters;
    for (int i = 0; i < 4; ++i) {
        waiters.emplace_back([&, i] {
            while (!stop.load()) {
                uint32_t r = (i == 0) ? a.Wait(5) : plat::WaitForAny(events, 5);
                if (r != kWaitTimeout)
                    ++taken;
            }
        });
    }
    for (int s = 0; s < kSignals; ++s) {
        (s % 2 ? b : a).Set();
        ASSERT_TRUE(Eventually([&] { return taken.load() >= s + 1; }));
    }
    stop.store(true);
    for (auto& t : waiters)
        t.join();
    EXPECT_EQ(taken.load(), kSignals);
    EXPECT_FALSE(a.IsSet());
    EXPECT_FALSE(b.IsSet());
}

TEST(WaitForAny, OverlappingWaitsDoNotDeadlock) {
    // Three waiters over overlapping pairs, in different orders, while the events flip. The waits
    // and the flipping run away from the test's thread, which gives up on them after a bound: a
    // deadlock fails the test instead of hanging it.
    Event a(true), b(true), c(true);
    const std::array<std::array<Event*, 2>, 3> sets{{{&a, &b}, {&b, &a}, {&c, &a}}};
    constexpr int kWaitsEach = 200;
    std::array<std::atomic<int>, 3> waits{};
    std::atomic<bool> stop{false};
    auto run = std::async(std::launch::async, [&] {
        std::vector<std::thread> threads;
        for (size_t t = 0; t < sets.size(); ++t) {
            threads.emplace_back([&, t] {
                while (!stop.load()) {
                    plat::WaitForAny(sets[t], 1);
                    ++waits[t];
                }
            });
        }
        const auto everyoneWaited = [&] {
            return std::all_of(waits.begin(), waits.end(),
                               [](const auto& n) { return n.load() >= kWaitsEach; });
        };
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kBoundMs);
        while (!everyoneWaited() && std::chrono::steady_clock::now() < deadline) {
            a.Set();
            b.Set();
            c.Set();
            a.Reset();
            b.Reset();
            c.Reset();
        }
        stop.store(true);
        for (auto& t : threads)
            t.join();
    });
    if (run.wait_for(std::chrono::milliseconds(4 * kBoundMs)) != std::future_status::ready) {
        ADD_FAILURE() << "the waits deadlocked";
        std::abort(); // the stuck threads can be neither joined nor left behind
    }
    for (const auto& n : waits)
        EXPECT_GE(n.load(), kWaitsEach);
}

} // namespace
