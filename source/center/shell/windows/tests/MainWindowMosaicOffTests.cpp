// What the main window does besides stopping the sites when the mosaic goes off: the display
// window's zoomed cell gives up its adjusted picture before it hides, and a skin of layout kind 40
// paints its connection indicator again.
#include "MainWindowHandlersFixture.h"

#include "platform/ui/PaintDC.h"
#include "source/center/liveview/OverlayRenderer.h"
#include "source/center/liveview/windows/PictureAdjust.h"
#include "source/center/liveview/windows/PopupViewerManager.h"
#include "source/center/liveview/windows/SingleWindowDisplay.h"
#include "source/center/liveview/windows/VideoDisplayDlg.h"
#include "source/center/look/SkinInfo.h"

#include <vector>

namespace skin_test {
namespace {

// Records what each paint of the window covers.
class PaintRecordingDlg : public HookedDlg {
public:
    CRect painted;

protected:
    void OnPaint() override {
        HookedDlg::OnPaint();
        // The update region of this paint, as the paint context gives it.
        CPaintDC dc(this);
        painted.UnionRect(painted, dc.m_ps.rcPaint);
    }
};

class MosaicOffTest : public MainWindowTest {
protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        ResetOverlayForTests();
        CVideoDisplayDlg::SetOverlayMode(1);
        win = std::make_unique<PaintRecordingDlg>();
        ASSERT_TRUE(win->Create());
        win->ShowWindow(SW_SHOW);
        testing_ui::ProcessEvents();
    }
    void TearDown() override {
        if (win && win->m_hWnd)
            win->DestroyWindow();
        win.reset();
        g_pSkinInfo->m_nSkinStyle = 100;
        MainWindowTest::TearDown();
    }
    // The mosaic was on: Current screen turns it off (the command comes from no press of the button,
    // so no debounce applies; the window's timers stay where they are).
    void MosaicOff() {
        g_MosaicState.SetCurrentScreen(true);
        win->SendMessage(WM_COMMAND, IDC_CURRENT_SCREEN, 0);
        testing_ui::ProcessEvents();
        ASSERT_FALSE(g_bCurrentScreen);
    }
    std::unique_ptr<PaintRecordingDlg> win;
};

TEST_F(MosaicOffTest, TheZoomedCellGivesUpItsAdjustedPictureAsTheVideoHides) {
    auto* single = dynamic_cast<CSingleWindowDisplay*>(win->GetLiveView().Viewers().GetDisplay());
    ASSERT_NE(single, nullptr);
    CVideoDisplayDlg& display = single->Window();
    ASSERT_TRUE(display.Prepare());
    std::vector<BYTE> picture(320 * 240 * 2);
    for (size_t i = 0; i < picture.size(); i += 2) {
        picture[i] = 100;
        picture[i + 1] = 128;
    }
    SYSTEMTIME time{};
    display.SetLiveDivision(4);
    display.ShowPicture(picture.data(), 320, 240, nullptr, 0, 0x0001, time, false);
    testing_ui::ProcessEvents();
    display.ConfigureOverlay(1);
    ASSERT_TRUE(display.ApplyImageAdjust(kAdjustBrightUp));
    ASSERT_NE(display.GetCellPicture(0), picture);

    MosaicOff();
    EXPECT_EQ(display.GetCellPicture(0), picture) << "the picture before the adjustment";
    EXPECT_FALSE(display.IsShownState());
}

TEST_F(MosaicOffTest, ASkinOfKind40PaintsItsIndicatorAgainAsTheMosaicChanges) {
    // The indicator lies in the lower left corner, away from every control.
    g_pSkinInfo->m_ptIndicator = POINT{2, 740};
    const CRect indicator(2, 740, 27, 750);
    struct Case {
        LONG kind;
        bool repainted;
    };
    for (const Case& c : {Case{100, false}, Case{40, true}}) {
        g_pSkinInfo->m_nSkinStyle = c.kind;
        win->painted.SetRectEmpty();
        MosaicOff();
        CRect covered;
        covered.IntersectRect(win->painted, indicator);
        EXPECT_EQ(covered == indicator, c.repainted) << "kind " << c.kind;
    }
}

} // namespace
} // namespace skin_test
