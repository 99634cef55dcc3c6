// The UI thread's loop and its waits: a worker's send to a window whose loop has ended returns at
// once with 0 (also one that was waiting when the loop ended), a handler that blocks the UI thread
// on an event is reported while a wait that keeps the loop turning is not, and in a window test
// such a report fails the test.
#include "platform/base/Clock.h"
#include "platform/base/MessageQueue.h"
#include "platform/base/UiWaitCheck.h"
#include "platform/ui/EventLoop.h"
#include "platform/ui/UiThread.h"
#include "platform/ui/Wnd.h"
#include "testing/ui/UiTest.h"

#include <QCoreApplication>
#include <QTimer>
#include <gtest/gtest-spi.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr UINT kAsk = WM_USER + 30;
constexpr UINT kBlock = WM_USER + 31;
constexpr UINT kWaitPumping = WM_USER + 32;

class Receiver : public CWnd {
public:
    Receiver() {
        MapMessage(kAsk, [](WPARAM w, LPARAM) -> LRESULT { return static_cast<LRESULT>(w) + 1; });
        // A deliberate offender: it holds the UI thread on an event nobody sets.
        MapMessage(kBlock, [](WPARAM, LPARAM) -> LRESULT {
            plat::Event never(true);
            return static_cast<LRESULT>(never.Wait(5));
        });
        MapMessage(kWaitPumping, [](WPARAM, LPARAM) -> LRESULT {
            plat::Event never(true);
            return static_cast<LRESULT>(ui::WaitPumping(never, 50));
        });
    }
};

class UiLoopTest : public testing_ui::UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        ASSERT_TRUE(receiver.Create(nullptr, "receiver", WS_POPUP, CRect(0, 0, 10, 10), nullptr, 0));
        testing_ui::ProcessEvents();
    }
    void TearDown() override {
        ui::RestartUiLoop();
        UiTest::TearDown();
    }
    // Sends from a worker; should the send not return, the loop is restarted and turned so that the
    // test fails instead of hanging.
    LRESULT SendFromWorker(const std::function<void()>& whileWaiting = nullptr) {
        const HWND h = receiver.m_hWnd;
        std::atomic<LRESULT> answer{-1};
        plat::Event done(true);
        std::thread worker([&] {
            answer = ::SendMessage(h, kAsk, 41, 0);
            done.Set();
        });
        if (whileWaiting)
            whileWaiting();
        // The UI thread waits without turning its loop on purpose: the send must return without it.
        const auto check = plat::ui_wait::SetHook([](std::string_view) {});
        const bool returned = done.Wait(10000) == plat::kWaitObject0;
        plat::ui_wait::SetHook(check);
        EXPECT_TRUE(returned) << "the send did not return";
        if (!returned) {
            ui::RestartUiLoop();
            for (int round = 0; round < 100000 && !done.IsSet(); ++round)
                QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        }
        worker.join();
        return answer.load();
    }
    Receiver receiver;
};

TEST_F(UiLoopTest, ASendToAWindowWhoseLoopHasEndedReturnsAtOnce) {
    // The application's loop runs and returns, as a program's does when its main window closes.
    QTimer::singleShot(0, [] { QCoreApplication::quit(); });
    QCoreApplication::exec();
    ASSERT_TRUE(::IsWindow(receiver.m_hWnd)) << "the window itself is still there";
    EXPECT_EQ(SendFromWorker(), 0);
    EXPECT_EQ(receiver.SendMessage(kAsk, 1, 0), 2) << "on the UI thread it still answers";
    std::atomic<BOOL> posted{TRUE};
    std::atomic<bool> ran{true};
    std::thread([&] {
        posted = ::PostMessage(receiver.m_hWnd, kAsk, 0, 0);
        ran = ui::RunOnUiThread([] {});
    }).join();
    EXPECT_FALSE(posted.load());
    EXPECT_FALSE(ran.load());
}

TEST_F(UiLoopTest, ASendWaitingWhenTheLoopEndsReturnsUnanswered) {
    const auto queue = ui::UiQueue();
    ASSERT_NE(queue, nullptr);
    const LRESULT answer = SendFromWorker([&] {
        // Bounded: the worker's send is queued within moments.
        for (int look = 0; look < 10000000 && queue->Size() == 0; ++look)
            std::this_thread::yield();
        ASSERT_GT(queue->Size(), 0u);
        ui::EndUiLoop();
    });
    EXPECT_EQ(answer, 0);
}

TEST_F(UiLoopTest, AHandlerThatBlocksTheUiThreadIsReported) {
#ifdef NDEBUG
    GTEST_SKIP() << "the check is made in debug builds only";
#endif
    std::vector<std::string> reports;
    const auto before = plat::ui_wait::SetHook([&](std::string_view what) { reports.emplace_back(what); });
    receiver.SendMessage(kWaitPumping);
    EXPECT_TRUE(reports.empty()) << "a wait that keeps the loop turning is no offence";
    receiver.SendMessage(kBlock);
    plat::ui_wait::SetHook(before);
    EXPECT_EQ(reports, (std::vector<std::string>{std::string(plat::ui_wait::kEvent)}));
}

// The offender fails the window test it runs in, whatever kind of wait it makes; a wait that pumps,
// or a blocking wait on a worker, does not.
TEST_F(UiLoopTest, ABlockingWaitFailsTheWindowTestItRunsIn) {
#ifdef NDEBUG
    GTEST_SKIP() << "the check is made in debug builds only";
#endif
    static Receiver* target = nullptr;
    target = &receiver;
    EXPECT_NONFATAL_FAILURE(target->SendMessage(kBlock), "blocking wait on the user-interface thread: event");
    static plat::Event first(true), second(false);
    static plat::Event* const both[] = {&first, &second};
    EXPECT_NONFATAL_FAILURE(plat::WaitForAny(both, 5), "blocking wait on the user-interface thread: event");

    // None of these is an offence: with the test's hook in force a report would fail this test.
    plat::Event never(true);
    EXPECT_EQ(ui::WaitPumping(never, 50), plat::kWaitTimeout);
    EXPECT_EQ(testing_ui::OffUiThread([&] { return never.Wait(5); }), plat::kWaitTimeout);
    plat::Event set(true, true);
    EXPECT_EQ(set.Wait(plat::kInfinite), plat::kWaitObject0) << "an event already set does not block";
    target = nullptr;
}

// A window test's blocking part runs on a worker while the UI thread keeps its loop turning: a send
// from that worker to a window is answered, and the manual clock stands still meanwhile.
TEST_F(UiLoopTest, WorkOffTheUiThreadIsServedByTheTurningLoop) {
    const HWND h = receiver.m_hWnd;
    const uint32_t tick = plat::GetTickCount();
    EXPECT_EQ(testing_ui::OffUiThread([&] { return ::SendMessage(h, kAsk, 41, 0); }), 42);
    std::thread::id ranOn;
    testing_ui::RunOffUiThread([&] { ranOn = std::this_thread::get_id(); });
    EXPECT_NE(ranOn, std::this_thread::get_id());
    EXPECT_EQ(plat::GetTickCount(), tick);
}

} // namespace
