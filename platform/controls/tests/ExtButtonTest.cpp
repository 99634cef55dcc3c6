// Image buttons paint the faces of their cell, tell their notify window of every click with
// message 5027 (id and window handle), and tell nobody once that window is gone.
#include "platform/controls/ExtButton.h"
#include "platform/controls/Image.h"
#include "platform/ui/Wnd.h"
#include "testing/ui/Input.h"
#include "testing/ui/UiTest.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>

#include <memory>
#include <utility>
#include <vector>

namespace {

// The strip: cell A at (0, 0) red, its down face blue; cell B at (0, 10) green, down yellow;
// cell C at (40, 0) white, with no down face beside it.
constexpr tagBTNSKININFO kCellA{{20, 10}, {0, 0}};
// A skin gives the size first, then the top-left corner in the strip. The down face is not stated:
// it follows one width to the right, here at (20, 10).
constexpr tagBTNSKININFO kCellB{{20, 10}, {0, 10}};
// The strip is 60 wide and this cell ends at 60, so its down face would start outside the picture.
constexpr tagBTNSKININFO kCellC{{20, 10}, {40, 0}};

// The strip as a BMP file, written by Qt, so that the reader also takes what Qt writes.
std::vector<uint8_t> StripFile() {
    // Each face is one solid colour, so a single pixel is enough to tell which face is showing.
    QImage strip(60, 20, QImage::Format_RGB32);
    strip.fill(Qt::black);
    QPainter p(&strip);
    p.fillRect(0, 0, 20, 10, Qt::red);
    p.fillRect(20, 0, 20, 10, Qt::blue);
    p.fillRect(0, 10, 20, 10, Qt::green);
    p.fillRect(20, 10, 20, 10, Qt::yellow);
    p.fillRect(40, 0, 20, 10, Qt::white);
    // The painter must be finished before the strip is saved.
    p.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    strip.save(&buffer, "BMP");
    // The bytes are copied out, as the QByteArray ends with the function.
    return {bytes.begin(), bytes.end()};
}

struct Click {
    WPARAM id;
    LPARAM handle;
};

// A window that records the clicks its buttons report.
class Owner : public CWnd {
public:
    std::vector<Click> clicks;
    // The handler stores what it hears without judging it, so the tests can check both the number
    // of clicks and their contents.
    Owner() {
        MapMessage(WM_EXTBUTTON_CLICKED, [this](WPARAM w, LPARAM l) -> LRESULT {
            clicks.push_back({w, l});
            return 0;
        });
    }
};

// The strip and the owner are members while most tests hold their button as a local, so the button
// goes first and its picture and parent are still there when it does.
class ExtButtonTest : public testing_ui::UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        const std::vector<uint8_t> file = StripFile();
        // ReadFromMemory reports success with 0. A failed ASSERT in SetUp keeps the test body from
        // running.
        ASSERT_EQ(strip.ReadFromMemory(file.data(), file.size()), 0);
        ASSERT_TRUE(owner.Create(nullptr, nullptr, WS_POPUP | WS_VISIBLE, CRect(0, 0, 100, 60), nullptr, 0));
    }
    // The colour the owner shows at the middle of the button's face.
    QRgb FaceColour(CExtButton& button) {
        CRect r;
        button.GetWindowRect(&r);
        owner.ScreenToClient(&r);
        return testing_ui::Grab(owner).pixel(r.CenterPoint().x, r.CenterPoint().y);
    }
    LPARAM Handle(CExtButton& b) { return reinterpret_cast<LPARAM>(b.m_hWnd); }

    CImage strip;
    Owner owner;
};

TEST_F(ExtButtonTest, PushButtonShowsItsFacesAndReportsEachClick) {
    CExtButton button;
    ASSERT_TRUE(button.CreateImageButton(WS_VISIBLE, 7, &strip, kCellA, "Hide", nullptr, EXTBUTTON_PUSH, 0,
                                         nullptr, &owner, &owner));
    button.Resize();
    // SWP_NOSIZE leaves the size alone, so the 20 by 10 expected below can come from nothing but
    // the cell.
    button.SetWindowPos(nullptr, 30, 20, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    CRect r;
    button.GetWindowRect(&r);
    owner.ScreenToClient(&r);
    EXPECT_EQ(r, CRect(30, 20, 50, 30)) << "the button takes its cell's size";
    EXPECT_EQ(button.GetWindowText(), "Hide");
    EXPECT_EQ(FaceColour(button), qRgb(255, 0, 0));

    testing_ui::PressMouse(button, CPoint(5, 5));
    EXPECT_EQ(FaceColour(button), qRgb(0, 0, 255)) << "held down";
    EXPECT_TRUE(owner.clicks.empty()) << "a press alone is no click";
    testing_ui::ReleaseMouse(button, CPoint(5, 5));
    EXPECT_EQ(FaceColour(button), qRgb(255, 0, 0));
    ASSERT_EQ(owner.clicks.size(), 1u);
    EXPECT_EQ(owner.clicks[0].id, 7u);
    EXPECT_EQ(owner.clicks[0].handle, Handle(button));

    // Released away from the button: no click.
    testing_ui::PressMouse(button, CPoint(5, 5));
    // The point is in the button's own coordinates: x 40 is past its width of 20.
    testing_ui::MoveMouse(button, CPoint(40, 5));
    EXPECT_EQ(FaceColour(button), qRgb(255, 0, 0)) << "the face comes up while the mouse is away";
    testing_ui::ReleaseMouse(button, CPoint(40, 5));
    EXPECT_EQ(owner.clicks.size(), 1u);

    // A disabled button reports nothing.
    button.EnableWindow(FALSE);
    testing_ui::Click(button, CPoint(5, 5));
    EXPECT_EQ(owner.clicks.size(), 1u);
}

TEST_F(ExtButtonTest, TwoStateButtonStaysDownUntilTheNextClick) {
    CExtButton toggle;
    ASSERT_TRUE(toggle.CreateImageButton(WS_VISIBLE, 1, &strip, kCellB, "Hide", nullptr, EXTBUTTON_TOGGLE, 0,
                                         nullptr, &owner, nullptr));
    // The faces after clicks one to three: down (yellow), up (green), down again.
    const QRgb shown[] = {qRgb(255, 255, 0), qRgb(0, 255, 0), qRgb(255, 255, 0)};
    for (size_t i = 0; i < std::size(shown); ++i) {
        testing_ui::Click(toggle, CPoint(3, 3));
        EXPECT_EQ(FaceColour(toggle), shown[i]) << "after click " << i + 1;
        // The index counts from 0, so even values follow the first and third click, when the
        // button is down.
        EXPECT_EQ(toggle.GetCheck(), i % 2 == 0 ? TRUE : FALSE);
    }
    ASSERT_EQ(owner.clicks.size(), 3u) << "a null notify window means the parent";
    for (const Click& c : owner.clicks) {
        EXPECT_EQ(c.id, 1u);
        EXPECT_EQ(c.handle, Handle(toggle));
    }
    // The third click left the button down, so the green face below shows that setting the check
    // from code repaints it without a click.
    toggle.SetCheck(FALSE);
    EXPECT_EQ(FaceColour(toggle), qRgb(0, 255, 0));
}

TEST_F(ExtButtonTest, ChangeSkinAndAMissingDownFace) {
    CExtButton button;
    ASSERT_TRUE(button.CreateImageButton(WS_VISIBLE, 1, &strip, kCellA, "Hide", nullptr, EXTBUTTON_PUSH, 0,
                                         nullptr, &owner, &owner));
    // The window stays the same; the new colour alone shows that the other cell is in use.
    button.ChangeSkin(kCellB);
    EXPECT_EQ(FaceColour(button), qRgb(0, 255, 0));
    button.ChangeSkin(kCellC);
    EXPECT_EQ(FaceColour(button), qRgb(255, 255, 255));
    // The face would change here if the button painted from beyond the strip's right edge.
    testing_ui::PressMouse(button, CPoint(5, 5));
    EXPECT_EQ(FaceColour(button), qRgb(255, 255, 255)) << "no down face in the strip: the normal one stays";
    testing_ui::ReleaseMouse(button, CPoint(5, 5));
    EXPECT_EQ(owner.clicks.size(), 1u);
}

TEST_F(ExtButtonTest, NoMessageToANotifyWindowThatIsGone) {
    // The listener is on the heap so that its window can go in the middle of the test while the
    // button and its parent live on.
    auto listener = std::make_unique<Owner>();
    ASSERT_TRUE(listener->Create(nullptr, nullptr, WS_POPUP, CRect(0, 0, 10, 10), nullptr, 0));
    CExtButton button;
    ASSERT_TRUE(button.CreateImageButton(WS_VISIBLE, 1, &strip, kCellA, "Hide", nullptr, EXTBUTTON_PUSH, 0,
                                         nullptr, &owner, listener.get()));
    // This first click proves that the listener is really connected; without it the silence after
    // the reset would prove nothing.
    testing_ui::Click(button, CPoint(5, 5));
    EXPECT_EQ(listener->clicks.size(), 1u);
    listener.reset();
    testing_ui::Click(button, CPoint(5, 5));
    EXPECT_TRUE(owner.clicks.empty()) << "the parent does not stand in for a notify window that went";
}

// A receiver that destroys the button it hears from, as a bar refilled by a click does.
class Destroyer : public CWnd {
public:
    std::unique_ptr<CExtButton> button;
    Destroyer() {
        MapMessage(WM_EXTBUTTON_CLICKED, [this](WPARAM, LPARAM) -> LRESULT {
            // Runs while the button is still inside its own release handling, so CExtButton must
            // not use its members once the message has been sent.
            button.reset();
            return 0;
        });
    }
};

TEST_F(ExtButtonTest, ReceiverMayDestroyTheButtonItHears) {
    Destroyer d;
    ASSERT_TRUE(d.Create(nullptr, nullptr, WS_POPUP | WS_VISIBLE, CRect(0, 0, 40, 40), nullptr, 0));
    d.button = std::make_unique<CExtButton>();
    // The receiver is parent, notify window and owner of the button at once.
    ASSERT_TRUE(d.button->CreateImageButton(WS_VISIBLE, 1, &strip, kCellA, "Hide", nullptr, EXTBUTTON_PUSH, 0,
                                            nullptr, &d, &d));
    // After the click this pointer is stale, so the check below looks at d.button instead.
    CExtButton* button = d.button.get();
    testing_ui::Click(*button, CPoint(5, 5));
    EXPECT_EQ(d.button, nullptr);
}

TEST_F(ExtButtonTest, DestroyAndCreateAgain) {
    CExtButton button;
    button.Destroy(); // nothing to destroy yet
    ASSERT_TRUE(button.CreateImageButton(WS_VISIBLE, 1, &strip, kCellA, "Hide", nullptr, EXTBUTTON_PUSH, 0,
                                         nullptr, &owner, &owner));
    // The refused second call must leave the first window as it was; its handle is read right
    // after.
    EXPECT_FALSE(button.CreateImageButton(WS_VISIBLE, 1, &strip, kCellA, "Hide", nullptr, EXTBUTTON_PUSH, 0,
                                          nullptr, &owner, &owner))
        << "one window per button";
    // Copied before Destroy, which sets m_hWnd to null.
    const HWND first = button.m_hWnd;
    button.Destroy();
    EXPECT_FALSE(::IsWindow(first));
    EXPECT_EQ(button.m_hWnd, nullptr);
    // A second Destroy in a row must do nothing, just like the one before the first creation.
    button.Destroy();
    // The id and the cell differ from the first round, so the id 2 checked below cannot be left
    // over from the old window.
    ASSERT_TRUE(button.CreateImageButton(WS_VISIBLE, 2, &strip, kCellB, "Hide", nullptr, EXTBUTTON_PUSH, 0,
                                         nullptr, &owner, &owner));
    testing_ui::Click(button, CPoint(5, 5));
    ASSERT_EQ(owner.clicks.size(), 1u);
    EXPECT_EQ(owner.clicks[0].id, 2u);
}

TEST_F(ExtButtonTest, WithoutAPictureTheCaptionShows) {
    // This image is never loaded, so there is no strip to take a face from. The size still comes
    // from the skin, 60 by 20.
    CImage none;
    CExtButton button;
    ASSERT_TRUE(button.CreateImageButton(WS_VISIBLE, 1, &none, {{60, 20}, {0, 0}}, "MMMM", nullptr,
                                         EXTBUTTON_PUSH, 0, nullptr, &owner, &owner));
    const QImage face = testing_ui::Grab(button);
    int dark = 0;
    // The scan leaves out a 2 pixel border, so that dark frame lines do not count as letters. It
    // adds one for each pixel with a grey value under 64, and the check asks for a low minimum
    // because the exact count depends on the font.
    for (int y = 2; y < 18; ++y)
        for (int x = 2; x < 58; ++x)
            dark += qGray(face.pixel(x, y)) < 64;
    EXPECT_GT(dark, 10) << "the caption's letters";
}

} // namespace
