// A program that has windows and status-link objects pumps one loop: on the UI thread a window and
// a library object take their posted messages, sends and timers from the same queue, in the order
// they were posted or fell due, whichever loop turns it (Qt's, or the library's own pump).
#include "libs/statuslink/MsgWindow.h"
#include "platform/base/Clock.h"
#include "platform/ui/Wnd.h"
#include "testing/ui/UiTest.h"

#include <QCoreApplication>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr UINT kPing = WM_USER + 20;
constexpr UINT kAsk = WM_USER + 21;

struct Heard {
    std::string who;
    UINT message;
    WPARAM wParam;
    uint32_t tick;
    bool operator==(const Heard&) const = default;
};

class Window : public CWnd {
public:
    explicit Window(std::vector<Heard>& log) : m_log(log) {
        MapMessage(kPing, [this](WPARAM w, LPARAM) -> LRESULT {
            m_log.push_back({"window", kPing, w, 0});
            return 0;
        });
        MapMessage(kAsk, [this](WPARAM w, LPARAM l) -> LRESULT {
            m_log.push_back({"window", kAsk, w, 0});
            return static_cast<LRESULT>(w) * 100 + l;
        });
    }

protected:
    void OnTimer(UINT_PTR id) override { m_log.push_back({"window", WM_TIMER, id, plat::GetTickCount()}); }

private:
    std::vector<Heard>& m_log;
};

class LinkObject : public osprane::MsgWindow {
public:
    explicit LinkObject(std::vector<Heard>& log) : m_log(log) {}
    osprane::LRESULT WindowProc(osprane::UINT message, osprane::WPARAM wParam, osprane::LPARAM) override {
        m_log.push_back({"link", message, wParam, message == osprane::WM_TIMER ? plat::GetTickCount() : 0});
        return 0;
    }

private:
    std::vector<Heard>& m_log;
};

class OneLoopTest : public testing_ui::UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        testing_ui::ProcessEvents();
        ASSERT_TRUE(window.Create(nullptr, "window", WS_POPUP, CRect(0, 0, 10, 10), nullptr, 0));
    }
    std::vector<Heard> log;
    Window window{log};
    LinkObject link{log};
};

TEST_F(OneLoopTest, PostsAndSendsFromAWorkerReachBothInTheirOrderThroughQtsLoop) {
    const HWND w = window.m_hWnd;
    const osprane::HWND l = link.GetSafeHwnd();
    std::thread([&] {
        ::PostMessage(w, kPing, 1, 0);
        osprane::PostMessage(l, kPing, 2, 0);
        ::PostMessage(w, kPing, 3, 0);
        osprane::SendMessage(l, kPing, 4, 0); // the library's send from a worker is posted
    }).join();
    EXPECT_TRUE(log.empty()) << "nothing runs before the loop turns";
    testing_ui::ProcessEvents();
    EXPECT_EQ(
        log,
        (std::vector<Heard>{
            {"window", kPing, 1, 0}, {"link", kPing, 2, 0}, {"window", kPing, 3, 0}, {"link", kPing, 4, 0}}));

    // A window's send from a worker waits for the UI thread's answer, which Qt's loop gives.
    std::atomic<LRESULT> answer{-1};
    std::atomic<bool> done{false};
    std::thread worker([&] {
        answer = ::SendMessage(w, kAsk, 7, 5);
        done = true;
    });
    for (int round = 0; round < 100000 && !done; ++round)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    worker.join();
    EXPECT_EQ(answer.load(), 705);
    ASSERT_EQ(log.size(), 5u);
    EXPECT_EQ(log.back(), (Heard{"window", kAsk, 7, 0}));
}

TEST_F(OneLoopTest, TheLibrarysPumpOnTheUiThreadServesTheWindowsToo) {
    ::PostMessage(window.m_hWnd, kPing, 1, 0);
    osprane::PostMessage(link.GetSafeHwnd(), kPing, 2, 0);
    EXPECT_EQ(osprane::PumpMessages(0), 2);
    EXPECT_EQ(log, (std::vector<Heard>{{"window", kPing, 1, 0}, {"link", kPing, 2, 0}}));
}

TEST_F(OneLoopTest, TimersOfBothFireInDueOrderOnTheManualClock) {
    window.SetTimer(1, 30);
    osprane::SetTimer(link.GetSafeHwnd(), 2, 20);
    testing_ui::AdvanceTime(60);
    // At 60 the window's timer goes first: it was re-armed at 30, the link's at 40.
    EXPECT_EQ(log, (std::vector<Heard>{{"link", WM_TIMER, 2, kStartTick + 20},
                                       {"window", WM_TIMER, 1, kStartTick + 30},
                                       {"link", WM_TIMER, 2, kStartTick + 40},
                                       {"window", WM_TIMER, 1, kStartTick + 60},
                                       {"link", WM_TIMER, 2, kStartTick + 60}}));
    log.clear();
    // The library's dispatching wait moves the same clock and fires the window's timers as well.
    osprane::DelayDispatching(30);
    EXPECT_EQ(log, (std::vector<Heard>{{"link", WM_TIMER, 2, kStartTick + 80},
                                       {"window", WM_TIMER, 1, kStartTick + 90}}));
    window.KillTimer(1);
    osprane::KillTimer(link.GetSafeHwnd(), 2);
}

} // namespace
