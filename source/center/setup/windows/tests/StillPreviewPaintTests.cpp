// A still picture taken from the site shows at the preview origin one pixel for one, 20 pixels
// narrower on the 360 unit; a refused request leaves the picture on show and keeps why it came
// to nothing.
#include "source/center/session/ServiceCodes.h"
#include "source/center/setup/StillPreview.h"
#include "source/center/setup/windows/StillPreviewPaint.h"
#include "source/center/setup/windows/tests/SetupWindowFixture.h"

#include "platform/ui/PaintDC.h"
#include "platform/ui/Wnd.h"
#include "testing/ui/Input.h"

#include <QImage>

#include <cstring>
#include <functional>

namespace {

constexpr COLORREF kBackground = RGB(255, 0, 255);

class Canvas : public CWnd {
public:
    std::function<void(CDC&)> draw;

protected:
    void OnPaint() override {
        CPaintDC dc(this);
        dc.FillSolidRect(0, 0, 420, 300, kBackground);
        if (draw)
            draw(dc);
    }
    BOOL OnEraseBkgnd(CDC*) override { return TRUE; }
};

class StillPreviewPaintTest : public setup_test::SetupWindowTest {
protected:
    // The site's first capture unit and the size of its stills.
    void SiteUnit(uint32_t unitCode, int width, int height) {
        site.UpdateState([&](fakesite::SiteState& s) {
            const int32_t fields[] = {0, 1, 30, static_cast<int32_t>(unitCode)};
            std::memcpy(s.capabilities.data(), fields, sizeof fields);
            s.liveWidth = width;
            s.liveHeight = height;
        });
    }
    bool Take(CStillPreview& preview, int camera) {
        bool took = false;
        testing_ui::RunOffUiThread([&] { took = preview.Take(&session, camera); });
        return took;
    }
    QImage Show(const CStillPreview& preview, bool unit360) {
        Canvas canvas;
        canvas.draw = [&](CDC& dc) { PaintStillPreview(&dc, preview, POINT{20, 20}, unit360); };
        EXPECT_TRUE(
            canvas.Create(nullptr, nullptr, WS_POPUP | WS_VISIBLE, CRect(0, 0, 420, 300), nullptr, 0));
        return testing_ui::Grab(canvas);
    }
    // Every pixel of the preview box shows the bitmap up to shownWidth and the background after.
    void ExpectShown(const QImage& shown, const CDibEx& dib, int shownWidth) {
        const SIZE size = dib.GetDimensions();
        for (int y = 0; y < size.cy; y += 7)
            for (int x = 0; x < size.cx; ++x) {
                const DWORD bgr = dib.GetPixel(x, y);
                const QRgb want =
                    x < shownWidth ? qRgb(bgr & 0xFF, bgr >> 8 & 0xFF, bgr >> 16 & 0xFF) : qRgb(255, 0, 255);
                ASSERT_EQ(shown.pixel(20 + x, 20 + y), want) << "pixel " << x << ", " << y;
            }
    }
};

} // namespace

TEST_F(StillPreviewPaintTest, TheUnitOf360PixelsIsDrawn340Wide) {
    Connect();
    SiteUnit(kUnit360, 360, 240);
    testing_ui::RunOffUiThread([&] { ASSERT_TRUE(session.RequestSiteCapabilities()); });
    ASSERT_EQ(SessionCaptureUnitCode(&session), kUnit360);
    CStillPreview preview;
    g_bStillPreviewTaken = 0;
    ASSERT_TRUE(Take(preview, 2));
    EXPECT_EQ(g_bStillPreviewTaken, 1);
    ASSERT_TRUE(preview.GetCurrent());
    ASSERT_EQ(preview.GetPreviewSize().cx, 360);
    ExpectShown(Show(preview, true), *preview.GetCurrent(), 340);
}

TEST_F(StillPreviewPaintTest, AWidePictureIsHalvedAndARefusalKeepsIt) {
    Connect();
    SiteUnit(0x2002, 704, 240);
    CStillPreview preview;
    ASSERT_TRUE(Take(preview, 0));
    const CDibEx* shown = preview.GetCurrent();
    ASSERT_TRUE(shown);
    EXPECT_EQ(preview.GetPictureSize().cx, 704);
    EXPECT_EQ(preview.GetPreviewSize().cx, 352);
    ExpectShown(Show(preview, false), *shown, 352);

    site.UpdateState([](fakesite::SiteState& s) { s.stillRefused = true; });
    EXPECT_FALSE(Take(preview, 1));
    EXPECT_EQ(preview.GetCurrent(), shown);
    ExpectShown(Show(preview, false), *shown, 352);
}

// A page whose picture area is smaller than the still (a CIF picture on a 320 x 240 area) shows it
// cut to the area, one pixel for one: nothing of it lies beyond, over the page's controls.
TEST_F(StillPreviewPaintTest, APictureLargerThanThePagesAreaIsCutToIt) {
    Connect();
    SiteUnit(0x2002, 352, 288);
    CStillPreview preview;
    ASSERT_TRUE(Take(preview, 0));
    const CDibEx* dib = preview.GetCurrent();
    ASSERT_TRUE(dib);
    ASSERT_EQ(preview.GetPreviewSize().cx, 352);
    ASSERT_EQ(preview.GetPreviewSize().cy, 288);
    Canvas canvas;
    canvas.draw = [&](CDC& dc) { PaintStillPreview(&dc, preview, POINT{20, 20}, false, SIZE{320, 240}); };
    ASSERT_TRUE(canvas.Create(nullptr, nullptr, WS_POPUP | WS_VISIBLE, CRect(0, 0, 420, 300), nullptr, 0));
    const QImage shown = testing_ui::Grab(canvas);
    for (int y = 0; y < 270; y += 5)
        for (int x = 0; x < 352; x += 3) {
            const DWORD bgr = dib->GetPixel(x, y);
            const QRgb want =
                x < 320 && y < 240 ? qRgb(bgr & 0xFF, bgr >> 8 & 0xFF, bgr >> 16 & 0xFF) : qRgb(255, 0, 255);
            ASSERT_EQ(shown.pixel(20 + x, 20 + y), want) << "pixel " << x << ", " << y;
        }
}

// A request that ends without a picture keeps why, for the picture area: the site sent none, or
// what it sent could not be shown; a picture shown or another camera chosen clears it.
TEST_F(StillPreviewPaintTest, ARequestWithoutAPictureKeepsWhy) {
    Connect();
    CStillPreview preview;
    site.UpdateState([](fakesite::SiteState& s) { s.stillRefused = true; });
    EXPECT_FALSE(Take(preview, 3));
    EXPECT_EQ(preview.Missed(), CStillPreview::Miss::NotSent);
    EXPECT_EQ(preview.MissedCamera(), 3);

    site.SetHandler(SVC_STILL_REQUEST, [](fakesite::SiteConnection& link, const fakesite::ReceivedFrame&) {
        link.Send(SVC_STILL_FRAME, {}, std::vector<uint8_t>(64, 0x5A));
    });
    EXPECT_TRUE(Take(preview, 4)) << "a frame came";
    EXPECT_EQ(preview.Missed(), CStillPreview::Miss::NotShown);
    EXPECT_EQ(preview.MissedCamera(), 4);
    EXPECT_EQ(preview.GetCurrent(), nullptr);
    preview.SelectCamera(5);
    EXPECT_EQ(preview.Missed(), CStillPreview::Miss::None);
    EXPECT_EQ(preview.MissedCamera(), -1);

    site.SetHandler(SVC_STILL_REQUEST, nullptr); // the built-in answer again: still refused
    EXPECT_FALSE(Take(preview, 4));
    ASSERT_EQ(preview.Missed(), CStillPreview::Miss::NotSent);
    site.UpdateState([](fakesite::SiteState& s) { s.stillRefused = false; });
    ASSERT_TRUE(Take(preview, 4));
    EXPECT_EQ(preview.Missed(), CStillPreview::Miss::None);
    EXPECT_NE(preview.GetCurrent(), nullptr);
}
