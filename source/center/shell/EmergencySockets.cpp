#include "source/center/shell/EmergencySockets.h"

// The owner is called whatever error the notice carries: it finds out itself what the socket holds.

void CEmergencyListenSocket::OnAccept(int errorCode) {
    if (m_pOwner)
        m_pOwner->AcceptEmergency();
    CAsyncSocket::OnAccept(errorCode);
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
