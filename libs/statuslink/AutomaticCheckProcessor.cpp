/*
 * Walks a caller's list of sites one at a time, driven by timers and window messages. A check tick
 * takes the next site and connects; the connect, camera-state and close messages, or the answer
 * timer, then write the outcome into the site's list entry. Report ends a check that has an
 * outcome: it tells the site window, drops the link and arms the next tick. m_pCurrent marks the
 * check in progress and is null between checks, so late messages change nothing.
 */
#include "libs/statuslink/AutomaticCheckProcessor.h"

#include "libs/statuslink/DialUpAccount.h"
#include "libs/statuslink/FixedText.h"
#include "libs/statuslink/LinkMessages.h"
#include "libs/statuslink/ResultCodes.h"
#include "platform/base/PortTable.h"

#include <cstdlib>
#include <iterator>

using namespace osprane;

namespace {

constexpr size_t kMaxValueBytes = 255;

} // namespace

CAutomaticCheckProcessor::CAutomaticCheckProcessor() {
    m_link.SetNotifyHWnd(this);
    m_store.SetNotifyHWnd(this);
    m_link.SetStateMonitor(&m_store);
}

CAutomaticCheckProcessor::~CAutomaticCheckProcessor() {
    KillAllTimers(GetSafeHwnd());
    m_link.Disconnect();
}

int CAutomaticCheckProcessor::StartCheck(CSiteAutoCheckInfoList* list, int periodMs) {
    if (!list || list->empty() || periodMs <= 0)
        return 0;
    // Only the pointer is kept: the list must outlive the run, and m_pCurrent points into it while
    // a site is checked.
    m_pList = list;
    m_nPeriod = periodMs;
    // A run stopped before does not hold this one.
    m_nStopped = 0;
    SetTimer(GetSafeHwnd(), kTimerCheck, static_cast<uint32_t>(m_nPeriod));
    return 1;
}

void CAutomaticCheckProcessor::StopCheck() {
    m_link.Disconnect();
    KillTimer(GetSafeHwnd(), kTimerCheck);
    KillTimer(GetSafeHwnd(), kTimerAnswer);
    // Past the size, so PumpSchedule refuses to arm another tick: with three sites the index
    // becomes 4, and 4 > 3.
    m_nIndex = m_pList ? static_cast<int>(m_pList->size()) + 1 : 0;
    m_nStopped = 1;
    m_nRunning = 0;
    m_pCurrent = nullptr;
}

int CAutomaticCheckProcessor::PauseCheck() {
    m_link.Disconnect();
    KillTimer(GetSafeHwnd(), kTimerAnswer);
    m_pCurrent = nullptr;
    m_nPaused = 1;
    KillTimer(GetSafeHwnd(), kTimerCheck);
    // Lets one refused connection attempt be repeated instead of reported; TakeNextSite spends it.
    ++m_nPauseCredit;
    return 1;
}

int CAutomaticCheckProcessor::ResumeCheck() {
    m_nPaused = 0;
    PumpSchedule();
    return 1;
}

void CAutomaticCheckProcessor::PumpSchedule() {
    if (m_nPaused || !m_pList || m_nPeriod <= 0 || m_nIndex > static_cast<int>(m_pList->size()))
        return;
    SetTimer(GetSafeHwnd(), kTimerCheck, static_cast<uint32_t>(m_nPeriod));
}

int CAutomaticCheckProcessor::SetNotifyHWnd(MsgWindow* window) {
    if (!window || !IsWindow(window->GetSafeHwnd()))
        return 0;
    m_hSite = window->GetSafeHwnd();
    return 1;
}

std::string CAutomaticCheckProcessor::GetRegValueString(plat::Hive root, std::string_view key,
                                                        std::string_view name) {
    plat::RegValue value;
    if (plat::Settings::QueryValue(root, key, name, value) != plat::kRegOk || value.type != plat::kRegSz)
        return {};
    // Longer values are cut to 255 bytes; the text then ends at the first NUL, which also drops a
    // stored terminator.
    const size_t size = value.data.size() < kMaxValueBytes ? value.data.size() : kMaxValueBytes;
    std::string text(reinterpret_cast<const char*>(value.data.data()), size);
    const size_t end = text.find('\0');
    if (end != std::string::npos)
        text.resize(end);
    return text;
}

void CAutomaticCheckProcessor::SetRegValueString(plat::Hive root, std::string_view key, std::string_view name,
                                                 std::string_view value) {
    plat::Settings::SetString(root, key, name, value);
}

uint16_t CAutomaticCheckProcessor::LinkPort() {
    return plat::ReadPort(plat::PortId::Corvina);
}

LRESULT CAutomaticCheckProcessor::WindowProc(UINT message, WPARAM wParam, LPARAM) {
    switch (message) {
    case WM_TIMER:
        OnTimer(wParam);
        break;
    case WM_STATE_CAMERA:
        OnRecvCameraState();
        break;
    case WM_SOCKET_CONNECT:
        OnConnected(static_cast<int>(wParam));
        break;
    case WM_SOCKET_CLOSE:
        OnDisconnected();
        break;
    default:
        break;
    }
    return 0;
}

void CAutomaticCheckProcessor::OnTimer(UINT_PTR id) {
    if (id == kTimerAnswer) {
        KillTimer(GetSafeHwnd(), kTimerAnswer);
        if (m_pCurrent) {
            m_pCurrent->nConnected = 0; // a site that does not answer is down
            Report();
        }
        return;
    }
    if (id != kTimerCheck)
        return;
    m_nRunning = 1;
    // Zero means no answer is awaited, so the tick is armed here; after 1, either Report arms it
    // later or the run is paused, stopped or over.
    if (TakeNextSite() == 0 && !m_nPaused)
        PumpSchedule();
}

int CAutomaticCheckProcessor::TakeNextSite() {
    if (!m_pList)
        return 0;
    KillTimer(GetSafeHwnd(), kTimerCheck);
    const int last = static_cast<int>(m_pList->size()) - 1;
    // The run ends one tick after the last site was taken: with three sites, index 2 meets last =
    // 2, and the index goes back to -1 so that the increment below would next give site 0.
    if (m_nIndex >= last) {
        if (m_hEnd != 0)
            SendMessage(m_hEnd, WM_CHECK_RUN_DONE, 0, 0);
        m_nIndex = -1;
        m_nRunning = 0;
        m_pCurrent = nullptr;
        return 1;
    }
    ++m_nIndex;
    if (m_nPaused)
        return 1;
    if (m_nIndex < 0 || m_nIndex > last)
        return 0;
    m_pCurrent = &*std::next(m_pList->begin(), m_nIndex);
    const uint16_t port = LinkPort();
    const std::string address = ReadField(m_pCurrent->SiteItem.SiteInfo.szAddress);
    // A dial-up site is reached through the fixed far-end address, with its own address passed
    // along as the last argument.
    const int result = m_pCurrent->nDialUp ? m_link.ConnectTo(kDialUpFarEndAddress, port, this, 1, address)
                                           : m_link.ConnectTo(address, port, this, 0, "");
    if (result == kOk) {
        SetTimer(GetSafeHwnd(), kTimerAnswer, kAnswerLimitMs);
        return 1;
    }
    if (m_nStopped || m_nPaused)
        return 1;
    if (m_nPauseCredit == 0) {
        m_pCurrent->nConnected = 0;
        Report();
        return 0;
    }
    --m_nPauseCredit;
    --m_nIndex; // the same site at the next tick
    return 0;
}

void CAutomaticCheckProcessor::OnConnected(int error) {
    if (!m_pCurrent)
        return;
    if (error == 0) {
        // Provisional: the answer timer keeps running, so a site that connects but sends no camera
        // state in time is set back to 0.
        m_pCurrent->nConnected = 1;
        m_link.RequestCameraStatus(1);
        return;
    }
    m_pCurrent->nConnected = 0;
    Report();
}

void CAutomaticCheckProcessor::OnRecvCameraState() {
    if (!m_pCurrent)
        return;
    m_store.GetCameraStatus(m_pCurrent->nCameraState);
    Report();
}

void CAutomaticCheckProcessor::OnDisconnected() {
    if (!m_pCurrent)
        return;
    m_pCurrent->nConnected = 0; // the site closed the link before it answered
    Report();
}

void CAutomaticCheckProcessor::Report() {
    KillTimer(GetSafeHwnd(), kTimerAnswer);
    // SendMessage returns after the window has handled the message, so a StopCheck made in that
    // handler has already moved the index and PumpSchedule below arms nothing.
    if (m_hSite != 0 && !m_nPaused)
        SendMessage(m_hSite, WM_CHECK_SITE_DONE, static_cast<WPARAM>(m_nIndex), 0);
    m_link.Disconnect();
    m_pCurrent = nullptr;
    if (!m_nPaused)
        PumpSchedule();
}
