// Accelerators: a window's table turns keys with their modifiers into commands, from the window's
// PreTranslateMessage, before the focused control sees the key.
#include "platform/ui/Accel.h"
#include "platform/ui/Edit.h"
#include "platform/ui/Wnd.h"
#include "testing/ui/Input.h"
#include "testing/ui/UiTest.h"

#include <vector>

namespace {

// A frame window holds an accelerator table and a child edit, and each test presses keys into the
// edit. Those keys first pass through the frame's PreTranslateMessage, where a match becomes a
// WM_COMMAND and everything else goes on to the edit. The frame records each command as an id and
// a code, and the tests compare that record with the edit's text. The table lives in a handle that
// a test may swap, and the frame destroys whichever handle it holds at the end.
constexpr WORD kOpen = 32809;
constexpr WORD kSetup = 32811;
constexpr WORD kHelp = 32820;
constexpr WORD kZoom = 32830;

constexpr ACCEL kEntries[] = {
    {FVIRTKEY | FCONTROL, 'O', kOpen},
    {FVIRTKEY | FCONTROL | FSHIFT, 'S', kSetup},
    {FVIRTKEY, VK_F1, kHelp},
    {0, '+', kZoom}, // a character: typed, whatever key gives it
};
constexpr ui::AccelTemplate kAccel{128, kEntries};

class Frame : public CWnd {
public:
    Frame() {
        // Commands without a control: the edit's own notifications are left out.
        MapMessage(WM_COMMAND, [this](WPARAM w, LPARAM l) {
            // A command from a control carries the control's handle in its lParam; one from an
            // accelerator carries zero.
            if (l == 0)
                commands.push_back({LOWORD(w), HIWORD(w)});
            return 0;
        });
    }
    // Destroys only the table held at that moment, so a test that swaps in another must put the
    // first one back.
    ~Frame() override { DestroyAcceleratorTable(accel); }
    HACCEL accel = nullptr;
    std::vector<std::pair<WORD, WORD>> commands;

    BOOL PreTranslateMessage(MSG* msg) override {
        // TRUE ends the message here, so the edit gets neither the key nor its character.
        if (accel && ::TranslateAccelerator(m_hWnd, accel, msg))
            return TRUE;
        return CWnd::PreTranslateMessage(msg);
    }
};

class AccelTest : public testing_ui::UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        ASSERT_TRUE(frame.Create(nullptr, "frame", WS_POPUP | WS_VISIBLE, CRect(0, 0, 300, 200), nullptr, 0));
        ASSERT_TRUE(edit.Create(WS_CHILD | WS_VISIBLE, CRect(10, 10, 200, 30), &frame, 5));
        frame.accel = LoadAccelerators(kAccel);
        ASSERT_NE(frame.accel, nullptr);
    }
    Frame frame;
    CEdit edit;
};

TEST_F(AccelTest, KeysOfTheTableSendTheirCommandsAndOthersReachTheControl) {
    struct Case {
        int key;
        Qt::KeyboardModifiers mods;
        WORD command; // 0: not an accelerator
    };
    const Case cases[] = {
        {Qt::Key_O, Qt::ControlModifier, kOpen}, {Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier, kSetup},
        {Qt::Key_S, Qt::ControlModifier, 0}, // the modifiers must be exactly the entry's
        {Qt::Key_F1, Qt::NoModifier, kHelp},     {Qt::Key_F1, Qt::ShiftModifier, 0},
    };
    for (const Case& c : cases) {
        frame.commands.clear();
        testing_ui::PressKey(edit, c.key, c.mods);
        if (c.command) {
            // The 1 is the high word of wParam, which marks a command as coming from an
            // accelerator.
            EXPECT_EQ(frame.commands, (std::vector<std::pair<WORD, WORD>>{{c.command, 1}})) << c.key;
        } else {
            EXPECT_TRUE(frame.commands.empty()) << c.key;
        }
    }
    frame.commands.clear();
    // Only the '+' matches, as a typed character, so one command is sent and the two letters
    // remain in the edit.
    testing_ui::TypeText(edit, "o+o");
    EXPECT_EQ(frame.commands, (std::vector<std::pair<WORD, WORD>>{{kZoom, 1}}));
    EXPECT_EQ(edit.GetWindowText(), "oo") << "plain keys reach the edit; the accelerators do not";
}

TEST_F(AccelTest, TablesAreMadeCheckedAndDestroyed) {
    EXPECT_EQ(CreateAcceleratorTable(kEntries, 0), nullptr);
    const HACCEL first = frame.accel;
    // The count of 1 takes just the first entry, so F1 finds nothing in this table.
    const HACCEL second = CreateAcceleratorTable(kEntries, 1); // Ctrl+O only
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second, first);
    frame.accel = second;
    testing_ui::PressKey(edit, Qt::Key_F1);
    EXPECT_TRUE(frame.commands.empty());
    testing_ui::PressKey(edit, Qt::Key_O, Qt::ControlModifier);
    EXPECT_EQ(frame.commands.size(), 1u);
    EXPECT_TRUE(DestroyAcceleratorTable(second));
    EXPECT_FALSE(DestroyAcceleratorTable(second));
    // The frame still holds the destroyed handle here, so the count stays at 1.
    testing_ui::PressKey(edit, Qt::Key_O, Qt::ControlModifier);
    EXPECT_EQ(frame.commands.size(), 1u) << "a destroyed table translates nothing";
    frame.accel = first;

    MSG msg{edit.m_hWnd, WM_KEYUP, 'O', 0, 0, {0, 0}};
    EXPECT_FALSE(::TranslateAccelerator(frame.m_hWnd, first, &msg)) << "a key release is no accelerator";
    msg.message = WM_KEYDOWN;
    EXPECT_FALSE(::TranslateAccelerator(nullptr, first, &msg)) << "no window";
    EXPECT_FALSE(::TranslateAccelerator(frame.m_hWnd, first, nullptr));
}

} // namespace
