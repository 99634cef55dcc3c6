// Bitmaps of the imaging library drawn by windows: whole at their size, stretched, a piece at its
// size (the skins' faces and panels), and a source reaching past the picture.
#include "platform/base/ByteOrder.h"
#include "platform/imaging/Dib.h"
#include "platform/ui/Bitmap.h"
#include "platform/ui/DC.h"
#include "platform/ui/PaintDC.h"
#include "platform/ui/Wnd.h"
#include "testing/ui/Input.h"
#include "testing/ui/UiTest.h"

#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <vector>

namespace {

constexpr int kW = 8;
constexpr int kH = 6;

// Every pixel of the test picture tells where it is.
QRgb Expected(int x, int y) {
    return qRgb(x * 30, y * 40, 200);
}

// A 24-bit bottom-up BMP file of the test picture.
std::vector<uint8_t> PictureFile() {
    const int stride = (kW * 3 + 3) / 4 * 4;
    std::vector<uint8_t> file(54 + static_cast<size_t>(stride) * kH, 0);
    file[0] = 'B';
    file[1] = 'M';
    plat::WriteLe32(&file[2], static_cast<uint32_t>(file.size()));
    plat::WriteLe32(&file[10], 54);
    plat::WriteLe32(&file[14], 40);
    plat::WriteLe32(&file[18], kW);
    plat::WriteLe32(&file[22], kH);
    file[26] = 1;
    file[28] = 24;
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            uint8_t* p = &file[54 + static_cast<size_t>(stride) * (kH - 1 - y) + 3 * x];
            const QRgb c = Expected(x, y);
            p[0] = static_cast<uint8_t>(qBlue(c));
            p[1] = static_cast<uint8_t>(qGreen(c));
            p[2] = static_cast<uint8_t>(qRed(c));
        }
    return file;
}

class DibDrawTest : public testing_ui::UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        const std::vector<uint8_t> file = PictureFile();
        ASSERT_EQ(dib.ReadFromMemory(file.data(), file.size()), 0);
    }
    CDib dib;
};

// A window that paints white and then whatever the test asks of its device context.
class Canvas : public CWnd {
public:
    std::function<void(CDC&)> draw;

protected:
    void OnPaint() override {
        CPaintDC dc(this);
        dc.FillSolidRect(0, 0, 120, 60, RGB(255, 255, 255));
        if (draw)
            draw(dc);
    }
    BOOL OnEraseBkgnd(CDC*) override { return TRUE; }
};

TEST_F(DibDrawTest, WindowShowsTheBitmapWholeStretchedAndInPieces) {
    Canvas w;
    w.draw = [this](CDC& dc) {
        EXPECT_TRUE(dc.DrawDib(10, 5, dib));
        EXPECT_TRUE(dc.StretchDib(30, 5, 2 * kW, 2 * kH, dib, 0, 0, kW, kH));
        EXPECT_TRUE(dc.StretchDib(60, 5, 3, 2, dib, 2, 1, 3, 2));
        // Only the 4 x 3 pixels inside the picture are drawn; the rest stays as it was.
        EXPECT_TRUE(dc.StretchDib(80, 20, kW, kH, dib, 4, 3, kW, kH));
    };
    ASSERT_TRUE(w.Create(nullptr, nullptr, WS_POPUP | WS_VISIBLE, CRect(0, 0, 120, 60), nullptr, 0));
    const QImage shown = testing_ui::Grab(w);
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            SCOPED_TRACE(testing::Message() << "picture pixel " << x << ", " << y);
            EXPECT_EQ(shown.pixel(10 + x, 5 + y), Expected(x, y));
            for (int dy = 0; dy < 2; ++dy)
                for (int dx = 0; dx < 2; ++dx)
                    EXPECT_EQ(shown.pixel(30 + 2 * x + dx, 5 + 2 * y + dy), Expected(x, y));
        }
    EXPECT_EQ(shown.pixel(10 + kW, 5), qRgb(255, 255, 255)) << "nothing beyond the picture's width";
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            EXPECT_EQ(shown.pixel(60 + x, 5 + y), Expected(2 + x, 1 + y));
    EXPECT_EQ(shown.pixel(63, 5), qRgb(255, 255, 255));
    EXPECT_EQ(shown.pixel(60, 7), qRgb(255, 255, 255));
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            const bool inside = 4 + x < kW && 3 + y < kH;
            EXPECT_EQ(shown.pixel(80 + x, 20 + y), inside ? Expected(4 + x, 3 + y) : qRgb(255, 255, 255))
                << x << ", " << y;
        }
}

// A repaint of a small part of the window draws that part of each picture, stretched or not, as
// the whole paint does; what lies outside the part stays as it was.
TEST_F(DibDrawTest, ARepaintOfAPartShowsThatPartOfThePictures) {
    Canvas w;
    ASSERT_TRUE(w.Create(nullptr, nullptr, WS_POPUP | WS_VISIBLE, CRect(0, 0, 120, 60), nullptr, 0));
    // What the screen shows of the window: the window system's copy, not a fresh paint.
    const auto onScreen = [&w] {
        testing_ui::ProcessEvents();
        QWidget* widget = w.GetWidget();
        return widget->screen()->grabWindow(widget->winId()).toImage().convertToFormat(QImage::Format_RGB32);
    };
    ASSERT_EQ(onScreen().pixel(40, 10), qRgb(255, 255, 255));
    w.draw = [this](CDC& dc) {
        EXPECT_TRUE(dc.DrawDib(10, 5, dib));
        EXPECT_TRUE(dc.StretchDib(30, 5, 3 * kW, 3 * kH, dib, 0, 0, kW, kH));
    };
    // Odd edges through both pictures: columns 13-40, rows 7-15.
    const CRect part(13, 7, 41, 16);
    w.InvalidateRect(&part, FALSE);
    w.UpdateWindow();
    const QImage shown = onScreen();
    ASSERT_EQ(shown.width(), 120);
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 120; ++x) {
            QRgb want = qRgb(255, 255, 255);
            if (part.PtInRect(CPoint(x, y))) {
                if (x >= 10 && x < 10 + kW && y >= 5 && y < 5 + kH)
                    want = Expected(x - 10, y - 5);
                else if (x >= 30 && x < 30 + 3 * kW && y >= 5 && y < 5 + 3 * kH)
                    want = Expected((x - 30) / 3, (y - 5) / 3);
            }
            ASSERT_EQ(shown.pixel(x, y), want) << x << ", " << y;
        }
}

class MemoryDibTest : public DibDrawTest {
protected:
    void SetUp() override {
        DibDrawTest::SetUp();
        ASSERT_TRUE(target.CreateCompatibleBitmap(nullptr, 40, 30));
        ASSERT_TRUE(dc.CreateCompatibleDC(nullptr));
        dc.SelectObject(&target);
        dc.FillSolidRect(0, 0, 40, 30, RGB(255, 255, 255));
    }
    QRgb At(int x, int y) const {
        const COLORREF c = dc.GetPixel(x, y);
        return qRgb(GetRValue(c), GetGValue(c), GetBValue(c));
    }
    CBitmap target;
    CDC dc;
};

TEST_F(MemoryDibTest, RefusesWhatCannotBeDrawnAndDrawsNothing) {
    CDib empty;
    struct Case {
        const char* name;
        std::function<BOOL()> draw;
    };
    const Case cases[] = {
        {"empty bitmap", [&] { return dc.DrawDib(0, 0, empty); }},
        {"empty bitmap stretched", [&] { return dc.StretchDib(0, 0, 5, 5, empty, 0, 0, 5, 5); }},
        {"source right of the picture", [&] { return dc.StretchDib(0, 0, 5, 5, dib, kW, 0, 5, 5); }},
        {"source above the picture", [&] { return dc.StretchDib(0, 0, 5, 5, dib, 0, -5, 5, 5); }},
        {"no width", [&] { return dc.StretchDib(0, 0, 0, 5, dib, 0, 0, 5, 5); }},
        {"negative source height", [&] { return dc.StretchDib(0, 0, 5, 5, dib, 0, 0, 5, -5); }},
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(c.draw()) << c.name;
        for (int y = 0; y < 10; ++y)
            for (int x = 0; x < 10; ++x)
                ASSERT_EQ(At(x, y), qRgb(255, 255, 255)) << c.name;
    }
}

TEST_F(MemoryDibTest, PixelsOfAnyStrideAndRowOrder) {
    // Rows packed without padding (three pixels of three bytes), top row first in memory.
    const uint8_t packed[] = {0, 0, 255, 0,   255, 0,   255, 0,   0,    // top: red, green, blue
                              0, 0, 0,   255, 255, 255, 0,   255, 255}; // bottom: black, white, yellow
    ui::DibView bottomUp{packed, 3, 2, 24, false, 9};
    ASSERT_TRUE(dc.StretchDib(0, 0, 3, 2, bottomUp, 0, 0, 3, 2));
    EXPECT_EQ(At(0, 0), qRgb(0, 0, 0));
    EXPECT_EQ(At(2, 0), qRgb(255, 255, 0));
    EXPECT_EQ(At(1, 1), qRgb(0, 255, 0));
    ui::DibView topDown = bottomUp;
    topDown.topDown = true;
    ASSERT_TRUE(dc.StretchDib(10, 0, 2, 1, topDown, 1, 1, 2, 1));
    EXPECT_EQ(At(10, 0), qRgb(255, 255, 255));
    EXPECT_EQ(At(11, 0), qRgb(255, 255, 0));
    ui::DibView tooNarrow = bottomUp;
    tooNarrow.stride = 8;
    EXPECT_FALSE(dc.StretchDib(20, 0, 3, 2, tooNarrow, 0, 0, 3, 2)) << "a stride shorter than a row";
}

} // namespace
