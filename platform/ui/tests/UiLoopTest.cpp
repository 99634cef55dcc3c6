// The UI thread's loop and its waits: a worker's send to a window whose loop has ended returns at
// once with 0 (also one that was waiting when the loop ended), and a handler that blocks the UI
// thread on an event is reported while a wait that keeps the loop turning is not.
#include "platform/base/MessageQueue.h"
#include "platform/base/UiWaitCheck.h"
#include "platform/ui/EventLoop.h"
#include "platform/ui/UiThread.h"
#include "platform/ui/Wnd.h"
#include "testing/ui/UiTest.h"

#include <QCoreApplication>
#include <QTimer>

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
    plat::ui_wait::SetHook([&](std::string_view what) { reports.emplace_back(what); });
    receiver.SendMessage(kWaitPumping);
    EXPECT_TRUE(reports.empty()) << "a wait that keeps the loop turning is no offence";
    receiver.SendMessage(kBlock);
    plat::ui_wait::SetHook(nullptr);
    EXPECT_EQ(reports, (std::vector<std::string>{std::string(plat::ui_wait::kEvent)}));
}

} // namespace
