// An editable combo box: the text typed into it stays when items are added, and its keys are the
// box's messages, which the windows above it may pre-translate.
#include "platform/ui/ComboBox.h"
#include "platform/ui/Keys.h"
#include "platform/ui/Wnd.h"
#include "testing/ui/Input.h"
#include "testing/ui/UiTest.h"

#include <string>
#include <vector>

namespace {

struct Seen {
    HWND hwnd;
    UINT message;
    WPARAM wParam;
};

// A parent that records the key and character messages offered to it on the way up.
class Parent : public CWnd {
public:
    std::vector<Seen> seen;
    BOOL PreTranslateMessage(MSG* msg) override {
        if (msg->message == WM_KEYDOWN || msg->message == WM_CHAR)
            seen.push_back({msg->hwnd, msg->message, msg->wParam});
        return FALSE;
    }
};

class ComboEditTest : public testing_ui::UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        ASSERT_TRUE(
            parent.Create(nullptr, nullptr, WS_POPUP | WS_VISIBLE, CRect(0, 0, 200, 200), nullptr, 0));
        ASSERT_TRUE(combo.Create(WS_CHILD | WS_VISIBLE | CBS_DROPDOWN, CRect(0, 0, 150, 150), &parent, 7));
        combo.SetFocus();
    }
    Parent parent;
    CComboBox combo;
};

TEST_F(ComboEditTest, AddingItemsKeepsTheTypedTextAndSelectsNothing) {
    testing_ui::TypeText(combo, "typed");
    EXPECT_EQ(combo.InsertString(0, "first"), 0);
    EXPECT_EQ(combo.AddString("last"), 1);
    EXPECT_EQ(combo.InsertString(0, "top"), 0);
    EXPECT_EQ(combo.GetWindowText(), "typed");
    EXPECT_EQ(combo.GetCurSel(), CB_ERR);
    EXPECT_EQ(combo.GetCount(), 3);

    // With an item chosen, the chosen item's text stays and follows its item down.
    ASSERT_EQ(combo.SetCurSel(1), 1);
    EXPECT_EQ(combo.InsertString(0, "new"), 0);
    EXPECT_EQ(combo.GetCurSel(), 2);
    EXPECT_EQ(combo.GetWindowText(), "first");
}

TEST_F(ComboEditTest, TypedKeysAreTheBoxsMessages) {
    testing_ui::TypeText(combo, "ab");
    testing_ui::PressKey(combo, Qt::Key_Left);
    const HWND box = combo.GetSafeHwnd();
    const std::vector<UINT> messages{WM_KEYDOWN, WM_CHAR, WM_KEYDOWN, WM_CHAR, WM_KEYDOWN};
    const std::vector<WPARAM> params{'A', 'a', 'B', 'b', VK_LEFT};
    ASSERT_EQ(parent.seen.size(), messages.size());
    for (size_t i = 0; i < messages.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(parent.seen[i].hwnd, box);
        EXPECT_EQ(parent.seen[i].message, messages[i]);
        EXPECT_EQ(parent.seen[i].wParam, params[i]);
    }
    // The keys still edit the text as before.
    EXPECT_EQ(combo.GetWindowText(), "ab");
}

} // namespace
