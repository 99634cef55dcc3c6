// The current-screen pictures of the LAN command link reach the main window by their slot in the
// multi-site control's picture-name tables: the window reads the name the link stored there.
#include "MainWindowHandlersFixture.h"

#include "source/center/liveview/MultiSiteControl.h"

#include <vector>

namespace skin_test {
namespace {

class PictureNameDlg : public TestSkinDlg, public CMainLiveCalls {
public:
    PictureNameDlg() : CMainLiveCalls(GetLiveView()) { UseLiveCalls(*this); }

    std::vector<int> hiddenViewers;

protected:
    void ViewerHide(int cell) override { hiddenViewers.push_back(cell); }
};

TEST_F(MainWindowTest, TheWindowReadsEachPicturesNameFromTheTablesTheLinkFilled) {
    PictureNameDlg win;
    ASSERT_TRUE(win.Create());
    OpenSlot0();
    contexts.SetStore(1, &store).SetTop(1);
    store.m_wCameraMask1 = 0x00FF;
    store.m_wCameraMask2 = 0x00FF;
    win.m_ClientConfig.SetRenderMode(1);
    g_MosaicState.SetCurrentScreen(true);
    g_MosaicState.SetEnlargedCell(1);
    CPictureNameTables& names = win.GetLiveView().MultiSite().PictureNames();
    // Site 1's pictures of cameras 3 and 1 (the zoomed cell), then an unused slot.
    const int third = names.Add(1, "C03_001.jpg");
    const int first = names.Add(1, "C01_001.jpg");
    win.SendMessage(WM_NOW_SCREEN_PICTURE, static_cast<WPARAM>(third * 100 + 1), kNowScreenPicture);
    win.SendMessage(WM_NOW_SCREEN_PICTURE, static_cast<WPARAM>(first * 100 + 1), kNowScreenPicture);
    win.SendMessage(WM_NOW_SCREEN_PICTURE, 5 * 100 + 1, kNowScreenPicture);
    EXPECT_EQ(win.hiddenViewers, std::vector<int>{3}) << "camera 3's cell goes, the zoomed one stays";
    // The same slot of site 0 holds nothing.
    win.SendMessage(WM_NOW_SCREEN_PICTURE, static_cast<WPARAM>(third * 100), kNowScreenPicture);
    EXPECT_EQ(win.hiddenViewers.size(), 1u);
    win.DestroyWindow();
}

} // namespace
} // namespace skin_test
