// Device contexts answer the screen's size and depth; a test sets the screen it needs.
#include "platform/ui/ScreenCaps.h"
#include "platform/ui/Bitmap.h"
#include "platform/ui/DC.h"
#include "platform/ui/PaintDC.h"
#include "platform/ui/Wnd.h"
#include "testing/ui/Input.h"
#include "testing/ui/UiTest.h"

#include <QGuiApplication>
#include <QScreen>

namespace {

class ScreenCapsTest : public testing_ui::UiTest {
protected:
    void TearDown() override {
        // The screen set by a test holds for the whole program. It is taken back here so that it
        // does not reach later tests, even when a failed ASSERT ended this one early.
        ui::SetTestScreenCaps(nullptr);
        UiTest::TearDown();
    }
};

TEST_F(ScreenCapsTest, DisplayContextAnswersTheScreenATestSets) {
    struct Case {
        ui::ScreenCaps screen;
    };
    // Width, height and bits per pixel, in that order.
    const Case cases[] = {{{1280, 1024, 16}}, {{800, 600, 32}}, {{1024, 768, 24}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.screen.width << " x " << c.screen.height);
        ui::SetTestScreenCaps(&c.screen);
        CDC display;
        ASSERT_TRUE(display.CreateDC("DISPLAY", nullptr, nullptr, nullptr));
        EXPECT_NE(display.GetSafeHdc(), nullptr);
        EXPECT_EQ(display.GetDeviceCaps(HORZRES), c.screen.width);
        EXPECT_EQ(display.GetDeviceCaps(VERTRES), c.screen.height);
        EXPECT_EQ(display.GetDeviceCaps(BITSPIXEL), c.screen.bitsPerPixel);
        EXPECT_EQ(display.GetDeviceCaps(PLANES), 1);
        // Colours are counted only for shallow screens: the 16, 24 and 32 bit cases here all give
        // -1, while the 8 bit screen in the next test gives 256.
        EXPECT_EQ(display.GetDeviceCaps(NUMCOLORS), -1);
        EXPECT_EQ(display.GetDeviceCaps(TECHNOLOGY), DT_RASDISPLAY);
        EXPECT_EQ(display.GetDeviceCaps(LOGPIXELSY), 96);
        EXPECT_EQ(display.GetDeviceCaps(9999), 0) << "an index not known";
        EXPECT_FALSE(display.Rectangle(0, 0, 5, 5)) << "a display context draws nothing";
        // Memory contexts are made for the screen too.
        CDC memory;
        // display must still be open here, as the memory context is made from it.
        ASSERT_TRUE(memory.CreateCompatibleDC(&display));
        EXPECT_EQ(memory.GetDeviceCaps(HORZRES), c.screen.width);
        EXPECT_EQ(memory.GetDeviceCaps(BITSPIXEL), c.screen.bitsPerPixel);
        ASSERT_TRUE(display.DeleteDC());
        EXPECT_EQ(display.GetSafeHdc(), nullptr);
    }
}

TEST_F(ScreenCapsTest, OnlyTheDisplayCanBeOpenedAndTheRealScreenReturns) {
    CDC printer;
    // A refused CreateDC leaves the object without a handle.
    EXPECT_FALSE(printer.CreateDC("WINSPOOL", "Some Printer", nullptr, nullptr));
    EXPECT_EQ(printer.GetSafeHdc(), nullptr);
    CDC lower;
    EXPECT_TRUE(lower.CreateDC(nullptr, "display", nullptr, nullptr)) << "the device name in any case";
    // The refusal leaves the first context in place; the checks below go on using it.
    EXPECT_FALSE(lower.CreateDC("DISPLAY", nullptr, nullptr, nullptr)) << "a context is made once";

    const ui::ScreenCaps small{640, 480, 8};
    // lower was opened before this screen was set and still answers for it: the values are looked
    // up at each question, not kept from when the context was made. 8 bits give 2 to the power of
    // 8, 256 colours.
    ui::SetTestScreenCaps(&small);
    EXPECT_EQ(lower.GetDeviceCaps(NUMCOLORS), 256);
    ui::SetTestScreenCaps(nullptr);
    // With the test screen gone, the same context answers for Qt's primary screen.
    const QScreen* screen = QGuiApplication::primaryScreen();
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(lower.GetDeviceCaps(HORZRES), screen->geometry().width());
    EXPECT_EQ(lower.GetDeviceCaps(VERTRES), screen->geometry().height());
    EXPECT_EQ(lower.GetDeviceCaps(BITSPIXEL), screen->depth());
}

// A window measures the screen in its paint handler, as the skinned windows do.
class Measurer : public CWnd {
public:
    // -1 marks a window that has not painted yet.
    int width = -1;
    int depth = -1;

protected:
    void OnPaint() override {
        CPaintDC dc(this);
        width = dc.GetDeviceCaps(HORZRES);
        depth = dc.GetDeviceCaps(BITSPIXEL);
    }
};

TEST_F(ScreenCapsTest, WindowContextsAnswerTheScreenToo) {
    const ui::ScreenCaps wide{1280, 1024, 32};
    ui::SetTestScreenCaps(&wide);
    Measurer w;
    ASSERT_TRUE(w.Create(nullptr, nullptr, WS_POPUP | WS_VISIBLE, CRect(0, 0, 20, 20), nullptr, 0));
    // The picture is not used: grabbing makes the window paint, which runs OnPaint and fills in
    // width and depth.
    testing_ui::Grab(w);
    EXPECT_EQ(w.width, 1280);
    EXPECT_EQ(w.depth, 32);
}

} // namespace
