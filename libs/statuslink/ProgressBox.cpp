/*
 * Parks a title or close request that comes before the window exists until OnInitDialog applies
 * it; once the window exists, each request goes through a host timer that OnTimer answers.
 */
#include "libs/statuslink/ProgressBox.h"

namespace osprane {

void ProgressBox::SetTitle(std::string text) {
    m_strPending = std::move(text);
    m_bPendingText = true;
    if (m_host.BoxExists())
        m_host.SetBoxTimer(kTimerTitle, kTitleDelayMs);
}

void ProgressBox::Close(int delayMs) {
    // A negative delay counts as 0, so Close(-5) asks for the same timer as Close(0).
    const uint32_t delay = delayMs > 0 ? static_cast<uint32_t>(delayMs) : 0;
    if (m_host.BoxExists()) {
        m_host.SetBoxTimer(kTimerClose, delay);
        return;
    }
    m_bPendingClose = true;
    m_nPendingCloseDelay = static_cast<int>(delay);
}

void ProgressBox::OnInitDialog() {
    if (m_bPendingText) {
        m_host.ShowBoxText(m_strPending);
        m_strPending.clear();
        m_bPendingText = false;
    }
    if (m_bPendingClose) {
        m_host.SetBoxTimer(kTimerClose, static_cast<uint32_t>(m_nPendingCloseDelay));
        m_bPendingClose = false;
        m_nPendingCloseDelay = -1;
    }
    m_nShowing = 1;
}

void ProgressBox::OnTimer(uintptr_t id) {
    if (id == kTimerClose) {
        // A window timer repeats until it is killed, so it is stopped at its first notice.
        m_host.KillBoxTimer(kTimerClose);
        if (m_host.BoxExists())
            m_host.EndBox(0);
    } else if (id == kTimerTitle && m_host.BoxExists()) {
        m_host.KillBoxTimer(kTimerTitle);
        m_host.ShowBoxText(m_strPending);
        m_strPending.clear();
        m_bPendingText = false;
    }
}

void ProgressBox::OnDestroy() {
    m_nShowing = 0;
    m_bPendingClose = false;
    m_nPendingCloseDelay = -1;
}

} // namespace osprane
