// The three rows of sixteen under the video: the live camera buttons (1052-1067), which put the
// current site's cameras into the mosaic through the multi-site control, the control-output buttons
// (3081-3096), which switch the site's relays, and the sensor indicators (1068-1083), which flash
// for a second when a sensor fires.
#include "source/center/shell/windows/DizudeDlg.h"
#include "source/center/shell/windows/MainSiteLoss.h"

#include "platform/strings/ResString.h"
#include "source/center/liveview/MosaicMasks.h"
#include "source/center/liveview/MultiSiteControl.h"
#include "source/center/liveview/OverlayRenderer.h"
#include "source/center/liveview/windows/PopupViewerManager.h"
#include "source/center/look/SkinInfo.h"
#include "source/center/session/ServiceManager.h"
#include "source/center/session/SiteContext.h"
#include "source/center/session/SiteSetupStore.h"

#include <bit>

namespace {

constexpr UINT kSensorFlashMs = 1000;

constexpr int kCameras = 16;
// The four-camera models, whose output and sensor rows hold four buttons.
constexpr int kFourCameraModel = 1004;
constexpr int kFourCameraModelNew = 4000;
constexpr int kFourCameraRow = 4;

} // namespace

void CDizudeDlg::OnCameraButton(int camera) {
    CSkinButton* button = GetSkinButton(IDC_CAMERA_FIRST + camera);
    if (!button)
        return;
    if (!IsCameraAllowed(camera)) {
        button->SetLatched(false);
        return;
    }
    // The running mosaic keeps its cameras on the LAN (ApplyCameraButton refuses both ways): the
    // press is undone and the person told why, rather than the button springing back unexplained.
    const CSiteSetupStore* store = CurrentSiteHandle().store;
    if (g_bLanMode && g_bCurrentScreen && store) {
        const bool live = (store->m_wCameraMask1 & (1u << camera)) != 0;
        if (button->IsLatched() != live) {
            button->SetLatched(live);
            TellWhyNothingChanged(LoadResString(IDS_CAMERAS_IN_MOSAIC).c_str());
        }
        return;
    }
    ApplyCameraButton(button->IsLatched(), camera);
}

void CDizudeDlg::ApplyCameraButton(bool on, int camera) {
    CSiteSetupStore* store = CurrentSiteHandle().store;
    if (camera < 0 || camera >= kCameras || !store)
        return;
    const int id = IDC_CAMERA_FIRST + camera;
    const auto bit = static_cast<uint16_t>(1u << camera);

    // The single window shows every camera through the overlay: one more cell must fit in it.
    if (m_ClientConfig.GetRenderMode() == 0 && on) {
        if (const std::string refusal = CameraCellsRefusal(std::popcount(store->m_wCameraMask1) + 1);
            !refusal.empty()) {
            LatchButton(id, false);
            if (CWnd* w = GetDlgItem(id))
                w->Invalidate(FALSE);
            MessageBox(refusal.c_str());
            return;
        }
    }
    const bool live = (store->m_wCameraMask1 & bit) != 0;
    if (on == live)
        return;
    if (g_bLanMode) {
        if (on) {
            // The mosaic's cells are handed out from cell 0 up, and not while the mosaic runs.
            const int firstFree = std::countr_one(g_wCurrentScreenMask.load());
            if (firstFree >= kCameras || g_bCurrentScreen) {
                LatchButton(id, false);
                return;
            }
        } else if (g_bCurrentScreen) {
            // A camera does not leave a running mosaic from its button.
            LatchButton(id, true);
            return;
        }
    }
    if (g_nCurrentScreenCell != -1 && g_bCurrentScreen && currentsite::IsSessionConnected())
        LiveCalls().MultiSiteSetMask(g_wSavedMosaicMask);
    if (on)
        m_LiveView.MultiSite().AddCamera(store, camera);
    else
        m_LiveView.MultiSite().RemoveCamera(store, camera);
    if (m_ClientConfig.GetRenderMode() != 0)
        g_MosaicState.SetDivision(m_LiveView.Viewers().GetDivision());
    g_MosaicState.SaveMosaicMask(LiveCalls().MultiSiteGetMask());
    m_pSiteLoss->AutoConnectCamerasChanged();
    const uint16_t full = currentsite::ModelCameraMask(store->m_nSiteModel);
    LatchButton(IDC_ALL_CAMERAS, (store->m_wCameraMask1 & full) == full);
}

void CDizudeDlg::OnOutputButton(int output) {
    SwitchOutput(IDC_OUTPUT_FIRST + output - 1, output);
}

void CDizudeDlg::SwitchOutput(int buttonId, int output) {
    const SiteHandle site = CurrentSiteHandle();
    CSkinButton* button = GetSkinButton(buttonId);
    CSiteSetupStore* store = site.store;
    if (!button || output < 1 || output > kCameras)
        return;
    if (!store || !store->m_bAcLoaded) {
        button->SetLatched(false);
        return;
    }
    const bool state = button->IsLatched();
    bool sent = false;
    if (g_bLanMode) {
        if (CServiceManager* session = site.session) {
            int result = 0;
            CallPumping([&] { result = session->SetManualControl(state ? 1 : 0, output); });
            sent = result != 0;
        }
    }
    // (A dial-up line switches outputs through its modem link once the window has one: until
    // then nothing is sent there, and the button says so.)
    if (!sent) {
        button->SetLatched(!state);
        return;
    }
    const auto bit = static_cast<int32_t>(1u << (output - 1));
    store->m_nState = state ? (store->m_nState | bit) : (store->m_nState & ~bit);
}

void CDizudeDlg::EnableOutputButtons() {
    const int outputs = currentsite::HasSixteenOutputs() ? kCameras : 8;
    for (int n = 0; n < outputs; ++n)
        if (CWnd* w = GetDlgItem(IDC_OUTPUT_FIRST + n))
            w->EnableWindow(currentsite::IsOutputInstalled(n) ? TRUE : FALSE);
}

void CDizudeDlg::FlashSensorButton(int sensor) {
    if (sensor < 0 || sensor >= kCameras)
        return;
    LatchButton(IDC_SENSOR_FIRST + sensor, true);
    SetTimer(mainwnd::kSensorTimerFirst + static_cast<UINT_PTR>(sensor), kSensorFlashMs);
}

void CDizudeDlg::ShowStatusBars(int cmdShow) {
    bool outputs = false, sensors = false;
    if (cmdShow == SW_SHOW) {
        const bool linked = IsSiteConnected();
        outputs = linked && m_ClientConfig.GetControlStatusBar() != 0;
        sensors = linked && m_ClientConfig.GetSensorStatusBar() != 0;
    }
    // The rows hold what the site's hardware setup installs, as the live layout places them, so
    // that the rows never change their length when one or the other last showed them; sites of
    // the four-camera models keep outputs and sensors 1 to 4.
    const int model = currentsite::SiteModel();
    const int count = model == kFourCameraModel || model == kFourCameraModelNew ? kFourCameraRow : kCameras;
    for (int n = 0; n < kCameras; ++n) {
        ShowControl(IDC_OUTPUT_FIRST + n, outputs && n < count && currentsite::IsOutputInstalled(n));
        ShowControl(IDC_SENSOR_FIRST + n, sensors && n < count && currentsite::IsSensorInstalled(n));
    }
}
