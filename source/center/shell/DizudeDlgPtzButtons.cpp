// The PTZ panel's motion and AUX buttons. A motion button starts its movement on the panel's
// camera while no other is held and stops it on release; the AUX buttons switch the camera's four
// auxiliary outputs once the site has reported them. Requests go through the multi-site control.
#include "source/center/shell/DizudeDlg.h"

#include "source/center/liveview/MultiSiteControl.h"
#include "source/center/session/ServiceManager.h"
#include "source/center/session/SiteContext.h"
#include "source/center/tools/ptz/windows/PtzAuxCommandDlg.h"

#include <cstdlib>
#include <cstring>
#include <mutex>

namespace {

// Commands of the AUX outputs.
constexpr int kAuxPulse = 16;        // one output of a press-and-release button
constexpr int kAuxSetAll = 9;        // all four outputs
constexpr int kAuxSetAllPreset = 17; // all four while "Presset" is latched
// Each AUX button's bit when sending (C2 1, C1 2, C3 4, C4 8).
constexpr int kAuxSendBit[4] = {2, 1, 4, 8};
constexpr const char* kAuxListCaption = "AUX";
constexpr const char* kExtendedCommand = "COMMAND_EX";
constexpr int32_t kExtendedParameter = 3;

} // namespace

int CDizudeDlg::PtzCameraNumber() const {
    return std::atoi(m_szPtzCamera);
}

void CDizudeDlg::SendPtz(int camera, int command, int value) {
    CMultiSiteControl* control = m_pMultiSite.get();
    if (!control)
        return;
    CallPumping([control, camera, command, value] { control->SendPtz(camera, command, value); });
}

void CDizudeDlg::SendPreset(int camera, int command, int value) {
    CMultiSiteControl* control = m_pMultiSite.get();
    if (!control)
        return;
    CallPumping([control, camera, command, value] { control->SendPreset(camera, command, value); });
}

void CDizudeDlg::OnPtzMotion(int id) {
    const int index = PtzMotionIndex(id);
    CSkinButton* button = GetSkinButton(id);
    if (index < 0 || !button)
        return;
    if (const auto sent = m_PtzHold.OnButton(index, button->IsLatched(), PtzCameraNumber()))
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
    for (const CPtzMotionHold::Send& stop : m_PtzHold.ReleaseAll())
        SendPtz(stop.camera, stop.code, 0);
    for (const PTZ_MOTION_BUTTON& motion : kPtzMotionButtonTable)
        LatchButton(motion.id, false);
}

void CDizudeDlg::SendAuxOutputs() {
    int value = 0;
    for (int n = 0; n < 4; ++n) {
        CSkinButton* button = GetSkinButton(IDC_AUX_FIRST + n);
        if (button && button->IsLatched())
            value += kAuxSendBit[n];
    }
    CSkinButton* preset = GetSkinButton(IDC_PRESET_MODE);
    SendPtz(PtzCameraNumber(), preset && preset->IsLatched() ? kAuxSetAllPreset : kAuxSetAll, value);
}

void CDizudeDlg::OnAuxButton(int index) {
    if (!m_bAuxStateKnown || index < 0 || index > 3)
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
            SendPtz(camera, kAuxPulse, kAuxSendBit[index]);
        return;
    }
    SendAuxOutputs();
}

void CDizudeDlg::ApplyPtzSessionState() {
    uint16_t reported = 0, flashes = 0;
    uint8_t outputs[kSiteSlots] = {};
    bool listPending = false;
    uint32_t listCamera = 0;
    std::vector<CPtzAuxCommandItem> list;
    std::vector<std::string> warnings;
    {
        std::lock_guard lock(m_csLock);
        std::swap(reported, m_wAuxReported);
        std::swap(flashes, m_wFlashPending);
        std::memcpy(outputs, m_abAuxOutput, sizeof outputs);
        std::swap(listPending, m_bAuxListPending);
        if (listPending) {
            listCamera = m_nAuxListCamera;
            list = m_auxCommands;
        }
        warnings.swap(m_ptzWarnings);
    }
    // A report for the panel's camera latches C1-C4 from bits 0-3 and wakes the AUX buttons.
    const int camera = PtzCameraNumber();
    if (camera >= 1 && camera <= kSiteSlots && (reported & (1u << (camera - 1)))) {
        for (int n = 0; n < 4; ++n)
            LatchButton(IDC_AUX_FIRST + n, (outputs[camera - 1] >> n) & 1);
        m_bAuxStateKnown = 1;
    }
    for (int n = 0; n < kSiteSlots; ++n)
        if (flashes & (1u << n))
            FlashSensorButton(n);
    if (listPending && !list.empty() && m_pAuxCommandWnd) {
        auto* dlg = static_cast<CPtzAuxCommandDlg*>(m_pAuxCommandWnd.get());
        dlg->SetCommandList(static_cast<int32_t>(listCamera), list);
        dlg->ShowWindow(dlg->IsWindowVisible() ? SW_HIDE : SW_SHOW);
    }
    for (const std::string& text : warnings)
        ShowWarning(text);
}
