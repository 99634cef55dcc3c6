// The main window's Setup command: the remote setup sheet of the connected site, or the local
// setup sheet; the main window stands behind the sheet's pages as their host for the command's
// run, and brings its camera, output and sensor buttons back in line afterwards.
#include "platform/strings/ResString.h"
#include "source/center/common/AppUtil.h"
#include "source/center/common/StationFlags.h"
#include "source/center/connect/windows/MainConnect.h"
#include "source/center/look/ProductTitle.h"
#include "source/center/look/SkinInfo.h"
#include "source/center/session/ServiceManager.h"
#include "source/center/session/SiteContext.h"
#include "source/center/session/SiteSetupStore.h"
#include "source/center/setup/SetupCommandRules.h"
#include "source/center/setup/windows/SetupHost.h"
#include "source/center/shell/windows/DizudeDlg.h"
#include "source/center/shell/windows/DizudeLiveLink.h"

namespace {

// The main window as the setup pages reach it.
class MainSetupHost : public CSetupHost {
public:
    MainSetupHost(CDizudeDlg& dlg, uint8_t* watermark12, uint8_t* watermark16)
        : m_dlg(dlg), m_watermark12(watermark12), m_watermark16(watermark16) {}
    int GetSitePsa() override { return m_dlg.GetSitePsa(); }
    int GetSitePsa1() override { return m_dlg.GetSitePsa1(); }
    int GetSiteCamState() override { return m_dlg.GetSiteCamState(); }
    bool IsCameraAllowed(int camera) override {
        const int state = m_dlg.GetSiteCamState();
        return camera >= 0 && camera < 16 && (state == -1 || ((state >> camera) & 1));
    }
    bool IsEmergencySite() override { return g_SiteContexts.IsAlarmSlot(g_nCurSite); }
    int GetOemType() override { return ::GetOemType(); }
    bool IsLiteType() override { return ::IsLiteType() != 0; }
    bool IsCentralStation() override { return ::IsCentralStation() != 0; }
    bool IsLanMode() override { return g_bLanMode != 0; }
    bool ShowBusyDialog(CWnd* parent, const std::string& caption) override {
        return m_dlg.Busy().Show(parent, caption, 0, GetAppDirectory() + "\\Data\\findcomp.avi");
    }
    void CloseBusyDialog() override { m_dlg.Busy().Close(); }
    void ShowCameraButtons(bool show, uint16_t cameraMask, uint16_t outputMask) override {
        m_dlg.ShowCameraButtons(show ? TRUE : FALSE, cameraMask, outputMask);
    }
    uint8_t* GetWatermark12() override { return m_watermark12; }
    uint8_t* GetWatermark16() override { return m_watermark16; }
    int GetPresetDwellTime() override { return 5; }
    std::string GetProductTitle() override { return ProductTitle(); }
    std::string GetImageFolder() override { return g_strImageDir; }
    void SetSetupSheetOpen(bool open) override { g_bSetupSheetOpen = open ? 1 : 0; }
    std::string GetLoginUserName() override { return m_dlg.AutoLink().UserName(); }

private:
    CDizudeDlg& m_dlg;
    uint8_t* m_watermark12;
    uint8_t* m_watermark16;
};

} // namespace

void CDizudeDlg::OnSetup() {
    CServiceManager* session = CurrentSiteHandle().session;
    // The pages ask the text-overlay answer: a query that times out leaves "FALSE".
    if (session && session->IsConnected()) {
        bool overlay = false;
        CallPumping([&] { overlay = session->QueryTextOverlay(); });
        session->SetTextOverlayReply(overlay ? "TRUE" : "FALSE");
    }
    const bool mosaicWasOn = g_bCurrentScreen != 0;
    if (g_bCurrentScreen)
        OnCurrentScreen();
    g_bSetupCommandActive = 1;
    const bool connected = session && session->IsConnected();
    const SetupCommandPlan plan = PlanSetupCommand(g_bLanMode != 0, connected, g_bCommandLineConnect != 0);
    if (plan.sheet == SetupSheetChoice::Remote) {
        MainSetupHost host(*this, m_pConnect->WatermarkSetting(), m_pConnect->WatermarkRecord());
        g_pSetupHost = &host;
        // Taken now: the overlay query above turned the loop, and a site may have closed meanwhile.
        m_SetupLauncher.OpenSetupSheet(this, CurrentSiteHandle());
        g_pSetupHost = nullptr;
    } else if (plan.sheet == SetupSheetChoice::Local) {
        if (plan.stopMultiSite)
            StopMultiSiteForSetup();
        m_ConnectProcedure.RunSetupSheet();
        m_pLiveLink->TellClientOptions();
    }
    if (plan.enableOutputs)
        EnableOutputButtons();
    // Taken after the sheet: the site may have closed while it ran.
    const SiteHandle site = CurrentSiteHandle();
    const uint8_t* cameras = site.store ? site.store->m_abHwSetup : nullptr;
    const uint8_t none[16] = {};
    const uint16_t present = PresentCameraMask(cameras ? cameras : none);
    const int32_t cc = site.store ? site.store->m_nCcValue : 0;
    if (plan.releaseCameras)
        for (int i = 0; i < 16; ++i)
            LatchButton(IDC_CAMERA_FIRST + i, false);
    if (plan.releaseOutputs) {
        const int count = cc == 1 ? 16 : 8;
        for (int i = 0; i < count; ++i) {
            LatchButton(IDC_OUTPUT_FIRST + i, false);
            LatchButton(IDC_SENSOR_FIRST + i, false);
        }
    }
    if (plan.showCameraButtons) {
        const bool show = (site.session && site.session->IsConnected()) || m_nModemLinkMode == 2;
        ShowCameraButtons(show ? TRUE : FALSE, present, SetupButtonMask(cc, IsLiteType() != 0, present));
    }
    // The Setup button went down with the press that opened the sheet; it comes up again here.
    if (plan.resetPress)
        if (CSkinButton* button = GetSkinButton(IDC_SETUP))
            button->ResetPress();
    g_bSetupCommandActive = 0;
    // The sheet has closed: the live view it took down comes back.
    if (mosaicWasOn)
        ReturnToMosaic();
}

void CDizudeDlg::CloseSetupSheet() {
    // Posted: a close that arrives while a page waits takes effect when its handler has returned;
    // the launcher removes the password copies after the run, whatever ended it.
    m_SetupLauncher.CloseSetupSheet();
}
