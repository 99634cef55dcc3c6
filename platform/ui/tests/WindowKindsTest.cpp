// Window kinds the client's look asks for: a top-most window shown without taking the activation
// from the window that has it, and a read-only multi-line edit that shows a long text.
#include "platform/ui/Edit.h"
#include "platform/ui/Wnd.h"
#include "testing/ui/Input.h"
#include "testing/ui/UiTest.h"

#include <QApplication>
#include <QWidget>

#include <string>
#include <vector>

namespace {

class WindowKindsTest : public testing_ui::UiTest {};

TEST_F(WindowKindsTest, TopMostWindowShowsWithoutTakingTheActivation) {
    CWnd main;
    ASSERT_TRUE(main.CreateEx(0, nullptr, "Main", WS_POPUP | WS_CAPTION, CRect(0, 0, 200, 100), nullptr, 0));
    main.ShowWindow(SW_SHOW);
    testing_ui::ProcessEvents();
    // The main window must hold the activation first, or the check in each case below would prove
    // nothing.
    ASSERT_EQ(QApplication::activeWindow(), main.GetWidget());

    struct Case {
        const char* name;
        void (*show)(CWnd&);
    };
    // The top-most flag can arrive with the show, before it or after it; each order must end in
    // the same state: visible, top-most, placed and not activated.
    const Case cases[] = {
        {"placed top-most and shown without activation",
         [](CWnd& w) {
             w.SetWindowPos(&CWnd::wndTopMost, 1024, 0, 256, 768, SWP_NOACTIVATE | SWP_SHOWWINDOW);
         }},
        {"made top-most, then shown without activation",
         [](CWnd& w) {
             w.SetWindowPos(&CWnd::wndTopMost, 1024, 0, 256, 768, SWP_NOACTIVATE);
             w.ShowWindow(SW_SHOWNOACTIVATE);
         }},
        {"shown without activation, then made top-most",
         [](CWnd& w) {
             w.ShowWindow(SW_SHOWNA);
             // Lets the show take effect, so that the window is already on screen when it is made
             // top-most.
             testing_ui::ProcessEvents();
             w.SetWindowPos(&CWnd::wndTopMost, 1024, 0, 256, 768, SWP_NOACTIVATE);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CWnd tree;
        ASSERT_TRUE(
            tree.CreateEx(0, nullptr, "Tree", WS_POPUP | WS_DLGFRAME, CRect(0, 0, 100, 300), nullptr, 0));
        c.show(tree);
        testing_ui::ProcessEvents();
        EXPECT_TRUE(tree.IsWindowVisible());
        // The window style and the Qt flag are checked apart, since one could be set without the
        // other.
        EXPECT_TRUE(tree.GetExStyle() & WS_EX_TOPMOST);
        EXPECT_TRUE(tree.GetWidget()->windowFlags() & Qt::WindowStaysOnTopHint);
        CRect placed;
        tree.GetWindowRect(&placed);
        // SetWindowPos takes a width and a height while CRect takes edges: 1024 + 256 gives the
        // right edge 1280, and 0 + 768 the bottom 768.
        EXPECT_EQ(placed, CRect(1024, 0, 1280, 768));
        EXPECT_EQ(QApplication::activeWindow(), main.GetWidget()) << "the main window keeps the activation";
        // Hidden again by its placing, it stays top-most.
        tree.SetWindowPos(&CWnd::wndTopMost, 1275, 20, 0, 0, SWP_NOSIZE | SWP_NOACTIVATE | SWP_HIDEWINDOW);
        EXPECT_FALSE(tree.IsWindowVisible());
        EXPECT_TRUE(tree.GetExStyle() & WS_EX_TOPMOST);
    }
}

// A parent that counts the changes its edit reports.
class Parent : public CWnd {
public:
    int changes = 0;

protected:
    BOOL OnCommand(WPARAM w, LPARAM) override {
        // A control's notification arrives with its code in the high word of w and its id in the
        // low word.
        if (HIWORD(w) == EN_CHANGE)
            ++changes;
        return TRUE;
    }
};

TEST_F(WindowKindsTest, ReadOnlyMultiLineEditShowsTextAndRefusesTyping) {
    Parent parent;
    ASSERT_TRUE(parent.Create(nullptr, nullptr, WS_POPUP | WS_VISIBLE, CRect(0, 0, 300, 200), nullptr, 0));
    CEdit edit;
    const DWORD style = WS_CHILD | WS_VISIBLE | WS_BORDER | WS_VSCROLL | ES_MULTILINE | ES_READONLY |
                        ES_AUTOVSCROLL | ES_AUTOHSCROLL | ES_WANTRETURN;
    ASSERT_TRUE(edit.Create(style, CRect(20, 80, 280, 150), &parent, 1125));
    std::string agreement;
    for (int i = 1; i <= 40; ++i)
        agreement += "Section " + std::to_string(i) + " of the agreement.\r\n";
    edit.SetWindowText(agreement.c_str());
    // Each of the 40 sections ends in a line break, so an edit may count an empty line after the
    // last; at least 40 holds either way.
    EXPECT_GE(edit.GetLineCount(), 40);
    EXPECT_TRUE(edit.LineScroll(10)) << "a long text scrolls";

    // Read back from the edit rather than taken from agreement, so the comparison holds even if
    // the edit keeps line ends differently.
    const std::string before = edit.GetWindowText();
    testing_ui::TypeText(edit, "xyz");
    testing_ui::PressKey(edit, Qt::Key_Return);
    testing_ui::PressKey(edit, Qt::Key_Backspace);
    EXPECT_EQ(edit.GetWindowText(), before);
    // The counter is not reset after the fill, so zero also means that SetWindowText reported no
    // change.
    EXPECT_EQ(parent.changes, 0);

    // The same edit takes typing once it is no longer read-only: the refusal above is its own.
    edit.SetReadOnly(FALSE);
    testing_ui::TypeText(edit, "xyz");
    EXPECT_NE(edit.GetWindowText(), before);
    EXPECT_GT(parent.changes, 0);
}

} // namespace
