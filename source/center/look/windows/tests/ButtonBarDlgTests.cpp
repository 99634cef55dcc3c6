// The button bar stands its buttons in a column, shows itself with its bottom-left corner at the
// given point, tells its owner which button was pressed (message 7085) and hides itself when
// asked to or when it loses the focus.
#include "source/center/look/windows/ButtonBarDlg.h"

#include "platform/controls/Image.h"
#include "platform/ui/Wnd.h"
#include "testing/ui/Input.h"
#include "testing/ui/UiTest.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>

#include <array>
#include <functional>
#include <memory>
#include <vector>

namespace {

// The strip: three cells of 60 x 40 one above the other, each a colour of its own, with its down
// face one cell to the right.
constexpr int kWidth = 60;
constexpr int kHeight = 40;
constexpr std::array<QRgb, 3> kFaces{0xFFFF0000, 0xFF00FF00, 0xFF0000FF};

std::vector<uint8_t> StripFile() {
    QImage strip(2 * kWidth, 3 * kHeight, QImage::Format_RGB32);
    strip.fill(Qt::black);
    QPainter p(&strip);
    for (int i = 0; i < 3; ++i) {
        p.fillRect(0, i * kHeight, kWidth, kHeight, QColor::fromRgb(kFaces[static_cast<size_t>(i)]));
        p.fillRect(kWidth, i * kHeight, kWidth, kHeight, Qt::gray);
    }
    p.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    strip.save(&buffer, "BMP");
    return {bytes.begin(), bytes.end()};
}

CRect Cell(int i) {
    return {0, i * kHeight, kWidth, (i + 1) * kHeight};
}

struct Press {
    WPARAM notifyValue;
    LPARAM command;
};

// The owner: records what the bar tells it.
class Owner : public CWnd {
public:
    std::vector<Press> presses;
    std::function<void()> onPress;
    Owner() {
        MapMessage(WM_BUTTONBAR_PRESSED, [this](WPARAM w, LPARAM l) -> LRESULT {
            presses.push_back({w, l});
            if (onPress)
                onPress();
            return 0;
        });
    }
};

class ButtonBarDlgTest : public testing_ui::UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        const std::vector<uint8_t> file = StripFile();
        ASSERT_EQ(strip.ReadFromMemory(file.data(), file.size()), 0);
        ASSERT_TRUE(owner.Create(nullptr, nullptr, WS_POPUP | WS_VISIBLE, CRect(0, 0, 300, 200), nullptr, 0));
    }
    // A bar of six slots with the three cells added, commands 11, 12 and 13.
    void MakeBar(DWORD flags) {
        ASSERT_TRUE(bar.CreateButtons(6, kWidth, kHeight, &owner, 77, flags));
        for (int i = 0; i < 3; ++i)
            ASSERT_EQ(bar.AddButton(&strip, Cell(i), 11 + i), BUTTONBAR_ADDED);
    }
    void ClickButton(int i) {
        CExtButton* button = bar.GetButton(i);
        ASSERT_NE(button, nullptr);
        testing_ui::Click(*button, CPoint(kWidth / 2, kHeight / 2));
        testing_ui::ProcessEvents();
    }

    CImage strip;
    Owner owner;
    CButtonBarDlg bar;
};

TEST_F(ButtonBarDlgTest, StandsItsButtonsInAColumnAboveThePoint) {
    MakeBar(0);
    bar.ShowAt(100, 500);
    testing_ui::ProcessEvents();
    ASSERT_TRUE(bar.IsWindowVisible());
    CRect r;
    bar.GetWindowRect(&r);
    EXPECT_EQ(r, CRect(100, 380, 100 + kWidth, 500));

    // Each button shows its own cell, in the order added, one button height apart.
    const QImage shown = testing_ui::Grab(bar);
    ASSERT_EQ(shown.size(), QSize(kWidth, 3 * kHeight));
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(shown.pixel(kWidth / 2, i * kHeight + kHeight / 2), kFaces[static_cast<size_t>(i)]);
        CRect button;
        bar.GetButton(i)->GetWindowRect(&button);
        bar.ScreenToClient(&button);
        EXPECT_EQ(button, CRect(0, i * kHeight, kWidth, (i + 1) * kHeight));
    }

    // Keeping the place only shows the bar again where it stood.
    bar.ShowWindow(SW_HIDE);
    bar.ShowAt(10, 300, TRUE);
    bar.GetWindowRect(&r);
    EXPECT_TRUE(bar.IsWindowVisible());
    EXPECT_EQ(r, CRect(100, 380, 100 + kWidth, 500));
}

TEST_F(ButtonBarDlgTest, AddButtonAnswersNoRoomFullAndDone) {
    EXPECT_EQ(bar.AddButton(&strip, Cell(0), 1), BUTTONBAR_NO_ROOM) << "before CreateButtons";
    ASSERT_TRUE(bar.CreateButtons(0, kWidth, kHeight, &owner, 1, 0));
    EXPECT_EQ(bar.AddButton(&strip, Cell(0), 1), BUTTONBAR_NO_ROOM) << "no slots made";

    ASSERT_TRUE(bar.CreateButtons(3, kWidth, kHeight, &owner, 1, 0));
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(bar.AddButton(&strip, Cell(i), i), BUTTONBAR_ADDED);
    EXPECT_EQ(bar.AddButton(&strip, Cell(0), 9), BUTTONBAR_FULL);
    EXPECT_EQ(bar.GetButtonCount(), 3);
    EXPECT_EQ(bar.GetChildren().size(), 3u);
    bar.ShowAt(100, 500);
    CRect r;
    bar.GetWindowRect(&r);
    EXPECT_EQ(r.Height(), 3 * kHeight);

    // A cell of negative size makes no window: nothing is counted.
    ASSERT_TRUE(bar.CreateButtons(2, kWidth, kHeight, &owner, 1, 0));
    EXPECT_EQ(bar.AddButton(&strip, CRect(10, 10, 0, 0), 1), BUTTONBAR_NOT_MADE);
    EXPECT_EQ(bar.GetButtonCount(), 0);
    EXPECT_EQ(bar.AddButton(&strip, Cell(1), 1), BUTTONBAR_ADDED);
}

TEST_F(ButtonBarDlgTest, MakingTheBarAgainFreesTheEarlierButtons) {
    MakeBar(0);
    const HWND first = bar.GetButton(0)->GetSafeHwnd();
    Owner other;
    ASSERT_TRUE(other.Create(nullptr, nullptr, WS_POPUP | WS_VISIBLE, CRect(0, 0, 50, 50), nullptr, 0));
    ASSERT_TRUE(bar.CreateButtons(2, kWidth, kHeight, &other, 5, 0));
    EXPECT_FALSE(::IsWindow(first));
    EXPECT_EQ(bar.GetButtonCount(), 0);
    EXPECT_EQ(bar.GetSlotCount(), 2);
    EXPECT_TRUE(bar.GetChildren().empty());
    ASSERT_EQ(bar.AddButton(&strip, Cell(2), 42), BUTTONBAR_ADDED);
    ClickButton(0);
    EXPECT_TRUE(owner.presses.empty());
    ASSERT_EQ(other.presses.size(), 1u);
    EXPECT_EQ(other.presses[0].notifyValue, 5u);
    EXPECT_EQ(other.presses[0].command, 42);
}

TEST_F(ButtonBarDlgTest, APressTellsTheOwnerAndHidesWhenAsked) {
    struct Case {
        DWORD flags;
        bool hidden;
    };
    for (const Case c : {Case{0, false}, Case{BUTTONBAR_HIDE_ON_PRESS, true}}) {
        SCOPED_TRACE(c.flags);
        owner.presses.clear();
        MakeBar(c.flags);
        bar.ShowAt(100, 500);
        ClickButton(1);
        ASSERT_EQ(owner.presses.size(), 1u);
        EXPECT_EQ(owner.presses[0].notifyValue, 77u);
        EXPECT_EQ(owner.presses[0].command, 12);
        EXPECT_EQ(bar.IsWindowVisible() == FALSE, c.hidden);
    }
}

TEST_F(ButtonBarDlgTest, OnlyItsOwnButtonsWithTheirIdCount) {
    MakeBar(BUTTONBAR_HIDE_ON_PRESS);
    bar.ShowAt(100, 500);
    const LPARAM second = reinterpret_cast<LPARAM>(bar.GetButton(1)->GetSafeHwnd());
    bar.SendMessage(WM_EXTBUTTON_CLICKED, 2, second);                                        // another id
    bar.SendMessage(WM_EXTBUTTON_CLICKED, 1, reinterpret_cast<LPARAM>(owner.GetSafeHwnd())); // not a button
    EXPECT_TRUE(owner.presses.empty());
    EXPECT_TRUE(bar.IsWindowVisible());
    bar.SendMessage(WM_EXTBUTTON_CLICKED, 1, second);
    ASSERT_EQ(owner.presses.size(), 1u);
    EXPECT_EQ(owner.presses[0].command, 12);
}

TEST_F(ButtonBarDlgTest, HidesWhenItLosesTheFocusOrTheActivation) {
    MakeBar(0);
    bar.ShowAt(100, 500);
    testing_ui::ProcessEvents();
    ASSERT_EQ(CWnd::GetFocus(), &bar);
    // The user turns to the owner's window.
    owner.SetForegroundWindow();
    owner.SetFocus();
    testing_ui::ProcessEvents();
    EXPECT_FALSE(bar.IsWindowVisible());

    bar.ShowAt(100, 500);
    bar.SendMessage(WM_ACTIVATE, WA_ACTIVE, 0); // activated: stays
    EXPECT_TRUE(bar.IsWindowVisible());
    bar.SendMessage(WM_ACTIVATE, WA_INACTIVE, 0); // deactivated
    EXPECT_FALSE(bar.IsWindowVisible());
}

TEST_F(ButtonBarDlgTest, TheOwnerMayDestroyTheBarWhileItAnswers) {
    // Its window only: the bar is empty afterwards and takes no buttons until it is made again.
    MakeBar(BUTTONBAR_HIDE_ON_PRESS);
    bar.ShowAt(100, 500);
    owner.onPress = [this] { bar.DestroyWindow(); };
    ClickButton(0);
    ASSERT_EQ(owner.presses.size(), 1u);
    EXPECT_EQ(bar.GetSafeHwnd(), nullptr);
    EXPECT_EQ(bar.GetButtonCount(), 0);
    EXPECT_EQ(bar.AddButton(&strip, Cell(0), 1), BUTTONBAR_NO_ROOM);

    // The whole bar: nothing of it is used after the owner's answer.
    auto gone = std::make_unique<CButtonBarDlg>();
    ASSERT_TRUE(gone->CreateButtons(1, kWidth, kHeight, &owner, 8, BUTTONBAR_HIDE_ON_PRESS));
    ASSERT_EQ(gone->AddButton(&strip, Cell(2), 9), BUTTONBAR_ADDED);
    gone->ShowAt(100, 500);
    const HWND handle = gone->GetSafeHwnd();
    owner.onPress = [&gone] { gone.reset(); };
    testing_ui::Click(*gone->GetButton(0), CPoint(kWidth / 2, kHeight / 2));
    testing_ui::ProcessEvents();
    ASSERT_EQ(owner.presses.size(), 2u);
    EXPECT_EQ(owner.presses[1].notifyValue, 8u);
    EXPECT_EQ(owner.presses[1].command, 9);
    EXPECT_EQ(gone, nullptr);
    EXPECT_FALSE(::IsWindow(handle));
}

} // namespace
