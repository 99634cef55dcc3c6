// The live layout: the camera row and "All" by edition, model and mask; the sensor and output rows;
// full screen and the divisions; the PTZ panel from the site's PTZ table.
#include "SkinWindowFixture.h"

#include "source/center/tools/ptz/PtzSpec.h"

#include <vector>

namespace skin_test {
namespace {

constexpr int kCameraX = 482, kPitch = 23, kRowY = 692;

std::vector<int> Range(int first, int last) {
    std::vector<int> numbers;
    for (int n = first; n <= last; ++n)
        numbers.push_back(n);
    return numbers;
}

class SkinLiveTest : public SkinWindowTest {
protected:
    // The numbers of a row's buttons that show.
    std::vector<int> Shown(int firstId) {
        std::vector<int> shown;
        for (int n = 0; n < 16; ++n)
            if (Visible(firstId + n))
                shown.push_back(n + 1);
        return shown;
    }
};

TEST_F(SkinLiveTest, CameraButtonsAndAllFollowEditionModelAndMask) {
    WriteSkinFiles();
    CreateWindow();
    struct RowCase {
        bool lite;
        int model;
        WORD mask;
        std::vector<int> cameras; // numbers shown
        int allCamera;            // "All" stands at this camera's place; 0: past camera 16
    };
    const RowCase cases[] = {
        {false, 1004, 0xFFFF, Range(1, 4), 5},  {false, 4000, 0xFFFF, Range(1, 4), 5},
        {false, 1006, 0xFFFF, Range(1, 16), 0}, {false, 1010, 0x00FF, Range(1, 8), 0},
        {false, 1016, 0xFFFF, Range(1, 16), 0}, {true, 1004, 0xFFFF, Range(1, 6), 7},
        {true, 1006, 0xFFFF, Range(1, 6), 7},   {true, 1010, 0xFFFF, Range(1, 10), 11},
        {true, 4000, 0xFFFF, Range(1, 16), 0},  {true, 1016, 0x8005, {1, 3, 16}, 0},
        {false, 1016, 0x0000, {}, 0},
    };
    for (const RowCase& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << (c.lite ? "lite" : "full") << " model " << c.model << " mask " << c.mask);
        SetFlag("CLiteType", c.lite ? 1 : 0);
        store.m_nSiteModel = c.model;
        dlg->ShowCameraButtons(TRUE, c.mask, 0);
        EXPECT_EQ(Shown(IDC_CAMERA_FIRST), c.cameras);
        for (int n = 0; n < 16; ++n)
            EXPECT_EQ(Place(IDC_CAMERA_FIRST + n),
                      CRect(kCameraX + kPitch * n, kRowY, kCameraX + kPitch * n + 23, 717));
        const int allX =
            c.allCamera ? kCameraX + kPitch * (c.allCamera - 1) : kCameraX + kPitch * 15 + 23 + 3;
        EXPECT_EQ(Place(IDC_ALL_CAMERAS), CRect(allX, kRowY, allX + 23, kRowY + 25));
        EXPECT_EQ(Visible(IDC_ALL_CAMERAS), c.mask != 0);
    }
    // Hiding the rows hides every camera and "All".
    dlg->ShowCameraButtons(FALSE, 0xFFFF, 0);
    EXPECT_TRUE(Shown(IDC_CAMERA_FIRST).empty());
    EXPECT_FALSE(Visible(IDC_ALL_CAMERAS));
}

// The PTZ panel's pattern list lies over the sensor and output rows: it stays hidden in the live
// layout until a panel with presets shows.
TEST_F(SkinLiveTest, ThePatternListIsHiddenOutsideThePtzPanel) {
    WriteSkinFiles();
    CreateWindow();
    EXPECT_FALSE(Visible(IDC_PATTERN_COMBO));
}

// The sensor and output rows hold what the site's hardware setup installs, whatever mask the
// caller passes and whether the live layout or the status-bar option placed them last, so a row
// never changes its length by itself.
TEST_F(SkinLiveTest, SensorAndOutputRowsShowWhatTheSiteInstalled) {
    WriteSkinFiles();
    CreateWindow();
    dlg->m_ClientConfig.ShowControlStatusBar(1);
    dlg->m_ClientConfig.ShowSensorStatusBar(1);
    struct RowCase {
        const char* what;
        int oem;
        int model;
        int ccValue;
        WORD outputs, sensors; // installed at the site
        WORD extra;
        bool lineUp;
        std::vector<int> shownOutputs, shownSensors;
    };
    const RowCase cases[] = {
        {"installed only", 0, 2000, 0, 0x0005, 0x0002, 0, true, {1, 3}, {2}},
        {"the camera mask adds none", 0, 2000, 0, 0x0005, 0x0002, 0x00FF, true, {1, 3}, {2}},
        {"nor on a 16-output site", 0, 2000, 1, 0x0005, 0x0002, 0xFFFF, true, {1, 3}, {2}},
        {"installed 9-12 on a 16-output site",
         0,
         2000,
         1,
         0x0F00,
         0x0F00,
         0xFFFF,
         true,
         {9, 10, 11, 12},
         {9, 10, 11, 12}},
        {"OEM 202 likewise", 202, 2000, 1, 0x0005, 0x0002, 0xFFFF, true, {1, 3}, {2}},
        {"a four-camera site keeps 1-4", 0, 4000, 1, 0xFFFF, 0xFFFF, 0xFFFF, true, Range(1, 4), Range(1, 4)},
        {"model 1004 likewise", 0, 1004, 1, 0xFFFF, 0, 0, true, Range(1, 4), {}},
        {"no line, no rows", 0, 2000, 1, 0xFFFF, 0xFFFF, 0xFFFF, false, {}, {}},
    };
    for (const RowCase& c : cases) {
        SCOPED_TRACE(c.what);
        SetFlag("COemType", c.oem);
        store.m_nSiteModel = c.model;
        store.m_nCcValue = c.ccValue;
        for (int n = 0; n < 16; ++n) {
            store.m_abAcSetup[n] = (c.outputs >> n) & 1;
            store.m_abHwSetup[736 + n] = (c.sensors >> n) & 1;
        }
        dlg->m_bModemLineConnected = c.lineUp ? 1 : 0;
        dlg->ShowCameraButtons(TRUE, 0xFFFF, c.extra);
        EXPECT_EQ(Shown(IDC_OUTPUT_FIRST), c.shownOutputs);
        EXPECT_EQ(Shown(IDC_SENSOR_FIRST), c.shownSensors);
        // The status-bar option's placing keeps the same rows.
        dlg->ShowStatusBars(SW_SHOW);
        EXPECT_EQ(Shown(IDC_OUTPUT_FIRST), c.shownOutputs) << "after ShowStatusBars";
        EXPECT_EQ(Shown(IDC_SENSOR_FIRST), c.shownSensors) << "after ShowStatusBars";
        dlg->ShowCameraButtons(TRUE, 0xFFFF, c.extra);
        EXPECT_EQ(Place(IDC_OUTPUT_FIRST + 2), CRect(kCameraX + 2 * kPitch, 742, kCameraX + 3 * kPitch, 767));
        EXPECT_EQ(Place(IDC_SENSOR_FIRST + 2), CRect(kCameraX + 2 * kPitch, 717, kCameraX + 3 * kPitch, 742));
    }
    // A row whose option is off stays hidden.
    dlg->m_ClientConfig.ShowSensorStatusBar(0);
    dlg->m_bModemLineConnected = 1;
    dlg->ShowCameraButtons(TRUE, 0xFFFF, 0);
    EXPECT_TRUE(Shown(IDC_SENSOR_FIRST).empty());
    EXPECT_FALSE(Shown(IDC_OUTPUT_FIRST).empty());
}

TEST_F(SkinLiveTest, FullScreenAndTheDivisionsStandBesideEachOtherOnlyForAConnectedSite) {
    WriteSkinFiles();
    CreateWindow();
    dlg->ShowCameraButtons(TRUE, 0x000F, 0);
    EXPECT_FALSE(Visible(IDC_FULL_SCREEN));
    for (int n = 0; n < 3; ++n)
        EXPECT_FALSE(Visible(IDC_DIVISION_4 + n));

    ConnectSession();
    dlg->ShowCameraButtons(TRUE, 0x000F, 0);
    EXPECT_TRUE(Visible(IDC_FULL_SCREEN));
    EXPECT_EQ(Place(IDC_FULL_SCREEN), CRect(268, 714, 268 + 35, 714 + 36));
    for (int n = 0; n < 3; ++n) {
        EXPECT_TRUE(Visible(IDC_DIVISION_4 + n));
        EXPECT_EQ(Place(IDC_DIVISION_4 + n), CRect(302 + 35 * n, 714, 337 + 35 * n, 750));
    }
    // Hiding the rows hides the divisions and leaves full screen as it was.
    dlg->ShowCameraButtons(FALSE, 0x000F, 0);
    EXPECT_TRUE(Visible(IDC_FULL_SCREEN));
    for (int n = 0; n < 3; ++n)
        EXPECT_FALSE(Visible(IDC_DIVISION_4 + n));

    // The command-line connect mode never shows them.
    g_bCommandLineConnect = 1;
    dlg->ShowCameraButtons(TRUE, 0x000F, 0);
    EXPECT_FALSE(Visible(IDC_FULL_SCREEN));
    g_bCommandLineConnect = 0;
}

class SkinPtzTest : public SkinLiveTest {
protected:
    // Camera 1's record of the site's PTZ table: pan and tilt, presets, C4 with a caption.
    void WritePtzSpec(const char* c4Caption, bool zoom) {
        uint8_t image[kPtzCameras * sizeof(tagPTZ_SPEC)] = {};
        tagPTZ_SPEC spec{};
        spec.bPanTilt = 1;
        spec.bZoom = zoom ? 1 : 0;
        spec.bAux = 1;
        spec.bAux4 = 1;
        spec.bAux1 = 1;
        spec.bAux1Picture = 1;
        std::strncpy(spec.szAux4Caption, c4Caption, sizeof spec.szAux4Caption);
        spec.nAux4Kind = SKIN_BUTTON_REPEAT;
        spec.nAux1Kind = SKIN_BUTTON_LATCH;
        spec.bPresets = 1;
        spec.nPresetCount = 10;
        std::memcpy(image, &spec, sizeof spec);
        station.WriteFile("dizude/SiteA/PtzSpec.dat",
                          std::string(reinterpret_cast<char*>(image), sizeof image));
    }
    void OpenPanel() {
        std::strcpy(dlg->m_szPtzCamera, "01");
        dlg->m_bPtzPanel = 1;
        dlg->CreateSkinControls(TRUE);
    }
    CWnd auxWindow;
};

TEST_F(SkinPtzTest, ThePanelShowsWhatTheCamerasRecordHas) {
    WriteSkinFiles();
    ConnectSession("SiteA");
    store.m_abHwSetup[0] = 0x11;
    CreateWindow();
    WritePtzSpec("AUX / SET", false);
    OpenPanel();

    // The PTZ panel takes the place of the column and of the rows.
    EXPECT_FALSE(Visible(IDC_SEARCH));
    EXPECT_FALSE(Visible(IDC_CAMERA_FIRST));
    EXPECT_EQ(Place(IDC_MAIN_CLOSE), CRect(931, 676, 931 + 84, 676 + 83));
    for (int n = 0; n < 4; ++n)
        EXPECT_TRUE(Visible(IDC_PTZ_FIRST + n)) << "pan and tilt " << n;
    EXPECT_FALSE(Visible(IDC_PTZ_FIRST + 4)) << "no zoom";
    EXPECT_FALSE(Visible(IDC_IRIS_OPEN)) << "no iris";
    EXPECT_TRUE(Visible(IDC_PRESET_MODE));
    EXPECT_EQ(Place(IDC_PRESET_MODE), CRect(530, 717, 530 + 94, 717 + 26));
    EXPECT_EQ(Place(IDC_PRESET_FIRST + 6), CRect(632, 731, 632 + 23, 731 + 25)) << "preset 6";
    EXPECT_EQ(Place(IDC_PATTERN_PRESET), CRect(430, 704, 430 + 92, 704 + 22));
    EXPECT_TRUE(Visible(IDC_PATTERN_COMBO));

    // C1 wears its own face; C4 the blank face with its caption, one-shot instead of repeating.
    EXPECT_TRUE(Visible(IDC_AUX_FIRST));
    EXPECT_FALSE(Visible(IDC_AUX_FIRST + 1));
    EXPECT_TRUE(Visible(IDC_AUX_FIRST + 3));
    EXPECT_EQ(dlg->GetSkinButton(IDC_AUX_FIRST + 3)->GetKind(), SKIN_BUTTON_ONE_SHOT);
    EXPECT_EQ(dlg->GetSkinButton(IDC_AUX_FIRST)->GetKind(), SKIN_BUTTON_LATCH);
    const SKIN_GROUP& c1 = g_pSkinInfo->m_aAuxButton[0];
    const SKIN_GROUP& c4 = g_pSkinInfo->m_aAuxButton[3];
    const QImage shot = Grab();
    EXPECT_EQ(At(shot, c1.x + 1, c1.y + 1), Rgb(ButtonPixel(c1.bx + 1, c1.by + 1)));
    EXPECT_EQ(At(shot, c4.x + 1, c4.y + 1), Rgb(ButtonPixel(610 + 1, 847 + 1)));
}

TEST_F(SkinPtzTest, OnlyTheAuxSetCaptionKeepsTheAuxWindow) {
    WriteSkinFiles();
    ConnectSession("SiteA");
    CreateWindow();
    auto aux = std::make_unique<CWnd>();
    ASSERT_TRUE(aux->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, 50, 50), dlg.get(), 4000));
    CWnd* window = aux.get();
    dlg->m_pAuxCommandWnd = std::move(aux);

    WritePtzSpec("AUX / SET", true);
    OpenPanel();
    EXPECT_TRUE(window->GetStyle() & WS_VISIBLE);
    EXPECT_TRUE(Visible(IDC_PTZ_FIRST + 4)) << "zoom";

    WritePtzSpec("AUX", true);
    OpenPanel();
    EXPECT_FALSE(window->GetStyle() & WS_VISIBLE);
}

TEST_F(SkinPtzTest, ASiteWithoutAPtzTableTakesTheDefaultPanel) {
    WriteSkinFiles();
    ConnectSession("SiteA");
    CreateWindow();
    OpenPanel();
    // The defaults: every pad and the aux buttons with their own faces; no iris.
    for (int n = 0; n < 8; ++n)
        EXPECT_TRUE(Visible(IDC_PTZ_FIRST + n)) << n;
    for (int n = 0; n < 4; ++n)
        EXPECT_TRUE(Visible(IDC_AUX_FIRST + n)) << n;
    EXPECT_FALSE(Visible(IDC_IRIS_OPEN));
    const SKIN_GROUP& c4 = g_pSkinInfo->m_aAuxButton[3];
    EXPECT_EQ(At(Grab(), c4.x + 1, c4.y + 1), Rgb(ButtonPixel(c4.bx + 1, c4.by + 1)));

    // Closing the panel brings the column back and hides the pads.
    dlg->m_bPtzPanel = 0;
    dlg->CreateSkinControls(FALSE);
    EXPECT_TRUE(Visible(IDC_SEARCH));
    EXPECT_FALSE(Visible(IDC_PTZ_FIRST));
    EXPECT_FALSE(Visible(IDC_PRESET_MODE));
    EXPECT_EQ(Place(IDC_MAIN_CLOSE), CRect(931, 676, 931 + 83, 676 + 84));
}

} // namespace
} // namespace skin_test
