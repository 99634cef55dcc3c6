// The main window's painting, checked in what the window shows: the sliding status panel piece and
// the play time, the site box's two fonts, the receive label, and the search camera strip by model.
#include "SkinWindowFixture.h"

#include "testing/IdlePlayThread.h"

#include <algorithm>
#include <cstdlib>

namespace skin_test {
namespace {

bool Near(QRgb pixel, QRgb color, int tolerance) {
    return std::abs(qRed(pixel) - qRed(color)) <= tolerance &&
           std::abs(qGreen(pixel) - qGreen(color)) <= tolerance &&
           std::abs(qBlue(pixel) - qBlue(color)) <= tolerance;
}

// Pixels of a rectangle of the picture near a colour.
int CountNear(const QImage& shot, const CRect& rc, QRgb color, int tolerance = 30) {
    int n = 0;
    for (int y = rc.top; y < rc.bottom; ++y)
        for (int x = rc.left; x < rc.right; ++x)
            n += Near(shot.pixel(x, y), color, tolerance);
    return n;
}

// The width from the first to the last column that holds a pixel near the colour; 0 for none.
int InkWidth(const QImage& shot, const CRect& rc, QRgb color) {
    int first = -1, last = -1;
    for (int x = rc.left; x < rc.right; ++x)
        for (int y = rc.top; y < rc.bottom; ++y)
            if (Near(shot.pixel(x, y), color, 30)) {
                if (first < 0)
                    first = x;
                last = x;
                break;
            }
    return first < 0 ? 0 : last - first + 1;
}

const QRgb kWhite = qRgb(255, 255, 255);
const QRgb kSiteText = qRgb(200, 200, 150);
const QRgb kReceiveText = qRgb(255, 255, 200);

class SkinPaintTest : public SkinWindowTest {
protected:
    void SetSite(const char* address, const char* id) {
        std::strncpy(store.m_pSiteInfo->szAddress, address, sizeof store.m_pSiteInfo->szAddress);
        std::memcpy(store.m_pSiteInfo->szSiteID, id,
                    std::min(std::strlen(id), sizeof store.m_pSiteInfo->szSiteID));
    }
};

TEST_F(SkinPaintTest, TheStatusPanelSlidesOpenAndOnlyThenShowsThePlayTime) {
    WriteSkinFiles();
    CreateWindow();
    dlg->Playback().Take(std::make_unique<testing_support::IdlePlayThread>());
    CVTime shown;
    ASSERT_TRUE(shown.SetLocalTime(2023, 7, 14, 13, 45, 0, 0, nullptr, 0));
    dlg->Playback().SetPlayTime(shown);
    dlg->ShowSearchLayout(TRUE);

    // Closed: a piece 45 high from the bottom of the panel's picture, and no play time.
    QImage shot = Grab();
    const int x = 760, dx = x - 748; // a column of the panel no control covers
    EXPECT_EQ(At(shot, x, 221), Rgb(ButtonPixel(1 + dx, 1 + 302)));
    EXPECT_EQ(At(shot, x, 221 + 44), Rgb(ButtonPixel(1 + dx, 1 + 302 + 44)));
    EXPECT_EQ(At(shot, x, 221 + 45), Rgb(kSearchBackground));
    const CRect month(844, 272, 880, 294), hour(844, 455, 880, 471);
    EXPECT_EQ(CountNear(shot, month, kWhite, 0), 0);
    EXPECT_EQ(CountNear(shot, hour, kWhite, 0), 0);

    // "SBarD" slides it open: two ticks of 20 ms, then 347 high from the top of the picture.
    ASSERT_TRUE(testing_ui::ClickControl(*dlg, IDC_SLIDE_OPEN));
    testing_ui::AdvanceTime(20);
    EXPECT_EQ(dlg->m_nPanelSlide, 152);
    testing_ui::AdvanceTime(20);
    EXPECT_EQ(dlg->m_nPanelSlide, 302);
    shot = Grab();
    EXPECT_EQ(At(shot, x, 221), Rgb(ButtonPixel(1 + dx, 1)));
    EXPECT_EQ(At(shot, x, 221 + 346), Rgb(ButtonPixel(1 + dx, 1 + 346)));
    EXPECT_EQ(At(shot, x, 221 + 347), Rgb(kSearchBackground));
    EXPECT_GT(CountNear(shot, month, kWhite, 0), 0) << "the month";
    EXPECT_GT(CountNear(shot, hour, kWhite, 0), 0) << "the hour";

    // Without a playback thread the time stays away, open or not.
    dlg->Playback().End();
    dlg->Invalidate();
    EXPECT_EQ(CountNear(Grab(), month, kWhite, 0), 0);
}

TEST_F(SkinPaintTest, ALongAddressTakesTheSmallerFontInTheLiveLayoutOnly) {
    WriteSkinFiles();
    SetLanConnection();
    ConnectSession();
    CreateWindow();
    // The second line (the site ID, the same text every time) shows the font's width.
    const CRect liveLine(6, 707 + 27 - 2, 229, 707 + 27 + 14);
    const CRect searchLine(90, 44 - 2, 313, 44 + 14);

    SetSite("192.168.0.1", "ID4711"); // 11 characters
    dlg->Invalidate();
    QImage shot = Grab();
    const int wide = InkWidth(shot, liveLine, kSiteText);
    EXPECT_GT(CountNear(shot, CRect(6, 707 + 10 - 2, 229, 707 + 10 + 14), kSiteText), 0)
        << "the address line";

    SetSite("192.168.0.10", "ID4711"); // 12 characters
    dlg->Invalidate();
    const int narrow = InkWidth(Grab(), liveLine, kSiteText);
    EXPECT_GT(narrow, 0);
    EXPECT_GT(wide, narrow);

    // The search layout keeps the larger font whatever the address.
    dlg->ShowSearchLayout(TRUE);
    shot = Grab();
    EXPECT_EQ(InkWidth(shot, searchLine, kSiteText), wide);
    EXPECT_EQ(CountNear(shot, liveLine, kSiteText), 0) << "the live box is not painted in the search layout";
}

TEST_F(SkinPaintTest, TheReceiveLabelShowsOnlyInTheLiveLayoutOfALanStationOffTheCd) {
    WriteSkinFiles();
    SetLanConnection();
    CreateWindow();
    const CRect label(918, 621, 1010, 635);
    EXPECT_GT(CountNear(Grab(), label, kReceiveText), 0);

    dlg->m_bRunFromCd = 1;
    dlg->Invalidate();
    EXPECT_EQ(CountNear(Grab(), label, kReceiveText), 0) << "CD mode";

    dlg->m_bRunFromCd = 0;
    contexts.SetLanMode(false);
    dlg->Invalidate();
    EXPECT_EQ(CountNear(Grab(), label, kReceiveText), 0) << "dial-up";

    contexts.SetLanMode(true);
    dlg->m_bPtzPanel = 1;
    dlg->Invalidate();
    EXPECT_EQ(CountNear(Grab(), label, kReceiveText), 0) << "PTZ panel";
}

TEST_F(SkinPaintTest, TheSearchCameraStripFollowsTheSiteModel) {
    WriteSkinFiles();
    CreateWindow();
    struct StripCase {
        int model;
        CPoint probe;
        QRgb expected;
    };
    const StripCase cases[] = {
        {2000, {63, 707}, ButtonPixel(435 + 5, 798 + 5)},
        {2000, {58 + 370, 707}, ButtonPixel(435 + 370, 798 + 5)},
        {1008, {63, 707}, ButtonPixel(1 + 5, 805 + 5)},
        {1008, {58 + 190, 707}, kSearchBackground},
        {1004, {58 + 117 + 5, 702 - 25 + 5}, ButtonPixel(188 + 5, 805 + 5)},
        {1004, {58 + 117 + 93, 702 - 25 + 5}, ButtonPixel(188 + 93, 805 + 5)},
        {1004, {63, 707}, kSearchBackground},
        {1004, {58 + 117 + 94, 702 - 25 + 5}, kSearchBackground},
    };
    for (const StripCase& c : cases) {
        store.m_nSiteModel = c.model;
        dlg->ShowSearchLayout(TRUE);
        EXPECT_EQ(At(Grab(), c.probe.x, c.probe.y), Rgb(c.expected))
            << "model " << c.model << " at " << c.probe.x;
    }
}

} // namespace
} // namespace skin_test
