// The Motion page's cameras and site lists against the fake site: which camera buttons show and
// which camera it starts on, the lists that follow the site's model and installed outputs, the
// area buttons for every camera, and Capture.dat fetched again when the page is shown again.
#include "source/center/setup/windows/tests/MotionPageFixture.h"

#include "platform/ui/Button.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/SliderCtrl.h"

namespace {

using motion_test::MotionPageTest;
using Page = CDizudeMotionSetup;

std::vector<std::string> Items(Page& page, int id) {
    auto* combo = static_cast<CComboBox*>(page.GetDlgItem(id));
    std::vector<std::string> items;
    for (int i = 0; i < combo->GetCount(); ++i) {
        std::string text;
        combo->GetLBText(i, text);
        items.push_back(text);
    }
    return items;
}

bool Visible(Page& page, int id) {
    return (page.GetDlgItem(id)->GetStyle() & WS_VISIBLE) != 0;
}

tagCAPTURE_SETUP SiteCapture(int8_t brightness1) {
    tagCAPTURE_SETUP capture{};
    capture.nWidth = 320;
    capture.nHeight = 240;
    capture.bTrsQuality = 2;
    capture.acBrightness[0] = brightness1;
    return capture;
}

} // namespace

// A button for each camera in use, enabled when the user may see the camera; the page starts on
// the first camera that is both.
TEST_F(MotionPageTest, CameraButtonsShowTheCamerasInUseAndItStartsOnTheFirstAllowed) {
    PutSiteFiles();
    Connect();
    store.m_bHwLoaded = 1;
    for (int c : {1, 2, 4}) // cameras 2, 3 and 5
        store.m_abHwSetup[c] = 1;
    InstallOutputs();
    host.camState = 0b10100; // the user may see cameras 3 and 5
    RunSheet([&](Page& page) {
        ASSERT_TRUE(page.IsLoaded());
        const struct {
            int camera;
            bool shown, enabled;
        } buttons[] = {
            {1, false, false}, {2, true, false}, {3, true, true}, {4, false, false}, {5, true, true}};
        for (const auto& b : buttons) {
            CWnd* button = page.GetDlgItem(Page::IDC_CAMERA_FIRST + b.camera - 1);
            EXPECT_EQ((button->GetStyle() & WS_VISIBLE) != 0, b.shown) << b.camera;
            if (b.shown) {
                EXPECT_EQ(button->IsWindowEnabled() != 0, b.enabled) << b.camera;
            }
        }
        EXPECT_EQ(page.GetCamera(), 3);
        EXPECT_EQ(static_cast<CButton*>(page.GetDlgItem(Page::IDC_CAMERA_FIRST + 2))->GetCheck(),
                  BST_CHECKED);
    });
}

// The model names how many cameras the full-screen list may offer and whether the 4-cell
// division has a rotate time; the control output list offers the installed outputs, eight or
// sixteen by the output board.
TEST_F(MotionPageTest, SiteListsFollowTheModelAndTheInstalledOutputs) {
    PutSiteFiles();
    Connect();
    store.m_bHwLoaded = 1;
    for (int c = 0; c < 16; ++c)
        store.m_abHwSetup[c] = 1;
    for (int n : {0, 2, 7, 11}) // outputs 1, 3, 8 and 12
        store.m_abAcSetup[n] = 1;
    const struct {
        int32_t model;
        int32_t outputBoard; // 1: sixteen outputs
        bool rotateTime;
        int cameras;
        std::vector<std::string> outputs;
    } cases[] = {
        {1004, 0, false, 4, {"---", "1", "3", "8"}},
        {4000, 1, false, 4, {"---", "1", "3", "8", "12"}},
        {1006, 0, true, 6, {"---", "1", "3", "8"}},
        {1016, 1, true, 16, {"---", "1", "3", "8", "12"}},
    };
    for (const auto& c : cases) {
        store.m_nSiteModel = c.model;
        store.m_nCcValue = c.outputBoard;
        RunSheet([&](Page& page) {
            EXPECT_EQ(Visible(page, Page::IDC_DWELL), c.rotateTime) << c.model;
            EXPECT_EQ(Visible(page, 2324), c.rotateTime) << c.model;
            std::vector<std::string> cameras;
            for (int n = 1; n <= c.cameras; ++n)
                cameras.push_back(std::to_string(n));
            EXPECT_EQ(Items(page, Page::IDC_FULL_SCREEN), cameras) << c.model;
            EXPECT_EQ(Items(page, Page::IDC_CONTROL_NUM), c.outputs) << c.model;
        });
    }
}

// Draw All gives every camera one area over its whole picture, stored in each camera's own
// picture size as the site last gave it; Clear All leaves every camera without areas. Each
// camera is marked in use.
TEST_F(MotionPageTest, AreaButtonsForAllCamerasReachEveryCameraInItsOwnPictureSize) {
    adjust.abSize[1] = 2; // camera 2 captures 640 wide: its areas are stored doubled
    adjust.anImageSizeX[1] = 640;
    adjust.anImageSizeY[1] = 480;
    areas.nWidth[1] = 640;
    areas.rcArea[1][5] = IMGRECT{10, 10, 50, 50};
    PutSiteFiles();
    ConnectWithCameras();
    RunSheet([&](Page& page) {
        ASSERT_TRUE(page.IsLoaded());
        ASSERT_TRUE(testing_ui::ClickControl(page, Page::IDC_AREA_DRAW_ALL));
        // Tracker 0 covers the 320 x 240 preview 4 pixels inside.
        EXPECT_EQ(CRect(page.GetTrackers()[0]), CRect(24, 24, 336, 256));
        EXPECT_FALSE(TrackerInUse(page.GetTrackers()[1]));
        ASSERT_TRUE(testing_ui::ClickControl(page, IDC_SETUP_SEND));
    });
    MDSetupEx back = SentAreas();
    for (int c = 0; c < 16; ++c) {
        const CRect want = c == 1 ? CRect(8, 4, 632, 236) : CRect(4, 4, 316, 236);
        EXPECT_EQ(CRect(back.rcArea[0][c]), want) << "camera " << c + 1;
        for (int k = 1; k < 5; ++k)
            EXPECT_EQ(CRect(back.rcArea[k][c]), CRect(0, 0, 0, 0)) << "camera " << c + 1 << " area " << k;
        EXPECT_EQ(back.byIsUse[c], 1) << c;
    }

    RunSheet([&](Page& page) {
        ASSERT_TRUE(testing_ui::ClickControl(page, Page::IDC_AREA_CLEAR_ALL));
        EXPECT_FALSE(TrackerInUse(page.GetTrackers()[0]));
        ASSERT_TRUE(testing_ui::ClickControl(page, IDC_SETUP_SEND));
    });
    back = SentAreas();
    for (int c = 0; c < 16; ++c)
        for (int k = 0; k < 5; ++k)
            EXPECT_EQ(CRect(back.rcArea[k][c]), CRect(0, 0, 0, 0)) << "camera " << c + 1 << " area " << k;
}

// Shown again, the page takes Capture.dat as the site now has it, unless the operator changed
// the record here and has not sent it yet: that change stays and goes with the next Send, as do
// the camera's other edits the controls held.
TEST_F(MotionPageTest, ShownAgainThePageTakesTheSitesCaptureButKeepsChangesNotYetSent) {
    PutSiteFiles();
    ConnectWithCameras();
    RunSheet([&](Page& page) {
        ASSERT_TRUE(page.IsLoaded());
        EXPECT_EQ(page.GetDlgItemText(Page::IDC_BRIGHTNESS), "0");
        tagCAPTURE_SETUP changed = SiteCapture(7); // another page sent the site a new one
        SiteFile(kCaptureFile, &changed, sizeof changed);
        page.OnSetActive();
        EXPECT_EQ(page.GetDlgItemText(Page::IDC_BRIGHTNESS), "7");

        ASSERT_TRUE(testing_ui::ClickControl(page, Page::IDC_BRIGHTNESS_DOWN + 1)); // 8, not sent
        ASSERT_TRUE(testing_ui::ClickControl(page, Page::IDC_ALARM));
        auto* sensitivity = static_cast<CSliderCtrl*>(page.GetDlgItem(Page::IDC_SENSITIVITY));
        sensitivity->SetPos(3);
        changed = SiteCapture(20);
        SiteFile(kCaptureFile, &changed, sizeof changed);
        page.OnSetActive();
        EXPECT_EQ(page.GetDlgItemText(Page::IDC_BRIGHTNESS), "8");
        EXPECT_EQ(page.IsDlgButtonChecked(Page::IDC_ALARM), BST_CHECKED);
        EXPECT_EQ(sensitivity->GetPos(), 3);
        ASSERT_TRUE(testing_ui::ClickControl(page, IDC_SETUP_SEND));
    });
    EXPECT_EQ(SiteBytes(kMdsAlarmFile)[0], 1);
    EXPECT_EQ(SentAreas().bySensitivity[0], 40);
    tagCAPTURE_SETUP back{};
    const std::string sent = SiteBytes(kCaptureFile);
    ASSERT_EQ(sent.size(), sizeof back);
    std::memcpy(&back, sent.data(), sizeof back);
    EXPECT_EQ(back.acBrightness[0], 8);
}

// A site whose frame rates are not set by hand (budget 1) shows no frame sliders and no Default;
// on the others a camera's slider works only when the camera is in use and the user may see it.
TEST_F(MotionPageTest, FrameSlidersShowByTheBudgetAndWorkForTheCamerasTheUserMaySee) {
    const struct {
        int32_t budget;
        bool shown;
    } cases[] = {{1, false}, {30, true}};
    for (const auto& c : cases) {
        site.UpdateState([&](fakesite::SiteState& s) {
            s.capabilities = fakesite::SiteCapabilities({.units = 1, .budget = c.budget, .types = {0x2002}});
        });
        PutSiteFiles();
        ConnectWithCameras();
        host.camState = 0b1101; // camera 2 is not the user's
        RunSheet([&](Page& page) {
            ASSERT_TRUE(page.IsLoaded());
            EXPECT_EQ(Visible(page, Page::IDC_FRAME_DEFAULT), c.shown) << c.budget;
            EXPECT_TRUE(Visible(page, Page::IDC_ADVANCED)) << c.budget;
            for (int n = 0; n < 16; ++n) {
                EXPECT_EQ(Visible(page, Page::IDC_FRAME_FIRST + n), c.shown)
                    << c.budget << " camera " << n + 1;
                EXPECT_EQ(Visible(page, Page::IDC_FRAME_VALUE_FIRST + n), c.shown) << c.budget;
                const bool works = n < 4 && n != 1;
                EXPECT_EQ(page.GetDlgItem(Page::IDC_FRAME_FIRST + n)->IsWindowEnabled() != 0, works)
                    << c.budget << " camera " << n + 1;
            }
        });
        testing_ui::RunOffUiThread([&] { session.CloseConnect(); });
    }
}
