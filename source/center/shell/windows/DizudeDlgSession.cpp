// The main window as the site session reaches it. The session calls these from its own threads
// while the window's thread may be waiting for that very session (a close joins the session's
// threads), so each call only stores what it is given, under m_csLock where the window reads it
// too, and posts the window work to the window's thread.
#include "source/center/shell/windows/DizudeDlg.h"
#include "source/center/shell/windows/MainSiteLoss.h"
#include "source/center/tools/ptz/windows/MainPtzButtons.h"

#include "platform/base/CriticalSection.h"
#include "platform/ui/Wnd.h"
#include "source/center/common/StationFlags.h"
#include "source/center/liveview/MultiSiteControl.h"
#include "source/center/session/ServiceManager.h"
#include "source/center/session/SiteContext.h"
#include "source/center/session/SiteSetupStore.h"
#include "source/center/tools/ptz/PtzUserPriority.h"

#include <algorithm>
#include <mutex>

void CDizudeDlg::PostSessionMessage(uint32_t message, uintptr_t wParam, intptr_t lParam) {
    if (m_hWnd)
        ::PostMessage(m_hWnd, message, wParam, lParam);
}

void CDizudeDlg::OnSiteFileNotice(const uint8_t* body, int32_t length) {
    if (!body || length <= 0)
        return;
    {
        std::lock_guard lock(m_csLock);
        m_siteFileNotices.emplace_back(body, body + length);
    }
    PostSessionMessage(WM_SITE_FILE_NOTICE, 0, 0);
}

LRESULT CDizudeDlg::OnSiteFileNoticeMessage(WPARAM, LPARAM) {
    std::vector<uint8_t> body;
    {
        std::lock_guard lock(m_csLock);
        if (m_siteFileNotices.empty())
            return 0;
        body = std::move(m_siteFileNotices.front());
        m_siteFileNotices.pop_front();
    }
    ApplySiteFileNotice(body);
    return 0;
}

// The site's notice 432 is a pattern tour's state.
void CDizudeDlg::ApplySiteFileNotice(const std::vector<uint8_t>& body) {
    m_pPtzButtons->OnPatternState(body.data(), body.size());
}

int CDizudeDlg::QueueStreamResume(int32_t value) {
    return m_pSiteLoss->Watch().Queue(value);
}

void CDizudeDlg::PostOutputState(int32_t stateWord) {
    {
        std::lock_guard lock(m_csLock);
        m_nOutputState = stateWord;
        m_bOutputStatePosted = true;
    }
    // Timer 400 is armed on the window's thread, which then shows the outputs.
    PostSessionMessage(mainwnd::WM_MAIN_ARM_TIMER, mainwnd::kOutputStateTimer, mainwnd::kOutputStateTimerMs);
}

LRESULT CDizudeDlg::OnArmTimer(WPARAM id, LPARAM periodMs) {
    std::lock_guard lock(m_csLock);
    // A site whose control setup is not loaded has no outputs to show: its word is dropped and the
    // output timer is not armed.
    const CSiteSetupStore* store = CurrentSiteHandle().store;
    if (id == mainwnd::kOutputStateTimer && !(store && store->m_bAcLoaded)) {
        m_bOutputStatePosted = false;
        return 0;
    }
    SetTimer(static_cast<UINT_PTR>(id), static_cast<UINT>(periodMs));
    return 0;
}

void CDizudeDlg::SetAuxOutputState(uint8_t bits, const char* channel) {
    // The camera comes as a two-digit text, "01" to "16".
    if (!m_PtzPanel.StoreAuxState(bits, channel))
        return;
    PostSessionMessage(mainwnd::WM_MAIN_SESSION_STATE, 0, 0);
}

void CDizudeDlg::FlashPresetButton(int32_t index) {
    if (!m_PtzPanel.StoreFlash(index))
        return;
    PostSessionMessage(mainwnd::WM_MAIN_SESSION_STATE, 0, 0);
}

void CDizudeDlg::ShowPtzAuxCommandList(uint32_t camera, const std::vector<CPtzAuxCommandItem>& items) {
    m_PtzPanel.StoreAuxList(camera, items);
    PostSessionMessage(mainwnd::WM_MAIN_SESSION_STATE, 0, 0);
}

// The priority of the user logged in at the current site, from the site folder's PTZUser.dat;
// variant 202 has no priorities and sends none.
bool CDizudeDlg::GetPtzUserPriority(uint32_t& priority) {
    const SiteHandle site = CurrentSiteHandle();
    if (GetOemType() == OEM_202)
        return false;
    CServiceManager* session = site.session;
    const std::string folder = session ? session->GetSiteFolder() : std::string();
    priority = static_cast<uint32_t>(::GetPtzUserPriority(folder, m_AutoLink.UserName()));
    return true;
}

void CDizudeDlg::ShowPtzWarning(const std::string& text) {
    m_PtzPanel.StoreWarning(text);
    PostSessionMessage(mainwnd::WM_MAIN_SESSION_STATE, 0, 0);
}

void CDizudeDlg::SetPtzCameraLevels(int32_t panTiltSpeed, int32_t zoomFocusSpeed, int32_t presetMode) {
    m_PtzPanel.StoreLevels(panTiltSpeed, zoomFocusSpeed, presetMode);
    PostSessionMessage(mainwnd::WM_MAIN_SESSION_STATE, 0, 0);
}

LRESULT CDizudeDlg::OnSessionState(WPARAM, LPARAM) {
    ApplySessionState();
    return 0;
}

// The PTZ panel repaints its gauges and AUX buttons from the stored state.
void CDizudeDlg::ApplySessionState() {
    m_pPtzButtons->ApplySessionState();
    if (m_bPtzPanel)
        Invalidate(FALSE);
}

int32_t CDizudeDlg::GetNowScreenMode() {
    std::lock_guard lock(m_csLock);
    return m_ClientConfig.GetSaveNowScreen();
}

char CDizudeDlg::GetNowScreenDrive() {
    std::lock_guard lock(m_csLock);
    return m_ClientConfig.GetSaveDrive();
}

void CDizudeDlg::MoveSiteSlot(int from, int to) {
    if (from < 0 || from >= kSiteSlots || to < 0 || to >= kSiteSlots)
        return;
    // The cameras last asked of the site go with it.
    m_LiveView.RequestedLive().Set(to, m_LiveView.RequestedLive().Get(from));
    m_pSiteLoss->Watch().MoveSlot(from, to);
    std::lock_guard lock(m_csLock);
    m_PtzPanel.PatternTables().MoveSlot(from, to);
}

void CDizudeDlg::ClearSiteSlot(int slot) {
    if (slot < 0 || slot >= kSiteSlots)
        return;
    m_LiveView.RequestedLive().Set(slot, 0);
    std::lock_guard lock(m_csLock);
    m_PtzPanel.PatternTables().ClearSlot(slot);
}
