// Waits that hold the user's input: mouse, keys and wheel that the window system gives during the
// wait stay queued until the scope ends and then arrive in order, while timers and posted messages
// are served throughout; a modal loop entered during the wait takes input as usual.
#include "platform/base/Clock.h"
#include "platform/ui/EventLoop.h"
#include "platform/ui/Wnd.h"
#include "testing/ui/SystemInput.h"
#include "testing/ui/UiTest.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

#include <functional>
#include <string>
#include <vector>

namespace {

constexpr UINT kPosted = WM_USER + 40;

// A window that writes down what reaches it.
class InputLog : public CWnd {
public:
    std::vector<std::string> input;
    int posted = 0;
    int ticks = 0;
    InputLog() {
        MapMessage(kPosted, [this](WPARAM, LPARAM) -> LRESULT {
            ++posted;
            return 0;
        });
    }

protected:
    void OnLButtonDown(UINT, CPoint point) override {
        input.push_back("press " + std::to_string(point.x) + "," + std::to_string(point.y));
    }
    void OnLButtonDblClk(UINT, CPoint) override { input.push_back("dbl"); }
    void OnLButtonUp(UINT, CPoint) override { input.push_back("up"); }
    void OnKeyDown(UINT ch, UINT, UINT) override { input.push_back("key " + std::to_string(ch)); }
    BOOL OnMouseWheel(UINT, short delta, CPoint) override {
        input.push_back("wheel " + std::to_string(delta));
        return TRUE;
    }
    void OnTimer(UINT_PTR) override { ++ticks; }
};

// Input as the window system gives it: queued, delivered by a later turn of the loop.
using Give = std::function<void(CWnd&)>;

void GivePress(CWnd& wnd) {
    ASSERT_TRUE(testing_ui::SystemClick(wnd, CPoint(12, 7)));
}

void GiveKey(CWnd& wnd) {
    ASSERT_TRUE(testing_ui::SystemKey(wnd, Qt::Key_A));
}

void GiveWheel(CWnd& wnd) {
    ASSERT_TRUE(testing_ui::SystemWheel(wnd, CPoint(20, 20), 120));
}

struct InputCase {
    const char* name;
    Give give;
    std::vector<std::string> logged;
};

const InputCase kCases[] = {
    {"mouse button", GivePress, {"press 12,7", "up"}},
    {"key", GiveKey, {"key 65"}},
    {"wheel", GiveWheel, {"wheel 120"}},
    {"all three in order",
     [](CWnd& w) {
         GiveWheel(w);
         GiveKey(w);
         GivePress(w);
     },
     {"wheel 120", "key 65", "press 12,7", "up"}},
};

class UserInputHeldTest : public testing_ui::UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        ASSERT_TRUE(log.Create(nullptr, "input", WS_POPUP | WS_VISIBLE, CRect(0, 0, 80, 60), nullptr, 0));
        testing_ui::ProcessEvents();
        log.input.clear();
    }
    InputLog log;
};

TEST_F(UserInputHeldTest, HeldWaitServesTimersAndMessagesAndKeepsInputUntilItEnds) {
    for (const InputCase& c : kCases) {
        SCOPED_TRACE(c.name);
        log.input.clear();
        log.posted = log.ticks = 0;
        log.SetTimer(1, 100);
        {
            ui::UserInputHeld held;
            EXPECT_TRUE(ui::IsUserInputHeld());
            c.give(log);
            log.PostMessage(kPosted);
            plat::Event never(true);
            EXPECT_EQ(ui::WaitPumping(never, 300), plat::kWaitTimeout);
            EXPECT_TRUE(log.input.empty()) << "input reached the window during the held wait";
            EXPECT_EQ(log.posted, 1);
            EXPECT_EQ(log.ticks, 3);
            // A scope inside another ends without giving the outer one's input out.
            { ui::UserInputHeld inner; }
            ui::EventLoopTurn(10);
            EXPECT_TRUE(log.input.empty()) << "an inner scope's end let the input through";
        }
        log.KillTimer(1);
        EXPECT_FALSE(ui::IsUserInputHeld());
        ui::EventLoopTurn(10);
        EXPECT_EQ(log.input, c.logged);
    }
}

// The same input given without the scope reaches the window at the first turn: what the held
// wait keeps back is real input, not something the window would never have had.
TEST_F(UserInputHeldTest, WithoutTheScopeATurnDeliversTheInput) {
    for (const InputCase& c : kCases) {
        SCOPED_TRACE(c.name);
        log.input.clear();
        c.give(log);
        ui::EventLoopTurn(10);
        EXPECT_EQ(log.input, c.logged);
    }
}

// A modal loop entered during a held wait (a message box the wait's work raised) takes input as
// usual, also where it turns the loop through the same call; the hold is back when it ends.
TEST_F(UserInputHeldTest, AModalLoopInsideAHeldWaitTakesInput) {
    ui::UserInputHeld held;
    QEventLoop modal;
    bool heldInModal = true;
    QTimer::singleShot(0, [&] {
        heldInModal = ui::IsUserInputHeld();
        GivePress(log);
        ui::TurnQtLoop(0);
        modal.quit();
    });
    modal.exec();
    EXPECT_FALSE(heldInModal);
    EXPECT_EQ(log.input, (std::vector<std::string>{"press 12,7", "up"}));
    EXPECT_TRUE(ui::IsUserInputHeld());
}

} // namespace
