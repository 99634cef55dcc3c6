// Size limits of top-level windows: a window that answers WM_GETMINMAXINFO is held to its tracking
// sizes by every way of placing or resizing it; one that does not keeps what it had.
#include "platform/ui/Wnd.h"
#include "testing/ui/UiTest.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <functional>
#include <vector>

namespace {

class SizeLimitsTest : public testing_ui::UiTest {};

constexpr POINT kLeast{200, 150};
constexpr POINT kMost{400, 300};

// Answers through the virtual handler, as a class overriding OnGetMinMaxInfo does.
class HandlerWnd : public CWnd {
public:
    // Each record as it arrived. It is copied before the answer is written into it, so tests can
    // see what the window was asked with.
    std::vector<MINMAXINFO> asked;
    // Tests change these two to give a different answer the next time the window is asked.
    POINT least = kLeast;
    POINT most = kMost;

protected:
    void OnGetMinMaxInfo(MINMAXINFO* mmi) override {
        asked.push_back(*mmi);
        mmi->ptMinTrackSize = least;
        mmi->ptMaxTrackSize = most;
    }
};

// Answers through its message map.
class MappedWnd : public CWnd {
public:
    MappedWnd() {
        // lParam carries the address of the record; what is written there is the answer, and the
        // return value 0 says that the message was handled.
        MapMessage(WM_GETMINMAXINFO, [](WPARAM, LPARAM lParam) -> LRESULT {
            auto* mmi = reinterpret_cast<MINMAXINFO*>(lParam);
            mmi->ptMinTrackSize = kLeast;
            mmi->ptMaxTrackSize = kMost;
            return 0;
        });
    }
};

CSize ClientSize(const CWnd& wnd) {
    CRect r;
    wnd.GetClientRect(&r);
    return r.Size();
}

// Reads the size from the Qt widget, while ClientSize asks the CWnd, so a test can check that both
// agree. The window must have been created, or there is no widget to ask.
CSize WidgetSize(const CWnd& wnd) {
    const QSize s = wnd.GetWidget()->size();
    return {s.width(), s.height()};
}

TEST_F(SizeLimitsTest, EveryPlacingAndResizeStaysInsideTheAnsweredLimits) {
    struct Placing {
        const char* name;
        std::function<void(CWnd&)> place;
        CSize expected;
    };
    // Width and height are limited separately: 1000 x 20 becomes 400 x 150. A size within the
    // limits, 321 x 234, is left as it is. The last two cases bypass CWnd and resize the widget
    // directly.
    const std::vector<Placing> placings = {
        {"MoveWindow larger", [](CWnd& w) { w.MoveWindow(10, 10, 900, 700); }, {kMost.x, kMost.y}},
        {"MoveWindow smaller", [](CWnd& w) { w.MoveWindow(10, 10, 20, 10); }, {kLeast.x, kLeast.y}},
        {"MoveWindow wide and low", [](CWnd& w) { w.MoveWindow(0, 0, 1000, 20); }, {kMost.x, kLeast.y}},
        {"MoveWindow inside", [](CWnd& w) { w.MoveWindow(0, 0, 321, 234); }, {321, 234}},
        {"SetWindowPos larger",
         [](CWnd& w) { w.SetWindowPos(nullptr, 0, 0, 1024, 768, SWP_NOZORDER); },
         {kMost.x, kMost.y}},
        {"SetWindowPos smaller",
         [](CWnd& w) { w.SetWindowPos(nullptr, 0, 0, 0, 0, SWP_NOZORDER | SWP_NOMOVE); },
         {kLeast.x, kLeast.y}},
        {"widget resized larger", [](CWnd& w) { w.GetWidget()->resize(2000, 1500); }, {kMost.x, kMost.y}},
        {"widget resized smaller", [](CWnd& w) { w.GetWidget()->resize(1, 1); }, {kLeast.x, kLeast.y}},
    };
    // Runs all eight placings for both ways of answering, each time on a new window, so that no
    // limit or size carries over.
    for (const bool mapped : {false, true}) {
        for (const Placing& p : placings) {
            SCOPED_TRACE(::testing::Message() << (mapped ? "message map, " : "handler, ") << p.name);
            HandlerWnd handler;
            MappedWnd map;
            // The cast gives both branches the type CWnd&; the two classes are unrelated to each
            // other, and the expression would not compile without it.
            CWnd& wnd = mapped ? static_cast<CWnd&>(map) : handler;
            // Created larger than its limits allow: the first placing is held to them already.
            ASSERT_TRUE(wnd.CreateEx(0, nullptr, "Limits", WS_POPUP, CRect(0, 0, 640, 480), nullptr, 0));
            // Created at 640 x 480, the window is already cut to 400 x 300 before it is shown.
            EXPECT_EQ(ClientSize(wnd), CSize(kMost.x, kMost.y));
            wnd.ShowWindow(SW_SHOW);
            testing_ui::ProcessEvents();
            p.place(wnd);
            testing_ui::ProcessEvents();
            // A popup without caption or border has no frame, so the client area and the widget
            // have the same size.
            EXPECT_EQ(ClientSize(wnd), p.expected);
            EXPECT_EQ(WidgetSize(wnd), p.expected);
            wnd.DestroyWindow();
        }
    }
}

TEST_F(SizeLimitsTest, TheWindowIsAskedWithItsCurrentLimitsAndTheWorkArea) {
    HandlerWnd wnd;
    ASSERT_TRUE(wnd.CreateEx(0, nullptr, "Limits", WS_POPUP, CRect(0, 0, 300, 200), nullptr, 0));
    ASSERT_FALSE(wnd.asked.empty()) << "asked when created";
    const QRect work = QGuiApplication::primaryScreen()->availableGeometry();
    // Refers to an element of asked, which grows each time the window is asked, so it is read
    // before ShowWindow can add more.
    const MINMAXINFO& first = wnd.asked.front();
    EXPECT_EQ(first.ptMaxSize.x, work.width());
    EXPECT_EQ(first.ptMaxSize.y, work.height());
    EXPECT_EQ(first.ptMaxPosition.x, work.left());
    EXPECT_EQ(first.ptMaxPosition.y, work.top());
    // No limits are in force at the first question: the minimum is 0 and the maximum is
    // QWIDGETSIZE_MAX, Qt's value for a widget without one.
    EXPECT_EQ(first.ptMinTrackSize.x, 0);
    EXPECT_EQ(first.ptMaxTrackSize.x, QWIDGETSIZE_MAX);

    const size_t beforeShow = wnd.asked.size();
    wnd.ShowWindow(SW_SHOW);
    ASSERT_GT(wnd.asked.size(), beforeShow) << "asked when shown";
    // The earlier answer has become the window's limits, and later questions start from it.
    EXPECT_EQ(wnd.asked.back().ptMinTrackSize.x, kLeast.x) << "the record holds the limits in force";
    EXPECT_EQ(wnd.asked.back().ptMaxTrackSize.y, kMost.y);

    // A changed answer takes effect at the next placing.
    wnd.most = POINT{500, 350};
    // 800 x 600 is cut to the new maximum of 500 x 350, which shows that the window is asked again
    // and the old 400 x 300 is dropped.
    wnd.MoveWindow(0, 0, 800, 600);
    EXPECT_EQ(ClientSize(wnd), CSize(500, 350));
    // An answer that is not a size is held to one: nothing negative, the maximum not below the
    // minimum.
    wnd.least = POINT{-5, 260};
    // Across, the minimum -5 becomes 0 and the maximum stays 250, so a width of 100 is kept. Down,
    // the maximum -1 is raised to the minimum 260, which leaves 260 as the one possible height, so
    // 100 becomes 260.
    wnd.most = POINT{250, -1};
    wnd.MoveWindow(0, 0, 100, 100);
    EXPECT_EQ(ClientSize(wnd), CSize(100, 260));
    EXPECT_EQ(wnd.GetWidget()->minimumSize(), QSize(0, 260));
    EXPECT_EQ(wnd.GetWidget()->maximumSize(), QSize(250, 260));
}

TEST_F(SizeLimitsTest, ChildrenAreNotAskedAndSilentWindowsKeepTheirLimits) {
    CWnd plain;
    ASSERT_TRUE(plain.CreateEx(0, nullptr, "Plain", WS_POPUP, CRect(0, 0, 300, 200), nullptr, 0));
    // Set on the widget itself. The window gives no answer of its own, and being asked must not
    // reset this to 0.
    plain.GetWidget()->setMinimumSize(120, 90);
    plain.ShowWindow(SW_SHOW);
    plain.MoveWindow(0, 0, 10, 10);
    EXPECT_EQ(ClientSize(plain), CSize(120, 90)) << "a limit set on the widget stays";
    plain.MoveWindow(0, 0, 1500, 1100);
    // With no maximum set, the size asked for is taken in full.
    EXPECT_EQ(ClientSize(plain), CSize(1500, 1100));

    HandlerWnd child;
    // The child's class would answer with 200 x 150 to 400 x 300. It is created and moved above
    // that range, then set to 10 x 10 below it, so a limit applied by mistake would show in its
    // size.
    ASSERT_TRUE(child.CreateEx(0, nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, 600, 500), &plain, 7));
    child.MoveWindow(0, 0, 700, 550);
    child.SetWindowPos(nullptr, 0, 0, 10, 10, SWP_NOZORDER);
    // Creating, moving and resizing the child must not even put the question to it.
    EXPECT_TRUE(child.asked.empty());
    EXPECT_EQ(ClientSize(child), CSize(10, 10));
}

} // namespace
