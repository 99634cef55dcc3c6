// Context menus: a right click (or Shift+F10) asks the window for its context menu, a child hands
// the request to its parent, and the popup menu's choice reaches the owner as a command or as the
// answer of TrackPopupMenu.
#include "platform/ui/Menu.h"
#include "platform/ui/Static.h"
#include "platform/ui/Wnd.h"
#include "testing/ui/Input.h"
#include "testing/ui/UiTest.h"

#include <QAction>
#include <QApplication>
#include <QMenu>

#include <vector>

namespace {

// A right click or Shift+F10 on a window becomes a context menu request, which the Owner answers
// by building a menu and tracking it. The prompter stands in for the user's choice, queued before
// the click, except in the last test, which opens Qt's real popup. Without TPM_RETURNCMD the
// choice comes back later as a posted WM_COMMAND, so a test must process events before it looks at
// the commands; with the flag it is the return value and nothing is posted.
constexpr UINT kCopy = 201;
constexpr UINT kPaste = 202;
constexpr UINT kGreyed = 203;
constexpr UINT kDeep = 204;
constexpr int kLabelId = 7;

struct Request {
    HWND from;
    CPoint point;
};

// A window whose context menu offers Copy, a checked Paste, a greyed item and a popup.
class Owner : public CWnd {
public:
    Owner() {
        MapMessage(WM_COMMAND, [this](WPARAM w, LPARAM) {
            commands.push_back(LOWORD(w));
            return 0;
        });
    }
    int buttonUps = 0;
    std::vector<Request> requests;
    std::vector<UINT> commands;
    // A test sets the flags before it clicks, and reads in answered what TrackPopupMenu returned.
    UINT flags = TPM_LEFTALIGN | TPM_RIGHTBUTTON;
    UINT answered = 0;

    void BuildMenu(CMenu& menu, CMenu& sub) {
        menu.CreatePopupMenu();
        menu.AppendMenu(MF_STRING, kCopy, "&Copy");
        menu.AppendMenu(MF_STRING | MF_CHECKED, kPaste, "&Paste");
        menu.AppendMenu(MF_SEPARATOR);
        menu.AppendMenu(MF_STRING | MF_GRAYED, kGreyed, "&Greyed");
        sub.CreatePopupMenu();
        sub.AppendMenu(MF_STRING, kDeep, "&Deep");
        // Detach gives the popup's handle to the outer menu, which then destroys it with itself;
        // if sub kept it, the handle would be destroyed twice.
        menu.AppendMenu(MF_POPUP, reinterpret_cast<UINT_PTR>(sub.Detach()), "&More");
    }

protected:
    void OnRButtonUp(UINT flags, CPoint point) override {
        ++buttonUps;
        // The base class turns the button's release into the context menu request, so without this
        // call OnContextMenu would not follow the click.
        CWnd::OnRButtonUp(flags, point);
    }
    void OnContextMenu(CWnd* wnd, CPoint point) override {
        requests.push_back({wnd ? wnd->m_hWnd : nullptr, point});
        // Both menus end with this handler, before a posted command arrives, so the command
        // carries only the item's id.
        CMenu menu, sub;
        BuildMenu(menu, sub);
        answered = static_cast<UINT>(menu.TrackPopupMenu(flags, point.x, point.y, this));
    }
};

class ContextMenuTest : public testing_ui::UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        ASSERT_TRUE(
            owner.Create(nullptr, "owner", WS_POPUP | WS_VISIBLE, CRect(40, 30, 340, 230), nullptr, 0));
        // The label does nothing with the request itself, so it goes up to the owner, which still
        // learns which window was clicked.
        ASSERT_TRUE(label.Create("label", WS_CHILD | WS_VISIBLE, CRect(10, 10, 110, 40), &owner, kLabelId));
    }
    CPoint Screen(CWnd& wnd, CPoint p) {
        wnd.ClientToScreen(&p);
        return p;
    }
    Owner owner;
    CStatic label;
};

TEST_F(ContextMenuTest, RightClickOnAChildReachesTheParentAndTheChoiceIsPostedToTheOwner) {
    prompter.AnswerMenu(kCopy);
    testing_ui::Click(label, CPoint(5, 6), Qt::RightButton);
    ASSERT_EQ(owner.requests.size(), 1u);
    EXPECT_EQ(owner.requests[0].from, label.m_hWnd) << "the window clicked";
    EXPECT_EQ(owner.requests[0].point, Screen(label, CPoint(5, 6))) << "in screen coordinates";
    EXPECT_EQ(owner.buttonUps, 0) << "the button went to the label only, though its widget ignores it";
    ASSERT_EQ(prompter.Menus().size(), 1u);
    EXPECT_EQ(prompter.Menus()[0].owner, owner.m_hWnd);
    EXPECT_EQ(CPoint(prompter.Menus()[0].point), Screen(label, CPoint(5, 6)));
    EXPECT_TRUE(owner.commands.empty()) << "the command comes once the menu has closed";
    // Without TPM_RETURNCMD the answer tells only that the menu was shown, not which item was
    // chosen.
    EXPECT_EQ(owner.answered, static_cast<UINT>(TRUE));
    testing_ui::ProcessEvents();
    EXPECT_EQ(owner.commands, std::vector<UINT>{kCopy});

    // An item of a popup inside the menu is a command like any other.
    prompter.AnswerMenu(kDeep);
    // The point lies outside the label, which ends at (110, 40), so the owner itself is clicked.
    testing_ui::Click(owner, CPoint(200, 100), Qt::RightButton);
    testing_ui::ProcessEvents();
    EXPECT_EQ(owner.commands, (std::vector<UINT>{kCopy, kDeep}));
    EXPECT_EQ(owner.requests.back().from, owner.m_hWnd);
}

TEST_F(ContextMenuTest, ReturnCommandAnswersTheChoiceAndPostsNothing) {
    owner.flags = TPM_RETURNCMD | TPM_RIGHTALIGN;
    struct Case {
        UINT choice;
        UINT answer;
    };
    // A choice of 0 stands for a menu closed without choosing, and the answer is then 0 as well.
    for (const Case& c : {Case{kPaste, kPaste}, Case{0, 0}}) {
        prompter.AnswerMenu(c.choice);
        testing_ui::Click(owner, CPoint(50, 50), Qt::RightButton);
        testing_ui::ProcessEvents();
        EXPECT_EQ(owner.answered, c.answer) << c.choice;
        EXPECT_EQ(prompter.Menus().back().flags, TPM_RETURNCMD | TPM_RIGHTALIGN);
    }
    EXPECT_TRUE(owner.commands.empty());

    // Shift+F10 asks for the menu from the keyboard: the point is (-1, -1).
    prompter.AnswerMenu(0);
    testing_ui::PressKey(owner, Qt::Key_F10, Qt::ShiftModifier);
    // Two requests came from the clicks in the loop and the third from the keyboard.
    ASSERT_EQ(owner.requests.size(), 3u);
    EXPECT_EQ(owner.requests.back().point, CPoint(-1, -1));
}

TEST_F(ContextMenuTest, PopupMenuAlignsToThePointAndOffersOnlyEnabledItems) {
    struct Case {
        UINT flags;
        int dx; // where the point lies in the menu: 0 left or top, 1 centre, 2 right or bottom
        int dy;
    };
    for (const Case& c :
         {Case{TPM_LEFTALIGN | TPM_TOPALIGN, 0, 0}, Case{TPM_RIGHTALIGN | TPM_BOTTOMALIGN, 2, 2},
          Case{TPM_CENTERALIGN | TPM_VCENTERALIGN, 1, 1}}) {
        // For a menu of 120 by 80 at (500, 400), right and bottom alignment gives (380, 320), and
        // centring gives (440, 360). Each step of dx or dy is half the menu's size.
        const POINT at = ui::PopupMenuPlace(POINT{500, 400}, c.flags, 120, 80);
        EXPECT_EQ(at.x, 500 - c.dx * 60) << c.flags;
        EXPECT_EQ(at.y, 400 - c.dy * 40) << c.flags;
    }

    // Qt's own popup: opened at the place, the greyed item disabled, the checked one checked.
    ui::SetPrompter(nullptr);
    CMenu menu, sub;
    owner.BuildMenu(menu, sub);
    // A failed ASSERT in the lambda leaves only the lambda, so this flag shows the test whether
    // the popup was really found.
    bool inspected = false;
    // TrackPopupMenu does not return until the popup closes, so the check is queued beforehand and
    // runs from the event loop while the popup is open.
    QMetaObject::invokeMethod(
        qApp,
        [&] {
            auto* popup = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            ASSERT_NE(popup, nullptr);
            inspected = true;
            const QRect g = popup->geometry();
            // QRect::right() is left plus width minus one, so the 1 is added to get the true edge.
            EXPECT_EQ(g.right() + 1, 260) << "right aligned to the point";
            EXPECT_EQ(g.top(), 120);
            QAction* paste = nullptr;
            for (QAction* a : popup->actions()) {
                if (a->text() == "&Greyed") {
                    EXPECT_FALSE(a->isEnabled());
                }
                if (a->text() == "&Paste")
                    paste = a;
            }
            ASSERT_NE(paste, nullptr);
            EXPECT_TRUE(paste->isChecked());
            // Triggering the action makes the choice, and closing the popup lets TrackPopupMenu
            // return.
            paste->trigger();
            popup->close();
        },
        Qt::QueuedConnection);
    const BOOL chosen = menu.TrackPopupMenu(TPM_RETURNCMD | TPM_RIGHTALIGN, 260, 120, &owner);
    // The fixture's prompter is put back before the checks, so that nothing after this opens a
    // real popup.
    ui::SetPrompter(&prompter);
    EXPECT_TRUE(inspected);
    EXPECT_EQ(static_cast<UINT>(chosen), kPaste);
    EXPECT_FALSE(::TrackPopupMenu(menu.m_hMenu, 0, 0, 0, 0, nullptr, nullptr)) << "no owner";
}

} // namespace
