// Menus: a menu bar from a template with its band above the client area, commands posted to the
// window once chosen, the items by position and command, and the system menu on Alt+Space.
#include "platform/ui/Menu.h"
#include "platform/ui/Static.h"
#include "platform/ui/Wnd.h"
#include "testing/ui/Input.h"
#include "testing/ui/UiTest.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QWidget>

#include <string>
#include <vector>

namespace {

// Builds a small menu from constant templates, puts it on a real window and drives it through the
// Qt actions behind it. Chosen commands do not reach the window at once: they are posted, so a
// test triggers an action, runs the event loop and only then reads what the frame recorded. The
// frame's size, client area and child position are measured before and after, because the bar
// takes its room from outside the client area. The remaining tests ask the menu objects directly
// and follow how long their handles live.
constexpr UINT kOpen = 101;
constexpr UINT kExit = 102;
constexpr UINT kRecent = 103;
constexpr UINT kHelp = 104;
// System commands of its own must stay below the SC_ values, which begin at 0xF000, and keep the
// low four bits clear, since Windows uses those bits itself. 0x0010 is the smallest number above
// zero that does both.
constexpr UINT kAbout = 0x0010;

// The templates are written from the innermost popup outwards, because each one refers to the
// items of the popup inside it.
constexpr ui::MenuTplItem kRecentItems[] = {{MF_STRING, kRecent, "&Recent"}};
constexpr ui::MenuTplItem kFileItems[] = {
    {MF_STRING, kOpen, "&Open"},
    {MF_POPUP, 0, "&More", kRecentItems},
    {MF_SEPARATOR, 0, nullptr},
    {MF_STRING, kExit, "E&xit"},
};
// The bar holds one popup and one plain command, so both kinds of top-level item are tested.
constexpr ui::MenuTplItem kBarItems[] = {
    {MF_POPUP, 0, "&File", kFileItems},
    {MF_STRING, kHelp, "&Help"},
};
constexpr ui::MenuTemplate kMenu{130, kBarItems};

// Records the commands, system commands and client size its window is told of, in the order they
// arrive.
class Frame : public CWnd {
public:
    Frame() {
        MapMessage(WM_COMMAND, [this](WPARAM w, LPARAM l) {
            commands.push_back({w, l});
            return 0;
        });
        MapMessage(WM_SYSCOMMAND, [this](WPARAM w, LPARAM l) {
            systemCommands.push_back(static_cast<UINT>(w));
            // The command is noted first and then passed on, because the default handling is what
            // makes SC_CLOSE really close the window.
            return DefWindowProc(WM_SYSCOMMAND, w, l);
        });
        MapMessage(WM_SIZE, [this](WPARAM, LPARAM l) {
            // The width is in the low word and the height in the high word: 0x00C8012C means 300
            // wide and 200 high.
            lastSize = CSize(LOWORD(static_cast<uintptr_t>(l)), HIWORD(static_cast<uintptr_t>(l)));
            return 0;
        });
    }
    std::vector<std::pair<WPARAM, LPARAM>> commands;
    std::vector<UINT> systemCommands;
    CSize lastSize;
};

class MenuTest : public testing_ui::UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        ASSERT_TRUE(frame.Create(nullptr, "frame",
                                 WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_VISIBLE,
                                 CRect(0, 0, 300, 200), nullptr, 0));
        ASSERT_TRUE(child.Create("child", WS_CHILD | WS_VISIBLE, CRect(0, 0, 60, 20), &frame, 7));
    }
    // Looks the bar up afresh on each call, so it answers null once the bar has been removed.
    QMenuBar* Bar() { return frame.GetWidget()->findChild<QMenuBar*>(); }
    // Compares the whole text including the ampersand, and looks only at the given actions. An
    // item inside a popup is found by passing that popup's own actions; null means no match.
    static QAction* Find(const QList<QAction*>& actions, const char* text) {
        for (QAction* a : actions)
            if (a->text() == QString::fromUtf8(text))
                return a;
        return nullptr;
    }
    // Gives the child's corner in the frame's client coordinates by way of the screen. The child
    // widget's own y counts from the top of the frame widget instead, so with a bar the two differ
    // by the height of the band.
    CPoint ChildPlace() {
        CRect r;
        child.GetWindowRect(&r);
        frame.ScreenToClient(&r);
        return r.TopLeft();
    }

    Frame frame;
    CStatic child;
};

TEST_F(MenuTest, BarFromTemplateLiesAboveTheClientAreaAndPostsCommands) {
    CRect before;
    frame.GetClientRect(&before);
    const int height = frame.GetWidget()->height();
    CMenu menu;
    ASSERT_TRUE(menu.LoadMenu(kMenu));
    // Detach takes the handle out of the CMenu, whose destructor would otherwise destroy the menu
    // while the window is using it.
    ASSERT_TRUE(::SetMenu(frame.m_hWnd, menu.Detach()));
    QMenuBar* bar = Bar();
    ASSERT_NE(bar, nullptr);
    const int band = ui::MenuBand(frame.GetWidget());
    EXPECT_GT(band, 0);
    EXPECT_EQ(bar->geometry(), QRect(0, 0, frame.GetWidget()->width(), band));

    CRect after;
    frame.GetClientRect(&after);
    // With a band of 20, for example, the widget becomes 20 taller, the client rectangle stays
    // equal, and the child keeps client y 0 while its widget moves to y 20.
    EXPECT_EQ(after, before) << "the window grows by the band; its client area keeps its size";
    EXPECT_EQ(frame.GetWidget()->height(), height + band);
    EXPECT_EQ(frame.lastSize, CSize(before.Width(), before.Height())) << "WM_SIZE tells the client size";
    EXPECT_EQ(ChildPlace(), CPoint(0, 0)) << "children keep their client coordinates";
    EXPECT_EQ(child.GetWidget()->y(), band) << "and stand below the bar";

    const QList<QAction*> top = bar->actions();
    ASSERT_EQ(top.size(), 2);
    ASSERT_NE(top[0]->menu(), nullptr);
    EXPECT_EQ(top[0]->text(), "&File");
    QAction* open = Find(top[0]->menu()->actions(), "&Open");
    ASSERT_NE(open, nullptr);
    // No events run between the trigger and the next check, so a command sent directly instead of
    // posted would show up here.
    open->trigger();
    EXPECT_TRUE(frame.commands.empty()) << "the command comes once the menu has closed";
    testing_ui::ProcessEvents();
    top[1]->trigger();
    QAction* more = Find(top[0]->menu()->actions(), "&More");
    ASSERT_NE(more, nullptr);
    ASSERT_NE(more->menu(), nullptr);
    Find(more->menu()->actions(), "&Recent")->trigger();
    testing_ui::ProcessEvents();
    // The commands are expected in the order they were triggered, not the order of the template. A
    // zero high word and a zero lParam mark a command that comes from a menu.
    const std::vector<std::pair<WPARAM, LPARAM>> expected{
        {MAKEWPARAM(kOpen, 0), 0}, {MAKEWPARAM(kHelp, 0), 0}, {MAKEWPARAM(kRecent, 0), 0}};
    EXPECT_EQ(frame.commands, expected);
}

TEST_F(MenuTest, RemovingTheBarGivesTheBandBack) {
    CRect before;
    frame.GetClientRect(&before);
    const int height = frame.GetWidget()->height();
    CMenu menu;
    ASSERT_TRUE(menu.LoadMenu(kMenu));
    // The CMenu keeps its handle this time, because the same menu is offered to the child window
    // at the end.
    ASSERT_TRUE(::SetMenu(frame.m_hWnd, menu));
    EXPECT_EQ(::GetMenu(frame.m_hWnd), menu.m_hMenu);
    ASSERT_TRUE(::SetMenu(frame.m_hWnd, nullptr));
    EXPECT_EQ(::GetMenu(frame.m_hWnd), nullptr);
    EXPECT_EQ(Bar(), nullptr);
    EXPECT_EQ(ui::MenuBand(frame.GetWidget()), 0);
    EXPECT_EQ(frame.GetWidget()->height(), height);
    EXPECT_EQ(child.GetWidget()->y(), 0);
    CRect after;
    frame.GetClientRect(&after);
    EXPECT_EQ(after, before);
    EXPECT_FALSE(::SetMenu(child.m_hWnd, menu)) << "a child window has no menu bar";
}

TEST_F(MenuTest, ItemsAnswerByPositionAndByCommand) {
    CMenu menu;
    ASSERT_TRUE(menu.LoadMenu(kMenu));
    EXPECT_EQ(menu.GetMenuItemCount(), 2);
    EXPECT_EQ(menu.GetMenuItemID(0), static_cast<UINT>(-1)) << "a popup has no command";
    EXPECT_EQ(menu.GetMenuItemID(1), kHelp);
    CMenu* file = menu.GetSubMenu(0);
    ASSERT_NE(file, nullptr);
    // Looking up a handle gives the same CMenu object each time, so pointers can be compared.
    EXPECT_EQ(file, CMenu::FromHandle(file->m_hMenu));
    EXPECT_EQ(file->GetMenuItemCount(), 4);
    EXPECT_EQ(file->GetMenuItemID(2), 0u) << "a separator";
    EXPECT_EQ(file->GetMenuItemID(3), kExit);
    std::string text;
    // The search by command goes down through the popups, as this item sits two levels below the
    // bar. The answer is the length of the text, and the ampersand counts: "&Recent" has 7
    // characters.
    EXPECT_EQ(menu.GetMenuString(kRecent, text, MF_BYCOMMAND), 7);
    EXPECT_EQ(text, "&Recent");
    menu.GetMenuString(1, text, MF_BYPOSITION);
    EXPECT_EQ(text, "&Help");
    EXPECT_EQ(menu.GetMenuString(999, text, MF_BYCOMMAND), 0);
    // With MF_POPUP the id argument carries the handle of the popup. A menu put inside itself
    // would nest without end, so it is refused.
    EXPECT_FALSE(menu.AppendMenu(MF_POPUP, reinterpret_cast<UINT_PTR>(menu.m_hMenu), "self"));

    // The handle is copied first, because the popup is gone after DestroyMenu and its CMenu must
    // not be used to reach it.
    const HMENU fileHandle = file->m_hMenu;
    ASSERT_TRUE(menu.DestroyMenu());
    EXPECT_EQ(CMenu::FromHandle(fileHandle), nullptr) << "a menu's popups go with it";
    EXPECT_FALSE(::DestroyMenu(fileHandle));
}

TEST_F(MenuTest, SystemMenuOpensOnAltSpaceAndPostsItsCommands) {
    CMenu* system = CMenu::FromHandle(::GetSystemMenu(frame.m_hWnd, FALSE));
    ASSERT_NE(system, nullptr);
    // The first and last items are checked before anything is added, since appended items go to
    // the end and SC_CLOSE would no longer be last.
    EXPECT_EQ(system->GetMenuItemID(0), SC_MINIMIZE);
    EXPECT_EQ(system->GetMenuItemID(system->GetMenuItemCount() - 1), SC_CLOSE);
    EXPECT_EQ(::GetSystemMenu(frame.m_hWnd, FALSE), system->m_hMenu) << "one system menu per window";
    ASSERT_TRUE(system->AppendMenu(MF_SEPARATOR));
    ASSERT_TRUE(system->AppendMenu(MF_STRING, kAbout, "About..."));
    EXPECT_EQ(::GetSystemMenu(child.m_hWnd, FALSE), nullptr);

    // The key goes to the child, which has no system menu of its own, so the popup that opens has
    // to be the frame's.
    testing_ui::PressKey(child, Qt::Key_Space, Qt::AltModifier);
    auto* popup = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_NE(popup, nullptr);
    QAction* about = Find(popup->actions(), "About...");
    ASSERT_NE(about, nullptr);
    about->trigger();
    popup->close();
    testing_ui::ProcessEvents();
    EXPECT_EQ(frame.systemCommands, std::vector<UINT>{kAbout});

    // The standard commands do what the window manager's would; the menu goes with its window.
    const HMENU handle = system->m_hMenu;
    ::SendMessage(frame.m_hWnd, WM_SYSCOMMAND, SC_CLOSE, 0);
    EXPECT_FALSE(::IsWindow(frame.m_hWnd)) << "SC_CLOSE closes the window";
    testing_ui::ProcessEvents();
    // Qt leaves deferred deletions out of ordinary event processing here, so they are sent
    // explicitly before the menu is looked up again.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(CMenu::FromHandle(handle), nullptr);
}

} // namespace
