#include "source/center/shell/EmergencySockets.h"

#include "platform/base/TimerService.h"

namespace {

constexpr uintptr_t kExpiryTimerId = 1;

} // namespace

// The owner is called whatever error the notice carries: it finds out itself what the socket holds.

void CEmergencyListenSocket::OnAccept(int errorCode) {
    if (m_pOwner)
        m_pOwner->AcceptEmergency();
    CAsyncSocket::OnAccept(errorCode);
}

void CEmergencyListenSocket::SetExpiryTimer(uint32_t ms) {
    plat::TimerService::Set(Handle(), kExpiryTimerId, ms);
}

void CEmergencyListenSocket::KillExpiryTimer() {
    plat::TimerService::Kill(Handle(), kExpiryTimerId);
}

intptr_t CEmergencyListenSocket::ReceiveMessage(uint32_t message, uintptr_t wParam, intptr_t) {
    if (message != plat::kTimerMessage || wParam != kExpiryTimerId)
        return 0;
    // One wake-up per deadline: the owner sets the next one itself.
    KillExpiryTimer();
    if (m_pOwner)
        m_pOwner->ExpireEmergencyConnections();
    return 0;
}

void CEmergencySocket::OnReceive(int errorCode) {
    CAsyncSocket::OnReceive(errorCode);
    if (m_pOwner)
        m_pOwner->OnEmergencyAlarm(this);
}

void CEmergencySocket::OnClose(int errorCode) {
    CAsyncSocket::OnClose(errorCode);
    if (m_pOwner)
        m_pOwner->CloseEmergencySocket(this);
}
