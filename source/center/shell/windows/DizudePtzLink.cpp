/*
 * Links the PTZ dialogs and the dome receiver to the main window, its skin buttons and the current
 * site, and makes and ends those windows. CreatePtzWindows builds the link first, because the
 * dialogs take a reference to it, then the receiver that the viewers feed. The auxiliary command
 * dialog is made only when first asked for. DestroyPtzWindows detaches the receiver from the live
 * view before destroying it.
 */
#include "source/center/shell/windows/DizudePtzLink.h"

#include "platform/base/Clock.h"
#include "source/center/session/ServiceManager.h"
#include "source/center/session/SiteContext.h"
#include "source/center/session/SiteSetupStore.h"
#include "source/center/shell/windows/DizudeDlg.h"
#include "source/center/shell/windows/MainPtzButtons.h"
#include "source/center/tools/ptz/windows/DomeReceiverDlg.h"
#include "source/center/tools/ptz/windows/PtzAuxCommandDlg.h"

#include <vector>

void CDizudePtzLink::SendPtzAuxCommand(int32_t camera, const std::string& command, int32_t parameter) {
    m_dlg.SendPtzAuxCommand(camera, command, parameter);
}

void CDizudePtzLink::OnAuxCommandWindowClosed() {
    if (CSkinButton* button = m_dlg.GetSkinButton(IDC_AUX_FIRST + 3))
        button->SetLatched(false);
}

int32_t CDizudePtzLink::GetSelectedPtzCamera() {
    return m_dlg.PtzButtons().CameraNumber();
}

void CDizudePtzLink::SendPtzAuxRecord(const void* bytes, int32_t length) {
    CServiceManager* session = g_pCurSession;
    // A length of 0 passes and is sent as an empty record.
    if (!session || !bytes || length < 0)
        return;
    const auto* p = static_cast<const uint8_t*>(bytes);
    // The bytes are copied before pumping and the lambda keeps its own copy, so it does not depend
    // on the caller's buffer.
    std::vector<uint8_t> copy(p, p + length);
    CDizudeDlg::CallPumping(
        [session, copy] { session->SendPtzAuxCommand(copy.data(), static_cast<int32_t>(copy.size())); });
}

bool CDizudePtzLink::IsDomeInputIgnored() {
    return m_dlg.IsSearchPanelShown() || g_bSetupSheetOpen != 0;
}

const CPtzPanelState* CDizudePtzLink::GetDomePanelState() {
    return m_panelState;
}

uint8_t CDizudePtzLink::GetCameraHardware(int camera) {
    // Gives 0 both without a site store and for a camera outside 0 to 15, which keeps the index
    // within the checked range.
    if (!g_pCurSiteStore || camera < 0 || camera >= 16)
        return 0;
    return g_pCurSiteStore->m_abHwSetup[camera];
}

int CDizudePtzLink::GetButtonLatched(int id) {
    CSkinButton* button = m_dlg.GetSkinButton(id);
    // -1 tells a button that is missing or has no window from one that is merely not latched,
    // which gives 0.
    if (!button || !button->m_hWnd)
        return -1;
    return button->IsLatched() ? 1 : 0;
}

void CDizudePtzLink::SetButtonPushState(int id, bool down) {
    if (CSkinButton* button = m_dlg.GetSkinButton(id))
        button->SetPushState(down);
}

void CDizudePtzLink::RunMotionHandler(int id) {
    m_dlg.PtzButtons().OnMotion(id);
}

time_t CDizudePtzLink::DomeNow() {
    return std::chrono::system_clock::to_time_t(plat::Now());
}

// --- the window's side: making and ending the PTZ windows ---

CPtzAuxCommandDlg* CDizudeDlg::GetAuxCommandDlg() {
    // If Create fails the new dialog is freed, null is returned and the next call tries again.
    // Before CreatePtzWindows there is no link, so the answer is null too, and callers must test
    // for it.
    if (!m_pAuxCommandWnd && m_pPtzLink) {
        auto dlg = std::make_unique<CPtzAuxCommandDlg>(*m_pPtzLink, this);
        if (dlg->Create(this))
            m_pAuxCommandWnd = std::move(dlg);
    }
    return static_cast<CPtzAuxCommandDlg*>(m_pAuxCommandWnd.get());
}

void CDizudeDlg::CreatePtzWindows() {
    m_pPtzLink = std::make_unique<CDizudePtzLink>(*this, m_pPtzState);
    // The dome receiver, hidden, and the mouse PTZ of both viewers fed into it.
    auto receiver = std::make_unique<CDomeReceiverDlg>(*m_pPtzLink, this);
    // The receiver is handed to the live view only once its window exists. On failure the viewers
    // have no dome input from here, but the keypad groups below are still selected.
    if (receiver->Create(this)) {
        receiver->ShowWindow(SW_HIDE);
        m_pDomeReceiver = std::move(receiver);
        m_LiveView.SetDomeInput(m_pDomeReceiver.get());
    }
    m_pPtzButtons->SelectKeypadGroup(IDC_KEYPAD_KEY_FIRST);
    m_pPtzButtons->SelectKeypadGroup(IDC_KEYPAD_KEY_FIRST + 3);
}

void CDizudeDlg::DestroyPtzWindows() {
    // Clears the input only if it is still this receiver; it must happen before the reset, or the
    // live view would keep a pointer to a freed object.
    if (m_LiveView.GetDomeInput() == m_pDomeReceiver.get())
        m_LiveView.SetDomeInput(nullptr);
    // The window is destroyed while its C++ object is still whole, so the dialog's own message
    // handlers can still run.
    if (m_pDomeReceiver && m_pDomeReceiver->m_hWnd)
        m_pDomeReceiver->DestroyWindow();
    m_pDomeReceiver.reset();
    if (m_pAuxCommandWnd && m_pAuxCommandWnd->m_hWnd)
        m_pAuxCommandWnd->DestroyWindow();
    m_pAuxCommandWnd.reset();
}
