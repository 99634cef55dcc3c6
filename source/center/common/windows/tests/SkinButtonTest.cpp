// The skinned button's kinds, driven by the manual clock: auto-repeat counts, the long press that
// does not toggle, blinking, leaving a pressed button; its faces, caption font and tool tip.
#include "source/center/common/windows/SkinButton.h"
#include "platform/strings/ResString.h"
#include "platform/ui/Bitmap.h"
#include "testing/ScopedEnv.h"
#include "testing/TempStation.h"
#include "testing/ui/Input.h"
#include "testing/ui/UiTest.h"

#include <QFontInfo>
#include <QWidget>

#include <fstream>
#include <vector>

namespace {

// Drives a button window inside a small parent with simulated mouse actions and checks what comes
// out: the commands that reach the parent, the latched and blinking state, and the painted pixels.
// Time passes only when a test advances the clock, so limits can be checked to the millisecond.
// Tests use the fixture's skinned button or create others under different ids, whose commands the
// parent does not count. A kind is set before latching or blinking is tried, because the kind
// decides whether the button accepts them.
constexpr int kId = 1052;
constexpr int kCellW = 60, kCellH = 24; // cells of the sample skin of the artwork

class Parent : public CWnd {
public:
    int commands = 0;

protected:
    BOOL OnCommand(WPARAM w, LPARAM l) override {
        // Both the id and the sender's window must match, so other buttons under the same parent
        // leave the count alone. The notification code in the high word is not looked at.
        if (LOWORD(w) == kId && HwndFromLparam(l) == GetDlgItemHwnd(kId))
            ++commands;
        // TRUE marks the command as handled, whichever control sent it.
        return TRUE;
    }
};

class SkinButtonTest : public testing_ui::UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        // A fatal failure in SetUp keeps the test body from running, so no test goes on without
        // its skin or windows.
        ASSERT_TRUE(skin.LoadFile(std::string(DZ_ARTWORK_BUILD_DIR) + "/skins/button_faces.bmp"));
        ASSERT_TRUE(
            parent.Create(nullptr, nullptr, WS_POPUP | WS_VISIBLE, CRect(0, 0, 200, 100), nullptr, 0));
        ASSERT_TRUE(button.Create("", WS_CHILD | WS_VISIBLE | BS_OWNERDRAW,
                                  CRect(10, 10, 10 + kCellW, 10 + kCellH), &parent, kId));
        button.SetSkin(&skin, 0, 0, kCellW, kCellH);
    }
    // Both points are in the button's own coordinates: inside is (30, 12), its middle, and outside
    // is (100, 12), 40 pixels past its right edge.
    const CPoint inside{kCellW / 2, kCellH / 2};
    const CPoint outside{kCellW + 40, kCellH / 2};
    // Members are destroyed in reverse order, so the button goes before its parent and before the
    // skin whose address it was given.
    CBitmap skin;
    Parent parent;
    CSkinButton button;
};

// One user action or a pause.
enum class Op { MoveIn, Press, Release, MoveOut, Wait };
// The table loop reads ms only for Wait.
struct Step {
    Op op;
    uint32_t ms = 0;
};

// The period goes to SetKind in milliseconds. The latched value is compared only for the kinds
// from LATCH to TOGGLE; in other rows it says nothing about the button.
struct KindCase {
    const char* name;
    int kind;
    int period;
    std::vector<Step> steps;
    int commands;
    bool latched;
};

// A repeat with period 300 held for 550 ms fires at 300, 400 and 500, and the release adds one,
// which makes 4; let go at 299 ms, only the release counts. With period 100, leaving at 150 ms
// keeps the single command of 100 ms and adds none. A latching button held 1499 ms still toggles
// and one held 2000 ms does not, though the command is sent either way. A one shot ends with 2
// commands whether it is released or left, while a plain button that is left sends none.
const KindCase kKindCases[] = {
    {"plain", SKIN_BUTTON_PLAIN, 0, {{Op::MoveIn}, {Op::Press}, {Op::Wait, 500}, {Op::Release}}, 1, false},
    {"repeat held period+250",
     SKIN_BUTTON_REPEAT,
     300,
     {{Op::MoveIn}, {Op::Press}, {Op::Wait, 550}, {Op::Release}},
     4,
     false},
    {"repeat released early",
     SKIN_BUTTON_REPEAT,
     300,
     {{Op::MoveIn}, {Op::Press}, {Op::Wait, 299}, {Op::Release}},
     1,
     false},
    {"latch quick", SKIN_BUTTON_LATCH, 0, {{Op::MoveIn}, {Op::Press}, {Op::Release}}, 1, true},
    {"latch twice",
     SKIN_BUTTON_LATCH,
     0,
     {{Op::MoveIn}, {Op::Press}, {Op::Release}, {Op::Press}, {Op::Release}},
     2,
     false},
    {"latch held 2 s does not toggle",
     SKIN_BUTTON_LATCH,
     0,
     {{Op::MoveIn}, {Op::Press}, {Op::Wait, 2000}, {Op::Release}},
     1,
     false},
    {"latch held 1499 ms toggles",
     SKIN_BUTTON_LATCH_BLINK,
     0,
     {{Op::MoveIn}, {Op::Press}, {Op::Wait, 1499}, {Op::Release}},
     1,
     true},
    {"toggle", SKIN_BUTTON_TOGGLE, 200, {{Op::MoveIn}, {Op::Press}, {Op::Wait, 250}, {Op::Release}}, 1, true},
    {"one shot", SKIN_BUTTON_ONE_SHOT, 0, {{Op::MoveIn}, {Op::Press}, {Op::Release}}, 2, false},
    {"press and release", SKIN_BUTTON_PRESS_RELEASE, 0, {{Op::MoveIn}, {Op::Press}, {Op::Release}}, 2, false},
    {"plain left while pressed", SKIN_BUTTON_PLAIN, 0, {{Op::MoveIn}, {Op::Press}, {Op::MoveOut}}, 0, false},
    {"one shot left while pressed",
     SKIN_BUTTON_ONE_SHOT,
     0,
     {{Op::MoveIn}, {Op::Press}, {Op::MoveOut}},
     2,
     false},
    {"repeat left while pressed stops",
     SKIN_BUTTON_REPEAT,
     100,
     {{Op::MoveIn}, {Op::Press}, {Op::Wait, 150}, {Op::MoveOut}, {Op::Wait, 1000}},
     1,
     false},
};

// Each kind's commands and latched state after a sequence of user actions and pauses.
TEST_F(SkinButtonTest, KindsByTable) {
    for (const KindCase& c : kKindCases) {
        SCOPED_TRACE(c.name);
        // The rows share one button, so what the row before left behind is cleared first. The kind
        // is set before the latch because a plain button does not take a latch.
        button.CancelPress();
        button.SetKind(c.kind, c.period);
        button.SetLatched(false);
        // Zeroed after the resets, so a command sent during them would not count for this row.
        parent.commands = 0;
        for (const Step& s : c.steps) {
            if (s.op == Op::MoveIn)
                testing_ui::MoveMouse(button, inside);
            else if (s.op == Op::Press)
                testing_ui::PressMouse(button, inside);
            else if (s.op == Op::Release)
                testing_ui::ReleaseMouse(button, inside);
            else if (s.op == Op::MoveOut)
                testing_ui::MoveMouse(button, outside);
            else
                testing_ui::AdvanceTime(s.ms);
        }
        EXPECT_EQ(parent.commands, c.commands);
        // The range test relies on the order of the SKIN_BUTTON_ constants: a latching kind
        // numbered outside it would go unchecked.
        if (c.kind >= SKIN_BUTTON_LATCH && c.kind <= SKIN_BUTTON_TOGGLE) {
            EXPECT_EQ(button.IsLatched(), c.latched);
        }
        // Rows with a MoveOut have no Release of their own. This one comes after the expectations,
        // so a command it might send changes no result.
        testing_ui::ReleaseMouse(button, outside); // leave no button held for the next case
        button.CancelPress();
    }
}

TEST_F(SkinButtonTest, RepeatFiresAtThePeriodThenEvery100Ms) {
    button.SetKind(SKIN_BUTTON_REPEAT, 300);
    testing_ui::MoveMouse(button, inside);
    testing_ui::PressMouse(button, inside);
    // One millisecond short of the period, the count of 0 also shows that the press itself sends
    // nothing.
    testing_ui::AdvanceTime(299);
    EXPECT_EQ(parent.commands, 0);
    testing_ui::AdvanceTime(1);
    EXPECT_EQ(parent.commands, 1);
    testing_ui::AdvanceTime(100);
    EXPECT_EQ(parent.commands, 2);
    // The clock goes from 400 to 550 ms: the repeat due at 500 counts and the one due at 600 does
    // not, which makes 3. The release then adds the fourth.
    testing_ui::AdvanceTime(150);
    EXPECT_EQ(parent.commands, 3);
    testing_ui::ReleaseMouse(button, inside);
    EXPECT_EQ(parent.commands, 4);
    testing_ui::AdvanceTime(1000);
    EXPECT_EQ(parent.commands, 4) << "the repeat stops with the release";
}

TEST_F(SkinButtonTest, BlinkWhileLatchedAndToggleBlinkOnPress) {
    button.SetKind(SKIN_BUTTON_LATCH_BLINK, 0);
    button.SetBlink(true, 500);
    testing_ui::AdvanceTime(600);
    EXPECT_FALSE(button.IsBlinking()) << "no blinking before the button is latched";
    // The SetBlink made before the latch has had no effect, so it is repeated once the button is
    // latched.
    button.SetLatched(true);
    button.SetBlink(true, 500);
    // IsBlinking tells the phase shown now, not whether blinking is switched on: it turns true
    // after 500 ms, with face 3, and false again after 1000 ms.
    testing_ui::AdvanceTime(500);
    EXPECT_TRUE(button.IsBlinking());
    EXPECT_EQ(button.GetFaceIndex(), 3);
    testing_ui::AdvanceTime(500);
    EXPECT_FALSE(button.IsBlinking());
    button.SetBlink(false, 0);
    testing_ui::AdvanceTime(2000);
    EXPECT_FALSE(button.IsBlinking());

    CSkinButton toggle;
    toggle.Create("", WS_CHILD | WS_VISIBLE, CRect(100, 10, 160, 34), &parent, kId + 1);
    toggle.SetKind(SKIN_BUTTON_TOGGLE, 200);
    testing_ui::PressMouse(toggle, inside);
    testing_ui::AdvanceTime(200);
    EXPECT_TRUE(toggle.IsBlinking()) << "the press's timer flips the blink flag once";
    // A timer that flipped every 200 ms would change the flag five more times in this second and
    // leave it false.
    testing_ui::AdvanceTime(1000);
    EXPECT_TRUE(toggle.IsBlinking());
    testing_ui::ReleaseMouse(toggle, inside);
}

TEST_F(SkinButtonTest, LatchOnlyForLatchingKindsAndPushStateForOneShot) {
    // SetUp chooses no kind, so this also shows that a new button is plain.
    button.SetLatched(true);
    EXPECT_FALSE(button.IsLatched()) << "a plain button does not latch";
    button.SetKind(SKIN_BUTTON_ONE_SHOT, 0);
    // SetPushState works a one shot from code: true latches it without a command, and false
    // releases it and sends one.
    button.SetPushState(true);
    EXPECT_TRUE(button.IsLatched());
    EXPECT_EQ(parent.commands, 0);
    button.SetPushState(false);
    EXPECT_FALSE(button.IsLatched());
    EXPECT_EQ(parent.commands, 1) << "letting go from code sends the command";
    button.SetKind(SKIN_BUTTON_REPEAT, 0);
    // The kind passed in is not the one that results: the button ends as a one shot although
    // REPEAT is given.
    button.SetKindOneShot(SKIN_BUTTON_REPEAT, 100);
    EXPECT_EQ(button.GetKind(), SKIN_BUTTON_ONE_SHOT);
}

// Latching to the state the button already shows paints nothing: the output buttons are latched
// from a timer ten times a second, and each paint is a synchronous repaint of the window under it.
TEST_F(SkinButtonTest, LatchingToTheShownStatePaintsNothing) {
    class CountingButton : public CSkinButton {
    public:
        int paints = 0;

    protected:
        // Counts and then hands on to the base class, so the button still paints itself as usual.
        void OnPaint() override {
            ++paints;
            CSkinButton::OnPaint();
        }
    };
    CountingButton counted;
    ASSERT_TRUE(counted.Create("", WS_CHILD | WS_VISIBLE | BS_OWNERDRAW,
                               CRect(100, 10, 100 + kCellW, 10 + kCellH), &parent, kId + 2));
    counted.SetSkin(&skin, 0, 0, kCellW, kCellH);
    counted.SetKind(SKIN_BUTTON_LATCH, 0);
    // Lets the paints still pending from creation, skin and kind run, so that later rises in the
    // count come from SetLatched.
    testing_ui::ProcessEvents();
    const int settled = counted.paints;
    counted.SetLatched(true);
    // No events are processed since SetLatched, so the count can have risen only if the paint took
    // place within that call.
    EXPECT_GT(counted.paints, settled) << "a new face is painted at once";
    const int latched = counted.paints;
    for (int tick = 0; tick < 5; ++tick)
        counted.SetLatched(true);
    EXPECT_EQ(counted.paints, latched);
    EXPECT_TRUE(counted.IsLatched());
    counted.SetLatched(false);
    EXPECT_GT(counted.paints, latched);
    EXPECT_FALSE(counted.IsLatched());
}

TEST_F(SkinButtonTest, CommandTimerStartedFromOutside) {
    // The timer sends the command once, at 400 ms; one that kept running would fire again at 800
    // and make the count 2.
    button.SetTimer(CSkinButton::kCommandTimer, 400);
    testing_ui::AdvanceTime(1000);
    EXPECT_EQ(parent.commands, 1);
}

TEST_F(SkinButtonTest, EachFaceShowsItsCell) {
    button.SetKind(SKIN_BUTTON_LATCH_BLINK, 0);
    // QImage equality also compares the pixel format, so the file's picture is converted to RGB32
    // before cells are cut from it.
    const QImage cells = skin.Image().convertToFormat(QImage::Format_RGB32);
    auto expect = [&](int face, const char* what) {
        EXPECT_EQ(button.GetFaceIndex(), face) << what;
        const QImage shown = testing_ui::Grab(button);
        // The faces lie side by side in one row, so face 3 is cut out from x = 180.
        EXPECT_EQ(shown, cells.copy(face * kCellW, 0, kCellW, kCellH)) << what;
    };
    expect(0, "normal");
    testing_ui::MoveMouse(button, inside);
    expect(1, "hover");
    testing_ui::PressMouse(button, inside);
    testing_ui::ReleaseMouse(button, inside);
    // The mouse is still over the button, but the latched face wins over the hover face.
    expect(2, "down (latched)");
    button.SetBlink(true, 300);
    testing_ui::AdvanceTime(300);
    expect(3, "down, blinking");
}

TEST_F(SkinButtonTest, WithoutSkinOnlyTheCaptionIsPainted) {
    CSkinButton bare;
    ASSERT_TRUE(bare.Create("", WS_CHILD | WS_VISIBLE, CRect(100, 10, 160, 34), &parent, 7));
    const QImage empty = testing_ui::Grab(bare);
    bare.SetCaption("OK", 14, 0, 6, "Arial", CRect());
    const QImage captioned = testing_ui::Grab(bare);
    EXPECT_NE(empty, captioned);
    bool green = false;
    // The edges of letters can be blended with the background, so a single pixel of the pure
    // colour is enough.
    for (int y = 0; y < captioned.height() && !green; ++y)
        for (int x = 0; x < captioned.width() && !green; ++x)
            green = captioned.pixel(x, y) == qRgb(0, 150, 0);
    EXPECT_TRUE(green) << "the caption is drawn in the normal caption colour";
}

TEST_F(SkinButtonTest, JapaneseCaptionTakesMsSansSerifTallerAndKeepsTheFirstFont) {
    testing_support::TempStation station;
    const auto folder = station.Root() / "strings";
    station.WriteFile("strings/en.txt", "64585\tEnglish\n");
    station.WriteFile("strings/ja.txt", "64585\tJapanese\n");
    // LC_ALL and LC_MESSAGES take precedence over LANG, so both are cleared to let LANG select
    // Japanese. This has to come before the string table is loaded.
    testing_support::ScopedEnv all("LC_ALL", std::nullopt), messages("LC_MESSAGES", std::nullopt),
        lang("LANG", "ja_JP.UTF-8");
    SetStringTableFolder(folder);
    // Without the Japanese table the comparison of fonts below would mean nothing, so the test
    // stops here.
    ASSERT_EQ(LoadResString(IDS_LANGUAGE_NAME), "Japanese");
    CSkinButton jp, reference;
    jp.Create("", WS_CHILD, CRect(0, 0, 60, 24), &parent, 8);
    reference.Create("", WS_CHILD, CRect(0, 0, 60, 24), &parent, 9);
    jp.SetCaption("A", 12, 0, 0, "Tahoma", CRect());
    // Only the text of this second call takes effect: 30 and Arial are ignored because the font of
    // the first call stays.
    jp.SetCaption("B", 30, 0, 0, "Arial", CRect());
    // Done before the reference and the English button get their captions, so that those keep the
    // font sizes they ask for.
    SetStringTableFolder({});
    // The caption font is private; its effect shows in the painted text's height.
    reference.SetCaption("B", 19, 0, 0, "MS Sans Serif", CRect());
    EXPECT_EQ(testing_ui::Grab(jp), testing_ui::Grab(reference)) << "MS Sans Serif, 12 + 7 high, kept";
    CSkinButton english;
    english.Create("", WS_CHILD, CRect(0, 0, 60, 24), &parent, 10);
    english.SetCaption("B", 12, 0, 0, "Tahoma", CRect());
    EXPECT_NE(testing_ui::Grab(english), testing_ui::Grab(reference))
        << "other languages keep the given size";
}

TEST_F(SkinButtonTest, ToolTipShowsAfterTheDelayAndGoesOnPress) {
    button.SetToolTip("Setup", 1000, 3000, RGB(0, 0, 0), RGB(255, 255, 255), 20, 0);
    testing_ui::MoveMouse(button, inside);
    testing_ui::AdvanceTime(999);
    EXPECT_FALSE(button.IsTipShown());
    testing_ui::AdvanceTime(1);
    EXPECT_TRUE(button.IsTipShown());
    // With the mouse at rest the tip comes and goes: shown at 1000 ms, gone at 4000 and back by
    // 7000.
    testing_ui::AdvanceTime(3000);
    EXPECT_FALSE(button.IsTipShown()) << "shown for its time";
    testing_ui::AdvanceTime(3000);
    EXPECT_TRUE(button.IsTipShown());
    // The clock does not move between the press and the check, so the press itself takes the tip
    // away.
    testing_ui::PressMouse(button, inside);
    EXPECT_FALSE(button.IsTipShown());
    testing_ui::ReleaseMouse(button, inside);
}

TEST_F(SkinButtonTest, TheTipIsATooltipWindowWithTheTipsTextColoursAndFont) {
    button.SetToolTip("Setup", 1000, 3000, RGB(0, 0, 255), RGB(255, 255, 0), 20, 0);
    EXPECT_EQ(button.GetToolTip(), nullptr) << "made when first shown";
    testing_ui::MoveMouse(button, inside);
    testing_ui::AdvanceTime(1000);
    ASSERT_TRUE(button.IsTipShown());
    // The pointer is used again after the tip has gone, so the tip's window object has to outlast
    // the showing.
    CToolTipCtrl* tip = button.GetToolTip();
    ASSERT_NE(tip, nullptr);
    EXPECT_EQ(tip->ShownText(), "Setup");
    CRect box;
    tip->GetWindowRect(&box);
    EXPECT_LE(box.right, 1024) << "kept on the screen the layouts were made for";
    EXPECT_LE(box.bottom, 768);
    const QImage picture = testing_ui::Grab(*tip);
    EXPECT_EQ(picture.pixel(picture.width() - 3, 3), qRgb(255, 255, 0)) << "the tip's background colour";
    int text = 0;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            text += picture.pixel(x, y) == qRgb(0, 0, 255) ? 1 : 0;
    EXPECT_GT(text, 10) << "the text in the tip's colour";
    // QFontInfo describes the font that Qt really picked, which can differ from the one requested,
    // so the size is held to a lower bound.
    EXPECT_GE(QFontInfo(tip->GetWidget()->font()).pixelSize(), 14) << "the tip's font size";
    EXPECT_TRUE(QFontInfo(tip->GetWidget()->font()).bold());

    testing_ui::AdvanceTime(3000);
    EXPECT_FALSE(button.IsTipShown());
    EXPECT_EQ(tip->ShownText(), "") << "the window goes with the tip";
    // An empty text runs through the same timing, so IsTipShown turns true with nothing to see. It
    // tells the tip's state, not that any text is visible.
    button.SetToolTip("", 1000, 3000, RGB(0, 0, 0), RGB(255, 255, 255), 20, 0);
    testing_ui::AdvanceTime(3000);
    EXPECT_TRUE(button.IsTipShown());
    EXPECT_EQ(tip->ShownText(), "") << "an empty tip shows nothing";
}

} // namespace
