// The PTZ panel's motion and AUX buttons. A motion button starts its movement on the panel's
// camera while no other is held and stops it on release; the AUX buttons switch the camera's four
// auxiliary outputs once the site has reported them. Requests go through the multi-site control;
// the panel's state and the commands its buttons send are the window's PTZ part (PtzPanel.h).
#include "source/center/shell/windows/DizudeDlg.h"

#include "source/center/liveview/MultiSiteControl.h"
#include "source/center/session/ServiceManager.h"
#include "source/center/session/SiteContext.h"
#include "source/center/tools/ptz/windows/PtzAuxCommandDlg.h"

#include <cstdlib>
#include <cstring>

namespace {

constexpr const char* kAuxListCaption = "AUX";
constexpr const char* kExtendedCommand = "COMMAND_EX";
constexpr int32_t kExtendedParameter = 3;

} // namespace

int CDizudeDlg::PtzCameraNumber() const {
    return std::atoi(m_szPtzCamera);
}

void CDizudeDlg::SendPtz(int camera, int command, int value) {
    CMultiSiteControl* control = &m_LiveView.MultiSite();
    CallPumping([control, camera, command, value] { control->SendPtz(camera, command, value); });
}

void CDizudeDlg::SendPreset(int camera, int command, int value) {
    CMultiSiteControl* control = &m_LiveView.MultiSite();
    CallPumping([control, camera, command, value] { control->SendPreset(camera, command, value); });
}

void CDizudeDlg::OnPtzMotion(int id) {
    const int index = PtzMotionIndex(id);
    CSkinButton* button = GetSkinButton(id);
    if (index < 0 || !button)
        return;
    if (const auto sent = m_PtzPanel.Hold().OnButton(index, button->IsLatched(), PtzCameraNumber()))
        SendPtz(sent->camera, sent->code, 0);
}

void CDizudeDlg::OnPtzUp() {
    OnPtzMotion(IDC_PTZ_FIRST);
}
void CDizudeDlg::OnPtzDown() {
    OnPtzMotion(IDC_PTZ_FIRST + 1);
}
void CDizudeDlg::OnPtzLeft() {
    OnPtzMotion(IDC_PTZ_FIRST + 2);
}
void CDizudeDlg::OnPtzRight() {
    OnPtzMotion(IDC_PTZ_FIRST + 3);
}
void CDizudeDlg::OnZoomIn() {
    OnPtzMotion(IDC_PTZ_FIRST + 4);
}
void CDizudeDlg::OnZoomOut() {
    OnPtzMotion(IDC_PTZ_FIRST + 5);
}

void CDizudeDlg::StopHeldPtzMotion() {
    for (const CPtzMotionHold::Send& stop : m_PtzPanel.Hold().ReleaseAll())
        SendPtz(stop.camera, stop.code, 0);
    for (const PTZ_MOTION_BUTTON& motion : kPtzMotionButtonTable)
        LatchButton(motion.id, false);
}

void CDizudeDlg::SendAuxOutputs() {
    std::array<bool, 4> latched{};
    for (int n = 0; n < 4; ++n) {
        CSkinButton* button = GetSkinButton(IDC_AUX_FIRST + n);
        latched[size_t(n)] = button && button->IsLatched();
    }
    CSkinButton* preset = GetSkinButton(IDC_PRESET_MODE);
    SendPtz(PtzCameraNumber(), CPtzPanel::AuxSetAllCommand(preset && preset->IsLatched()),
            CPtzPanel::AuxSendValue(latched));
}

void CDizudeDlg::OnAuxButton(int index) {
    if (!m_PtzPanel.IsAuxStateKnown() || index < 0 || index > 3)
        return;
    CSkinButton* button = GetSkinButton(IDC_AUX_FIRST + index);
    if (!button)
        return;
    const int camera = PtzCameraNumber();
    CPtzPanelState* state = m_pPtzSpec ? m_pPtzSpec->GetPanelState(camera - 1) : nullptr;
    if (index == 2 && state)
        SendPtzAuxCommand(camera - 1, kExtendedCommand, kExtendedParameter);
    if (index == 3 && state && std::strcmp(state->GetAux4Caption(), kAuxListCaption) == 0) {
        // The window comes once; the site's list (1601) fills it and shows it.
        GetAuxCommandDlg();
        if (CServiceManager* session = g_pCurSession)
            CallPumping([session, camera] { session->RequestPtzList(camera - 1); });
        return;
    }
    if (button->GetKind() == SKIN_BUTTON_ONE_SHOT) {
        if (button->IsLatched())
            SendPtz(camera, CPtzPanel::kAuxPulse, CPtzPanel::AuxSendBit(index));
        return;
    }
    SendAuxOutputs();
}

void CDizudeDlg::ApplyPtzSessionState() {
    const CPtzPanel::SessionState state = m_PtzPanel.TakeSessionState();
    // A report for the panel's camera latches C1-C4 from bits 0-3 and wakes the AUX buttons.
    const int camera = PtzCameraNumber();
    if (state.Reports(camera)) {
        for (int n = 0; n < 4; ++n)
            LatchButton(IDC_AUX_FIRST + n, state.AuxOn(camera, n));
        m_PtzPanel.SetAuxStateKnown(true);
    }
    for (int n = 0; n < kSiteSlots; ++n)
        if (state.flashes & (1u << n))
            FlashSensorButton(n);
    if (state.listPending && !state.list.empty() && m_pAuxCommandWnd) {
        auto* dlg = static_cast<CPtzAuxCommandDlg*>(m_pAuxCommandWnd.get());
        dlg->SetCommandList(static_cast<int32_t>(state.listCamera), state.list);
        dlg->ShowWindow(dlg->IsWindowVisible() ? SW_HIDE : SW_SHOW);
    }
    for (const std::string& text : state.warnings)
        ShowWarning(text);
}
