// Drawing through device contexts into 24-bit bitmaps, fonts by face through the face table, and
// painting of a window by its handler.
#include "platform/ui/Bitmap.h"
#include "platform/ui/Brush.h"
#include "platform/ui/ClientDC.h"
#include "platform/ui/DC.h"
#include "platform/ui/Font.h"
#include "platform/ui/FontMap.h"
#include "platform/ui/PaintDC.h"
#include "platform/ui/Pen.h"
#include "platform/ui/Wnd.h"
#include "testing/ui/Input.h"
#include "testing/ui/UiTest.h"

#include <QFontInfo>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Draws through device contexts and compares the resulting pixels with expected colours. Most
// tests select a bitmap into a memory context, paint it white, draw, and read back with GetPixel;
// the fixture prepares a 40 x 30 canvas for this, while the longer text tests make larger ones of
// their own. Expected text boxes are worked out from the metrics of the selected font, and
// expected glyphs from a picture painted by Qt, whose colours this function converts for
// comparison, dropping alpha. The window test instead grabs what the handlers painted.
COLORREF FromQRgb(QRgb c) {
    return RGB(qRed(c), qGreen(c), qBlue(c));
}

// The context is declared after the bitmap and is therefore destroyed first, while the bitmap
// selected into it still exists.
class DrawingTest : public testing_ui::UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        ASSERT_TRUE(bitmap.CreateCompatibleBitmap(nullptr, 40, 30));
        ASSERT_TRUE(dc.CreateCompatibleDC(nullptr));
        // A memory context draws into the bitmap selected into it, so this must come before the
        // fill. The white fill then gives each test a known background.
        dc.SelectObject(&bitmap);
        dc.FillSolidRect(0, 0, 40, 30, RGB(255, 255, 255));
    }
    COLORREF At(int x, int y) const { return dc.GetPixel(x, y); }
    CBitmap bitmap;
    CDC dc;
};

TEST_F(DrawingTest, RectanglesExcludeTheirRightAndBottomEdges) {
    // Covers columns 2 to 5 and rows 3 to 7, so (5, 7) is the last pixel inside, and (6, 7) and
    // (5, 8) are the first ones outside.
    CRect r(2, 3, 6, 8);
    dc.FillSolidRect(&r, RGB(10, 20, 30));
    EXPECT_EQ(At(2, 3), RGB(10, 20, 30));
    EXPECT_EQ(At(5, 7), RGB(10, 20, 30));
    EXPECT_EQ(At(6, 7), RGB(255, 255, 255));
    EXPECT_EQ(At(5, 8), RGB(255, 255, 255));
    CPen red(PS_SOLID, 1, RGB(255, 0, 0));
    CBrush blue(RGB(0, 0, 255));
    dc.SelectObject(&red);
    dc.SelectObject(&blue);
    // Covers columns 10 to 14 and rows 10 to 13. The one-pixel outline takes the outermost of
    // these, which leaves columns 11 to 13 and rows 11 and 12 to the brush.
    dc.Rectangle(10, 10, 15, 14);
    EXPECT_EQ(At(10, 10), RGB(255, 0, 0)) << "the outline lies inside";
    EXPECT_EQ(At(14, 13), RGB(255, 0, 0));
    EXPECT_EQ(At(12, 12), RGB(0, 0, 255));
    EXPECT_EQ(At(15, 12), RGB(255, 255, 255));
    dc.MoveTo(20, 20);
    dc.LineTo(25, 20);
    EXPECT_EQ(At(24, 20), RGB(255, 0, 0));
    EXPECT_EQ(At(25, 20), RGB(255, 255, 255)) << "a line stops before its last point";
}

TEST_F(DrawingTest, BlocksCopyBetweenBitmapsAndFromPixelsBottomUp) {
    CBitmap source;
    source.CreateCompatibleBitmap(nullptr, 4, 4);
    CDC src;
    src.CreateCompatibleDC(nullptr);
    src.SelectObject(&source);
    src.FillSolidRect(0, 0, 4, 4, RGB(1, 2, 3));
    // One odd pixel in the far corner shows where the source's last column and row land: with the
    // copy to (10, 10) it arrives at (13, 13).
    src.SetPixel(3, 3, RGB(200, 100, 50));
    ASSERT_TRUE(dc.BitBlt(10, 10, 4, 4, &src, 0, 0, SRCCOPY));
    EXPECT_EQ(At(13, 13), RGB(200, 100, 50));
    EXPECT_EQ(At(10, 10), RGB(1, 2, 3));
    // Enlarges the lower right 2 x 2 pixels of the source four times each way, so source pixel (3,
    // 3) fills columns and rows 4 to 7.
    ASSERT_TRUE(dc.StretchBlt(0, 0, 8, 8, &src, 2, 2, 2, 2, SRCCOPY));
    EXPECT_EQ(At(7, 7), RGB(200, 100, 50));
    // A 2 x 2 device-independent picture, 24 bits, rows bottom-up and padded to 4 bytes.
    const uint8_t pixels[] = {255, 0, 0,   0,   255, 0,   0, 0,  // bottom row: blue, green
                              0,   0, 255, 255, 255, 255, 0, 0}; // top row: red, white
    // The last argument, false, marks the rows as bottom-up, so the first eight bytes are the
    // lower row. Each pixel is stored as blue, green, red: 255, 0, 0 is blue.
    ui::DibView dib{pixels, 2, 2, 24, false};
    ASSERT_TRUE(dc.StretchDib(30, 0, 2, 2, dib, 0, 0, 2, 2));
    EXPECT_EQ(At(30, 0), RGB(255, 0, 0));
    EXPECT_EQ(At(31, 0), RGB(255, 255, 255));
    EXPECT_EQ(At(30, 1), RGB(0, 0, 255));
    EXPECT_EQ(At(31, 1), RGB(0, 255, 0));
    // A missing source context is reported by the return value.
    EXPECT_FALSE(dc.BitBlt(0, 0, 2, 2, nullptr, 0, 0, SRCCOPY));
}

TEST_F(DrawingTest, TextOutWithBackgroundModeAndAlignment) {
    CFont font;
    // A negative height asks for the character height without internal leading; a positive one
    // would mean the whole cell.
    ASSERT_TRUE(font.CreateFont(-12, 0, 0, 0, FW_BOLD, 0, 0, 0, ANSI_CHARSET, 0, 0, NONANTIALIASED_QUALITY, 0,
                                "Arial"));
    dc.SelectObject(&font);
    const CSize extent = dc.GetTextExtent("MM");
    EXPECT_GT(extent.cx, 0);
    EXPECT_GT(extent.cy, 0);
    dc.SetBkMode(OPAQUE);
    dc.SetBkColor(RGB(0, 255, 0));
    dc.SetTextColor(RGB(0, 0, 0));
    dc.TextOut(1, 1, "MM");
    // Tests the last column and top row of the text's box, where the background shows because the
    // capital letters do not reach that high.
    EXPECT_EQ(At(1 + extent.cx - 1, 1), RGB(0, 255, 0)) << "an opaque background fills the text's box";
    // Removes the green box; otherwise it would still be there after the transparent text and the
    // next check would fail.
    dc.FillSolidRect(0, 0, 40, 30, RGB(255, 255, 255));
    dc.SetBkMode(TRANSPARENT);
    dc.TextOut(1, 1, "MM");
    EXPECT_EQ(At(1 + extent.cx - 1, 1), RGB(255, 255, 255));
    // Without the single-line flag vertical centring does not apply: the text starts at the top.
    CRect box(0, 0, 40, 30);
    // DT_CALCRECT draws nothing: it shrinks the box to the text and returns the text's height.
    EXPECT_EQ(dc.DrawText("&Ok", &box, DT_CENTER | DT_BOTTOM | DT_CALCRECT), extent.cy);
    EXPECT_EQ(box.Width(), dc.GetTextExtent("Ok").cx) << "'&' marks a mnemonic and is not drawn";
}

// The box an opaque TextOut fills, for each alignment of the reference point, in two fonts written
// one after the other through the same context: the placement follows the font selected now.
TEST(DrawingTextTest, TextOutPlacesItsBoxByTheAlignmentAndTheSelectedFont) {
    // These tests do without the fixture, so the Qt application that fonts need must be set up
    // here.
    testing_ui::EnsureApplication();
    CBitmap bitmap;
    ASSERT_TRUE(bitmap.CreateCompatibleBitmap(nullptr, 240, 120));
    CDC dc;
    ASSERT_TRUE(dc.CreateCompatibleDC(nullptr));
    dc.SelectObject(&bitmap);
    CFont small, tall;
    ASSERT_TRUE(small.CreateFont(-12, 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, 0, "Arial"));
    ASSERT_TRUE(tall.CreateFont(-30, 0, 0, 0, FW_BOLD, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, 0, "Arial"));
    struct Case {
        UINT align;
        int across; // 0: the box starts at x, 1: it is centred on x, 2: it ends at x
        int down;   // 0: the box starts at y, 1: its baseline is at y, 2: it ends at y
    };
    const Case cases[] = {{TA_LEFT | TA_TOP, 0, 0},      {TA_CENTER | TA_TOP, 1, 0},
                          {TA_RIGHT | TA_TOP, 2, 0},     {TA_LEFT | TA_BASELINE, 0, 1},
                          {TA_CENTER | TA_BOTTOM, 1, 2}, {TA_RIGHT | TA_BASELINE, 2, 1}};
    constexpr int x = 120, y = 60;
    // The small font comes back after the tall one, so metrics left over from the font selected
    // before would shift the box and be noticed.
    for (CFont* font : {&small, &tall, &small}) {
        dc.SelectObject(font);
        TEXTMETRIC tm{};
        ASSERT_TRUE(dc.GetTextMetrics(&tm));
        const CSize extent = dc.GetTextExtent("Cam 12");
        for (const Case& c : cases) {
            SCOPED_TRACE("align " + std::to_string(c.align) + " font height " + std::to_string(tm.tmHeight));
            dc.SetTextAlign(TA_LEFT | TA_TOP);
            dc.FillSolidRect(0, 0, 240, 120, RGB(255, 255, 255));
            dc.SetBkMode(OPAQUE);
            dc.SetBkColor(RGB(0, 200, 0));
            dc.SetTextColor(RGB(0, 0, 0));
            dc.SetTextAlign(c.align);
            ASSERT_TRUE(dc.TextOut(x, y, "Cam 12"));
            // Half the width is rounded down: a text 41 pixels wide, centred on 120, starts at 120
            // - 20 = 100.
            const int left = x - (c.across == 1 ? extent.cx / 2 : c.across == 2 ? extent.cx : 0);
            const int top = y - (c.down == 1 ? tm.tmAscent : c.down == 2 ? tm.tmHeight : 0);
            // Starts inside out, so the first coloured pixel sets all four edges. If nothing is
            // drawn it stays that way and cannot equal the expected box.
            CRect drawn(240, 120, 0, 0);
            for (int py = 0; py < 120; ++py)
                for (int px = 0; px < 240; ++px)
                    if (dc.GetPixel(px, py) != RGB(255, 255, 255)) {
                        drawn.left = std::min<int>(drawn.left, px);
                        drawn.top = std::min<int>(drawn.top, py);
                        // The right and bottom edges are exclusive, hence one past the last
                        // coloured pixel.
                        drawn.right = std::max<int>(drawn.right, px + 1);
                        drawn.bottom = std::max<int>(drawn.bottom, py + 1);
                    }
            EXPECT_EQ(drawn, CRect(left, top, left + extent.cx, top + extent.cy));
        }
    }
}

// TextOut's glyphs sit where Qt's own drawing puts them with the top-left alignment's baseline
// (the font's ascent below the point), written again and again and in turn with other fonts.
TEST(DrawingTextTest, TextOutDrawsTheGlyphsOfQtsOwnTextDrawingAtTheBaseline) {
    testing_ui::EnsureApplication();
    CFont faces[3];
    ASSERT_TRUE(faces[0].CreateFont(-11, 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, 0, "Arial"));
    ASSERT_TRUE(faces[1].CreateFont(-17, 0, 0, 0, FW_BOLD, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, 0, "Arial"));
    // The positive height is that of the whole cell, so the font's pixel size need not be 16; the
    // trace message below reports the real one.
    ASSERT_TRUE(faces[2].CreateFont(16, 0, 0, 0, FW_BOLD, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, 0, "System"));
    // A leading space, an ampersand and markup must all appear as written: TextOut knows neither
    // mnemonics nor rich text.
    const char* const texts[] = {"C01[Camera 1]", " 2024/05/17-12:34:56", "&<b>x</b>"};
    // The second round repeats each text after the other fonts have been used, so anything kept
    // from an earlier call must still fit.
    for (int round = 0; round < 2; ++round)
        for (CFont& font : faces)
            for (const char* text : texts) {
                SCOPED_TRACE(std::string(text) + " in " + std::to_string(font.GetQFont().pixelSize()) +
                             " px");
                CBitmap bitmap;
                ASSERT_TRUE(bitmap.CreateCompatibleBitmap(nullptr, 220, 40));
                CDC dc;
                ASSERT_TRUE(dc.CreateCompatibleDC(nullptr));
                dc.SelectObject(&bitmap);
                dc.FillSolidRect(0, 0, 220, 40, RGB(255, 255, 255));
                dc.SelectObject(&font);
                dc.SetBkMode(TRANSPARENT);
                dc.SetTextColor(RGB(0, 0, 0));
                ASSERT_TRUE(dc.TextOut(5, 6, text));

                // Uses the bitmap's own pixel format, so that a difference in colour depth cannot
                // show up as a difference in the glyphs.
                QImage want(220, 40, bitmap.Image().format());
                want.fill(Qt::white);
                QPainter p(&want);
                p.setFont(font.GetQFont());
                p.setPen(Qt::black);
                // With a point, drawText takes the baseline, whereas TextOut was given the top;
                // adding the ascent makes the two agree.
                p.drawText(QPoint(5, 6 + QFontMetrics(font.GetQFont()).ascent()), QString::fromUtf8(text));
                p.end();
                // Counts the differing pixels, so a failure gives one number instead of up to 220
                // * 40 = 8800 messages.
                int differ = 0;
                for (int y = 0; y < 40; ++y)
                    for (int x = 0; x < 220; ++x)
                        differ += dc.GetPixel(x, y) != FromQRgb(want.pixel(x, y));
                EXPECT_EQ(differ, 0);
            }
}

TEST_F(DrawingTest, FaceTableMapsTheSystemsFaces) {
    // These names are what the table yields for the requested faces. Case does not matter, and an
    // unknown face falls back to Liberation Sans instead of failing.
    EXPECT_STREQ(ui::FontMap::InstalledFace("Arial"), "Liberation Sans");
    EXPECT_STREQ(ui::FontMap::InstalledFace("ms sans serif"), "Liberation Sans");
    EXPECT_STREQ(ui::FontMap::InstalledFace("System"), "Liberation Sans");
    EXPECT_STREQ(ui::FontMap::InstalledFace("Courier New"), "Liberation Mono");
    EXPECT_STREQ(ui::FontMap::InstalledFace("No Such Face"), "Liberation Sans");
    CFont tall, wide;
    tall.CreateFont(-20, 0, 0, 0, FW_NORMAL, 0, 0, 0, 0, 0, 0, 0, 0, "Arial");
    // The second argument is the average character width; the 0 used for the other font leaves the
    // face its natural proportions.
    wide.CreateFont(-20, 20, 0, 0, FW_NORMAL, 0, 0, 0, 0, 0, 0, 0, 0, "Arial");
    EXPECT_EQ(tall.GetQFont().pixelSize(), 20);
    EXPECT_EQ(QFontInfo(tall.GetQFont()).family(), "Liberation Sans");
    dc.SelectObject(&tall);
    const int normal = dc.GetTextExtent("abcd").cx;
    dc.SelectObject(&wide);
    EXPECT_GT(dc.GetTextExtent("abcd").cx, normal) << "a width wider than the face's own stretches it";
    LOGFONT lf{};
    EXPECT_GT(wide.GetLogFont(&lf), 0);
    // The width comes back as it was requested, not as measured from the font.
    EXPECT_EQ(lf.lfWidth, 20);
}

// A window that paints a square in its paint handler and a mark through a client context.
class Painter : public CWnd {
protected:
    // Paints only the upper left quarter of the 40 x 40 window, so the rest shows what the erase
    // handler left.
    void OnPaint() override {
        CPaintDC pdc(this);
        pdc.FillSolidRect(0, 0, 20, 20, RGB(255, 0, 0));
    }
    // Returning TRUE says the background is done.
    BOOL OnEraseBkgnd(CDC* e) override {
        CRect r;
        GetClientRect(&r);
        e->FillSolidRect(&r, RGB(0, 0, 255));
        return TRUE;
    }
};

TEST_F(DrawingTest, WindowsPaintThroughTheirHandlers) {
    Painter w;
    ASSERT_TRUE(w.Create(nullptr, nullptr, WS_POPUP | WS_VISIBLE, CRect(0, 0, 40, 40), nullptr, 0));
    QImage picture = testing_ui::Grab(w);
    EXPECT_EQ(picture.pixel(5, 5), qRgb(255, 0, 0));
    EXPECT_EQ(picture.pixel(30, 30), qRgb(0, 0, 255));
    {
        // The block ends the client context before the window is grabbed.
        CClientDC cdc(&w);
        cdc.FillSolidRect(25, 25, 5, 5, RGB(0, 255, 0));
    }
    picture = testing_ui::Grab(w);
    EXPECT_EQ(picture.pixel(27, 27), qRgb(0, 255, 0)) << "client drawing shows until the area is invalidated";
    // Encloses the green mark at 25 to 29 but not the red square. Invalidating erases by default,
    // so the blue background replaces the mark.
    CRect area(20, 20, 40, 40);
    w.InvalidateRect(&area);
    picture = testing_ui::Grab(w);
    EXPECT_EQ(picture.pixel(27, 27), qRgb(0, 0, 255));
}

} // namespace
