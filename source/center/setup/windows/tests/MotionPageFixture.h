// The Motion page's tests against the fake site: an extended site (CameraSetup.ini with the
// adjustment and the areas, capture 320 x 240, one capture unit of 30 frames), cameras 1..4 in
// use, outputs 1..8 installed, and the sheet run with the page as its only page.
#pragma once

#include "source/center/setup/windows/DizudeMotionSetup.h"

#include "platform/setupfiles/CfgFile.h"
#include "source/center/setup/CameraSetupSchemas.h"
#include "source/center/setup/MotionRecords.h"
#include "source/center/setup/SetupRecords.h"
#include "source/center/setup/windows/DizudeSetupSheet.h"
#include "source/center/setup/windows/tests/SetupWindowFixture.h"
#include "testing/fakesite/SiteCapabilities.h"
#include "testing/ui/Input.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace motion_test {

using setup_test::SetupWindowTest;
using Page = CDizudeMotionSetup;

class MotionPageTest : public SetupWindowTest {
protected:
    void SetUp() override {
        SetupWindowTest::SetUp();
        host.psa = kPsaMotion;
        host.psa1 = 0;
        host.camState = 0xFFFF;
        for (int n = 0; n < 16; ++n) {
            areas.nWidth[n] = 320;
            areas.nHeight[n] = 240;
            areas.bySensitivity[n] = 30;
            adjust.anImageSizeX[n] = 320;
            adjust.anImageSizeY[n] = 240;
            wtime.anFrameRate[n] = n < 4 ? 5 : 0; // within the units' budget of 30
        }
        areas.rcArea[0][2] = IMGRECT{100, 100, 180, 160}; // camera 3's first area
        site.UpdateState([](fakesite::SiteState& s) {
            s.capabilities = fakesite::SiteCapabilities({.units = 1, .budget = 30, .types = {0x2002}});
            s.liveWidth = 320;
            s.liveHeight = 240;
            s.stillsAtCaptureSize = true;
        });
    }
    // An extended site whose CameraSetup.ini carries the adjustment and the areas.
    void PutSiteFiles() {
        CfgFile ini;
        ASSERT_EQ(ini.SetData(&adjust, AdjustExtSchema, AdjustExtSchemaCount), CFG_OK);
        ASSERT_EQ(ini.SetData(&areas, MDSetupExtSchema, MDSetupExtSchemaCount), CFG_OK);
        ASSERT_EQ(ini.Save((siteFiles / kCameraSetupFile).string(), true), CFG_OK);
        SiteFile(kWTimeFile, &wtime, sizeof wtime);
        SiteFile(kMdsEtcFile, "\x05", 1);
        const uint8_t zeros[24] = {};
        SiteFile(kMdsAlarmFile, zeros, 16);
        SiteFile(kPreAlarmFile, zeros, 16);
        SiteFile(kDCSetupFile, zeros, 24);
        tagCAPTURE_SETUP capture{};
        capture.nWidth = 320;
        capture.nHeight = 240;
        capture.bTrsQuality = 2;
        SiteFile(kCaptureFile, &capture, sizeof capture);
        SiteFile(kMotionControlFile, "[MotionControl]\nCTRUSE=0\n", 25);
    }
    void ConnectWithCameras(const std::string& version = "4.120 Patch6") {
        Connect(version);
        store.m_bHwLoaded = 1;
        for (int c = 0; c < 4; ++c)
            store.m_abHwSetup[c] = 1;
        InstallOutputs();
    }
    // Outputs 1..8 installed: the control output list offers them.
    void InstallOutputs() {
        for (int n = 0; n < 8; ++n)
            store.m_abAcSetup[n] = 1;
    }
    void RunSheet(const std::function<void(Page&)>& action) {
        RunOnlyPage<Page>([&](CDizudeSetupSheet&, Page& page) { action(page); });
    }
    // A press at from, a move through each point and the release at the last.
    static void Drag(Page& page, CPoint from, const std::vector<CPoint>& moves) {
        for (const CPoint& p : moves)
            testing_ui::QueueMouseMove(page, p);
        testing_ui::QueueMouseRelease(page, moves.back());
        testing_ui::PressMouse(page, from);
    }
    MDSetupEx SentAreas() const {
        MDSetupEx back{};
        CfgFile ini;
        EXPECT_EQ(ini.Load((siteFiles / kCameraSetupFile).string(), true), CFG_OK);
        EXPECT_EQ(ini.GetData(&back, MDSetupExtSchema, MDSetupExtSchemaCount, true), CFG_OK);
        return back;
    }

    void SendSizeChangeAndWait(int heldStills, bool confirmed);
    // A control the template keeps hidden cannot be clicked; its command still reaches the page.
    static void Command(Page& page, int id) {
        page.SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
                         reinterpret_cast<LPARAM>(page.GetDlgItem(id)->m_hWnd));
    }
    static bool Enabled(Page& page, int id) { return page.GetDlgItem(id)->IsWindowEnabled(); }
    std::array<int8_t, 16> SiteCameraModes() {
        std::array<int8_t, 16> modes{};
        site.UpdateState([&](fakesite::SiteState& s) { modes = s.cameraModes; });
        return modes;
    }
    int Received(int32_t code) const {
        const std::vector<fakesite::ReceivedFrame> frames = site.Received();
        return static_cast<int>(
            std::count_if(frames.begin(), frames.end(),
                          [code](const fakesite::ReceivedFrame& f) { return f.code == code; }));
    }

    MDSetupEx areas{};
    tagADJUST_EXT adjust{};
    tagWTIME_SETUP wtime{};
};

} // namespace motion_test
