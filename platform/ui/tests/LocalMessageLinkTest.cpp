// Messages from other programs: a window listening under its title receives what another thread
// or process posts to the title as window messages on the UI thread; what it does not take, and
// what is not a message at all, never reaches it; the title finds the window while it listens.
#include "platform/ui/LocalMessageLink.h"
#include "platform/base/LocalMessage.h"
#include "platform/ui/EventLoop.h"
#include "platform/ui/UiThread.h"
#include "platform/ui/Wnd.h"
#include "testing/ChildProcess.h"
#include "testing/LocalSocketAddress.h"
#include "testing/TempStation.h"
#include "testing/ui/UiTest.h"

#include <cstring>
#include <sys/socket.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

constexpr const char* kTitle = "Listening Window";
constexpr UINT kActivate = 0x6BC;
constexpr UINT kActivity = 8725;
constexpr UINT kOther = WM_USER + 77;
// Turns of the loop a test gives a message to arrive; each turn waits for work, not for time.
constexpr int kTurns = 2000;

struct Received {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    bool onUiThread;
    bool operator==(const Received&) const = default;
};

// Records the messages that may come from other programs, as they reach the window.
class Receiver : public CWnd {
public:
    std::vector<Received> received;

protected:
    BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override {
        for (UINT recorded : {kActivate, kActivity, kOther, WM_SYSCOMMAND})
            if (message == recorded)
                received.push_back({message, wParam, lParam, ui::IsUiThread()});
        return CWnd::OnWndMsg(message, wParam, lParam, result);
    }
};

class LocalMessageLinkTest : public testing_ui::UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        ASSERT_TRUE(window.Create(nullptr, kTitle, WS_POPUP | WS_VISIBLE, CRect(0, 0, 80, 60), nullptr, 0));
        ASSERT_TRUE(link.Open(window.m_hWnd));
    }
    void TearDown() override {
        link.Close();
        window.DestroyWindow();
        UiTest::TearDown();
    }
    // Turns the loop until count messages have arrived (or the turns run out).
    void TurnUntilReceived(size_t count) {
        for (int turn = 0; turn < kTurns && window.received.size() < count; ++turn)
            ui::TurnQtLoop(5);
    }

    testing_support::TempStation station;
    Receiver window;
    ui::LocalMessageLink link{kTitle, {kActivate, kActivity, WM_SYSCOMMAND}};
};

TEST_F(LocalMessageLinkTest, MessagesFromAnotherThreadArriveAsWindowMessagesInOrder) {
    const std::vector<Received> sent = {
        {kActivate, 2, 0, true},
        {kActivity, 102, 1011, true},
        {kActivity, 102, 1012, true},
        {WM_SYSCOMMAND, SC_RESTORE, 0, true},
        {kActivate, 0xFFFFFFFFu, -5, true},
    };
    std::thread other([&] {
        for (const Received& r : sent)
            EXPECT_TRUE(plat::PostLocalMessage(kTitle, r.message, r.wParam, r.lParam));
    });
    other.join();
    TurnUntilReceived(sent.size());
    EXPECT_EQ(window.received, sent);
}

TEST_F(LocalMessageLinkTest, MessageFromAnotherProcessArrives) {
    const int code =
        testing_support::RunInChild([] { return plat::PostLocalMessage(kTitle, kActivate, 2, 7) ? 0 : 1; });
    ASSERT_EQ(code, 0);
    TurnUntilReceived(1);
    ASSERT_EQ(window.received.size(), 1u);
    EXPECT_EQ(window.received[0], (Received{kActivate, 2, 7, true}));
}

TEST_F(LocalMessageLinkTest, WhatTheWindowDoesNotTakeNeverReachesIt) {
    // A message it does not name, a menu command disguised as a system command, a message whose
    // parameter would be a pointer here, and bytes that are no message at all.
    EXPECT_TRUE(plat::PostLocalMessage(kTitle, kOther, 1, 2));
    EXPECT_TRUE(plat::PostLocalMessage(kTitle, WM_SYSCOMMAND, 0x0010, 0));
    EXPECT_TRUE(plat::PostLocalMessage(kTitle, WM_SETTEXT, 0, 0x1234));
    const int raw = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(raw, 0);
    const testing_support::LocalSocketAddress address(plat::LocalMessagePath(kTitle));
    ASSERT_TRUE(address.Valid());
    const char junk[5] = {1, 2, 3, 4, 5};
    EXPECT_EQ(::sendto(raw, junk, sizeof junk, 0, address.Get(), address.Size()),
              static_cast<ssize_t>(sizeof junk));
    ::close(raw);
    // What follows still arrives, and arrives alone.
    EXPECT_TRUE(plat::PostLocalMessage(kTitle, kActivity, 102, 1012));
    TurnUntilReceived(1);
    ui::TurnQtLoop(0);
    ASSERT_EQ(window.received.size(), 1u);
    EXPECT_EQ(window.received[0], (Received{kActivity, 102, 1012, true}));
    EXPECT_EQ(window.GetWindowText(), kTitle);
}

TEST_F(LocalMessageLinkTest, TheTitleFindsTheWindowWhileItListensAndOnlyOnce) {
    EXPECT_TRUE(ui::FindProgramWindow(kTitle));
    EXPECT_FALSE(ui::FindProgramWindow("Nobody Listens Here"));
    Receiver second;
    ASSERT_TRUE(second.Create(nullptr, kTitle, WS_POPUP, CRect(0, 0, 10, 10), nullptr, 0));
    ui::LocalMessageLink again{kTitle, {kActivate}};
    EXPECT_FALSE(again.Open(second.m_hWnd));
    EXPECT_TRUE(again.HeldElsewhere());
    link.Close();
    EXPECT_FALSE(ui::FindProgramWindow(kTitle));
    EXPECT_FALSE(plat::PostLocalMessage(kTitle, kActivate, 1, 0));
    // The title is free for the next window.
    EXPECT_TRUE(again.Open(second.m_hWnd));
    EXPECT_TRUE(ui::FindProgramWindow(kTitle));
    again.Close();
    second.DestroyWindow();
}

TEST_F(LocalMessageLinkTest, RestoreFromAnotherProgramBringsAMinimisedWindowBack) {
    window.ShowWindow(SW_MINIMIZE);
    ASSERT_TRUE(window.IsIconic());
    std::thread other([] { EXPECT_TRUE(ui::PostProgramSysCommand(kTitle, SC_RESTORE)); });
    other.join();
    TurnUntilReceived(1);
    ASSERT_EQ(window.received.size(), 1u);
    EXPECT_FALSE(window.IsIconic());
    EXPECT_TRUE(window.IsWindowVisible());
}

} // namespace
