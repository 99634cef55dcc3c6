// The PTZ windows' calls answered from the panel's buttons, the current site and the window.
#include "source/center/tools/ptz/windows/DizudePtzLink.h"

#include "platform/base/Clock.h"
#include "source/center/common/windows/MainWindowIds.h"
#include "source/center/common/windows/SkinButton.h"
#include "source/center/session/ServiceManager.h"
#include "source/center/session/SiteSetupStore.h"

#include <vector>

void CDizudePtzLink::SendPtzAuxCommand(int32_t camera, const std::string& command, int32_t parameter) {
    m_window.SendPtzAuxCommand(camera, command, parameter);
}

void CDizudePtzLink::OnAuxCommandWindowClosed() {
    // The fourth AUX button is the one whose press opens the command window, so closing that
    // window takes its latch back.
    if (CSkinButton* button = m_window.GetSkinButton(IDC_AUX_FIRST + 3))
        button->SetLatched(false);
}

int32_t CDizudePtzLink::GetSelectedPtzCamera() {
    return m_buttons.CameraNumber();
}

void CDizudePtzLink::SendPtzAuxRecord(const void* bytes, int32_t length) {
    CServiceManager* session = m_window.CurrentSite().session;
    // A length of 0 passes and goes out as an empty record; a negative one would break the range
    // copied below.
    if (!session || !bytes || length < 0)
        return;
    const auto* p = static_cast<const uint8_t*>(bytes);
    // RunPumping runs the call off the window's thread, so the lambda carries its own copy and
    // does not depend on the caller's buffer.
    std::vector<uint8_t> copy(p, p + length);
    m_window.RunPumping(
        [session, copy] { session->SendPtzAuxCommand(copy.data(), static_cast<int32_t>(copy.size())); });
}

bool CDizudePtzLink::IsDomeInputIgnored() {
    return m_window.IsDomeInputIgnored();
}

const CPtzPanelState* CDizudePtzLink::GetDomePanelState() {
    return m_window.PanelState();
}

uint8_t CDizudePtzLink::GetCameraHardware(int camera) {
    const CSiteSetupStore* store = m_window.CurrentSite().store;
    // The camera counts from 0 here, unlike CameraNumber(); outside 0-15, or without a store, the
    // answer is 0.
    if (!store || camera < 0 || camera >= 16)
        return 0;
    return store->m_abHwSetup[camera];
}

int CDizudePtzLink::GetButtonLatched(int id) {
    CSkinButton* button = m_window.GetSkinButton(id);
    // There are three answers: -1 without a live button, 0 released, 1 latched. Tested as a plain
    // condition, -1 would count as latched.
    if (!button || !button->m_hWnd)
        return -1;
    return button->IsLatched() ? 1 : 0;
}

void CDizudePtzLink::SetButtonPushState(int id, bool down) {
    if (CSkinButton* button = m_window.GetSkinButton(id))
        button->SetPushState(down);
}

void CDizudePtzLink::RunMotionHandler(int id) {
    // OnMotion tells a press from a release by the button's latch, so the latch has to be right
    // before this call.
    m_buttons.OnMotion(id);
}

time_t CDizudePtzLink::DomeNow() {
    return std::chrono::system_clock::to_time_t(plat::Now());
}
